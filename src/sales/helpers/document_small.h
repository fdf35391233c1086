// Small functions of document printing and lists: the printed tax number, the firm's bank account
// for an invoice, the word of a language code, the payer's envelope and the document currency.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// An 11-digit tax number (hyphens or not) as "99999999-9-99"; other texts as given; "" else.
std::string ADOSZAM(const rt::Value& x);
// The bank account printed on an invoice, chosen from "BANKSZLA.TXT" (asked once per key).
rt::Value BANKVALASZ(const rt::Value& key);
// The word of the language letter that ends the code.
std::string NYELVGEN(const rt::Value& code);
// Prints the envelope of the paying partner of the document (table of DB_File).
void SZBORITPR(const rt::Value& number);
// The currency code of the current header record (field 19), "" without one.
rt::Value SZFDEVNEM();

namespace document_small_detail {
void reset();
}  // namespace document_small_detail

}  // namespace vab::sales
