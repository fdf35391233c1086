#include "finance/cash/desks.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "platform/rt/strings.h"
#include "ui/entry/field_access.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "finance/cash/value_at.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

namespace {

// The remembered menu position of the desk choice (0: none yet), shared by every caller.
std::atomic<int> gMenuPos{0};

int language() {
  const int n = util::languageIndex();
  return n >= 1 && n <= 3 ? n : 1;
}
const char* pick(const char* hu, const char* de, const char* en) {
  const int n = language();
  return n == 2 ? de : n == 3 ? en : hu;
}

// The number at the start of a small marker file (blanks before it skipped); 0 for text that is
// no number, a binary or an over-long file: only its first bytes are read.
double fileNumber(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[65];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0 || n > 64) return 0;  // empty, or longer than any marker of a number
  std::string s(buf, static_cast<size_t>(n));
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  size_t used = 0;
  const double v = rt::parseNumber(std::string_view(s).substr(i), &used);
  // A desk code has two digits at most.
  return used == 0 || !std::isfinite(v) || v < 0 || v > 99 ? 0 : v;
}

Value desc(const char* name) { return rt::publics::get(name); }

bool isBlank(const Value& v) {
  if (v.isNil()) return true;
  if (v.isString()) return v.asString().find_first_not_of(' ') == std::string::npos;
  if (v.isNumeric()) return v.numberOr(0) == 0;
  if (v.isDate()) return v.asDate().empty();
  return false;
}

using detail::at;

void showError(const std::string& text) {
  callIfExists("RMESSAGEBOX", {callIfExists("MESSAGW"), callIfExists("WMG", {Value("H")}), Value(text)});
}

}  // namespace

namespace desks_detail {
void resetForTests() { gMenuPos = 0; }
}  // namespace desks_detail

// ---- desks ----

Value PENZTARBE(const Value& forintOnly, const Value& all, const Value& kind) {
  const std::string k = kind.stringOr("");
  std::string title = pick("Pénztár", "Kasse", "Cassa");
  if (k.empty() || k == " ")
    title += pick(" választás", " wählen", " selection");
  else if (k == "B")
    title += pick("i bevét", "Einnahme", "Receipt");
  else
    title += pick("i kivét", "Ausgabe", "Expense");

  if (const std::string fixed = FILEPATH("TERITO_J.TXT"); !fixed.empty())
    return Value::number(std::trunc(fileNumber(rt::resolveTaskPath(fixed))));

  const bool ftOnly = forintOnly.logicalOr(false);
  std::vector<std::string> names;
  std::vector<Value> codes;
  bool hasBlockFlag = false;
  {
    CurrentAreaBack back;
    if (!DBSELECT(desc("penztar"), Value(false), Value(0))) return {};
    table::WorkArea* w = table::workAreas().currentArea();
    if (w->lastRec() == 0) return {};
    hasBlockFlag = w->fieldCount() > 6;
    const int devPos = w->fieldPos("PTDEV");
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->deleted()) continue;
      if (ftOnly && devPos > 0) {
        const std::string dev = std::string(rt::alltrim(w->fieldGet(devPos).stringOr("")));
        if (!dev.empty() && dev != "HUF") continue;
      }
      names.push_back(std::string(rt::alltrim(w->fieldGet(2).stringOr(""))));
      codes.push_back(w->fieldGet(1));
    }
  }
  const bool menu = names.size() > 2 || (names.size() == 2 && !names[1].empty());
  if (!menu) return names.empty() ? Value() : Value(1);

  std::vector<Value> items, helps;
  for (const std::string& n : names) {
    items.push_back(Value::array({Value(n)}));
    helps.push_back(Value(n));
  }
  const bool withAll = !isBlank(all);
  if (withAll) {
    items.push_back(Value::array({Value(pick("Mindegyik", "Alle", "All"))}));
    helps.push_back(Value(pick("Mindegyik", "Alle", "All")));
  }
  const double grow = items.size() > 6 ? (static_cast<double>(items.size()) - 6) / 2 : 0;
  int start = gMenuPos.load();
  if (start < 1 || start > static_cast<int>(items.size())) start = 1;
  while (true) {
    const Value spec = Value::array({Value::number(8 - grow), Value(23), Value::number(16 + grow), Value(55), Value(),
                                     Value(true), Value(9), Value(1), Value(-1)});
    const int choice = static_cast<int>(
        callIfExists("BOXMENU", {Value::array(items), Value::array(helps), Value(title), Value(start), spec}).numberOr(0));
    callIfExists("ABLAKZAR");
    if (choice < 1 || choice > static_cast<int>(items.size())) return Value(0);
    if (withAll && choice == static_cast<int>(items.size())) {
      gMenuPos = choice;
      return Value(99);
    }
    if (hasBlockFlag) {
      bool blocked = false;
      {
        CurrentAreaBack back;
        if (DBSELECT(desc("penztar"), Value(false), Value(0))) {
          table::WorkArea* w = table::workAreas().currentArea();
          for (uint32_t r = 1; r <= w->lastRec(); ++r) {
            w->goTo(r);
            if (w->deleted() || w->fieldGet(1).numberOr(-1) != codes[static_cast<size_t>(choice - 1)].numberOr(-2)) continue;
            blocked = !isBlank(w->fieldGet(7));
            break;
          }
        }
      }
      if (blocked) {
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott pénztár nem jelölhető ki !")});
        start = choice;
        continue;
      }
    }
    gMenuPos = choice;
    return codes[static_cast<size_t>(choice - 1)];
  }
}

bool BEKIKULON() {
  // The plain name: the data directory of the task, where the runtime's file test looks first.
  return std::filesystem::exists(rt::resolveTaskPath("PTSORSZK.TXT"));
}

