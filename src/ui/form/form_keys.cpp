#include "ui/form/form_keys.h"

#include <algorithm>
#include <atomic>

#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::form {

using rt::Args;
using rt::Date;
using rt::Value;

namespace {

// The marker-file test of Enter-accepts: 0 not tested yet, 1 absent, 2 present. Every thread
// that tests first writes the same answer.
std::atomic<int> enterAcceptsMarker{0};

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return days[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
}

Value hotKeyBlock(int classicCode) { return util::callIfExists("SETKEY_R", {Value(classicCode)}); }

}  // namespace

std::vector<int> AKEYGEN() {
  const int* t = gui::key::classicFnTable();
  return std::vector<int>(t, t + 12);
}

std::vector<int> AXBEKEYGEN() {
  const int* t = gui::key::guiFnTable();
  return std::vector<int>(t, t + 12);
}

int NUMTOKEY(int n) { return n >= 1 && n <= 12 ? AKEYGEN()[static_cast<size_t>(n - 1)] : 0; }

int KEYTOXBEKEY(int classicCode) {
  const std::vector<int> classic = AKEYGEN();
  const auto it = std::find(classic.begin(), classic.end(), classicCode);
  return it == classic.end() ? 0 : AXBEKEYGEN()[static_cast<size_t>(it - classic.begin())];
}

Value SETGETKEY(int n, const Value& hotKeys) {
  const int key = NUMTOKEY(n);
  if (hotKeys.isArray()) hotKeys.asArray()->items.push_back(Value::array({Value(KEYTOXBEKEY(key)), hotKeyBlock(key)}));
  return hotKeyBlock(key);
}

Value KEYPOSTBLOCK(const Value& key, const Value& owner) {
  return Value(rt::CodeBlock::fromFunction([key, owner](Args) {
    return util::callIfExists("KEYPOST", {key, owner});
  }));
}

Value SHIFTALTCTRL(const Value& mp2) {
  Value move;
  if (mp2.isArray() && mp2.asArray()->size() >= 2) move = mp2.asArray()->at(2);
  const bool forward = move.isNumeric() && move.asNumber() > 0;
  if (gui::asyncKeyState(16) < 0) return Value(forward ? 196646 : 196648);
  if (gui::asyncKeyState(17) < 0) return Value(forward ? 589862 : 589864);
  if (gui::asyncKeyState(18) < 0) return Value(forward ? 327718 : 327720);
  return {};
}

bool GETENTERKILEP(const Value& getList) {
  if (enterAcceptsMarker.load() == 0) enterAcceptsMarker = util::markerFileFound("GETEXITE.TXT") ? 2 : 1;
  Value var;
  const bool on = enterAcceptsMarker.load() == 2 || (rt::findVar("GETEXITE", var) && var.logicalOr(false));
  if (!on || !getList.isArray() || getList.asArray()->size() == 0) return false;
  const Value active = entry::XGETACTIVE();
  const Value& last = getList.asArray()->items.back();
  return active.isObject() && last.isObject() && active.asObject() == last.asObject();
}

int RHOVEG(Date d) { return d.empty() ? 0 : daysIn(d.year(), d.month()); }

Date stepMonths(Date d, int months) {
  if (d.empty()) return d;
  const int total = d.year() * 12 + (d.month() - 1) + months;
  const int year = total / 12, month = total % 12 + 1;
  if (year < 1 || year > 9999) return Date();
  const bool last = d.day() == RHOVEG(d);
  const int day = last ? daysIn(year, month) : std::min(d.day(), daysIn(year, month));
  return Date::fromYmd(year, month, day);
}

Date stepYears(Date d, int years) { return stepMonths(d, 12 * years); }

bool GETDATSET(const Value& get, int key, bool touch) {
  if (!TDGETOBJ(get)) return false;
  const std::string type = callObj(get, "Type").stringOr("");
  Value next;
  if (type == "D") {
    const Value v = callObj(get, "GetData");
    const Date d = v.isDate() ? v.asDate() : Date();
    switch (key) {
      case 43: next = Value(d.empty() ? rt::clock::today() : d + 1); break;
      case 45: next = Value(d.empty() ? rt::clock::today() : d - 1); break;
      case 589931: next = Value(d.empty() ? rt::clock::today() : stepYears(d, 1)); break;
      case 589933: next = Value(d.empty() ? rt::clock::today() : stepYears(d, -1)); break;
      case 327787: next = Value(d.empty() ? rt::clock::today() : stepMonths(d, 1)); break;
      case 327789: next = Value(d.empty() ? rt::clock::today() : stepMonths(d, -1)); break;
      default: return false;
    }
  } else if (touch && type == "N" && (key == 43 || key == 45)) {
    const Value v = callObj(get, "GetData");
    next = Value::number(v.numberOr(0) + (key == 43 ? 1 : -1), v.decimals());
  } else {
    return false;
  }
  callObj(get, "SetData", {next});
  get.asObject()->setMember("Changed", Value(true));
  return true;
}

namespace form_keys_detail {
void reset() { enterAcceptsMarker = 0; }
}  // namespace form_keys_detail

namespace {
Value intArray(const std::vector<int>& v) {
  std::vector<Value> items;
  for (int k : v) items.emplace_back(k);
  return Value::array(std::move(items));
}
}  // namespace

VAB_REGISTER(form_keys) {
  using rt::registerFunction;
  registerFunction("AKEYGEN", [](Args) { return intArray(AKEYGEN()); }, 0, 0, true);
  registerFunction("AXBEKEYGEN", [](Args) { return intArray(AXBEKEYGEN()); }, 0, 0, true);
  registerFunction("NUMTOKEY", [](Args a) { return Value(NUMTOKEY(static_cast<int>(a[1].numberOr(0)))); }, 0, 1, true);
  registerFunction("KEYTOXBEKEY", [](Args a) { return Value(KEYTOXBEKEY(static_cast<int>(a[1].numberOr(0)))); }, 0, 1,
                   true);
  registerFunction("SETGETKEY", [](Args a) { return SETGETKEY(static_cast<int>(a[1].numberOr(0)), a[2]); }, 0, 2);
  registerFunction("KEYPOSTBLOCK", [](Args a) { return KEYPOSTBLOCK(a[1], a[2]); }, 0, 2);
  registerFunction("SHIFTALTCTRL", [](Args a) { return SHIFTALTCTRL(a[1]); }, 0, 1);
  registerFunction("GETENTERKILEP", [](Args a) { return Value(GETENTERKILEP(a[1])); }, 0, 1);
  registerFunction("GETDATSET", [](Args a) {
    return Value(GETDATSET(a[1], static_cast<int>(a[2].numberOr(0)), !rt::isEmpty(a[3])));
  }, 0, 3);
  registerFunction("RHOVEG", [](Args a) { return Value(RHOVEG(a[1].isDate() ? a[1].asDate() : Date())); }, 0, 1, true);
}

}  // namespace vab::form
