#include "finance/cash_closing/balances.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "db/access/access.h"
#include "finance/cash/desks.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

constexpr const char* kAmountPic = "999,999,999.99";
constexpr int kF4 = -3;

// Turnover row elements (1-based): the five shown, then two carried for the order of the rows.
enum Elem : int {
  kLabel = 1,
  kDateText = 2,
  kAmount = 3,
  kSigned = 4,
  kDayClose = 5,
  kDateValue = 6,  // the date itself: rows sort by it, whatever the date format
  kOrderKey = 7,   // 0 the closing row, else the voucher number: the order within a day
};

using rt::at;
void put(const Value& row, int n, const Value& v) {
  if (!row.isArray() || n < 1) return;
  auto& items = row.asArray()->items;
  if (items.size() < static_cast<size_t>(n)) items.resize(static_cast<size_t>(n));
  items[static_cast<size_t>(n) - 1] = v;
}

std::string amountText(double v) { return rt::transform(Value::number(v, 2), kAmountPic); }

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

// A voucher number as a comparable text: numbers right-aligned, texts as stored, both padded
// on the left to one width, so that key order and number order agree.
std::string numberKey(const Value& v) {
  std::string s;
  if (v.isNumeric()) s = rt::str(v.numberOr(0), 20, 0);
  else if (v.isString()) s = std::string(rt::rtrim(v.asString()));
  if (s.size() < 20) s.insert(0, 20 - s.size(), ' ');
  return s;
}
bool isEmptyNumber(const Value& v) {
  if (v.isNumeric()) return v.numberOr(0) == 0;
  if (v.isString()) return rt::alltrim(v.asString()).empty();
  return true;
}

// The month's length in the Gregorian calendar.
int monthLength(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return days[(month - 1) % 12];
}

// The date of the voucher numbered `number` (empty when there is none): the closing row of a
// voucher-range register stands on the day of the closing's last voucher.
rt::Date voucherDate(const Value& number) {
  if (isEmptyNumber(number)) return {};
  TableVisit v("ptarfej", 1);
  table::WorkArea* w = v.w();
  if (!w) return {};
  Value key = number;
  if (w->fieldDef(1).type == 'C' && number.isNumeric()) key = Value(rt::str(number.numberOr(0), w->fieldDef(1).len, 0));
  else if (w->fieldDef(1).type == 'N' && number.isString()) key = Value::number(rt::parseNumber(std::string(rt::alltrim(number.asString()))));
  if (!w->seek(key)) return {};
  return dateOf(w->fieldGet(3));
}

Value turnoverRow(const std::string& label, rt::Date date, double amount, double signedAmount, const Value& order) {
  return Value::array({Value(label), Value(rt::dtoc(date)), Value::number(amount, 2), Value::number(signedAmount, 2), Value(),
                       Value(date), order});
}

}  // namespace

int deskRowFor(const DeskBalances& b, const Value& code) {
  if (b.desks.empty()) return -1;
  if (b.singleDesk) return 0;
  double c = code.numberOr(0);
  if (code.isString()) c = rt::parseNumber(std::string(rt::alltrim(code.asString())));
  if (c == 0) c = 1;
  for (size_t i = 0; i < b.desks.size(); ++i)
    if (b.desks[i].code == c) return static_cast<int>(i);
  return 0;
}

