// veskop.h - nph-veskop, settings received: the exchange after the handshake.
//
// Interface:
//   veskopExchange()   on sockClient: the six settings files (page parts
//                      converted to ISO-8859-2), each answered with a status;
//                      the table of picture names, answered with 0; then each
//                      picture, saved under HTML_PATH and answered with a
//                      status; closes sockClient
//
// Contract: a file or picture that cannot be saved is answered with -1 and
// the exchange goes on; a chunk that does not arrive ends it through
// threadup_error, files already saved staying saved. A picture name that could
// leave HTML_PATH (a ".." component, an absolute or drive form, control bytes,
// an empty name) is refused: its content is still read, so the stream stays in
// step, and answered with -1, and nothing is written. So is a picture whose
// place, links followed, lies outside HTML_PATH's tree or in the shop's cgi
// directory (servers/picturetarget.h). Files and pictures are written with a
// plain mode, never executable (servers/savebody.h); picture names go into
// the log with their control bytes escaped.
#pragma once

// veskopExchange - files, picture names, pictures
void veskopExchange();
