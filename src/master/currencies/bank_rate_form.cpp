// The bank-rate row form and its cross-rate fills through the day's USD row.
#include "master/currencies/bank_rate_form.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/currencies/rate_screen_common.h"
#include "master/currencies/rate_tables.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::currencies {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace screens;

namespace {

constexpr int kAccepted = 3;

// Element n of the caller's aGet (NIL beyond it), and a change of it shown in its entry field.
Value getAt(int n) {
  Value* a = rt::varRef("aGet");
  if (!a || !a->isArray() || static_cast<int>(a->asArray()->size()) < n) return Value();
  return a->asArray()->at(static_cast<size_t>(n));
}
double num(int n) { return getAt(n).numberOr(0); }
void putAt(int n, double v) {
  Value* a = rt::varRef("aGet");
  if (!a || !a->isArray() || static_cast<int>(a->asArray()->size()) < n) return;
  a->asArray()->at(static_cast<size_t>(n)) = Value::number(v);
  callIfExists("GETSET", {Value(n), Value::number(v), Value(true)});
}
bool isUsd(const Value& code) { return rt::upper(rt::alltrim(code.stringOr(""))) == "USD"; }

Value window(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// A field's check sees what is typed in it: the active entry's value goes into its element of
// aGet first (the fills read the whole row from there).
double typed(int n) {
  const Value v = callIfExists("GETVAR");
  if (v.isNumeric()) {
    Value* a = rt::varRef("aGet");
    if (a && a->isArray() && static_cast<int>(a->asArray()->size()) >= n) a->asArray()->at(static_cast<size_t>(n)) = v;
  }
  return num(n);
}

Value notNegative(int n) {
  return lookup::common::check([n] { return typed(n) >= 0; }, "{||GETVAR()>=0}");
}

// Layout 3: one entry per field of the row, as many as the table has (seven at most).
Value layout3(int fields) {
  using lookup::common::check;
  std::vector<Value> f;
  f.push_back(Value::array({Value(1), Value(), Value(), Value(), Value(), Value(), Value(1)}));
  f.push_back(Value::array({Value(2), Value(), check([] { return typed(2) > 0; }, "{||GETVAR()>0}")}));
  f.push_back(Value::array({Value(3), Value(), notNegative(3)}));
  f.push_back(Value::array({Value(4), Value(), notNegative(4)}));
  // An empty middle rate is proposed as the mean of the buying and selling rates on entry.
  f.push_back(Value::array({Value(5), check([] {
                              if (rt::isEmpty(getAt(5))) putAt(5, rt::money::times(rt::money::add(num(3), num(4)), 0.5));
                              return true;
                            }, "{||if(Empty(aGet[5]),aGet[5]:=(aGet[3]+aGet[4])/2,),.T.}"),
                            notNegative(5)}));
  f.push_back(Value::array({Value(6), check([] { return rt::isEmpty(getAt(6)) ? TOLTEK(Value("USD"), getAt(1)) : true; },
                                            "{||if(Empty(aGet[6]),ToltEk('USD',aGet[1]),.T.)}"),
                            check([] {
                              typed(6);
                              return TOLTEK(Value("ZOO"), getAt(1));
                            }, "{||ToltEk('ZOO',aGet[1])}")}));
  f.push_back(Value::array({Value(7), Value(), notNegative(7)}));
  f.resize(static_cast<size_t>(std::clamp(fields, 0, 7)));
  return Value::array(std::move(f));
}

}  // namespace

bool TOLTEK(const Value& step, const Value& code) {
  const Value arfm = descOf("arfm");
  if (arfm.isNil()) return false;
  Value save;
  if (!DBSET(arfm, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  bool result = true;
  if (step.stringOr("") == "USD") {
    if (isUsd(code)) {
      // The USD row's dollar rate is its unit as stored, not as typed.
      putAt(arfmcol::kUsd, w->fieldGet(arfmcol::kEgys).numberOr(0));
    } else if (w->seek(Value("USD"), false) && w->fieldGet(arfmcol::kEgys).numberOr(0) > 0) {
      const double perDollar = w->fieldGet(arfmcol::kKozep).numberOr(0) / w->fieldGet(arfmcol::kEgys).numberOr(0);
      if (perDollar > 0) putAt(arfmcol::kUsd, rt::money::quotient(num(arfmcol::kKozep), perDollar, 5));
    }
  } else if (rt::isEmpty(getAt(arfmcol::kUsd)) && (rt::isEmpty(getAt(arfmcol::kVetel)) || rt::isEmpty(getAt(arfmcol::kElad)))) {
    result = false;
  } else if (isUsd(code)) {
    result = num(arfmcol::kUsd) == num(arfmcol::kEgys);
  } else if (w->seek(Value("USD"), false)) {
    const double unit = num(arfmcol::kEgys);
    if (unit > 0) {
      const double share = num(arfmcol::kUsd) / unit;
      if (rt::isEmpty(getAt(arfmcol::kVetel))) putAt(arfmcol::kVetel, rt::money::times(w->fieldGet(arfmcol::kVetel).numberOr(0), share));
      if (rt::isEmpty(getAt(arfmcol::kElad))) putAt(arfmcol::kElad, rt::money::times(w->fieldGet(arfmcol::kElad).numberOr(0), share));
      if (rt::isEmpty(getAt(arfmcol::kKozep))) putAt(arfmcol::kKozep, rt::money::times(rt::money::add(num(arfmcol::kVetel), num(arfmcol::kElad)), 0.5));
    }
  } else {
    callIfExists("RMESSAGEBOX", {messageWindow(), Value(),
                                 Value("Az adott napra, bankra és \"USD\"-ra nincsen adat !|Kérem előbb azt pótolja !")});
    result = false;
  }
  DBREST(save);
  return result;
}

Value SDBKARB(const Value& descIn, const Value& /*layout*/, const Value& modeIn) {
  VAB_PROC("SDBKARB");
  if (!TableDesc::isDescriptor(descIn)) return Value(false);
  const Value desc = taskView(descIn);
  const int mode = modeIn.isNumeric() ? static_cast<int>(modeIn.numberOr(2)) : 2;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return Value(false);
  rt::PrivateScope scope;
  const Value titles = TableDesc(desc).array().size() >= 2 ? TableDesc(desc).array().at(2) : Value();
  const size_t count = titles.isArray() ? titles.asArray()->size() : static_cast<size_t>(w->fieldCount());
  scope.declare("aGet", Value::array(std::vector<Value>(count)));
  const int oldOrder = w->order();
  if (oldOrder != 1) w->setOrder(1);
  struct OrderBack {
    int area, order;
    ~OrderBack() {
      if (table::WorkArea* a = table::workAreas().area(area); a && order != 1) a->setOrder(order);
    }
  } orderBack{w->number(), oldOrder};
  const Value fields = layout3(w->fieldCount());
  if (w->deleted()) {
    callIfExists("RMESSAGEBOX", {Value(), Value("Nem módosítható !"), Value("Törölt adat, nem módosítható !")});
    return Value(false);
  }
  if (!DB_IO(desc, DBIO_RLOCK)) return Value(false);
  // The currency is shown, not typed, when a row is changed.
  if (!fields.asArray()->items.empty()) fields.asArray()->at(1).asArray()->at(7) = Value(true);
  callIfExists("AGETGEN", {desc, fields, Value(mode)});
  const Value title = Value::array({Value(TableDesc(desc).title() + " " + LMG(2, Value(true))), Value("")});
  const int key = static_cast<int>(
      callIfExists("AGETINP", {desc, window(5, 21, 25, 66), title, fields, Value(mode), Value(), Value(true)}).numberOr(27));
  const bool browse = callIfExists("GETKBROWS").isObject();
  if (key == kAccepted) {
    callIfExists("AGETFELD", {fields, Value(mode)});
    DB_IO(desc, DBIO_COMMIT);
    if (browse) callIfExists("REFRESHBROWSE", {desc, Value::number(w->recNo()), Value(true)});
  } else {
    callIfExists("AGETMEGJR");
  }
  if (browse) callIfExists("REFRESHBROWSE", {desc, Value::number(w->recNo())});
  callIfExists("ABLAKZAR");
  DB_IO(desc, DBIO_UNLOCK);
  return getAt(1);
}

VAB_REGISTER(currencies_bank_rate_form) {
  rt::registerFunction("SDBKARB", [](Args a) { return SDBKARB(a[1], a[2], a[3]); }, 1, 3);
  rt::registerFunction("TOLTEK", [](Args a) { return Value(TOLTEK(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::currencies
