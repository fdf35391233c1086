// A customer's invoices with their payment state and the unpaid share, shown from the partner
// list or when an order is taken; in limit mode a warning when the debt reaches the customer's
// credit limit. It never refuses anything.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::agents {

// One listed invoice.
struct DebtRow {
  rt::Value number, invoiceDate, performed, due, payment;
  double value = 0;
  std::string paidText;
  bool paid = false;
};

// VEVENG(lAGet, nMode, xCurrent, xLimit): always true.
bool VEVENG(const rt::Value& first, const rt::Value& second, const rt::Value& third, const rt::Value& fourth);

// The title of the list: short name, turnover, paid total and the unpaid share.
std::string debtTitle(const std::string& shortName, double turnover, double paid);

// The rows the last call listed (tests).
std::vector<DebtRow> lastDebtRows();

}  // namespace vab::agents
