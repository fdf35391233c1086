// The data report of the cash-paid sales invoices of a period (form PTGSZLAH, version 2.0): one
// XML file for the tax authority's form-filling program, with the taxpayer's page A and the
// invoice pages B of at most 30 invoices each, and the start of that program's import of it.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::vat {

// One reported invoice, in the order the pages list them.
struct InvoiceReportRow {
  std::string number;        // [1] invoice number, blanks removed on both sides
  rt::Date date;             // [2] invoice date
  std::string kind;          // [3] "NOR", "MN", "SZN" ("ESN" taken as "NOR")
  std::string referenced;    // [4] the invoice a corrective or storno invoice refers to, may be ""
  std::string buyerName;     // [5] ready for an element (RTRIMW)
  std::string buyerAddress;  // [6] ready for an element (RTRIMW)
  std::string currency;      // [7] "HUF" for forints
  double gross = 0;          // [8] in the invoice's currency, negative for a plain credit note
};

// The taxpayer's data of the report; name, phone and clerk are ready for an element (RTRIMW).
struct ReportFirmData {
  std::string name;       // [1]
  std::string address;    // [2] the seat's address text
  std::string taxNumber;  // [3] the number right-aligned in 11 places
  std::string phone;      // [4]
  std::string clerk;      // [5]
  std::string second;     // [6] a second address text of two installations
};

// The shop shown on every page B: its name and {postcode, town, street name, house number,
// street type}, all ready for an element.
struct ShopBlock {
  std::string name;
  std::vector<std::string> address;
};

// SZLAJELTET: the mezo lines of every page B: the header blocks of all pages, then the invoice
// lines of all pages. A page holds at most 30 invoices of one invoice date and one fifth
// character of the number. `pages` receives the number of pages written (1 for no rows).
std::string SZLAJELTET(const std::vector<InvoiceReportRow>& rows, int& pages, const ReportFirmData& firm, const ShopBlock& shop);

// SZLAJELENT: asks for the period, collects the cash-paid invoices whose completion date lies in
// it and writes "PTGSZ_<first day>_<last day>.xml"; when ABEVPAR.TXT names the form program,
// offers to start its import of the file. True when the file was written; false on Esc, with no
// invoice to report, or when the file could not be written.
bool SZLAJELENT();

}  // namespace vab::finance::vat
