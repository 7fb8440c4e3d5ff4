// nowy_klient.cpp - client numbers drawn at random, baskets created
// exclusively.
#include "shop/nowy_klient.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shop/klient.h"

namespace {

// Draws before giving up: with even a million live baskets a clash is one
// draw in two thousand, so this many in a row means the source is broken.
constexpr int kDraws = 64;

// systemRandom - 32 bits from getrandom, waiting for the pool once at boot
bool systemRandom(uint32_t* out) {
    for (;;) {
        const ssize_t n = getrandom(out, sizeof *out, 0);
        if (n == static_cast<ssize_t>(sizeof *out)) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

RandomSource source = systemRandom;

// createBasket - the basket of n, created only if absent; 1, 0 when it
// exists, -1 on any other failure (nothing left behind)
int createBasket(int n, headerKlub header) {
    const std::string path = plikKoszyka(std::to_string(n).c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? 0 : -1;
    ssize_t w;
    do {
        w = write(fd, &header, sizeof header);
    } while (w < 0 && errno == EINTR);
    const bool closed = close(fd) == 0;
    if (w != static_cast<ssize_t>(sizeof header) || !closed) {
        unlink(path.c_str());
        return -1;
    }
    return 1;
}

}  // namespace

// nowyKlient - advance the counter, then draw until a basket can be created.
int nowyKlient(headerKlub header) {
    KLIENT counter;
    if (counter.nrKlienta() == -1) return -1;
    for (int i = 0; i < kDraws; ++i) {
        uint32_t bits = 0;
        if (!source(&bits)) return -1;
        const int n = static_cast<int>(bits & 0x7FFFFFFFu);
        if (n == 0) continue;
        const int made = createBasket(n, header);
        if (made == 1) return n;
        if (made == -1) return -1;
    }
    return -1;
}

// setRandomSource - swap the source, handing back the one in force.
RandomSource setRandomSource(RandomSource src) {
    RandomSource previous = source;
    source = src ? src : systemRandom;
    return previous;
}
