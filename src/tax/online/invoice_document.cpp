// The invoice data document of the online invoice report (commerce edition: szlafej/szlatet).
// The forwarding edition keeps its invoices in tables this program does not have; its branches
// are not built here.
//
// Money: the totals come from the invoice totals routines; what this document derives from them
// (VAT as gross − net, gross as net + VAT) is computed on exact decimal units, so 1270.10 −
// 1000.05 is 270.05 and never 270.04999.
#include "tax/online/invoice_document.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "finance/vat/address_split.h"
#include "finance/vat/partner_tax_fields.h"
#include "finance/vat/tax_xml_text.h"
#include "finance/vat/vat_rules.h"
#include "master/articles/article_values.h"
#include "master/partners/country.h"
#include "platform/net/codec.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "tax/exports/invoice_number.h"
#include "tax/exports/line_collection.h"
#include "tax/exports/supply_period.h"
#include "tax/exports/vat_code_list.h"
#include "tax/exports/xml_writer.h"
#include "tax/online/exchange_files.h"
#include "tax/online/invoice_facts.h"
#include "tax/online/invoice_data_helpers.h"
#include "tax/online/issued_document.h"
#include "tax/online/log_tables.h"
#include "tax/online/notices.h"
#include "tax/online/request_sign.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/invoice_data3.h"
#include "tax/online/xml_schema.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/hungarian.h"
#include "util/workarea_save.h"

