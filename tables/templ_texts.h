// templ_texts.h - the record table layer's sentinels and error texts.
//
// Interface: TABLE_FREE, TABLE_NOTOPEN, TABLE_FAIL (values put into the
// first field of a record or header), and the TXT_TABLE_* error texts.
//
// Contract: the texts are the system's own, byte for byte, in Windows-1250
// ("\xB3" l with stroke, "\xEA" e with ogonek, "\xE6" c acute, "\xBF" z dot,
// "\x9C" s acute); some end in a newline byte, one starts with a blank.
#pragma once

// a free slot (not a failure): written by del, gap filling and eraseall
inline constexpr int TABLE_FREE = -10000;
// the table file is not open
inline constexpr int TABLE_NOTOPEN = -10007;
// a slot or the header could not be read
inline constexpr int TABLE_FAIL = -666;

inline constexpr char TXT_TABLE_NOT_OPENED[] = " PLIKTABLICA - FILE NOT OPENED\n";
inline constexpr char TXT_TABLE_NEW_OPEN[] =
    "Nie uda\xB3o si\xEA otworzy\xE6 starej ani stworzy\xE6 nowej bazy danych";
inline constexpr char TXT_TABLE_NEW_WRITE[] = "PLIKTABLICA::New nie moze otworzyc nowego pliku";
inline constexpr char TXT_TABLE_OPEN[] =
    "PLIKTABLICA - nie mo\xBF"
    "na otworzy\xE6 starego ani stworzy\xE6 nowego pliku danych";
inline constexpr char TXT_TABLE_BAD_ID[] =
    "PLIKTABLICA - plik danych istnieje ale zawiera niew\xB3"
    "a\x9C"
    "ciwy numer indentyfiakcyjny\n";
inline constexpr char TXT_TABLE_READ_RANGE[] = "PLIKTABLICA::read proba odczytu poza zakresem danych";
inline constexpr char TXT_TABLE_READ_SEEK[] = "PLIKTABLICA::read nie moze ustawic wskaznika";
inline constexpr char TXT_TABLE_READ_SHORT[] = "PLIKTABLICA::read nie moze odczytac danych";
inline constexpr char TXT_TABLE_WRITE_SEEK[] = "PLIKTABLICA::write nie moze ustawic sie na miejscu zapisu";
inline constexpr char TXT_TABLE_WRITE_SHORT[] = "PLIKTABLICA::write nie moze dokonac zapisu";
inline constexpr char TXT_TABLE_RDHDR_SEEK[] = "PLIKTABLICA::readheader nie moze ustawic wskaznika na 0";
inline constexpr char TXT_TABLE_RDHDR_SHORT[] = "PLIKTABLICA::readheader nie moze odczytac danych";
inline constexpr char TXT_TABLE_WRHDR_SEEK[] =
    "PLIKTABLICA::writeheader nie moze ustawic sie na miejscu zapisu";
inline constexpr char TXT_TABLE_WRHDR_SHORT[] = "PLIKTABLICA::writeheader nie moze dokonac zapisu";
