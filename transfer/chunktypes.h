// chunktypes.h - every chunk type code of the manager link, in one place.
//
// A chunk's type says what its payload is; the chunk itself attaches no
// meaning to it. Payloads are little-endian int32 fields throughout. Each
// code below names the payload and who makes it; the layouts live with the
// code that builds them (the containers in transfer/inchunks.h, the file
// chunks in transfer/filebody.h, the table edits and status words with the
// servers, the records with the data model).
#pragma once

// Empty: TChunkSingle(), ChFileReq(), ChFileBody() and the table-edit
// placeholder; also a body or path table's "nothing for this slot".
inline constexpr int ChTypeEmpty = 0;
// Empty (Chunk() placeholder, a file body that was not read) or one int32
// (the stamp exchanged at the start of a synchronisation).
inline constexpr int ChTypePlain = 2;
// Table edit: one whole record to write.
inline constexpr int ChTypeEditWrite = 3;
// Table edit: one int32 record slot to delete.
inline constexpr int ChTypeEditDelete = 4;
// Table edit: the table header to write.
inline constexpr int ChTypeEditHeader = 6;
// One int32 count heading a table of file requests, of file bodies, or the
// list of table edits.
inline constexpr int ChTypeCount = 7;
// in_status: a server's status answer.
inline constexpr int ChTypeStatus = 11;
// crcinfo: checksums of the database working copies.
inline constexpr int ChTypeCrcInfo = 12;
// ChFileReq: file name, a zero byte, one more zero byte.
inline constexpr int ChTypeFileReq = 13;
// ChFileBody: the raw file content.
inline constexpr int ChTypeFileBody = 14;
// Path chunk: path text, a zero byte, one more zero byte.
inline constexpr int ChTypePath = 17;
// One int32 count heading a ChPathTable.
inline constexpr int ChTypePathCount = -17;
// ChTTablica1D<KVStruct, 20>: the keyed-record key/version table.
inline constexpr int ChTypeKVTable = 20;
// ChTTablica1D<TowHardUpdateItem, 22>: stock numbers from the manager.
inline constexpr int ChTypeStockTable = 22;
// TChunkSingle<happyklitem, 30>: one club-member record (416 bytes).
inline constexpr int ChTypeClubMember = 30;
// TChunkSingle<zamowienieitem, 70>: one order record (1696 bytes).
inline constexpr int ChTypeOrder = 70;
// TChunkSingle<elemzamitem, 80>: one order-line record (32 bytes).
inline constexpr int ChTypeOrderLine = 80;
