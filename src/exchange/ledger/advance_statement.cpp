#include "exchange/ledger/advance_statement.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/workarea_save.h"
#include "util/value_checks.h"

namespace vab::ledger {

using rt::Value;

namespace {

const std::string kTen(10, ' ');
const std::string kThree(3, ' ');

double cents(double v) { return rt::roundHalfAway(v, 2); }
rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

using util::given;  // anything but NIL, .F., 0 and ""

AdvanceStatementRow emptyRow(const Value& payer) {
  AdvanceStatementRow r;
  r.payer = payer;
  r.invoice = kTen;
  r.date = Value(kTen);
  r.currency = kThree;
  r.usedBy = kTen;
  r.usedDate = Value(kTen);
  r.usedCurrency = kThree;
  return r;
}

// The opening list of the DEGANUZ installation: what stood before its invoices of 2019.
std::vector<AdvanceStatementRow> openingList() {
  std::vector<AdvanceStatementRow> rows;
  const auto used = [&](int payer, const char* invoice, rt::Date d, double amount) {
    AdvanceStatementRow r = emptyRow(Value(payer));
    r.usedBy = invoice;
    r.usedDate = Value(d);
    r.used = amount;
    rows.push_back(r);
  };
  const auto advance = [&](int payer, std::string invoice, Value d, double amount, const char* currency) {
    AdvanceStatementRow r = emptyRow(Value(payer));
    r.invoice = std::move(invoice);
    r.date = std::move(d);
    r.advances = amount;
    r.currency = currency;
    rows.push_back(r);
  };
  used(1920, "201900292", ymd(2019, 4, 2), 238000);
  used(866, "201900284", ymd(2019, 3, 21), 40628);
  used(1101, "201900264", ymd(2019, 3, 28), 184500);
  advance(878, rt::padr("Nyitó", 10), Value(kTen), 15960, "EUR");
  advance(1923, "201801548", Value(ymd(2019, 1, 30)), 1125, "EUR");
  advance(662, "", Value(""), -122142, "   ");
  advance(756, "", Value(""), 0, "   ");
  return rows;
}

struct Header {
  Value number, date, customer, payer, currency, reference;
};

// The invoice header of a line through the code look-up; empty values when it is missing.
Header headerOf(const Value& szlafej, const Value& number) {
  const Value got = lookup::KODKIF(szlafej, number, Value::array({Value(1), Value(2), Value(5), Value(6), Value(19), Value(7)}), Value(false));
  Header h;
  if (!got.isArray() || got.asArray()->size() < 6) return h;
  const auto& v = got.asArray()->items;
  h = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return h;
}

struct Walk {
  std::vector<AdvanceStatementRow> rows;
  double total = 0;
  std::string currency;
};

// The invoice lines from the last to the first; `partner` NIL gathers the statement.
Walk walkLines(const Value& partner) {
  Walk w;
  const bool partnerMode = given(partner);
  const bool variant = sales::variantOn("DEGANUZ");
  if (!partnerMode && variant) w.rows = openingList();
  const Value szlatet = rt::publics::get("szlatet");
  const Value szlafej = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(szlatet) || !TableDesc::isDescriptor(szlafej)) return w;
  Value save;
  if (!DBSET(szlatet, save, Value(1))) return w;
  table::WorkAreas& areas = table::workAreas();
  const int linesArea = areas.current();
  table::WorkArea& lines = *areas.currentArea();
  const rt::Date first2019 = ymd(2019, 1, 1);
  for (lines.goBottom(); !lines.bof() && !lines.eof(); lines.skip(-1)) {
    const uint32_t rec = lines.recNo();
    const Value number = lines.fieldGet(1), article = lines.fieldGet(3);
    const double value = cents(rt::money::times(lines.fieldGet(4).numberOr(0), lines.fieldGet(5).numberOr(0)));
    const Header h = headerOf(szlafej, number);
    areas.select(linesArea);
    lines.goTo(rec);
    const bool passes = !partnerMode || rt::valuesEqual(partner, h.customer, true) || rt::valuesEqual(partner, h.payer, true);
    if (passes && util::logicalIfExists("ELOLEGKOD", {article}, false)) {
      areas.select(linesArea);
      lines.goTo(rec);
      double v = value;
      if (std::string(rt::rtrim(h.reference.stringOr(""))) == "Jóváírás" && v > 0) v = -v;
      w.currency = h.currency.stringOr("");
      if (partnerMode) {
        w.total = cents(rt::money::add(w.total, v));
      } else {
        const Value payer = h.payer.isNumeric() ? h.payer : Value(0);
        auto it = std::find_if(w.rows.begin(), w.rows.end(), [&](const AdvanceStatementRow& r) { return rt::valuesEqual(r.payer, payer, true); });
        if (it == w.rows.end()) {
          w.rows.push_back(emptyRow(payer));
          it = w.rows.end() - 1;
        }
        const Value date = h.date.isDate() && !h.date.asDate().empty() ? h.date : Value(kTen);
        if (v > 0) {
          it->invoice = rt::padr(h.number.stringOr(""), 10);
          it->date = date;
          it->advances = cents(rt::money::add(it->advances, v));
          it->currency = h.currency.stringOr("");
        } else {
          it->usedBy = rt::padr(h.number.stringOr(""), 10);
          it->usedDate = date;
          it->used = cents(rt::money::add(it->used, std::fabs(v)));
          it->usedCurrency = h.currency.stringOr("");
        }
      }
    }
    // The installation's statement starts at 2019: the walk ends at the first older invoice
    // (an invoice without header counts as older).
    if (variant && (!h.date.isDate() || h.date.asDate() < first2019)) break;
  }
  DBREST(save);
  return w;
}

Value dateCell(const Value& d) { return d.isDate() ? d : Value(d.stringOr(kTen)); }

}  // namespace

