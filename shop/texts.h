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
};

// texts - the set of the edition this code is built for.
inline constexpr const PageTexts &texts = velnora::kEnglish ? texts_en : texts_pl;
