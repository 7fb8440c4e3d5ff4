// crcinfo.cpp - the checksum record of the five tables (see crcinfo.h).
#include "servers/crcinfo.h"

#include "tables/branzadb.h"
#include "tables/firmdb.h"
#include "tables/promdb.h"
#include "tables/reklamadb.h"
#include "tables/templ_crc.h"
#include "tables/towardb.h"

// tableChecksums - calcallcrc of each table in the record's order
crcinfo tableChecksums(TOWARDB& goods, BRANZADB& groups, FIRMDB& firms, REKLAMADB& reklamy, PROMDB& prom) {
    crcinfo c{};
    c.pci_towar = calcallcrc(goods);
    c.pci_branza = calcallcrc(groups);
    c.pci_zero = 0;
    c.pci_firma = calcallcrc(firms);
    c.pci_reklama = calcallcrc(reklamy);
    c.pci_prom = calcallcrc(prom);
    return c;
}
