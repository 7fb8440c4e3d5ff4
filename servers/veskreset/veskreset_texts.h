// veskreset_texts.h - what the reset and update exchanges write to
// "update.log" and report through threadup_error, byte for byte in
// Windows-1250 ("%s": a table's extension).
#pragma once

// "Data did not arrive, the connection is probably broken", with the step.
#define VELNORA_RESET_BROKEN(step)                                       \
    "Blad podczas odbierania danych.\nPrawdopodobnie zerwane po\xB3\xB9" \
    "czenie. (" step ")\n"

// the working copies
inline constexpr char kNoOldCopyLine[] = "Nie ma starego dafault.%s\n";
// the mark of published working copies could not be removed
inline constexpr char kMarkerText[] = "Nie mozna usunac znacznika baza/opublikowane.\n";

// the first checksums
inline constexpr char kCrcTitle[] =
    "B\xB3\xB9"
    "d internetowy";
inline constexpr char kCrcStatusText[] =
    "B\xB3\xB9"
    "d podczas wys\xB3"
    "ania informacji o statusie obliczania kodow CRC.";
inline constexpr char kCrcMismatchText[] = "Nie zgadzaja sie kody CRC baz na serwerze i managerze.";

// edits, club members, checksums, pictures: the step that broke off
inline constexpr char kGoodsRecvText[] = VELNORA_RESET_BROKEN("3");
inline constexpr char kGroupsRecvText[] = VELNORA_RESET_BROKEN("4");
inline constexpr char kFirmsRecvText[] = VELNORA_RESET_BROKEN("6");
inline constexpr char kAdvertsRecvText[] = VELNORA_RESET_BROKEN("7");
inline constexpr char kPromRecvText[] = VELNORA_RESET_BROKEN("7.1");
inline constexpr char kCrcAfterRecvText[] = VELNORA_RESET_BROKEN("8");
inline constexpr char kAdvertReqSendText[] =
    "Blad podczas wysylania requestow reklamy.\nPrawdopodobnie zerwane po\xB3\xB9"
    "czenie. (8.5)\n";
inline constexpr char kAdvertBodiesText[] = VELNORA_RESET_BROKEN("9");
inline constexpr char kGoodsBodiesText[] = VELNORA_RESET_BROKEN("10");
inline constexpr char kGroupBodiesText[] = VELNORA_RESET_BROKEN("11");
inline constexpr char kPromReqSendText[] =
    "Blad podczas wysylania requestow promocji.\nPrawdopodobnie zerwane po\xB3\xB9"
    "czenie. (11.5)\n";
inline constexpr char kPromBodiesText[] = VELNORA_RESET_BROKEN("12");

#undef VELNORA_RESET_BROKEN

// stock and publishing
inline constexpr char kResetDoneLine[] = "Reset baz danych zakonczony sukcesem.\n";
inline constexpr char kUpdateDoneLine[] = "Aktualizacja baz danych zakonczony sukcesem.\n";
