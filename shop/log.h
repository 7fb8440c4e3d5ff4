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
//   getHandler()    the open stdio handle.
//   makename(buf)   writes the month's file name into buf (at least 32 bytes).
//   operator<<      writes a long ("%ld"), int ("%d"), char ("%c") or text
//                   ("%s") and returns the object.
//
// Contract: the lock spans construction to destruction, so at most one log
// holder of all shop processes runs at a time; everything written is flushed
// before the lock is released, so entries of different processes never
// interleave. The lock dies with the process in any case.
#pragma once

#include <cstdio>
#include <ctime>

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

    explicit LOG(const char* mode);
    ~LOG();
    LOG(const LOG&) = delete;
    LOG& operator=(const LOG&) = delete;

    FILE* getHandler() { return handle_; }
    static char* makename(char* buf);

    LOG& operator<<(long v);
    LOG& operator<<(int v);
    LOG& operator<<(char v);
    LOG& operator<<(const char* v);

  private:
    char name_[256];
    FILE* handle_;
};
