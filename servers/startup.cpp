// startup.cpp - serverMain, the start every server program shares.
#include "servers/startup.h"

#include <cstdlib>

#include "foundation/binini.h"
#include "servers/globals.h"
#include "transfer/slog.h"

namespace {
constexpr char kUploadRecord[] = "veskup.ini";
}  // namespace

// serverMain - settings, port, opening lines, the guarded mkupthread
int serverMain(int argc, char** argv, const ServerTexts& texts, void (*mkupthread)(int port)) {
    useServerTexts(texts);
    slog();
    {
        BININI upload(kUploadRecord, "rb");
        upload.readAll(MAILTO, MAILSERVER, SERVER_IP_ADDR, HTML_PATH);
    }
    const int port = argc == 2 ? std::atoi(argv[1]) : 0;
    logLine("%s", kOpeningLine);
    logLine(texts.title, kProtocolVersion);
    try {
        mkupthread(port);
    } catch (...) {
        logLine("%s", kCatchLine);
    }
    return 0;
}
