// firmdb.h - FIRMDB, the firm table ("baza/dafault.daf", table id 40): the
// producers whose goods the shop sells, each with its own subdirectory of
// the firm picture directory.
//
// Interface:
//   FIRMDB(path, dir)      opens the table; an empty table gets the fixed
//                          firm in slot 0; creates dir (0755) when missing
//   recreate()             the fixed firm __firma_recznie in slot 0
//   del(slot)              frees a slot above 0; slot 0 and below stay
//   up2item(rec, slot)     replaces the record, first creating the firm's
//                          picture subdirectory when it names another one
//   numfirm()              the slot count
//   firm(slot)             the record as stored, live or not; __firma_blad
//                          when it cannot be read
//   Dir()                  a copy of the picture directory
//
// Contract: slot 0, the firm of goods entered by hand, is never deleted.
// up2item creates a subdirectory only for a name that stays below the
// picture directory (no "..", not absolute); a failed creation leaves the
// formatted error text in the object, which the record write that follows
// then replaces with its own outcome. Texts are Windows-1250.
#pragma once

#include "tables/model.h"
#include "foundation/path.h"
#include "tables/templ.h"

// the text of a picture subdirectory that could not be created (%s: the directory)
inline constexpr char TXT_FIRM_MKDIR[] =
    "Z nieznanych przyczyn nie powiod\xB3"
    "a si\xEA\nstworzenie katalogu\n%s\n";

class FIRMDB : public PLIKTABLICANAME<firmhdr, firmitem, TID_FIRM> {
  public:
    // FIRMDB - open the firm table and make sure its picture directory exists
    FIRMDB(const char* path, const char* dir);
    ~FIRMDB() override;

    // recreate - empty the table and write the fixed firm into slot 0
    void recreate() override;
    // del - free the slot, only above slot 0
    void del(long slot) override;
    // up2item - replace the record, creating a new picture subdirectory first
    void up2item(firmitem* rec, long slot) override;

    // numfirm - the slot count
    long numfirm() const { return numitems(); }
    // firm - the record in the slot, as stored; __firma_blad on a failed read
    firmitem firm(long slot);

    // Dir - a copy of the firm picture directory
    Path Dir() const { return dir_; }

  private:
    Path dir_;
};
