#include "reports/agents/agent_turnover.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "reports/agents/agent_common.h"
#include "reports/agents/period_dialog.h"
#include "sales/helpers/order_switches.h"
#include "util/byname.h"
#include "util/entry_check.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::agents {

using rt::Args;
using rt::Value;
using util::callIfExists;
namespace money = rt::money;

int headerAgentPos(int headerArea) {
  table::WorkArea* h = areaNo(headerArea);
  if (!h) return 0;
  if (const int p = h->fieldPos("UGYNOK"); p > 0) return p;
  if (const int p = h->fieldPos("SZUGYNOK"); p > 0) return p;
  const int back = table::workAreas().current();
  const int p = sales::UGYNPOS();
  table::workAreas().select(back);
  return p;
}

double CZCSOPJUT(const Value& group, double discount) {
  double result = 0;
  const Value desc = rt::publics::get("arucsop");
  if (!TableDesc::isDescriptor(desc)) return 0;
  Value save, area;
  if (!DBSET(desc, save, Value(1), &area)) return 0;
  table::WorkArea* w = current();
  bool found = false;
  if (w && w->orderCount() > 0) {
    found = w->seek(group, false);
  } else if (w) {
    // A group table kept without its index: looked for from the top.
    w->goTop();
    while (!w->eof() && w->fieldGet(1).stringOr("") != group.stringOr("")) w->skip(1);
    found = !w->eof();
  }
  if (found) {
    for (int f = std::min(8, w->fieldCount()); f >= 3; --f) {
      const table::FieldDef d = w->fieldDef(f);
      if (d.type != 'N' || d.name.size() < 6) continue;
      const std::string limitText = d.name.substr(5);
      if (!std::all_of(limitText.begin(), limitText.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
      if (discount <= rt::parseNumber(limitText)) result = w->fieldGet(f).numberOr(0);
    }
  }
  DBREST(save);
  return result;
}

namespace {

double num(table::WorkArea& w, int n) { return n <= w.fieldCount() ? w.fieldGet(n).numberOr(0) : 0; }
bool isService(table::WorkArea& art) { return art.fieldCount() >= 18 && articles::stockHandlingOff(art.fieldGet(18)); }

// The report's source tables and the frame's steps around its scan.
struct Run {
  PeriodGroupCriteria c;
  int agtor = 0, lines = 0, heads = 0, agentPos = 0;
  ReportTable table;
  std::unique_ptr<HeaderReader> header;

  // Steps 1 and 2: the dialog, then the sources; false after Esc or without tables.
  bool start(const std::string& title, int lineOrder) {
    c = ADATBEKERO(title);
    if (c.key == 27) return false;
    agtor = openShared("agtor", 1);
    heads = openShared("szlafej", 1);
    lines = openShared("szlatet", lineOrder);
    if (!agtor || !heads || !lines) return false;
    agentPos = headerAgentPos(heads);
    header = std::make_unique<HeaderReader>(heads, agentPos);
    return true;
  }
  std::string title(const std::string& base) const {
    std::string t = base;
    if (!c.first.empty()) t += "\u00A0(" + dateText(c.first);
    if (!c.last.empty()) t += " - " + dateText(c.last) + ")";
    return t;
  }
  // Section B: the line counts (its header found, the date in the period, a positive price and,
  // with `groups`, its article in the group range).
  bool counts(table::WorkArea& line, const LineHeader& h, bool groups) const {
    if (!h.found) return false;
    if (h.performed < c.first || h.performed > c.last) return false;
    if (num(line, 5) <= 0) return false;
    return !groups || AGKELL(agtor, c.groupFrom, c.groupTo);
  }
  // The line's value in forints as SZFTSZAM gives it, the header already at hand.
  double value(table::WorkArea& line, const LineHeader& h) const {
    table::WorkArea* hw = header->area();
    if (!hw) return 0;
    const prices::KnownLineHeader known(*hw);
    table::workAreas().select(line.number());
    return rt::val(prices::SZFTSZAM(1, Value::number(h.rate))).value;
  }
  double agentOf(const LineHeader& h) const { return h.agent.numberOr(0); }
};

// The progress window over the scanned area and its count line.
class Progress {
 public:
  Progress(int area, const char* text) {
    table::WorkArea* w = areaNo(area);
    total_ = w ? static_cast<long long>(w->lastRec()) : 0;
    step_ = std::clamp(total_ / 200, 5LL, 10LL);
    callIfExists("MOZIZ", {Value("E"), Value(text), Value(area)});
  }
  void tick() {
    if (++count_ % step_ == 0) KIVDBIR(Value::number(static_cast<double>(count_)), Value::number(static_cast<double>(count_)), Value("feldolgozott"));
  }
  void close(int workArea) {
    KIVDBIR(Value::number(static_cast<double>(total_)), Value::number(static_cast<double>(total_)), Value("feldolgozott"));
    DB_IO(Value(workArea), DBIO_COMMIT);
    callIfExists("MOZIZ", {Value("U")});
    table::workAreas().select(workArea);
    if (table::WorkArea* w = areaNo(workArea)) w->goTop();
  }

 private:
  long long total_ = 0, step_ = 5, count_ = 0;
};

Value workField(int n) {
  table::WorkArea* w = current();
  return w && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}
double workNum(int n) { return workField(n).numberOr(0); }

bool sameCode(const Value& a, const Value& b) { return a.isString() && b.isString() ? a.asString() == b.asString() : a.numberOr(0) == b.numberOr(0) && a.isNumeric() == b.isNumeric(); }

// The scan: every line in the order the lines were opened in, `each` with the lines current,
// under the progress window `text`; `end` after the last line, then the window closed on the
// report table.
void walkLines(Run& r, const char* text, const std::function<void(table::WorkArea& line)>& each,
               const std::function<void()>& end = {}) {
  table::WorkArea& line = *areaNo(r.lines);
  table::workAreas().select(r.lines);
  line.goTop();
  Progress progress(r.lines, text);
  while (!line.eof()) {
    each(line);
    table::workAreas().select(r.lines);
    line.skip(1);
    progress.tick();
  }
  if (end) end();
  progress.close(r.table.area);
}

// The scan over lines in article order: `open` with the code before an article's first line,
// `each` for every line, `close` after an article's last line (once also when there are none).
void walkByArticle(Run& r, const char* text, const std::function<void(const Value& code)>& open,
                   const std::function<void(table::WorkArea& line)>& each, const std::function<void()>& close) {
  bool first = true;
  Value article;
  walkLines(r, text, [&](table::WorkArea& line) {
    const Value code = line.fieldGet(3);
    if (first || !sameCode(code, article)) {
      if (!first) close();
      table::workAreas().select(r.lines);
      article = code;
      open(code);
      first = false;
    }
    each(line);
  }, close);
}

// The agent's name from the agent table; a blank column where the installation keeps none.
Value agentName() {
  if (!agentTableHere()) return computed("Ügynök neve", [] { return Value(std::string()); }, "{||\"\"}", "C");
  return arr({rt::publics::get("ugynokok"), Value(1), Value(2)});
}

std::string fieldName(int n) { return "W" + std::to_string(n); }

}  // namespace

// ---- per agent and product group -----------------------------------------------------------------

void UGYNLST1() {
  VAB_PROC("UGYNLST1");
  const DeletedHidden hidden;
  const CurrentAreaBack back;
  Run r;
  const std::string base = "Áruforgalom-kimutatás ügynökönként";
  if (!r.start(base, 2)) return;
  if (!r.table.create(r.title(base), {{"W1", 'N', 2, 0}, {"W2", 'N', 13, 2}, {"W3", 'N', 13, 2}, {"W4", 'C', 9, 0}},
                      {"Ügynök", "Besz. értéke", "Eladás értéke", "Árucsop"}, "Str(W1,2)+W4", "Ügynök+Csoportkód"))
    return;
  table::WorkArea& art = *areaNo(r.agtor);
  table::WorkArea& work = *areaNo(r.table.area);
  struct Sums {
    double purchase = 0, sales = 0;
  };
  std::map<double, Sums> perAgent;  // the current article's totals, keyed by agent code
  Value article;
  auto closeArticle = [&] {
    bool stock = true;
    Value group(std::string(9, ' '));
    // No line read yet (an empty period): no article to look for.
    if (article.isString() && art.seek(article, false)) {
      stock = !isService(art);
      group = stock ? Value(rt::padr(art.fieldGet(8).stringOr(""), 9)) : Value(rt::padr("Szolg.", 9));
    } else {
      group = Value(rt::padr("", 9));
    }
    for (const auto& [agent, s] : perAgent) {
      if (s.sales == 0) continue;
      const std::string key = rt::str(agent, 2) + group.asString();
      if (!work.seek(Value(key), false)) {
        DB_IO(Value(r.table.area), DBIO_APPEND);
        work.fieldPut(1, Value::number(agent));
        work.fieldPut(4, group);
      }
      work.fieldPut(2, Value::number(stock ? money::add(work.fieldGet(2).numberOr(0), s.purchase) : 0, 2));
      work.fieldPut(3, Value::number(money::add(work.fieldGet(3).numberOr(0), s.sales), 2));
    }
    perAgent.clear();
  };
  walkByArticle(r, "Számlák feldolgozása", [&](const Value& code) { article = code; }, [&](table::WorkArea& line) {
    const LineHeader& h = r.header->of(line.fieldGet(1));
    if (r.counts(line, h, true)) {
      Sums& s = perAgent[r.agentOf(h)];
      s.purchase = money::add(s.purchase, num(line, 4) * num(line, 8));
      s.sales = money::add(s.sales, r.value(line, h));
    }
  }, closeArticle);
  r.table.buildRecordTable();
  const Value profit = computed("Nyereség", [] {
    const double w2 = workNum(2);
    return VALTRANSFORM(Value::number(w2 != 0 ? money::sub(workNum(3), w2) : 0, 2), "999999999.99");
  }, "{||VALTRANSFORM(IIF(W2<>0,W3-W2,0),\"999999999.99\")}");
  const Value percent = computed("Nyer.%", [] {
    const double w2 = workNum(2);
    return VALTRANSFORM(Value::number(w2 != 0 ? workNum(3) / w2 * 100 - 100 : 0, 2), "99999.99");
  }, "{||VALTRANSFORM(IIF(W2<>0,W3/W2*100-100,0),\"99999.99\")}");
  r.table.browse(arr({agentName(), Value(4), Value(2), Value(3), profit, percent}), arr({Value(2), Value(3), profit}));
}

// ---- per agent with a column per product group ---------------------------------------------------

void UGYNLST2() {
  VAB_PROC("UGYNLST2");
  const DeletedHidden hidden;
  const CurrentAreaBack back;
  Run r;
  const std::string base = "Áruforgalom-kimutatás árucsoportonként";
  if (!r.start(base, 2)) return;
  table::WorkArea& art = *areaNo(r.agtor);
  std::vector<std::string> groups;
  for (art.goTop(); !art.eof(); art.skip(1)) {
    const std::string g = art.fieldGet(8).stringOr("");
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  groups.push_back("Szolg.");
  std::sort(groups.begin(), groups.end());
  std::vector<table::FieldDef> fields{{"W1", 'N', 2, 0}, {"W2", 'N', 11, 2}};
  std::vector<std::string> titles{"Ügynök", "Eladás összesen"};
  for (size_t i = 0; i < groups.size(); ++i) {
    fields.push_back({fieldName(static_cast<int>(i) + 3), 'N', 11, 2});
    titles.push_back(groups[i]);
  }
  if (!r.table.create(r.title(base), fields, titles, "W1", "Ügynök")) return;
  table::WorkArea& work = *areaNo(r.table.area);
  std::map<double, double> perAgent;
  Value article;
  auto closeArticle = [&] {
    std::string group;
    if (article.isString() && art.seek(article, false)) group = isService(art) ? "Szolg." : art.fieldGet(8).stringOr("");
    else group = rt::padr("", static_cast<size_t>(art.fieldDef(8).len));
    const auto at = std::find(groups.begin(), groups.end(), group);
    for (const auto& [agent, sales] : perAgent) {
      if (sales == 0) continue;
      if (!work.seek(Value::number(agent), false)) {
        DB_IO(Value(r.table.area), DBIO_APPEND);
        work.fieldPut(1, Value::number(agent));
      }
      work.fieldPut(2, Value::number(money::add(work.fieldGet(2).numberOr(0), sales), 2));
      if (at != groups.end()) {
        const int f = static_cast<int>(at - groups.begin()) + 3;
        work.fieldPut(f, Value::number(money::add(work.fieldGet(f).numberOr(0), sales), 2));
      }
    }
    perAgent.clear();
  };
  walkByArticle(r, "Számlák feldolgozása", [&](const Value& code) { article = code; }, [&](table::WorkArea& line) {
    const LineHeader& h = r.header->of(line.fieldGet(1));
    if (r.counts(line, h, true)) perAgent[r.agentOf(h)] = money::add(perAgent[r.agentOf(h)], r.value(line, h));
  }, closeArticle);
  std::vector<Value> cols{agentName(), Value(2)}, sums{Value(2)};
  for (size_t i = 0; i < groups.size(); ++i) {
    cols.emplace_back(static_cast<int>(i) + 3);
    sums.emplace_back(static_cast<int>(i) + 3);
  }
  r.table.browse(arr(cols), arr(sums));
}

// ---- one row per line with its commission ----------------------------------------------------------

void UGYNLST5() {
  VAB_PROC("UGYNLST5");
  const DeletedHidden hidden;
  const CurrentAreaBack back;
  Run r;
  const std::string base = "Áruforgalom-kimutatás ügynökönként";
  if (!r.start(base, 1)) return;
  const Value sample = util::varValue("A_KULCS");
  table::FieldDef code{"W3", 'C', 14, 0};
  if (sample.isNumeric()) {
    code.type = 'N';
    code.len = static_cast<int>(rt::utf8Length(util::varValue("P_ASZAM_").stringOr("99999999999999")));
  } else if (sample.isString() && !sample.asString().empty()) {
    code.len = static_cast<int>(rt::utf8Length(sample.asString()));
  }
  if (!r.table.create(r.title(base),
                      {{"W1", 'N', 2, 0}, {"W2", 'C', 10, 0}, code, {"W4", 'N', 10, 2}, {"W5", 'N', 12, 2}, {"W6", 'N', 5, 2}},
                      {"Ügynök", "Számlaszám", "Cikkszám", "Mennyiség", "Tétel;értéke", "Jutalék"}, "Str(W1,2)", "Ügynök"))
    return;
  table::WorkArea& art = *areaNo(r.agtor);
  const int ratePos = art.fieldPos("AJUTALEK");
  walkLines(r, "Számlák feldolgozása", [&](table::WorkArea& line) {
    const LineHeader& h = r.header->of(line.fieldGet(1));
    if (r.counts(line, h, false)) {
      const Value number = line.fieldGet(1), article = line.fieldGet(3), qty = line.fieldGet(4);
      const LineHeader header = h;
      double value = 0;
      if (table::WorkArea* hw = r.header->area()) {
        const prices::KnownLineHeader known(*hw);
        table::workAreas().select(r.lines);
        value = prices::NETAR() * header.rate;
      }
      const double percent = ratePos > 0 && art.seek(article, false) ? art.fieldGet(ratePos).numberOr(0) : 0;
      DB_IO(Value(r.table.area), DBIO_APPEND);
      table::WorkArea& work = *areaNo(r.table.area);
      work.fieldPut(1, Value::number(r.agentOf(header)));
      work.fieldPut(2, number);
      work.fieldPut(3, code.type == 'N' ? Value::number(rt::val(article.stringOr("")).value) : article);
      work.fieldPut(4, qty);
      work.fieldPut(5, Value::number(rt::roundHalfAway(value, 2), 2));
      work.fieldPut(6, Value::number(percent, 2));
    }
  });
  const Value commission = computed("Jutalék", [] {
    return VALTRANSFORM(Value::number(rt::roundHalfAway(rt::money::percentOf(workNum(5), workNum(6)), 0), 2), "999,999,999.99");
  }, "{||VALTRANSFORM(Round(W5*W6/100,0),\"999,999,999.99\")}");
  r.table.browse(arr({agentName(), Value(1), Value(2), Value(3), arr({rt::publics::get("agtor"), Value(3), Value(2)}), Value(4), Value(5),
                      Value(6), commission}),
                 arr({Value(5), commission}));
}

// ---- per article and agent, period and year ----------------------------------------------------------

void LISTAGEN() {
  VAB_PROC("LISTAGEN");
  const DeletedHidden hidden;
  const CurrentAreaBack back;
  Run r;
  if (!r.start("", 2)) return;
  const int year = r.c.first.empty() ? 0 : r.c.first.year();
  const std::string base = "Eladás ügynökönként (" + rt::padl(std::to_string(year), 4) + ")";
  if (!r.table.create(r.title(base),
                      {{"W1", 'C', 11, 0}, {"W2", 'N', 2, 0}, {"W3", 'N', 12, 2}, {"W4", 'N', 12, 2}, {"W5", 'N', 13, 2}, {"W6", 'N', 13, 2},
                       {"W7", 'N', 10, 2}},
                      {"Áru neve", "Ügynök", "Havi me.", "Éves me.", "Havi ért.", "Éves ért.", "Beszerzési ár"}, "W1", "Áru"))
    return;
  table::WorkArea& art = *areaNo(r.agtor);
  const int pricePos = art.fieldPos("AEL_AR");
  struct Row {
    double agent = 0, periodQty = 0, yearQty = 0, periodValue = 0, yearValue = 0, price = 0;
  };
  // One walk over the lines in article order: each line summed into its article's rows, the
  // rows written when the next article's lines begin.
  std::map<double, Row> rows;  // the current article's, in agent-code order
  Value article;
  bool counted = false;  // the current article is in the article table and no service
  double price = 0;
  auto closeArticle = [&] {
    if (counted) {
      const std::string w1(rt::utf8Left(article.stringOr(""), 11));
      for (const auto& [agent, row] : rows) {
        DB_IO(Value(r.table.area), DBIO_APPEND);
        table::WorkArea& work = *areaNo(r.table.area);
        work.fieldPut(1, Value(w1));
        work.fieldPut(2, Value::number(agent));
        work.fieldPut(3, Value::number(row.periodQty, 2));
        work.fieldPut(4, Value::number(row.yearQty, 2));
        work.fieldPut(5, Value::number(row.periodValue, 2));
        work.fieldPut(6, Value::number(row.yearValue, 2));
        work.fieldPut(7, Value::number(row.price, 2));
      }
    }
    rows.clear();
  };
  auto openArticle = [&](const Value& code) {
    article = code;
    counted = art.seek(code, false) && sameCode(art.fieldGet(1), code) && !isService(art);
    price = counted && pricePos > 0 ? art.fieldGet(pricePos).numberOr(0) : 0;
  };
  walkByArticle(r, "Feldolgozás", openArticle, [&](table::WorkArea& line) {
    if (counted) {
      const LineHeader& h = r.header->of(line.fieldGet(1));
      if (h.found && (h.performed.empty() ? 0 : h.performed.year()) == year && num(line, 5) > 0 &&
          AGKELL(r.agtor, r.c.groupFrom, r.c.groupTo)) {
        const LineHeader header = h;
        const double value = r.value(line, header);
        Row& row = rows[r.agentOf(header)];
        row.agent = r.agentOf(header);
        row.price = price;
        const double qty = num(line, 4);
        row.yearQty = money::add(row.yearQty, qty);
        row.yearValue = money::add(row.yearValue, value);
        if (header.performed >= r.c.first && header.performed <= r.c.last) {
          row.periodQty = money::add(row.periodQty, qty);
          row.periodValue = money::add(row.periodValue, value);
        }
      }
    }
  }, closeArticle);
  auto ratio = [](int a, int b) {
    const double d = workNum(b);
    return Value::number(d != 0 ? rt::money::quotient(workNum(a), d, 2) : 0, 2);
  };
  auto product = [](int a, int b) { return Value::number(rt::roundHalfAway(money::times(workNum(a), workNum(b)), 2), 2); };
  const Value periodAverage = computed("H.átl.ár", [ratio] { return ratio(5, 3); }, "{||IIF(W3<>0,Round(W5/W3,2),0)}");
  const Value yearAverage = computed("É.átl.ár", [ratio] { return ratio(6, 4); }, "{||IIF(W4<>0,Round(W6/W4,2),0)}");
  const Value periodCost = computed("H.besz.é.", [product] { return product(7, 3); }, "{||Round(W7*W3,2)}");
  const Value yearCost = computed("É.besz.é.", [product] { return product(7, 4); }, "{||Round(W7*W4,2)}");
  const Value profit = computed("Nyereség", [] {
    return Value::number(rt::roundHalfAway(money::sub(workNum(6), money::times(workNum(7), workNum(4))), 2), 2);
  }, "{||Round(W6-W7*W4,2)}");
  r.table.browse(arr({arr({rt::publics::get("agtor"), Value(1), Value(2)}), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7),
                      periodAverage, yearAverage, periodCost, yearCost, profit}),
                 arr({Value(3), Value(4), Value(5), Value(6), periodCost, yearCost, profit}));
}

// ---- one row per line with the product group's commission -----------------------------------------

void UGYNLST4() {
  VAB_PROC("UGYNLST4");
  const DeletedHidden hidden;
  const CurrentAreaBack back;
  Run r;
  const std::string base = "Áruforgalom-kimutatás ügynökönként";
  if (!r.start(base, 2)) return;
  if (!r.table.create(r.title(base),
                      {{"W1", 'C', 4, 0}, {"W2", 'C', 10, 0}, {"W3", 'C', 18, 0}, {"W4", 'C', 6, 0}, {"W5", 'N', 13, 2}, {"W6", 'N', 3, 0},
                       {"W7", 'N', 3, 0}, {"W8", 'N', 13, 2}},
                      {"Ügynök", "Számlaszám", "Cikkszám", "Áru-;csoport", "Eladás;értéke", "Áreng.;%", "Jutalék;%", "Jutalék;Ft"}, "W1+W4",
                      "Ügynök+Csoportkód"))
    return;
  table::WorkArea& art = *areaNo(r.agtor);
  const int partners = openShared("partner", 1);
  table::WorkArea* partner = areaNo(partners);
  const int agentField = partner && partner->fieldPos("PUGYNOK") > 0 ? partner->fieldPos("PUGYNOK") : 14;
  walkLines(r, "Számlák feldolgozása", [&](table::WorkArea& line) {
    const LineHeader& h = r.header->of(line.fieldGet(1));
    if (r.counts(line, h, true)) {
      const LineHeader header = h;
      const Value number = line.fieldGet(1), article = line.fieldGet(3);
      const double discount = num(line, 6);
      // The customer's agent, as the partner keeps it (a number), written as text.
      std::string agent = rt::space(4);
      if (partner && partner->seek(Value::number(header.customer), false) && agentField <= partner->fieldCount())
        agent = rt::str(partner->fieldGet(agentField).numberOr(0), 4);
      const Value group = art.seek(article, false) ? art.fieldGet(8) : Value(rt::space(4));
      table::workAreas().select(r.lines);
      const double value = r.value(line, header);
      const double percent = CZCSOPJUT(group, discount);
      DB_IO(Value(r.table.area), DBIO_APPEND);
      table::WorkArea& work = *areaNo(r.table.area);
      work.fieldPut(1, Value(agent));
      work.fieldPut(2, number);
      work.fieldPut(3, Value(rt::padr(article.stringOr(""), 18)));
      work.fieldPut(4, Value(rt::padr(group.stringOr(""), 6)));
      work.fieldPut(5, Value::number(value, 2));
      work.fieldPut(6, Value::number(rt::roundHalfAway(discount, 0)));
      work.fieldPut(7, Value::number(percent));
      work.fieldPut(8, Value::number(rt::roundHalfAway(rt::money::percentOf(value, percent), 2), 2));
    }
  });
  r.table.buildRecordTable();
  std::vector<Value> cols;
  for (int f = 1; f <= 8; ++f) cols.emplace_back(f);
  r.table.browse(arr(cols), arr({Value(5), Value(8)}));
}

VAB_REGISTER(agents_turnover) {
  rt::registerEntryPoint("UGYNLST1", [](Args) { UGYNLST1(); return Value(); }, 0, 0);
  rt::registerEntryPoint("UGYNLST2", [](Args) { UGYNLST2(); return Value(); }, 0, 0);
  rt::registerEntryPoint("UGYNLST5", [](Args) { UGYNLST5(); return Value(); }, 0, 0);
  rt::registerEntryPoint("LISTAGEN", [](Args) { LISTAGEN(); return Value(); }, 0, 0);
  rt::registerEntryPoint("UGYNLST4", [](Args) { UGYNLST4(); return Value(); }, 0, 0);
  rt::registerFunction("CZCSOPJUT", [](Args a) { return Value::number(CZCSOPJUT(a[1], a[2].numberOr(0))); }, 2, 2);
}

}  // namespace vab::agents
