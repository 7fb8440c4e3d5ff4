// towary.h - the catalogue pages: group pages, goods lists, the goods table
// rows, a group's search form and the promotions box.
//
// Interface:
//   branze(fromStart, client)  fromStart: the top group for client with a
//                              fresh banner rotation, no form read (command
//                              "1"). Otherwise command "2": the posted form
//                              ("fbutton", "fglowa", "fbranze",
//                              "fbranzeprzodek", "fklient", "flasttow" and
//                              the rotation fields) picks a group page, a
//                              goods list, a page of goods or the search form.
//                              A group without child groups is shown as its
//                              goods list.
//   showGroup(group, client, wr, view)
//                              the group page of group, or its goods list
//                              when it has no child groups; view Banner is
//                              the banner landing's spelling of the page
//                              (cells in the name colours, no search button).
//   towary(group, client, start, backward, wr)
//                              one page of a group's goods, KWANT at a time,
//                              from position start (start - 2*KWANT when
//                              backward; never below 0).
//   quickSort(lo, hi, items)   sorts items[lo..hi] by pgi_order in place; the
//                              order of equal keys is the one the pages show.
//   naglowkiListaTowarow(member), daneListaTowarow(t, member, first, k)
//                              the caption row and one row of a goods table;
//                              columns by FLAG, prices through LICZBA, club
//                              members see wholesale prices in club mode.
//   groupSearchHTML(group)     the search form of a group (posts to "x").
//   promocje(client, wr)       the promotions box, inside a page begun.
//
// Contract: pages go to cgiOut in the page framework's skeleton; record
// texts come through the converting readers and are written as stored;
// every form carries "fklient" and the rotation fields. In club mode a goods
// list whose basket header cannot be read (no basket, not a client number)
// writes only the I/O error box.
#pragma once

#include "tables/model.h"
#include "shop/wreklama.h"

// GroupView - the group page of the catalogue or of a banner landing
enum class GroupView { Catalogue, Banner };

void branze(bool fromStart, int client);
void showGroup(int group, int client, wirtualnaReklama* wr, GroupView view);
void towary(int group, int client, int start, bool backward, wirtualnaReklama* wr);
void quickSort(int lo, int hi, branzaitem* items);
void naglowkiListaTowarow(bool member);
void daneListaTowarow(towaritem* t, bool member, int first, int k);
void groupSearchHTML(int group);
void promocje(int client, wirtualnaReklama* wr);
