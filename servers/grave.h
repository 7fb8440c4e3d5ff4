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
// or header that cannot be read deletes nothing. Walks never follow
// symbolic links (foundation/path.h): a link is neither listed nor deleted.
// Failed deletions are ignored; nothing is logged; the tables are closed
// before removeImg returns.
#pragma once

inline constexpr char kBasketDir[] = "../temp/";
inline constexpr char kLiveGoods[] = "../baza/dafault.dat";
inline constexpr char kLiveGroups[] = "../baza/dafault.dag";
inline constexpr char kLiveAdverts[] = "../baza/dafault.dar";

// removeTemps - delete the basket files older than the age rule; 0
int removeTemps();

// removeImg - delete the pictures no live record refers to
int removeImg(const char* path);
