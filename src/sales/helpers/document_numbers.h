// Document numbers: the entry picture, a number field as text, the year a number belongs to, the
// customs tariff number of a document line, and site-aware numbering of new document headers.
#pragma once

#include <string>

#include "docstore/numbers.h"
#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales {

// Kept here by their system names for the sales callers.
using docstore::EVELL;

// The entry picture of a document number: ten digit places with four-digit years (lEv2000),
// else eight.
std::string SZLA_PIC();
// Field nField of the current record as text (DATATOSTR).
std::string CAZON(const rt::Value& nField);
// The tariff number (article field nField) of the current invoice line, and of the current
// movement: "" for an empty field number or a document dated up to 1998.12.31.
rt::Value SZTVTSZ(const rt::Value& nField);
rt::Value FORGVTSZ(const rt::Value& nField);

// Numbers a new document header of the table in the current work area (mode 1 only): element
// nElem of aGet receives the next number of the year of dDate and the site cTphKod, in the form
// of number field nField. With the counter table (lKulcsDbf) the number comes from its counter
// (lReserve takes it); else it follows the highest number of that year and site in order nOrder,
// deleted records included, past the numbers open document journals hold. That is the number a
// form shows: the number a document is stored under is drawn by the document write unit under
// the header table's lock (WriteUnit::siteNumbering). The table stays as it was found.
bool SZLASZGENP(const rt::Value& nMode, const rt::Value& aGet, const rt::Value& nElem, const rt::Value& nField,
                const rt::Value& dDate, const rt::Value& nDateField, const rt::Value& nOrder,
                const rt::Value& lReserve);

}  // namespace vab::sales
