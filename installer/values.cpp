// values.cpp - taking and checking the values of "install.ini".
//
// Two settings fields are made of two values each: the net record's URL is
// UrlVN followed by HTMLDir, the upload record's HTML_PATH is the pages
// directory HtdocsPath joined with HTMLDir. A joined field that would not
// fit is charged to the value that completes it, in the order the installer
// asks for the keys: HTMLDir for the pages directory, UrlVN for the URL.
#include "installer/values.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/path.h"
#include "installer/inst.h"

namespace {

// refuse - prints the message of a value that does not fit; false
bool refuse(const char* key) {
    std::printf("Za dluga wartosc %s w install.ini\n", key);
    return false;
}

// bareName - a file name without any directory part
bool bareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// below - a relative path none of whose parts is ".." (an empty one names the directory itself)
bool below(const std::string& path) {
    if (!path.empty() && path[0] == '/') return false;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        if (path.compare(from, to - from, "..") == 0) return false;
        from = to + 1;
    }
    return true;
}

}  // namespace

// needValue - the value of key, or its missing-key message
bool needValue(const INIFile& ini, const char* key, char* buf, int room) {
    if (ini.getvalue(key, buf, room)) return true;
    std::printf("Nie istnieje %s w install.ini\n", key);
    return false;
}

// leadingNumber - sign and leading digits of text, clamped to int
int leadingNumber(const char* text) {
    if (text == nullptr) return 0;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    const char* end = text + std::strspn(text, "0123456789");
    long long n = 0;
    if (std::from_chars(text, end, n).ec == std::errc::result_out_of_range) n = LLONG_MAX;
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// checkValues - every value fits its field, IndexHtml is a bare name of no
// installation file, VNDir and HTMLDir stay below their directories
bool checkValues(const INIFile& ini) {
    if (!ini.isactive()) return true;  // the installation says so itself
    char value[INIFile::kLineRoom];
    std::string htmlDir;
    bool haveHtmlDir = ini.getvalue("HTMLDir", value, sizeof value);
    if (haveHtmlDir) htmlDir = value;
    for (const ValueKey& k : kKeys) {
        if (!ini.getvalue(k.key, value, sizeof value)) continue;
        const std::string v = value;
        if (v.size() > k.limit) return refuse(k.key);
        if (std::strcmp(k.key, "HTMLDir") == 0 && ini.getvalue("HtdocsPath", value, sizeof value)) {
            Path pages(value, '/');
            pages += v.c_str();
            if (std::strlen(pages.AsDir()) > kHtmlPath) return refuse(k.key);
        }
        if (std::strcmp(k.key, "UrlVN") == 0 && haveHtmlDir && v.size() + htmlDir.size() > kNetText)
            return refuse(k.key);
        if (std::strcmp(k.key, "IndexHtml") == 0 && !bareName(v)) {
            std::printf("Wartosc IndexHtml w install.ini nie jest sama nazwa pliku\n");
            return false;
        }
        // The start page is written where the settings records are: it must not take their place.
        if (std::strcmp(k.key, "IndexHtml") == 0 && installerFile(v)) {
            std::printf("Wartosc IndexHtml w install.ini (%s) jest nazwa pliku instalacji\n", v.c_str());
            return false;
        }
        if ((std::strcmp(k.key, "VNDir") == 0 || std::strcmp(k.key, "HTMLDir") == 0) && !below(v)) {
            std::printf("Wartosc %s w install.ini (%s) nie jest sciezka wzgledna bez \"..\"\n", k.key,
                        v.c_str());
            return false;
        }
    }
    return true;
}
