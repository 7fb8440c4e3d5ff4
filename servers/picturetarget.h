// picturetarget.h - where a picture the manager sends may be written: only
// inside the static pages tree, never in the shop's cgi directory.
//
// Interface:
//   pictureTarget(html, target)    target's directory resolved (links
//                                  followed) joined with its last name; empty
//                                  when the picture may not be written there
//   savePicture(body, html, target)  saveBody (servers/savebody.h) to
//                                  pictureTarget; -1 and nothing written when
//                                  it is refused
//   kShopCgiDir                    the shop's cgi directory, seen from the
//                                  update directory the servers run in
//
// Contract: target names a file below html (the static pages directory,
// HTML_PATH). It is refused unless html and target's directory both exist,
// target's directory resolved lies in html resolved or below it, and
// neither lies in kShopCgiDir resolved or below it: a name that passes
// through a link to a directory outside the tree, or an HTML_PATH the
// manager pointed at the cgi directory, can place nothing where the web
// server runs programs or reads the shop's data. Its last name is not
// resolved: a link there is replaced by the picture, never followed; "."
// and ".." there are refused. The picture is written to the resolved place,
// so a link changed after the check does not move it. A picture is always
// written with a plain mode (never executable).
#pragma once

#include <string>

#include "transfer/chunk.h"

inline constexpr char kShopCgiDir[] = "..";

// pictureTarget - the resolved place of a picture below html; empty when refused
std::string pictureTarget(const char* html, const char* target);

// savePicture - the body saved at its resolved place below html; saveBody's result or -1
int savePicture(const Chunk& body, const char* html, const char* target);
