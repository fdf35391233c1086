#include "ui/lookup/master_lists.h"

#include <memory>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/types.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/switches.h"
#include "ui/msgbox.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/hungarian.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

Value fullWindow() {
  return Value::array({Value(0), Value(0), Value::number(callIfExists("RMAXROW").numberOr(24)), Value(79), Value(), Value(true),
                       Value(3), Value(1)});
}

// A routine that comes from outside the system, called by name; when it is missing the user is
// told where it was asked for, and the answer is NIL.
Value outsideRoutine(const char* name, std::vector<Value> args) {
  if (rt::functionExists(name)) return rt::callFunction(name, rt::Args{std::span<Value>(args)});
  say((txt("A(z) \"", "Die Funktion \"", "The routine \"") + name +
                    txt("\" ebben a telepítésben nem érhető el.", "\" ist in dieser Installation nicht vorhanden.",
                        "\" is not available in this installation.")));
  return {};
}

Value codeOfRow() { return fieldOfRow(1); }

// What the article and partner lists share: never inside itself, hot keys saved, the active
// entry field of a form given its focus back.
template <class Run>
void listFrame(const char* name, const Value& desc, int order, Run run) {
  if (VOLTPROC(Value::array({Value(name)}), Value(2))) return;
  const Value keys = callIfExists("SAVSETK");
  Value field;
  if (VOLTPROC(Value::array({Value("AGETINP"), Value("GENLEV")}), Value(2))) field = entry::XGETACTIVE();
  Value save;
  if (TableDesc::isDescriptor(desc) && DBSET(desc, save, Value(order))) run();
  if (save.isArray()) DBREST(save);
  callIfExists("RESTSETK", {keys});
  if (field.isObject()) form::callObj(field, "SetFocus");
}

std::string orderTitle(const Value& desc, int n) {
  TableDesc d(desc);
  return n <= d.indexCount() ? d.index(n).title.stringOr("") : std::string();
}


}  // namespace

Value AGLIST() {
  VAB_PROC("AGLIST");
  const Value agtor = var("agtor");
  listFrame("AGLIST", agtor, AGLSTSOR(), [&] {
    const bool hun = var("lHun").logicalOr(false);
    // Stock at this site; the document warehouses' own stock routine when those are limited.
    Value stock;
    if (!rt::isEmpty(callIfExists("BIZRAKT"))) {
      stock = block([] {
        const Value v = outsideRoutine("AktKeszCB", {Value::number(TELEP_KOD()), codeOfRow(), Value(true)});
        return VALTRANSFORM(v.isNumeric() ? v : Value(0), var("Sz_MePic").stringOr("9999999.99"));
      }, "{||VALTRANSFORM(AktKeszCB(TELEP_KOD(),ASZAM,.T.),Sz_MePic)}");
    } else {
      stock = block([] {
        const Value v = callIfExists("AKTKESZC", {Value::number(TELEP_KOD()), codeOfRow(), Value(true)});
        return Value::number(rt::val(rt::str(v.numberOr(0), 10, 2)).value, 2);
      }, "{||VAL(STR(AKTKESZC(TELEP_KOD(),ASZAM,.T.),10,2))}");
    }
    const Value columns = Value::array(
        {Value(1), Value(2), Value::array({Value(hun ? "Akt.menny." : "Akt.Menge "), stock, Value("N")}), Value(7),
         Value::array({Value(std::string(hun ? "Fogy.ár " : "V.preis ") + "I. "),
                       block([] { return callIfExists("BRAR", {Value(7)}); }, "{||BRAR(7)}")}),
         Value(6), Value(3)});
    setKey(F4, block([] { return callIfExists("RAKT_LST", {Value(0), codeOfRow(), Value(4), Value(true)}); },
                     "{||RAKT_LST(0,ASZAM,4,.T.)}"));
    setKey(F7, block([columns] {
      table::WorkArea* wa = current();
      return ACSOPLIST(wa ? wa->fieldGet(8) : Value(), columns);
    }, "{||ACSOPLIST(ACSOP,aFldSpec)}"));
    std::string help = WMG("K8") + "," + LMG(3) + ",F4:Telepi készletek,F7:Hasonló áruk";
    if (util::logicalIfExists("LKATOZE", {}, false) && VANDBFILE("GYARTM")) {
      setKey(F5, block([] { return outsideRoutine("Gyartm", {codeOfRow(), Value(4)}); }, "{||Gyartm(ASZAM,4)}"));
      help += ",F5:Gyártmány lista";
    }
    // The filter's two navigation navSlots live as long as the browse.
    auto navSlots = std::make_shared<std::vector<Value>>(4);
    setKey(F9, block([navSlots] {
      if (!rt::functionExists("BRKSZLSZUR")) return Value();
      (*navSlots)[0] = Value::number(TELEP_KOD());
      (*navSlots)[1] = block([] {
        return Value(callIfExists("AKTKESZC", {Value::number(TELEP_KOD()), codeOfRow(), Value(true)}).numberOr(0) > 0);
      }, "{||AKTKESZC(TELEP_KOD(),ASZAM,.T.)>0}");
      return rt::callFunction("BRKSZLSZUR", rt::Args{std::span<Value>(*navSlots)});
    }, "{||BRKSZLSZUR(TELEP_KOD(),bKeszl,@bSkip,@bTop)}"));
    const Value colours = Value::array(
        {Value(), Value(), block([] { return colourPair(callIfExists("KSZELL").logicalOr(false)); },
                                 "{||IIF(KSZELL(),{1,2},{3,4})}")});
    const Value enter = block([] { return callIfExists("AGTOR_KARB", {codeOfRow(), Value(4)}); }, "{||AGTOR_KARB(ASZAM,4)}");
    std::vector<Value> noEdit(7, Value(false));
    callIfExists("KODBROWSE", {agtor, fullWindow(), Value::array({descTitle(agtor), Value(help)}), columns, Value(), Value(),
                               Value(), colours, Value(false), Value(), Value(), enter, Value(), Value::array(noEdit)});
  });
  return {};
}

