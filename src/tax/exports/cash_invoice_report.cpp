// The cash-invoice report run: the period asked, the cash-paid sales invoices of it collected
// with their buyers, kinds and totals, the issuing firm read, and the form file written.
#include "tax/exports/cash_invoice_report.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/vat/address_split.h"
#include "finance/vat/invoice_report_text.h"
#include "finance/vat/partner_tax_fields.h"
#include "finance/vat/tax_xml_text.h"
#include "master/partners/country.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "tax/exports/invoice_number.h"
#include "tax/exports/issuing_firm.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/sheet_columns.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::tax::exports::cash_report {

using rt::Value;

namespace {

using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }
std::string rtrimmed(const Value& v) { return std::string(rt::rtrim(text(v))); }
bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
Value item(const Value& list, size_t n) {
  return list.isArray() && list.asArray()->size() >= n ? list.asArray()->at(static_cast<int64_t>(n)) : Value();
}
Value descriptor(const char* name) {
  Value d = util::varValue(name);
  return d.isArray() ? d : Value(name);
}
int position(const Value& table, const char* field) { return static_cast<int>(DBFLDPOS(table, Value(field)).numberOr(0)); }
using vab::say;

// The list of a cash buyer's free text: {name, "", address}.
std::vector<std::string> cashBuyer(const std::string& freeText) {
  std::vector<std::string> b = finance::vat::KPVEVOFELD(freeText);
  b.resize(3);
  return b;
}

// "H " (or "H" in a one-letter field) and "HU..." are domestic; anything else, or nothing, is not.
bool domestic(const std::string& country) {
  return beginsWith(country, "H ") || rt::rtrim(country) == "H" || beginsWith(country, "HU");
}

// Where the partner's buyer fields stand, found once per collection.
struct PartnerFields {
  Value table;
  std::vector<int> list;    // the fields read, in buyer order (0: a field the table lacks)
  bool separate = false;    // postcode, town and street in three fields (PIRSZAM and the two after it)
};

PartnerFields partnerFields() {
  PartnerFields p;
  p.table = descriptor("partner");
  const int pcim = position(p.table, "PCIM"), eu = position(p.table, "PEUADO"), group = position(p.table, "PCSOPADO"),
            postcode = position(p.table, "PIRSZAM");
  const int tax = finance::vat::PARTADOPOS(), country = partners::ORSZPOS();
  p.separate = postcode > 0;
  if (p.separate) p.list = {2, tax, postcode, postcode + 1, postcode + 2, country};
  else p.list = {2, tax, pcim, country};
  if (eu > 0) p.list.push_back(eu);
  if (group > 0) p.list.push_back(group);
  return p;
}

std::vector<std::string> partnerBuyer(const PartnerFields& p, const Value& code) {
  std::vector<Value> fields;
  for (int f : p.list)
    if (f > 0) fields.emplace_back(f);
  const Value v = lookup::KODKIF(p.table, code, Value::array(fields), Value(false));
  std::vector<std::string> b;
  size_t next = 1;
  for (int f : p.list) b.push_back(f > 0 ? text(item(v, next++)) : std::string());
  if (p.separate && b.size() >= 6) {
    // Town | postcode | street ||, as an address text reads; the two extra fields then go.
    b[2] = std::string(rt::rtrim(b[3])) + "|" + std::string(rt::rtrim(b[2])) + "|" + std::string(rt::rtrim(b[4])) + "||";
    b.erase(b.begin() + 3, b.begin() + 5);
  }
  return b;
}

// The gross total by the invoice-total routine: SZLAOSSZR(number, .F., NIL, NIL, forints).
double gross(const Value& number, bool forints) {
  std::vector<Value> args{number, Value(false), Value(), Value(), Value(forints)};
  return rt::callFunction("SZLAOSSZR", rt::Args(std::span<Value>(args))).numberOr(0);
}

// The header's place, the progress window and the thread's invoice tables put back however
// the collection ends.
struct CollectionEnd {
  Value save;
  bool restore = false;
  ~CollectionEnd() {
    if (restore) DBREST(save);
    DB_IO(descriptor("szlafej"), DBIO_CLOSE);
    DB_IO(descriptor("szlatet"), DBIO_CLOSE);
    util::callIfExists("MOZIZ", {Value("U")});
  }
};

}  // namespace

