#include "ui/lookup/article_check.h"

#include <map>
#include <mutex>

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/index_key.h"
#include "ui/lookup/lookup_common.h"
#include "ui/msgbox.h"
#include "ui/texts/lang.h"
#include "util/callstack.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

// The article's price chosen for the line: into the line form's values while a form edits the
// line (its record is the form's to write, under the form's lock), else into the line itself.
Value choosePrice(const Value& priceSel, int lineArea) {
  const Value inForm = rt::varExists("aGet") ? Value(true) : Value();
  return callIfExists("ARVALASZT", {priceSel, Value(lineArea), Value(), inForm});
}

// What the previous check of this thread saw: the field's text and its result. A refused text
// confirmed again opens the picker; kept per thread, so one window's refusal does not open the
// picker in another.
struct Memory {
  std::string text;
  bool result = true;
};
std::mutex memoryMutex;
std::map<uint64_t, Memory>& memories() {
  static std::map<uint64_t, Memory> m;
  return m;
}
[[maybe_unused]] const int kMemoryDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(memoryMutex);
  memories().erase(static_cast<uint64_t>(task));
});
Memory memoryOfThread() {
  std::lock_guard lock(memoryMutex);
  return memories()[rt::currentTask().id()];
}
void remember(const std::string& text, bool result) {
  std::lock_guard lock(memoryMutex);
  memories()[rt::currentTask().id()] = Memory{text, result};
}

bool isUpDownPgDn(int key) {
  return key == 65574 || key == 65576 || key == 65570 || key == 5 || key == 24 || key == 3;
}

table::WorkArea* articleArea(const Value& desc) {
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  auto& areas = table::workAreas();
  const int n = areas.areaOf(TableDesc(desc).alias());
  return n > 0 ? areas.area(n) : nullptr;
}

std::string editText(const Value& field) { return entry::GETBUFFER(field).stringOr(""); }

// The sales unit of the article on the article table's current record (0 when it has none).
void noteSalesUnit(table::WorkArea* art) {
  if (!var("lAgMeEll").logicalOr(false) || !art || art->fieldPos("AELADEGYS") == 0) return;
  const Value unit = art->fieldGet("AELADEGYS");
  rt::publics::set("lAgMeEgys", rt::isEmpty(unit) ? Value(0) : unit);
}

void showName(const Value& field, const Value& text) { entry::KODKIFIR(field, DATATOSTR(text)); }


}  // namespace