std::vector<AdvanceStatementRow> advanceStatement(bool onlyOpen) {
  Walk w = walkLines(Value());
  const Value partner = rt::publics::get("partner");
  std::vector<AdvanceStatementRow> kept;
  for (auto it = w.rows.rbegin(); it != w.rows.rend(); ++it) {
    AdvanceStatementRow r = *it;
    r.name = TableDesc::isDescriptor(partner) ? std::string(rt::rtrim(lookup::KODKIF(partner, r.payer, Value(3), Value(false)).stringOr(""))) : "";
    r.balance = cents(rt::money::sub(r.advances, r.used));
    if (rt::alltrim(r.usedCurrency).empty() && !rt::alltrim(r.currency).empty()) r.usedCurrency = r.currency;
    if (onlyOpen && std::fabs(r.balance) < 1) continue;
    kept.push_back(std::move(r));
  }
  std::reverse(kept.begin(), kept.end());
  std::stable_sort(kept.begin(), kept.end(),
                   [](const AdvanceStatementRow& a, const AdvanceStatementRow& b) { return HUPPER(a.name) < HUPPER(b.name); });
  return kept;
}

std::string ELOLEGTETOSSZ(const Value& partner, const Value& onlyOpen) {
  VAB_PROC("ELOLEGTETOSSZ");
  if (given(partner)) {
    const Walk w = walkLines(partner);
    if (!(w.total > 1)) return "";
    const std::string currency(rt::alltrim(w.currency));
    return "ELŐLEG : " + std::string(rt::ltrim(rt::transform(Value::number(w.total, 2), "999,999,999"))) + " " +
           (currency.empty() ? "HUF" : currency);
  }
  const std::vector<AdvanceStatementRow> rows = advanceStatement(given(onlyOpen));
  if (rows.empty()) {
    util::callIfExists("MMG", {Value(2)});
    return "";
  }
  std::vector<Value> list;
  for (const AdvanceStatementRow& r : rows)
    list.push_back(Value::array({r.payer, Value(r.name), Value(r.invoice), dateCell(r.date), Value::number(r.advances, 2), Value(r.currency),
                                 Value(r.usedBy), dateCell(r.usedDate), Value::number(r.used, 2), Value(r.usedCurrency),
                                 Value::number(r.balance, 2)}));
  const Value headings = Value::array({Value("Vevő-;kód"), Value("Vevő neve"), Value("Számlaszám"), Value("Dátum"), Value("Előleg;összege"),
                                       Value("Dev.;nem"), Value("Számlaszám"), Value("Dátum"), Value("Felhaszn.;összeg"), Value("Dev.;nem"),
                                       Value("Egyenleg")});
  rt::PrivateScope scope;
  const Value money("999 999 999");
  scope.declare("aAVPicture", Value::array({Value(), Value(), Value(), Value(), money, Value(), Value(), Value(), money, Value(), money}));
  const Value win = Value::array({Value(4), Value(14), Value(20), Value(60), Value(), Value(true), Value(3), Value(1)});
  rt::callFunction("BVALASZT", {win, Value::array({Value("Előlegek kimutatása"), util::callIfExists("WMG", {Value("KP")})}),
                                Value::array(std::move(list)), headings, Value(true)});
  return "";
}

VAB_REGISTER(ledger_advance_statement) {
  rt::registerEntryPoint("ELOLEGTETOSSZ", [](rt::Args a) { return Value(ELOLEGTETOSSZ(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::ledger