namespace vab::tax::online {

using rt::Value;
using finance::RTRIMW;

namespace {

constexpr const char* kDataNamespace = "http://schemas.nav.gov.hu/OSA/1.0/data";

std::mutex gServiceMutex;
std::optional<std::vector<std::string>> gServices;  // trimmed article codes

using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }
bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
Value item(const Value& list, size_t n) {
  return list.isArray() && list.asArray()->size() >= n ? list.asArray()->at(static_cast<int64_t>(n)) : Value();
}
using rt::num;
// A field by name; NIL when the table has none of that name.
Value fieldOf(table::WorkArea& w, const char* name) {
  const int pos = w.fieldPos(name);
  return pos > 0 ? w.fieldGet(pos) : Value();
}
std::string money2(double v) { return LSTRX(v, 15, 2); }

// The digits of a text, nothing else.
std::string digitsOf(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}
// A tax number's taxpayer part: the first 8 characters, hyphens and blanks removed; "" when they
// are not 8 digits (the service takes no other form, and a foreign number has its own element).
std::string taxpayerId(const std::string& taxNumber) {
  std::string s = rt::strtran(rt::strtran(taxNumber, "-"), " ");
  s = s.substr(0, std::min<size_t>(8, s.size()));
  return s.size() == 8 && digitsOf(s) == s ? s : std::string();
}

// The request time now as the service writes it: "2018-10-04T15:30:12.000Z" (UTC).
std::string timestampNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(rt::clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return buf;
}

// Calls a totals routine by name with its arguments; `currency` receives the sixth (by reference).
double totalsCall(const char* name, std::vector<Value> args, Value* currency = nullptr) {
  if (!rt::functionExists(name)) return 0;
  args.resize(std::max<size_t>(args.size(), 6));
  const Value r = rt::callFunction(name, rt::Args(std::span<Value>(args.data(), currency ? 6 : 5)));
  if (currency) *currency = args[5];
  return num(r);
}

struct Writer {
  std::string out;
  void open(std::string_view name) { out += XMLSZNYIT(name); }
  void close(std::string_view name) { out += XMLSZZAR(name); }
  void data(std::string_view name, std::string_view value) { out += XMLSZADAT(name, value); }
};

// The invoice's address parts {postcode, town, street part} of an address text.
std::vector<std::string> addressParts(const std::string& address) {
  std::vector<std::string> a = finance::vat::CIMBONT(address);
  a.resize(3);
  return a;
}

void simpleAddress(Writer& w, const char* element, std::string country, const std::vector<std::string>& a,
                   bool defaultPostcode) {
  if (country == "H" || beginsWith(country, "H ")) country = "HU";
  std::string postcode(rt::alltrim(a[0]));
  if (postcode.empty() && defaultPostcode) postcode = "0000";
  w.open(element);
  w.open("simpleAddress");
  w.data("countryCode", RTRIMW(country));
  w.data("postalCode", RTRIMW(postcode));
  w.data("city", RTRIMW(a[1]));
  w.data("additionalAddressDetail", RTRIMW(a[2]));
  w.close("simpleAddress");
  w.close(element);
}

bool foreignDocument(const Invoice& inv) { return inv.rate != 0; }

// The totals of the invoice (before the lines are collected, which take them).
void readTotals(Invoice& inv, bool vabEdition) {
  const Value nr(inv.number);
  inv.gross = totalsCall("SZLAOSSZR", {nr, Value(false), Value(), Value(true), Value(true)});
  inv.net = totalsCall("SZLAOSSZR", {nr, Value(true), Value(true), Value(), Value(true)});
  const bool foreign = foreignDocument(inv);
  bool grossAsked = true;
  if (foreign) {
    if (vabEdition) {
      Value g, n;
      totalsCall("SZLAOSSZ", {nr, Value(false), Value(), Value(true), Value(false)}, &g);
      totalsCall("SZLAOSSZ", {nr, Value(true), Value(), Value(true), Value(false)}, &n);
      inv.grossCur = num(g);
      inv.netCur = num(n);
    } else if (inv.kind == 1) {
      inv.grossCur = totalsCall("SZLAOSSZR", {nr, Value(false), Value(), Value(true), Value(false)});
      inv.netCur = totalsCall("SZLAOSSZR", {nr, Value(true), Value(), Value(true), Value(false)});
    } else {
      inv.grossCur = totalsCall("SZLAOSSZR", {nr, Value(false), Value(), Value(), Value(false)});
      inv.netCur = totalsCall("SZLAOSSZR", {nr, Value(true), Value(), Value(), Value(false)});
      grossAsked = false;
    }
  }
  if (inv.kind == 1) {
    // A corrective invoice keeps its own signs; less than a forint of VAT is none.
    if (std::fabs(rt::money::sub(inv.gross, inv.net)) < 1) {
      inv.net = inv.gross;
      inv.netCur = inv.grossCur;
    }
  } else {
    inv.gross = inv.sign * std::fabs(inv.gross);
    inv.net = inv.sign * std::fabs(inv.net);
    inv.grossCur = inv.sign * std::fabs(inv.grossCur);
    inv.netCur = inv.sign * std::fabs(inv.netCur);
  }
  inv.vat = rt::money::sub(inv.gross, inv.net);
  if (foreign) inv.vatCur = grossAsked ? rt::money::sub(inv.grossCur, inv.netCur) : inv.grossCur;
}

// The VAT breakdown in the order of the VAT-code list; a code with no amount gives no row, but
// 27 % stands on an invoice whose gross is 0. The breakdown grows with the codes it meets.
void readBreakdown(Invoice& inv, std::vector<std::string> codes, bool vabEdition) {
  const Value nr(inv.number);
  const bool foreign = foreignDocument(inv);
  auto signedOf = [&](double v) { return inv.kind == 1 ? v : inv.sign * std::fabs(v); };
  for (std::string& code : codes) {
    bool seen = false;
    for (const VatRow& r : inv.breakdown)
      if (beginsWith(r.code, code)) seen = true;
    if (seen) continue;
    Value netCur, vatCur;
    const double net = vabEdition ? totalsCall("SZLAOSSZ", {nr, Value(true), Value(code), Value(), Value(false)}, &netCur)
                                  : totalsCall("SZLAOSSZR", {nr, Value(true), Value(code), Value(), Value(true)});
    if (!(std::fabs(net) > 0 || (inv.gross == 0 && code == "27"))) continue;
    const double vat = vabEdition ? totalsCall("SZLAOSSZ", {nr, Value(false), Value(code), Value(), Value(false)}, &vatCur)
                                  : totalsCall("SZLAOSSZR", {nr, Value(false), Value(code), Value(), Value(true)});
    VatRow row;
    row.net = signedOf(net);
    row.vat = signedOf(vat);
    const std::string t(rt::alltrim(code));
    row.code = rt::val(code).value == 0 && t != "FA" && t != "AK" && t != "AN" ? std::string("0") : code;
    if (foreign) {
      if (!vabEdition) {
        netCur = Value::number(totalsCall("SZLAOSSZR", {nr, Value(true), Value(code), Value(), Value(false)}));
        vatCur = Value::number(totalsCall("SZLAOSSZR", {nr, Value(false), Value(code), Value(), Value(false)}));
      }
      row.netCur = signedOf(num(netCur));
      row.vatCur = signedOf(num(vatCur));
    }
    code = row.code;
    inv.breakdown.push_back(row);
  }
}

// The supplier: the site record of the user firm {name, address, tax number} (the firms table
// where an installation has it).
Party supplier() {
  Party p;
  Value rec;
  const Value cegek = rt::publics::get("cegek");
  if (TableDesc::isDescriptor(cegek)) {
    rec = lookup::KODKIF(cegek, item(rt::publics::get("rTT"), 1), Value::array({Value(2), Value(4), Value(7), Value(6), Value(3)}),
                         Value(false));
    p.name = RTRIMW(item(rec, 1));
    if (util::callIfExists("PROGNEV").stringOr("") == "KOLM" && util::logicalIfExists("FUNKCIO", {}, false))
      p.name = RTRIMW(item(rec, 5));
  } else if (VANDBFILE("tphely")) {
    rt::publics::set("nTpHely", Value(1));
    const bool rafu = beginsWith(util::callIfExists("FELHNEV").stringOr(""), "RAFU");
    rec = lookup::KODKIF(rt::publics::get("tphely"), Value(1),
                         Value::array({Value(3), Value(rafu ? 5 : 4), Value(7), Value(6)}), Value(false));
    p.name = RTRIMW(item(rec, 1));
  }
  const Value tax = item(rec, 3);
  p.taxNumber = tax.isNumeric() ? std::string(rt::ltrim(rt::str(tax.asNumber(), 11, 0))) : trimmed(tax);
  p.address = addressParts(trimmed(item(rec, 2)));
  return p;
}

// The customer of the current header: a cash customer from the header's text, else the partner.
Party customer(table::WorkArea& h) {
  Party p;
  const int cashPos = h.fieldPos("SZKPVEVO");
  const Value code = h.fieldGet(5);
  std::string address;
  auto cash = [&](const std::string& t) {
    const std::vector<std::string> parts = finance::vat::KPVEVOFELD(t);
    p.name = parts.empty() ? std::string() : parts[0];
    address = parts.size() >= 3 ? parts[2] : std::string();
    p.country = "H ";
    p.cashCustomer = true;
  };
  if (cashPos > 0 && !trimmed(h.fieldGet(cashPos)).empty()) {
    cash(trimmed(h.fieldGet(cashPos)));
  } else if (util::logicalIfExists("LKPVEVO", {code}, false)) {
    table::workAreas().select(h.number());
    cash(trimmed(h.fieldGet(17)));
  } else {
    table::workAreas().select(h.number());
    const Value partner = rt::publics::get("partner");
    int pcim = 0, pirsz = 0, peu = 0, pcsop = 0;
    {
      TableVisit visit("partner", 1);
      if (table::WorkArea* w = visit.w()) {
        pcim = w->fieldPos("PCIM");
        pirsz = w->fieldPos("PIRSZAM");
        peu = w->fieldPos("PEUADO");
        pcsop = w->fieldPos("PCSOPADO");
      }
    }
    table::workAreas().select(h.number());
    const int taxPos = finance::vat::PARTADOPOS();
    std::vector<Value> fields{Value(2), Value(taxPos > 0 ? taxPos : 2), Value(pcim > 0 ? pcim : 2), Value(partners::ORSZPOS())};
    size_t groupAt = 0, euAt = 0, postAt = 0;
    if (pcsop > 0) fields.emplace_back(pcsop), groupAt = fields.size();
    if (peu > 0) fields.emplace_back(peu), euAt = fields.size();
    if (pirsz > 0) {
      fields.emplace_back(pirsz);
      postAt = fields.size();
      fields.emplace_back(pirsz + 1);
      fields.emplace_back(pirsz + 2);
    }
    const Value rec = lookup::KODKIF(partner, code, Value::array(fields), Value(false));
    table::workAreas().select(h.number());
    p.name = std::string(rt::rtrim(text(item(rec, 1))));
    p.taxNumber = taxPos > 0 ? trimmed(item(rec, 2)) : std::string();
    address = pcim > 0 ? std::string(rt::rtrim(text(item(rec, 3)))) : std::string();
    p.country = text(item(rec, 4));
    if (groupAt) p.groupTax = trimmed(item(rec, groupAt));
    if (euAt) p.euTax = trimmed(item(rec, euAt));
    if (postAt) {
      // The split address fields in the line form the address splitter reads: town|postcode|street.
      address = std::string(rt::rtrim(text(item(rec, postAt + 1)))) + "|" + std::string(rt::rtrim(text(item(rec, postAt)))) +
                "|" + std::string(rt::rtrim(text(item(rec, postAt + 2)))) + "||";
    }
  }
  p.taxNumber = rt::strtran(p.taxNumber, "-");
  p.address = addressParts(address);
  table::workAreas().select(h.number());
  return p;
}

// The continuous-supply period of the invoice, when it is one: {start, end}.
std::optional<std::pair<rt::Date, rt::Date>> supplyPeriod(table::WorkArea& h, const std::string& reference) {
  const rt::Date delivery = h.fieldGet(2).isDate() ? h.fieldGet(2).asDate() : rt::Date();
  const rt::Date issue = h.fieldGet(3).isDate() ? h.fieldGet(3).asDate() : rt::Date();
  const Value dueV = fieldOf(h, "FIZHAT");
  const rt::Date due = dueV.isDate() ? dueV.asDate() : rt::Date();
  if (delivery.empty() || issue.empty() || delivery != due || !(issue < delivery - 2)) return std::nullopt;
  auto numberVar = [](const char* name) {
    Value v;
    return rt::findVar(name, v) ? static_cast<int>(num(v)) : 0;
  };
  auto dateVar = [](const char* name) {
    Value v;
    return rt::findVar(name, v) && v.isDate() ? v.asDate() : rt::Date();
  };
  if (numberVar("nHonap") == 0 && numberVar("nNegyedEv") == 0) {
    Value s = rt::Value(rt::Date()), e = rt::Value(rt::Date());
    exports::FOLYTELJIDOSZ(reference, &s, &e);
    table::workAreas().select(h.number());
    if (s.isDate() && !s.asDate().empty() && dateVar("dFTKezdDat").empty()) rt::assignVar("dFTKezdDat", s);
    if (e.isDate() && !e.asDate().empty() && dateVar("dFTVegDat").empty()) rt::assignVar("dFTVegDat", e);
  }
  rt::Date start = dateVar("dFTKezdDat"), end = dateVar("dFTVegDat");
  if (start.empty()) {
    start = rt::Date::fromYmd(delivery.year(), delivery.month(), 1);
    end = delivery;
  }
  const int month = numberVar("nHonap");
  if (month >= 1 && month <= 12 && month != delivery.month()) {
    start = rt::Date::fromYmd(delivery.year(), month, 1);
    end = rt::Date::fromYmd(delivery.year(), month, HOVEGNAP(start));
  } else if (month == 0 && numberVar("nNegyedEv") != 0) {
    const rt::Date back = delivery - 85;
    start = rt::Date::fromYmd(back.year(), back.month(), 1);
    end = delivery;
  }
  if (start.empty() || end.empty()) return std::nullopt;
  const rt::Date today = rt::clock::today();
  if (start < today && end < today + 31 && rt::daysBetween(end, start) > 27) return std::make_pair(start, end);
  return std::nullopt;
}

// What the lines add from their records and articles, read before anything is written.
std::vector<LineFacts> readLines(const Invoice& inv, table::WorkArea& header, const Value& collective, bool exciseTest) {
  std::vector<LineFacts> out;
  int reference = inv.kind > 0 && !inv.origNumber.empty() ? ORIGSZLALASTTET(inv.origNumber) : 0;
  table::workAreas().select(header.number());
  TableVisit visit("szlatet", 1);
  table::WorkArea* lt = visit.w();
  int tariffPos = 0, stockPos = 0;
  {
    TableVisit art("agtor", 1);
    if (art.w()) {
      tariffPos = art.w()->fieldPos("AVAMTARIFA");
      stockPos = art.w()->fieldPos("AKESZLKEZ");
      if (stockPos == 0 && art.w()->fieldCount() >= 18) stockPos = 18;
    }
  }
  if (lt) table::workAreas().select(lt->number());
  const auto& items = inv.lines.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i) {
    const Value& l = items[i];
    LineFacts f;
    f.collected = l;
    const bool hasRecord = lt && num(item(l, 11)) > 0;
    if (hasRecord) lt->goTo(static_cast<uint32_t>(num(item(l, 11))));
    const Value article = lt ? lt->fieldGet(3) : Value("");
    if (inv.kind > 0 && !inv.origNumber.empty()) f.referenceLine = ++reference;
    f.advance = util::logicalIfExists("OSELOLEGKOD", {article}, false);
    if (lt) table::workAreas().select(lt->number());
    // Product codes: the own code, and the customs tariff of reverse-charge and listed products.
    const Value code15 = item(l, 15);
    const std::string ownRaw =
        code15.isNumeric() ? std::string(rt::alltrim(rt::str(code15.asNumber(), 20, 0))) : trimmed(code15);
    f.ownCode = RTRIMW(rt::upper(EKTELEN(H_UPPER(ownRaw))));
    if (hasRecord && tariffPos > 0) {
      const std::string t = trimmed(lookup::KODKIF(rt::publics::get("agtor"), article, Value(tariffPos), Value(false)));
      table::workAreas().select(lt->number());
      const std::string vat(rt::alltrim(text(item(l, 9))));
      bool wanted = !t.empty() && (vat == "FA" || finance::FADOTERM(article));
      table::workAreas().select(lt->number());
      if (!t.empty() && !wanted && exciseTest) wanted = util::callIfExists("JovTerm").stringOr("") == "I";
      table::workAreas().select(lt->number());
      if (wanted && digitsOf(t).size() >= 4) f.tariff = digitsOf(t);
    }
    if (hasRecord) {
      // A service: an article that keeps no stock, or one sold by the hour, day or month.
      bool noStock = false;
      if (stockPos > 0) {
        noStock = articles::stockHandlingOff(lookup::KODKIF(rt::publics::get("agtor"), article, Value(stockPos), Value(false)));
        table::workAreas().select(lt->number());
      }
      f.service = noStock || timeUnit(text(item(l, 3)));
      const int discPos = lt->fieldPos("ARENGEDM");
      const double disc = discPos > 0 ? num(lt->fieldGet(discPos)) : 0;
      if (disc > 0) f.discountRate = disc / 100;
    }
    f.intermediated = KOZVSZOLG(item(l, 15));
    if (lt && collective.isArray() && !collective.asArray()->items.empty()) {
      const double tetsz = num(fieldOf(*lt, "TETSZ"));
      for (const Value& g : collective.asArray()->items) {
        if (num(item(g, 1)) != tetsz) continue;
        f.deliveryNote = std::make_pair(item(g, 3).isDate() ? item(g, 3).asDate() : rt::Date(), text(item(g, 2)));
        break;
      }
    }
    out.push_back(std::move(f));
  }
  table::workAreas().select(header.number());
  return out;
}

