// cgic.h - the shop's form intake: the CGI request as globals and form entries.
//
// One process serves one request. cgiRun() copies the CGI variables into the
// request globals, reads the urlencoded form data (POST body or GET query
// string) into a list of name/value entries, calls the dispatcher cgiMain
// with the command word, then frees the entries and flushes the page.
//
// Contract:
//   - every text global points to the variable's value, or to "" when it is
//     unset; never a null pointer. They do not change while a page is made.
//   - form values are the bytes the browser sent, "+" and %XX decoded and
//     never converted between code pages; an escaped zero byte ends a value.
//   - a body shorter than CONTENT_LENGTH, a body that has not wholly arrived
//     within cgiBodyDeadlineMillis, a CONTENT_LENGTH that is negative, not a
//     number or above cgiMaxContentLength, or memory running out ends the
//     request with status -1 and no output at all.
//   - the field readers never fail: they store "" or the caller's default and
//     say what happened in a result code (cgiFormResult); numbers are clamped
//     to the range of their type.
//   - every page, header included, goes to cgiOut.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Result codes of the field readers.
enum cgiFormResult : int {
    cgiFormSuccess = 0,       // value stored
    cgiFormTruncated = 1,     // value cut at the limit
    cgiFormBadType = 2,       // not of the wanted type; default stored
    cgiFormEmpty = 3,         // present but empty; default (or "") stored
    cgiFormNotFound = 4,      // no field of that name; default (or "") stored
    cgiFormConstrained = 5,   // outside the bounds; the nearest bound stored
    cgiFormNoSuchChoice = 6,  // none of the offered choices
    cgiFormMemory = 7,        // out of memory
};

// Request globals, set before the dispatcher runs.
extern const char* cgiServerSoftware;
extern const char* cgiServerName;
extern const char* cgiGatewayInterface;
extern const char* cgiServerProtocol;
extern const char* cgiServerPort;
extern const char* cgiRequestMethod;
extern const char* cgiPathInfo;
extern const char* cgiPathTranslated;
extern const char* cgiScriptName;
extern const char* cgiQueryString;
extern const char* cgiRemoteHost;
extern const char* cgiRemoteAddr;
extern const char* cgiAuthType;
extern const char* cgiRemoteUser;
extern const char* cgiRemoteIdent;
extern const char* cgiContentType;
extern const char* cgiAccept;
extern const char* cgiUserAgent;
// The text variables in the order they are read and saved: CGI name, global.
struct cgiVariable {
    const char* name;
    const char** global;
};
inline constexpr int cgiVariableCount = 18;
extern const cgiVariable cgiVariables[cgiVariableCount];

// CONTENT_LENGTH as a number (0 when unset); for GET the query string's length.
extern int cgiContentLength;

// The largest body the intake reads; no shop form comes near it.
inline constexpr int cgiMaxContentLength = 1 << 20;

// How long the whole body may take to arrive, in milliseconds. A customer's
// form arrives in well under a second; a client trickling its body byte by
// byte is cut off here, even behind a web server that does not bound it.
inline constexpr int cgiBodyDeadlineMillis = 30000;

// The request body and the page.
extern FILE* cgiIn;
extern FILE* cgiOut;

// One form field; names and values are decoded and owned by the intake.
struct cgiFormEntryStruct {
    std::string name;   // field name
    std::string value;  // field value
    cgiFormEntryStruct* next = nullptr;
};
// The fields in request order.
extern cgiFormEntryStruct* cgiFormEntryFirst;
// True while the globals hold a request restored by cgiReadEnvironment.
extern bool cgiRestored;

// --- the program entry -----------------------------------------------------

// cgiMain - the shop's dispatcher (defined with the page handlers).
int cgiMain(int argc, char* command);

// cgiRun - the whole request on the process's environment and streams; the
// program's main returns its result as the exit status.
int cgiRun(int argc, char** argv);

// Where a request is read from: a variable lookup (null for an unset
// variable), the body and page streams, and the body's deadline. Lets tests
// and the fuzzer run requests in-process; only they shorten the deadline
// (nothing a web client sends can change it).
struct cgiRequestSource {
    std::function<const char*(const char*)> getenv;
    FILE* in = nullptr;
    FILE* out = nullptr;
    int bodyDeadlineMillis = cgiBodyDeadlineMillis;
};

// cgiProcessSource - the process's own environment, standard input and output.
cgiRequestSource cgiProcessSource();