bool AGKODELL(rt::Args a) {
  VAB_PROC("AGKODELL");
  const Value agtor = a[1], pickList = a[2], priceSel = a[3], supplierField = a[4], display = a[5], vatPos = a[6],
              domestic = a[7];
  auto& areas = table::workAreas();
  const int lineArea = areas.current();
  const int lastKey = static_cast<int>(form::NLASTKEY().numberOr(0));
  rt::PrivateScope scope;
  scope.declare("MakroVar");
  const Value field = entry::XGETACTIVE();
  const Value lineBrowse = callIfExists("GETTBROWS");
  const bool changed = form::objMember(field, "Changed").logicalOr(false);
  if (!changed && isUpDownPgDn(lastKey)) return true;

  const std::string text = editText(field);
  const Memory memory = memoryOfThread();
  bool result = false;
  Value price;
  Value save;
  if (entry::GETOBJURES(field) || (text == memory.text && !memory.result)) {
    if (!DBSET(agtor, save, Value(1))) return false;
    current()->goTop();
    const int art = areas.current();
    rt::assignVar("MakroVar", pickList);
    Value r;
    if (pickList.isBlock()) r = rt::evalBlock(pickList);
    else if (pickList.isString()) r = rt::macroEval(pickList.asString());
    if (r.isArray() && r.asArray()->size() == 3 && r.asArray()->at(3).isLogical() && !r.asArray()->at(3).asLogical()) {
      DBREST(save);
      form::callObj(field, "SetFocus");
      return false;
    }
    if (r.isArray() && !r.asArray()->items.empty()) {
      areas.select(lineArea);
      entry::GETBUFFER(field, r.asArray()->at(1));
      field.asObject()->setMember("cOriginal", Value(editText(field)));
      if (display.logicalOr(false)) {
        showName(field, r.asArray()->size() >= 2 ? r.asArray()->at(2) : Value(""));
        if (!rt::isEmpty(vatPos)) entry::GETSET(vatPos, AFAKERES(vatPos, domestic));
      }
      form::callObj(field, "SetChanged", {Value(editText(field) != text)});
      noteSalesUnit(areas.area(art));
      if (!lineBrowse.isNil() && !rt::isEmpty(lineBrowse)) areas.select(art);
      if (!priceSel.isNil()) price = choosePrice(priceSel, lineArea);
      result = true;
    }
    areas.select(art);
    DBREST(save, Value(true));
  } else {
    if (!DBSET(agtor, save, Value(1))) return false;
    table::WorkArea* art = current();
    result = true;
    if (changed || text != form::objMember(field, "cOriginal").stringOr("")) {
      bool found = art->seek(INDEXCONV(entry::GETOBJCONV(field)), false);
      // Only a value that no article has as its code is taken for a barcode.
      if (!found && var("lVonalkod").logicalOr(false)) {
        const Value code = VONALKOD();
        areas.select(art->number());
        // An unknown barcode gives the empty article key: sought, it would find the first
        // article and take it for the code typed.
        found = !rt::isEmpty(code) && art->seek(INDEXCONV(code), false);
      }
      if (found) {
        if (display.logicalOr(false)) {
          showName(field, art->fieldGet(2));
          if (!rt::isEmpty(vatPos)) entry::GETSET(vatPos, AFAKERES(vatPos, domestic));
        }
        field.asObject()->setMember("cOriginal", Value(editText(field)));
        noteSalesUnit(art);
        if (!priceSel.isNil()) price = choosePrice(priceSel, lineArea);
      } else {
        callIfExists("GET_ERROR", {field, Value(txt("Hibás kód !|", "Kodefehler !|", "Code error !|") +
                                                 txt("Visszatérés után javíthat,|vagy Enterrel táblázatból választhat !",
                                                     "Nach Rückkehr korrigieren,|oder aus Tabelle wählen !",
                                                     "Check after return,|or select from table !"))});
        result = false;
      }
    }
    areas.select(art->number());
    DBREST(save, Value(true));
  }
  remember(editText(field), result);

  if (supplierField.isNumeric()) {
    const Value suppliers = SZALLGYUJT(Value(editText(field)));
    table::WorkArea* line = areas.area(lineArea);
    const int target = static_cast<int>(supplierField.asInt());
    if (rt::isEmpty(display)) {
      const auto& list = suppliers.asArray()->items;
      Value chosen;
      if (list.size() == 1) {
        chosen = list[0];
      } else {
        std::vector<Value> names, flags;
        for (const Value& code : list) {
          names.push_back(Value::array({Value(std::string(rt::utf8Mid(KODKIF(var("partner"), code, Value(2)).stringOr(""), 0, 34)))}));
          flags.push_back(Value(""));
        }
        const Value win = Value::array({Value(7), Value(22), Value(13), Value(58), Value(), Value(true), Value(3), Value(1), Value(-1)});
        const Value n = callIfExists("BOXMENU", {Value::array(names), Value::array(flags), Value("Szállító választás"), Value(1), win, Value(1)});
        callIfExists("MENUZAR", {win});
        // A box left without a choice writes nothing.
        if (n.isNumeric() && n.asInt() >= 1 && static_cast<size_t>(n.asInt()) <= list.size()) chosen = list[static_cast<size_t>(n.asInt() - 1)];
      }
      if (!chosen.isNil() && line) line->fieldPut(target, chosen);
    } else {
      Value osszFt;
      if (line && std::string(rt::alltrim(line->fieldGet(3).stringOr(""))).starts_with("%") && rt::findVar("OsszFt", osszFt))
        entry::GETSET(Value(5), osszFt);
      else if (!rt::isEmpty(price))
        entry::GETSET(Value(5), price);
    }
  }
  if (!rt::isEmpty(display) && !rt::isEmpty(price)) entry::GETSET(Value(5), price);
  if (SZERELT()) result = false;
  return result;
}

Value AFAKERES(const Value& vatPos, const Value& domestic) {
  VAB_PROC("AFAKERES");
  if (rt::isEmpty(vatPos)) return {};
  table::WorkArea* art = articleArea(var("agtor"));
  if (!art) return {};
  Value code = art->fieldGet(6);
  bool home;
  if (domestic.isLogical()) {
    home = domestic.asLogical();
  } else {
    const Value head = var("aFejGet");
    const size_t at = VOLTPROC(Value::array({Value("RTETKARB")}), Value(1)) ? 7 : 6;
    const Value partner = head.isArray() && head.asArray()->size() >= at ? head.asArray()->at(at) : Value();
    home = callIfExists("BELFOLDI", {Value(4), partner}).logicalOr(true);
  }
  if (!home) code = art->fieldPos("AAFAE") > 0 ? art->fieldGet("AAFAE") : Value(" 0");
  // The rates in force at the document's completion date; the code as it stands while that
  // adjustment is not there.
  if (rt::functionExists("AFAELL2006")) return rt::callFunction("AFAELL2006", {code});
  return code;
}

