// veskgetzam_texts.h - what the order exchange writes to "update.log" and
// reports through updateError (the order locks' text is the servers' own,
// servers/publishing.h), byte for byte in Windows-1250 ("%d": a goods
// slot as the manager sent it). The recount's and the publishing's lines are
// the servers' own (servers/recount.h, servers/publish.h).
#pragma once

// the stock table and the goods working copy
inline constexpr char kStockRecvText[] = "Blad podczas odbierania tablicy hardnum\n";
inline constexpr char kGoodsOpenText[] = "Blad podczas otwierania bazy towarow\n";
// a stock number for a slot that holds no goods record is not applied
inline constexpr char kStockSkippedLine[] = "Pominieto stan magazynowy nieistniejacego towaru (pozycja %d)\n";
// the manager's new keys could not be kept on the disk as they arrived
inline constexpr char kPendingKeysNotSavedLine[] = "Nie mozna zapisac pliku noweklucze.dat\n";
// new keys left by an exchange cut short are given to the orders
inline constexpr char kPendingKeysDoneLine[] = "Dokonczenie zmiany kluczy zamowien z przerwanej wymiany\n";
// the file of new keys is not one this server wrote: it is left as it is
inline constexpr char kPendingKeysBadLine[] = "Plik noweklucze.dat jest uszkodzony i zostal pominiety\n";
// a kept key pair not made: its old key is not a temporary key a record of
// the file still holds, or its new key is not a master key ("%d": old key,
// "%d": new key, "%s": the file)
inline constexpr char kKeptPairSkippedLine[] =
    "Pominieto pare kluczy %d -> %d z pliku noweklucze.dat: brak rekordu pod tym kluczem tymczasowym w %s\n";
// after an exchange cut short, a record the manager sends is the copy of one
// the shop still holds under a temporary key: it is not stored a second time
// ("%d": the manager's key, "%d": the temporary key, "%s": the file)
inline constexpr char kTwinSkippedLine[] =
    "Rekord %d z managera jest kopia rekordu %d z przerwanej wymiany (%s): nie zapisano go drugi raz\n";
// order lines under temporary keys whose order the manager deleted are
// deleted before the lines are synchronised ("%d": how many)
inline constexpr char kOrphanLinesLine[] = "Usunieto %d pozycji zamowien usunietych w managerze\n";
// an order line in doubt (sent to the manager by an exchange cut short
// before its new key arrived) is the copy the manager sends back as new:
// the line takes the manager's key ("%d": the temporary key, "%d": the
// manager's key)
inline constexpr char kDoubtTakenLine[] =
    "Pozycja zamowienia %d z przerwanej wymiany jest w managerze pod kluczem %d: przyjeto ten klucz\n";
// an order line in doubt the manager did not send back goes to it at the next
// exchange: the manager lost it with the exchange cut short, or the owner
// deleted it there; in the second case the owner sees it twice in that order
// ("%d": the temporary key, "%d": the order)
inline constexpr char kDoubtResentLine[] =
    "Pozycja zamowienia %d z przerwanej wymiany nie wrocila z managera; zostanie wyslana przy nastepnym "
    "odbiorze w zamowieniu %d: jesli manager ma ja tam juz, przed obsluga zamowienia usun jedna kopie\n";
