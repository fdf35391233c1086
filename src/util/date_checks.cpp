#include "util/date_checks.h"

#include <cstdlib>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

const char* pick(int i, const char* hu, const char* de, const char* en) { return i == 2 ? de : i == 3 ? en : hu; }

bool yes(const Value& answer) {
  const std::string a = answer.stringOr("");
  return a.size() == 1 && std::string_view("IJY").find(a[0]) != std::string_view::npos;
}

// The box of the message layer, reached by name (it lives above this library).
Value box(const std::string& title, const std::string& text, const Value& letters, bool colour) {
  return util::callIfExists("RMESSAGEBOX", {Value(), Value(title), Value(text), Value(), letters, Value(),
                                            colour ? Value(true) : Value()});
}

// The date to check: the given one, else the value of the form's active entry field.
rt::Date dateOf(const Value& given) {
  if (given.isDate()) return given.asDate();
  Value field = util::callIfExists("XGETACTIVE");
  if (field.isObject()) {
    Value v = field.asObject()->callMethod("GetData", {});
    if (v.isDate()) return v.asDate();
  }
  return {};
}

// The form's last key was page down (accept).
bool acceptedByPageDown() {
  Value k = util::callIfExists("NLASTKEY");
  return k.isNumeric() && k.asNumber() == 3;
}

std::string setFormat(const std::string& format) {
  rt::Settings& s = rt::currentTask().settings;
  std::string before = s.dateFormat;
  rt::setDateFormat(s, format);
  return before;
}

}  // namespace

Value DAT_MSG(const Value& message, const Value& letters) {
  VAB_PROC("DAT_MSG");
  const int i = util::languageIndex();
  std::string title;
  std::string text = pick(i, "Jóváhagyja ?", "Bestätigen ?", "Accept ?");
  bool colour = false;
  if (message.isNumeric()) {
    int n = static_cast<int>(message.asInt());
    if (n == 5) {
      n = 1;
      colour = true;
    }
    switch (n) {
      case 1: title = pick(i, "Hibás dátum ?!", "Falsches Datum ?!", "Date error ?!"); break;
      case 2: title = pick(i, "Későbbi dátum !", "Späteres Datum !", "Future date !"); break;
      case 3:
        title = pick(i, "Hibás dátum !", "Falsches Datum !", "Date error !");
        text = pick(i, "Dátumsorrend hiba !", "Falsche Folge !", "Date order error !");
        break;
      case 4: title = pick(i, "Nem idei dátum !", "Falsches Datum !", "Not in this year !"); break;
      default: return {};  // numbers 1 to 5 only
    }
  } else {
    title = message.stringOr("");
  }
  Value answer = box(title, text, letters, colour);
  if (rt::isEmpty(letters)) return answer;
  return Value(yes(answer));
}

bool DATELL1(const Value& given, const Value& allowFuture, const Value& farCheck) {
  VAB_PROC("DATELL1");
  const rt::Date date = dateOf(given);
  const rt::Date today = rt::clock::today();
  if (acceptedByPageDown() && !date.empty() && date.year() <= today.year() + 2 && date.year() >= today.year() - 150)
    return true;
  const bool futureCheck = allowFuture.isNil();
  bool result = true;
  if (date.year() != today.year()) result = DAT_MSG(Value(1), Value("IN")).logicalOr(false);
  else if (futureCheck && date > today) result = DAT_MSG(Value(2), Value("IN")).logicalOr(false);
  if (result && !rt::isEmpty(farCheck) && (date > today + 60 || date < today - 400))
    result = DAT_MSG(Value(5), Value("IN")).logicalOr(false);
  return result;
}

bool DATELL2(const Value& from, const Value& to) {
  VAB_PROC("DATELL2");
  if (!rt::isEmpty(from) && !rt::isEmpty(to) && from.isDate() && to.isDate() && from.asDate() > to.asDate()) {
    DAT_MSG(Value(3), Value());
    return false;
  }
  return true;
}

bool DATELL3(const Value& reference, const Value& dateV, Value* yearGapCheck) {
  VAB_PROC("DATELL3");
  const int i = util::languageIndex();
  const rt::Date date = dateV.isDate() ? dateV.asDate() : rt::Date();
  const rt::Date ref = reference.isDate() ? reference.asDate() : rt::Date();
  if (acceptedByPageDown() && !date.empty()) return true;
  if (!date.empty() && date.year() != ref.year()) {
    bool result = DAT_MSG(Value(4), Value("IN")).logicalOr(false);
    const int gap = std::abs(date.year() - ref.year());
    if (result && yearGapCheck && !rt::isEmpty(*yearGapCheck) && gap > 5) {
      std::string text = std::string(pick(i, "Túl nagy az évszám-különbség", "Der Unterschied ist zu grosses Jahr",
                                          "The diferende is too big year")) +
                         " : " + std::to_string(gap) + pick(i, " év ?!", " Jahr ?!", " year ?!");
      result = yes(box(pick(i, "Hibás dátum !", "Falsches Datum !", "Date error !"), text, Value("IN"), true));
      *yearGapCheck = Value(false);
    }
    return result;
  }
  if (ref > date) {
    const std::string shown = rt::dtoc(ref);
    const std::string title = i == 2 ? std::string("Frühere Datum !")
                              : i == 3 ? "Earlier, than " + shown + ". !"
                                       : "Korábbi mint " + shown + ". !";
    return DAT_MSG(Value(title), Value("IN")).logicalOr(false);
  }
  return true;
}

std::string GDATFORMSET(const Value& mode) {
  Value setting;
  rt::findVar("SMEvezred", setting);
  const bool shortYears = mode.numberOr(0) < 3 && setting.isLogical() && !setting.asLogical();
  return setFormat(shortYears ? "yy.mm.dd" : "yyyy.mm.dd");
}

std::string BDATFORMSET() {
  const Value setting = util::readSetting("SMXEvezred");
  return setFormat(setting.isLogical() && !setting.asLogical() ? "yy.mm.dd" : "yyyy.mm.dd");
}

VAB_REGISTER(util_date_checks) {
  using rt::Args;
  rt::registerFunction("DAT_MSG", [](Args a) { return DAT_MSG(a[1], a[2]); }, 0, 2);
  rt::registerFunction("DATELL1", [](Args a) { return Value(DATELL1(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("DATELL2", [](Args a) { return Value(DATELL2(a[1], a[2])); }, 0, 2);
  rt::registerFunction("DATELL3", [](Args a) {
    Value* gap = a.count() >= 3 ? &a.ref(3) : nullptr;
    return Value(DATELL3(a[1], a[2], gap));
  }, 0, 3);
  rt::registerFunction("GDATFORMSET", [](Args a) { return Value(GDATFORMSET(a[1])); }, 0, 1);
  rt::registerFunction("BDATFORMSET", [](Args) { return Value(BDATFORMSET()); }, 0, 0);
}

}  // namespace vab
