// The sent-mail log RMAIL: one row per mail the mail form handed over (MAILADMIN), the address
// picker of the mail form's contact field (PUKERES), the browse of the whole log (MAILLST) and
// the selective list through the criteria window (MAILLEV with MAILLEV2).
#pragma once

#include "platform/rt/value.h"

namespace vab::mail {

// The log's descriptor (the PUBLIC RMail); with `create`, a data directory without the log gets
// it made from the table catalogue at its first mail. NIL when there is none.
rt::Value mailLog(bool create);

// Appends the row of a sent mail: partner, the form's contact (aGet[8]) and address (aGet[3]),
// date, time, document and order number.
void MAILADMIN(const rt::Value& partner, const rt::Value& document, const rt::Value& number);
// The VALID of the mail form's contact field: offers the partner's earlier contacts from the
// log (newest first, each contact and address once, at most 51 rows looked at), else the
// partner's own e-mail address. Always .T..
bool PUKERES(const rt::Value& partner);
void MAILLST();
rt::Value MAILLEV2(const rt::Value& mode);
void MAILLEV();

}  // namespace vab::mail
