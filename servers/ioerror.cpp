// ioerror.cpp - IOError_Exception.
#include "servers/ioerror.h"

#include "foundation/small.h"

// IOError_Exception - both texts cut to their fields
IOError_Exception::IOError_Exception(const char* title, const char* detail) {
    safestrncpy(title_, title, sizeof title_);
    safestrncpy(detail_, detail, sizeof detail_);
}

// IOError_Exception - a copy cut the same way
IOError_Exception::IOError_Exception(const IOError_Exception& other)
    : IOError_Exception(other.title_, other.detail_) {}
