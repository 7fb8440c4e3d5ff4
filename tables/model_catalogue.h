// model_catalogue.h - the shop's nine table files: ids, record sizes, file
// names, picture directories and lock files.
//
// Interface: the table ids TID_* (the HID of each table file), the shop's
// file names FILE_*, the servers' order file names SERVER_FILE_*, the picture
// directories DIR_*, the lock files LOCK_*, and kTableCatalogue with
// findTable(id) over it.
//
// Contract: names are relative to the working directory of the process
// (the shop's cgi directory; the servers use their own copies under their
// directory and reach the order files through "../"). Lock files belong to
// the directory of the process that takes them, so the shop and the servers
// never share one.
#pragma once

#include <cstddef>

#include "tables/model_goods.h"
#include "tables/model_keyed.h"
#include "tables/model_tables.h"

// table ids: the first header word of each table file
enum : int {
    TID_TOWAR = 10,
    TID_BRANZA = 20,
    TID_HAPPYKL = 30,
    TID_FIRM = 40,
    TID_REKLAMA = 50,
    TID_ZAMOWIENIE = 70,
    TID_ELEMZAM = 80,
    TID_STAN = 170,
    TID_PROM = 2500,
};

// the shop's table files, relative to the cgi directory
inline constexpr char FILE_TOWAR[] = "baza/dafault.dat";
inline constexpr char FILE_BRANZA[] = "baza/dafault.dag";
inline constexpr char FILE_HAPPYKL[] = "baza/dafault.dak";
inline constexpr char FILE_FIRM[] = "baza/dafault.daf";
inline constexpr char FILE_REKLAMA[] = "baza/dafault.dar";
inline constexpr char FILE_ZAMOWIENIE[] = "./zamowienia/data.zam";
inline constexpr char FILE_ELEMZAM[] = "./zamowienia/elem.zam";
inline constexpr char FILE_STAN[] = "./baza/dafault.dam";
inline constexpr char FILE_PROM[] = "baza/dafault.dan";

// the order files as the servers open them from their own directory
inline constexpr char SERVER_FILE_ZAMOWIENIE[] = "../zamowienia/data.zam";
inline constexpr char SERVER_FILE_ELEMZAM[] = "../zamowienia/elem.zam";

// picture directories under the static pages directory (servers' view)
inline constexpr char DIR_FIRMDAT[] = "gifs/firmdat/";
inline constexpr char DIR_BRDAT[] = "gifs/brdat/";
inline constexpr char DIR_REKLAMA[] = "gifs/reklama/";
inline constexpr char DIR_PROMOCJE[] = "gifs/promocje/";
// the directories the shop passes when it opens the firm and advertisement tables
inline constexpr char SHOP_DIR_FIRMDAT[] = "firmdat/";
inline constexpr char SHOP_DIR_REKLAMA[] = "reklama/";

// lock files, relative to the working directory of the process
inline constexpr char LOCK_STAN[] = "stan.lck";
inline constexpr char LOCK_ZAM[] = "zam.lck";
inline constexpr char LOCK_ELZAM[] = "elzam.lck";
inline constexpr char LOCK_KL[] = "kl.lck";

// TableEntry - one row of the catalogue
struct TableEntry {
    int id;
    const char* name;        // the table's short name
    std::size_t hdrsize;     // header bytes
    std::size_t recsize;     // record bytes
    const char* shopfile;    // file name in the shop
    const char* picturedir;  // picture directory, or nullptr
    const char* lockfile;    // the shop's lock file, or nullptr
};

inline constexpr TableEntry kTableCatalogue[] = {
    {TID_TOWAR, "towar", sizeof(towarhdr), sizeof(towaritem), FILE_TOWAR, DIR_FIRMDAT, nullptr},
    {TID_BRANZA, "branza", sizeof(branzahdr), sizeof(branzaitem), FILE_BRANZA, DIR_BRDAT, nullptr},
    {TID_HAPPYKL, "happykl", sizeof(happyklhdr), sizeof(happyklitem), FILE_HAPPYKL, nullptr, LOCK_KL},
    {TID_FIRM, "firm", sizeof(firmhdr), sizeof(firmitem), FILE_FIRM, DIR_FIRMDAT, nullptr},
    {TID_REKLAMA, "reklama", sizeof(reklamahdr), sizeof(reklamaitem), FILE_REKLAMA, DIR_REKLAMA, nullptr},
    {TID_ZAMOWIENIE, "zamowienie", sizeof(zamowieniehdr), sizeof(zamowienieitem), FILE_ZAMOWIENIE, nullptr,
     LOCK_ZAM},
    {TID_ELEMZAM, "elemzam", sizeof(elemzamhdr), sizeof(elemzamitem), FILE_ELEMZAM, nullptr, LOCK_ELZAM},
    {TID_STAN, "stan", sizeof(stanhdr), sizeof(stanitem), FILE_STAN, nullptr, LOCK_STAN},
    {TID_PROM, "prom", sizeof(promhdr), sizeof(promitem), FILE_PROM, DIR_PROMOCJE, nullptr},
};

// findTable - the catalogue row of a table id; nullptr for an unknown id
constexpr const TableEntry* findTable(int id) {
    for (const TableEntry& e : kTableCatalogue)
        if (e.id == id) return &e;
    return nullptr;
}