// The lines of the document.
void writeLines(Writer& w, const Invoice& inv, const std::vector<LineFacts>& lines, int priceDecimals) {
  w.open("invoiceLines");
  const bool foreign = foreignDocument(inv);
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineFacts& f = lines[i];
    const Value& l = f.collected;
    Writer b;
    b.open("line");
    b.data("lineNumber", std::to_string(i + 1));
    if (f.referenceLine) {
      b.open("lineModificationReference");
      b.data("lineNumberReference", std::to_string(*f.referenceLine));
      b.data("lineOperation", "CREATE");
      b.close("lineModificationReference");
    }
    if (f.advance) b.data("advanceIndicator", "true");
    b.out += lineProductCodes(f);
    b.data("lineExpressionIndicator", "true");
    b.data("lineDescription", RTRIMW(item(l, 1)));
    b.data("quantity", text(item(l, 2)));
    const std::string unit(rt::rtrim(text(item(l, 3))));
    const std::string unitCode = MEEGYSCNV(unit);
    b.data("unitOfMeasure", unitCode);
    if (unitCode == "OWN" || unit != unitCode) b.data("unitOfMeasureOwn", RTRIMW(unit));
    b.data("unitPrice", LSTRX(num(item(l, foreign ? 13 : 5)), 15, priceDecimals));
    if (f.discountRate > 0) {
      b.open("lineDiscountData");
      b.data("discountRate", exactRate(f.discountRate));
      b.close("lineDiscountData");
    }
    const double net = num(item(l, foreign ? 12 : 4)), vat = num(item(l, foreign ? 14 : 6));
    b.open("lineAmountsNormal");
    b.data("lineNetAmount", money2(net));
    b.open("lineVatRate");
    b.out += vatRateContent(std::string(rt::ltrim(text(item(l, 9)))));
    b.close("lineVatRate");
    b.data("lineVatAmount", money2(vat));
    b.data("lineGrossAmountNormal", money2(rt::money::add(net, vat)));
    b.close("lineAmountsNormal");
    // The schema places the intermediated-service marker after the amounts.
    if (f.intermediated) b.data("intermediatedService", "true");
    b.out += lineDeliveryNote(f);
    b.close("line");
    w.out += b.out;
  }
  w.close("invoiceLines");
}

