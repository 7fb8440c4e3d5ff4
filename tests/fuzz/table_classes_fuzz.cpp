// table_classes_fuzz.cpp - the table classes reading table files of any
// content, as a damaged or hostile file from the manager would be.
//
// The first byte picks a table; the rest becomes its file, with the table's
// own id forced into the first word so that the file is opened and its
// header and slots are read. Every query of the class then runs over it:
// lookups, counts, the subtree search, the text search, the converting
// readers, the missing-file lists and the stock recount over the goods.
// Anything read outside a record, any leak, undefined behaviour or endless
// loop is a finding.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/branzadb.h"
#include "tables/edition/iso_baza.h"
#include "tables/firmdb.h"
#include "tables/happykldb.h"
#include "tables/promdb.h"
#include "tables/reklamadb.h"
#include "tables/standb.h"
#include "tables/towardb.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/support/scratch_dir.h"

namespace {

// workDir - enter a private working directory on first use; removed at exit.
// The stock recount reaches "../zamowienia/": keep that inside too.
void workDir() {
    static ScratchDir dir("velnora-tables-fuzz");
    static bool entered = [] {
        if (mkdir(dir.path("update").c_str(), 0755) != 0 || chdir(dir.path("update").c_str()) != 0)
            std::abort();
        return true;
    }();
    (void)entered;
}

// writeTable - the fuzz bytes as a table file whose first word is id
void writeTable(const char* name, int32_t id, const uint8_t* data, size_t size) {
    std::vector<uint8_t> b(data, data + size);
    if (b.size() < 4) b.resize(4, 0);
    std::memcpy(b.data(), &id, 4);
    fuzzWriteFile(name, b.data(), b.size());
}

// groupsOf - a short group list taken from the table's own slots
TTablica1D<long> groupsOf(long n) {
    TTablica1D<long> g(10, 10);
    for (long i = 0; i < 4 && i <= n; ++i) g += i;
    return g;
}

void goods(const uint8_t* data, size_t size) {
    writeTable("g.dat", TID_TOWAR, data, size);
    ISO_BAZA_TOWAR db("g.dat");
    db.info_header();
    db.readrabat();
    for (int group = 0; group < 3; ++group) {
        int n = db.ile_towarow(group);
        for (int k = 0; k < n && k < 8; ++k) db.info_towar(group, k);
    }
    TTablica1D<long> groups = groupsOf(db.numitems());
    for (const char* field : {"name", "code", "all", "other"}) {
        db.find_towars_forward("a", field, groups, 0, 20);
        db.find_towars_backward("", field, groups, db.numitems() - 1, 20);
    }
    FIRMDB firms("f.daf", "firmdat/");
    TTablica1D<Path> missing(0, 10);
    for (long slot = 0; slot < db.numitems() && slot < 8; ++slot) {
        db.info_towar(slot);
        db.check_file_and_add(missing, &firms, static_cast<int>(slot));
    }
    {
        STANDB_L stock("recount.dam", false);
        stock.updatedb(&db);
    }
    std::remove("recount.dam");
    std::remove("stan.log");
}

void groups(const uint8_t* data, size_t size) {
    writeTable("g.dag", TID_BRANZA, data, size);
    ISO_BAZA_GROUP db("g.dag");
    for (long p = 0; p < 3; ++p) {
        int n = db.ile_branz(p);
        for (int k = 0; k <= n && k < 8; ++k) db.info_group(static_cast<int>(p), k);
        db.all_below(p);
    }
    for (long slot = 0; slot < db.numitems() && slot < 8; ++slot) {
        db.info_group(slot);
        db.przodek_group(slot);
    }
    TTablica1D<Path> missing(0, 10);
    db.gen_missing_files(missing);
}

void firms(const uint8_t* data, size_t size) {
    writeTable("f.daf", TID_FIRM, data, size);
    ISO_BAZA_FIRMA db("f.daf");
    for (long slot = 0; slot <= db.numfirm() && slot < 8; ++slot) db.firm(slot);
}

void small(const uint8_t* data, size_t size, uint8_t which) {
    switch (which % 4) {
        case 0: {
            writeTable("r.dar", TID_REKLAMA, data, size);
            REKLAMADB db("r.dar", "reklama/");
            db.info_ratio();
            for (int pos = 1; pos <= 2; ++pos) {
                int n = db.numof_reklamas(pos);
                for (int k = 0; k <= n && k < 8; ++k) db.info_reklama(pos, k);
            }
            for (long slot = -1; slot <= db.numitems() && slot < 8; ++slot) db.info_reklama(slot);
            TTablica1D<Path> missing(0, 10);
            db.gen_missing_files(missing);
            break;
        }
        case 1: {
            writeTable("p.dan", TID_PROM, data, size);
            PROMDB db("p.dan", "");
            for (long type = 0; type < 4; ++type) db.jest_aktywna(type);
            for (long slot = 0; slot < db.ile_prom() && slot < 8; ++slot) db.info_prom(slot);
            break;
        }
        case 2: {
            writeTable("k.dak", TID_HAPPYKL, data, size);
            HAPPYKLDB db("k.dak", "");
            for (int slot = 0; slot < 8; ++slot) db.happykl(slot);
            break;
        }
        default: {
            writeTable("s.dam", TID_STAN, data, size);
            STANDB_L db("s.dam", false);
            for (long slot = 0; slot < 8; ++slot) db.getstan(slot);
            for (long qty : {1L, -1L, LONG_MAX, LONG_MIN}) db.subtraction(0, qty);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    workDir();
    if (size < 1) return 0;
    const uint8_t which = data[0];
    ++data;
    --size;
    switch (which % 4) {
        case 0:
            goods(data, size);
            break;
        case 1:
            groups(data, size);
            break;
        case 2:
            firms(data, size);
            break;
        default:
            small(data, size, static_cast<uint8_t>(which / 4));
            break;
    }
    return 0;
}
