// syncfault.cpp - the slave's run with an unreadable own file named (see syncfault.h).
#include "servers/syncfault.h"

#include "servers/globals.h"
#include "transfer/slog.h"

namespace {

// logFault - the line that names the file and what is wrong with it
void logFault(const KVTableFault& fault, const char* path) {
    switch (fault.kind) {
        case KVTableFault::kNone:
            return;
        case KVTableFault::kWrongId:
            logLine(kWrongTableLine, path, fault.want, fault.found);
            return;
        case KVTableFault::kShortFile:
            logLine(kShortTableLine, path, fault.claimed, fault.held);
            return;
        case KVTableFault::kUnreadable:
            logLine(kUnreadableTableLine, path, fault.text.c_str());
            return;
    }
}

}  // namespace

// runSlave - the run; on its failure the file's fault, if any, before the rethrow
void runSlave(VKVManager& file, const char* path) {
    try {
        file.BeSlave(static_cast<unsigned>(sockClient));
    } catch (...) {
        logFault(file.OwnTableFault(), path);
        throw;
    }
}