// cgiRunRequest - reads the request, calls dispatcher(argc, command word),
// frees the entries and flushes cgiOut; -1 and no output when the form data
// could not be read, else the dispatcher's result.
int cgiRunRequest(int argc, char** argv, int (*dispatcher)(int argc, char* command),
                  const cgiRequestSource& source);

// cgiReadRequest - the globals and the entry list from a source; 0, or -1
// with the list empty when the form data could not be read.
int cgiReadRequest(const cgiRequestSource& source);

// cgiLoadVariables - the eighteen text globals and CONTENT_LENGTH from a
// lookup (null lookup or null answer: unset).
void cgiLoadVariables(const std::function<const char*(const char*)>& lookup);

// cgiAppendEntry - adds a decoded field at the end of the list.
void cgiAppendEntry(std::string name, std::string value);

// cgiFreeEntries - frees every entry and ends any running search.
void cgiFreeEntries();

// cgiFreeResources - frees every entry; after a restore also the restored texts.
void cgiFreeResources();

// --- field readers ---------------------------------------------------------

// cgiFormString - first value of name into result (max bytes with the
// terminator; max <= 0: no limit), line-end runs folded into line feeds.
int cgiFormString(const char* name, char* result, int max);
// cgiFormStringNoNewlines - as cgiFormString, line-end runs dropped.
int cgiFormStringNoNewlines(const char* name, char* result, int max);
// cgiFormStringSpaceNeeded - length + 1 of the first value of name.
int cgiFormStringSpaceNeeded(const char* name, int* length);
// cgiFormStringMultiple - a null-ended array of copies of every value of name.
int cgiFormStringMultiple(const char* name, char*** result);
// cgiStringArrayFree - frees an array made by cgiFormStringMultiple.
void cgiStringArrayFree(char** array);

// cgiFormInteger - decimal value of the first field called name, or the default.
int cgiFormInteger(const char* name, int* result, int defaultValue);
// cgiFormIntegerBounded - cgiFormInteger held within [min, max].
int cgiFormIntegerBounded(const char* name, int* result, int min, int max, int defaultValue);
// cgiFormDouble - floating value of the first field called name, or the default.
int cgiFormDouble(const char* name, double* result, double defaultValue);
// cgiFormDoubleBounded - cgiFormDouble held within [min, max].
int cgiFormDoubleBounded(const char* name, double* result, double min, double max, double defaultValue);

// cgiFormSelectSingle - index of the choice equal to the first value of name.
int cgiFormSelectSingle(const char* name, const char* const* choices, int count, int* result,
                        int defaultValue);
// cgiFormRadio - the same as cgiFormSelectSingle.
int cgiFormRadio(const char* name, const char* const* choices, int count, int* result, int defaultValue);
// cgiFormSelectMultiple - a 0/1 flag per choice for the values of name.
int cgiFormSelectMultiple(const char* name, const char* const* choices, int count, int* result, int* invalid);
// cgiFormCheckboxMultiple - the same as cgiFormSelectMultiple.
int cgiFormCheckboxMultiple(const char* name, const char* const* choices, int count, int* result,
                            int* invalid);
// cgiFormCheckboxSingle - 0 when a field called name is present, else 4.
int cgiFormCheckboxSingle(const char* name);

// --- search helpers --------------------------------------------------------

// cgiFormEntryFindFirst - first entry called name (case-sensitive), or null.
cgiFormEntryStruct* cgiFormEntryFindFirst(const char* name);
// cgiFormEntryFindNext - next entry with the name last sought, or null.
cgiFormEntryStruct* cgiFormEntryFindNext();
// cgiStrEqNc - equality ignoring the case of letters.
bool cgiStrEqNc(const char* a, const char* b);
// cgiFirstNonspaceChar - first byte that is not a blank, LF, CR or tab (0 if none).
char cgiFirstNonspaceChar(const char* text);

// --- headers ---------------------------------------------------------------

// cgiHeaderContentType - "Content-type: " type and an empty line.
void cgiHeaderContentType(const char* type);
// cgiHeaderLocation - "Location: " url and an empty line.
void cgiHeaderLocation(const char* url);
// cgiHeaderStatus - "Status: " status, a blank, text and an empty line.
void cgiHeaderStatus(int status, const char* text);

// --- general operations ----------------------------------------------------

// cgiSaferSystem - runs a command split into words, with no shell: the
// wait status, or -1 when it could not be started.
int cgiSaferSystem(const char* command);
// cgiWriteEnvironment - saves the request to a file; 2, or 0 on failure.
int cgiWriteEnvironment(const char* filename);
// cgiReadEnvironment - restores a saved request; 2, 0 on a bad file, 1 out of memory.
int cgiReadEnvironment(const char* filename);
