// What travels with the crates of a customer order: the crate tickets (the order's products with
// their best-before day, the weighing, the customer, the route) and the crate address labels on
// the label printer. Both read the open crate form's PRIVATE arrays `aGet` and `aGetFej`; the
// customer order's item entry names its order instead, and from the menu the clerk does: the
// crates are asked then.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/shelf_labels.h"
#include "tools/labels/label_common.h"
#include "tools/labels/label_job.h"
#include "tools/labels/labels.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/words.h"
#include "util/workarea_save.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

namespace {

const char* const kCrateTypes[] = {"Láda (fehér)", "Láda (piros)", "M10 rekesz", "Raklap", "Hűtőbox"};

Value formArray(const char* name) {
  Value v;
  return rt::findVar(name, v) && v.isArray() ? v : Value::array();
}

Value at(const Value& array, size_t i) {
  const auto& items = array.asArray()->items;
  return i >= 1 && i <= items.size() ? items[i - 1] : Value();
}

Value lookUp(const char* table, const Value& code, int field) {
  return callIfExists("KODKIF", {util::varValue(table), code, Value(field), Value(false)});
}

std::string trimmedRight(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

void code(int n) { PRINTCODES(PR_V(n)); }

// The label printer: the first installed printer whose name holds "SATO-4".
std::optional<std::string> labelPrinter() {
  const PrinterProvider prov = printerProvider();
  for (const std::string& name : prov.names ? prov.names() : std::vector<std::string>{})
    if (rt::upper(name).find("SATO-4") != std::string::npos) return name;
  return std::nullopt;
}

}  // namespace

// Day n of the current year with true as second argument (an empty date outside the year's
// days); without it, the day number of a date (0 for an empty one).
Value DayOfYear(const Value& value, const Value& toDate) {
  const int year = rt::clock::today().year();
  if (!toDate.logicalOr(false)) {
    if (!value.isDate() || value.asDate().empty()) return Value(0);
    const rt::Date d = value.asDate();
    return Value(static_cast<int>(rt::daysBetween(d, rt::Date::fromYmd(d.year(), 1, 1))) + 1);
  }
  const double n = value.numberOr(0);
  const int64_t days = rt::daysBetween(rt::Date::fromYmd(year + 1, 1, 1), rt::Date::fromYmd(year, 1, 1));
  if (n != std::trunc(n) || n < 1 || n > days) return Value(rt::Date());
  return Value(rt::addDays(rt::Date::fromYmd(year, 1, 1), static_cast<int64_t>(n) - 1));
}

namespace {

// The best-before day and month of a production-day number, "" when the day is not known.
std::string bestBefore(double production, double keepDays) {
  const Value day = callIfExists("DayOfYear", {Value::number(std::trunc(production / 1000)), Value(true)});
  if (!day.isDate() || day.asDate().empty()) return {};
  const rt::Date d = rt::addDays(day.asDate(), static_cast<int64_t>(keepDays));
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d.%02d", d.day(), d.month());
  return buf;
}

// The order's number and customer, NIL when the order is not there (said).
Value orderOf(const Value& number) {
  const Value order = Value::number(number.numberOr(0));
  const Value customer = lookUp("rendfej", order, 6);
  if (rt::isEmpty(customer)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen rendelés !")});
    return {};
  }
  return Value::array({order, customer});
}

// From the menu, with no order form open: the clerk names the order. NIL when the clerk leaves
// or the order is not there.
Value askedOrder(const std::string& title) {
  const Value number = askOne(title, "Rendelés száma", Value::number(0), "9999999999");
  if (number.isNil()) return {};
  return orderOf(number);
}

// The crates of each type, as the order form counts them: one form, Page Down confirms, Esc
// leaves (nothing then).
std::optional<std::vector<double>> askedCrates() {
  std::vector<std::shared_ptr<Value>> counts;
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  const Value window = Value::array({Value(6), Value(20), Value(14), Value(60), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {window, Value::array({Value("Ládajegyek"), callIfExists("WMG", {Value("KJ")})})});
  for (int i = 0; i < 5; ++i) {
    auto count = std::make_shared<Value>(Value::number(0));
    counts.push_back(count);
    const Value data(rt::CodeBlock::fromFunction([count](rt::Args b) {
      if (b.count() >= 1 && !b[1].isNil()) *count = b[1];
      return *count;
    }));
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(i + 1), Value(2), Value(kCrateTypes[i])});
    getList.asArray()->items.push_back(callIfExists("GETGEN", {Value(), Value(), Value(), Value(i + 1), Value(22), Value(), Value(), data,
                                                               Value("nLada" + std::to_string(i + 1)), Value("999")}));
  }
  const int key = rt::functionExists("READMODALR")
                      ? static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27))
                      : 27;
  callIfExists("ABLAKZAR");
  if (key == 27) return std::nullopt;
  std::vector<double> out;
  for (const auto& c : counts) out.push_back(std::max(0.0, c->numberOr(0)));
  return out;
}

}  // namespace

