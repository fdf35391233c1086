// Texts come from the facts as the report reads them and go through RTRIMW (UTF-8, the XML
// entities, nothing the service refuses) as in the older document; empty elements are never
// written, so an optional element without a value is left out.
#include "tax/online/v3/invoice_data3.h"

#include <algorithm>

#include "finance/vat/tax_xml_text.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "sales/online/reporting_rules.h"
#include "tax/exports/xml_writer.h"
#include "tax/online/invoice_data_helpers.h"
#include "tax/online/v3/requests3.h"
#include "util/codepage_conv.h"

namespace vab::tax::v3 {

using finance::RTRIMW;
using online::InvoiceFacts;
using online::LineFacts;
using online::exactRate;
using rt::Value;

namespace {

struct Writer {
  std::string out;
  void open(std::string_view name) { out += XMLSZNYIT(name); }
  void close(std::string_view name) { out += XMLSZZAR(name); }
  void data(std::string_view name, std::string_view value) { out += XMLSZADAT(name, value); }
};

using rt::text;
using rt::num;
Value item(const Value& list, size_t n) {
  return list.isArray() && list.asArray()->size() >= n ? list.asArray()->at(static_cast<int64_t>(n)) : Value();
}
std::string money2(double v) { return LSTRX(v, 15, 2); }

std::string digitsOf(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// A Hungarian tax number's parts {taxpayer id, VAT code, county code}; the id "" unless it is
// 8 digits (hyphens and blanks ignored), the codes only with the full 11 digits.
struct TaxNumber {
  std::string id, vatCode, county;
};
TaxNumber hungarian(const std::string& taxNumber) {
  TaxNumber t;
  std::string s;
  for (char c : taxNumber)
    if (c != '-' && c != ' ') s += c;
  if (s.size() >= 8 && digitsOf(s.substr(0, 8)).size() == 8) t.id = s.substr(0, 8);
  // The VAT code is 1 to 5; a number with another is reported by its taxpayer id alone.
  if (s.size() == 11 && digitsOf(s).size() == 11 && s[8] >= '1' && s[8] <= '5') {
    t.vatCode = s.substr(8, 1);
    t.county = s.substr(9, 2);
  }
  return t;
}

void taxNumber(Writer& w, const char* element, const TaxNumber& t, const TaxNumber* member = nullptr) {
  w.open(element);
  w.data("base:taxpayerId", t.id);
  w.data("base:vatCode", t.vatCode);
  w.data("base:countyCode", t.county);
  if (member && !member->id.empty()) taxNumber(w, "groupMemberTaxNumber", *member);
  w.close(element);
}

std::string countryCode(std::string country) {
  country = std::string(rt::alltrim(country));
  if (country.empty() || country == "H" || country.rfind("H ", 0) == 0) return "HU";
  return rt::upper(country);
}

void simpleAddress(Writer& w, const char* element, const std::string& country, const std::vector<std::string>& a) {
  std::string postcode(rt::alltrim(a.size() > 0 ? a[0] : std::string()));
  if (postcode.empty()) postcode = "0000";
  w.open(element);
  w.open("base:simpleAddress");
  w.data("base:countryCode", RTRIMW(countryCode(country)));
  w.data("base:postalCode", RTRIMW(postcode));
  w.data("base:city", RTRIMW(a.size() > 1 ? a[1] : std::string()));
  w.data("base:additionalAddressDetail", RTRIMW(a.size() > 2 ? a[2] : std::string()));
  w.close("base:simpleAddress");
  w.close(element);
}

// The buyer's community VAT number when it is one (two letters, 2 to 13 letters or digits).
std::string communityNumber(const online::Party& p) {
  const std::string eu = rt::upper(rt::strtran(std::string(rt::alltrim(p.euTax)), " "));
  if (eu.size() < 4 || eu.size() > 15) return {};
  for (size_t i = 0; i < eu.size(); ++i) {
    const char c = eu[i];
    const bool letter = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
    if (i < 2 ? !letter : !(letter || digit)) return {};
  }
  return eu;
}

bool foreign(const InvoiceFacts& f) { return f.inv.rate != 0; }

void reason(Writer& w, const char* element, const char* code, const char* why) {
  w.open(element);
  w.data("case", code);
  w.data("reason", TO_WIN2(why, true));
  w.close(element);
}

}  // namespace

std::string customerVatStatus(const InvoiceFacts& f) {
  const online::Party& c = f.customer;
  if (!f.inv.domestic) return "OTHER";
  // A full tax number or a group number is a taxable person's; none at all, or a personal tax
  // identifier ("8..." without the VAT and county codes), a private person's, as the reporting
  // rules take it.
  const TaxNumber own = hungarian(c.taxNumber);
  if (!hungarian(c.groupTax).id.empty() || !own.vatCode.empty()) return "DOMESTIC";
  if (!sales::online::privatePayer(c.taxNumber) && !own.id.empty()) return "DOMESTIC";
  return "PRIVATE_PERSON";
}

std::string vatRateChoice(const std::string& code, const InvoiceFacts& f) {
  Writer w;
  const std::string c(rt::alltrim(code));
  const double rate = rt::val(c).value;
  if (rate > 0) {
    w.data("vatPercentage", exactRate(rate / 100));
  } else if (c == "FA") {
    w.data("vatDomesticReverseCharge", "true");
  } else if (c == "AK" || c == "AN") {
    reason(w, "vatOutOfScope", "ATK", "Áfa tv. tárgyi hatályán kívüli ügylet");
  } else if (f.individualExemption) {
    reason(w, "vatExemption", "AAM", "Alanyi adómentes (Áfa tv. XIII. fejezet)");
  } else if (!f.inv.domestic && !communityNumber(f.customer).empty()) {
    reason(w, "vatExemption", "KBAET", "Adómentes Közösségen belüli termékértékesítés (Áfa tv. 89. §)");
  } else if (!f.inv.domestic) {
    reason(w, "vatExemption", "EAM", "Adómentes termékexport harmadik országba (Áfa tv. 98-109. §)");
  } else {
    reason(w, "vatExemption", "TAM", "Tárgyi adómentes (Áfa tv. 85-86. §)");
  }
  return w.out;
}

std::string invoiceDataDocument(const InvoiceFacts& f) {
  const online::Invoice& inv = f.inv;
  const bool cur = foreign(f);
  SETALSEGM(std::nullopt);
  Writer w;
  w.out = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<InvoiceData xmlns=\"") + kDataNamespace +
          "\" xmlns:common=\"" + kCommonNamespace + "\" xmlns:base=\"" + kBaseNamespace + "\">\r\n";
  SETALSEGM(1);
  w.data("invoiceNumber", RTRIMW(inv.number));
  w.data("invoiceIssueDate", DTOX(f.issueDate));
  w.data("completenessIndicator", "false");
  w.open("invoiceMain");
  w.open("invoice");
  if (inv.kind > 0 && !inv.origNumber.empty()) {
    w.open("invoiceReference");
    w.data("originalInvoiceNumber", RTRIMW(inv.origNumber));
    w.data("modifyWithoutMaster", inv.origLogged ? "false" : "true");
    w.data("modificationIndex", std::to_string(std::max(1, f.modificationIndex)));
    w.close("invoiceReference");
  }

