// cgic_body.h - the request body read under one deadline for the whole read.
//
// A visitor's browser sends a shop form in well under a second; a client
// that trickles its body a byte at a time would otherwise hold this process,
// and the web server's worker waiting on it, for as long as it likes, since
// every byte restarts a per-read timeout. So the whole body must arrive
// within one deadline counted from the start of the read.
//
// Contract:
//   - cgiReadBodyBytes returns true only when exactly size bytes were read;
//     an end of input, a read error or the deadline passing give false,
//     with whatever was read left in data and nothing else done.
//   - a stream with a descriptor (standard input, a pipe, a socket, a file)
//     is read straight from the descriptor, waiting with poll(); nothing of
//     the body may have been read through the stream before. A stream
//     without one (a memory stream) never waits and is read as it stands.
//   - the deadline is real time (the monotonic clock), not the clock seam:
//     a test that holds the calendar still must not switch it off.
#pragma once

#include <cstddef>
#include <cstdio>

// cgiReadBodyBytes - exactly size bytes from in within deadlineMillis.
bool cgiReadBodyBytes(FILE* in, char* data, size_t size, int deadlineMillis);
