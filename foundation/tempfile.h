// tempfile.h - Tempfile, a file opened by name and mode for the life of an object.
//
// Interface:
//   Tempfile log(path, "a", false);  opens path with the stdio mode
//   if (log) fprintf(log, ...);      the stream; null when the open failed
//   log.Name()                       the path, empty when the open failed
//   log.Mode()                       the mode string passed in
//   (destruction)                    closes the stream and, when asked for at
//                                    construction, deletes the file
//
// Contract: a failed open is not reported: the stream is null and the
// destruction does nothing (it neither closes nor deletes). The mode string
// is not copied (callers pass literals). Not copyable: one object, one stream.
#pragma once

#include <cstdio>
#include <string>

class Tempfile {
  public:
    // Tempfile - open path with mode; remember whether to delete it on close
    Tempfile(const char* path, const char* mode, bool removeOnClose);
    // ~Tempfile - close the stream and delete the file when asked for
    ~Tempfile();

    Tempfile(const Tempfile&) = delete;
    Tempfile& operator=(const Tempfile&) = delete;

    // operator FILE* - the open stream, or null when the open failed
    operator FILE*() const { return stream_; }
    // Name - the path of the open file; empty when the open failed
    const char* Name() const { return path_.c_str(); }
    // Mode - the mode the file was opened with
    const char* Mode() const { return mode_; }

  private:
    FILE* stream_;
    const char* mode_;
    std::string path_;
    bool removeOnClose_;
};
