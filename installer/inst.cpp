// inst.cpp - the installation, step by step.
//
// Directory creations are not examined: the mode or owner change that
// follows each one finds a directory that could not be made, which is why
// a failed mode change of a data directory reports it as not created.
#include "installer/inst.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "foundation/binini.h"
#include "foundation/path.h"
#include "installer/files.h"
#include "installer/startpage.h"
#include "installer/values.h"

namespace {

const char kVersion[] = "2.8.1a pro dla Linux";
const char kUser[] = "nobody";
const char kGroup[] = "users";
const char kFailed[] = "Blad.\n";
// "ł" and "ę" in ISO-8859-2 (the same bytes in Windows-1250).
#define VELNORA_CHOWN_FAILED "Nie uda\xb3o si\xea ustawic odpowiedniego chown"
const char kChownFailed[] = VELNORA_CHOWN_FAILED "\n";

// DataDir - a data directory of R and its two messages
struct DataDir {
    const char* name;
    const char* chmodFailed;
    const char* chownFailed;
};

const DataDir kDataDirs[] = {
    {"baza", "Blad podzas tworzenia katalogu baza/.\n", VELNORA_CHOWN_FAILED " dla katalogu baza/\n"},
    {"temp", "Blad podczas tworzenia katalogu temp/.\n", VELNORA_CHOWN_FAILED " dla katalogu temp/\n"},
    {"zamowienia", "Blad podczas tworzenia katalogu zamowienia/.\n",
     VELNORA_CHOWN_FAILED " dla katalogu zamowienia/\n"},
    {"update", "Blad podczas tworzenia katalogu update/.\n", VELNORA_CHOWN_FAILED " dla katalogu update/\n"},
    {"update/baza", "Blad podczas tworzenia katalogu update/baza/.\n",
     VELNORA_CHOWN_FAILED " dla katalogu update/baza/\n"},
};

#undef VELNORA_CHOWN_FAILED

// Placed - a file of the distribution, where it goes under R, its mode and
// the messages of the copy, the mode change and the owner change
struct Placed {
    const char* name;
    const char* dir;  // below R; "" for R itself
    mode_t mode;
    const char* copyFailed;
    const char* chmodFailed;
    const char* chownFailed;
};

const Placed kPrograms[] = {
    {"vesk.exe", "", 0755, "Blad podczas kopiowania pliku vesk.exe.\n",
     "Blad podczas ustawiania chmod dla vesk.exe.\n", kFailed},
    {"veske.exe", "", 0755, "Blad podczas kopiowania pliku veske.exe.\n",
     "Blad podczas ustawiania chmod dla veske.exe.\n", kFailed},
    {"nph-veskup.exe", "update", 0755, kFailed, kFailed, kFailed},
    {"nph-veskgetop.exe", "update", 0755, kFailed, kFailed, kFailed},
    {"nph-veskgetzam.exe", "update", 0755, kFailed, kFailed, kFailed},
    {"nph-veskop.exe", "update", 0755, kFailed, kFailed, kFailed},
    {"nph-veskreset.exe", "update", 0755, kFailed, kFailed, kFailed},
    {"nph-veskpass.exe", "update", 0755, kFailed, kFailed, kFailed},
    {"lclient.dat", "baza", 0777, kFailed, kFailed, kFailed},
};

const Placed kSettings[] = {
    {"net.ini", "", 0644, kFailed, kFailed, kFailed},
    {"vesk.ini", "", 0644, kFailed, kFailed, kFailed},
    {"veskup.ini", "update", 0644, kFailed, kFailed, kFailed},
};

// The files of the distribution directory the installer reads or writes itself.
const char* const kOwnFiles[] = {"install.ini", "net.ini", "veskup.ini", "veskinst"};

// The picture directories of H; the servers write into them.
const char* const kPictureDirs[] = {"gifs", "gifs/reklama", "gifs/brdat", "gifs/firmdat", "gifs/promocje"};

// fail - prints a message; false
bool fail(const char* message) {
    std::fputs(message, stdout);
    return false;
}

// below - a copy of base with part joined, in directory form
Path below(const Path& base, const char* part) {
    Path p(base);
    if (*part != '\0') p += part;
    return p;
}

// present - whether anything at all stands at the path
bool present(Path& p) {
    struct stat st;
    return lstat(p.AsFile(), &st) == 0;
}

// refuseExisting - the message of an installation already there
bool refuseExisting(Path& p) {
    if (!present(p)) return true;
    std::printf("Katalog %s juz istnieje.\n", p.AsDir());
    return false;
}

// place - copies one file of the distribution into the tree with its mode and owner
bool place(const Placed& f, const Path& root, const Owner& owner) {
    Path target = below(below(root, f.dir), f.name);
    const char* to = target.AsFile();
    if (!copyPreserving(f.name, to)) return fail(f.copyFailed);
    if (!setMode(to, f.mode)) return fail(f.chmodFailed);
    if (!owner.give(to)) return fail(f.chownFailed);
    return true;
}

// placeOf - a directory of two values joined, when both are there (quietly)
bool placeOf(const INIFile& ini, const char* baseKey, const char* dirKey, Path& place) {
    char base[kRoom], dir[kRoom];
    if (!ini.getvalue(baseKey, base, kRoom) || !ini.getvalue(dirKey, dir, kRoom)) return false;
    place = Path(base, '/');
    place += dir;
    return true;
}

// installedAlready - R, or else H, stands already, and the run says so. A
// second run in the distribution directory stops here, before it would
// empty the net and upload records the first run left there; the messages
// and their order are those of the checks in instal, which follow.
bool installedAlready(const INIFile& ini) {
    Path root, pages;
    if (!placeOf(ini, "CgiBinPath", "VNDir", root)) return false;
    if (!refuseExisting(root)) return true;
    if (!placeOf(ini, "HtdocsPath", "HTMLDir", pages)) return false;
    return !refuseExisting(pages);
}

// rootOf - R, the cgi directory: CgiBinPath joined with VNDir
bool rootOf(const INIFile& ini, Path& root, char* cgiDir) {
    char cgiPath[kRoom];
    if (!needValue(ini, "CgiBinPath", cgiPath, kRoom) || !needValue(ini, "VNDir", cgiDir, kRoom))
        return false;
    root = Path(cgiPath, '/');
    root += cgiDir;
    return true;
}

// makeTree - R with its data directories, the programs and the client counter
bool makeTree(Path& root, const Owner& owner) {
    std::printf("Tworzenie struktury katalogow w %s...\n", root.AsDir());
    root.MakeDir(0755);
    if (!owner.give(root.AsDir())) return fail(kChownFailed);
    for (const DataDir& d : kDataDirs) {
        Path dir = below(root, d.name);
        dir.MakeDir(0755);
        if (!setMode(dir.AsDir(), 0777)) return fail(d.chmodFailed);
        if (!owner.give(dir.AsDir())) return fail(d.chownFailed);
    }
    for (const Placed& f : kPrograms)
        if (!place(f, root, owner)) return false;
    return true;
}

// writeSettings - the net and upload records from "install.ini"
bool writeSettings(const INIFile& ini, BININI& net, BININI& up, const char* cgiDir, const char* htmlDir,
                   Path& pages, char* url, char* indexs) {
    std::fputs("Konfiguracja Velnora...\n", stdout);
    char alarm[128], ip[64], mail[128], rootMail[128], maxt[kRoom];
    if (!needValue(ini, "AlarmVN", alarm, sizeof alarm)) return false;
    net.setPath((std::string(kCgiPrefix) + cgiDir).c_str());
    if (!needValue(ini, "UrlVN", url, kRoom)) return false;
    net.setURL((std::string(url) + htmlDir).c_str());
    if (!needValue(ini, "IPHost", ip, sizeof ip)) return false;
    up.setServerIP(ip);
    if (!needValue(ini, "IndexHtml", indexs, 64)) return false;
    net.setIndex(indexs);
    if (!needValue(ini, "MailSerwer", mail, sizeof mail)) return false;
    net.setMailServer(mail);
    up.setMailServerUp(mail);
    if (!needValue(ini, "RootVN", rootMail, sizeof rootMail)) return false;
    net.setMailTo(rootMail);
    up.setMailToUp(alarm);
    up.setHtmlPath(pages.AsDir());
    if (!needValue(ini, "MaxTow", maxt, sizeof maxt)) return false;
    net.setMaxTowKosz(leadingNumber(maxt));
    if (!net.fileIsOpen()) return fail("Blad!!! Nie moge stworzyc pliku net.ini\n");
    if (net.writeNetAll() == -1 || up.writeAllUp() == -1) return fail("Blad zapisu do pliku!!!\n");
    return true;
}

// writePages - the start page, then the distribution's pages and pictures, into H
bool writePages(const char* indexs, const char* url, const char* cgiDir, Path& pages) {
    std::fputs("Tworzenie strony glownej...\n", stdout);
    FILE* page = std::fopen(indexs, "w");
    if (page == nullptr) {
        std::printf("Blad otwarcia pliku %s.\n", indexs);
        return false;
    }
    bool written = writeStartPage(page, url, cgiDir);
    // A page cut short by a full disk must not pass for the start page.
    if (std::fclose(page) != 0 || !written) return fail("Blad zapisu do pliku!!!\n");
    Path target = below(pages, indexs);
    if (!copyPreserving(indexs, target.AsFile())) return fail(kFailed);
    if (!copyMatches("../html/*", pages.AsDir())) return fail(kFailed);
    return true;
}

}  // namespace

