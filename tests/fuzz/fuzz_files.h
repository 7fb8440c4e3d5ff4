// fuzz_files.h - the files a fuzz target lays out before each input.
//
//   fuzzWriteFile(path, data, size)   a fresh file of exactly these bytes
//   fuzzWriteLook(ints)               "vesk.ini": the shop-look record whose
//                                     first sixteen int32 words are ints,
//                                     the rest zero
//
// A file that cannot be written breaks the run (abort): a target that goes on
// with the last input's files would report what it never ran. Files are
// removed and written anew rather than truncated: truncating a file just
// written makes some file systems write it out first, which would dominate
// each run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// fuzzWriteFile - a fresh file of exactly size bytes, or the run is broken
inline void fuzzWriteFile(const char* path, const void* data, size_t size) {
    std::remove(path);
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

// fuzzWriteLook - the shop-look record from its leading int32 words
inline void fuzzWriteLook(const int32_t (&ints)[16]) {
    unsigned char look[840] = {0};
    std::memcpy(look, ints, sizeof ints);
    fuzzWriteFile("vesk.ini", look, sizeof look);
}
