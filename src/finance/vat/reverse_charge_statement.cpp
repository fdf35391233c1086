// The reverse-charge turnover statement ("Fordított adós forgalom-kimutatás") of sales
// invoices, incoming invoices and cash payment vouchers: the period's headers are read through
// their date order where the table has one, each document with a taxed partner hands its lines
// to its collector, and the rows are finished (names, whole forints and kilograms, thousand
// forints per row), sorted by name, date and tariff and shown, or returned to a caller.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/start/program.h"
#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/vat/reverse_charge_rows.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/order_select.h"
#include "sales/invoice_print/print_language.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab::finance {

using rt::Value;
using util::callIfExists;

namespace {

enum class Source { Sales, Incoming, Cash };

struct SourceSpec {
  const char* header;
  const char* lines;
  const char* dateKey;
  const char* progress;
  const char* missingFields;
};

const SourceSpec& specOf(Source s) {
  static const SourceSpec kSales{"szlafej", "szlatet", "SZALLDAT", "Értékesítési számlák feldolgozása", ""};
  static const SourceSpec kIncoming{"bszlafej", "bszlatet", "BSZALLDAT", "Szállítói számlák feldolgozása",
                                    "Nincs a beérkező számlatétel állományban a kimutatáshoz szükséges adatmező !"};
  static const SourceSpec kCash{"ptarfej", "ptartet", "PTDATUM", "Pénztárbizonylatok feldolgozása",
                                "Nincs a pénztárbizonylat tétel állományban a kimutatáshoz szükséges adatmező !"};
  return s == Source::Sales ? kSales : s == Source::Incoming ? kIncoming : kCash;
}

// The statement's tables: those it opened are closed when it ends, those the caller had open
// stay open, on their record and order, and the caller's area is current again.
class RunTables {
 public:
  RunTables() : current_(table::workAreas().current()) {
    for (int n : table::workAreas().usedAreas())
      if (table::WorkArea* w = table::workAreas().area(n)) kept_.push_back({n, w->alias(), w->recNo(), w->order()});
  }
  ~RunTables() {
    auto& areas = table::workAreas();
    for (int n : areas.usedAreas()) {
      table::WorkArea* w = areas.area(n);
      const bool keep = std::any_of(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.area == n && w && k.alias == w->alias(); });
      if (!keep) areas.close(n);
    }
    for (const Kept& k : kept_) {
      table::WorkArea* w = areas.area(k.area);
      if (!w || w->alias() != k.alias) continue;
      try {
        w->setOrder(k.order);
        w->goTo(k.recno);
      } catch (...) {
      }
    }
    areas.select(current_);
  }
  RunTables(const RunTables&) = delete;
  RunTables& operator=(const RunTables&) = delete;

 private:
  struct Kept {
    int area;
    std::string alias;
    uint32_t recno;
    int order;
  };
  int current_;
  std::vector<Kept> kept_;
};

// The table of a PUBLIC descriptor current, shared, in `order`; null when it cannot be had.
table::WorkArea* select(const char* desc, int order) {
  const Value d = rt::publics::get(desc);
  if (!TableDesc::isDescriptor(d) || !DBSELECT(d, Value(false), Value(order))) return nullptr;
  return table::workAreas().currentArea();
}

std::string codeKey(const Value& code) {
  if (code.isNumeric()) return "N" + rt::fixedText(code.asNumber(), 6);
  return "C" + code.stringOr("");
}

// One field of the partner of a code, read once a run.
class PartnerField {
 public:
  explicit PartnerField(int pos) : pos_(pos) {}
  Value of(const Value& code) {
    const std::string key = codeKey(code);
    if (auto it = known_.find(key); it != known_.end()) return it->second;
    const Value partner = rt::publics::get("partner");
    Value v("");
    if (pos_ > 0 && TableDesc::isDescriptor(partner)) v = lookup::KODKIF(partner, code, Value(pos_), Value(false));
    known_.emplace(key, v);
    return v;
  }

 private:
  int pos_;
  std::unordered_map<std::string, Value> known_;
};

bool inPeriod(rt::Date d, rt::Date from, rt::Date to) { return !to.empty() && (from.empty() || d >= from) && d <= to; }

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

std::string totalText(double v) { return rt::transform(Value::number(v), "999,999,999"); }

