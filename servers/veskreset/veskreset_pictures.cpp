// veskreset_pictures.cpp - the pictures the records name and the picture
// directories lack, requested from the manager in four passes and saved.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/path.h"
#include "foundation/tablica.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/picturetarget.h"
#include "servers/texts.h"
#include "servers/veskreset/veskreset.h"
#include "servers/veskreset/veskreset_texts.h"
#include "tables/picturelist.h"
#include "transfer/filebody.h"

namespace {

// safeNames - the names of wanted that stay below their directory, in order
TTablica1D<Path> safeNames(TTablica1D<Path>& wanted) {
    TTablica1D<Path> safe(wanted.Numitem(), 100);
    for (int i = 0; i < wanted.Numitem(); ++i)
        if (Path::IsSafeRelativeName(wanted[i].AsFile())) safe += wanted[i];
    return safe;
}

// fetchPictures - requests out, bodies in, each type-14 body saved under dir as its request names
void fetchPictures(TTablica1D<Path>& wanted, const Path& dir, const char* sendText, const char* recvText) {
    TTablica1D<Path> names = safeNames(wanted);
    ChFileReqTable requests(names, 2, 5);
    const int sent = requests.send(static_cast<unsigned>(sockClient), 0);
    if (sendText != nullptr && sent != 0) threadup_error(kNetTitle, sendText);
    ChFileBodyTable bodies(names.Numitem(), 100);
    if (bodies.recv(static_cast<unsigned>(sockClient), 0) != 0) threadup_error(kNetTitle, recvText);
    const int paired = std::min(names.Numitem(), bodies.Numitem());
    for (int i = 0; i < paired; ++i) {
        if (bodies[i].GetType() != ChTypeFileBody) continue;
        Path file(dir);
        file += names[i];
        savePicture(bodies[i], HTML_PATH, file.AsFile());
    }
}

// makeDirOnce - create the directory (0755) when it does not exist
void makeDirOnce(Path dir) {
    if (!dir.ExistsAsDir()) dir.MakeDir(0755);
}

// firmDirectories - the picture subdirectory of every firm record written by the edits
void firmDirectories(WorkingTables& t) {
    for (int i = 0; i < t.firmEdits.Numitem(); ++i) {
        const auto& item = t.firmEdits[i];
        if (item.GetType() != ChTypeEditWrite || item.Size() < static_cast<int>(sizeof(firmitem))) continue;
        firmitem rec;
        std::memcpy(static_cast<void*>(&rec), static_cast<const char*>(item), sizeof rec);
        const std::string sub = recordText(rec.pfi_dir);
        if (!Path::IsSafeRelativeName(sub.c_str())) continue;
        Path dir = t.firms.Dir();
        dir += sub.c_str();
        makeDirOnce(dir);
    }
}

// goodsPictures - the files of every goods record written by the edits
TTablica1D<Path> goodsPictures(WorkingTables& t) {
    TTablica1D<Path> wanted(100, 100);
    for (int i = 0; i < t.goodsEdits.Numitem(); ++i) {
        const auto& item = t.goodsEdits[i];
        if (item.GetType() != ChTypeEditWrite || item.Size() < 4) continue;
        t.goods.check_file_and_add(wanted, &t.firms, item.as_int()[0]);
    }
    return wanted;
}

// promPictures - the sixteen promotion pictures of the goods header missing from their directory
TTablica1D<Path> promPictures(WorkingTables& t) {
    TTablica1D<Path> wanted(16, 16);
    towarhdr h{};
    t.goods.readheader(&h);
    if (!t.goods.allokie()) return wanted;
    for (const auto* names : {&h.pth_promgif, &h.pth_prombutton, &h.pth_promgif2, &h.pth_prombutton2})
        for (const auto& name : *names) addIfMissing(wanted, t.promDir, recordText(name));
    return wanted;
}

}  // namespace

// picturePasses - advertisements, goods, groups, promotions
void picturePasses(WorkingTables& t) {
    makeDirOnce(t.reklamaDir);
    firmDirectories(t);

    TTablica1D<Path> adverts(100, 100);
    t.adverts.gen_missing_files(adverts);
    fetchPictures(adverts, t.reklamaDir, kUpdateBuild ? nullptr : kAdvertReqSendText, kAdvertBodiesText);

    makeDirOnce(t.firmDir);
    TTablica1D<Path> goods = goodsPictures(t);
    fetchPictures(goods, t.firmDir, nullptr, kGoodsBodiesText);

    TTablica1D<Path> groups(100, 100);
    t.groups.gen_missing_files(groups);
    fetchPictures(groups, t.brDir, nullptr, kGroupBodiesText);

    TTablica1D<Path> prom = promPictures(t);
    fetchPictures(prom, t.promDir, kPromReqSendText, kPromBodiesText);
}