namespace {
int seriesNumber(const Value& desk, const Value& kind) {
  double n = desk.numberOr(0);
  if (BEKIKULON()) {
    if (!desk.isNumeric()) n = 1;
    n = (n - 1) * 2 + (kind.stringOr("") == "B" ? 1 : 2);
  }
  return static_cast<int>(n);
}
}  // namespace

std::string SORSZGEN(const Value& desk, const Value& kind) {
  const int n = seriesNumber(desk, kind);
  if (n >= 0 && n < 10) return std::string(1, static_cast<char>('0' + n));
  // Past "Z" no character of the number picture is left: the series is refused.
  if (n > 35) return "";
  return std::string(1, static_cast<char>(n + 55));
}

std::string seriesRefusedText(const Value& desk) {
  return "A pénztár (" + rt::fixedText(desk.numberOr(0), 0) +
         ") bizonylatszám-sorozata nem képezhető,|több pénztár nem számozható külön !";
}

// ---- closings ----

Value PZUTDAT(const Value& desk, Value* balance) {
  DeletedHidden hidden;
  Value save, area;
  if (!DBSET(desc("pnaplo"), save, Value(1), &area)) return {};
  table::WorkArea* w = table::workAreas().currentArea();
  Value result;
  // With a single desk the closings carry no desk code: the register's last record is the
  // desk's last closing, whatever code the voucher window holds.
  const double d = rt::publics::get("lTobbPenzt").logicalOr(false) ? desk.numberOr(0) : 0;
  if (d != 0) {
    w->seek(Value::number(d + 1), true);
    if (w->eof()) w->goBottom(); else w->skip(-1);
    if (!w->eof() && !w->bof() && w->fieldGet(7).numberOr(-1) == d) {
      result = w->fieldGet(2);
      if (balance) *balance = w->fieldGet(6);
    }
  } else {
    w->goBottom();
    if (!w->eof()) {
      result = w->fieldGet(2);
      if (balance) *balance = w->fieldGet(6);
    }
  }
  DBREST(save);
  // No closing: an empty date (every voucher date passes).
  return result.isNil() ? Value(rt::Date()) : result;
}

bool closedFor(const Value& desk, const Value& aGet, Value* closing) {
  const Value last = PZUTDAT(desk);
  if (closing) *closing = last;
  if (last.isNil()) return false;
  if (last.isDate()) {
    if (last.asDate().empty()) return false;
    Value tested = at(aGet, 1);
    if (!tested.isDate()) tested = at(aGet, 3);
    if (!tested.isDate() || tested.asDate().empty()) return false;
    return !(last.asDate() < tested.asDate());
  }
  if (last.isNumeric()) {
    // A voucher-range register closes up to a voucher number.
    const Value number = at(aGet, 1);
    double n = number.numberOr(0);
    if (number.isString()) n = rt::parseNumber(std::string(rt::alltrim(number.asString())));
    if (n == 0) return false;
    return last.numberOr(0) >= n;
  }
  if (last.isString()) {
    // Text voucher numbers: the register's bound in key order, as the header table sorts them.
    std::string bound(rt::rtrim(last.asString()));
    if (rt::alltrim(bound).empty()) return false;
    const Value number = at(aGet, 1);
    std::string tested = number.isString() ? std::string(rt::rtrim(number.asString()))
                                           : (number.isNumeric() ? rt::str(number.asNumber(), static_cast<int>(last.asString().size())) : "");
    if (rt::alltrim(tested).empty()) return false;
    const size_t n = std::max(bound.size(), tested.size());
    return !(rt::padr(bound, n) < rt::padr(tested, n));
  }
  return false;
}

std::string closedPeriodText(const Value& closing) {
  std::string when;
  if (closing.isDate())
    when = rt::dtoc(closing.asDate());
  else
    when = rt::fixedText(closing.numberOr(0), 0);
  return "A bizonylat lezárt időszakba esik !|Az utolsó zárás : " + when;
}

bool PDATELL(const Value& desk, const Value& aGet) {
  Value closing;
  if (!closedFor(desk, aGet, &closing)) return true;
  showError(closedPeriodText(closing));
  return false;
}

bool PDATATTESZ(const Value& aGet, bool lAtad) {
  const Value fulfil = at(aGet, 12), date = at(aGet, 3);
  const bool differs = !date.isDate() || date.asDate().empty() || !fulfil.isDate() || !(date.asDate() == fulfil.asDate());
  if ((!lAtad && differs) || firmBegins("KUZA") || VANFILE("PBTDAT.TXT"))
  {
    if (aGet.isArray() && aGet.asArray()->size() >= 3) aGet.asArray()->items[2] = fulfil;
    entry::GETSET(Value(3), fulfil);
  }
  return true;
}

VAB_REGISTER(finance_cash_desks) {
  rt::registerFunction("PENZTARBE", [](rt::Args a) { return PENZTARBE(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("SORSZGEN", [](rt::Args a) { return Value(SORSZGEN(a[1], a[2])); }, 0, 2);
  rt::registerFunction("BEKIKULON", [](rt::Args) { return Value(BEKIKULON()); }, 0, 0);
  rt::registerFunction("PZUTDAT", [](rt::Args a) {
    Value balance = a[2];
    const Value r = PZUTDAT(a[1], &balance);
    if (a.count() >= 2) a.ref(2) = balance;
    return r;
  }, 0, 2);
  rt::registerFunction("PDATELL", [](rt::Args a) { return Value(PDATELL(a[1], util::varValue("aGet"))); }, 0, 1);
  rt::registerFunction("PDATATTESZ", [](rt::Args a) {
    return Value(PDATATTESZ(util::varValue("aGet"), !isBlank(a[1]) && a[1].logicalOr(true)));
  }, 0, 1);
}

}  // namespace vab::finance::cash
