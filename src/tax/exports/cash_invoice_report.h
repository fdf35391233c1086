// The cash-invoice turnover report (form PTGSZLAH, version 5.0): the sales invoices paid in cash
// of a period or of a range of invoice numbers, one form page per invoice date, written as the
// form-filling program's import file "KPSzlaJel<today>.xml" with the name and address lists
// "KPNEVEK.TXT" and "KPCIMEK.TXT" beside it.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tax::exports::cash_report {

// The limits of the report as the period dialog returns them: [1]/[2] the invoice dates (date
// mode when [1] is not empty), [3]/[4] the invoice numbers (10-character texts).
struct ReportPeriod {
  rt::Date first;        // [1]
  rt::Date last;         // [2]
  std::string firstNo;   // [3]
  std::string lastNo;    // [4]
};

// One cash invoice of the report.
struct CashInvoiceRow {
  std::string number;              // [1] invoice number (header field 1)
  rt::Date date;                   // [2] invoice date (header field 3)
  std::vector<std::string> buyer;  // [3] {name, tax number, address[, country, EU number, group number]}
  double value = 0;                // [4] gross total, signed by the kind
  int kind = 0;                    // [5] 0 ordinary, 1 corrective, 2 storno
  rt::Date date2;                  // [6] the invoice date again
  std::string referenced;          // [7] a corrective invoice's referenced number, else ""
  std::string currency;            // [8] "HUF" or the header's foreign currency
  rt::Value customer;              // [9] customer code (header field 5)
  std::string country;             // [10] the buyer's country code of the domestic test
};

// The issuing firm: the fields of the report's issuer, assembled as the tax-audit export does.
struct IssuerData {
  std::string name;       // [1] ready for an element (RTRIMW)
  std::string address;    // [2] the seat's address text
  std::string taxNumber;  // [3] right-aligned in 11 places
  std::string phone;      // [4] ready for an element (RTRIMW)
  std::vector<std::string> soleTrader;  // [5], [6] from "EV_IGSZ.TXT" when it provides them
};

// The four text blocks of the form file, with their placeholder words (lines end in CR LF).
std::string KPSZLAHEADER();
std::string KPSZLAFEJ();
std::string KPSZLADAT();
std::string KPSZLATET();

// The whole form file of the rows (`sideNames`/`sideAddresses` receive the two lists in UTF-8).
// `seat`: {postcode, town, street name, house number, street type}, town, street name and type
// ready for an element.
std::string cashReportText(const ReportPeriod& period, const IssuerData& issuer, const std::vector<std::string>& seat,
                           std::vector<CashInvoiceRow> rows, std::string* sideNames = nullptr,
                           std::string* sideAddresses = nullptr);

// KPSZLAXML: the form file written where the save dialog says (the data directory when it is
// cancelled) and the two lists into the data directory, each through a temporary file; a file
// that cannot be written is reported. True when everything was written.
bool KPSZLAXML(const ReportPeriod& period, const IssuerData& issuer, const std::vector<std::string>& seat,
               std::vector<CashInvoiceRow> rows);

// KPSZLAGYUJT: the cash invoices of the period (date mode) or the number range; in number mode
// the period's dates become the earliest and latest invoice dates collected (today + 30 days and
// 2010.01.01 when there is none).
std::vector<CashInvoiceRow> KPSZLAGYUJT(ReportPeriod& period);

// The issuer and its seat address parts from the firm table, else site 1; false when neither
// can be read.
bool reportIssuer(IssuerData& issuer, std::vector<std::string>& seat);

// KPSZLAJEL: the menu's report run. True when a file was written.
bool KPSZLAJEL();

}  // namespace vab::tax::exports::cash_report
