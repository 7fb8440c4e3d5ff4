// chunk_recv_fuzz.cpp - the chunk receive path fed from a socket.
//
// The first byte picks a receiver; the rest is written to one end of a
// socketpair (then closed for writing) and read at the other end by the
// plain, typed or raising receive, a body table or a path table, or read
// back from a stream by TakeFromFile. Every received chunk is then read the
// ways the servers read it: as a key table, a single record, a path and its
// file form. Anything read past a block, any leak or undefined behaviour is a
// finding; thrown chunk-layer texts are expected.
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_socket.h"
#include "transfer/chunk.h"
#include "transfer/filebody.h"
#include "transfer/inchunks.h"

namespace {

struct Pair {
    int32_t K;
    int32_t V;
};

struct Record {
    int32_t words[6];
    char text[40];
};

// Stay below the socket buffer so the whole input is written before reading.
constexpr size_t kMaxInput = 32 * 1024;

// Inspect - read a received chunk every way a receiver may
void Inspect(const Chunk& c) {
    if (c.Size() < 0) std::abort();
    // The words only have to be read; they are summed as unsigned, where
    // wrapping is defined, so two large received words are no finding.
    volatile uint32_t sink = static_cast<uint32_t>(c.as_int()[0]);
    ChTTablica1D<Pair, 20> table(c);
    for (int i = 0; i < table.Numitem(); ++i) sink = sink + static_cast<uint32_t>(table[i].K);
    ChTTablica1D<Pair, 20> again(static_cast<Chunk>(table));
    if (again.Numitem() != table.Numitem()) std::abort();
    TChunkSingle<Record, 30> single;
    static_cast<Chunk&>(single) = c;
    Record r = single;
    sink = sink + static_cast<uint32_t>(r.words[5]) + static_cast<unsigned char>(r.text[39]);
    try {
        Path p = static_cast<Path>(c);
        sink = sink + static_cast<unsigned char>(p.AsFile()[0]);
    } catch (const char*) {}
    (void)sink;
}

// Receive - run one receiver over the socket
void Receive(unsigned mode, unsigned sock) {
    switch (mode) {
        case 0: {
            Chunk c;
            while (c.recv(sock, 0) == 0) Inspect(c);
            Inspect(c);
            break;
        }
        case 1: {
            Chunk c;
            AllowedTypes types(ChTypeFileBody, ChTypeEmpty);
            while (c.recv(sock, types, 1000, 0) == 0) Inspect(c);
            break;
        }
        case 2: {
            Chunk c;
            try {
                for (;;) {
                    c.recve(sock, 0);
                    Inspect(c);
                }
            } catch (const char*) {}
            break;
        }
        case 3: {
            ChFileBodyTable bodies(2, 100);
            int r = bodies.recv(sock, 0);
            if (r > 0) std::abort();
            for (int i = 0; i < bodies.Numitem(); ++i) Inspect(bodies[i]);
            break;
        }
        case 4: {
            ChPathTable paths(10, 100);
            if (paths.recv(sock, 0) > 0) std::abort();
            try {
                TTablica1D<Path> list = paths;
                for (int i = 0; i < list.Numitem(); ++i) list[i].AsFile();
            } catch (const char*) {}
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (std::signal(SIGPIPE, SIG_IGN), true);
    (void)once;
    if (size < 1) return 0;
    const unsigned mode = data[0] % 6;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t len = size - 1;
    if (len > kMaxInput) len = kMaxInput;

    if (mode == 5) {
        FILE* f = fmemopen(const_cast<char*>(bytes), len ? len : 1, "rb");
        if (!f) return 0;
        if (len == 0) std::fgetc(f);
        Chunk c;
        while (c.TakeFromFile(f) == 0) Inspect(c);
        Inspect(c);
        std::fclose(f);
        return 0;
    }

    PeerBytes link(bytes, len);
    if (!link.ok()) return 0;
    Receive(mode, static_cast<unsigned>(link.mine()));
    return 0;
}
