// The check of the article code field of document lines: an article code or a barcode in its
// place, the article picker for an empty field or a refused code confirmed again, the name
// beside the field, the VAT code and unit price of the line, the supplier of the line, and the
// articles one installation may not use.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

bool AGKODELL(rt::Args a);
// The VAT code of the article on the current record of the article table for this document.
rt::Value AFAKERES(const rt::Value& vatPos, const rt::Value& domestic = {});
// The active field's value taken as a barcode: the article code written back into the field.
rt::Value VONALKOD();
// The article code of a barcode; A_KULCS when none has it.
rt::Value VKKERES(const rt::Value& barcode);
// The suppliers that delivered the article, in order of first delivery; {0} when none.
rt::Value SZALLGYUJT(const rt::Value& article);
// True (after telling the user) when this installation may not use the article in the field.
bool SZERELT();

namespace article_check_detail {
// Forgets every thread's check memory (tests).
void reset();
}  // namespace article_check_detail

}  // namespace vab::lookup
