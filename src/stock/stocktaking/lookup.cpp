#include "stock/stocktaking/lookup.h"

#include <QApplication>

#include <cmath>
#include <mutex>
#include <string>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "platform/gui/events.h"
#include "platform/gui/taskstate.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr double kHigh = 392, kLow = 261.7;
constexpr int kEnter = 13, kDown = 24;

std::mutex toneMu;
std::function<void(double, double)>& toneHook() {
  static std::function<void(double, double)> hook;
  return hook;
}

bool numericKey() { return var("A_KULCS").isNumeric(); }
Value emptyKey() { return var("A_KULCS"); }

Value activeField() { return callIfExists("XGETACTIVE"); }
Value typedValue() { return callIfExists("GETVAR"); }

// The subscript of the active field; the next field is the one after it.
Value nextField(const Value& field) {
  const Value sub = form::objMember(field, "Subscript");
  const Value first = sub.isArray() && sub.asArray()->size() >= 1 ? sub.asArray()->at(1) : sub;
  return first.isNumeric() ? Value(first.asInt() + 1) : Value();
}

void putField(const Value& field, const Value& v) { form::callObj(field, "SetData", {v}); }
void moveOn(const Value& field) {
  if (field.isObject()) field.asObject()->setMember("exitState", Value(5));
}
void setNext(const Value& field, const Value& quantity) {
  const Value next = nextField(field);
  if (!next.isNil()) callIfExists("GETSET", {next, quantity, Value(true)});
}
void clearLastKey() { gui::guiState(rt::currentTask()).lastKey = 0; }
void clearTypeAhead() {
  while (gui::inkey(-1) != 0) {
  }
}

bool above(const Value& v, double limit) { return v.isNumeric() && v.asNumber() > limit; }

// The 14-position text of a scanned number, without leading blanks.
std::string codeText(const Value& v) { return std::string(rt::alltrim(rt::str(std::floor(v.numberOr(0)), 14, 0))); }

// The grams of a scale label as kilograms: the characters from 7 to the one before the last.
double labelQuantity(const std::string& text) {
  if (text.size() <= 7) return 0;
  return rt::parseNumber(text.substr(6, text.size() - 7)) / 1000;
}

// The article exists with a name.
bool articleNamed(const Value& article) {
  const Value name = callIfExists("KODKIF", {var("agtor"), article, Value(2), Value(false)});
  return !std::string(rt::alltrim(name.stringOr(""))).empty();
}

// A seek key of the type of the index that gets it (a barcode may be kept as text).
Value keyFor(table::WorkArea* wa, int field, const Value& code) {
  const table::FieldDef def = wa->fieldDef(field);
  if (def.type == 'C' && code.isNumeric()) return Value(rt::fixedText(std::floor(code.asNumber()), 0));
  if (def.type == 'N' && code.isString()) return Value::number(rt::parseNumber(code.asString()));
  return code;
}
bool sameCode(const Value& stored, const Value& key) {
  if (stored.isString() && key.isString()) return rt::rtrim(stored.asString()) == rt::rtrim(key.asString());
  if (stored.isNumeric() && key.isNumeric()) return stored.asNumber() == key.asNumber();
  return false;
}

// The article pick list of the checks: the article browse in its sort order.
Value pickBlock(bool withColumns, bool salePrice) {
  return block([withColumns, salePrice] {
    const Value agtor = var("agtor");
    const Value window = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
    Value columns, keys;
    std::string extra;
    if (withColumns) {
      std::vector<Value> cols{Value(1), Value(2), Value(3)};
      if (salePrice)
        cols.push_back(Value::array({Value("Fogy.ár "), block([] { return callIfExists("BrAr1", {Value(7)}); }, "{||BrAr1(7)}")}));
      cols.push_back(Value::array({Value("Készlet"), block([salePrice] {
                                     const Value site = salePrice ? callIfExists("RAKTKODGET") : Value(1);
                                     const double q = callIfExists("AKTKESZ", {site, fieldOfRow(1), Value(true), Value(false)}).numberOr(0);
                                     return Value::number(rt::roundHalfAway(q, 3), 3);
                                   }, salePrice ? "{||Round(AKTKESZ(RAKTKODGET(),ASZAM,.T.,.F.),3)}" : "{||AKTKESZ(1,ASZAM,.T.,.F.)}"),
                                   Value("99,999.999")}));
      columns = Value::array(std::move(cols));
      extra = ",F5:Ean kódok,F6:Hasonló áruk";
      keys = callIfExists("SAVSETK");
      setKey(F5, block([] { return callIfExists("EANDISP", {fieldOfRow(1)}); }, "{||EANDISP(ASZAM)}"));
      setKey(-5, block([] { return callIfExists("ACSOPLIST", {fieldOfRow(8)}); }, "{||ACSOPLIST(ACSOP)}"));
    }
    const Value chosen = callIfExists("KODEDIT", {agtor, callIfExists("AGLSTSOR"), Value(false), window, columns, Value(), Value(),
                                                  extra.empty() ? Value() : Value(extra)});
    if (withColumns) callIfExists("RESTSETK", {keys});
    return chosen;
  }, "{||KODEDIT(agtor,AGLSTSOR(),.F.,{1,1,23,45,,.T.,1,1})}");
}