Value PTLIST() {
  VAB_PROC("PTLIST");
  const Value partner = var("partner");
  listFrame("PTLIST", partner, 2, [&] {
    const Value columns = var("PartLstSp");
    const Value enter = block([] { return callIfExists("PARTKARB", {codeOfRow(), Value(4)}); }, "{||PARTKARB(PKOD,4)}");
    std::vector<Value> noEdit(columns.isArray() ? columns.asArray()->size() : 0, Value(false));
    callIfExists("KODBROWSE", {partner, fullWindow(), Value::array({descTitle(partner), Value(WMG("K8") + "," + LMG(3))}),
                               columns, Value(), Value(), Value(), Value(), Value(false), Value(), Value(), enter, Value(),
                               Value::array(noEdit)});
  });
  return {};
}

Value ACSOPLIST(const Value& cCsop, const Value& aFldSpec, const Value& lFromPicker, const Value& xSum) {
  VAB_PROC("ACSOPLIST");
  const Value oldF3 = keyOf(F3), oldF5 = keyOf(F5);
  const Value keys = callIfExists("SAVSETK");
  std::string work = rt::clock::timeString();
  std::erase(work, ':');
  Value win = fullWindow();
  const Value top = callIfExists("GETABLAK");
  std::string help = WMG("K8");
  rt::PrivateScope scope;
  // PRIVATE navSlots move as callees declare theirs: the name is written, never a reference kept.
  scope.declare("aOrdNev", Value::array());
  const Value agtor = var("agtor");
  if (!TableDesc::isDescriptor(agtor)) return {};
  const std::string agtorAlias = rt::upper(TableDesc(agtor).alias());

  uint32_t startRec = 0;
  if (table::WorkArea* wa = current(); wa && rt::upper(wa->alias()) == agtorAlias) startRec = wa->recNo();
  Value save;
  if (!DBSET(agtor, save, Value(AGLSTSOR()))) {
    DBREST(save);
    callIfExists("RESTSETK", {keys});
    return {};
  }
  table::WorkArea* art = current();
  const int articleArea = art->number();
  const int listOrder = art->order();
  const bool fofado = util::logicalIfExists("FOFADO", {}, false);

  // The scan: the group's stretch of the goods-group order when there is one, else every article.
  Value whileBlock = block([] { return Value(true); }, "{||.T.}");
  if (!fofado) {
    int groupOrder = 0;
    TableDesc d(agtor);
    for (int i = 1; i <= d.indexCount() && !groupOrder; ++i)
      if (rt::upper(d.index(i).name) == "AGTOR_CS") groupOrder = i;
    if (groupOrder && groupOrder <= art->orderCount()) {
      art->setOrder(groupOrder);
      if (art->seek(cCsop, false))
        whileBlock = block([cCsop] {
          table::WorkArea* wa = current();
          return Value(wa && wa->fieldGet(8).stringOr("") <= cCsop.stringOr(""));
        }, "{||ACSOP<=cCsop}");
    } else {
      art->goTop();
    }
  }

  const bool barcode = art->fieldPos("AVONALKOD") > 0;
  Value codeKey = block([] { return codeOfRow(); }, "{||ASZAM}");
  Value nameKey = block([] {
    table::WorkArea* wa = current();
    return Value(HUPPER(rt::utf8Mid(wa ? wa->fieldGet(2).stringOr("") : std::string(), 0, 25)));
  }, "{||Hupper(Left(ANEV,25))}");
  std::vector<Value> keyBlocks{codeKey, nameKey};
  std::vector<Value> names{Value(orderTitle(agtor, 1)), Value(orderTitle(agtor, 2))};
  if (AGLSTSOR() == 2) {
    std::swap(keyBlocks[0], keyBlocks[1]);
    std::swap(names[0], names[1]);
  }
  if (barcode) {
    keyBlocks.push_back(block([] {
      table::WorkArea* wa = current();
      return wa ? wa->fieldGet("AVONALKOD") : Value();
    }, "{||AVONALKOD}"));
    names.push_back(Value("Vonalkód"));
  }
  rt::assignVar("aOrdNev", Value::array(names));

  Value area;
  int groupArea = 0;
  if (fofado) {
    const Value pick = ACSOPSEL(cCsop);
    if (pick.isNil()) {
      table::workAreas().select(articleArea);
      DBREST(save, Value(true));
      callIfExists("RESTSETK", {keys});
      return {};
    }
    outsideRoutine("ACsopISet", {pick});
    const Value acsopind = var("acsopind");
    Value nArea;
    if (TableDesc::isDescriptor(acsopind) && DBSELECT(acsopind, Value(false), Value(2), {}, &nArea)) {
      area = nArea;
      groupArea = static_cast<int>(nArea.numberOr(0));
      current()->goTop();
      rt::assignVar("aOrdNev", Value::array({Value(orderTitle(acsopind, 1)), Value(orderTitle(acsopind, 2))}));
    }
    table::workAreas().select(articleArea);
  } else {
    const Value forBlock = block([cCsop] {
      table::WorkArea* wa = current();
      if (!wa) return Value(false);
      return Value(wa->fieldGet(8).stringOr("") == cCsop.stringOr("") &&
                   !rt::utf8Mid(wa->fieldGet(2).stringOr(""), 0, 1).starts_with("_"));
    }, "{||ACSOP==cCsop .AND. Left(ANEV,1)<>'_'}");
    area = callIfExists("WORKGEN", {Value(work), whileBlock, forBlock, Value::array(keyBlocks)});
  }

  Value result;
  bool wrote = false;
  table::WorkArea* list = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asInt())) : nullptr;
  if (!list || list->lastRec() == 0) {
    callIfExists("MMG", {Value(2)});
  } else {
    if (top.isArray() && top.asArray()->size() >= 4) {
      win.asArray()->at(3) = Value::number(top.asArray()->at(3).numberOr(0) - 2);
      win.asArray()->at(4) = Value::number(top.asArray()->at(4).numberOr(0) - 2);
    }
    Value enter;
    if (rt::isEmpty(lFromPicker)) {
      enter = block([] { return callIfExists("AGTOR_KARB", {codeOfRow(), Value(4)}); }, "{||AGTOR_KARB(ASZAM,4)}");
      help += "," + LMG(3);
    } else {
      if (oldF5.isBlock()) {
        setKey(F5, oldF5);
        help += ",F5:Megtekint";
      }
      if (oldF3.isBlock()) {
        setKey(F3, oldF3);
        help += ",F3:Készletek";
      }
    }
    const Value oldF8 = setKey(F8, callIfExists("ORDVALTBLK", {area, var("aOrdNev")}));
    const DescView view(agtor);  // the group's title in this task only
    Value& title = view.head().at(2);
    title = Value(title.stringOr("") + " " + std::string(rt::alltrim(cCsop.stringOr(""))) + " árucsoport");
    const size_t columns = aFldSpec.isArray() ? aFldSpec.asArray()->size() : 0;
    result = callIfExists("KODBROWSE", {view.value(), win, Value::array({title, Value(help)}), aFldSpec, xSum, Value(1), Value(2),
                                        Value(), Value(false), Value(), Value(), enter, area,
                                        Value::array(std::vector<Value>(columns, Value(false)))});
    setKey(F8, oldF8);

    // Under the article picker the chosen code goes into the picker's entry field, which the
    // picker then accepts; only when the field, its value and the code are of one type.
    if (VOLTPROC(Value::array({Value("CIKKEDIT")}), Value(2)) && result.isArray() && !result.asArray()->items.empty() &&
        !rt::isEmpty(result.asArray()->at(1))) {
      const Value field = entry::XGETACTIVE();
      table::WorkArea* a = table::workAreas().area(articleArea);
      if (field.isObject() && a) {
        const Value code = result.asArray()->at(1);
        const Value now = form::callObj(field, "GetData");
        if (a->fieldGet(1).type() == now.type() && now.type() == code.type()) {
          form::callObj(field, "SetData", {code});
          wrote = true;
          if (auto browse = form::controlOf(callIfExists("GETKBROWS")))
            gui::postEvent(browse, gui::ev::Keyboard, Value(13));
        }
      }
    }
  }

  table::workAreas().select(articleArea);
  current()->setOrder(listOrder);
  DBREST(save, Value(true));
  callIfExists("RESTSETK", {keys});
  if (!wrote && startRec)
    if (table::WorkArea* a = table::workAreas().area(articleArea)) a->goTo(startRec);
  if (fofado) {
    if (groupArea) table::workAreas().close(groupArea);
  } else if (!area.isNil()) {
    callIfExists("WORKDEL", {Value(work), area});
  }
  return result;
}