  w.open("invoiceHead");
  w.open("supplierInfo");
  taxNumber(w, "supplierTaxNumber", hungarian(f.supplier.taxNumber));
  // The supplier's name comes cleaned already.
  w.data("supplierName", f.supplier.name);
  simpleAddress(w, "supplierAddress", "HU", f.supplier.address);
  if (f.individualExemption) w.data("individualExemption", "true");
  w.data("exciseLicenceNum", f.exciseLicence);
  w.close("supplierInfo");

  const std::string status = customerVatStatus(f);
  w.open("customerInfo");
  w.data("customerVatStatus", status);
  if (status == "DOMESTIC") {
    const TaxNumber own = hungarian(f.customer.taxNumber), group = hungarian(f.customer.groupTax);
    w.open("customerVatData");
    if (!group.id.empty()) taxNumber(w, "customerTaxNumber", group, &own);
    else taxNumber(w, "customerTaxNumber", own);
    w.close("customerVatData");
  } else if (status == "OTHER") {
    const std::string eu = communityNumber(f.customer);
    const std::string third = RTRIMW(f.customer.taxNumber);
    if (!eu.empty()) {
      w.open("customerVatData");
      w.data("communityVatNumber", eu);
      w.close("customerVatData");
    } else if (!inv.domestic && !third.empty()) {
      w.open("customerVatData");
      w.data("thirdStateTaxId", third);
      w.close("customerVatData");
    }
  }
  // A private person is reported without name and address.
  if (status != "PRIVATE_PERSON") {
    w.data("customerName", RTRIMW(f.customer.name));
    simpleAddress(w, "customerAddress", f.customer.country, f.customer.address);
  }
  w.close("customerInfo");

  w.open("invoiceDetail");
  w.data("invoiceCategory", f.aggregate ? "AGGREGATE" : "NORMAL");
  w.data("invoiceDeliveryDate", DTOX(f.deliveryDate));
  if (f.period) {
    w.data("invoiceDeliveryPeriodStart", DTOX(f.period->first));
    w.data("invoiceDeliveryPeriodEnd", DTOX(f.period->second));
    w.data("invoiceAccountingDeliveryDate", DTOX(f.accountingDeliveryDate));
  }
  w.data("currencyCode", RTRIMW(f.currency));
  w.data("exchangeRate", f.rateText);
  w.data("paymentMethod", f.paymentMethod);
  w.data("paymentDate", DTOX(f.paymentDate));
  if (f.cashAccounting) w.data("cashAccountingIndicator", "true");
  w.data("invoiceAppearance", "PAPER");
  w.close("invoiceDetail");
  w.close("invoiceHead");

