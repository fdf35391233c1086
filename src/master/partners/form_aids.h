// Small aids of the partner screens: address captions, the payer check, the postal-code check,
// the longer address lines, contract documents, and one partner's orders and offers.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::partners {

// Caption of address component 1-5 in the user's language; " *" after 1-3 under BUSUT.
std::string CIMFEJ(int n);
// VALID of the payer code: empty, or an existing partner (picker by name); the partner table
// stays on the record the form edits.
bool V_PARTNK();
// The picker columns of a partner-code entry: name and address under ZAFATLINE, else 1-7.
rt::Value partnerPickColumns();
// VALID of a postal code at aGet[n]: a Hungarian one is four digits from 1000.
bool IRSZELLN(const rt::Value& n);
// Longer address lines ("PCIMHNOV.TXT" or the firms that use them); `length` receives the
// marker's figure (1-25) when it gives one. Worked out once per run.
bool CIMHNOVEL(rt::Value* length = nullptr);
// A contract template "wszerz*.doc" is in the data directory (once per run).
bool VANSZERZ();
// VALID of a contract's document entry aGet[n]: a name given, one chosen, or left empty on "I".
bool DOCBEVALASZT(const rt::Value& n);
// Opens an existing document (.doc .docx .odt .pdf .xls .xlsx .ods) with the desktop's handler;
// anything else is said.
void DOKUDISP(const rt::Value& fileName);
// One partner's orders and offers: a choice when both exist.
void RENDAJLIST(const rt::Value& partnerCode);
// The list of one partner's orders, or offers with `offers`.
void RENDAJLIST1(const rt::Value& partnerCode, bool offers = false);

namespace form_aids_detail {
// Forgets the once-per-run answers.
void resetForTests();
}  // namespace form_aids_detail

}  // namespace vab::partners
