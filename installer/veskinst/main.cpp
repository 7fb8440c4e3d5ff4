// main.cpp - veskinst, the console installer: run once, as a user allowed to
// change file owners, in the unpacked distribution directory. Takes no
// arguments and reads no environment; exits 0 when the shop is installed,
// 1 when the installation stopped (its message says where).
#include "installer/inst.h"

int main() {
    INIFile inet_def("install.ini");
    return veskinst(inet_def);
}
