// cgic_headers.cpp - the response header lines.
//
// Each writer puts one header line and the empty line that ends the header
// onto cgiOut; the page follows it. The texts are written as given.
#include "cgi/cgic.h"

// cgiHeaderContentType - "Content-type: " type and an empty line.
void cgiHeaderContentType(const char* type) {
    std::fprintf(cgiOut, "Content-type: %s\n\n", type ? type : "");
}

// cgiHeaderLocation - "Location: " url and an empty line.
void cgiHeaderLocation(const char* url) { std::fprintf(cgiOut, "Location: %s\n\n", url ? url : ""); }

// cgiHeaderStatus - "Status: " status, a blank, text and an empty line.
void cgiHeaderStatus(int status, const char* text) {
    std::fprintf(cgiOut, "Status: %d %s\n\n", status, text ? text : "");
}
