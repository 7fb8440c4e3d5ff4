// picturetarget.h - where a picture the manager sends may be written, and
// where the cleanup may delete: only inside the static pages tree, never in
// a cgi folder of the web server.
//
// Interface:
//   pictureTarget(html, target)    target's directory resolved (links
//                                  followed) joined with its last name; empty
//                                  when the picture may not be written there
//   openPictureFolder(html, dir)   the folder dir names (links followed),
//                                  open, when pictures may lie there; a
//                                  closed Folder (foundation/folder.h) when
//                                  they may not or it does not exist
//   savePicture(body, html, target)  saveBodyAt (servers/savebody.h) in the
//                                  folder openPictureFolder gives for
//                                  target's directory; -1 and nothing
//                                  written when it is refused
//   kShopCgiDir                    the shop's cgi directory, seen from the
//                                  update directory the servers run in
//
// Contract: html is the static pages directory (HTML_PATH). A folder may
// hold pictures when html and the folder both exist, the folder resolved
// lies in html resolved or below it, and it lies neither in kShopCgiDir
// resolved nor anywhere in that directory's parent (the web server's cgi
// root, where other shops live): a name that passes through a link to a
// directory outside the tree, or an HTML_PATH the manager pointed at a cgi
// directory, can place nothing where the web server runs programs or reads
// a shop's data. The folder is then opened from its resolved path one
// component at a time without following links, and checked again by its
// descriptor (html's folder above it, the cgi root not): a folder swapped
// for a link after the check makes the picture fail, never moves it. The
// temporary file is made, synced, renamed and on failure removed through
// that descriptor only, so none is ever left in another folder. target's
// last name is not resolved: a link there is replaced by the picture, never
// followed; "." and ".." there are refused. A picture is always written with
// a plain mode (never executable).
#pragma once

#include <string>

#include "foundation/folder.h"
#include "transfer/chunk.h"

inline constexpr char kShopCgiDir[] = "..";

// pictureTarget - the resolved place of a picture below html; empty when refused
std::string pictureTarget(const char* html, const char* target);

// openPictureFolder - dir open and checked as a place for pictures below html; closed when refused
Folder openPictureFolder(const char* html, const char* dir);

// savePicture - the body saved in its checked folder below html; saveBodyAt's result or -1
int savePicture(const Chunk& body, const char* html, const char* target);