DeskBalances collectBalances(bool progress) {
  DeskBalances b;
  b.currencyColumn = cash::VANDEVPENZ();
  {
    TableVisit v("penztar", 1);
    if (table::WorkArea* w = v.w())
      for (w->goTop(); !w->eof(); w->skip(1)) {
        if (w->deleted()) continue;
        DeskBalance d;
        d.code = w->fieldGet(1).numberOr(0);
        d.name = w->fieldGet(2).stringOr("");
        d.currency = w->fieldGet(4).stringOr("");
        b.desks.push_back(std::move(d));
      }
  }
  if (b.desks.empty()) {
    DeskBalance d;
    d.code = 1;
    d.name = "Házipénztár";
    b.desks.push_back(std::move(d));
    b.singleDesk = true;
  }
  // Last closings: the desk's last live record of the register in its order.
  {
    TableVisit v("pnaplo", 1);
    if (table::WorkArea* w = v.w()) {
      b.numberRegister = w->fieldCount() >= 1 && w->fieldDef(1).type != 'D';
      for (w->goTop(); !w->eof(); w->skip(1)) {
        if (w->deleted()) continue;
        int row = 0;
        if (!b.singleDesk) {
          row = -1;
          const double code = w->fieldGet(7).numberOr(0);
          for (size_t i = 0; i < b.desks.size(); ++i)
            if (b.desks[i].code == code) row = static_cast<int>(i);
          if (row < 0) continue;
        }
        DeskBalance& d = b.desks[static_cast<size_t>(row)];
        const Value bound = w->fieldGet(2);
        const double pne = w->fieldGet(6).numberOr(0);
        d.balance = pne;
        d.bound = bound;
        d.closed = true;
        // Filled in below once the register is left: the closing row's date.
        const Value closingRow = turnoverRow("Utolsó zárás", dateOf(bound), pne, pne, Value(0));
        auto& rows = d.turnover.asArray()->items;
        if (rows.empty()) rows.push_back(closingRow);
        else rows[0] = closingRow;
      }
    }
  }
  if (b.numberRegister)
    for (DeskBalance& d : b.desks)
      if (d.closed) {
        const rt::Date day = voucherDate(d.bound);
        const Value& row = d.turnover.asArray()->items[0];
        put(row, kDateValue, Value(day));
        put(row, kDateText, Value(rt::dtoc(day)));
      }
  // The vouchers after each desk's last closing.
  TableVisit v("ptarfej", 1);
  table::WorkArea* w = v.w();
  if (!w) return b;
  w->goTop();
  if (progress) util::callIfExists("MOZIZ", {Value("E"), Value("Pénztárbizonylatok")});
  int passed = 0;
  for (; !w->eof(); w->skip(1)) {
    if (!w->deleted()) {
      const int row = deskRowFor(b, w->fieldGet(15));
      DeskBalance& d = b.desks[static_cast<size_t>(row)];
      const Value number = w->fieldGet(1);
      const rt::Date day = dateOf(w->fieldGet(3));
      bool after = false;
      if (b.numberRegister) {
        after = !d.closed || isEmptyNumber(d.bound) || numberKey(number) > numberKey(d.bound);
      } else {
        const rt::Date bound = dateOf(d.bound);
        after = !day.empty() && (bound.empty() || bound < day);
      }
      if (after) {
        const bool receipt = w->fieldGet(2).stringOr("") == "B";
        const double amount = w->fieldGet(6).numberOr(0);
        const double signedAmount = receipt ? amount : -amount;
        d.balance = rt::money::add(d.balance, signedAmount);
        std::string label = number.isNumeric() ? rt::str(number.numberOr(0), w->fieldDef(1).len, 0) : number.stringOr("");
        d.turnover.asArray()->items.push_back(
            turnoverRow(label + (receipt ? " B" : " K"), day, amount, signedAmount, Value(numberKey(number))));
      }
    }
    ++passed;
    if (progress) util::callIfExists("MOZIZ", {Value(passed)});
  }
  if (progress) util::callIfExists("MOZIZ", {Value("U")});
  return b;
}

double prepareTurnover(const Value& rows) {
  if (!rows.isArray()) return 0;
  auto& items = rows.asArray()->items;
  if (items.empty()) return 0;
  // By date value; on one day the closing row first, then the vouchers in number order. The
  // average row of prepared rows has no date and stays first.
  auto orderKey = [](const Value& r) {
    const Value k = at(r, kOrderKey);
    return k.isString() ? "1" + k.asString() : std::string("0");
  };
  std::stable_sort(items.begin(), items.end(), [&](const Value& a, const Value& c) {
    const rt::Date da = dateOf(at(a, kDateValue)), dc = dateOf(at(c, kDateValue));
    if (da != dc) return da < dc;
    return orderKey(a) < orderKey(c);
  });
  if (!at(items.front(), kAmount).isNumeric()) {
    // Prepared already: the average row carries its value.
    for (const Value& r : items)
      if (at(r, kLabel).stringOr("") == "Napi átalag ") return at(r, kOrderKey).numberOr(0);
    return 0;
  }
  // Day slots from the first dated row's day to the end of the last row's month.
  rt::Date first, last;
  for (const Value& r : items) {
    const rt::Date d = dateOf(at(r, kDateValue));
    if (d.empty()) continue;
    if (first.empty()) first = d;
    last = d;
  }
  int64_t slots = 0;
  rt::Date start;
  if (!first.empty()) {
    start = first - 1;
    const rt::Date end = rt::Date::fromYmd(last.year(), last.month(), monthLength(last.year(), last.month()));
    slots = rt::daysBetween(end, start);
  }
  std::vector<std::optional<int64_t>> slot(static_cast<size_t>(std::max<int64_t>(slots, 0)) + 1);
  constexpr int kCents = 2;
  int64_t running = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Value& r = items[i];
    running += rt::money::units(at(r, kSigned).numberOr(0), kCents);
    const double balance = rt::money::value(running, kCents);
    put(r, kAmount, Value(amountText(at(r, kAmount).numberOr(0))));
    put(r, kSigned, Value(amountText(balance)));
    const rt::Date d = dateOf(at(r, kDateValue));
    const bool dayEnds = i + 1 == items.size() || dateOf(at(items[i + 1], kDateValue)) != d;
    if (dayEnds) {
      put(r, kDayClose, Value(amountText(balance)));
      if (!d.empty() && !start.empty()) {
        const int64_t k = rt::daysBetween(d, start);
        if (k >= 1 && k <= slots) slot[static_cast<size_t>(k)] = running;
      }
    } else {
      put(r, kDayClose, Value(std::string(14, ' ')));
    }
  }
  // Slots 2..n: a day without vouchers carries the day before; slot 1 is not summed.
  int64_t sum = 0;
  for (int64_t k = 2; k <= slots; ++k) {
    if (!slot[static_cast<size_t>(k)]) slot[static_cast<size_t>(k)] = slot[static_cast<size_t>(k - 1)].value_or(0);
    sum += *slot[static_cast<size_t>(k)];
  }
  // ROUND(sum / (slots - 1), 0) on whole fillérs, half away from zero; no divisor gives 0.
  int64_t average = 0;
  if (slots > 1) {
    const int64_t div = (slots - 1) * 100;
    const int64_t mag = (2 * std::llabs(sum) + div) / (2 * div);
    average = sum < 0 ? -mag : mag;
  }
  const double avg = static_cast<double>(average);
  items.push_back(Value::array({Value("Napi átalag "), Value(std::string(10, ' ')), Value(std::string(14, ' ')),
                                Value(std::string(14, ' ')), Value(amountText(avg)), Value(), Value::number(avg)}));
  return avg;
}

