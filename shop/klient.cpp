// klient.cpp - issuing client numbers and appending basket lines.
#include "shop/klient.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shop/zamowienie.h"

namespace {

const char kCounter[] = "baza/lclient.dat";

}  // namespace

// KLIENT::nrKlienta - read, raise and store the counter under its lock.
int KLIENT::nrKlienta() {
    FILE* f = std::fopen(kCounter, "r+");
    if (f == nullptr) return -1;
    const int fd = fileno(f);
    lseek(fd, 0, SEEK_SET);
    while (lockf(fd, F_LOCK, 0) != 0 && errno == EINTR) {}
    // an empty or unreadable counter counts as 0, as "%d" would read it
    char text[32] = {0};
    std::rewind(f);
    if (std::fgets(text, sizeof text, f) == nullptr) text[0] = 0;
    long n = std::strtol(text, nullptr, 10);
    // client numbers are drawn at random, so the counter only counts visits:
    // one that cannot be raised starts again rather than stop every visit
    const bool restart = n < 0 || n >= INT_MAX;
    char next[32];
    int length = std::snprintf(next, sizeof next, "%ld", restart ? 1 : n + 1);
    std::rewind(f);
    bool written = std::fputs(next, f) >= 0;
    if (restart) {
        // the old digits must not stay behind the 1; the installer's line end may
        const char* end = std::strstr(text, "\r\n") ? "\r\n" : std::strchr(text, '\n') ? "\n" : "";
        length += std::fputs(end, f) >= 0 ? static_cast<int>(std::strlen(end)) : 0;
        written = written && std::fflush(f) == 0 && ftruncate(fd, length) == 0;
    }
    written = std::fflush(f) == 0 && written;
    lseek(fd, 0, SEEK_SET);
    lockf(fd, F_ULOCK, 0);
    const bool closed = std::fclose(f) == 0;
    return written && closed ? (restart ? 1 : static_cast<int>(n + 1)) : -1;
}

// KLIENT::zapisDoTemp - append one line to the client's basket.
int KLIENT::zapisDoTemp(const char* name, int goods, int quantity, int payment, int transport) {
    if (quantity <= 0 || !rodzajPoprawny(payment) || !rodzajPoprawny(transport)) return -1;
    ZAMOWIENIE basket(name);
    basket.linia.towar = goods;
    basket.linia.ilosc = quantity;
    basket.linia.platnosc = payment;
    basket.linia.transport = transport;
    return basket.writeTowar(&basket.linia) == 1 ? 1 : -1;
}
