// The small WHEN and VALID conditions of document header forms: the site field, the number drawn
// again when a new document's performance date changes, the invoice-date limit of users without
// full rights; and three switches: article code first in the order-line intake, the payment mode
// of production contracts, and the stock-keeping flag of the current article.
#pragma once

#include <vector>

#include "platform/rt/seam.h"
#include "platform/rt/value.h"

namespace vab::sales::lines {

bool TELEPJO();
// Whether the site field may be edited at this workstation's site.
bool CEGTPHELL();
// SZLASZGEN's ten arguments: the number drawn again for a new document, or when the active entry
// was changed, on the header table of the current document kind. Always true.
bool SZLASZGEN1(std::vector<rt::Value> args);
// What the invoice header draws its number through: SZLASZGEN1, or a stand-in.
rt::Seam<bool(std::vector<rt::Value>)>& documentNumber();
// The invoice date: the general date check, and for a user below right level 9 only yesterday
// to tomorrow.
bool DATELLS(const rt::Value& date);
// "ACIKKSOR.TXT" (kept for the run).
bool CIKKSOR();
// The payment mode of production contracts ("TERMFMOD.TXT" in the data directory, kept).
bool TERMFIZMOD(const rt::Value& code);
// Field 18 of the article table's current record is not empty.
bool FEMIRARMOD();

namespace header_checks_detail {
void forgetSwitches();
}  // namespace header_checks_detail

}  // namespace vab::sales::lines
