// passwd_test.cpp - the manager password file: creation only when absent,
// the check against clear and hashed contents, and hashed storage.
#include "servers/passwd.h"

#include <crypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scratch_test.h"

namespace fs = std::filesystem;

namespace {

// The file lives in the working directory, as in the update directory.
class PasswdTest : public ScratchTest {
  protected:
    // cwd_ moves the working directory to the scratch directory for each test. That way, the bare
    // name "passwd" used by these helpers and by the functions under test names a file there.
    WorkDir cwd_{dir.string()};
    // The mode is set explicitly after writing, because a file that ofstream creates gets a mode
    // shaped by the umask.
    static void Put(const std::string& bytes, mode_t mode = 0600) {
        std::ofstream("passwd", std::ios::binary | std::ios::trunc) << bytes;
        ::chmod("passwd", mode);
    }
    // lstat reports a link by that name as the link itself. The result keeps only the permission
    // bits, and 0 means no entry.
    static mode_t Mode() {
        struct stat st;
        return ::lstat("passwd", &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Matches - the system's crypt says stored is the hash of text
    static bool Matches(const std::string& text, const std::string& stored) {
        // crypt takes its method and salt from stored, so the output equals stored only when text
        // hashes to the same value.
        const char* out = crypt(text.c_str(), stored.c_str());
        return out != nullptr && stored == out;
    }

  private:
    fs::path previous_;
};

// An absent file is created with the given count of zero bytes and mode 0600. An existing file
// keeps its bytes and its 0640 mode, and a directory in the way is left as it is.
TEST_F(PasswdTest, CreatedOnlyWhenAbsent) {
    ensurePasswordFile(7);
    EXPECT_EQ(bytes("passwd"), std::string(7, '\0'));
    EXPECT_EQ(Mode(), 0600u);
    Put("tajne", 0640);
    ensurePasswordFile(1);
    EXPECT_EQ(bytes("passwd"), "tajne");
    EXPECT_EQ(Mode(), 0640u);
    fs::remove("passwd");
    ensurePasswordFile(1);
    EXPECT_EQ(bytes("passwd"), std::string(1, '\0'));
    fs::remove("passwd");
    fs::create_directory("passwd");
    ensurePasswordFile(7);
    EXPECT_TRUE(fs::is_directory("passwd"));
}

// Clear contents are compared up to their first zero byte. A fresh all-zero file therefore admits
// only the empty password. Stored "$1$" is compared as clear text, not used as a hash setting.
TEST_F(PasswdTest, CheckAgainstTheStoredForm) {
    struct Case {
        const char* what;
        std::string stored;  // empty: no file
        std::string given;
        PasswordCheck expected;
    };
    const Case cases[] = {
        {"clear, same", "tajne", "tajne", PasswordCheck::PasswordRight},
        {"clear, other", "tajne", "tajnf", PasswordCheck::PasswordWrong},
        {"clear, prefix", "tajne", "tajn", PasswordCheck::PasswordWrong},
        {"clear, longer", "tajne", "tajne!", PasswordCheck::PasswordWrong},
        {"clear up to its zero byte", std::string("tajne\0xyz", 9), "tajne", PasswordCheck::PasswordRight},
        {"fresh file, empty password", std::string(7, '\0'), "", PasswordCheck::PasswordRight},
        {"fresh file, any other", std::string(7, '\0'), "x", PasswordCheck::PasswordWrong},
        {"clear text that looks like a setting", "$1$", "$1$", PasswordCheck::PasswordRight},
    };
    for (const Case& c : cases) {
        Put(c.stored);
        EXPECT_EQ(checkPassword(c.given), c.expected) << c.what;
    }
    // A missing file and a directory in its place both read as PasswordUnreadable.
    fs::remove("passwd");
    EXPECT_EQ(checkPassword(""), PasswordCheck::PasswordUnreadable);
    fs::create_directory("passwd");
    EXPECT_EQ(checkPassword(""), PasswordCheck::PasswordUnreadable);
}

// After storePassword the file holds a "$y$" hash and has mode 0600. Giving that hash as the
// password is wrong, so hashed contents are never compared as clear text.
TEST_F(PasswdTest, StoredAsAFreshlySaltedHash) {
    Put("stare", 0644);
    ASSERT_EQ(storePassword("nowe"), 0);
    const std::string first = bytes("passwd");
    EXPECT_EQ(first.rfind("$y$", 0), 0u) << first;
    EXPECT_TRUE(Matches("nowe", first));
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(checkPassword("nowe"), PasswordCheck::PasswordRight);
    EXPECT_EQ(checkPassword("stare"), PasswordCheck::PasswordWrong);
    EXPECT_EQ(checkPassword(""), PasswordCheck::PasswordWrong);
    EXPECT_EQ(checkPassword(first), PasswordCheck::PasswordWrong);

    // Storing the same password again changes the bytes because each hash gets a new salt.
    ASSERT_EQ(storePassword("nowe"), 0);
    EXPECT_NE(bytes("passwd"), first);
    ASSERT_EQ(storePassword(""), 0);
    EXPECT_EQ(checkPassword(""), PasswordCheck::PasswordRight);

    // A passphrase one byte over CRYPT_MAX_PASSPHRASE_SIZE is refused with -1, the file stays
    // unchanged, and a check with it is wrong.
    const std::string tooLong(CRYPT_MAX_PASSPHRASE_SIZE + 1, 'x');
    const std::string before = bytes("passwd");
    EXPECT_EQ(storePassword(tooLong), -1);
    EXPECT_EQ(bytes("passwd"), before);
    EXPECT_EQ(checkPassword(tooLong), PasswordCheck::PasswordWrong);
}

}  // namespace
