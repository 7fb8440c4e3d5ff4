// klient.cpp - issuing client numbers and appending basket lines.
#include "shop/klient.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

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
    if (n < 0 || n >= INT_MAX) {
        // a number that cannot be raised is no number to hand out twice
        lseek(fd, 0, SEEK_SET);
        lockf(fd, F_ULOCK, 0);
        std::fclose(f);
        return -1;
    }
    std::rewind(f);
    std::fprintf(f, "%ld", n + 1);
    std::fflush(f);
    lseek(fd, 0, SEEK_SET);
    lockf(fd, F_ULOCK, 0);
    std::fclose(f);
    return static_cast<int>(n + 1);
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
