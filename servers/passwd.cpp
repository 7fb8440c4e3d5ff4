// passwd.cpp - the manager password file: creation, check, hashed storage.
#include "servers/passwd.h"

#include <crypt.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/replacefile.h"
#include "servers/linkio.h"
#include "transfer/slog.h"
#include "servers/texts.h"
#include "transfer/filebody.h"

namespace {

constexpr int kPasswdMode = 0600;

// sameText - byte comparison whose time depends on the lengths only
bool sameText(const std::string& a, const std::string& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

// isHash - whether the stored text is a crypt hash rather than a clear password
bool isHash(const std::string& stored) {
    return !stored.empty() && stored[0] == '$' && crypt_checksalt(stored.c_str()) == CRYPT_SALT_OK;
}

// hashWith - crypt of text under setting; empty when crypt refuses
std::string hashWith(const std::string& text, const char* setting) {
    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_rn(text.c_str(), setting, data.get(), sizeof *data);
    std::string hash = out != nullptr && out[0] == '$' ? out : "";
    explicit_bzero(data.get(), sizeof *data);
    return hash;
}

}  // namespace

// ensurePasswordFile - exclusive creation, so an existing file is never cut
void ensurePasswordFile(int size) {
    int fd = ::open(kPasswdFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPasswdMode);
    if (fd < 0) return;
    std::vector<char> empty(static_cast<size_t>(size > 0 ? size : 1), '\0');
    bool whole = ::write(fd, empty.data(), empty.size()) == static_cast<ssize_t>(empty.size());
    if (::close(fd) != 0) whole = false;
    if (!whole) {
        ::unlink(kPasswdFile);
        return;
    }
    logLine(kPasswdCreatedLine);
}

// checkPassword - hash or clear text, as the file holds it
PasswordCheck checkPassword(const std::string& given) {
    ChFileBody file(kPasswdFile);
    if (file.GetType() != ChTypeFileBody) return PasswordCheck::PasswordUnreadable;
    const std::string stored = payloadText(file);
    std::memset(static_cast<char*>(file), 0, static_cast<size_t>(file.Size()));
    bool right = isHash(stored) ? sameText(hashWith(given, stored.c_str()), stored) : sameText(given, stored);
    return right ? PasswordCheck::PasswordRight : PasswordCheck::PasswordWrong;
}

// storePassword - fresh salt, hash, atomic replacement
int storePassword(const std::string& text) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting) == nullptr) return -1;
    const std::string hash = hashWith(text, setting);
    if (hash.empty()) return -1;
    return replaceFile(kPasswdFile, hash.data(), hash.size(), kPasswdMode) == 0 ? 0 : -1;
}
