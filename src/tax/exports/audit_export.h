// The tax-audit export: the invoices of a period or of a range of invoice numbers collected with
// their buyers, totals, VAT breakdown and lines, and written into the tax authority's audit XML
// file, with the faulty buyers listed beside it.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tax::exports {

// The selection: dates (date mode when `from` is given) or invoice numbers (10-character texts).
// In number mode the collection widens the dates to the collected invoices' own.
struct AuditRange {
  rt::Date from, to;
  std::string firstNo, lastNo;
};

// One entry of an invoice's VAT breakdown; the currency amounts only for a foreign invoice.
struct VatShare {
  double net = 0;
  std::string code;
  double vat = 0, netCur = 0, vatCur = 0;
};

// The buyer: name, tax number (as collected, blanks kept), address text, country, EU tax number,
// group tax number; `values` holds as many as the source gave (three for a cash buyer, four for
// the retail buyer). A retail buyer brings its address already split into five parts.
struct BuyerData {
  std::vector<std::string> values;
  std::vector<std::string> addressParts;  // given: postcode, town, street name, house number, street type
};

struct CollectedInvoice {
  std::string number;
  rt::Date supply;
  BuyerData buyer;
  double net = 0, vat = 0, gross = 0;
  std::vector<VatShare> shares;
  std::string kind;
  rt::Date date;
  std::string corrected;
  rt::Value lines;  // the line collection's arrays
  std::string reverse;
  std::string currency;
  rt::Value customer;
  std::string country;
  rt::Date due;  // empty for retail invoices
};

// The issuing firm: name, address text, tax number (11 characters), telephone, and when the
// sole-trader file gives them the registration number and the sole trader's name.
using IssuerData = std::vector<std::string>;
// postcode, town, street name, house number, street type
using AddressParts = std::vector<std::string>;

// One faulty buyer of the export: customer code, buyer name, "<invoice number> <message>".
struct AuditError {
  std::string customer, name, text;
};

// SZLAHEADER: the XML declaration and the opening tag of the root, each with CR LF.
std::string SZLAHEADER();
// The audit document as SZLAJELXML writes it; the range's numbers are filled from the invoices
// when it has none; `errors` receives the faulty buyers (one per customer code).
std::string auditXmlText(AuditRange& range, const IssuerData& issuer, const AddressParts& address,
                         const std::vector<CollectedInvoice>& invoices, std::vector<AuditError>* errors);
// SZLAJELXML: the document written as "NAVSzlaJel<yyyymmdd>.xml" where the save dialog says
// (the data directory when none is chosen), the error list as "Xmlhiba.txt"; the path written,
// "" when nothing was (the reason told).
std::string SZLAJELXML(AuditRange& range, const IssuerData& issuer, const AddressParts& address,
                       const std::vector<CollectedInvoice>& invoices);

// AFAKODGY is in vat_code_list.h. SZLAGYUJT: the invoices of the range, sales invoices then the
// retail program's; may write "SZLAMOD.TXT".
std::vector<CollectedInvoice> SZLAGYUJT(AuditRange& range);
// The issuing firm from the firm table or the site table, with the sole-trader file; false when
// neither table is there.
bool auditIssuer(IssuerData& issuer, AddressParts& address);
// SZLAJELPRO: collect, assemble the issuer, write the file. Number mode without invoices writes
// nothing and says so.
void SZLAJELPRO(AuditRange range);

// DATBEKERN: the selection asked in a small dialog; false on Esc or "Mégse".
bool DATBEKERN(const std::string& title, AuditRange& range);
// NAVSZLAJEL: the menu entry of the export.
void NAVSZLAJEL();

}  // namespace vab::tax::exports
