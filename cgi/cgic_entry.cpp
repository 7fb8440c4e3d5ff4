// cgic_entry.cpp - one request from its source to the dispatcher and back.
//
// cgiProcessSource names the real process's environment and streams.
// cgiRunRequest reads the request; when the form data cannot be read it
// returns -1 having written nothing (the web server then reports its own
// error). Otherwise it hands the command word to the dispatcher, frees the
// entries, flushes the page and returns the dispatcher's result. Kept apart
// from cgiRun so that tests and the fuzzer link without the dispatcher.
#include <cstdlib>

#include "cgi/cgic.h"

// cgiProcessSource - getenv, standard input and standard output.
cgiRequestSource cgiProcessSource() {
    cgiRequestSource source;
    source.getenv = [](const char* name) -> const char* { return std::getenv(name); };
    source.in = stdin;
    source.out = stdout;
    return source;
}

// cgiRunRequest - read, dispatch, free, flush.
int cgiRunRequest(int argc, char** argv, int (*dispatcher)(int argc, char* command),
                  const cgiRequestSource& source) {
    if (cgiReadRequest(source) != 0) return -1;
    // argv[1] exists only from two arguments on; the dispatcher then ignores it.
    char* command = (argc >= 2 && argv != nullptr) ? argv[1] : nullptr;
    int result = dispatcher != nullptr ? dispatcher(argc, command) : 0;
    cgiFreeResources();
    if (cgiOut != nullptr) std::fflush(cgiOut);
    return result;
}
