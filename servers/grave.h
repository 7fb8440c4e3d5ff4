// grave.h - what the reset and update exchanges clear away once the manager's
// data is live: old basket files of the shop and pictures no record names.
//
// Interface:
//   removeTemps()     deletes the basket files "../temp/*.tmp" last changed
//                     before the start of the clock hour two hours before
//                     the current one; 0
//   removeImg(path)   with path = HTML_PATH, deletes every file below
//                     "gifs/reklama", "gifs/brdat", "gifs/firmdat" and
//                     "gifs/promocje" that no live record of the LIVE tables
//                     in "../baza/" names (advertisements, groups, goods,
//                     and the sixteen promotion pictures of the goods header)
//   kBasketDir, kLive*  the shop's files, relative to the update directory
//
// Contract: paths are relative to the update directory. Each basket is
// judged on its own by the local clock (foundation/clock.h), so the rule
// holds across midnight and month ends; a file that cannot be examined is
// kept. A picture stays only when a live record names it with exactly the
// same letters relative to its picture directory; an empty name names
// nothing. A pass whose live table is missing, does not open, or has a slot
// or header that cannot be read deletes nothing. A picture directory is
// swept only where pictures may be saved (servers/picturetarget.h): once
// resolved it must lie inside HTML_PATH's tree and outside every cgi folder,
// otherwise kSweepRefusedLine names it in update.log and nothing in it is
// touched; a missing one is passed over silently. The sweep goes through
// the directory's descriptor, opened without following links, and never
// follows a link below it: a link is neither entered nor deleted. Failed
// deletions are ignored; the tables are closed before removeImg returns.
#pragma once

inline constexpr char kBasketDir[] = "../temp/";
inline constexpr char kLiveGoods[] = "../baza/dafault.dat";
inline constexpr char kLiveGroups[] = "../baza/dafault.dag";
inline constexpr char kLiveAdverts[] = "../baza/dafault.dar";
// a picture directory the cleanup may not sweep ("%s": its path)
inline constexpr char kSweepRefusedLine[] =
    "Katalog %s lezy poza drzewem stron lub w katalogu cgi. Pliki w nim nie zostaly usuniete.\n";

// removeTemps - delete the basket files older than the age rule; 0
int removeTemps();

// removeImg - delete the pictures no live record refers to
int removeImg(const char* path);
