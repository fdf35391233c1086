// The article data of a document line: a line keeps only the article code, so its unit, name and
// VAT code are read from the article table in use (the descriptor held in `agtor`, which the
// invoice header may have pointed at the commercial range), with the VAT code adjusted to the
// document's performance date; and the two helpers of the line form's field list.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::lines {

// The descriptor of the article table in use.
rt::Value MELYAGTOR();
// That table's work area in this task; 0 when it is not open.
int ACTAGTOR();
// Field `field` (number or name) of the article named in field 3 of the current record; a VAT
// code field ("AAFA…") comes adjusted to the performance date.
rt::Value AGKIF(const rt::Value& field);
// The same look-up, always adjusted as a VAT code; in view mode while stepping between documents
// the performance date is first taken from the line's own header (`header`: its descriptor).
rt::Value MAGKIF(const rt::Value& field, const rt::Value& nJel, const rt::Value& header);
// Field `field` of the article of the line under entry (aGet[3]): the unit in the user's
// language; for 6 the VAT code of the partner (`domestic`; `altField` the position of AAFAE, 0
// without), at the performance date.
rt::Value TAGKIF(const rt::Value& field, const rt::Value& domestic = {}, const rt::Value& altField = {});
// Recomputes the computed entries `from`..`to` of the line form's field list (all by default)
// into aGet and onto the form's display fields. Always true.
bool KSTETSZAM(const rt::Value& from = {}, const rt::Value& to = {});
// Makes the work area current.
void KSTETFILE(const rt::Value& area);

}  // namespace vab::sales::lines
