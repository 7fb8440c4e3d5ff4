// cgic.cpp - the request globals, the entry list and the urlencoded parser.
//
// cgiReadRequest fills the eighteen text globals and cgiContentLength from a
// variable lookup, then reads the form data of a POST body (only for the
// plain urlencoded content type, under the source's deadline) or of a GET
// query string into entries.
// Texts are kept in owned storage, so a lookup's answers may go away after
// the call. A failure leaves the entry list empty and reports -1; nothing
// is written here, so the caller can end the request with no output.
#include "cgi/cgic.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "cgi/cgic_body.h"

const char* cgiServerSoftware = "";
const char* cgiServerName = "";
const char* cgiGatewayInterface = "";
const char* cgiServerProtocol = "";
const char* cgiServerPort = "";
const char* cgiRequestMethod = "";
const char* cgiPathInfo = "";
const char* cgiPathTranslated = "";
const char* cgiScriptName = "";
const char* cgiQueryString = "";
const char* cgiRemoteHost = "";
const char* cgiRemoteAddr = "";
const char* cgiAuthType = "";
const char* cgiRemoteUser = "";
const char* cgiRemoteIdent = "";
const char* cgiContentType = "";
const char* cgiAccept = "";
const char* cgiUserAgent = "";
int cgiContentLength = 0;

FILE* cgiIn = stdin;
FILE* cgiOut = stdout;

const cgiVariable cgiVariables[cgiVariableCount] = {
    {"SERVER_SOFTWARE", &cgiServerSoftware},
    {"SERVER_NAME", &cgiServerName},
    {"GATEWAY_INTERFACE", &cgiGatewayInterface},
    {"SERVER_PROTOCOL", &cgiServerProtocol},
    {"SERVER_PORT", &cgiServerPort},
    {"REQUEST_METHOD", &cgiRequestMethod},
    {"PATH_INFO", &cgiPathInfo},
    {"PATH_TRANSLATED", &cgiPathTranslated},
    {"SCRIPT_NAME", &cgiScriptName},
    {"QUERY_STRING", &cgiQueryString},
    {"REMOTE_HOST", &cgiRemoteHost},
    {"REMOTE_ADDR", &cgiRemoteAddr},
    {"AUTH_TYPE", &cgiAuthType},
    {"REMOTE_USER", &cgiRemoteUser},
    {"REMOTE_IDENT", &cgiRemoteIdent},
    {"CONTENT_TYPE", &cgiContentType},
    {"HTTP_ACCEPT", &cgiAccept},
    {"HTTP_USER_AGENT", &cgiUserAgent},
};

cgiFormEntryStruct* cgiFormEntryFirst = nullptr;
bool cgiRestored = false;

namespace {

std::array<std::string, cgiVariableCount> variableTexts;

// Whether CONTENT_LENGTH was a usable number; a body is read only then.
bool contentLengthValid = true;

// Owners of the entries; the list runs through their next pointers.
std::vector<std::unique_ptr<cgiFormEntryStruct>> entries;
cgiFormEntryStruct* lastEntry = nullptr;

// The running search of cgiFormEntryFindFirst/Next.
std::string cgiFindTarget;
cgiFormEntryStruct* cgiFindPos = nullptr;

// The value of each hex digit byte, 0 for every other byte.
constexpr std::array<int, 256> makeHexValue() {
    std::array<int, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = c - '0';
    for (int c = 'A'; c <= 'F'; ++c) t[c] = c - 'A' + 10;
    for (int c = 'a'; c <= 'f'; ++c) t[c] = c - 'a' + 10;
    return t;
}
constexpr std::array<int, 256> cgiHexValue = makeHexValue();

// parseContentLength - a decimal text into a clamped int; false when not a number.
bool parseContentLength(const char* text, int* value) {
    *value = 0;
    if (text == nullptr || *text == '\0') return true;  // unset: no body
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p == '\0') return false;
    long long n = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (n <= INT_MAX) n = n * 10 + (*p - '0');
    }
    if (negative) n = -n;
    *value = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    return true;
}

