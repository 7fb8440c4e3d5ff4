// mlock.h - lock files: mutual exclusion between short-lived processes.
//
// Interface:
//   mLock(name)    takes the lock file `name` (relative to the working
//                  directory); 1 once held, -1 when the file cannot be
//                  created for a reason other than its existence
//   mLockWithin(name, waitMillis)  the same, but gives up once it has waited
//                  waitMillis (kLockNoLimit: never) for a lock another holds:
//                  0 then, the file left as it is
//   mUnLock(name)  deletes the lock file; 1 on success, -1 when it could not
//                  be deleted (it did not exist, for instance)
//   kLockRetryMillis, kLockStaleSeconds  the wait between tries and the age
//                  from which a lock file counts as abandoned
//   kLockEmptySeconds  the age from which an empty lock file counts as
//                  abandoned
//
// The file: one line of ASCII text, "<pid> <start>\n": the holder's process
// ID and its start time (clock ticks since the boot, foundation/procstart.h),
// each in decimal without leading signs or spaces, one space between them.
// A process whose start time cannot be read (no /proc) writes "<pid>\n", the
// form older versions wrote; both forms are read.
//
// Contract: the lock is a small file created exclusively (mode 0666 before
// the umask) naming its holder; its existence is the lock. It appears under
// its name with its line already in it (foundation/wholefile.h), so no waiter
// ever finds it empty. A holder's lock file lives until mUnLock. While the
// file exists, mLock waits kLockRetryMillis between tries (through the clock
// seam, foundation/clock.h) with no limit on the number of tries; mLockWithin
// counts those waits against its limit. A lock file counts as abandoned, and
// is removed, when:
//   - it was last modified before the machine's boot (the clock seam's
//     BootTime: no process of this boot made it, whatever it names, so a lock
//     a power loss or a reboot left is free at once);
//   - it is empty and was last modified more than kLockEmptySeconds ago (no
//     lock of ours is ever seen empty, but a power loss can leave one so);
//   - it holds anything but one of the two forms (no lock of ours does);
//   - it names a process that is gone (the holder was killed);
//   - in the new form, the process now wearing its ID started at another
//     time, or its ID is the waiter's own with another start time (a
//     container started afresh hands out low IDs again, a restored copy
//     brings old locks, IDs wrap around): its holder is gone;
//   - whatever it holds, it was last modified more than kLockStaleSeconds ago.
// A lock in the old form naming a living process, and one in the new form
// whose named process lives but whose start time cannot be read, are taken
// as that process's: waited for up to kLockStaleSeconds. So is a lock file
// that cannot be read.
//
// All the processes that take one set of lock files must see one another's
// IDs: one PID namespace (and one view of the boot's time), as the programs
// the one web server starts do. A holder in another namespace is not seen: its
// ID names no process here, or another one, so its lock is broken as an
// abandoned one (the rule of the old form broke it too when the ID named no
// process here). Breaking it is sound only where no such holder exists, so
// one namespace is a condition of use, not a case handled: a living holder
// there cannot be told from a dead one, and waiting for every such lock
// would bring back the two-minute waits after each container restart.
//
// The removal is safe against a racing waiter: the file is first moved aside,
// and only removed when the one moved is still the file that was judged
// abandoned and is still judged so; a fresh lock moved by mistake is put
// back. Nothing checks that the caller of mUnLock holds the lock.
#pragma once

inline constexpr int kLockRetryMillis = 50;
inline constexpr long kLockStaleSeconds = 120;
inline constexpr long kLockEmptySeconds = 5;
inline constexpr long kLockNoLimit = -1;

// mLock - take the lock file; 1 when held, -1 when it cannot be created
int mLock(const char* name);

// mLockWithin - take the lock file, waiting at most waitMillis; 1, 0 (held by another) or -1
int mLockWithin(const char* name, long waitMillis);

// mUnLock - delete the lock file; 1 or -1
int mUnLock(const char* name);
