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
    const char* product;       // product name, page titles
    const char* version;       // version label, page titles and about page
    const char* help;          // help button label
    const char* goodsTabNow;   // goods tab picture, current
    const char* goodsTabLink;  // goods tab picture, posting the form
    const char* goodsTab;      // goods tab alternative text
    const char* listTabNow;    // order-list tab picture, current
    const char* listTabLink;   // order-list tab picture, posting the form
    const char* listTab;       // order-list tab alternative text
    const char* message;       // title of a message box
    const char* error;         // title of an error box
    const char* yes;           // question page buttons
    const char* no;
    const char* language;         // title of the language box
    const char* languagePicture;  // picture of the language button
    const char* languageAlt;      // its alternative text
    const char* aboutTitle;       // title of the about box
    const char* aboutProduct;     // product name on the about page
    const char* welcome;          // the about page's button
    const char* ioError;          // the I/O error page's message
    const char* goodsTabNowAlt;   // current goods tab's alternative text, in both editions
    // --- catalogue: group pages, goods lists, search, promotions ---
    const char* groupInto;    // group page: enter the chosen group
    const char* groupBack;    // one level up
    const char* groupStart;   // back to the top group ("fglowa")
    const char* groupSearch;  // search in the chosen group
    const char* goodsNext;    // goods list: next page
    const char* goodsPrev;    // goods list: previous page
    const char* goodsFrom;    // count line: "... from", "to", "of"
    const char* goodsTo;
    const char* goodsOf;
    const char* goodsCard;           // open the chosen goods' card
    const char* goodsNone;           // a group without goods
    const char* groupSearchIn;       // group search form: title before the group
    const char* groupSearchName;     // pattern field label
    const char* groupSearchOptions;  // search kind label
    const char* groupSearchByCode;   // kinds
    const char* groupSearchByName;
    const char* groupSearchWhole;
    const char* promotionsBox;   // title of the promotions box
    const char* searchResults;   // search result page title
    const char* searchNotFound;  // the search found nothing
    // --- end of catalogue ---
    // --- goods card, adding to the basket, stock warning ---
    const char* cardNumber;  // card rows: captions
    const char* cardDelivery;
    const char* cardPayment;
    const char* cardStock;         // caption of the stock row
    const char* stockOverOrdered;  // stock texts: orders exceed the stock
    const char* stockNone;         // nothing in stock
    const char* stockAvailable;    // short text: available
    const char* cardMoreInfo;      // caption of the link row
    const char* cardQuantity;      // quantity field caption
    const char* cardPut;           // the basket button
    const char* cardPriceInfo;     // mail button of catalogue-only shops and prices on request
    const char* tooMany;           // an addition at or over MAXTOWKOSZ
    const char* stockWarnIn;       // stock warning: the words around its numbers
    const char* stockWarnOrdered;
    const char* stockWarnYou;
    const char* stockWarnPieces;
    const char* stockWarnRefused;
    // --- basket page ---
    const char* basketTitle;        // basket page title
    const char* basketCancelTitle;  // its title in the cancelling view
    const char* basketNo;           // column heads
    const char* basketName;
    const char* basketQuantity;
    const char* basketCancel;
    const char* basketUnitPrice;
    const char* basketPrice;
    const char* basketVat;
    const char* basketTransport;
    const char* sumNet;  // summary rows
    const char* sumClub;
    const char* sumDiscount;
    const char* sumAfter;
    const char* sumTotal;
    const char* basketNewList;  // basket buttons (protocol: ankietaKtora compares them)
    const char* basketForFirm;
    const char* basketForPerson;
    const char* basketCancelItem;
    // --- order forms ---
    const char* formCancel;      // order forms: the button back to the shop
    const char* formPersonName;  // name field: person / firm
    const char* formFirmName;
    const char* formAddress;  // address heading and fields
    const char* formStreet;
    const char* formNumber;
    const char* formCity;
    const char* formCode;
    const char* formPhone;
    const char* formEmail;
    const char* formCard;  // card fields
    const char* formCardType;
    const char* formCardNumber;
    const char* formCardExpiry;
    const char* formDocument;  // firm's document choice and tax number
    const char* formInvoice;
    const char* formBill;
    const char* formNip;
    const char* formCommitment;  // the warning above the confirm button
    const char* formConfirm;     // confirm and reset buttons
    const char* formReset;
    const char* formClubTitle;  // title of the club member's short form
    // --- end of basket ---
    // --- order submission, its mails and the printable order form ---
    const char* orderNotFilled;    // a required field left empty (or a bad e-mail)
    const char* orderBadNip;       // a negative tax-number group with a VAT request
    const char* orderThanks;       // thanks page; also the customer mail's last line
    const char* orderVatQuestion;  // the printout question after a VAT request
    const char* orderKindPerson;   // kind texts: mail, log, record
    const char* orderKindFirm;
    const char* orderConfirm;  // the customer mail's first words
    const char* mailNo;        // mail line labels; the leaders are the same in both editions
    const char* mailName;
    const char* mailQuantity;
    const char* mailPrice;
    const char* mailVat;
    const char* mailFirm;
    const char* mailDelivery;
    const char* mailTransport;
    const char* mailPayment;
    const char* mailClub;  // total lines
    const char* mailDiscount;
    const char* mailSum;
    const char* mailTotal;
    const char* mailDocumentBill;  // the person's document line, whole
    const char* mailDocument;      // the firm's, before ": " and the kind chosen
    const char* mailCustomer;      // customer block
    const char* mailAddress;
    const char* mailStreet;
    const char* mailPhone;
    const char* mailEmailNote;
    const char* printTitle;  // printable order form
    const char* printHeading;
    const char* printSum;
    const char* printDeclare;
    const char* printPlace;
    const char* printSignature;
    const char* printAuthorize;
    const char* printWithout;
    const char* printFax;
    const char* printNext;  // its button
    // --- end of orders ---
    // --- customer club: login, member page, password change, sign-up ---
    const char* clubLoginTitle;   // title of the login box
    const char* clubUser;         // login name field label
    const char* clubPassword;     // password field label
    const char* clubBadPassword;  // refused login or old password
    const char* clubMemberTitle;  // title of the member page's box
    const char* clubEnter;        // member page buttons (protocol: klubKlientaEvent)
    const char* clubChange;       // also the title of the password-change box
    const char* clubOldPassword;  // password-change field labels
    const char* clubNewPassword;
    const char* clubRetype;
    const char* clubNotFilled;      // a required field left empty
    const char* clubRetypeDiffers;  // new password and its copy differ
    const char* clubBadData;        // no member of that login
    const char* clubChanged;        // the password was stored
    const char* clubTypeTitle;      // sign-up type page title
    const char* clubTypeFirm;       // sign-up type buttons (protocol: ankietaKtoraKlub)
    const char* clubTypePerson;
    const char* clubFormTitle;   // sign-up form title
    const char* clubSend;        // sign-up form's submit button
    const char* clubSubject;     // subject of the sign-up mail
    const char* clubBadNip;      // a negative part of the tax number
    const char* clubMailPerson;  // sign-up mail and log: heading of a person
    const char* clubMailFirm;    // heading of a firm
    const char* clubMailStreet;  // before the street
    const char* clubMailPhone;   // before the phone
    const char* clubMailEmail;   // before the e-mail address
    const char* clubMailNip;     // before the tax number
    const char* clubThanks;      // the sign-up was sent
    // --- end of customer club ---
};

