#include "ui/lookup/advance_checks.h"

#include "platform/rt/arrays.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/msgbox.h"
#include "ui/texts/keyhelp.h"
#include "util/workarea_save.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

const char* kNoAdvance = "Az adott vásárlónak nincs előleg számlája";

using rt::text;

// Codes compare as values of their own type: a customer code may be numeric.
bool sameCode(const Value& a, const Value& b) { return a.type() == b.type() && rt::valuesEqual(a, b, true); }

// The work table of the pick list goes on every way out.
struct WorkTable {
  std::string name;
  Value area;
  ~WorkTable() {
    if (!area.isNil()) callIfExists("WORKDEL", {Value(name), area});
  }
};

}  // namespace

bool ELOLEGELL() {
  VAB_PROC("ELOLEGELL");
  bool result = true;
  const Value field = entry::XGETACTIVE();
  auto& areas = table::workAreas();
  const int prev = areas.current();
  const Value szlafej = var("szlafej");
  if (!field.isObject()) return true;
  const Value value = form::callObj(field, "GetData");
  if (rt::isEmpty(value) || !form::objMember(field, "changed").logicalOr(false) || !text(value).starts_with("E:")) return true;
  if (!TableDesc::isDescriptor(szlafej)) return true;
  int headArea = areas.areaOf(TableDesc(szlafej).alias());
  if (headArea <= 0) {
    Value a;
    if (!DBSELECT(szlafej, Value(false), Value(1), Value(), &a)) return true;
    headArea = static_cast<int>(a.numberOr(0));
  }
  areas.select(headArea);
  table::WorkArea* head = current();
  const uint32_t rec = head->recNo();
  const int order = head->order();
  const std::string number = std::string(rt::utf8Mid(text(value), 2));
  Value aGet = var("aGet");
  const Value customer = aGet.isArray() && aGet.asArray()->size() >= 5 ? aGet.asArray()->at(5) : Value();
  auto sameCustomer = [&]() { return sameCode(current()->fieldGet(5), customer); };

  if (rt::alltrim(number).empty()) {
    head->setOrder(3);
    if (!head->seek(customer, false)) {
      say(kNoAdvance);
      result = false;
    } else {
      const Value kept = aGet.isArray() ? Value(rt::aclone(*aGet.asArray())) : aGet;
      const Value oldF5 = setKey(F5, block([] { return callIfExists("SZAMLAKARB", {fieldOfRow(1), Value(4)}); },
                                           "{||SZAMLAKARB(FieldGet(1),4)}"));
      WorkTable work;
      work.name = rt::clock::timeString();
      std::erase(work.name, ':');
      const Value whileBlock = block([sameCustomer] { return Value(sameCustomer()); }, "{||FieldGet(5)==cVevo}");
      const Value forBlock = block([] {
        const std::string ref = text(fieldOfRow(7));
        return Value(ELOSZLA() && !ref.starts_with("Felh") && !ref.starts_with("Jóvá"));
      }, "{||EloSzla() .AND. !Left(FieldGet(7),4)$'Felh,Jóvá'}");
      work.area = callIfExists("WORKGEN", {Value(work.name), whileBlock, forBlock});
      table::WorkArea* list = work.area.isNumeric() ? areas.area(static_cast<int>(work.area.asInt())) : nullptr;
      Value chosen;
      if (!list || list->lastRec() == 0) {
        say(kNoAdvance);
        result = false;
      } else {
        const Value columns = Value::array({Value(1), Value(2), Value(3), Value(12), Value(7), Value(18)});
        const Value partner = var("partner");
        const std::string name =
            TableDesc::isDescriptor(partner) ? KODKIF(partner, customer, Value(3), Value(false)).stringOr("") : std::string();
        const std::string title = std::string(rt::rtrim(name)) + " vevő számlái";
        areas.select(headArea);
        chosen = callIfExists(
            "KODBROWSE", {szlafej, Value::array({Value(3), Value(10), Value(20), Value(75), Value(), Value(true), Value(3), Value(1)}),
                          Value::array({Value(title), Value(WMG("KV") + ",F5:Megtekint")}), columns, Value(), Value(1), Value(2),
                          Value(), Value(false), Value(), Value(), Value(), work.area,
                          Value::array(std::vector<Value>(6, Value(false)))});
      }
      rt::assignVar("aGet", kept);
      aGet = kept;
      setKey(F5, oldF5);
      if (chosen.isArray() && !chosen.asArray()->items.empty()) {
        const size_t width = aGet.isArray() && aGet.asArray()->size() >= 7 ? rt::utf8Length(text(aGet.asArray()->at(7))) : 0;
        entry::GETSET(Value(7), Value(rt::padr("E:" + text(chosen.asArray()->at(1)), width)));
      } else if (result) {
        result = false;
      }
    }
  } else {
    std::string wanted = rt::padr(number, rt::utf8Length(text(head->fieldGet(1))));
    if (!wanted.empty() && wanted.back() == ',') std::replace(wanted.begin(), wanted.end(), ',', ' ');
    result = head->seek(Value(wanted), false);
    if (!result) {
      say("A hivatkozott számlaszám nem található !");
    } else if (!sameCustomer() || !ELOSZLA()) {
      say("A számlaszám nem a hivatkozott ügyfél előlegszámlája !");
      result = false;
    }
  }
  areas.select(headArea);
  head->setOrder(order);
  head->goTo(rec);
  areas.select(prev);
  return result;
}

