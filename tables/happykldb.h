// happykldb.h - HAPPYKLDB, the club-member table ("baza/dafault.dak", table
// id 30) read as a plain table: a member by slot or by login.
//
// Interface:
//   HAPPYKLDB(path, dir)   opens the table (dir is not used)
//   recreate()             zero header (SlaveVal and LastUsedID 0), emptied table
//   happykl(slot)          the record as stored; __nomoreklients on a failed read
//   happykl(login)         the live member with exactly that login;
//                          __nomoreklients when there is none
//
// Contract: callers tell a member by its ID being greater than 0
// (__nomoreklients has ID 0). The same file is rewritten through the keyed
// layer; this class only reads it.
#pragma once

#include "tables/model.h"
#include "tables/templ.h"

class HAPPYKLDB : public PLIKTABLICANAME<happyklhdr, happyklitem, TID_HAPPYKL> {
  public:
    // HAPPYKLDB - open the club-member table
    HAPPYKLDB(const char* path, const char* dir);
    ~HAPPYKLDB() override;

    // recreate - a zero header, then an emptied table
    void recreate() override;

    // happykl - the record in the slot, as stored
    happyklitem happykl(int slot);
    // happykl - the live member whose login equals login exactly
    happyklitem happykl(const char* login);
};
