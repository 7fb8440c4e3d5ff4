// passwd.h - the manager password file "passwd" in the update directory.
//
// Interface:
//   ensurePasswordFile(size)     creates "passwd" holding the empty password
//                                (size zero bytes, mode 0600) when it is
//                                absent, and logs that; otherwise touches nothing
//   checkPassword(given)         PasswordRight, PasswordWrong, or
//                                PasswordUnreadable when the file cannot be read
//   storePassword(text)          the new password's salted hash replaces the
//                                file (mode 0600): 0, or -1 with the file as it was
//
// Contract: the file holds either a salted hash from the system's crypt(3)
// (its default method, salt from crypt_gensalt) or, as older installations
// and a fresh empty file do, the password in clear up to its first zero byte
// or the file's end. A hash is recognised by its "$" form that crypt accepts
// as a setting; anything else is clear text and is compared byte for byte.
// Passwords are never logged, mailed or kept after the call. The file is
// created only when absent (never truncated because a read failed) and
// replaced atomically, so a concurrent handshake reads the old or the new
// password, never a mixture. A password crypt cannot take (longer than it
// accepts) never matches and is never stored.
#pragma once

#include <string>

// kPasswdFile - the password file in the update directory
inline constexpr char kPasswdFile[] = "passwd";

enum class PasswordCheck { PasswordRight, PasswordWrong, PasswordUnreadable };

// ensurePasswordFile - create the empty-password file when absent
void ensurePasswordFile(int size);

// checkPassword - compare the given password with the stored one
PasswordCheck checkPassword(const std::string& given);

// storePassword - replace the file by the hash of text; 0 or -1
int storePassword(const std::string& text);
