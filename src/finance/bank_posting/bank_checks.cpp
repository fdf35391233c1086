#include "finance/bank_posting/bank_checks.h"

#include <cmath>

#include "db/access/access.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/tables/money.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "util/byname.h"
#include "util/date_checks.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

bool yesLetter(const Value& answer) {
  const std::string a = rt::upper(answer.stringOr(""));
  return !a.empty() && std::string_view("IJY").find(a[0]) != std::string_view::npos;
}

// The form's field array element `pos` (NIL without one).
Value aGetAt(int pos) {
  const Value a = util::varValue("aGet");
  if (!a.isArray() || pos < 1 || static_cast<size_t>(pos) > a.asArray()->size()) return Value();
  return a.asArray()->at(pos);
}

double amountOf(const Value& v) { return v.isNumeric() ? v.asNumber() : 0.0; }

bool isPlusAbk(std::string_view kind) { return kind.starts_with("+ABK"); }

bool refuseAbk() {
  util::callIfExists("RMESSAGEBOX",
                     {Value(), Value(), Value("A bevételhez kapcsolódó bankköltséget|mínusz (-) előjellel kell rögzíteni !")});
  return false;
}

}  // namespace

bool BBDATELL(const Value& date) {
  if (!date.isDate() || rt::isEmpty(date)) return true;
  const rt::Date d = date.asDate();
  const rt::Date today = rt::clock::today();
  if (d.julian() < today.julian() - 60 || d.julian() > today.julian() + 30) return DAT_MSG(Value(1), Value("IN")).logicalOr(false);
  return true;
}

bool BBCSEKKELL(const Value& account, bool changedInField) {
  if (rt::isEmpty(account)) return false;
  const std::string text(rt::alltrim(account.stringOr("")));
  if (rt::utf8Length(text) < 17 && changedInField)
    return yesLetter(util::callIfExists(
        "RMESSAGEBOX", {Value(), Value(), Value("A pénzforgalmi jelzőszám valószínűleg hibás !|Jóváhagyja ?"), Value(), Value("IN")}));
  return true;
}

bool BBCSEKKELL(const Value& account) {
  const Value active = entry::XGETACTIVE();
  const bool changed = active.isObject() && active.asObject()->getMember("CHANGED").logicalOr(false);
  return BBCSEKKELL(account, changed);
}

bool BBOSSZELL(std::string_view kind, const Value& amount) {
  const double a = amountOf(amount);
  if (isPlusAbk(kind)) return a < 0 ? true : refuseAbk();
  return a > 0 || (std::fabs(a) > 0.001 && std::fabs(a) < 3);
}

bool BBOSSZELL() { return BBOSSZELL(aGetAt(kTipus).stringOr(""), aGetAt(kOsszeg)); }

bool BBDEVOSSZELL(std::string_view kind, const Value& amount) {
  const double a = amountOf(amount);
  if (isPlusAbk(kind)) return a < 0 ? true : refuseAbk();
  return a > 0;
}

bool BBDEVOSSZELL(int pos) { return BBDEVOSSZELL(aGetAt(kTipus).stringOr(""), aGetAt(pos)); }

std::string DEVNEMELL(std::string_view code) {
  if (!rt::alltrim(code).empty() && code.starts_with("HUF")) return "   ";
  return std::string(code);
}

Value DEVNEMELL(const Value& code) {
  if (!code.isString()) return code;
  return Value(DEVNEMELL(std::string_view(code.asString())));
}

std::string SDEV(std::string_view account) {
  const std::optional<Value> v = sbankField(account, "SDEV");
  return v && v->isString() ? v->asString() : std::string();
}

std::string BANKDEVNEM(std::string_view account) {
  const std::string raw = SDEV(account);
  std::string c = DEVNEMELL(std::string_view(raw));
  if (rt::alltrim(c).empty()) return "   ";
  return c;
}

Value KSZLADEV(const Value& selection) {
  if (!selection.isArray() || selection.asArray()->size() <= 4) return Value("   ");
  const Value numbers = selection.asArray()->at(5);
  if (!numbers.isArray() || numbers.asArray()->items.empty() || rt::isEmpty(numbers.asArray()->at(1))) return Value("   ");
  const Value c = SZDEVNEM(numbers.asArray()->at(1));
  if (c.isNil()) return Value();
  return DEVNEMELL(c);
}

std::string BSZLADEV(const Value& selection) {
  if (!selection.isArray() || selection.asArray()->size() <= 4) return "   ";
  const Value numbers = selection.asArray()->at(5);
  if (!numbers.isArray() || numbers.asArray()->items.empty() || rt::isEmpty(numbers.asArray()->at(1))) return "   ";
  const Value c = util::callIfExists("KODKIFBS", {numbers.asArray()->at(1), Value(20)});
  return c.isString() ? DEVNEMELL(std::string_view(c.asString())) : std::string("   ");
}

bool VANDEVBANK(int& pos, int& count) {
  pos = 0;
  count = 0;
  const Value desc = sbank();
  if (!TableDesc::isDescriptor(desc) || !VANDBFILE(TableDesc(desc).file())) return false;
  CurrentAreaBack back;
  if (!DBSELECT(desc, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  pos = w->fieldPos("SDEV");
  bool found = false;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    if (w->deleted()) continue;
    ++count;
    if (pos > 0) {
      const std::string c = w->fieldGet(pos).stringOr("");
      if (!rt::alltrim(c).empty() && !c.starts_with("HUF")) found = true;
    }
  }
  return found;
}

std::string SZLASZOV(std::string_view side, bool creditNote) {
  return " " + std::string(side) + (creditNote ? "J" : "S") + " telj.";
}

VAB_REGISTER(finance_bank_checks) {
  rt::registerFunction("BBDATELL", [](rt::Args a) { return Value(BBDATELL(a[1])); }, 0, 1);
  rt::registerFunction("BBCSEKKELL", [](rt::Args a) { return Value(BBCSEKKELL(a[1])); }, 0, 1);
  rt::registerFunction("BBOSSZELL", [](rt::Args) { return Value(BBOSSZELL()); }, 0, 0);
  rt::registerFunction("BBDEVOSSZELL", [](rt::Args a) { return Value(BBDEVOSSZELL(static_cast<int>(a[1].numberOr(24)))); }, 0, 1);
  rt::registerFunction("DEVNEMELL", [](rt::Args a) { return DEVNEMELL(a[1]); }, 0, 1, true);
  rt::registerFunction("BANKDEVNEM", [](rt::Args a) { return Value(BANKDEVNEM(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("KSZLADEV", [](rt::Args a) { return KSZLADEV(a[1]); }, 0, 1);
  rt::registerFunction("BSZLADEV", [](rt::Args a) { return Value(BSZLADEV(a[1])); }, 0, 1);
  rt::registerFunction("VANDEVBANK", [](rt::Args a) {
    int pos = 0, count = 0;
    const bool found = VANDEVBANK(pos, count);
    if (a.count() >= 1) a.ref(1) = Value(pos);
    if (a.count() >= 2) a.ref(2) = Value(count);
    return Value(found);
  }, 0, 2);
  rt::registerFunction("SZLASZOV", [](rt::Args a) { return Value(SZLASZOV(a[1].stringOr(""), a[2].logicalOr(false))); }, 0, 2, true);
}

}  // namespace vab::finance::bank