void writeSummary(Writer& w, const Invoice& inv) {
  const bool foreign = foreignDocument(inv);
  w.open("invoiceSummary");
  w.open("summaryNormal");
  for (const VatRow& r : inv.breakdown) {
    const double net = foreign ? r.netCur : r.net, vat = foreign ? r.vatCur : r.vat;
    w.open("summaryByVatRate");
    w.open("vatRate");
    w.out += vatRateContent(std::string(rt::alltrim(r.code)));
    w.close("vatRate");
    w.data("vatRateNetAmount", money2(net));
    w.data("vatRateVatAmount", money2(vat));
    w.data("vatRateVatAmountHUF", money2(r.vat));
    w.data("vatRateGrossAmount", money2(rt::money::add(net, vat)));
    w.close("summaryByVatRate");
  }
  const double net = foreign ? inv.netCur : inv.net, vat = foreign ? inv.vatCur : inv.vat;
  w.data("invoiceNetAmount", money2(net));
  w.data("invoiceVatAmount", money2(vat));
  w.data("invoiceVatAmountHUF", money2(inv.vat));
  w.close("summaryNormal");
  w.data("invoiceGrossAmount", money2(rt::money::add(net, vat)));
  w.close("invoiceSummary");
}

// A modification's place among the invoices that modify the same original: 1 and one more for
// each such invoice before it in number order. The header's order and record are kept.
int modificationIndexOf(table::WorkArea& h, const Invoice& inv) {
  const uint32_t rec = h.recNo();
  const int order = h.order();
  int index = 1;
  table::workAreas().select(h.number());
  if (order != 1) h.setOrder(1);
  for (h.goTop(); !h.eof(); h.skip(1)) {
    const std::string number = trimmed(h.fieldGet(1));
    if (number == inv.number) break;
    if (num(util::callIfExists("SPECSZLA")) > 0 && exports::SZSZAMKERES(text(h.fieldGet(17))) == inv.origNumber) ++index;
    table::workAreas().select(h.number());
  }
  if (order != 1) h.setOrder(order);
  h.goTo(rec);
  return index;
}

