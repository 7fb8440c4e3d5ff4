// inst.h - veskinst: a fresh installation of the shop from "install.ini".
//
// Run in the unpacked distribution directory, which holds "install.ini",
// the eight programs under their installed names, "lclient.dat" and
// "vesk.ini", with the distribution's pages and pictures beside it in
// "../html". Lays out:
//   R = CgiBinPath + VNDir           700 at the end, user nobody, group users
//     baza temp zamowienia update update/baza     777
//     vesk.exe veske.exe, update/ the six servers 755
//     baza/lclient.dat                            777
//     net.ini vesk.ini update/veskup.ini          644
//   H = HtdocsPath + HTMLDir         created 0755 (less the umask)
//     the start page and everything of ../html, modes and times kept
//     gifs and gifs/reklama, brdat, firmdat, promocje    755
// The settings records "net.ini" and "veskup.ini" are written in the
// distribution directory from "install.ini", as is the start page (named by
// IndexHtml), and copied from there.
//
// Interface:
//   veskinst(ini)   the whole run: banner, checks, installation, settings
//                   copy, final message; the exit status, 0 or 1
//   about()         the banner
//   checkValues(ini) every value present fits its settings field, IndexHtml
//                   is a bare file name and none of the installation's own
//                   files, VNDir and HTMLDir are relative paths without "..";
//                   checked before anything is written
//   installerFile(name) name is install.ini, a settings record, a program
//                   or another file the installer writes or copies
//   instal(ini)     the tree, programs, settings records and start page
//   iniCopy(ini)    the settings records into place, R closed to 700
//
// Contract: every failure prints its message on standard output and the
// run stops with status 1; nothing done before is undone. An existing R or
// H (of any kind) stops the run before anything is written: nothing of the
// tree, and the net and upload records in the distribution directory stay
// as the run that installed them left them. Every other stop past checkValues
// comes after those two records have been emptied. A
// value missing from "install.ini" stops the run where it is first needed,
// so a run can stop after the tree has been built. No command line is run.
#pragma once

#include <string>

#include "installer/ini.h"

// veskinst - the whole installation; the exit status
int veskinst(INIFile& ini);

// about - prints the banner with the version label
void about();

// checkValues - every value fits its field, IndexHtml is a bare name of no installation file,
// VNDir and HTMLDir stay below their directories
bool checkValues(const INIFile& ini);

// installerFile - name is a file the installer reads, writes or copies into the shop
bool installerFile(const std::string& name);

// instal - directories, programs, data, settings records and start page
bool instal(const INIFile& ini);

// iniCopy - the three settings records into the tree, then R to 700
bool iniCopy(const INIFile& ini);
