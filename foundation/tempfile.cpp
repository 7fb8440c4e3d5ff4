// tempfile.cpp - a named stream closed (and optionally deleted) by its destructor.

#include "foundation/tempfile.h"

#include <unistd.h>

// Tempfile::Tempfile - open the file; keep its name only when the open succeeded
Tempfile::Tempfile(const char* path, const char* mode, bool removeOnClose)
    : stream_(nullptr), mode_(mode), removeOnClose_(removeOnClose) {
    if (path == nullptr || mode == nullptr) return;
    stream_ = std::fopen(path, mode);
    if (stream_ != nullptr) path_ = path;
}

// Tempfile::~Tempfile - close, then delete when asked for
Tempfile::~Tempfile() {
    if (stream_ == nullptr) return;
    std::fclose(stream_);
    if (removeOnClose_) unlink(path_.c_str());
}
