// What one run of the debtor list keeps between its selection and its browse.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::debtors::detail {

struct DebtorRun {
  std::string title;      // the list title, with the notice text when only overdue invoices are listed
  std::string sortText;   // GLEVSORT's text of the chosen order
  std::string extension;  // the criteria texts, each after the character 255
  bool automatic = false;
  bool onlyOverdue = false;
  bool withBank = false;       // credit notes and bank items too: the short column list
  bool withReference = false;  // the reference number as first column
  bool withCode = false;       // the caller's code argument given: no reminder keys
  bool interest = false;       // KKAMATIS: the two interest columns
  bool currencyColumns = false;
  bool exportColumn = false;  // the export invoice number before the currency columns
  std::string level;          // cElso
  rt::Value header;           // the sales invoice header descriptor (the task's view of it)
  int headerArea = 0;
  int workArea = 0;
  rt::Value dFelsD;  // the last date of the period (the bank amounts are taken up to it)
  // The notice printing's choices, asked at the first notice and kept for the run.
  rt::Value lKozvNyom, lKKamatIs, lPDF, cSaveDir;
};

// The browse over the selected headers with its columns, keys and the bank work table.
void browseDebtors(DebtorRun& run);

// Header field `n` of the current record of the header area.
rt::Value headerField(int area, int n);

// The key a payment notice groups by: the paying partner's short name followed by the
// partner's code, so that namesakes never share a notice.
std::string partnerKey(int headerArea);

// The header's record number that the work table's current row points to, 0 past the end.
uint32_t rowRecord(int workArea);

}  // namespace vab::finance::debtors::detail