// The document refused by the schema: not handed on; the user is told what the check found, and
// so is the log in a manage row when the invoice is being reported (an export that builds the
// document for itself leaves the log alone).
void refuse(const std::string& number, const SchemaCheck& check) {
  std::string all;
  for (const std::string& m : check.messages) all += (all.empty() ? "" : "; ") + m;
  if (BEJELVOLT(number))
    writeLogRow({{1, Value(number)}, {2, Value(1)}, {3, Value(rt::clock::today())}, {4, Value(rt::clock::timeString())},
               {5, Value("HIBÁS SZÁMLA ADAT")}, {6, Value(1)}, {7, Value(std::string(rt::substr(all, 1, 254)))},
               {8, Value(std::string(rt::substr(all, 255, 254)))}});
  std::string msg = number + " számla adatai nem felelnek meg az online számla sémájának, a számla nem küldhető el !";
  for (const std::string& m : check.messages) msg += "|" + m;
  tellClerk(number, "", msg);
}

}  // namespace

namespace detail {
void resetIntermediatedServices() {
  std::lock_guard lock(gServiceMutex);
  gServices.reset();
}
}  // namespace detail

std::string OSZLAHEADER() {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Invoice xmlns=\"") + kDataNamespace + "\">\r\n";
}

std::string vatRateContent(const std::string& code) {
  const std::string c(rt::alltrim(code));
  const double rate = rt::val(c).value;
  if (rate > 0) return XMLSZADAT("vatPercentage", rt::alltrim(rt::str(rate / 100, 6, 2)));
  if (!c.empty() && c[0] >= '0' && c[0] <= '9') return XMLSZADAT("vatPercentage", c);
  if (c == "FA") return XMLSZADAT("vatDomesticReverseCharge", "true");
  if (c == "AK" || c == "AN") return XMLSZADAT("vatOutOfScope", "true");
  return "";
}

bool KOZVSZOLG(const Value& article) {
  const std::string code = article.isNumeric() ? std::string(rt::alltrim(rt::str(article.asNumber(), 20, 0))) : trimmed(article);
  std::lock_guard lock(gServiceMutex);
  if (!gServices) {
    std::vector<std::string> list;
    const std::string path = FILEPATH("KOZVSZLG.TXT");
    std::string content;
    if (!path.empty() && rt::readFile(rt::resolveTaskPath(path), content)) {
      const bool numeric = rt::publics::get("A_KULCS").isNumeric();
      CurrentAreaBack back;
      for (const std::string& raw : rt::memoLines(content, 250, 4, false)) {
        std::string c(rt::alltrim(raw));
        if (c.empty()) continue;
        const Value key = numeric ? Value(rt::val(c).value, 0) : Value(c);
        if (numeric) c = std::string(rt::alltrim(rt::str(rt::val(c).value, 20, 0)));
        if (!trimmed(lookup::KODKIF(rt::publics::get("agtor"), key, Value(2), Value(false))).empty()) list.push_back(c);
      }
    }
    gServices = std::move(list);
  }
  return !code.empty() && std::find(gServices->begin(), gServices->end(), code) != gServices->end();
}

