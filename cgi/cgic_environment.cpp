// cgic_environment.cpp - saving a request to a file and restoring it.
//
// File layout, all integers int32 little-endian, each text as its length
// followed by its bytes (no terminator):
//   the eighteen variable texts in the order of cgiVariables,
//   cgiContentLength,
//   then name and value of every entry, until the end of the file.
// A restore reads the whole file before it changes anything but the entry
// list: a file that ends inside a text or an entry, or names a length that
// is negative or runs past its end, restores nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cgi/cgic.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// putInt - one int32, little-endian.
void putInt(std::string& out, int32_t value) {
    auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// putText - length and bytes of a text.
void putText(std::string& out, const std::string& text) {
    putInt(out, static_cast<int32_t>(text.size()));
    out += text;
}

// Reader - a cursor over the bytes of a saved request.
struct Reader {
    const std::string& data;
    size_t pos = 0;
    bool atEnd() const { return pos == data.size(); }
    bool getInt(int32_t* value) {
        if (data.size() - pos < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(data[pos + i])) << (8 * i);
        pos += 4;
        *value = static_cast<int32_t>(u);
        return true;
    }
    bool getText(std::string* text) {
        int32_t length = 0;
        if (!getInt(&length) || length < 0 || static_cast<size_t>(length) > data.size() - pos) return false;
        text->assign(data, pos, static_cast<size_t>(length));
        pos += static_cast<size_t>(length);
        text->resize(std::strlen(text->c_str()));  // a zero byte ends a text
        return true;
    }
};

}  // namespace

// cgiWriteEnvironment - the request into filename; 2, or 0 with no file left.
int cgiWriteEnvironment(const char* filename) {
    if (filename == nullptr) return 0;
    std::string out;
    try {
        for (const cgiVariable& v : cgiVariables) putText(out, *v.global);
        putInt(out, cgiContentLength);
        for (const cgiFormEntryStruct* e = cgiFormEntryFirst; e != nullptr; e = e->next) {
            putText(out, e->name);
            putText(out, e->value);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    FILE* raw = std::fopen(filename, "wb");
    if (raw == nullptr) return 0;
    bool written = std::fwrite(out.data(), 1, out.size(), raw) == out.size();
    written = std::fclose(raw) == 0 && written;
    if (!written) {
        std::remove(filename);
        return 0;
    }
    return 2;
}

// cgiReadEnvironment - a saved request back into the globals and entries.
int cgiReadEnvironment(const char* filename) {
    cgiFreeEntries();
    if (filename == nullptr) return 0;
    try {
        std::string data;
        {
            File file(std::fopen(filename, "rb"));
            if (!file) return 0;
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) data.append(buffer, n);
            if (std::ferror(file.get())) return 0;
        }
        Reader in{data};
        std::vector<std::string> texts(cgiVariableCount);
        for (std::string& text : texts)
            if (!in.getText(&text)) return 0;
        int32_t contentLength = 0;
        if (!in.getInt(&contentLength)) return 0;
        std::vector<std::pair<std::string, std::string>> fields;
        while (!in.atEnd()) {
            std::pair<std::string, std::string> field;
            if (!in.getText(&field.first) || !in.getText(&field.second)) return 0;
            fields.push_back(std::move(field));
        }
        cgiLoadVariables([&texts](const char* name) -> const char* {
            for (int i = 0; i < cgiVariableCount; ++i)
                if (std::strcmp(cgiVariables[i].name, name) == 0) return texts[i].c_str();
            return nullptr;
        });
        cgiContentLength = contentLength;
        for (auto& field : fields) cgiAppendEntry(std::move(field.first), std::move(field.second));
        cgiRestored = true;
        return 2;
    } catch (const std::bad_alloc&) {
        cgiFreeEntries();
        return 1;
    }
}
