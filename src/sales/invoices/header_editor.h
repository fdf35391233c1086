// The editor of one invoice or delivery-note header: refuses what the document's state forbids,
// runs the generated header form with its checks, writes the header and runs the follow-on
// (lines, totals, status, printing, cash voucher).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The change kind of a whole document's cancellation from the header editor: its journal is
// finished with the line editor's (SZTETBEFEJ).
inline constexpr const char* kDocumentCancelKind = "SZSTORNO";

// SZAMLAKARB(cBizSzam, nJel, lKeziSzam, lSzall, lTetMod).
bool SZAMLAKARB(const rt::Value& number, int nJel, const rt::Value& keziSzam, const rt::Value& szall,
                const rt::Value& tetMod);

// What the header form is built from (the editor's values the rules read).
struct HeaderFormCtx {
  int nJel = 1;
  bool keziSzam = false;   // the hand-numbered form
  bool delivery = false;   // the delivery-note form
  bool hasDueDate = true;  // a stored document's field 4 (modes 2 to 4)
  rt::Value header;        // the header descriptor (DB_File)
  rt::Value aGet;          // the form values
};

// The header form's field list and positions; sets nFejSor. Adjustments that need the filled
// values (the remark's picture) are applied by finishFields.
struct HeaderForm {
  rt::Value fields;
  rt::Value positions;
  bool rendGyujt = true;
};
HeaderForm buildHeaderForm(const HeaderFormCtx& ctx);
void finishHeaderFields(const HeaderFormCtx& ctx, HeaderForm& form);
// Lays the form out: positions, nFejSor.
void layoutHeaderForm(const HeaderFormCtx& ctx, HeaderForm& form);

// The fields of the header check of an invoice made from delivery notes, with the header form's
// rules; a currency invoice adds its currency and rate. lSzamlaEmpty goes to the site's
// numbering explanation.
rt::Value convertedInvoiceFields(bool currency, bool lSzamlaEmpty);

// The fields of the form that completes a delivery note kept among the invoices into an invoice:
// the note's data shown, the invoice's entered with their checks (an invoice date not before the
// performance date, a due date not before the invoice date nor over 30 days back); with
// `currency` the currency (for a foreign customer, required) and its rate; the number shown last.
rt::Value deliveryNoteInvoiceFields(bool currency);

// "KSZLAPAR.TXT": field names in single or double quotes separated by commas. Empty when the
// text is anything else.
std::vector<std::string> parseFieldNames(std::string_view text);

}  // namespace vab::sales
