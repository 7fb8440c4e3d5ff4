// leftovers.h - the temporary files of whole-file replacements that a process
// killed part-way left behind, removed by the next exchange.
//
// Interface:
//   sweepTemporaries()   in the update directory, its working copies'
//                        "baza" and the shop's live "../baza", every plain
//                        file whose name has the form of a replacement's
//                        temporary file ("." + name + "." + process id + "."
//                        + number, foundation/replacefile.h) and whose
//                        process is gone, or which was last modified before
//                        the machine's boot, is removed; the number removed
//   isTemporaryName(name, pid)  whether a name has that form; its process id
//
// Contract: called by the reset, update and order exchanges once they hold
// the exchange lock (servers/exlock.h), so no other exchange is writing its
// temporaries meanwhile; a shop process's temporary (its process lives) is
// kept, and so is anything of another name. Removals are not reported;
// nothing raises.
#pragma once

// sweepTemporaries - the temporaries of processes that are gone removed; how many
int sweepTemporaries();

// isTemporaryName - name is "." + name + "." + digits + "." + digits; pid its process id
bool isTemporaryName(const char* name, long& pid);