std::vector<CashInvoiceRow> KPSZLAGYUJT(ReportPeriod& period) {
  const bool byDate = !period.first.empty();
  if (!byDate) {
    // The accepted invoices widen this inverted period to their own dates.
    period.first = rt::clock::today() + 30;
    period.last = rt::Date::fromYmd(2010, 1, 1);
  }
  std::vector<CashInvoiceRow> rows;
  rows.reserve(500);
  if (!rt::functionExists("SZLAOSSZR")) {
    util::callOrSay("SZLAOSSZR", {}, "A számlák végösszege");
    return rows;
  }
  CollectionEnd end;
  Value area;
  if (!DBSET(descriptor("szlafej"), end.save, Value(1), &area)) return rows;
  end.restore = true;
  table::WorkArea* h = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!h) h = table::workAreas().currentArea();
  if (!h) return rows;
  const int headerArea = h->number();
  const int cashText = h->fieldPos("SZKPVEVO");
  const int noteField = h->fieldPos("SZMEGJ") > 0 ? h->fieldPos("SZMEGJ") : 17;
  const int currencyPos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  const PartnerFields partner = partnerFields();
  table::workAreas().select(headerArea);

  // Number bounds compared as texts of one width, as the field holds them.
  const size_t width = std::max({period.firstNo.size(), period.lastNo.size(), size_t{10}});
  const std::string lowNo = rt::padr(period.firstNo, width), highNo = rt::padr(period.lastNo, width);

  util::callIfExists("MOZIZ", {Value("E"), Value("Értékesítési számlák kigyűjtése")});
  int read = 0;
  for (h->goTop(); !h->eof(); h->skip(1), util::callIfExists("MOZIZ", {Value(++read)})) {
    table::workAreas().select(headerArea);
    const Value dateField = h->fieldGet(3);
    const rt::Date date = dateField.isDate() ? dateField.asDate() : rt::Date();
    bool inRange;
    if (byDate) {
      inRange = !date.empty() && date >= period.first && date <= period.last;
    } else {
      const std::string no = rt::padr(text(h->fieldGet(1)), width);
      inRange = no >= lowNo && no <= highNo;
    }
    if (!inRange || h->deleted() || !beginsWith(text(h->fieldGet(10)), "KP")) continue;
    if (!byDate && !date.empty()) {
      if (date < period.first) period.first = date;
      if (date > period.last) period.last = date;
    }

    CashInvoiceRow r;
    r.number = text(h->fieldGet(1));
    r.date = r.date2 = date;
    r.customer = h->fieldGet(5);
    const std::string cashBuyerText = cashText > 0 ? trimmed(h->fieldGet(cashText)) : std::string();
    if (!cashBuyerText.empty()) {
      r.buyer = cashBuyer(cashBuyerText);
      r.country = "H ";
    } else if (util::logicalIfExists("LKPVEVO", {r.customer}, false)) {
      r.buyer = cashBuyer(trimmed(h->fieldGet(17)));
      r.country = "H ";
    } else {
      r.buyer = partnerBuyer(partner, r.customer);
      r.country = r.buyer.size() >= 4 ? r.buyer[3] : std::string();
    }
    table::workAreas().select(headerArea);
    if (r.buyer.size() >= 2) r.buyer[1] = rt::strtran(r.buyer[1], "-");
    if (r.buyer.size() == 6 && !rt::alltrim(r.buyer[5]).empty()) r.buyer[1] = rt::strtran(r.buyer[5], "-");
    if (!domestic(r.country)) continue;

    r.kind = finance::SPECSZLA();
    if (r.kind == 1) r.referenced = SZSZAMKERES(text(h->fieldGet(noteField)));
    const double sign = r.kind == 2 ? -1 : 1;
    r.currency = "HUF";
    bool foreign = false;
    if (currencyPos > 0 && h->fieldGet(currencyPos + 1).numberOr(0) != 1) {
      r.currency = trimmed(h->fieldGet(currencyPos));
      foreign = true;
    }
    double v = gross(Value(r.number), true);
    if (foreign) v = gross(Value(r.number), false);
    table::workAreas().select(headerArea);
    r.value = r.kind == 1 ? v : sign * std::fabs(v);
    rows.push_back(std::move(r));
  }
  rows.shrink_to_fit();
  return rows;
}

bool reportIssuer(IssuerData& issuer, std::vector<std::string>& seat) {
  const std::optional<IssuingFirm> firm = issuingFirm();
  if (!firm) return false;
  issuer.name = finance::RTRIMW(rtrimmed(firm->name));
  issuer.address = trimmed(firm->address);
  issuer.taxNumber = firm->taxNumber.isNumeric() ? rt::str(firm->taxNumber.asNumber(), 11, 0) : trimmed(firm->taxNumber);
  issuer.phone = finance::RTRIMW(rtrimmed(firm->phone));
  seat = finance::vat::report_text::shopAddress(issuer.address);
  issuer.soleTrader = firm->soleTrader;
  return true;
}

bool KPSZLAJEL() {
  const Value limits = util::callOrSay("DATBEKERN", {Value("Készpénzes számlaforgalom jelentés")}, "Az időszak bekérése");
  if (!limits.isArray()) return false;
  ReportPeriod period;
  const Value d1 = item(limits, 1), d2 = item(limits, 2);
  period.first = d1.isDate() ? d1.asDate() : rt::Date();
  period.last = d2.isDate() ? d2.asDate() : rt::Date();
  period.firstNo = text(item(limits, 3));
  period.lastNo = text(item(limits, 4));
  const bool byDate = !period.first.empty();

  // Without the invoice totals there is nothing to report: no file rather than an empty one.
  if (!rt::functionExists("SZLAOSSZR")) {
    util::callOrSay("SZLAOSSZR", {}, "A számlák végösszege");
    return false;
  }
  std::vector<CashInvoiceRow> rows = KPSZLAGYUJT(period);
  // A number range without a cash invoice would give a report of an inverted period: none.
  if (!byDate && rows.empty()) {
    say("Nincs a kérésnek megfelelő adat");
    return false;
  }
  IssuerData issuer;
  std::vector<std::string> seat;
  if (!reportIssuer(issuer, seat)) {
    say("A cég adatai nem olvashatók (cégtábla, telephely 1) !");
    return false;
  }
  return KPSZLAXML(period, issuer, seat, std::move(rows));
}

VAB_REGISTER(tax_exports_cash_invoice_report) {
  rt::registerEntryPoint("KPSZLAJEL", [](rt::Args) { return Value(KPSZLAJEL()); }, 0, 0);
}

}  // namespace vab::tax::exports::cash_report