// installerFile - name is a file the installer reads, writes or copies into the shop
bool installerFile(const std::string& name) {
    for (const char* w : kOwnFiles)
        if (name == w) return true;
    for (const Placed& f : kPrograms)
        if (name == f.name) return true;
    for (const Placed& f : kSettings)
        if (name == f.name) return true;
    return false;
}

// about - prints the banner with the version label
void about() { std::printf("Program instalacyjny systemu Velnora %s\n\n", kVersion); }

// instal - directories, programs, data, settings records and start page
bool instal(const INIFile& ini) {
    if (installedAlready(ini)) return false;
    // Both records are emptied now, whatever stops the run later.
    BININI net("net.ini", "wb");
    BININI up("veskup.ini", "wb");
    if (!ini.isactive()) return fail("Nie udalo sie odnalezc pliku konfiguracyjnego veskinet.def");
    char cgiDir[kRoom], htmlPath[kRoom], htmlDir[kRoom], url[kRoom], indexs[kRoom];
    Path root;
    if (!rootOf(ini, root, cgiDir) || !refuseExisting(root)) return false;
    if (!needValue(ini, "HtdocsPath", htmlPath, kRoom) || !needValue(ini, "HTMLDir", htmlDir, kRoom))
        return false;
    Path pages(htmlPath, '/');
    pages += htmlDir;
    if (!refuseExisting(pages)) return false;

    const Owner owner(kUser, kGroup);
    if (!makeTree(root, owner)) return false;
    pages.MakeDir(0755);
    if (!owner.give(pages.AsDir())) return fail(kChownFailed);

    if (!writeSettings(ini, net, up, cgiDir, htmlDir, pages, url, indexs)) return false;
    if (!writePages(indexs, url, cgiDir, pages)) return false;
    for (const char* name : kPictureDirs) {
        Path dir = below(pages, name);
        if (!setMode(dir.AsDir(), 0755) || !owner.give(dir.AsDir())) return fail(kFailed);
    }
    return true;
}

// iniCopy - the three settings records into the tree, then R to 700
bool iniCopy(const INIFile& ini) {
    char cgiDir[kRoom];
    Path root;
    if (!rootOf(ini, root, cgiDir)) return false;
    const Owner owner(kUser, kGroup);
    for (const Placed& f : kSettings)
        if (!place(f, root, owner)) return false;
    if (!setMode(root.AsDir(), 0700)) return fail(kFailed);
    return true;
}

// veskinst - the whole installation; the exit status
int veskinst(INIFile& ini) {
    about();
    if (!checkValues(ini) || !instal(ini) || !iniCopy(ini)) return 1;
    std::fputs("Instalacja systemu Velnora zakonczona pomyslnie.\n", stdout);
    return 0;
}
