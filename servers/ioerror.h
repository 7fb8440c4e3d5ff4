// ioerror.h - IOError_Exception, the servers' exception.
//
// Interface:
//   throw IOError_Exception(nullptr, nullptr);   what every raise passes
//   e.Title(), e.Detail(), e.Message()
//
// Contract: each text is copied with at most its field's width less one byte
// (title 128, detail 256 bytes with the terminator); a null pointer gives an
// empty field. The servers raise it empty after the message has been logged;
// the catch in serverMain logs its own line and ends the program with 0.
#pragma once

class IOError_Exception {
  public:
    // IOError_Exception - copy title and detail into their fields
    IOError_Exception(const char* title, const char* detail);
    // IOError_Exception - copy the other's fields the same way
    IOError_Exception(const IOError_Exception& other);
    IOError_Exception& operator=(const IOError_Exception& other) = default;
    virtual ~IOError_Exception() = default;

    // Title - the title field
    const char* Title() const { return title_; }
    // Detail - the detail field
    const char* Detail() const { return detail_; }
    // Message - the text this exception reports: its detail
    virtual const char* Message() const { return detail_; }

  private:
    char title_[128];
    char detail_[256];
};
