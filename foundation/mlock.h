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
//
// Contract: the lock is an empty file created exclusively (mode 0666 before
// the umask); its existence is the lock. A holder's lock file lives until
// mUnLock. While the file exists, mLock waits kLockRetryMillis between tries
// (through the clock seam, foundation/clock.h) with no limit on the number of
// tries; a lock file last modified more than kLockStaleSeconds ago counts as
// left behind by a dead process and is removed. The removal is safe against a
// racing waiter: the file is first moved aside, and only removed when the one
// moved is still the old file that was judged abandoned; a fresh lock moved by
// mistake is put back. Nothing checks that the caller of mUnLock holds the
// lock.
#pragma once

inline constexpr int kLockRetryMillis = 50;
inline constexpr long kLockStaleSeconds = 120;

// mLock - take the lock file; 1 when held, -1 when it cannot be created
int mLock(const char* name);

// mUnLock - delete the lock file; 1 or -1
int mUnLock(const char* name);
