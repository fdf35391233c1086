// The collection of the cost-of-sales report: one pass over the sales lines in article order,
// one row per article and one per counted line; then the stock-kept articles that were only
// bought; then the grouping key by product group.
#include "stock/lots/cost_of_sales/collection.h"

#include <cmath>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "stock/lots/cost_of_sales/error_list.h"
#include "util/byname.h"

namespace vab::stock::cos {

using rt::Value;

namespace {

using util::callIfExists;
using rt::num;
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }
double add(double a, double b) { return rt::money::add(a, b); }
double round2(double v) { return rt::roundHalfAway(v, 2); }

const char* const kNbsp = "\xC2\xA0";  // character 255 of code page 852

bool sameArticle(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.isNumeric() && b.isNumeric() && a.asNumber() == b.asNumber();
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

// What the report needs of one article.
struct Article {
  Value code;
  std::string name, group;
  bool kept = true;  // stock-kept goods
};

// The progress of one pass: shown every 5 to 10 records.
struct Progress {
  double count = 0, step = 5;
  explicit Progress(double records) { step = std::clamp(std::floor(records / 200), 5.0, 10.0); }
  void tick() {
    ++count;
    if (std::fmod(count, step) < 1) callIfExists("KIVDBIR", {Value(), Value::number(count)});
  }
};

class Collector {
 public:
  explicit Collector(ReportRun& run)
      : run_(run), areas_(table::workAreas()), lines_(*areas_.area(run.lineArea)), head_(*areas_.area(run.headArea)),
        articles_(*areas_.area(run.articleArea)), totals_(*areas_.area(run.totalsArea)), out_(*areas_.area(run.linesArea)) {}

  void sales();
  void boughtOnly();
  void productGroupKeys();

 private:
  struct Sums {
    double qty = 0, cost = 0, net = 0, unpriced = 0, prescribed = 0, gross = 0, lastPrice = 0;
    bool error = false;
  };

  Article article(const Value& code);
  std::string groupKey(const Article& a) const;
  std::string ledgerOf(const std::string& group) const;
  bool articleTest(const Value& code) const { return !run_.articleGiven() || sameArticle(code, run_.nCikk); }
  bool counts(const Article& a);
  void countLine(Sums& s, const Article& a);
  void writeRow(const Article& a, const Sums& s);
  Value purchases(const Value& code) const {
    return callIfExists("BSZFELGYUJT", {code, Value(run_.dDattol), Value(run_.dDatig), Value(run_.nTelep), Value(run_.btraktarPos)});
  }
  static double element(const Value& a, int n) {
    return a.isArray() && a.asArray()->size() >= static_cast<size_t>(n) ? num(a.asArray()->at(n)) : 0;
  }
  double lineField(const char* name) {
    const int p = lines_.fieldPos(name);
    return p > 0 ? num(lines_.fieldGet(p)) : 0;
  }

  ReportRun& run_;
  table::WorkAreas& areas_;
  table::WorkArea &lines_, &head_, &articles_, &totals_, &out_;
};

Article Collector::article(const Value& code) {
  Article a;
  a.code = code;
  if (articles_.seek(code, false) && !articles_.eof()) {
    a.name = std::string(rt::rtrim(articles_.fieldGet(2).stringOr("")));
    a.group = std::string(rt::rtrim(articles_.fieldGet(8).stringOr("")));
    a.kept = articles_.fieldCount() < 18 || !articles::stockHandlingOff(articles_.fieldGet(18));
  }
  return a;
}

std::string Collector::ledgerOf(const std::string& group) const {
  return report_detail::groupField(run_, group, 3);
}

std::string Collector::groupKey(const Article& a) const {
  if (!a.kept) return "Szolg.";
  return run_.byAccount ? ledgerOf(a.group) : a.group;
}

bool Collector::counts(const Article& a) {
  if (!head_.seek(lines_.fieldGet(1), false) || head_.eof() || head_.deleted()) return false;  // no header: no date to test
  const Value date = head_.fieldGet(2);
  if (!date.isDate() || date.asDate().empty()) return false;
  if (date.asDate() < run_.dDattol || date.asDate() > run_.dDatig) return false;
  const Value lineSite = run_.straktarPos > 0 ? lines_.fieldGet(run_.straktarPos) : Value();
  if (!report_detail::siteMatches(run_, lineSite, head_.fieldGet(23))) return false;
  if (trimmed(lines_.fieldGet(7)) == "2") return false;
  if (run_.nPartKod != 0 && num(head_.fieldGet(5)) != run_.nPartKod) return false;
  if (run_.filledSiteOnly && num(head_.fieldGet(23)) <= 0) return false;
  if (run_.lSzall && num(head_.fieldGet(13)) >= 9) return false;
  if (!run_.cFizmod.empty() && trimmed(head_.fieldGet(10)) != run_.cFizmod) return false;
  if (!report_detail::groupMatches(run_, a.group)) return false;
  if (run_.exact && run_.nSzallKod != 0) {
    areas_.select(run_.lineArea);
    const Value supplier = callIfExists("BESZKERES", {Value::number(run_.nSzallKod), Value::array({Value(0), Value(0)}), Value(), Value(run_.lSzall)});
    if (num(supplier) != run_.nSzallKod) return false;
  }
  return true;
}

void Collector::countLine(Sums& s, const Article& a) {
  areas_.select(run_.lineArea);
  Value rate = head_.fieldGet(20);
  if (rt::isEmpty(rate)) rate = Value(1);
  const double unit = rt::parseNumber(prices::SZFTSZAM(0, rate));
  double value = rt::parseNumber(prices::SZFTSZAME(1, rate));
  const double qty = num(lines_.fieldGet(4));
  const double listPrice = num(lines_.fieldGet(5));
  const double settle = num(lines_.fieldGet(8));
  const bool stored = run_.femir && lines_.fieldPos("TNETTO") > 0;
  auto storedValues = [&] {
    value = lineField("TNETTO");
    s.gross = add(s.gross, add(lineField("TNETTO"), lineField("TAFA")));
  };
  if (listPrice >= 0) {
    if (run_.exact && settle != 0) {
      s.qty = add(s.qty, qty);
      s.cost = add(s.cost, round2(rt::money::times(qty, std::fabs(settle))));
      if (stored) storedValues();
      s.net = add(s.net, value);
      s.lastPrice = settle;
      if (run_.femir) {
        s.prescribed = add(s.prescribed, num(callIfExists("ELMELADERT", {lines_.fieldGet(1), lines_.fieldGet(2)})));
        areas_.select(run_.lineArea);
      }
    } else if (run_.exact) {
      if (a.kept) {
        s.error = true;
        HIBADOK(Value::number(s.lastPrice, 2));
        areas_.select(run_.lineArea);
      }
      s.qty = add(s.qty, qty);
      if (stored) storedValues();
      s.unpriced = add(s.unpriced, value);
    } else {
      s.qty = add(s.qty, qty);
      s.cost = add(s.cost, round2(rt::money::times(qty, std::fabs(settle))));
      s.net = add(s.net, value);
    }
  } else if (stored) {
    s.net = add(s.net, lineField("TNETTO"));
    s.gross = add(s.gross, add(lineField("TNETTO"), lineField("TAFA")));
  } else {
    s.net = add(s.net, value);
  }
  // One row per counted line.
  if (!out_.append()) return;
  out_.fieldPut(1, a.code);
  out_.fieldPut(2, lines_.fieldGet(1));
  out_.fieldPut(3, lines_.fieldGet(2));
  const double shownQty = listPrice >= 0 ? qty : 0;
  const double shownPrice = listPrice >= 0 ? settle : 0;
  out_.fieldPut(4, Value::number(shownQty, 2));
  out_.fieldPut(5, Value::number(unit, 2));
  out_.fieldPut(6, Value::number(round2(rt::money::times(unit, qty)), 2));
  out_.fieldPut(7, Value::number(shownPrice, 2));
  out_.fieldPut(8, Value::number(round2(rt::money::times(shownPrice, qty)), 2));
}

void Collector::writeRow(const Article& a, const Sums& s) {
  const std::string key = groupKey(a);
  bool here = false;
  if (s.qty != 0 || s.net != 0) {
    if (!totals_.append()) return;
    here = true;
    const Value bought = purchases(a.code);
    totals_.fieldPut(1, a.code);
    totals_.fieldPut(2, Value(a.name));
    totals_.fieldPut(3, Value::number(element(bought, 1), run_.qtyDecimals));
    totals_.fieldPut(4, Value::number(element(bought, 2), 2));
    totals_.fieldPut(5, Value::number(s.qty, run_.qtyDecimals));
    totals_.fieldPut(6, Value::number(a.kept ? s.cost : 0, 2));
    totals_.fieldPut(7, Value::number(s.net, 2));
    totals_.fieldPut(8, Value(s.error ? "!" : " "));
    totals_.fieldPut(9, Value(key));
    if (run_.femir && totals_.fieldCount() >= 11) {
      totals_.fieldPut(10, Value::number(round2(s.prescribed), 2));
      totals_.fieldPut(11, Value::number(s.gross, 2));
    }
  }
  if (s.unpriced != 0) {
    if (!here) {
      if (!totals_.append()) return;
      totals_.fieldPut(1, a.code);
      totals_.fieldPut(2, Value(a.name));
      if (s.error) totals_.fieldPut(8, Value("!"));
    }
    totals_.fieldPut(7, Value::number(add(num(totals_.fieldGet(7)), s.unpriced), 2));
    totals_.fieldPut(9, Value(key));
  }
}

void Collector::sales() {
  areas_.select(run_.lineArea);
  callIfExists("MOZIZ", {Value("E"), Value(run_.lSzall ? "Szállítók feldolgozása" : "Számlák feldolgozása")});
  Progress progress(lines_.lastRec());
  if (run_.articleGiven()) lines_.seek(run_.nCikk, false);
  else lines_.goTop();
  Article current;
  bool any = false;
  Sums sums;
  for (;;) {
    const bool end = lines_.eof();
    const Value code = end ? Value() : lines_.fieldGet(3);
    if (end || !any || !sameArticle(code, current.code)) {
      if (any) writeRow(current, sums);
      sums = Sums();
      if (end) break;
      current = article(code);
      any = true;
    }
    if (!articleTest(code)) break;
    progress.tick();
    if (counts(current)) countLine(sums, current);
    areas_.select(run_.lineArea);
    lines_.skip();
  }
  callIfExists("KIVDBIR", {Value(), Value::number(lines_.lastRec())});
  DB_IO(run_.totals, DBIO_COMMIT);
  DB_IO(run_.salesLines, DBIO_COMMIT);
  callIfExists("MOZIZ", {Value("U")});
  DB_IO(run_.lines, DBIO_CLOSE);
  run_.lineArea = 0;
  totals_.setOrder(2);
}

void Collector::boughtOnly() {
  areas_.select(run_.articleArea);
  callIfExists("MOZIZ", {Value("E"), Value("Beszállítások feldolgozása")});
  Progress progress(articles_.lastRec());
  if (run_.articleGiven()) articles_.seek(run_.nCikk, false);
  else articles_.goTop();
  for (; !articles_.eof(); articles_.skip()) {
    progress.tick();
    const Value code = articles_.fieldGet(1);
    if (articles_.deleted() || !articleTest(code)) continue;
    if (articles_.fieldCount() >= 18 && articles::stockHandlingOff(articles_.fieldGet(18))) continue;
    const std::string group(rt::rtrim(articles_.fieldGet(8).stringOr("")));
    if (!report_detail::groupMatches(run_, group)) continue;
    if (totals_.seek(code, false) && !totals_.eof()) continue;
    const uint32_t here = articles_.recNo();
    const Value bought = purchases(code);
    articles_.goTo(here);
    if (element(bought, 1) == 0) continue;
    if (!totals_.append()) break;
    totals_.fieldPut(1, code);
    totals_.fieldPut(2, articles_.fieldGet(2));
    totals_.fieldPut(3, Value::number(element(bought, 1), run_.qtyDecimals));
    totals_.fieldPut(4, Value::number(element(bought, 2), 2));
    totals_.fieldPut(8, Value(" "));
    totals_.fieldPut(9, Value(run_.byAccount ? ledgerOf(group) : group));
    areas_.select(run_.articleArea);
  }
  callIfExists("KIVDBIR", {Value(), Value::number(articles_.lastRec())});
  DB_IO(run_.totals, DBIO_COMMIT);
  callIfExists("MOZIZ", {Value("U")});
}

void Collector::productGroupKeys() {
  if (!run_.byAccount) {
    totals_.setOrder(0);
    for (totals_.goTop(); !totals_.eof(); totals_.skip()) {
      const Article a = article(totals_.fieldGet(1));
      totals_.fieldPut(9, Value(a.kept ? a.group : std::string(kNbsp) + a.group));
    }
  }
  DB_IO(run_.totals, DBIO_COMMIT);
  totals_.setOrder(1);
  areas_.select(run_.totalsArea);
  totals_.goTop();
}

}  // namespace

void collectSales(ReportRun& run) {
  Collector c(run);
  c.sales();
  c.boughtOnly();
  c.productGroupKeys();
}

}  // namespace vab::stock::cos