  if (!f.lines.empty()) {
    w.open("invoiceLines");
    w.data("mergedItemIndicator", "false");
    for (size_t i = 0; i < f.lines.size(); ++i) {
      const LineFacts& lf = f.lines[i];
      const Value& l = lf.collected;
      Writer& b = w;
      b.open("line");
      b.data("lineNumber", std::to_string(i + 1));
      if (lf.referenceLine) {
        b.open("lineModificationReference");
        b.data("lineNumberReference", std::to_string(*lf.referenceLine));
        b.data("lineOperation", "CREATE");
        b.close("lineModificationReference");
      }
      if (lf.advance) {
        b.open("advanceData");
        b.data("advanceIndicator", "true");
        b.close("advanceData");
      }
      b.out += online::lineProductCodes(lf);
      b.data("lineExpressionIndicator", "true");
      b.data("lineNatureIndicator", lf.intermediated || lf.service ? "SERVICE" : "PRODUCT");
      b.data("lineDescription", RTRIMW(item(l, 1)));
      b.data("quantity", text(item(l, 2)));
      const std::string unit(rt::rtrim(text(item(l, 3))));
      const std::string unitCode = online::MEEGYSCNV(unit);
      b.data("unitOfMeasure", unitCode);
      if (unitCode == "OWN" || unit != unitCode) b.data("unitOfMeasureOwn", RTRIMW(unit));
      b.data("unitPrice", LSTRX(num(item(l, cur ? 13 : 5)), 15, f.priceDecimals));
      b.data("unitPriceHUF", LSTRX(num(item(l, 5)), 15, f.priceDecimals));
      if (lf.discountRate > 0) {
        b.open("lineDiscountData");
        b.data("discountRate", exactRate(lf.discountRate));
        b.close("lineDiscountData");
      }
      const double net = num(item(l, cur ? 12 : 4)), vat = num(item(l, cur ? 14 : 6));
      const double netHuf = num(item(l, 4)), vatHuf = num(item(l, 6));
      b.open("lineAmountsNormal");
      b.open("lineNetAmountData");
      b.data("lineNetAmount", money2(net));
      b.data("lineNetAmountHUF", money2(netHuf));
      b.close("lineNetAmountData");
      b.open("lineVatRate");
      b.out += vatRateChoice(std::string(rt::ltrim(text(item(l, 9)))), f);
      b.close("lineVatRate");
      b.open("lineVatData");
      b.data("lineVatAmount", money2(vat));
      b.data("lineVatAmountHUF", money2(vatHuf));
      b.close("lineVatData");
      b.open("lineGrossAmountData");
      b.data("lineGrossAmountNormal", money2(rt::money::add(net, vat)));
      b.data("lineGrossAmountNormalHUF", money2(rt::money::add(netHuf, vatHuf)));
      b.close("lineGrossAmountData");
      b.close("lineAmountsNormal");
      if (lf.intermediated) b.data("intermediatedService", "true");
      b.out += online::lineDeliveryNote(lf);
      b.close("line");
    }
    w.close("invoiceLines");
  }

  w.open("invoiceSummary");
  w.open("summaryNormal");
  for (const online::VatRow& r : inv.breakdown) {
    const double net = cur ? r.netCur : r.net, vat = cur ? r.vatCur : r.vat;
    w.open("summaryByVatRate");
    w.open("vatRate");
    w.out += vatRateChoice(std::string(rt::alltrim(r.code)), f);
    w.close("vatRate");
    w.open("vatRateNetData");
    w.data("vatRateNetAmount", money2(net));
    w.data("vatRateNetAmountHUF", money2(r.net));
    w.close("vatRateNetData");
    w.open("vatRateVatData");
    w.data("vatRateVatAmount", money2(vat));
    w.data("vatRateVatAmountHUF", money2(r.vat));
    w.close("vatRateVatData");
    w.open("vatRateGrossData");
    w.data("vatRateGrossAmount", money2(rt::money::add(net, vat)));
    w.data("vatRateGrossAmountHUF", money2(rt::money::add(r.net, r.vat)));
    w.close("vatRateGrossData");
    w.close("summaryByVatRate");
  }
  const double net = cur ? inv.netCur : inv.net, vat = cur ? inv.vatCur : inv.vat;
  w.data("invoiceNetAmount", money2(net));
  w.data("invoiceNetAmountHUF", money2(inv.net));
  w.data("invoiceVatAmount", money2(vat));
  w.data("invoiceVatAmountHUF", money2(inv.vat));
  w.close("summaryNormal");
  w.open("summaryGrossData");
  w.data("invoiceGrossAmount", money2(rt::money::add(net, vat)));
  w.data("invoiceGrossAmountHUF", money2(rt::money::add(inv.net, inv.vat)));
  w.close("summaryGrossData");
  w.close("invoiceSummary");
  w.close("invoice");
  w.close("invoiceMain");
  w.out += XMLSZZAR("InvoiceData", true);
  SETALSEGM(std::nullopt);
  return w.out;
}

}  // namespace vab::tax::v3
