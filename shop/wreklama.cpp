// wreklama.cpp - the banner rotation: hidden fields, a fresh start from the
// advertisement table, one banner slot and one banner.
//
// See wreklama.h for the contract. The advertisement table reader is not
// wired in yet: the table counts as empty, so every slot stays empty.
#include "shop/wreklama.h"

#include <cstdio>

#include "shop/cgic.h"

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
  wr->filehi = -1;
  wr->filelo = -1;
  wr->ktoryhi = 0;
  wr->ktorylo = 0;
  wr->odstep = 0;
}

// odstepWR - the banner of one slot: r of the first kind, then one of the second.
void odstepWR(wirtualnaReklama* wr, char letter) {
  if (letter < 'a' || letter > 'z') return;
  (void)wr;
}

// reklamaWR - the next banner of the second kind (second true) or the first.
void reklamaWR(wirtualnaReklama* wr, int second, char letter) {
  (void)wr;
  (void)second;
  (void)letter;
}