Value ACSOPSEL(const Value& cCsop) {
  VAB_PROC("ACSOPSEL");
  const Value arucsop = var("arucsop");
  Value save;
  Value chosen;
  if (TableDesc::isDescriptor(arucsop) && DBSET(arucsop, save, Value(1))) {
    table::WorkArea* wa = current();
    wa->goTop();
    if (wa->order() > 0) wa->seek(cCsop, false);
    const Value r = callIfExists(
        "KODBROWSE", {arucsop, Value::array({Value(3), Value(10), Value(20), Value(75), Value(), Value(true), Value(3), Value(1)}),
                      Value::array({descTitle(arucsop), Value(WMG("KV"))}), Value::array({Value(1), Value(2)}), Value(),
                      Value(1), Value(2), Value(), Value(false), Value(), Value(), Value(), Value(),
                      Value::array({Value(false), Value(false)})});
    if (r.isArray() && !r.asArray()->items.empty()) chosen = r.asArray()->at(1);
  }
  if (save.isArray()) DBREST(save);
  return chosen;
}

VAB_REGISTER(lookup_master_lists) {
  using rt::Args;
  rt::registerFunction("AGLIST", [](Args) { return AGLIST(); }, 0, 0);
  rt::registerFunction("PTLIST", [](Args) { return PTLIST(); }, 0, 0);
  rt::registerFunction("ACSOPLIST", [](Args a) { return ACSOPLIST(a[1], a[2], a[3], a[4]); }, 0, 4);
  rt::registerFunction("ACSOPSEL", [](Args a) { return ACSOPSEL(a[1]); }, 0, 1);
}

}  // namespace vab::lookup
