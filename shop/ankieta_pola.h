// ankieta_pola.h - the customer's data fields that the order forms and the
// club's sign-up forms share.
//
// Interface:
//   polaAnkiety(firm)   the name (a person's or a firm's label), the address
//                       heading with street, number, city and code, the
//                       phone and the e-mail fields, each with its label
//   polaNip()           the tax number's label and its four three-digit
//                       parts "fnip0".."fnip3", then two line breaks
//
// Contract: written to cgiOut in the edition's words (texts.h); the fields
// are empty (a form never shows a value).
#pragma once

// polaAnkiety - the name, address, phone and e-mail fields
void polaAnkiety(bool firm);

// polaNip - the four parts of the tax number
void polaNip();