Value GYUJTOSZLA(const std::string& number, rt::Date* start, rt::Date* end) {
  rt::Date first = rt::clock::today() + 365, last = rt::clock::today() - 365;
  std::vector<Value> list;
  bool named = false;
  {
    TableVisit visit("szlatet", 1);
    table::WorkArea* w = visit.w();
    const int notePos = w ? w->fieldPos("TMEGJ") : 0;
    if (w && notePos > 0 && w->seek(Value(number), false)) {
      for (; !w->eof() && trimmed(w->fieldGet(1)) == number; w->skip(1)) {
        const std::string note = text(w->fieldGet(notePos));
        const size_t paren = note.find('(');
        if (note.find("szállító") == std::string::npos || paren == std::string::npos) continue;
        named = true;
        const rt::Date d = rt::ctod(rt::substr(note, rt::utf8Length(note.substr(0, paren)) + 2, 10));
        if (!d.empty()) {
          first = std::min(first, d);
          last = std::max(last, d);
        }
        list.push_back(Value::array({fieldOf(*w, "TETSZ"), Value(std::string(rt::alltrim(note.substr(0, paren)))), Value(d)}));
      }
    }
  }
  if (named && list.size() == 1) list.clear();
  if (start) *start = first;
  if (end) *end = last;
  return Value::array(std::move(list));
}

