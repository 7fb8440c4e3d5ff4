// log.h - the monthly order log.
//
// Every order submission and every club sign-up appends its texts to a plain
// text file in the shop's working directory named "%d-%d.dat" from the local
// time at opening (month 1..12, then years since 1900: December 1999 gives
// "12-99.dat", January 2000 "1-100.dat").
//
// Interface:
//   LOG(mode)       opens the month's file with the fopen mode (the shop passes
//                   "a+t") and holds an exclusive lockf lock on the whole file
//                   until destruction; waits without limit for another holder.
//                   Throws LOG::LogExcept when the file cannot be opened.
//   ~LOG()          flushes, releases the lock, closes.
//   makename(buf)   writes the month's file name into buf (at least 32 bytes).
//   operator<<      adds a long ("%ld"), int ("%d"), char ("%c") or text
//                   ("%s") to the entry and returns the object.
//   dopisz(text)    adds text to the entry byte for byte, zero bytes too.
//   zapisz(synced)  writes the entry so far in one write and, with synced,
//                   brings the log to the disk; false when it could not all
//                   be written or synced. The entry starts afresh.
//   kSeparator      "\n" + 50 "-" + "\n", the line that ends every entry.
//
// Contract: the lock spans construction to destruction, so at most one log
// holder of all shop processes runs at a time. What is added reaches the
// file only through zapisz or the destructor, each time in one write, so
// an entry written with its separator is never cut between the two by a
// kill, and entries of different processes never interleave. A log whose
// last entry was cut short (the file does not end with the separator: an
// older version was killed between an entry and its separator, or a power
// loss kept part of the last write) gets the separator before this
// object's first entry, in the same write: the next entry starts on its
// own. The lock dies with the process in any case.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>

// lokalnyCzas - the local time now, through the clock seam (foundation/clock.h);
// the log name and the order-number and date lines are made from it.
std::tm lokalnyCzas();

class LOG {
  public:
    // LogExcept - raised when the month's log cannot be opened.
    class LogExcept {
      public:
        explicit LogExcept(const char* text) : text_(text) {}
        virtual ~LogExcept() = default;
        virtual const char* what() const { return text_; }

      private:
        const char* text_;  // not owned: a literal
    };

    static constexpr char kSeparator[] = "\n--------------------------------------------------\n";
    static_assert(sizeof(kSeparator) == 1 + 50 + 1 + 1);

    explicit LOG(const char* mode);
    ~LOG();
    LOG(const LOG&) = delete;
    LOG& operator=(const LOG&) = delete;

    static char* makename(char* buf);

    LOG& operator<<(long v);
    LOG& operator<<(int v);
    LOG& operator<<(char v);
    LOG& operator<<(const char* v);
    LOG& dopisz(const std::string& text);
    bool zapisz(bool synced);

  private:
    char name_[256];
    FILE* handle_;
    std::string wpis_;    // the entry added since the last write
    bool ciety_ = false;  // the file's last entry has no separator yet
};
