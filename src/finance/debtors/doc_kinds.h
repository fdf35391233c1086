// The kinds of documents in the money-movement lists (the expected cash flow's detail and the
// partner's account card): a two-character code, the group ("F" supplier invoice, "S" sales
// invoice, "T" delivery note, "V" expected item, "B" bank document, " S" a contract held as a
// customer order, "OS" the total line) and the direction of the money ("+" in, "-" out).
// The three routines are registered under their names; BIZNEV as pure.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// BIZNEV(cKind): the name of the kind in the current language: "F-", "F+", "S+", "S-", "T+",
// "T-" by name, "OS" the total caption (cOsszesen); every other code, an empty one and one
// shorter than the names' codes included, 12 blanks. A code matches when it begins with the
// listed one.
std::string BIZNEV(const rt::Value& kind);

// VBIZDISP(cNumber, cKind): the document of a list line opened for viewing (mode 4) by the
// first matching kind: "F" the incoming supply (numeric number), "S" the sales invoice, "T" the
// delivery note, "V" the expected item (numeric), " S" the customer order ("RendFKarb"),
// anything else the bank document (numeric). A form that is not in this edition says so. The
// work area selected before the call is selected again.
void VBIZDISP(const rt::Value& number, const rt::Value& kind);

// VNINCSADAT(): the message of a line or cell without detail ("Az adott sorban nincs részletező
// adat !").
void VNINCSADAT();

}  // namespace vab::finance::debtors
