// veskgetop_exchange.cpp - nph-veskgetop: settings files and page parts out.
#include "servers/veskgetop/veskgetop.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/convert.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/linkio.h"
#include "servers/settingsfiles.h"
#include "servers/texts.h"
#include "transfer/filebody.h"

namespace {

constexpr char kStatusRecvText[] =
    "B\xB3\xB9"
    "d podczas odbioru danych.";

// createIfAbsent - a page part that does not exist yet: one zero byte
void createIfAbsent(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const char zero = '\0';
    if (write(fd, &zero, 1) != 1) {
        close(fd);
        unlink(path);
        return;
    }
    close(fd);
}

}  // namespace

// veskgetopExchange - body out, status in, for each file in table order
void veskgetopExchange() {
    CONVERT convert;
    for (const SettingsFile& file : kSettingsFiles) {
        if (file.pagePart) createIfAbsent(file.path);
        ChFileBody body(file.path);
        if (file.pagePart) convert.isoToWin(static_cast<char*>(body), static_cast<size_t>(body.Size()));
        body.send(static_cast<unsigned>(sockClient), 0);
        int status = 0;
        if (recvStatus(status) != 0) threadup_error(kNetTitleAccented, kStatusRecvText);
        if (status != 0) threadup_error(kNetTitleAccented, file.refusal);
    }
    close(sockClient);
}