bool codeCheck(const Value& lEmpty, bool withColumns, bool salePrice) {
  return util::logicalIfExists("KODELL", {var("agtor"), pickBlock(withColumns, salePrice), Value(!rt::isEmpty(lEmpty)), Value(true)},
                               false);
}

}  // namespace

void Tone(double hz, double duration) {
  std::function<void(double, double)> hook;
  {
    std::lock_guard lk(toneMu);
    hook = toneHook();
  }
  if (hook) {
    hook(hz, duration);
    return;
  }
  if (qApp) QApplication::beep();
}

void setToneHook(std::function<void(double, double)> hook) {
  std::lock_guard lk(toneMu);
  toneHook() = std::move(hook);
}

Value VKKERESU1(const Value& xKod) {
  VAB_PROC("VKKERESU1");
  Value result = emptyKey();
  auto& areas = table::workAreas();
  const int here = areas.current();
  rt::publics::set("nVKodSzorz", Value(1));
  if (var("lVanEan").logicalOr(false)) {
    const Value ean = var("ean");
    if (TableDesc::isDescriptor(ean) && DBSELECT(ean, Value(false), Value(2))) {
      table::WorkArea* wa = current();
      const Value key = keyFor(wa, 2, xKod);
      if (wa->seek(key, false) && sameCode(wa->fieldGet(2), key)) {
        result = wa->fieldGet(1);
        rt::publics::set("nVKodSzorz", wa->fieldGet(3));
      }
    }
  }
  if (rt::isEmpty(result)) {
    const Value agtor = var("agtor");
    if (TableDesc::isDescriptor(agtor) && TableDesc(agtor).indexCount() >= 3 && DBSELECT(agtor, Value(false))) {
      table::WorkArea* wa = current();
      const int barcode = wa->fieldPos("AVONALKOD");
      if (barcode > 0) {
        const int order = wa->order();
        wa->setOrder(3);
        const Value key = keyFor(wa, barcode, xKod);
        if (wa->seek(key, false) && sameCode(wa->fieldGet(barcode), key)) result = wa->fieldGet(1);
        wa->setOrder(order);
      }
    }
  }
  areas.select(here);
  // The barcode table may keep article numbers as text: the answer has the article key's type.
  if (numericKey() && result.isString()) result = Value::number(rt::parseNumber(result.asString()));
  return result;
}

Value VKKeresU(const Value& code) {
  VAB_PROC("VKKeresU");
  const Value article = VKKERESU1(code);
  return rt::isEmpty(article) ? Value() : article;
}

Value PluKeres(const Value& plu) {
  VAB_PROC("PluKeres");
  // The scale keeps its items under the article numbers of the weighed goods: the scale item
  // number is the article's number, answered when the article is there with a name.
  const double n = plu.numberOr(0);
  if (!(n > 0) || n != std::floor(n)) return Value();
  const Value article = numericKey() ? Value::number(n) : Value(rt::fixedText(n, 0));
  return articleNamed(article) ? article : Value();
}