void showRows(const std::vector<ReverseChargeRow>& rows, rt::Date from, rt::Date to, const std::vector<std::string>& totals) {
  std::vector<Value> shown;
  shown.reserve(rows.size());
  for (const ReverseChargeRow& r : rows) shown.push_back(reverseChargeRowValue(r));
  const Value window = Value::array({Value(1), Value(0), Value(23), Value(79), Value(ABROWSESZIN()), Value(true), Value(3), Value(1)});
  const std::string title = "Fordított adós forgalom-kimutatás" + rt::cp852ToUtf8(std::string(1, '\xff')) + DATATOSTR(Value(from)) +
                            " - " + DATATOSTR(Value(to));
  const Value keys = callIfExists("WMG", {Value("KP")});
  const Value headings = Value::array({Value("Vevő neve"), Value("Adószáma"), Value("Teljesítés;dátuma"), Value("Vtsz"),
                                       Value("Nettó érték;Ft"), Value("Mennyiség;Kg"), Value("Nettó érték;eFt"), Value("Számlaszám")});
  std::vector<Value> footers;
  for (int col = 5; col <= 7; ++col) {
    const std::string text = totals[static_cast<size_t>(col - 5)];
    footers.push_back(Value::array({Value(col), lookup::common::block([text] { return Value(text); }, "{||cOssz}"), Value("N")}));
  }
  callIfExists("BVALASZT", {window, Value::array({Value(title), keys}), Value::array(std::move(shown)), headings, Value(true), Value(),
                            Value::array(std::move(footers))});
}