void PTFORG(const Value& rows, const Value& name) {
  const Value previous = util::callIfExists("SETKEY_R", {Value(kF4), Value()});
  const Value win = Value::array({Value(5), Value(20), Value(15), Value(60), Value(), Value(true), Value(3), Value(1)});
  prepareTurnover(rows);
  std::string title(rt::rtrim(name.stringOr("")));
  if (title.find("pénztár") == std::string::npos) title += " pénztár";
  title += " forgalma az utolsó zárás után";
  const Value heads = Value::array({Value("Bizonylat-;szám"), Value("Dátum"), Value("Bizonylat;értéke"), Value("Egyenleg"),
                                    Value("Napi záró;egyenleg")});
  util::callOrSay("BVALASZT", {win, Value::array({Value(title), util::callIfExists("WMG", {Value("KP")})}),
                               rows.isArray() ? rows : Value::array(), heads, Value(true)},
                  "A lista ablaka");
  util::callIfExists("SETKEY_R", {Value(kF4), previous});
}

void PTEGYENL() {
  if (!TableDesc::isDescriptor(rt::publics::get("ptarfej"))) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A pénztárbizonylatok ebben a telepítésben nincsenek meg !")});
    return;
  }
  DeskBalances b = collectBalances(true);
  Value heads = Value::array({Value("Kód"), Value("Pénztár neve"), Value("Egyenleg")});
  if (b.currencyColumn) heads.asArray()->items.emplace_back("Dev");
  Value rows = Value::array();
  for (const DeskBalance& d : b.desks) {
    Value row = Value::array({Value::number(d.code), Value(d.name), Value(amountText(d.balance))});
    if (b.currencyColumn) row.asArray()->items.emplace_back(d.currency);
    row.asArray()->items.push_back(d.turnover);
    rows.asArray()->items.push_back(row);
  }
  int top = 5, bottom = 15;
  const int desks = static_cast<int>(b.desks.size());
  if (desks > 7) {
    const double n = std::min(desks, 22);
    top = static_cast<int>(12 - n / 2);
    bottom = static_cast<int>(12 + n / 2);
  }
  const Value win = Value::array({Value(top), Value(17), Value(bottom), Value(60), Value(), Value(true), Value(3), Value(1)});
  // F4 on a row: the turnover of that row's desk (its last element) under its name.
  const Value f4(rt::CodeBlock::fromFunction([](rt::Args a) {
    const Value row = a[1];
    if (row.isArray() && !row.asArray()->items.empty()) PTFORG(row.asArray()->items.back(), at(row, 2));
    return Value();
  }, "{|aSor|PtForg(ATail(aSor),aSor[2])}"));
  const Value previous = util::callIfExists("SETKEY_R", {Value(kF4), f4});
  const std::string help = util::callIfExists("WMG", {Value("KP")}).stringOr("") + ",F4:Utolsó zárás utáni forgalom egyenlegekkel";
  util::callOrSay("BVALASZT", {win, Value::array({Value("Pénztárak egyenlege"), Value(help)}), rows, heads, Value(true)},
                  "A lista ablaka");
  util::callIfExists("SETKEY_R", {Value(kF4), previous});
}

VAB_REGISTER(finance_closing_balances) {
  rt::registerEntryPoint("PTEGYENL", [](rt::Args) { return PTEGYENL(), Value(); }, 0, 0);
  rt::registerFunction("PTFORG", [](rt::Args a) { return PTFORG(a[1], a[2]), Value(); }, 0, 2);
}

}  // namespace vab::finance::closing
