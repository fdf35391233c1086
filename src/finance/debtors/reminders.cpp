// Payment-notice state of a sales invoice and the debtor list's small column functions.
#include "finance/debtors/reminders.h"

#include <cctype>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::finance::debtors {

using rt::Date;
using rt::Value;

namespace {

constexpr int kMarkField = 8;
constexpr const char* kLawyer = "Ügyvédnél";

std::string padTo(std::string_view s, size_t n) { return rt::padr(s, n); }

Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : Date(); }

// The day offset of a notice mark: characters 6 to 11 holding a whole number (blanks around it),
// followed by the level. Nothing for a text such as "Ügyvédnél".
bool noticeOffset(const std::string& mark, int64_t& offset) {
  if (rt::utf8Length(mark) < 12) return false;
  const std::string digits(rt::alltrim(rt::utf8Mid(mark, 5, 6)));
  if (digits.empty() || digits.size() > 6) return false;
  for (const char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-') return false;
  size_t used = 0;
  const double v = rt::parseNumber(digits, &used);
  if (used != digits.size()) return false;
  offset = static_cast<int64_t>(v);
  return true;
}

// The base date of a mark: the invoice date of the current header, else its due date.
Date baseDate() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 4) return {};
  const Date invoiceDay = dateOf(w->fieldGet(3));
  return invoiceDay.empty() ? dateOf(w->fieldGet(4)) : invoiceDay;
}

void refreshBrowse(const char* how) {
  if (const Value b = util::callIfExists("GETKBROWS"); b.isObject()) form::callObj(b, how);
}

// Writes field 8 of the current record of area `n` under its record lock, as one station's change.
bool writeMark(int n, const std::string& text) {
  table::WorkArea* w = table::workAreas().area(n);
  if (!w || w->eof() || w->fieldCount() < kMarkField) return false;
  if (!DB_IO(Value(n), DBIO_RLOCK)) return false;
  w->fieldPut(kMarkField, Value(text));
  DB_IO(Value(n), DBIO_COMMIT);
  DB_IO(Value(n), DBIO_UNLOCK);
  return true;
}

std::string keyText(const Value& v) {
  if (v.isString()) return std::string(rt::rtrim(v.asString()));
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), 6);
  if (v.isDate()) return v.asDate().dtos();
  return v.isLogical() ? (v.asLogical() ? "T" : "F") : "";
}

}  // namespace

std::string noticeMark(const std::string& old, Date base, Date day, char level) {
  const std::string carried = padTo(rt::utf8Left(old, 5), 5);
  const int64_t offset = base.empty() || day.empty() ? 0 : day.julian() - base.julian();
  return carried + rt::padl(std::to_string(offset), 6) + std::string(1, level);
}

std::string FELDAT(const Value& markArg) {
  const std::string mark = markArg.stringOr("");
  const std::string blanks(10, ' ');
  if (rt::alltrim(mark).empty()) return blanks;
  int64_t offset = 0;
  if (noticeOffset(mark, offset)) {
    const Date base = baseDate();
    const Date day = base + offset;
    // A date before the invoice or after today is no notice date (a damaged mark).
    if (base.empty() || day.empty() || day < base || day > rt::clock::today()) return blanks;
    return padTo(rt::dtoc(day), 10);
  }
  return padTo(mark, 10);
}

std::string FELSZAM(const Value& mark) {
  // The field is wider than a mark: the level is the last character written.
  const std::string m(rt::rtrim(mark.stringOr("")));
  return m.empty() ? std::string(" ") : std::string(rt::utf8Right(m, 1));
}

bool FIZFELUGYV(const Value& work, const Value& rec, const Value&) {
  const int back = table::workAreas().current();
  table::WorkArea* head = table::workAreas().currentArea();
  const uint32_t headRec = head ? head->recNo() : 0;
  const int headOrder = head ? head->order() : 0;
  const int n = static_cast<int>(work.numberOr(0));
  table::WorkArea* wt = n > 0 ? table::workAreas().area(n) : nullptr;
  if (!wt || !head || n == back) return false;
  const uint32_t start = rec.isNumeric() ? static_cast<uint32_t>(rec.asNumber()) : wt->recNo();
  // Exact comparison: a group key that begins with another (a namesake whose code starts the
  // same) is another group.
  const std::string group = keyText(wt->fieldGet(2));
  bool ok = true;
  while (!wt->eof() && keyText(wt->fieldGet(2)) == group) {
    const auto headerRec = static_cast<uint32_t>(wt->fieldGet(1).numberOr(0));
    head->goTo(headerRec);
    if (!head->eof() && !writeMark(back, kLawyer)) {
      ok = false;
      break;
    }
    wt->skip();
  }
  wt->goTo(start);
  table::workAreas().select(back);
  head->setOrder(headOrder);
  head->goTo(headRec);
  refreshBrowse("RefreshAll");
  return ok;
}

bool FFELVISSZA() {
  const Value desc = rt::publics::get("szlafej");
  int n = TableDesc::isDescriptor(desc) ? table::workAreas().areaOf(TableDesc(desc).alias()) : 0;
  if (n <= 0) n = table::workAreas().current();
  const int back = table::workAreas().current();
  const bool ok = writeMark(n, std::string(10, ' '));
  table::workAreas().select(back);
  refreshBrowse("RefreshCurrent");
  return ok;
}

std::string KSZNEMKP() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 10) return "1";
  return w->fieldGet(10).stringOr("").starts_with("KP") ? "2" : "1";
}

std::string SZLAFORINT() {
  table::WorkArea* w = table::workAreas().currentArea();
  const int pos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  if (!w || pos <= 0 || pos > w->fieldCount()) return "I";
  const std::string cur(rt::alltrim(w->fieldGet(pos).stringOr("")));
  return cur.empty() || cur == "HUF" ? "I" : "N";
}

double EBANKFORG(const Value& work) {
  const int n = static_cast<int>(work.numberOr(0));
  table::WorkArea* w = n > 0 ? table::workAreas().area(n) : nullptr;
  if (!w || w->eof() || w->fieldCount() < 1) return 0;
  return w->fieldGet(1).numberOr(0);
}

VAB_REGISTER(finance_debtors_reminders) {
  using rt::Args;
  rt::registerFunction("FELDAT", [](Args a) { return Value(FELDAT(a[1])); }, 1, 1, true);
  rt::registerFunction("FELSZAM", [](Args a) { return Value(FELSZAM(a[1])); }, 1, 1, true);
  rt::registerFunction("FIZFELUGYV", [](Args a) { return Value(FIZFELUGYV(a[1], a[2], a[3])); }, 1, 3);
  rt::registerFunction("FFELVISSZA", [](Args) { return Value(FFELVISSZA()); }, 0, 0);
  rt::registerFunction("KSZNEMKP", [](Args) { return Value(KSZNEMKP()); }, 0, 0, true);
  rt::registerFunction("SZLAFORINT", [](Args) { return Value(SZLAFORINT()); }, 0, 0, true);
  rt::registerFunction("EBANKFORG", [](Args a) { return Value::number(EBANKFORG(a[1])); }, 1, 1, true);
}

}  // namespace vab::finance::debtors