std::optional<std::vector<ReverseChargeRow>> statement(Source source, const Value& period) {
  const SourceSpec& spec = specOf(source);
  const bool isSales = source == Source::Sales;
  const bool li = isSales && firmBegins("LI");
  rt::PrivateScope scope;
  Value& cHiba = scope.declare("cHiba", Value(""));

  const bool asked = !period.isArray();
  Value range = period;
  if (asked) {
    range = callIfExists("DATBEKER", {Value(rt::clock::today()), Value("Időszak"), Value(true)});
    if (!range.isArray()) return std::nullopt;
  }
  const rt::Date from = dateOf(range.asArray()->size() >= 1 ? range.asArray()->at(1) : Value());
  const rt::Date to = dateOf(range.asArray()->size() >= 2 ? range.asArray()->at(2) : Value());

  // From the menu this installation starts afresh; a caller's tables are the caller's.
  if (li && asked) table::workAreas().closeAll();
  RunTables tables;

  std::optional<ReverseChargeArticles> articles;
  if (isSales) {
    table::WorkArea* agtor = select("agtor", 1);
    int kgPos = agtor ? agtor->fieldPos("AMESZORZ") : 0;
    if (agtor && kgPos == 0) kgPos = agtor->fieldPos("ATOMEG");
    int tariffPos = agtor ? agtor->fieldPos("AVAMTARIFA") : 0;
    if (agtor && tariffPos == 0) tariffPos = agtor->fieldPos("AVTAR");
    articles.emplace(kgPos, tariffPos);
  }
  select("partner", 1);
  PartnerField taxNumbers(sales::ADOSZPOS()), names(2);

  table::WorkArea* lines = select(spec.lines, 1);
  if (isSales && li) SETARCHIV();
  int linePos = 0;  // the tariff (net-value lines) or the weight (cash items)
  bool netLines = false;
  if (source == Source::Sales) {
    netLines = lines && lines->fieldPos("BNETTO") > 0;
    if (netLines) linePos = lines->fieldPos("BVTARIFA");
  } else {
    linePos = lines ? lines->fieldPos(source == Source::Incoming ? "BVTARIFA" : "PTTTOMEG") : 0;
    if (linePos == 0) {
      lookup::common::say(spec.missingFields);
      return std::nullopt;
    }
  }
  if (!lines) return std::nullopt;
  const int lineArea = lines->number();

  table::WorkArea* heads = select(spec.header, 1);
  if (!heads || (source == Source::Cash && heads->fieldPos("PTAZON") == 0)) {
    if (!isSales) lookup::common::say(spec.missingFields);
    return std::nullopt;
  }
  const int headArea = heads->number();
  const int dateField = isSales ? 2 : 3;
  sales::ORDBEALL(spec.dateKey);
  const bool byDate = rt::upper(rt::alltrim(heads->orderKey())) == spec.dateKey;
  if (byDate) {
    if (from.empty()) heads->goTop();
    else heads->seek(Value(from), true);
  } else {
    heads->goTop();
  }

  ReverseChargeRows rows;
  callIfExists("MOZIZ", {Value("E"), Value(spec.progress)});
  const bool finance = PROGNEV().rfind("KOLM", 0) == 0;
  const int discountPos = isSales && !finance ? heads->fieldPos("SZFENG") : 0;
  const int devPos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  const int rateField = isSales ? (finance && devPos > 0 ? devPos + 1 : 20) : source == Source::Incoming ? 21 : 18;
  const int partnerField = isSales ? 6 : source == Source::Incoming ? 7 : 4;
  std::string errors;
  int counter = 0;
  while (!heads->eof()) {
    const rt::Date date = dateOf(heads->fieldGet(dateField));
    if (byDate && (to.empty() || date > to)) break;
    const bool taken = !heads->deleted() && inPeriod(date, from, to) &&
                       (source != Source::Cash || rt::left(heads->fieldGet(2).stringOr(""), 1) == "K");
    if (taken) {
      const Value partner = heads->fieldGet(partnerField);
      const Value taxNumber = taxNumbers.of(partner);
      if (!rt::isEmpty(taxNumber)) {
        ReverseChargeDocument doc{heads->fieldGet(1), partner, taxNumber, date, heads->fieldGet(rateField)};
        if (source == Source::Sales) {
          const double discount = discountPos > 0 ? heads->fieldGet(discountPos).numberOr(0) : 0;
          const bool negative = SPECSZLA() == 2 || rt::left(heads->fieldGet(7).stringOr(""), 8) == "Jóváírás";
          table::workAreas().select(lineArea);
          if (netLines) BFATETGYUJT(doc, rows, linePos, negative, errors);
          else FATETGYUJT(doc, rows, *articles, discount, negative, errors);
        } else {
          table::workAreas().select(lineArea);
          if (source == Source::Incoming) BFATETGYUJT(doc, rows, linePos, false, errors);
          else PFATETGYUJT(doc, rows, linePos, errors);
        }
        table::workAreas().select(headArea);
      }
    }
    heads->skip(1);
    callIfExists("MOZIZ", {Value(++counter)});
  }
  callIfExists("MOZIZ", {Value("U")});

  if (!errors.empty()) {
    cHiba = Value(errors);
    std::string bytes;
    rt::utf8ToCp852(errors, bytes);
    rt::writeFileAtomic(rt::resolveTaskPath("FADOHIBA.TXT"), bytes);
    lookup::common::say("Hibás cikktörzs adat található!|Ld:FADOHIBA.TXT");
  }

  std::vector<ReverseChargeRow> done = rows.take();
  if (done.empty()) {
    if (asked) callIfExists("MMG", {Value(2)});
    return done;
  }
  double net = 0, kg = 0, thousands = 0;
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(done.size());
  for (size_t i = 0; i < done.size(); ++i) {
    ReverseChargeRow& r = done[i];
    r.partner = names.of(r.partner);
    // Adding 0 turns a negative zero of the rounding into 0, which shows no sign.
    r.net = rt::roundHalfAway(r.net, 0) + 0.0;
    r.kg = rt::roundHalfAway(r.kg, 0) + 0.0;
    // Each row's thousands rounded on its own: the column adds up what the rows show.
    r.thousands = rt::money::quotient(r.net, 1000, 0) + 0.0;
    net = rt::money::add(net, r.net);
    kg = rt::money::add(kg, r.kg);
    thousands = rt::money::add(thousands, r.thousands);
    keys.emplace_back(HUPPER(r.partner.stringOr("")) + r.date.dtos() + r.tariff, i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ReverseChargeRow> sorted;
  sorted.reserve(done.size());
  for (const auto& k : keys) sorted.push_back(std::move(done[k.second]));
  if (asked) showRows(sorted, from, to, {totalText(net), totalText(kg), totalText(thousands)});
  return sorted;
}

Value asValue(const std::optional<std::vector<ReverseChargeRow>>& rows) {
  if (!rows) return Value();
  std::vector<Value> out;
  out.reserve(rows->size());
  for (const ReverseChargeRow& r : *rows) out.push_back(reverseChargeRowValue(r));
  return Value::array(std::move(out));
}

}  // namespace

std::optional<std::vector<ReverseChargeRow>> FADOKIMUT(const Value& period) {
  VAB_PROC("FADOKIMUT");
  return statement(Source::Sales, period);
}
std::optional<std::vector<ReverseChargeRow>> BFADOKIMUT(const Value& period) {
  VAB_PROC("BFADOKIMUT");
  return statement(Source::Incoming, period);
}
std::optional<std::vector<ReverseChargeRow>> PFADOKIMUT(const Value& period) {
  VAB_PROC("PFADOKIMUT");
  return statement(Source::Cash, period);
}

VAB_REGISTER(finance_vat_reverse_charge_statement) {
  using rt::Args;
  rt::registerEntryPoint("FADOKIMUT", [](Args a) { return asValue(FADOKIMUT(a[1])); }, 0, 1);
  rt::registerEntryPoint("BFADOKIMUT", [](Args a) { return asValue(BFADOKIMUT(a[1])); }, 0, 1);
  rt::registerEntryPoint("PFADOKIMUT", [](Args a) { return asValue(PFADOKIMUT(a[1])); }, 0, 1);
}

}  // namespace vab::finance
