// The utility module ZT_UTIL: calendar, calculator and Hungarian name days. The calendar and the
// calculator take the entry field they are given, else the thread's active entry field, start
// from its value when it is of their type, and write the chosen date or the computed sum into it.
#include <cstdio>
#include <map>
#include <string_view>

#include "app/menu/lib_dialogs.h"
#include "app/menu/zt_modules.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/dates_words.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "ui/texts/lang.h"
#include "util/libraries.h"

namespace vab::zt {

using rt::Value;

namespace {

constexpr std::string_view kNameDays =
#include "app/menu/namedays.inc"
    ;

const std::map<int, std::string>& nameDayTable() {
  static const std::map<int, std::string> table = [] {
    std::map<int, std::string> t;
    std::string_view rest = kNameDays;
    while (!rest.empty()) {
      const size_t nl = rest.find('\n');
      const std::string_view line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
      if (line.size() < 7 || line[2] != '.') continue;
      const int month = (line[0] - '0') * 10 + (line[1] - '0'), day = (line[3] - '0') * 10 + (line[4] - '0');
      t[month * 100 + day] = std::string(rt::alltrim(line.substr(6)));
    }
    return t;
  }();
  return table;
}

// The entry field a tool writes into: the one given, else the active one; only of type `type`.
rt::ObjectPtr targetEntry(const Value& given, char type) {
  const Value v = given.isObject() ? given : form::OGETACTIVE();
  if (!v.isObject()) return nullptr;
  const Value t = v.asObject()->callMethod("Type", {});
  return t.stringOr("") == std::string(1, type) ? v.asObject() : nullptr;
}

void putInto(const rt::ObjectPtr& entry, const Value& value) {
  std::vector<Value> args{value, Value(true)};
  entry->callMethod("SetData", rt::Args(std::span<Value>(args)));
}

void calc(const Value& given) {
  const rt::ObjectPtr entry = targetEntry(given, 'N');
  double start = 0;
  if (entry) start = entry->callMethod("GetData", {}).numberOr(0);
  const auto v = libdlg::calculatorBox(txt("Számológép", "Rechner", "Calculator"), start);
  if (v && entry) putInto(entry, Value::number(*v));
}

void calendar(const Value& given) {
  const rt::ObjectPtr entry = targetEntry(given, 'D');
  rt::Date start;
  if (entry) {
    const Value d = entry->callMethod("GetData", {});
    if (d.isDate()) start = d.asDate();
  }
  const rt::Date chosen = libdlg::calendarBox(txt("Naptár", "Kalender", "Calendar"), start);
  if (!chosen.empty() && entry) putInto(entry, Value(chosen));
}

// Today's name days and those of the next six days.
void nameDayBox() {
  std::string text;
  const rt::Date today = rt::clock::today();
  for (int i = 0; i < 7; ++i) {
    const rt::Date d = today + i;
    char head[16];
    std::snprintf(head, sizeof head, "%02d.%02d. ", d.month(), d.day());
    if (!text.empty()) text += "|";
    text += head + RNAPNEV(d.dow()) + ": " + nameDays(d.month(), d.day());
  }
  util::callIfExists("RMESSAGEBOX", {Value(), Value("Névnapok"), Value(text)});
}

}  // namespace

std::string nameDays(int month, int day) {
  const auto& t = nameDayTable();
  auto it = t.find(month * 100 + day);
  return it == t.end() ? std::string() : it->second;
}

VAB_REGISTER(menu_zt_util) {
  registerLibraryModule("ZT_UTIL", {{"Calc", [](rt::Args a) { calc(a[1]); return Value(); }},
                                    {"Naptar", [](rt::Args a) { calendar(a[1]); return Value(); }},
                                    {"ZT_NevNap", [](rt::Args) { nameDayBox(); return Value(); }}});
}

}  // namespace vab::zt
