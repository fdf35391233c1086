// The VAT code of a document line at its completion date, the reverse charge of listed
// products, the completion date read from a document's remark, and the one-off conversions of
// the article table's VAT codes at a rate change.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance {

// The code valid at the completion date in the caller's `dTeljDat`; "FA" under the reverse charge.
rt::Value AFAELL2006(const rt::Value& code);
// Each single rule of the 2009, 2012 and 2014 changes at `dTeljDat`.
rt::Value AFAELL2009(const rt::Value& code);
rt::Value AFAELL2012(const rt::Value& code);
rt::Value AFAELL2014(const rt::Value& code);
// True when a rate change date lies after `older` and on or before `newer`.
bool AFAVALT2006(const rt::Value& newer, const rt::Value& older);
bool AFAVALT2009(const rt::Value& newer, const rt::Value& older);
bool AFAVALT2012(const rt::Value& newer, const rt::Value& older);
bool AFAVALT2014(const rt::Value& newer, const rt::Value& older);

// The reverse charge: the article is a listed product ("FadoTcs.TXT" groups, else
// "FadoTerm.TXT" articles; groups of 100 and above in one installation).
bool FADOTERM(const rt::Value& article);
// "FA" when the article is a listed product and the caller's customer (`cVevoAdosz`) qualifies.
rt::Value FADOELL(const rt::Value& code, const rt::Value& article);
bool BUSUTP();

// The completion date for the VAT rules from a document's date and its remark.
rt::Value AFADAT(const rt::Value& date, const rt::Value& remark);

// The conversions of the article table at the rate changes, each once per installation.
void CIKK2006();
void CIKK200615();
void CIKK200920();
void CIKK201227();
// The descriptors of the article table's copies made at the changes, when their files exist.
void AGTOR15();
void AGTOR20();
void AGTOR25();

namespace vat_detail {
// The product lists read once a run, forgotten (tests).
void forgetLists();
// Stands in for the copy of the article table (tests): returns false for a copy not made.
void setCopyHook(bool (*hook)(const std::string& from, const std::string& to));
}  // namespace vat_detail

}  // namespace vab::finance
