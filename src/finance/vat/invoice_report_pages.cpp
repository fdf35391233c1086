// The invoice pages B of the cash-invoice report: a header block per page and the lines of its
// invoices, every field a mezo element whose identifier carries the page and the row.
#include <cstdio>
#include <string>
#include <vector>

#include "finance/vat/address_split.h"
#include "finance/vat/invoice_report.h"
#include "finance/vat/invoice_report_text.h"
#include "finance/vat/tax_xml_text.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/lookup/code_lookup.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::finance::vat {

using rt::Value;

namespace report_text {

std::string plain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string mezo(const std::string& id, const std::string& value) {
  return "      <mezo eazon=\"" + id + "\">" + value + "</mezo>\r\n";
}

std::string wholeUnits(double amount) {
  // Adding 0 turns a rounded -0 into 0, which has no sign.
  return rt::fixedText(rt::roundHalfAway(amount, 0) + 0.0, 0);
}

std::string fifthChar(std::string_view number) { return std::string(rt::substr(number, 5, 1)); }

std::vector<std::string> shopAddress(const std::string& address) {
  std::vector<std::string> parts = CIMBONT(address, true);
  parts.resize(5);
  for (int i : {1, 2, 4}) parts[static_cast<size_t>(i)] = RTRIMW(parts[static_cast<size_t>(i)]);
  for (int i : {0, 3}) parts[static_cast<size_t>(i)] = plain(parts[static_cast<size_t>(i)]);
  return parts;
}

}  // namespace report_text

namespace {

using report_text::mezo;
using report_text::plain;

std::string digits(int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, n);
  return buf;
}

std::string headerId(int page, int field) { return "0B" + digits(page, 4) + "B" + digits(field, 3) + "A"; }
std::string rowId(int page, int row, char column) { return "0B" + digits(page, 4) + "C" + digits(row, 4) + column + "A"; }

// The installation with one shop per site: each page shows the postal address of the site that
// the fifth character of its first invoice's number names.
ShopBlock siteShop(const std::string& number, const ReportFirmData& firm) {
  ShopBlock shop;
  // The installation's own shop name is its installation data; the firm's name stands for it.
  shop.name = firm.name;
  const int site = static_cast<int>(rt::val(report_text::fifthChar(number)).value);
  Value tphely;
  std::string postal;
  if (rt::findVar("tphely", tphely) && tphely.isArray()) postal = lookup::KODKIF(tphely, Value(site), Value(5), Value(false)).stringOr("");
  shop.address = report_text::shopAddress(std::string(rt::alltrim(postal)));
  return shop;
}

std::string headerBlock(int page, const InvoiceReportRow& first, const ReportFirmData& firm, const ShopBlock& shop) {
  const auto part = [&](size_t i) { return i < shop.address.size() ? shop.address[i] : std::string(); };
  std::string out;
  out += mezo(headerId(page, 1), first.date.dtos());
  out += mezo(headerId(page, 2), rt::fixedText(page, 0));
  out += mezo(headerId(page, 3), plain(firm.taxNumber));
  out += mezo(headerId(page, 5), shop.name);
  out += mezo(headerId(page, 6), firm.name);
  out += mezo(headerId(page, 7), part(0));
  out += mezo(headerId(page, 8), part(1));
  out += mezo(headerId(page, 9), part(2));
  out += mezo(headerId(page, 10), part(4));
  out += mezo(headerId(page, 11), part(3));
  return out;
}

std::string invoiceLines(int page, int row, const InvoiceReportRow& r) {
  std::string out;
  out += mezo(rowId(page, row, 'A'), plain(r.number));
  out += mezo(rowId(page, row, 'B'), plain(r.kind));
  // Ordinary invoices (and "ESN") refer to none.
  if (r.kind != "NOR" && r.kind != "ESN") out += mezo(rowId(page, row, 'C'), plain(r.referenced));
  out += mezo(rowId(page, row, 'D'), r.buyerName);
  out += mezo(rowId(page, row, 'E'), r.buyerAddress);
  out += mezo(rowId(page, row, 'F'), plain(r.currency));
  out += mezo(rowId(page, row, 'G'), report_text::wholeUnits(r.gross));
  return out;
}

}  // namespace

std::string SZLAJELTET(const std::vector<InvoiceReportRow>& rows, int& pages, const ReportFirmData& firm, const ShopBlock& shop) {
  constexpr int kRowsPerPage = 30;
  const bool perSite = firmBegins("NEPO");
  std::string headers, lines;
  int page = 1, row = 0;
  ShopBlock pageShop = shop;
  for (size_t i = 0; i < rows.size(); ++i) {
    const InvoiceReportRow& r = rows[i];
    if (row == 0) {
      if (perSite && (i == 0 || report_text::fifthChar(r.number) != report_text::fifthChar(rows[i - 1].number)))
        pageShop = siteShop(r.number, firm);
      headers += headerBlock(page, r, firm, pageShop);
    }
    lines += invoiceLines(page, ++row, r);
    if (row == kRowsPerPage) {
      ++page;
      row = 0;
    } else if (i + 1 < rows.size() && (rows[i + 1].date != r.date ||
                                       report_text::fifthChar(rows[i + 1].number) != report_text::fifthChar(r.number))) {
      ++page;
      row = 0;
    }
  }
  // A full last page leaves the counter one past it.
  pages = !rows.empty() && row == 0 ? page - 1 : page;
  return headers + lines;
}

namespace {

using util::textOf;

InvoiceReportRow rowOf(const Value& v) {
  InvoiceReportRow r;
  if (!v.isArray()) return r;
  const rt::Array& a = *v.asArray();
  auto at = [&](int64_t i) { return static_cast<size_t>(i) <= a.size() ? a.at(i) : Value(); };
  r.number = textOf(at(1));
  r.date = at(2).isDate() ? at(2).asDate() : rt::Date();
  r.kind = textOf(at(3));
  r.referenced = textOf(at(4));
  r.buyerName = textOf(at(5));
  r.buyerAddress = textOf(at(6));
  r.currency = textOf(at(7));
  r.gross = at(8).numberOr(0);
  return r;
}

}  // namespace

VAB_REGISTER(finance_vat_invoice_report_pages) {
  // SZLAJELTET(aRows, @nPages, aFirm, aShop): the arrays as the report builds them.
  rt::registerFunction("SZLAJELTET", [](rt::Args a) {
    std::vector<InvoiceReportRow> rows;
    if (a[1].isArray())
      for (const Value& v : a[1].asArray()->items) rows.push_back(rowOf(v));
    ReportFirmData firm;
    if (a[3].isArray()) {
      const rt::Array& f = *a[3].asArray();
      auto at = [&](int64_t i) { return static_cast<size_t>(i) <= f.size() ? textOf(f.at(i)) : std::string(); };
      firm = {at(1), at(2), at(3), at(4), at(5), at(6)};
    }
    ShopBlock shop;
    if (a[4].isArray() && a[4].asArray()->size() >= 1) {
      shop.name = textOf(a[4].asArray()->at(1));
      if (a[4].asArray()->size() >= 2 && a[4].asArray()->at(2).isArray())
        for (const Value& p : a[4].asArray()->at(2).asArray()->items) shop.address.push_back(textOf(p));
    }
    int pages = 1;
    const std::string text = SZLAJELTET(rows, pages, firm, shop);
    if (a.count() >= 2) a.ref(2) = Value(pages);
    return Value(text);
  }, 1, 4);
}

}  // namespace vab::finance::vat
