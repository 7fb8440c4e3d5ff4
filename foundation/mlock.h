// mlock.h - lock files: mutual exclusion between short-lived processes.
//
// Interface:
//   mLock(name)    takes the lock file `name` (relative to the working
//                  directory); 1 once held, -1 when the file cannot be
//                  created for a reason other than its existence
//   mUnLock(name)  deletes the lock file; 1 on success, -1 when it could not
//                  be deleted (it did not exist, for instance)
//   kLockRetryMillis, kLockStaleSeconds  the wait between tries and the age
//                  from which a lock file counts as abandoned
//   kLockEmptySeconds  the age from which an empty lock file counts as
//                  abandoned
//
// Contract: the lock is a small file created exclusively (mode 0666 before
// the umask) holding its holder's process id as decimal text and a line
// end; its existence is the lock. It appears under its name with the id
// already in it (foundation/wholefile.h), so no waiter ever finds it empty.
// A holder's lock file lives until mUnLock. While the file exists, mLock
// waits kLockRetryMillis between tries (through the clock seam,
// foundation/clock.h) with no limit on the number of tries. A lock file
// counts as abandoned, and is removed, when it was last modified before the
// machine's boot (the clock seam's BootTime: no process of this boot made it,
// whatever id it names, so a lock a power loss or a reboot left is free at
// once, also when its id now belongs to a living process), when it is empty
// and was last modified more than kLockEmptySeconds ago (no lock of ours is
// ever seen empty, but a power loss can leave one so: its content never
// reached the disk), when the process it names is gone (the process was
// killed: its lock is free at once), or, whatever it holds, when it was last
// modified more than kLockStaleSeconds ago (a holder that lives, a file
// without a readable id, left by an older version, or an id now worn by an
// unrelated process). The removal is safe against a racing
// waiter: the file is first moved aside, and only removed when the one moved
// is still the file that was judged abandoned and is still judged so; a
// fresh lock moved by mistake is put back. Nothing checks that the caller of
// mUnLock holds the lock.
#pragma once

inline constexpr int kLockRetryMillis = 50;
inline constexpr long kLockStaleSeconds = 120;
inline constexpr long kLockEmptySeconds = 5;

// mLock - take the lock file; 1 when held, -1 when it cannot be created
int mLock(const char* name);

// mUnLock - delete the lock file; 1 or -1
int mUnLock(const char* name);
