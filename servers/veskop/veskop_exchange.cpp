// veskop_exchange.cpp - nph-veskop: settings files, page parts and pictures in.
#include "servers/veskop/veskop.h"

#include <unistd.h>

#include "foundation/convert.h"
#include "foundation/path.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/linkio.h"
#include "servers/picturetarget.h"
#include "servers/savebody.h"
#include "servers/settingsfiles.h"
#include "transfer/slog.h"
#include "servers/texts.h"
#include "transfer/filebody.h"

namespace {

// Each receive failure text is VELNORA_RECV_BROKEN plus a suffix telling which step broke: the
// name table or a picture body.
constexpr char kPathTableRecvText[] = VELNORA_RECV_BROKEN " (7.6)";
constexpr char kPictureRecvText[] = VELNORA_RECV_BROKEN " (7.7)";
constexpr char kPathTableLine[] = "Operacja wyslania plikow graficznych zakonczona sukcesem.\n";
constexpr char kPictureCountLine[] = "%d plikow do odebrania\n";
constexpr char kPictureSavedLine[] = "Plik %s zostal zapisany\n";
constexpr char kPictureFailedLine[] = "Blad podczas zapisu pliku %s\n";
// "%d" is the picture's position counted from 1, because a refused name is never written to the
// log.
constexpr char kPictureRefusedLine[] = "Plik nr %d: niedozwolona nazwa, plik nie zostal zapisany\n";

// receiveSettingsFiles - the six files in table order
void receiveSettingsFiles() {
    CONVERT convert;
    for (const SettingsFile& file : kSettingsFiles) {
        ChFileBody body;
        if (body.recv(static_cast<unsigned>(sockClient), 0) != 0) threadup_error(kNetTitle, file.recvText);
        // Page parts are converted in place over the body's whole size before saving; other files
        // are saved as received.
        if (file.pagePart) convert.winToIso(static_cast<char*>(body), static_cast<size_t>(body.Size()));
        const int result = saveBody(body, file.path);
        // Each file gets its status right after its save, in table order, and a failed save does
        // not stop the exchange.
        sendStatus(result == 0 ? 0 : -1);
        logLine("%s", result == 0 ? file.savedLine : file.failedLine);
    }
}

// receivePictures - the name table, then one content per name
void receivePictures() {
    ChPathTable table(10, 100);
    if (table.recv(static_cast<unsigned>(sockClient), 0) != 0) threadup_error(kNetTitle, kPathTableRecvText);
    // The name table is answered with 0 whatever it holds; each picture is answered separately
    // below.
    sendStatus(0);
    logLine("%s", kPathTableLine);
    TTablica1D<Path> names = table;
    logLine(kPictureCountLine, names.Numitem());
    for (int i = 0; i < names.Numitem(); ++i) {
        Path name(names[i]);
        const bool safe = Path::IsSafeRelativeName(name.AsFile());
        Path target(HTML_PATH, '/');
        target += name;
        ChFileBody body;
        // The body is read even for a refused name, so the next body received still belongs to the
        // next name.
        if (body.recv(static_cast<unsigned>(sockClient), 0) != 0) threadup_error(kNetTitle, kPictureRecvText);
        if (!safe) {
            sendStatus(-1);
            logLine(kPictureRefusedLine, i + 1);
            continue;
        }
        const int result = savePicture(body, HTML_PATH, target.AsFile());
        sendStatus(result == 0 ? 0 : -1);
        // peerText escapes control bytes in the name before it reaches the log.
        logLine(result == 0 ? kPictureSavedLine : kPictureFailedLine, peerText(target.Text()).c_str());
    }
}

}  // namespace

// veskopExchange - files, picture names, pictures, close
void veskopExchange() {
    receiveSettingsFiles();
    receivePictures();
    // Reached only when every chunk arrived, since a missing chunk leaves through threadup_error.
    close(sockClient);
}
