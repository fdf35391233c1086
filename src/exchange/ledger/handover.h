// KONTATAD: the sales invoices of a period handed to the accounting program as two fixed-width
// text files in the data directory, "PV" + yymmdd + ".TXT" (one posting line per invoice and VAT
// code) and "PU" + yymmdd + ".TXT" (one line per partner the accounting program does not know
// yet), then every invoice handed over stamped in SZBANK so that a later run skips it. FKPART
// maps each partner to its code in the accounting program.
//
// The order of a run keeps the invoices safe: both files are written whole (a temporary file
// renamed over the day's file, which keeps the lines of an earlier run of the same day) before
// FKPART learns the new partners and before any invoice is stamped; each stamp is written under
// the header's record lock after the stamp has been read again. Only one hand-over runs at a
// time over a data directory. An invoice that cannot be handed over whole (a VAT code outside
// the handed codes, a code or rate too wide for its field) is neither written nor stamped, and
// is named at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::ledger {

// The figures of one posting line.
struct PostingFigures {
  std::string invoice;  // SZAMLSZAM
  double partner = 0;   // the partner's code in the accounting program
  rt::Date performed, issued, due;
  std::string currency;  // a foreign-currency invoice's currency code, else empty
  double rate = 0;       // its exchange rate, else 0
  std::string vatCode;
  double net = 0, vat = 0;  // in forints
  std::string revenueAccount;
};

// The posting line with its CR LF (UTF-8; the file holds it in the stored code page). Dates in
// the task's date format. Nothing when the partner code or the rate does not fit its field.
std::optional<std::string> postingLine(const PostingFigures& f);

// The figures of one partner line; a partner missing from the partner table has empty texts.
struct PartnerFigures {
  double code = 0;
  std::string name, shortName, address, paymentMode, customerAccount, supplierAccount;
};

// The partner line with its CR LF; nothing when the code does not fit five digits.
std::optional<std::string> partnerLine(const PartnerFigures& f);

// The lines of an address: "|" breaks a line, and a line longer than 79 characters goes on in
// the next.
std::vector<std::string> addressLines(std::string_view address);

// The descriptor of the partner mapping table FKPART (the file must exist; it is not created).
rt::Value fkpartDescriptor();

// FKPARTGYUJT: the partner's code in the accounting program (its FKPART code when it has one,
// else its own code, which is then added once to `collected`; codes 0 and 1 never are).
double FKPARTGYUJT(double code, std::vector<double>& collected);
// FKPARTUPDT: records the partner in FKPART as known to the accounting program under its own
// code (a row with a code keeps it).
void FKPARTUPDT(double code);

void KONTATAD();

}  // namespace vab::ledger