namespace {

// The document of the invoice: handed on Base64-encoded for a request, or (`keep` given) built
// as the invoice is issued, for keeping: then a modification of an invoice not yet reported is
// built too, nothing goes to the send folder and a document the schema refuses is not kept.
std::string buildDocument(const std::string& numberIn, std::string* crc, std::string* timestamp, int* kindOut,
                          const Value& annulment, IssuedDocument* keep) {
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  rt::PrivateScope scope;
  scope.declare("nHonap", Value(0));
  scope.declare("nNegyedEv", Value(0));
  scope.declare("cVoltMod", Value(""));
  scope.declare("dFTKezdDat", Value(rt::Date()));
  scope.declare("dFTVegDat", Value(rt::Date()));

  std::string stamp = timestamp ? *timestamp : std::string();
  if (std::string(rt::alltrim(stamp)).empty()) stamp = timestampNow();
  if (timestamp) *timestamp = stamp;
  OSSZLADBF();
  const std::vector<std::string> codes = exports::AFAKODGY();
  const Party sup = supplier();
  const std::string licence = JOVENGOLV();
  const bool exciseTest = !licence.empty() && util::callIfExists("PROGNEV").stringOr("") == "VAB" && rt::functionExists("JovTerm");
  const bool vabEdition = util::callIfExists("PROGNEV").stringOr("VAB") == "VAB";

  // The header: the caller's when it stands on the invoice, else found by its number.
  areas.select(callerArea);
  Value save;
  bool saved = false;
  table::WorkArea* h = areas.currentArea();
  if (!h || rt::upper(h->alias()) != "SZLAFEJ") {
    saved = DBSET(rt::publics::get("szlafej"), save, Value(1));
    h = saved ? areas.currentArea() : nullptr;
  }
  auto finish = [&](std::string result) {
    SETALSEGM(std::nullopt);
    if (saved && h) {
      areas.select(h->number());
      DBREST(save);
    } else {
      areas.select(callerArea);
    }
    return result;
  };
  if (!h) return finish("");
  const std::string wanted(rt::alltrim(numberIn));
  if (!wanted.empty() && trimmed(h->fieldGet(1)) != wanted) {
    const uint32_t rec = h->recNo();
    const int order = h->order();
    if (order != 1) h->setOrder(1);
    if (!h->seek(Value(rt::padr(wanted, static_cast<size_t>(h->fieldDef(1).len))), false)) {
      // Never the data of another invoice: the record at the end of the table is no answer.
      h->setOrder(order);
      h->goTo(rec);
      tellClerk(wanted, "", wanted + " számla nem található !");
      return finish("");
    }
  }
  if (h->eof()) return finish("");

  // The copy in the send folder holds exactly what is encoded; a document the schema refuses is
  // not handed on (nor kept).
  auto deliver = [&](const std::string& number, int kind, const std::string& original, const std::string& xml,
                     OnlineSchema schema) {
    if (keep) {
      if (!checkAgainstSchema(xml, schema).valid) return finish("");
      *keep = IssuedDocument{xml, kind, original};
      return finish(xml);
    }
    DIRSTRUELL();
    std::string fileName = rt::strtran(rt::strtran(std::string(rt::rtrim(text(h->fieldGet(1)))), "/", "_"), "\\", "_");
    if (fileName.find("..") != std::string::npos) fileName = rt::strtran(fileName, "..", "_");
    writeRequestFile(fileName + ".xml", xml);
    const SchemaCheck check = checkAgainstSchema(xml, schema);
    if (!check.valid) {
      refuse(number, check);
      return finish("");
    }
    const std::string b64 = net::base64Encode(xml);
    if (crc) *crc = CRCSZAMSTR(b64);
    return finish(b64);
  };
  // The document kept at the first official print goes out as it was issued.
  if (!keep && (annulment.isNil() || rt::isEmpty(annulment))) {
    const std::string number = trimmed(h->fieldGet(1));
    const bool v3 = interfaceVersion3();
    if (const std::optional<IssuedDocument> issued = issuedDocument(number);
        issued && (issued->xml.find("<InvoiceData") != std::string::npos) == v3) {
      if (kindOut) *kindOut = issued->kind;
      if (issued->kind > 0 && !issued->original.empty()) {
        bool notDone = false;
        const bool logged = BEJELVOLT(issued->original, &notDone);
        areas.select(h->number());
        if (logged && notDone) return finish("");
      }
      return deliver(number, issued->kind, issued->original, issued->xml,
                     v3 ? OnlineSchema::InvoiceData3 : OnlineSchema::InvoiceData);
    }
  }

  Invoice inv;
  inv.number = trimmed(h->fieldGet(1));
  inv.kind = static_cast<int>(num(util::callIfExists("SPECSZLA")));
  areas.select(h->number());
  inv.reference = text(h->fieldGet(17));
  inv.paymentMode = text(h->fieldGet(10));
  if (kindOut) *kindOut = inv.kind;
  if (inv.kind > 0) {
    inv.origNumber = exports::SZSZAMKERES(inv.reference);
    areas.select(h->number());
    bool notDone = false;
    inv.origLogged = !inv.origNumber.empty() && BEJELVOLT(inv.origNumber, &notDone);
    areas.select(h->number());
    // A modification of an invoice whose own report was not accepted is not reported yet.
    if (!keep && inv.origLogged && notDone) return finish("");
  }
  inv.sign = inv.kind == 2 || beginsWith(text(h->fieldGet(7)), "Jóváírás") ? -1.0 : 1.0;
  {
    const Value cur = fieldOf(*h, "DEVNEM");
    inv.rateField = fieldOf(*h, "DEVSZORZ");
    if (const int rp = h->fieldPos("DEVSZORZ"); rp > 0) {
      inv.rateWidth = h->fieldDef(rp).len;
      inv.rateDecimals = h->fieldDef(rp).dec;
    }
    if (!trimmed(cur).empty() && num(inv.rateField) != 1 && num(inv.rateField) != 0) {
      inv.rate = num(inv.rateField);
      inv.currency = trimmed(cur);
    }
  }
  inv.domestic = partners::BELFOLDI(Value(partners::ORSZPOS()), h->fieldGet(5));
  areas.select(h->number());
  readTotals(inv, vabEdition);
  {
    areas.select(h->number());
    exports::LineTotals t;
    t.gross = inv.gross;
    t.net = inv.net;
    t.vat = inv.vat;
    t.foreign = foreignDocument(inv);
    t.grossCur = inv.grossCur;
    t.netCur = inv.netCur;
    t.vatCur = inv.vatCur;
    std::string advance, reverse;
    inv.lines = exports::SZLATGYUJT(t, inv.kind, inv.domestic, inv.rate, advance, reverse, true);
    if (!inv.lines.isArray()) inv.lines = Value::array();
  }
  areas.select(h->number());
  readBreakdown(inv, codes, vabEdition);
  areas.select(h->number());
  const Party buyer = customer(*h);
  rt::Date collectStart, collectEnd;
  const Value collective = GYUJTOSZLA(inv.number, &collectStart, &collectEnd);
  areas.select(h->number());
  const bool aggregate = !collective.asArray()->items.empty();

  if (interfaceVersion3()) {
    InvoiceFacts f;
    f.supplier = sup;
    f.customer = buyer;
    f.stamp = stamp;
    auto dateOf = [&](const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); };
    f.issueDate = dateOf(h->fieldGet(3));
    f.deliveryDate = dateOf(h->fieldGet(2));
    f.paymentDate = dateOf(fieldOf(*h, "FIZHAT"));
    f.aggregate = aggregate;
    if (aggregate) {
      f.period = std::make_pair(collectStart, collectEnd);
      f.accountingDeliveryDate = f.deliveryDate;
    } else if (const auto period = supplyPeriod(*h, inv.reference)) {
      f.period = period;
      f.accountingDeliveryDate = period->second;
    }
    areas.select(h->number());
    f.currency = inv.currency.empty() ? std::string("HUF") : inv.currency;
    f.rateText = f.currency != "HUF" ? std::string(rt::ltrim(rt::str(num(inv.rateField), inv.rateWidth, inv.rateDecimals)))
                                     : std::string("1");
    f.paymentMethod = paymentMethodOf(inv.paymentMode);
    f.cashAccounting = PENZFORG();
    f.individualExemption = util::varValue("lAfaMentes").logicalOr(false);
    f.exciseLicence = RTRIMW(licence);
    f.priceDecimals = OSEGYSARDEC();
    f.lines = readLines(inv, *h, collective, exciseTest);
    if (inv.kind > 0 && !inv.origNumber.empty()) f.modificationIndex = modificationIndexOf(*h, inv);
    f.inv = inv;
    return deliver(inv.number, inv.kind, inv.origNumber, v3::invoiceDataDocument(f), OnlineSchema::InvoiceData3);
  }

  Writer w;
  SETALSEGM(1);
  w.out = OSZLAHEADER();
  const char* body = annulment.isNil() || rt::isEmpty(annulment) ? "invoiceExchange" : "invoiceAnnulment";
  w.out += std::string("<") + body + ">\r\n";
  if (inv.kind > 0 && !inv.origNumber.empty()) {
    w.open("invoiceReference");
    w.data("originalInvoiceNumber", RTRIMW(inv.origNumber));
    w.data("modificationIssueDate", DTOX(h->fieldGet(2).isDate() ? h->fieldGet(2).asDate() : rt::Date()));
    w.data("modificationTimestamp", stamp);
    w.data("modifyWithoutMaster", inv.origLogged ? "false" : "true");
    w.close("invoiceReference");
  }
  w.open("invoiceHead");
  w.open("supplierInfo");
  w.open("supplierTaxNumber");
  w.data("taxpayerId", sup.taxNumber.substr(0, std::min<size_t>(8, sup.taxNumber.size())));
  w.close("supplierTaxNumber");
  w.data("supplierName", sup.name);
  simpleAddress(w, "supplierAddress", "HU", sup.address, false);
  if (util::varValue("lAfaMentes").logicalOr(false)) w.data("individualExemption", "true");
  w.data("exciseLicenceNum", RTRIMW(licence));
  w.close("supplierInfo");

