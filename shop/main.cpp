// main.cpp - entry of the shop programs vesk.exe and veske.exe.
//
// The web server starts one process per request; the form intake reads it
// and calls the dispatcher. The exit status is the intake's: -1 when the form
// data could not be read, otherwise the dispatcher's 0.
#include "cgi/cgic.h"

// main - one request
int main(int argc, char** argv) { return cgiRun(argc, argv); }
