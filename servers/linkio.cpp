// linkio.cpp - status chunks, bounded receives and the idle limit.
#include "servers/linkio.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>

#include "foundation/clock.h"
#include "servers/globals.h"
#include "transfer/filebody.h"
#include "transfer/inchunks.h"

namespace {
using StatusChunk = TChunkSingle<in_status, ChTypeStatus>;
}  // namespace

// sendStatus - GenStatus(value) as a type-11 chunk
void sendStatus(int value) {
    StatusChunk status(GenStatus(value));
    status.send(static_cast<unsigned>(sockClient), 0);
}

// recvStatus - a type-11 chunk of exactly one word
int recvStatus(int& value) {
    StatusChunk status;
    if (status.recv(static_cast<unsigned>(sockClient), AllowedTypes(ChTypeStatus),
                    static_cast<int>(sizeof(in_status)), 0) != 0)
        return -1;
    if (status.Size() != static_cast<int>(sizeof(in_status))) return -1;
    value = static_cast<in_status>(status).status;
    return 0;
}

// recvBounded - the typed receive with the set that accepts every type
int recvBounded(Chunk& chunk, int max) {
    AllowedTypes any(ChTypeEmpty);
    any.ClearFrom(0);  // the empty set accepts every type
    return chunk.recv(static_cast<unsigned>(sockClient), any, max, 0);
}

// payloadText - up to the first zero byte, never past the payload
std::string payloadText(const Chunk& chunk) {
    const char* p = chunk;
    return std::string(p, strnlen(p, static_cast<size_t>(chunk.Size())));
}

// setIdleLimit - receive and send time-outs on the socket, as the clock in force waits
int setIdleLimit(int sock, int seconds) {
    const long ms = CurrentClock().RealMillis(1000L * seconds);
    timeval limit{};
    limit.tv_sec = ms / 1000;
    limit.tv_usec = (ms % 1000) * 1000;
    if (setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return -1;
    if (setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return -1;
    return 0;
}