inline constexpr PageTexts texts_pl = {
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
    .error =
        "B\xB3\xB1"
        "d",
    .yes = "Tak",
    .no = "Nie",
    .language = "J\xEAzyk",
    .languagePicture = "lang2.gif",
    .languageAlt = "Towary",
    .aboutTitle = "Informacja o programie",
    .aboutProduct = "Velnora ",
    .welcome = "Zapraszamy",
    .ioError =
        "B\xB3\xB1"
        "d IO!!! Spr\xF3"
        "buj jeszcze raz.",
    .goodsTabNowAlt = "Towary",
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
    .goodsNone =
        "Bran\xBF"
        "a nie posiada towar\xF3w.",
    .groupSearchIn = "Wyszukiwanie towaru w",
    .groupSearchName = "Nazwa szukanego towaru",
    .groupSearchOptions = "Opcje szukania",
    .groupSearchByCode = "tylko po kodzie towaru",
    .groupSearchByName = "tylko po nazwie towaru",
    .groupSearchWhole =
        "w ca\xB3"
        "ej bazie",
    .promotionsBox = "Promocje",
    .searchResults = "Wynik wyszukiwania:",
    .searchNotFound = "Towar nie zosta\xB3 znaleziony.",
    // --- end of catalogue ---
    // --- goods card, adding to the basket, stock warning ---
    .cardNumber = "Numer:",
    .cardDelivery =
        "Spos\xF3"
        "b dostarczenia:",
    .cardPayment =
        "Spos\xF3"
        "b p\xB3"
        "atno\xB6"
        "ci:",
    .cardStock = "Stan w magazynie",
    .stockOverOrdered = "Ilo\xB6\xE6 z\xB3o\xBFonych zam\xF3wie\xF1 przekracza stan w magazynie",
    .stockNone = "Chwilowy brak towaru w magazynie",
    .stockAvailable = "Towar jest dost\xEApny",
    .cardMoreInfo = "Dodatkowe informacje:",
    .cardQuantity = "Zamawiana ilo\xB6\xE6:",
    .cardPut = "W\xB3\xF3\xBF do koszyka",
    .cardPriceInfo = "Info o cenie",
    .tooMany =
        "Za du\xBF"
        "a ilo\xB6\xE6 zamawianych towar\xF3w.",
    .stockWarnIn = "W magazynie",
    .stockWarnOrdered = "sztuk, ju\xBF z\xB3o\xBFonych zam\xF3wie\xF1",
    .stockWarnYou = "Pa\xF1stwo zam\xF3wili",
    .stockWarnPieces = "sztuk. ",
    .stockWarnRefused =
        "Cz\xEA\xB6\xE6 zam\xF3wienia mo\xBF"
        "e nie zosta\xE6 zrealizowana!",
    // --- basket page ---
    .basketTitle = "Lista zam\xF3wionych towar\xF3w",
    .basketCancelTitle = "Rezygnacja z zam\xF3wionego towaru",
    .basketNo = "Nr.",
    .basketName = "Nazwa towaru",
    .basketQuantity = "Ilo\xB6\xE6",
    .basketCancel = "Rezygnacja",
    .basketUnitPrice = "Cena jednostkowa",
    .basketPrice = "Cena",
    .basketVat = "VAT",
    .basketTransport = "Koszty transportu",
    .sumNet = "Suma:",
    .sumClub = "Rabat dla klienta klubowego:",
    .sumDiscount = "Rabat od kwoty zakupu:",
    .sumAfter = "Suma - rabat:",
    .sumTotal = "Suma ca\xB3kowita",
    .basketNewList = "Nowa lista zam\xF3wie\xF1",
    .basketForFirm = "Zam\xF3wienie dla firm",
    .basketForPerson = "Zam\xF3wienie dla os. prywatnej",
    .basketCancelItem = "Rezygnacja z towaru",
    // --- order forms ---
    .formCancel = "Anuluj",
    .formPersonName = "Imi\xEA i nazwisko",
    .formFirmName = "Nazwa firmy",
    .formAddress = "Adres",
    .formStreet = "Ulica",
    .formNumber = "Nr",
    .formCity = "Miasto",
    .formCode = "Kod",
    .formPhone = "Telefon, faks",
    .formEmail = "E-mail",
    .formCard = "Karta kredytowa:",
    .formCardType = "Typ:",
    .formCardNumber = "Numer karty:",
    .formCardExpiry = "Data waznosci:",
    .formDocument = "Dokument",
    .formInvoice = "Faktura VAT",
    .formBill = "Rachunek uproszczony",
    .formNip = "Numer NIP",
    .formCommitment =
        "Naci\xB6ni\xEA"
        "cie klawisza potwierdza zakup i jest traktowane jako zobowi\xB1zanie finansowe!!!",
    .formConfirm = "Potwierd\xBC zakup towaru",
    .formReset = "Wyczy\xB6\xE6",
    .formClubTitle = "Uproszczona procedura zamawiania dla klienta klubowego",
    // --- end of basket ---
    // --- order submission, its mails and the printable order form ---
    .orderNotFilled = "Nie wype\xB3nili Pa\xF1stwo ankiety",
    .orderBadNip = "Z\xB3y format nr. NIP",
    .orderThanks = "Dzi\xEAkujemy!!!",
    .orderVatQuestion =
        "Zgodnie z ustaw\xB1, je\xBF"
        "eli chc\xB1 Pa\xF1stwo otrzyma\xE6 faktur\xEA VAT, "
        "nale\xBFy wys\xB3"
        "a\xE6 dostawcy podpisane zam\xF3wienie ze zgod\xB1 na "
        "wystawienie faktury VAT bez podpisu. Osobne zam\xF3wienie musi by\xE6 dla "
        "ka\xBF"
        "dego dostawcy. Czy przygotowa\xE6 zam\xF3wienia do wydruku?",
    .orderKindPerson = "osoba fizyczna     ",
    .orderKindFirm = "firma     ",
    .orderConfirm =
        "Potwierdzamy przyj\xEA"
        "cie poni\xBFszego zam\xF3wienia,",
    .mailNo = "Nr",
    .mailName = "Nazwa",
    .mailQuantity = "Ilo\xB6\xE6",
    .mailPrice = "Cena (1szt. bez VAT)",
    .mailVat = "VAT (1szt.)",
    .mailFirm = "Nazwa firmy",
    .mailDelivery =
        "Spos\xF3"
        "b transportu",
    .mailTransport = "Koszty transportu (1szt. bez VAT)",
    .mailPayment =
        "Spos\xF3"
        "b p\xB3"
        "atno\xB6"
        "ci",
    .mailClub = "Rabat dla klienta klubowego",
    .mailDiscount = "Rabat od kwoty zakupu",
    .mailSum = "Suma",
    .mailTotal = "Suma ca\xB3kowita",
    .mailDocumentBill = "Dokument do wystawienia: rachunek uproszczony",
    .mailDocument = "Dokument do wystawienia",
    .mailCustomer = "KLIENT",
    .mailAddress = "Adres",
    .mailStreet = "ul.",
    .mailPhone = "Telefon",
    .mailEmailNote =
        "(podany adres e-mail mo\xBF"
        "e by\xE6 z\xB3y)",
    .printTitle = "Zam\xF3wienie",
    .printHeading = "Zam\xF3wienie dla firmy (faktura VAT)",
    .printSum = "Suma",
    .printDeclare =
        "O\xB6wiadczam, \xBF"
        "e zamawiam powy\xBFsze towary w Velnora.",
    .printPlace = "Brzelnik, dnia",
    .printSignature = "Podpis",
    .printAuthorize =
        "O\xB6wiadczam, \xBF"
        "e upowa\xBFniam",
    .printWithout = "do wystawienia faktury VAT/rachunku bez podpisu.",
    .printFax =
        "Prosz\xEA wydrukowa\xE6 zam\xF3wienie i wys\xB3"
        "a\xE6 faxem na numer:",
    .printNext = "Nast\xEApne zam\xF3wienie",
    // --- end of orders ---
    // --- customer club ---
    .clubLoginTitle = "Wype\xB3nij",
    .clubUser = "Nazwa",
    .clubPassword = "Has\xB3o",
    .clubBadPassword =
        "B\xB3\xEA"
        "dne has\xB3o!!!",
    .clubMemberTitle = "Has\xB3o poprawne",
    .clubEnter =
        "Wej\xB6"
        "cie",
    .clubChange =
        "Zmiana has\xB3"
        "a",
    .clubOldPassword = "Stare has\xB3o",
    .clubNewPassword = "Nowe has\xB3o",
    .clubRetype =
        "Kopia has\xB3"
        "a",
    .clubNotFilled = "Nie wype\xB3nili Pa\xF1stwo ankiety",
    .clubRetypeDiffers =
        "Kopia has\xB3"
        "a r\xF3\xBFna od nowego has\xB3"
        "a",
    .clubBadData =
        "B\xB3\xEA"
        "dne dane",
    .clubChanged = "Has\xB3o zosta\xB3o zmienione",
    .clubTypeTitle = "Wyb\xF3r typu klienta klubowego",
    .clubTypeFirm = "       firma        ",
    .clubTypePerson = "osoba prywatna",
    .clubFormTitle = "Ankieta zapisu do klubu klienta",
    .clubSend = "Wy\xB6lij",
    .clubSubject = "Zapis do klubu",
    .clubBadNip = "Z\xB3y format nr. NIP",
    .clubMailPerson = "zapis do klubu klienta os. prywatnej",
    .clubMailFirm = "zapis do klubu klienta firmy",
    .clubMailStreet = "ul.",
    .clubMailPhone = "Telefon",
    .clubMailEmail = "E-Mail",
    .clubMailNip = "NIP",
    .clubThanks = "Dzi\xEAkujemy!!! Has\xB3o klubowe otrzymaj\xB1 Pa\xF1stwo poczt\xB1.",
    // --- end of customer club ---
};

