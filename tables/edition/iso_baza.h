// iso_baza.h - the converting readers: the goods, group and firm tables
// with their record-returning operations handing out texts ready for a page.
//
// Interface:
//   ISO_BAZA_TOWAR(path)    TOWARDB(path, "");  info_towar(group, k),
//                           info_towar(slot), info_header()
//   ISO_BAZA_GROUP(path)    BRANZADB(path, ""); info_group(slot), info_group(parent, n)
//   ISO_BAZA_FIRMA(path)    FIRMDB(path, "firmdat/"); firm(slot)
//   Every other operation is the base class's, unconverted.
//
// Contract: the edition is fixed when this folder is compiled
// (velnora::kEnglish, foundation/edition.h). Both editions' pages and mails
// are ISO-8859-2, the records Windows-1250.
//   English edition first: each second-language text is copied over its
//   first-language twin, cut to the field's width - 1 bytes and
//   zero-padded - goods name, pti_info, pti_text1, pti_text2, pti_namegif;
//   header kind names, promotion titles, buttons and title pictures; group
//   name and pgi_gif.
//   Then, in both editions, the listed first-language texts are converted
//   from Windows-1250 to ISO-8859-2 in place - goods name, pti_info,
//   pti_giffilename, pti_text1, pti_text2; header transport and payment kind
//   names, promotion titles; group name; firm name, pfi_name2, pfi_email,
//   pfi_email2. Nothing else is touched.
// Texts are read only inside their fields, also when a field has no zero
// byte. Failure records of the base operations pass through the same steps.
#pragma once

#include "tables/branzadb.h"
#include "foundation/convert.h"
#include "tables/firmdb.h"
#include "tables/model.h"
#include "tables/towardb.h"

class ISO_BAZA_TOWAR : public TOWARDB {
  public:
    // ISO_BAZA_TOWAR - the goods table opened as TOWARDB(path, "")
    explicit ISO_BAZA_TOWAR(const char* path);
    ~ISO_BAZA_TOWAR() override;

    // info_towar - the k-th goods of the group, ready for a page
    towaritem info_towar(int group, int k);
    // info_towar - the goods record in the slot, ready for a page
    towaritem info_towar(long slot);
    // info_header - the goods header, ready for a page
    towarhdr info_header();

  private:
    // prepare - convert or swap in the page texts of a goods record
    void prepare(towaritem& rec) const;

    CONVERT conv_;
};

class ISO_BAZA_GROUP : public BRANZADB {
  public:
    // ISO_BAZA_GROUP - the group table opened as BRANZADB(path, "")
    explicit ISO_BAZA_GROUP(const char* path);
    ~ISO_BAZA_GROUP() override;

    // info_group - the group record in the slot, ready for a page
    branzaitem info_group(long slot);
    // info_group - the n-th live child of the parent, ready for a page
    branzaitem info_group(int parent, int n);

  private:
    // prepare - convert or swap in the page texts of a group record
    void prepare(branzaitem& rec) const;

    CONVERT conv_;
};

class ISO_BAZA_FIRMA : public FIRMDB {
  public:
    // ISO_BAZA_FIRMA - the firm table opened as FIRMDB(path, "firmdat/")
    explicit ISO_BAZA_FIRMA(const char* path);
    ~ISO_BAZA_FIRMA() override;

    // firm - the firm record in the slot, ready for a page
    firmitem firm(long slot);

  private:
    CONVERT conv_;
};
