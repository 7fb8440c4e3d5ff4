// reklama_strony.h - the banner landing pages: a banner of link kind "t" or
// "b" links to "?d<client><slot letter><goods>" or "?g<client><slot
// letter><group>", and the word opens the goods card or the group page for
// that client, or for a new client when the number is 0.
//
// Interface:
//   parseIt(group, command)   reads the command word: its letter ("g" when
//                             group, else "d"), 1 to 10 digits (the client),
//                             one slot letter "a".."z", 1 to 10 digits (the
//                             goods or group slot), nothing more; any other
//                             word gets the about page. Then dynamRekl.
//   dynamRekl(item, client, group)
//                             the two digit runs as numbers, then the page.
//                             A client text that names no client (0, a
//                             leading zero, past 2147483647) starts a new one.
//   dynamicznaReklamaBranza(group, client)
//                             the group page of group (its goods list when
//                             it has no child groups) with a fresh rotation.
//   dynamicznaReklamaTowar(goods, client)
//                             the card of the goods in slot goods with a
//                             fresh rotation; its form posts to command "4".
//
// Contract: a slot outside the goods or group table (a banner left from
// before the owner removed goods or groups) gets the page the table gives
// for it: the card of the table's error record, or the empty goods list of
// a group that has no goods; the tables read nothing outside themselves. A
// new client that cannot be had gets the I/O error box alone.
#pragma once

void parseIt(bool group, char* command);
void dynamRekl(const char* item, const char* client, bool group);
void dynamicznaReklamaBranza(int group, int client);
void dynamicznaReklamaTowar(int goods, int client);
