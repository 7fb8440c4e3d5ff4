// reklamadb.h - REKLAMADB, the advertisement table ("baza/dafault.dar",
// table id 50): the banners of the two positions the shop rotates.
//
// Interface:
//   REKLAMADB(path, dir)        opens the table; an empty table gets a fresh
//                               header; creates dir (0755) when missing
//   recreate()                  emptied table, header ratio 2, reserved word 1
//   info_reklama(position, n)   the n-th live banner (ascending slots) of the
//                               position; __reklama_blad named "reklamma out
//                               of range" when there is none
//   info_reklama(slot)          the record in the slot, as stored;
//                               __reklama_blad when it cannot be read
//   numof_reklamas(position)    live banners of the position
//   info_ratio()                the header's prh_ratio; 0 when unreadable
//   gen_missing_files(missing)  banner pictures missing from the directory
//   Dir()                       a copy of the picture directory
//
// Contract: the shop opens the table with "reklama/" and so creates that
// directory in its working directory when it is missing.
#pragma once

#include "tables/model.h"
#include "foundation/path.h"
#include "foundation/tablica.h"
#include "tables/templ.h"

inline constexpr char TXT_REKLAMA_RANGE[] = "reklamma out of range";

class REKLAMADB : public PLIKTABLICANAME<reklamahdr, reklamaitem, TID_REKLAMA> {
  public:
    // REKLAMADB - open the table, fresh header when empty, picture directory when missing
    REKLAMADB(const char* path, const char* dir);
    ~REKLAMADB() override;

    // recreate - an emptied table with ratio 2 and the reserved word 1
    void recreate() override;

    // info_reklama - the n-th live advertisement of the position
    reklamaitem info_reklama(int position, int n);
    // info_reklama - the record in the slot, as stored; __reklama_blad on a failed read
    reklamaitem info_reklama(long slot);
    // numof_reklamas - the number of live advertisements of the position
    int numof_reklamas(int position);
    // info_ratio - the display ratio of the two positions; 0 when unreadable
    int info_ratio();
    // gen_missing_files - append the pictures of live advertisements missing from the directory
    void gen_missing_files(TTablica1D<Path>& missing);

    // Dir - a copy of the advertisement picture directory
    Path Dir() const { return dir_; }

  private:
    Path dir_;
};