bool VONALKODU(const Value& xKod) {
  VAB_PROC("VONALKODU");
  const Value field = activeField();
  Value result = VKKERESU1(xKod);
  if (!rt::isEmpty(result)) {
    putField(field, result);
    if (above(result, 0)) {
      Tone(kHigh, 2);
      moveOn(field);
    }
  } else if (numericKey() ? above(xKod, 9999999999.0) : true) {
    const std::string text = numericKey() ? codeText(xKod) : rt::padl(xKod.stringOr(""), 14);
    const Value article = numericKey() ? Value::number(rt::parseNumber(text.substr(0, std::min<size_t>(6, text.size()))))
                                       : Value(std::string(rt::substr(text, 1, 6)));
    if (articleNamed(article)) {
      result = article;
      setNext(field, Value::number(labelQuantity(text), 3));
    } else {
      result = numericKey() ? Value(0) : emptyKey();
    }
    putField(field, result);
    if (numericKey()) Tone(above(result, 0) ? kHigh : kLow, 2);
    moveOn(field);
  }
  clearTypeAhead();
  return !rt::isEmpty(result);
}

bool VCIKKSZAM(const Value& lEmpty, const Value&) {
  VAB_PROC("VCIKKSZAM");
  const Value v = typedValue();
  const Value field = activeField();
  if (numericKey() && v.isNumeric() && v.asNumber() > 0 && v.asNumber() < 9999) {
    // A quantity typed ahead of the scan: it goes to the quantity, the cursor stays here.
    setNext(field, v);
    putField(field, Value(0));
    return false;
  }
  bool accepted = false;
  if (numericKey() ? above(v, 9999999) : true) accepted = VONALKODU(v);
  if (accepted) return true;
  return codeCheck(lEmpty, true, false);
}

bool VONALKODL(const Value& xKod) {
  VAB_PROC("VONALKODL");
  const Value field = activeField();
  // The codes of this set are resolved by name (an installation may put its own look-ups in
  // their place); without them the clerk is told, and the code resolves to nothing.
  if (!rt::functionExists("VKKeresU")) say("A vonalkód keresés (VKKeresU) ebben a telepítésben nem érhető el !");
  Value result = callIfExists("VKKeresU", {xKod});
  if (!rt::isEmpty(result)) {
    putField(field, result);
    form::callObj(field, "SetChanged", {Value(true)});
    if (above(result, 0)) clearLastKey();
    return true;
  }
  if (above(xKod, 9999999999.0)) {
    const std::string text = codeText(xKod);
    if (!rt::functionExists("PluKeres")) say("A mérlegcímke keresés (PluKeres) ebben a telepítésben nem érhető el !");
    result = callIfExists("PluKeres", {Value::number(rt::parseNumber(std::string(rt::substr(text, 3, 4))))});
    if (!rt::isEmpty(result) && articleNamed(result)) {
      setNext(field, Value::number(labelQuantity(text), 3));
      clearLastKey();
    } else {
      result = Value(0);
    }
  }
  if (result.isNil()) result = Value(0);
  putField(field, result);
  form::callObj(field, "SetChanged", {Value(true)});
  if (result.isNumeric() && result.asNumber() == 0) Tone(kLow, 2);
  return !rt::isEmpty(result);
}

bool VCIKKSZAML(const Value& lEmpty) {
  VAB_PROC("VCIKKSZAML");
  const Value v = typedValue();
  if (above(v, 9999999)) {
    if (!VONALKODL(v)) return false;
    return codeCheck(lEmpty, false, false);
  }
  const int key = gui::lastKey();
  if (key != kEnter && key != kDown) return true;
  return codeCheck(lEmpty, true, true);
}

VAB_REGISTER(stock_count_lookup) {
  rt::registerFunction("VKKERESU1", [](Args a) { return VKKERESU1(a[1]); }, 1, 1);
  // The look-ups that the scanner's count entry and import call by name: the article of a
  // barcode, of a scale item, and the consumer price of the article under the cursor.
  rt::registerFunction("VKKeresU", [](Args a) { return VKKeresU(a[1]); }, 1, 1);
  rt::registerFunction("PluKeres", [](Args a) { return PluKeres(a[1]); }, 1, 1);
  rt::registerFunction("BrAr1", [](Args a) { return Value::number(articles::BRAR(static_cast<int>(a[1].numberOr(7))), 2); }, 0, 1);
  rt::registerFunction("VCIKKSZAML", [](Args a) { return Value(VCIKKSZAML(a[1])); }, 0, 1);
  rt::registerFunction("VONALKODL", [](Args a) { return Value(VONALKODL(a[1])); }, 1, 1);
  rt::registerFunction("VCIKKSZAM", [](Args a) { return Value(VCIKKSZAM(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::stock::count