void LADACIM1(const Value&, const Value&, const Value&) {
  Value formValues;
  rt::PrivateScope scope;
  if (!rt::findVar("aGet", formValues) || !formValues.isArray()) {
    const Value order = askedOrder("Ládacímke");
    if (order.isNil()) return;
    scope.declare("aGet", order);
  }
  const Value aGet = formArray("aGet");
  double column = 1;
  std::string pos;
  if (rt::readFile(rt::resolveTaskPath("LCIMPOS.TXT"), pos)) column = leadingNumber(pos);
  // The label printer is this job's own: the program's printer setting stays as it is.
  LabelJob job(labelPrinter());
  job.page(1);
  const Value exact = PRSETEXACT(Value(false));
  const Value partner = at(aGet, 2);
  const std::string name = trimmedRight(lookUp("partner", partner, 2));
  const std::string address = trimmedRight(lookUp("partner", partner, 6));
  job.segment("15.Times New Roman Bold");
  code(2);
  code(5);
  R_SAY(4, column, Value(std::string(rt::alltrim(rt::str(partner.numberOr(0), 6, 0)))));
  int row = 5;
  for (const std::string& word : rt::memoLines(rt::strtran(name, " ", "\r\n"), 79))
    R_SAY(row++, column, Value(std::string(rt::rtrim(word))));
  const std::vector<std::string> lines = rt::memoLines(rt::strtran(address, "|", "\r\n"), 79);
  for (size_t i = 0; i < 3; ++i) R_SAY(row++, column, Value(i < lines.size() ? std::string(rt::rtrim(lines[i])) : std::string()));
  code(6);
  job.closePage();
  job.preview(callIfExists("TESZTPRN"));
  PRSETEXACT(exact);
}

std::vector<std::string> FFOGYKERES(const Value& order) {
  std::vector<std::string> out{rt::padc("LÁDAJEGY", 30)};
  // The order-item table of the crate orders belongs to the installation that has them; where
  // it is not described the ticket lists no products.
  const Value items = util::varValue("frendtet");
  Value save;
  if (!TableDesc::isDescriptor(items) || !DBSET(items, save, Value(1))) return out;
  table::WorkArea* t = table::workAreas().currentArea();
  bool heading = false;
  if (t && t->seek(order)) {
    for (; !t->eof() && sameKey(t->fieldGet(1), order); t->skip(1)) {
      const Value article = t->fieldGet(2);
      const std::string kind(rt::alltrim(lookUp("agtor", article, 31).stringOr("")));
      const std::string name = lookUp("agtor", article, 2).stringOr("");
      const double keep = lookUp("agtor", article, 25).numberOr(0);
      const Value id = t->fieldGet(8);
      if (!(keep > 0 && kind == "T" && !rt::isEmpty(id))) continue;
      if (!heading) out.push_back("Term.azon Terméknév Fogyaszth.NN.HH");
      heading = true;
      const std::string head = DATATOSTR(id, Value(t->fieldDef(8).len)) + " " + rt::padr(rt::left(name, 20), 20);
      const std::string day = bestBefore(id.numberOr(0), keep);
      out.push_back(day.empty() ? head : head + " " + day);
      const std::string second = t->fieldGet(5).stringOr("");
      if (const size_t bar = second.find('|'); bar != std::string::npos) {
        const std::string eight = bar >= 8 ? second.substr(bar - 8, 8) : second.substr(0, bar);
        const std::string day2 = bestBefore(rt::val(rt::alltrim(eight)).value, keep);
        out.push_back(day2.empty() ? head : head + " " + day2);
      }
    }
  }
  DBREST(save);
  return out;
}