bool ELOSZLA() {
  VAB_PROC("ELOSZLA");
  const Value number = fieldOfRow(1);
  bool result = false;
  Value save;
  if (DBSET(var("szlatet"), save, Value(1))) {
    table::WorkArea* lines = current();
    if (lines->seek(number, false))
      for (; !lines->eof() && sameCode(lines->fieldGet(1), number) && !result; lines->skip())
        result = util::logicalIfExists("ELOLEGKOD", {lines->fieldGet(3)}, false) &&
                 lines->fieldGet(4).numberOr(0) * lines->fieldGet(5).numberOr(0) > 0;
  }
  if (save.isArray()) DBREST(save);
  return result;
}

double ELOSZKERES() {
  VAB_PROC("ELOSZKERES");
  auto& areas = table::workAreas();
  const int prev = areas.current();
  double result = 0;
  table::WorkArea* head = current();
  const Value szlafej = var("szlafej");
  if ((!head || rt::upper(head->alias()) != "SZLAFEJ") && TableDesc::isDescriptor(szlafej)) {
    const int n = areas.areaOf(TableDesc(szlafej).file());
    head = n > 0 ? areas.area(n) : nullptr;
    if (head) areas.select(n);
  }
  if (head && head->fieldPos("VRENDSZAM") > 0) {
    const std::string ref = text(head->fieldGet("VRENDSZAM"));
    if (ref.starts_with("E:")) result = callIfExists("ELOSZOSSZ", {Value(ref)}).numberOr(0);
  }
  areas.select(prev);
  return result;
}

bool JOVAIRT(const Value& number, const Value& key, Value* mark) {
  VAB_PROC("JOVAIRT");
  table::WorkArea* wa = current();
  if (!wa) return false;
  const uint32_t rec = wa->recNo();
  const int order = wa->order();
  wa->setOrder(3);
  wa->goTo(rec);
  std::string m;
  bool result = false;
  const std::string doc = text(number);
  const std::string docTrim(rt::rtrim(doc));
  for (; !wa->eof() && sameCode(wa->fieldGet(5), key); wa->skip()) {
    if (wa->deleted()) continue;
    const std::string ref = text(wa->fieldGet(17));
    const bool refers = std::string(rt::utf8Mid(ref, 2)).starts_with(doc) || ref.find(docTrim + " sz.") != std::string::npos;
    if (!refers) continue;
    result = true;
    const std::string up = rt::upper(ref);
    if (up.find("HELYESB") != std::string::npos || ref.starts_with("H:")) m = "! Helyesb.!";
    if (up.find("SZTORN") != std::string::npos || ref.starts_with("S:")) m = "! Jóváírt !";
    break;
  }
  wa->setOrder(order);
  wa->goTo(rec);
  if (mark) {
    const Value own = wa->fieldGet(7);
    *mark = m.empty() ? own : Value(rt::padr(m, rt::utf8Length(text(own))));
  }
  return result;
}

VAB_REGISTER(lookup_advance_checks) {
  using rt::Args;
  rt::registerFunction("ELOLEGELL", [](Args) { return Value(ELOLEGELL()); }, 0, 0);
  rt::registerFunction("ELOSZLA", [](Args) { return Value(ELOSZLA()); }, 0, 0);
  rt::registerFunction("ELOSZKERES", [](Args) { return Value::number(ELOSZKERES()); }, 0, 0);
  rt::registerFunction("JOVAIRT", [](Args a) {
    Value mark;
    const bool r = JOVAIRT(a[1], a[2], &mark);
    if (a.count() >= 3) a.ref(3) = mark;
    return Value(r);
  }, 0, 3);
}

}  // namespace vab::lookup
