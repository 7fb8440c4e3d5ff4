// settingsfiles.h - the six files the settings exchanges carry, in the order
// both exchanges handle them.
//
// Interface:
//   kSettingsFiles[i]   path (relative to the update directory), whether the
//                       file is a page part converted between the code pages,
//                       and the texts the two exchanges log or report for it
//   kSettingsFileCount  6
//
// Contract: settings records travel as they are; page parts are held by the
// shop in ISO-8859-2 and by the manager in Windows-1250 and are converted on
// the way. The texts are Windows-1250; the receive-failure and refusal texts
// are logged through threadup_error.
#pragma once

struct SettingsFile {
    const char* path;
    bool pagePart;           // converted Windows-1250 <-> ISO-8859-2
    const char* savedLine;   // settings in: the file was saved
    const char* failedLine;  // settings in: the file could not be saved
    const char* recvText;    // settings in: the file did not arrive
    const char* refusal;     // settings out: the manager did not confirm it
};

inline constexpr int kSettingsFileCount = 6;
extern const SettingsFile kSettingsFiles[kSettingsFileCount];
