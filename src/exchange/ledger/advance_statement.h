// The advance payments of the sales invoices: per paying partner the advances invoiced, the
// advances used up by later invoices and the balance ("Előlegek kimutatása"), or one partner's
// advance total as a short text.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::ledger {

// One row of the statement, by its eleven columns.
struct AdvanceStatementRow {
  rt::Value payer;         // 1 paying partner code
  std::string name;        // 2 the partner's short name
  std::string invoice;     // 3 advance invoice number
  rt::Value date;          // 4 its performance date (ten blanks while none)
  double advances = 0;     // 5 advances invoiced
  std::string currency;    // 6
  std::string usedBy;      // 7 number of the invoice that used advances
  rt::Value usedDate;      // 8
  double used = 0;         // 9 advances used
  std::string usedCurrency;  // 10
  double balance = 0;      // 11 = 5 - 9
};

// The statement's rows as shown (partner code empty), sorted by name; with `onlyOpen` the rows
// whose balance is below 1 either way are left out.
std::vector<AdvanceStatementRow> advanceStatement(bool onlyOpen);
// ELOLEGTETOSSZ(partner, onlyOpen): with a partner "ELŐLEG : <total> <currency>" (or "" for a
// total not above 1); without one the statement is shown and "" returned.
std::string ELOLEGTETOSSZ(const rt::Value& partner, const rt::Value& onlyOpen);

}  // namespace vab::ledger