void LADANYOM1(const Value& number, const Value& count, const Value& type) {
  const Value aGet = formArray("aGet"), aGetFej = formArray("aGetFej");
  enum Mark { Plain, Bold, BoldDay };
  std::vector<std::pair<std::string, Mark>> lines;
  const std::vector<std::string> content = FFOGYKERES(at(aGet, 1));
  for (size_t i = 0; i < content.size(); ++i) lines.emplace_back(content[i], i < 2 ? Bold : BoldDay);
  lines.emplace_back("", Plain);
  lines.emplace_back("Kimérés: " + DATATOSTR(at(aGetFej, 1)), Bold);
  for (size_t i = 4; i <= 6; ++i)
    if (at(aGetFej, i).numberOr(0) > 0) lines.emplace_back(trimmedRight(lookUp("dolgozo", at(aGetFej, i), 2)), Plain);
  lines.emplace_back("", Plain);
  lines.emplace_back("Vevő:", Plain);
  lines.emplace_back(trimmedRight(lookUp("partner", at(aGet, 2), 3)), Bold);
  lines.emplace_back(rt::strtran(trimmedRight(lookUp("partner", at(aGet, 2), 6)), "|", " "), Plain);
  std::string remark = trimmedRight(at(aGet, 5)), rest;
  if (!remark.empty()) {
    if (rt::utf8Length(remark) > 35) DARABOL(remark, rest, 30);
    lines.emplace_back("Megjegyzés:", Plain);
    lines.emplace_back(remark, Plain);
    if (!rest.empty()) lines.emplace_back(rest, Plain);
  }
  LabelJob job;
  job.page(1);
  job.segment("10.Courier New CE");
  code(2);
  const int count_ = static_cast<int>(lines.size());
  for (int k = 1; k <= count_; ++k) {
    const int row = 11 - count_ + k;
    if (row < 0) continue;
    const auto& [text, mark] = lines[static_cast<size_t>(k - 1)];
    if (mark == Bold) {
      code(5);
      R_SAY(row, 0, Value(text));
      code(6);
    } else if (mark == BoldDay && rt::utf8Length(text) >= 5) {
      const size_t n = rt::utf8Length(text);
      R_SAY(row, 0, Value(std::string(rt::left(text, static_cast<int64_t>(n - 5)))));
      code(5);
      R_SAY(row, static_cast<double>(n - 5), Value(std::string(rt::right(text, 5))));
      code(6);
    } else {
      R_SAY(row, 0, Value(text));
    }
  }
  code(5);
  R_SAY(13, 0, Value("Rend.sz:" + orderNumberText(at(aGet, 1))));
  R_SAY(13, 20, Value("Járat:" + rt::str(at(aGetFej, 3).numberOr(0), 2, 0)));
  std::string last = type.stringOr("") + " :" + rt::str(number.numberOr(0), 2, 0);
  if (!rt::isEmpty(count)) last += "/" + std::string(rt::alltrim(DATATOSTR(count)));
  R_SAY(14, 0, Value(last));
  code(6);
  job.closePage();
  job.preview(callIfExists("TESZTPRN"));
}

void LADANYOM(const Value& mode, const Value& orderNumber) {
  Value formValues;
  rt::PrivateScope scope;
  // An order form without crate counts of its own (the customer order's) names its order; its
  // own form values (a header's) are no crate form's.
  const bool named = orderNumber.isNumeric();
  if (named || !rt::findVar("aGet", formValues) || !formValues.isArray()) {
    // The order (asked from the menu) and its crates asked as the crate form would hold them,
    // weighed today, with no route, weighers or remark.
    const Value order = named ? orderOf(orderNumber) : askedOrder("Ládajegyek");
    if (order.isNil()) return;
    const std::optional<std::vector<double>> crates = askedCrates();
    if (!crates) return;
    std::vector<Value> values = order.asArray()->items;
    values.resize(5);
    values[4] = Value("");
    for (double c : *crates) values.push_back(Value::number(c));
    for (int i = 0; i < 5; ++i) values.push_back(Value::number(0));
    scope.declare("aGet", Value::array(std::move(values)));
    scope.declare("aGetFej", Value::array({Value(rt::clock::today()), Value(), Value::number(0), Value::number(0), Value::number(0),
                                           Value::number(0)}));
  }
  const Value aGet = formArray("aGet");
  const size_t n = aGet.asArray()->items.size() >= 10 ? aGet.asArray()->items.size() - 10 : 0;
  if (aGet.asArray()->items.size() < 10) return;
  const bool fixed = mode.stringOr("").starts_with("F");
  for (size_t i = 1; i <= 5; ++i) {
    const double crates = at(aGet, n + i).numberOr(0) + at(aGet, n + i + 5).numberOr(0);
    if (crates <= 0) continue;
    const Value type(kCrateTypes[i - 1]);
    if (fixed) {
      LADANYOM1(Value::number(crates), Value(), type);
      continue;
    }
    bool label = false;
    const int tickets = sales::LADAPLD(Value::number(crates), type, label);
    for (int j = 1; j <= tickets; ++j)
      if (label) LADACIM1(Value(j), Value(tickets), type);
      else LADANYOM1(Value(j), Value(tickets), type);
  }
}

VAB_REGISTER(tools_crates) {
  using rt::Args;
  rt::registerFunction("DayOfYear", [](Args a) { return DayOfYear(a[1], a[2]); }, 1, 2);
  rt::registerEntryPoint("LADANYOM", [](Args a) {
    LADANYOM(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("LADANYOM1", [](Args a) {
    LADANYOM1(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerEntryPoint("LADACIM1", [](Args a) {
    LADACIM1(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("FFOGYKERES", [](Args a) {
    std::vector<Value> out;
    for (const std::string& s : FFOGYKERES(a[1])) out.emplace_back(s);
    return Value::array(std::move(out));
  }, 1, 1);
}

}  // namespace vab::labels
