// publikacja.cpp - the shop's request finishing a publishing cut short (see publikacja.h).
#include "shop/publikacja.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "transfer/publishing.h"

// dokonczPublikacje - into the update directory, one try there, and back
void dokonczPublikacje() {
    if (::access(kSklepZnacznikPublikacji, F_OK) != 0) return;
    const int sklep = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sklep < 0) return;
    bool wrocil = true;
    if (::chdir(kKatalogSerwerow) == 0) {
        finishPublishingAtOnce();
        wrocil = ::fchdir(sklep) == 0;
    }
    ::close(sklep);
    // Every table of the page is read relative to the shop's directory.
    if (!wrocil) throw std::runtime_error("the shop's directory is gone");
}
