#include "sales/helpers/totals_box.h"

#include <atomic>
#include <memory>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/task.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

std::atomic<int> largeMode{-1};

bool large() {
  int v = largeMode.load();
  if (v < 0) {
    int expected = -1;
    largeMode.compare_exchange_strong(expected, VANFILE("NAGYBETU.TXT") ? 1 : 0);
    v = largeMode.load();
  }
  return v == 1;
}

// Digits five rows high, three cells wide; separators one cell.
const char* glyph(char c, int row) {
  static const char* digits[10][5] = {
      {"███", "█ █", "█ █", "█ █", "███"}, {" █ ", "██ ", " █ ", " █ ", "███"}, {"███", "  █", "███", "█  ", "███"},
      {"███", "  █", "███", "  █", "███"}, {"█ █", "█ █", "███", "  █", "  █"}, {"███", "█  ", "███", "  █", "███"},
      {"███", "█  ", "███", "█ █", "███"}, {"███", "  █", "  █", "  █", "  █"}, {"███", "█ █", "███", "█ █", "███"},
      {"███", "█ █", "███", "  █", "███"}};
  static const char* comma[5] = {" ", " ", " ", "█", "▌"};
  static const char* minus[5] = {"   ", "   ", "███", "   ", "   "};
  if (c >= '0' && c <= '9') return digits[c - '0'][row];
  if (c == ',' || c == '.') return comma[row];
  if (c == '-') return minus[row];
  return " ";
}

// The rounded amount for cash payment; the payable itself where no rounding routine is there.
double rounded(double payable) {
  if (!rt::functionExists("KEREKIT5")) return payable;
  return rt::callFunction("KEREKIT5", {Value::number(payable)}).numberOr(payable);
}

Value slot(std::shared_ptr<Value> pair, int n) {
  return Value(rt::CodeBlock::fromFunction([pair, n](rt::Args b) {
    rt::Array& a = *pair->asArray();
    if (b.count() >= 1 && !b[1].isNil()) a.at(n) = b[1];
    return a.at(n);
  }));
}

Value fixed(Value v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args) { return v; }));
}

}  // namespace

std::vector<std::string> largeDigits(const std::string& text) {
  std::vector<std::string> rows(5);
  for (int r = 0; r < 5; ++r) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') continue;
      if (!rows[r].empty()) rows[r] += ' ';
      rows[r] += glyph(text[i], r);
    }
  }
  return rows;
}

bool VJSZAM(const Value& nRounded, const Value& aPaid) {
  if (!aPaid.isArray() || aPaid.asArray()->size() < 2) return true;
  rt::Array& a = *aPaid.asArray();
  a.at(2) = Value::number(rt::money::sub(a.at(1).numberOr(0), nRounded.numberOr(0)));
  Value list = util::varValue("GetList");
  if (!list.isArray()) list = form::AGETLIST();
  if (list.isArray() && list.asArray()->size() >= 4) form::callObj(list.asArray()->at(4), "SetData", {a.at(2)});
  return true;
}

void SZLAOSSZIR(const Value& nPayable, const Value& xShowOnly) {
  const double payable = nPayable.numberOr(0);
  const auto pair = std::make_shared<Value>(Value::array({Value(0), Value(0)}));
  const double round = rounded(payable);
  const bool big = large();
  Value spec = Value::array({Value(16), Value(22), Value(25), Value(55), Value(), Value(true), Value(3), Value(1)});
  std::vector<std::string> lines;
  if (big) {
    lines = largeDigits(rt::transform(Value::number(payable), "99,999,999"));
    const int width = static_cast<int>(rt::utf8Length(lines[0])) + 10;
    spec = Value::array({Value(10), Value((80 - width) / 2), Value(27), Value(67), Value(), Value(true), Value(3), Value(1)});
  }
  callIfExists("ABLAKNYIT", {spec, Value::array({Value("Összesítés"), callIfExists("WMG", {Value("K")})})});
  if (big) {
    const int cols = 67 - spec.asArray()->at(2).asInt();
    for (size_t i = 0; i < lines.size(); ++i) {
      const int w = static_cast<int>(rt::utf8Length(lines[i]));
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(static_cast<int>(i) + 3), Value(std::max(0, (cols - w) / 2)),
                              Value(lines[i])});
    }
  }
  if (!rt::isEmpty(xShowOnly) || !rt::functionExists("READMODALR")) return;

  // The box's own field list, seen by VJSZAM as the current form's.
  rt::PrivateScope scope;
  scope.declare("GetList");
  const Value getList = Value::array();
  rt::assignVar("GetList", getList);
  const Value paidValid(rt::CodeBlock::fromFunction(
      [pair, round](rt::Args) {
        return Value(pair->asArray()->at(1).numberOr(0) > 0 && VJSZAM(Value::number(round), *pair));
      },
      "{|| aFiz[1] > 0 .AND. VJSZAM(nKerek, aFiz)}"));
  const int top = big ? 9 : 1;
  for (;;) {
    const struct {
      const char* label;
      Value data;
      const char* picture;
      bool editable;
    } rows[] = {{"Fizetendő ", fixed(Value::number(payable)), "99,999,999", false},
                {"Kerekítve ", fixed(Value::number(round)), "99,999,999", false},
                {"Fizetett  ", slot(pair, 1), "9999999999", true},
                {"Visszajáró", slot(pair, 2), "99,999,999", false}};
    int row = top;
    for (const auto& r : rows) {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(r.label)});
      getList.asArray()->items.push_back(callIfExists(
          "GETGEN", {Value(), Value(), Value(), Value(row), Value(13), Value(), r.editable ? paidValid : Value(), r.data,
                     Value(r.label), Value(r.picture), Value(), Value(!r.editable)}));
      ++row;
    }
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27 || key == 3) break;
  }
}

namespace totals_box_detail {
void reset() { largeMode.store(-1); }
}  // namespace totals_box_detail

VAB_REGISTER(sales_totals_box) {
  using rt::Args;
  rt::registerFunction("SZLAOSSZIR", [](Args a) { SZLAOSSZIR(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("VJSZAM", [](Args a) { return Value(VJSZAM(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::sales
