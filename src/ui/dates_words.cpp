#include "ui/dates_words.h"

#include <QLocale>

#include <array>
#include <mutex>

#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/texts/lang.h"
#include "util/hungarian.h"

namespace vab {
namespace {

using rt::Value;
using Names12 = std::array<std::array<std::string, 12>, 3>;
using Names7 = std::array<std::array<std::string, 7>, 3>;

std::mutex gMutex;
bool gMonthsBuilt = false, gDaysBuilt = false;
Names12 gMonths;
Names7 gDays;

const Names12 kMonths = {{
    {"január", "február", "március", "április", "május", "június", "július", "augusztus", "szeptember", "október",
     "november", "december"},
    {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
}};
const Names7 kDays = {{
    {"vasárnap", "hétfő", "kedd", "szerda", "csütörtök", "péntek", "szombat"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
}};

int languageIndex(const Value& language) {
  const int l = language.isNumeric() ? static_cast<int>(language.asInt()) : R_NYELVM();
  return std::clamp(l, 1, 3) - 1;
}

}  // namespace

void resetDateNames() {
  std::lock_guard lock(gMutex);
  gMonthsBuilt = gDaysBuilt = false;
}

std::string MCMONTH(const Value& month, const Value& capital, const Value& language) {
  {
    std::lock_guard lock(gMutex);
    if (!gMonthsBuilt) {
      gMonths = kMonths;
      const QLocale loc;
      if (loc.language() == QLocale::Hungarian && loc.monthName(1).toStdString() != "január")
        for (int m = 1; m <= 12; ++m) gMonths[0][static_cast<size_t>(m - 1)] = loc.monthName(m).toStdString();
      gMonthsBuilt = true;
    }
  }
  int m = month.isDate() ? month.asDate().month() : static_cast<int>(month.numberOr(0));
  m = std::clamp(m, 1, 12);
  const int lang = languageIndex(language);
  std::string name = gMonths[static_cast<size_t>(lang)][static_cast<size_t>(m - 1)];
  if (!rt::isEmpty(capital) && lang == 0 && !name.empty()) {
    const size_t first = rt::utf8CharLen(name, 0);
    name = H_UPPER(name.substr(0, first)) + name.substr(first);
  }
  return name;
}

std::string RNAPNEV(int day, const Value& language) {
  {
    std::lock_guard lock(gMutex);
    if (!gDaysBuilt) {
      gDays = kDays;
      const QLocale loc;
      // QLocale counts Monday 1 .. Sunday 7.
      if (loc.language() == QLocale::Hungarian && loc.dayName(7).toStdString() != "vasárnap")
        for (int d = 1; d <= 7; ++d) gDays[0][static_cast<size_t>(d - 1)] = loc.dayName(d == 1 ? 7 : d - 1).toStdString();
      gDaysBuilt = true;
    }
  }
  return gDays[static_cast<size_t>(languageIndex(language))][static_cast<size_t>(std::clamp(day, 1, 7) - 1)];
}

std::string MDAT(const rt::Date& date) {
  return rt::strDefault(rt::Number{static_cast<double>(date.year()), 0}) + ". " + MCMONTH(Value(date)) + " " +
         std::to_string(date.day()) + ".";
}

VAB_REGISTER(dates_words) {
  using rt::Args;
  rt::registerFunction("MCMONTH", [](Args a) { return Value(MCMONTH(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("RNAPNEV", [](Args a) { return Value(RNAPNEV(static_cast<int>(a[1].numberOr(1)), a[2])); }, 0, 2);
  rt::registerFunction("MDAT", [](Args a) { return Value(MDAT(a[1].isDate() ? a[1].asDate() : rt::Date())); }, 0, 1);
}

}  // namespace vab
