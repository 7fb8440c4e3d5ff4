// texts.h - every text the shop's pages show, one set per edition.
//
// texts_pl holds the Polish edition's texts as ISO-8859-2 bytes, written as
// escapes so that the source file's own encoding never matters; texts_en the
// English edition's. Code reaches the edition it is built for through
// `texts`. Each page family keeps its texts in its own block of PageTexts and
// fills the block in both sets; a text left out of one set is caught by the
// compiler's missing-initialiser warning.
//
// Button labels here are protocol: a handler compares the posted "fbutton"
// with the same text that labelled the button.
#pragma once

#include "foundation/edition.h"

struct PageTexts {
    // --- page framework and message pages ---
    const char *charset;        // declared in the head of every page
    const char *product;        // product name, page titles
    const char *version;        // version label, page titles and about page
    const char *help;           // help button label
    const char *goodsTabNow;    // goods tab picture, current
    const char *goodsTabLink;   // goods tab picture, posting the form
    const char *goodsTab;       // goods tab alternative text
    const char *listTabNow;     // order-list tab picture, current
    const char *listTabLink;    // order-list tab picture, posting the form
    const char *listTab;        // order-list tab alternative text
    const char *message;        // title of a message box
    const char *error;          // title of an error box
    const char *yes;            // question page buttons
    const char *no;
    const char *language;       // title of the language box
    const char *languagePicture;// picture of the language button
    const char *languageAlt;    // its alternative text
    const char *aboutTitle;     // title of the about box
    const char *aboutProduct;   // product name on the about page
    const char *welcome;        // the about page's button
    const char *ioError;        // the I/O error page's message
    // --- catalogue: group pages, goods lists, group search, promotions box ---
    const char *groupInto;          // group page: enter the chosen group
    const char *groupBack;          // one level up
    const char *groupStart;         // back to the top group ("fglowa")
    const char *groupSearch;        // search in the chosen group
    const char *goodsNext;          // goods list: next page
    const char *goodsPrev;          // goods list: previous page
    const char *goodsFrom;          // count line: "... from", "to", "of"
    const char *goodsTo;
    const char *goodsOf;
    const char *goodsCard;          // open the chosen goods' card
    const char *goodsNone;          // a group without goods
    const char *groupSearchIn;      // group search form: title before the group
    const char *groupSearchName;    // pattern field label
    const char *groupSearchOptions; // search kind label
    const char *groupSearchByCode;  // kinds
    const char *groupSearchByName;
    const char *groupSearchWhole;
    const char *promotionsBox;      // title of the promotions box
    // --- end of catalogue ---
};

inline constexpr PageTexts texts_pl = {
    .charset = "iso-8859-2",
    .product = "Velnora",
    .version = "2.8.1a pro",
    .help = "Pomoc",
    .goodsTabNow = "tow1.gif",
    .goodsTabLink = "tow0.gif",
    .goodsTab = "Towary",
    .listTabNow = "list1.gif",
    .listTabLink = "list0.gif",
    .listTab = "Lista",
    .message = "Komunikat",
    .error = "B\xB3\xB1" "d",
    .yes = "Tak",
    .no = "Nie",
    .language = "J\xEAzyk",
    .languagePicture = "lang2.gif",
    .languageAlt = "Towary",
    .aboutTitle = "Informacja o programie",
    .aboutProduct = "Velnora ",
    .welcome = "Zapraszamy",
    .ioError = "B\xB3\xB1" "d IO!!! Spr\xF3" "buj jeszcze raz.",
    // --- catalogue ---
    .groupInto = "Wejd\xBC do podbran\xBFy",
    .groupBack = "Powr\xF3t",
    .groupStart = "Pocz\xB1tek",
    .groupSearch = "Szukaj",
    .goodsNext = "Zobacz nast\xEApne towary",
    .goodsPrev = "Zobacz poprzednie towary",
    .goodsFrom = "Wy\xB6wietlono towary od",
    .goodsTo = "do",
    .goodsOf = "z",
    .goodsCard = "Karta towaru",
    .goodsNone = "Bran\xBF" "a nie posiada towar\xF3w.",
    .groupSearchIn = "Wyszukiwanie towaru w",
    .groupSearchName = "Nazwa szukanego towaru",
    .groupSearchOptions = "Opcje szukania",
    .groupSearchByCode = "tylko po kodzie towaru",
    .groupSearchByName = "tylko po nazwie towaru",
    .groupSearchWhole = "w ca\xB3" "ej bazie",
    .promotionsBox = "Promocje",
    // --- end of catalogue ---
};

inline constexpr PageTexts texts_en = {
    .charset = "iso-8859-1",
    .product = "Velnora",
    .version = "2.8.1a pro",
    .help = "Help",
    .goodsTabNow = "tow1e.gif",
    .goodsTabLink = "tow0e.gif",
    .goodsTab = "Articles",
    .listTabNow = "list1e.gif",
    .listTabLink = "list0e.gif",
    .listTab = "Order list",
    .message = "Message",
    .error = "Error",
    .yes = "Yes",
    .no = "No",
    .language = "Language",
    .languagePicture = "lang1.gif",
    .languageAlt = "Articles",
    .aboutTitle = "About",
    .aboutProduct = "Velnora ",
    .welcome = "Welcome into Velnora",
    .ioError = "I/O Error. Try once again",
    // --- catalogue ---
    .groupInto = "Into subgroup",
    .groupBack = "Back",
    .groupStart = "Start",
    .groupSearch = "Search",
    .goodsNext = "Check next articles",
    .goodsPrev = "Check previous articles",
    .goodsFrom = "Articles from",
    .goodsTo = "to",
    .goodsOf = "from",
    .goodsCard = "Article info",
    .goodsNone = "Article subgroup does not contain any articles.",
    .groupSearchIn = "Search in",
    .groupSearchName = "Searching article name",
    .groupSearchOptions = "Search options",
    .groupSearchByCode = "using code only",
    .groupSearchByName = "using name only",
    .groupSearchWhole = "whole database",
    .promotionsBox = "Promotions",
    // --- end of catalogue ---
};

// texts - the set of the edition this code is built for.
inline constexpr const PageTexts &texts = velnora::kEnglish ? texts_en : texts_pl;
