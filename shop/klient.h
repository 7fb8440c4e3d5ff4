// klient.h - the client counter and the basket append.
//
// A visitor is a client with a number; the number names the basket file and
// travels in the hidden field "fklient". Numbers come from the decimal text
// file "baza/lclient.dat" (installed, never created by the shop), read,
// raised by one and written back in place under an exclusive lockf lock.
//
// Interface:
//   nrKlienta()     advances the counter and returns its new value; -1 when
//                   the counter file cannot be opened or written (no file
//                   is created then). A counter that cannot be advanced as
//                   a number (2147483647, negative, not a number) starts
//                   again at 1. Pages do not hand this value out: a new visit
//                   takes its number from nowyKlient (nowy_klient.h), which
//                   advances the counter through here and draws the number.
//   zapisDoTemp(name, goods, qty, payment, transport)
//                   appends one basket line to the basket of client text
//                   name; 1 on success, -1 when the name is not a client
//                   number, the quantity is not positive, a kind lies
//                   outside 0..4 (they index the goods header's five kinds
//                   and the goods' five transport costs), the basket does
//                   not exist, has no header yet or the write fails.
//
// Contract: the new value reaches the file before the lock is released, so
// concurrent processes never get the same number. The counter is written from
// offset 0 without truncation: bytes after the digits (a line end left by
// the installer) stay. A restart writes "1" and the line end the file had,
// and the file ends there, so no digit of the old value is left behind.
#pragma once

class KLIENT {
  public:
    int nrKlienta();
    int zapisDoTemp(const char* name, int goods, int quantity, int payment, int transport);
};