Value VONALKOD() {
  VAB_PROC("VONALKOD");
  const Value field = entry::XGETACTIVE();
  const Value code = VKKERES(entry::GETVAR());
  if (!rt::isEmpty(code)) form::callObj(field, "SetData", {code});
  return code;
}

Value VKKERES(const Value& barcodeIn) {
  VAB_PROC("VKKERES");
  const Value empty = var("A_KULCS");
  Value code = empty;
  auto& areas = table::workAreas();
  const int prev = areas.current();
  const std::string pic = var("cVonKodPic").stringOr("");
  Value barcode = barcodeIn;
  if (barcode.isString() && !pic.starts_with("X")) barcode = Value::number(rt::val(barcode.asString()).value);
  // A text with no digits reads as the barcode 0, which every article without a barcode has:
  // no barcode at all, so it finds no article.
  if (rt::isEmpty(barcode)) {
    say("A vonalkód nem található !");
    return empty;
  }
  if (var("lVanEan").logicalOr(false)) {
    if (DBSELECT(var("ean"), Value(false), Value(2)) && current()->seek(barcode, false)) {
      code = current()->fieldGet(1);
      rt::publics::set("nVKodSzorz", current()->fieldGet(3));
    }
  } else {
    const Value agtor = var("agtor");
    table::WorkArea* art = articleArea(agtor);
    int order = 1;
    if (art) {
      areas.select(art->number());
      order = art->order();
      art->setOrder(3);
    } else if (DBSELECT(agtor, Value(false), Value(3))) {
      art = current();
    }
    if (art) {
      if (barcode.isString() && rt::utf8Length(barcode.asString()) != rt::utf8Length(pic))
        barcode = Value(rt::padr(std::string(rt::utf8Mid(barcode.asString(), 0, rt::utf8Length(pic))), rt::utf8Length(pic)));
      if (art->seek(barcode, false)) {
        const Value own = art->fieldGet("AVONALKOD");
        const bool same = barcode.isString() ? own.stringOr("") == barcode.asString() : own.numberOr(-1) == barcode.numberOr(0);
        if (same) code = art->fieldGet(1);
      }
      art->setOrder(order);
    }
  }
  areas.select(prev);
  if (rt::isEmpty(code)) say("A vonalkód nem található !");
  return code;
}

Value SZALLGYUJT(const Value& article) {
  VAB_PROC("SZALLGYUJT");
  std::vector<Value> list;
  Value save;
  if (DBSET(var("bsztet"), save, Value(2))) {
    table::WorkArea* items = current();
    if (items->seek(article, false)) {
      const std::string want = article.stringOr("");
      for (; !items->eof() && items->fieldGet(3).stringOr("") == want; items->skip()) {
        const Value supplier = KODKIF(var("bszfej"), items->fieldGet(1), Value(5), Value(false));
        bool known = false;
        for (const Value& s : list) known = known || rt::debugString(s) == rt::debugString(supplier);
        if (!known) list.push_back(supplier);
      }
    } else {
      list.push_back(Value(0));
    }
  } else {
    list.push_back(Value(0));
  }
  if (save.isArray()) DBREST(save);
  return Value::array(std::move(list));
}

bool SZERELT() {
  VAB_PROC("SZERELT");
  if (!firmBegins("TUMEDA")) return false;
  const Value stockCode = KODKIF(var("agtor"), entry::GETVAR(), Value(18), Value(false));
  if (stockCode.numberOr(0) <= 8) return false;
  say("A megadott cikkszám nem használható !");
  return true;
}

namespace article_check_detail {
void reset() {
  std::lock_guard lock(memoryMutex);
  memories().clear();
}
}  // namespace article_check_detail

VAB_REGISTER(lookup_article_check) {
  using rt::Args;
  rt::registerFunction("AGKODELL", [](Args a) { return Value(AGKODELL(a)); }, 1, 7);
  rt::registerFunction("AFAKERES", [](Args a) { return AFAKERES(a[1], a[2]); }, 0, 2);
  rt::registerFunction("VONALKOD", [](Args) { return VONALKOD(); }, 0, 0);
  rt::registerFunction("VKKERES", [](Args a) { return VKKERES(a[1]); }, 0, 1);
  rt::registerFunction("SZALLGYUJT", [](Args a) { return SZALLGYUJT(a[1]); }, 0, 1);
  rt::registerFunction("SZERELT", [](Args) { return Value(SZERELT()); }, 0, 0);
}

}  // namespace vab::lookup
