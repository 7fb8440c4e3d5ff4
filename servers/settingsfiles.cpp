// settingsfiles.cpp - the table of the six settings files.
#include "servers/settingsfiles.h"

#include "servers/texts.h"

// One receive-failure text differs from the next only by its number.
#define VELNORA_SETTINGS_RECV(n) VELNORA_RECV_BROKEN " (" n ")"

// The row order is the order both settings exchanges walk, so reordering or inserting rows changes
// which file each step handles and which number its failure text carries. Each recvText is the
// shared receive-failure text with " (n)" joined by literal concatenation, so the net.ini row logs
// VELNORA_RECV_BROKEN followed by " (3)", and head.htx follows down.htx's 7 with 7.5. Only the
// three .htx rows set pagePart and are converted. The array is sized kSettingsFileCount, so a
// seventh row fails to compile.
const SettingsFile kSettingsFiles[kSettingsFileCount] = {
    {"../net.ini", false, "Operacja zmiany konfiguracji net.ini zakonczona sukcesem.\n",
     "Blad podczas zapisu konfiguracji net.ini\n", VELNORA_SETTINGS_RECV("3"),
     "Manager nie potwierdzi\xB3 odbioru net.ini"},
    {"../vesk.ini", false, "Operacja zmiany konfiguracji vesk.ini zakonczona sukcesem.\n",
     "Blad podczas zapisu konfiguracji vesk.ini\n", VELNORA_SETTINGS_RECV("4"),
     "Manager nie potwierdzi\xB3 odbioru vesk.ini"},
    {"veskup.ini", false, "Operacja zmiany konfiguracji veskup.ini zakonczona sukcesem.\n",
     "Blad podczas zapisu konfiguracji veskup.ini\n", VELNORA_SETTINGS_RECV("5"),
     "Manager nie potwierdzi\xB3 odbioru veskup.ini"},
    {"../up.htx", true, "Operacja zmiany konfiguracji up.html zakonczona sukcesem.\n",
     "Blad podczas zapisu konfiguracji up.html\n", VELNORA_SETTINGS_RECV("6"),
     "Manager nie potwierdzi\xB3 odbioru up.htx"},
    {"../down.htx", true, "Operacja zmiany konfiguracji down.html zakonczona sukcesem.\n",
     "Blad podczas zapisu konfiguracji down.html\n", VELNORA_SETTINGS_RECV("7"),
     "Manager nie potwierdzi\xB3 odbioru down.htx"},
    {"../head.htx", true, "Operacja zmiany konfiguracji head.html zakonczona sukcesem.\n",
     "Blad podczas zapisu konfiguracji head.html\n", VELNORA_SETTINGS_RECV("7.5"),
     "Manager nie potwierdzi\xB3 odbioru head.htx"},
};

#undef VELNORA_SETTINGS_RECV
