// cgic_main.cpp - the shop program's request on the real process.
//
// cgiRun is what the program's main calls: the process environment, the
// standard input as the body and the standard output as the page, with the
// dispatcher cgiMain. Its result is the process's exit status.
#include "cgi/cgic.h"

// cgiRun - the request from the process's environment and standard streams.
int cgiRun(int argc, char** argv) { return cgiRunRequest(argc, argv, cgiMain, cgiProcessSource()); }
