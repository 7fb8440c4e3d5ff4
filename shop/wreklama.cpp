// wreklama.cpp - the banner rotation: hidden fields, a fresh start from the
// advertisement table, one banner slot and one banner.
//
// See wreklama.h for the contract. A slot reads the table's display ratio
// and one record; the table is opened once per slot and closed again.
#include "shop/wreklama.h"

#include <cstdio>
#include <cstring>

#include "tables/model.h"
#include "tables/reklamadb.h"
#include "cgi/cgic.h"
#include "shop/settings.h"
#include "shop/towary_wspolne.h"

namespace {

// openTable - the advertisement table as the shop opens it.
REKLAMADB openTable() { return REKLAMADB(FILE_REKLAMA, SHOP_DIR_REKLAMA); }

// picture - the banner's picture element, without the line end.
void picture(const reklamaitem& r) {
    std::fprintf(cgiOut,
                 "<img src=\"%sgifs/reklama/%.*s\" width=\"%d\" height=\"%d\" align=middle border=0 "
                 "alt=\"%.*s\">",
                 URL.c_str(), len(r.pre_gif), r.pre_gif, WRSZER, WRWYS, len(r.pre_alt), r.pre_alt);
}

// banner - writes the next banner of one kind from an open table and advances.
void banner(REKLAMADB& table, wirtualnaReklama* wr, bool second, char letter) {
    int32_t& next = second ? wr->ktorylo : wr->ktoryhi;
    const int32_t last = second ? wr->filelo : wr->filehi;
    const reklamaitem r = table.info_reklama(second ? 2 : 1, next);
    switch (r.pre_linkkind) {
        case 's':
            std::fprintf(cgiOut, "<a href=\"%.*s\">", len(r.pre_url), r.pre_url);
            picture(r);
            std::fputs("</a>\n", cgiOut);
            break;
        case 't':
            std::fprintf(cgiOut, "<a href=\"%s?d%d%c%d\">", PATH.c_str(), wr->klient, letter, r.pre_towar);
            picture(r);
            std::fputs("</a>\n", cgiOut);
            break;
        case 'b':
            std::fprintf(cgiOut, "<a href=\"%s?g%d%c%d\">", PATH.c_str(), wr->klient, letter, r.pre_branza);
            picture(r);
            std::fputs("</a>\n", cgiOut);
            break;
        case 'n':
            picture(r);
            std::fputs("\n", cgiOut);
            break;
        default:
            break;
    }
    next = next < last ? next + 1 : 0;
}

}  // namespace

// formWR - the five hidden rotation fields of a form.
void formWR(wirtualnaReklama* wr) {
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=fodstep VALUE=%d>\n", wr->odstep);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=filehi VALUE=%d>\n", wr->filehi);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=filelo VALUE=%d>\n", wr->filelo);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=fktoryhi VALUE=%d>\n", wr->ktoryhi);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=fktorylo VALUE=%d>\n", wr->ktorylo);
}

// readFormWR - the rotation state as the previous page posted it.
void readFormWR(wirtualnaReklama* wr) {
    int v = 0;
    cgiFormInteger("fodstep", &v, 0);
    wr->odstep = v;
    cgiFormInteger("filehi", &v, 0);
    wr->filehi = v;
    cgiFormInteger("filelo", &v, 0);
    wr->filelo = v;
    cgiFormInteger("fktoryhi", &v, 0);
    wr->ktoryhi = v;
    cgiFormInteger("fktorylo", &v, 0);
    wr->ktorylo = v;
}

// readFileWR - a fresh rotation over the live banners of both kinds.
void readFileWR(wirtualnaReklama* wr) {
    REKLAMADB table = openTable();
    wr->filehi = table.numof_reklamas(1) - 1;
    wr->filelo = table.numof_reklamas(2) - 1;
    wr->ktoryhi = 0;
    wr->ktorylo = 0;
    wr->odstep = 0;
}

// odstepWR - the banner of one slot: r of the first kind, then one of the second.
void odstepWR(wirtualnaReklama* wr, char letter) {
    // the slot letter goes into banner command words, which read one letter
    if (letter < 'a' || letter > 'z') return;
    REKLAMADB table = openTable();
    const int ratio = table.info_ratio();
    if (wr->odstep >= ratio || wr->filehi < 0) {
        banner(table, wr, wr->filelo >= 0, letter);
        wr->odstep = 0;
    } else {
        banner(table, wr, false, letter);
        wr->odstep += 1;
    }
}

// reklamaWR - the next banner of the second kind (second true) or the first.
void reklamaWR(wirtualnaReklama* wr, int second, char letter) {
    REKLAMADB table = openTable();
    banner(table, wr, second != 0, letter);
}