// unescape - decodes "+" and %XX; an escape cut off by the end is dropped.
std::string unescape(const char* p, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (n - i < 3) break;
            int hi = cgiHexValue[static_cast<unsigned char>(p[i + 1])];
            int lo = cgiHexValue[static_cast<unsigned char>(p[i + 2])];
            out += static_cast<char>(16 * hi + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    // A zero byte ends the text for every later use.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// parseFormData - "name=value&..." into entries; a tail without "=" is ignored.
void parseFormData(const char* data, size_t length) {
    size_t pos = 0;
    while (pos <= length) {
        const void* eq = std::memchr(data + pos, '=', length - pos);
        if (eq == nullptr) return;
        size_t nameEnd = static_cast<const char*>(eq) - data;
        size_t valueStart = nameEnd + 1;
        const void* amp = std::memchr(data + valueStart, '&', length - valueStart);
        size_t valueEnd = amp ? static_cast<const char*>(amp) - data : length;
        cgiAppendEntry(unescape(data + pos, nameEnd - pos),
                       unescape(data + valueStart, valueEnd - valueStart));
        if (amp == nullptr) return;
        pos = valueEnd + 1;
    }
}

// readBody - exactly cgiContentLength bytes from cgiIn within the deadline, then parsed.
bool readBody(int deadlineMillis) {
    if (!contentLengthValid || cgiContentLength < 0 || cgiContentLength > cgiMaxContentLength) return false;
    if (cgiContentLength == 0) return true;
    if (cgiIn == nullptr) return false;
    std::string body(static_cast<size_t>(cgiContentLength), '\0');
    if (!cgiReadBodyBytes(cgiIn, body.data(), body.size(), deadlineMillis)) return false;
    parseFormData(body.data(), body.size());
    return true;
}

}  // namespace

// cgiLoadVariables - the text globals and CONTENT_LENGTH from a lookup.
void cgiLoadVariables(const std::function<const char*(const char*)>& lookup) {
    for (int i = 0; i < cgiVariableCount; ++i) {
        const char* value = lookup ? lookup(cgiVariables[i].name) : nullptr;
        variableTexts[i] = value ? value : "";
        *cgiVariables[i].global = variableTexts[i].c_str();
    }
    const char* length = lookup ? lookup("CONTENT_LENGTH") : nullptr;
    contentLengthValid = parseContentLength(length, &cgiContentLength);
}

// cgiAppendEntry - one more entry at the end of the list.
void cgiAppendEntry(std::string name, std::string value) {
    auto entry = std::make_unique<cgiFormEntryStruct>();
    entry->name = std::move(name);
    entry->value = std::move(value);
    cgiFormEntryStruct* added = entry.get();
    entries.push_back(std::move(entry));
    if (lastEntry == nullptr)
        cgiFormEntryFirst = added;
    else
        lastEntry->next = added;
    lastEntry = added;
}

// cgiFreeEntries - the list emptied; a running search ends with it.
void cgiFreeEntries() {
    entries.clear();
    entries.shrink_to_fit();
    cgiFormEntryFirst = nullptr;
    lastEntry = nullptr;
    cgiFindPos = nullptr;
    cgiFindTarget.clear();
}

// cgiFreeResources - entries, and the texts of a restored request.
void cgiFreeResources() {
    cgiFreeEntries();
    if (cgiRestored) {
        cgiLoadVariables(nullptr);
        cgiRestored = false;
    }
}

// cgiReadRequest - globals from the source, then the form data.
int cgiReadRequest(const cgiRequestSource& source) {
    cgiFreeEntries();
    cgiRestored = false;
    cgiIn = source.in;
    cgiOut = source.out;
    try {
        cgiLoadVariables(source.getenv);
        if (cgiStrEqNc(cgiRequestMethod, "post")) {
            if (cgiStrEqNc(cgiContentType, "application/x-www-form-urlencoded") &&
                !readBody(source.bodyDeadlineMillis)) {
                cgiFreeEntries();
                return -1;
            }
        } else if (cgiStrEqNc(cgiRequestMethod, "get")) {
            size_t length = std::strlen(cgiQueryString);
            cgiContentLength = length > INT_MAX ? INT_MAX : static_cast<int>(length);
            parseFormData(cgiQueryString, length);
        }
    } catch (const std::bad_alloc&) {
        cgiFreeEntries();
        return -1;
    }
    return 0;
}

// cgiFormEntryFindFirst - starts a search for name.
cgiFormEntryStruct* cgiFormEntryFindFirst(const char* name) {
    cgiFindTarget = name ? name : "";
    cgiFindPos = cgiFormEntryFirst;
    return cgiFormEntryFindNext();
}

// cgiFormEntryFindNext - the next entry with the name sought.
cgiFormEntryStruct* cgiFormEntryFindNext() {
    while (cgiFindPos != nullptr) {
        cgiFormEntryStruct* entry = cgiFindPos;
        cgiFindPos = entry->next;
        if (entry->name == cgiFindTarget) return entry;
    }
    return nullptr;
}

// cgiStrEqNc - letters compared without case, other bytes exactly.
bool cgiStrEqNc(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    for (;; ++a, ++b) {
        if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b))) return false;
        if (*a == '\0') return true;
    }
}

// cgiFirstNonspaceChar - skips blanks, line feeds, carriage returns and tabs.
char cgiFirstNonspaceChar(const char* text) {
    if (text == nullptr) return '\0';
    while (*text == ' ' || *text == '\n' || *text == '\r' || *text == '\t') ++text;
    return *text;
}
