// Small routines that the document subsystems call, most of them by name from stored texts (index
// keys, form checks) or from code of other subsystems: the stock-handling check of a movement,
// the warehouse right of an order, the order's discount, the partner-name key, the site's
// warehouse, the PDF printer of a letter, the XML text form, a user's name, the EUR rate of
// foreign invoices, the local work drive, and two list helpers (look-up columns of another
// table, the left part of a code).
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::ledger {

// Stock handling switched off for the article in aGet[6]: says so and answers true.
bool KESZLKI();
// The site or warehouse code is allowed to this user (the "LI " installation ties a user below
// level 9 to nRogzRakt); a refusal is said unless `quiet`.
bool ILLSZEMELYELL(const rt::Value& code, const rt::Value& quiet);
// The position of "RFENG" in the current work area (0 without it), and its value there (0 when
// missing or empty).
int RFENGPOS();
double RF_ENG();
// The partner-name key: the collation form of the first n characters of the partner's name; n
// is fixed on the first call (PNEVILEN.TXT through PNEVILEN, else 5).
std::string PNK(const rt::Value& partner);
// This site's warehouse (RAKTKOD.TXT in the data directory), 0 = all; kept for the run.
double TP_K_RAK();
// Asks printer or PDF; on "P" the first installed printer whose name holds "PDF" becomes the
// graphic printer (SMPRTIP_G) and the answer is true.
bool BUSUTPDF();
// Text to UTF-8 for XML: the letters of the code-page pair list as they are, the five XML
// characters escaped, characters XML 1.0 cannot hold left out; with `drop`, also every other
// character above code 122.
std::string TO_WIN2M(std::string_view text, bool drop);
// The name of the user with this code in the user-rights table, "" when none.
std::string ILLDOLGNEV(const rt::Value& code);
// The EUR rate of foreign invoices (SZKDEVSZ.TXT, else asked); kept for the run.
double SZEURSZORZ();
// SZLOKWRK.TXT on the path list; when true the work drive (RVAB, else "V") goes into `drive`.
bool LOCALWORK(rt::Value& drive);

// A copy of the column list with a look-up column {descriptor of `tableName`, key field, spec}
// for each spec that the list passed in does not hold already.
rt::Value TOMBSUM2S(const rt::Value& columns, const rt::Value& specs, const rt::Value& tableName, const rt::Value& keyField);
// The first `length` characters of the text (all of it when shorter).
std::string RIFOCIKKR(std::string_view text, double length);

namespace helpers_detail {
// Forgets the values kept for the run (tests only).
void reset();
}  // namespace helpers_detail

}  // namespace vab::ledger