  w.open("customerInfo");
  const std::string ownTax = taxpayerId(buyer.taxNumber), groupTax = taxpayerId(buyer.groupTax);
  if (!groupTax.empty()) {
    w.open("customerTaxNumber");
    w.data("taxpayerId", groupTax);
    w.close("customerTaxNumber");
    if (!ownTax.empty()) {
      w.open("groupMemberTaxNumber");
      w.data("taxpayerId", ownTax);
      w.close("groupMemberTaxNumber");
    }
  } else if (!ownTax.empty()) {
    w.open("customerTaxNumber");
    w.data("taxpayerId", ownTax);
    w.close("customerTaxNumber");
  }
  if (const std::string eu(rt::alltrim(rt::strtran(buyer.euTax, " "))); rt::utf8Length(eu) > 6) w.data("communityVatNumber", RTRIMW(eu));
  w.data("customerName", RTRIMW(buyer.name));
  simpleAddress(w, "customerAddress", buyer.country, buyer.address, true);
  w.close("customerInfo");
  // A payer other than the customer is no fiscal representative: nothing of it is written.

  {
    Writer d;
    d.open("invoiceData");
    d.data("invoiceNumber", RTRIMW(inv.number));
    d.data("invoiceCategory", aggregate ? "AGGREGATE" : "NORMAL");
    auto dateOf = [&](const Value& v) { return DTOX(v.isDate() ? v.asDate() : rt::Date()); };
    d.data("invoiceIssueDate", dateOf(h->fieldGet(3)));
    d.data("invoiceDeliveryDate", dateOf(h->fieldGet(2)));
    // One period: a collective invoice's own from its delivery notes, else a continuous supply's.
    if (aggregate) {
      d.data("invoiceDeliveryPeriodStart", DTOX(collectStart));
      d.data("invoiceDeliveryPeriodEnd", DTOX(collectEnd));
      d.data("invoiceAccountingDeliveryDate", dateOf(h->fieldGet(2)));
    } else if (const auto period = supplyPeriod(*h, inv.reference)) {
      d.data("invoiceDeliveryPeriodStart", DTOX(period->first));
      d.data("invoiceDeliveryPeriodEnd", DTOX(period->second));
      d.data("invoiceAccountingDeliveryDate", DTOX(period->second));
    }
    areas.select(h->number());
    const std::string currency = inv.currency.empty() ? std::string("HUF") : inv.currency;
    d.data("currencyCode", RTRIMW(currency));
    d.data("exchangeRate", currency != "HUF" ? std::string(rt::ltrim(rt::str(num(inv.rateField), inv.rateWidth, inv.rateDecimals)))
                                             : std::string("1"));
    d.data("paymentMethod", paymentMethodOf(inv.paymentMode));
    d.data("paymentDate", dateOf(fieldOf(*h, "FIZHAT")));
    if (PENZFORG()) d.data("cashAccountingIndicator", "true");
    d.data("invoiceAppearance", "PAPER");
    d.close("invoiceData");
    w.out += d.out;
  }
  w.close("invoiceHead");
  {
    const std::vector<LineFacts> lines = readLines(inv, *h, collective, exciseTest);
    writeLines(w, inv, lines, OSEGYSARDEC());
  }
  writeSummary(w, inv);
  w.close(body);
  w.out += XMLSZZAR("Invoice", true);

  return deliver(inv.number, inv.kind, inv.origNumber, w.out, OnlineSchema::InvoiceData);
}

}  // namespace

std::string ONLSZLAJEL(const std::string& number, std::string* crc, std::string* timestamp, int* kind,
                       const Value& annulment) {
  return buildDocument(number, crc, timestamp, kind, annulment, nullptr);
}

std::optional<IssuedDocument> issuedInvoiceData(const std::string& number) {
  IssuedDocument doc;
  if (buildDocument(number, nullptr, nullptr, nullptr, Value(), &doc).empty()) return std::nullopt;
  return doc;
}

VAB_REGISTER(tax_online_invoice_document) {
  rt::registerFunction("ONLSZLAJEL", [](rt::Args a) {
    std::string crc, stamp = a.count() >= 3 ? text(a[3]) : std::string();
    int kind = 0;
    const std::string r = ONLSZLAJEL(text(a[1]), &crc, &stamp, &kind, a[5]);
    if (a.count() >= 2) a.ref(2) = Value(crc);
    if (a.count() >= 3) a.ref(3) = Value(stamp);
    if (a.count() >= 4) a.ref(4) = Value(kind);
    return Value(r);
  }, 1, 5);
  rt::registerFunction("OSZLAHEADER", [](rt::Args) { return Value(OSZLAHEADER()); }, 0, 0);
  rt::registerFunction("GYUJTOSZLA", [](rt::Args a) {
    rt::Date s, e;
    const Value r = GYUJTOSZLA(text(a[1]), &s, &e);
    if (a.count() >= 2) a.ref(2) = Value(s);
    if (a.count() >= 3) a.ref(3) = Value(e);
    return r;
  }, 1, 3);
  rt::registerFunction("KOZVSZOLG", [](rt::Args a) { return Value(KOZVSZOLG(a[1])); }, 1, 1);
}

}  // namespace vab::tax::online