inline constexpr PageTexts texts_en = {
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
    .goodsTabNowAlt = "Towary",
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
    .searchResults = "Query results:",
    .searchNotFound = "Matching article has been not found",
    // --- end of catalogue ---
    // --- goods card, adding to the basket, stock warning ---
    .cardNumber = "No.:",
    .cardDelivery = "Delivery type:",
    .cardPayment = "Payment type:",
    .cardStock = "Stock",
    .stockOverOrdered = "There are more ordered articles than on stock",
    .stockNone = "Article is temporary unavailable",
    .stockAvailable = "Article is available",
    .cardMoreInfo = "Additional info:",
    .cardQuantity = "Quantity:",
    .cardPut = "Select",
    .cardPriceInfo = "Info about price",
    .tooMany = "Too many articles has been ordered",
    .stockWarnIn = "There are",
    .stockWarnOrdered = "on stock, already ordered ",
    .stockWarnYou = "You have ordered",
    .stockWarnPieces = "articles. ",
    .stockWarnRefused = "Our order might be refused!",
    // --- basket page ---
    .basketTitle = "Articles beeing ordered",
    .basketCancelTitle = "Cancellation ",
    .basketNo = "No.",
    .basketName = "Article name",
    .basketQuantity = "Quantity",
    .basketCancel = "Cancellation",
    .basketUnitPrice = "One item price",
    .basketPrice = "Price",
    .basketVat = "VAT",
    .basketTransport = "Transport costs",
    .sumNet = "Sum:",
    .sumClub = "Special client discount:",
    .sumDiscount = "Summary discount:",
    .sumAfter = "Total - discount:",
    .sumTotal = "Total",
    .basketNewList = "New order list",
    .basketForFirm = "Order for company",
    .basketForPerson = "Order for person",
    .basketCancelItem = "Cancel item order",
    // --- order forms ---
    .formCancel = "Cancel",
    .formPersonName = "first name and name",
    .formFirmName = "Company",
    .formAddress = "Address",
    .formStreet = "Street",
    .formNumber = "No.",
    .formCity = "City",
    .formCode = "Code",
    .formPhone = "Phone, fax",
    .formEmail = "E-mail",
    .formCard = "Credit card:",
    .formCardType = "Type:",
    .formCardNumber = "Card's number:",
    .formCardExpiry = "Expiration date:",
    .formDocument = "Document",
    .formInvoice = "VAT ivoice",
    .formBill = "bill",
    .formNip = "NIP number",
    .formCommitment = "Pressing button makes financial commitment",
    .formConfirm = "Accept buying articles",
    .formReset = "Reset",
    .formClubTitle = "Special customer - easy buying procedure",
    // --- end of basket ---
    // --- order submission, its mails and the printable order form ---
    .orderNotFilled = "Questioner has not been filled properly",
    .orderBadNip = "Incorrect NIP format",
    .orderThanks = "Thank you !!!",
    .orderVatQuestion =
        "According to law, if You wish to receive VAT invoice, please submnit signed "
        "authorization with containing approval to VAT invoice with no signature",
    .orderKindPerson = "person    ",
    .orderKindFirm = "company     ",
    .orderConfirm = "We confirm receiving Your order",
    .mailNo = "No.",
    .mailName = "Name",
    .mailQuantity = "Quantity",
    .mailPrice = "Price (1 one item VAT, not include)",
    .mailVat = "VAT (1 one item)",
    .mailFirm = "Company",
    .mailDelivery = "Delivery type",
    .mailTransport = "Transport costs (1 one item, VAT not include)",
    .mailPayment = "Payment type",
    .mailClub = "Special client discount",
    .mailDiscount = "Summary discount:",
    .mailSum = "Sum",
    .mailTotal = "Sum",
    .mailDocumentBill = "Order document type: bill",
    .mailDocument = "Order document type",
    .mailCustomer = "CUSTOMER",
    .mailAddress = "Address",
    .mailStreet = "street",
    .mailPhone = "Phone",
    .mailEmailNote = "(entered mail address might be incorrect)",
    .printTitle = "Order",
    .printHeading = "Company order (VAT invoice)",
    .printSum = "Sum",
    .printDeclare = "I declare that I wish to order articles listed above in Velnora.",
    .printPlace = "Date",
    .printSignature = "Signature",
    .printAuthorize = "I declare that I authorize",
    .printWithout = "you to make VAT invoice/bill with no signature.",
    .printFax = "Please print order and send by fax to number:",
    .printNext = "Next order",
    // --- end of orders ---
    // --- customer club ---
    .clubLoginTitle = "Enter password",
    .clubUser = "User",
    .clubPassword = "Password",
    .clubBadPassword = "Bad password!!!",
    .clubMemberTitle = "Correct password",
    .clubEnter = "Enter",
    .clubChange = "Change password",
    .clubOldPassword = "Old password",
    .clubNewPassword = "New password",
    .clubRetype = "Retype password",
    .clubNotFilled = "Questioner has not been filled properly",
    .clubRetypeDiffers = "Retyped password does not match new one",
    .clubBadData = "Bad user identification data",
    .clubChanged = "Password has been changed successfully",
    .clubTypeTitle = "Customer type choice",
    .clubTypeFirm = "       company        ",
    .clubTypePerson = "       person         ",
    .clubFormTitle = "Customer club form",
    .clubSend = "Send",
    .clubSubject = "Special customer",
    .clubBadNip = "Incorrect NIP format",
    .clubMailPerson = "registration to special customer person",
    .clubMailFirm = "registration to special customer company",
    .clubMailStreet = "street",
    .clubMailPhone = "Phone",
    .clubMailEmail = "E-Mail",
    .clubMailNip = "NIP",
    .clubThanks = "Thank you!!! Special customer password will be send by mail",
    // --- end of customer club ---
};

// texts - the set of the edition this code is built for.
inline constexpr const PageTexts& texts = velnora::kEnglish ? texts_en : texts_pl;
