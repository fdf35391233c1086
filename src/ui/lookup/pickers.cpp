#include "ui/lookup/pickers.h"

#include <memory>
#include <span>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/code_check.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "ui/lookup/field_rules.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/master_lists.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/callstack.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

Value window8(double top, double left, double bottom, double right, double seventh) {
  return Value::array({Value::number(top), Value::number(left), Value::number(bottom), Value::number(right), Value(),
                       Value(true), Value::number(seventh), Value(1)});
}

// The first colour block of every picker: deleted records highlighted.
Value deletedColour() {
  return block([] {
    table::WorkArea* wa = current();
    return colourPair(wa && wa->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
}

Value noEdit(const Value& columns) {
  std::vector<Value> flags(columns.isArray() ? columns.asArray()->size() : 0);
  for (Value& f : flags) f = Value(false);
  return Value::array(std::move(flags));
}

// A record block for the browse: the record editor runs the form routine on the current row.
Value recordBlock(const char* form, const char* src) {
  return block([form] {
    const Value edit = blockArgs([form](rt::Args a) { return callIfExists(form, {fieldOfRow(1), a[1]}); },
                                 std::string("{|nMode|") + form + "(FieldGet(1),nMode)}");
    return callIfExists("UJREKEDIT", {edit});
  }, src);
}

void closeTable(const char* name) {
  const Value d = var(name);
  if (TableDesc::isDescriptor(d)) DB_IO(d, DBIO_CLOSE);
}

}  // namespace

Value KODEDITABL(const Value& window) {
  if (window.isArray()) return window;
  if (window.isNumeric() && window.asNumber() == 1) return window8(1, 1, 23, 45, 1);
  return window8(2, 1, 22, 78, 1);
}

Value KODEDIT(rt::Args a) {
  VAB_PROC("KODEDIT");
  const Value table = a[1];
  const Value keys = callIfExists("SAVSETK");
  std::vector<Value> colours{deletedColour()};
  const Value window = KODEDITABL(a[4]);
  const bool maintain = a[3].logicalOr(true);
  std::string help = WMG(maintain ? "KVBM" : "KV");
  Value editable = a[6];
  const Value codeField = a[9].isNil() ? Value(1) : a[9];
  const Value order = a[2].isNumeric() ? a[2] : Value(1);
  Value result;
  Value save;
  if (TableDesc::isDescriptor(table) && DBSET(table, save, order)) {
    // The rules look at the table's structure: it is current now.
    if (editable.isNil()) editable = KODELLGEN(table);
    if (!VOLTPROC(Value::array({Value("GKODKERES")}), Value(1))) current()->goTop();
    const Value retField = a[7].isNil() ? Value(2) : a[7];
    // Under the list generator several codes are marked for its criterion.
    const bool marking = VOLTPROC(Value("GENLEV"), Value(1));
    if (marking) {
      if (!current()->cargo.isArray()) current()->cargo = Value::array();
      help += ",+/-";
      colours.push_back(block([] { return colourPair(callIfExists("GLBENNVAN").logicalOr(false)); },
                              "{||IIF(GLBENNVAN(),{1,2},{3,4})}"));
    }
    Value title = Value::array({descTitle(table), Value(help)});
    if (!rt::isEmpty(a[8])) title.asArray()->items.push_back(a[8]);
    result = callIfExists("KODBROWSE", {table, window, title, a[5], Value(), codeField, retField, Value::array(colours),
                                        Value(maintain), Value(), Value(), Value(), Value(), editable});
    if (marking) callIfExists("GLFELDOLG");
  }
  if (save.isArray()) DBREST(save, Value(true));
  callIfExists("RESTSETK", {keys});
  return result;
}

Value CIKKEDIT(rt::Args a) {
  VAB_PROC("CIKKEDIT");
  const Value table = a[1];
  const Value site = a[2];
  const Value partner = a[5];
  const std::string siteHead = txt("Telepi;készlet", "Lagerstand;in A.", "Stock");
  const std::string totalHead = txt("Összes;készlet", "Sum.;Lagerstand", "Sum.;stock");
  const Value keys = callIfExists("SAVSETK");
  Value window = window8(1, 0, 22, 77, 3);
  const std::string qtyPic = var("Sz_MePic").stringOr("9999999.99");

  auto stockColumn = [&](const std::string& head, bool all) {
    Value value = rt::isEmpty(partner)
                      ? block([site, all] { return callIfExists("AKTKESZCCE", {all ? Value(0) : site, fieldOfRow(1), Value(true)}); },
                              all ? "{||AKTKESZCCE(0,ASZAM,.T.)}" : "{||AKTKESZCCE(nTelep,ASZAM,.T.)}")
                      : block([partner] { return callIfExists("AKTKESZP", {partner, fieldOfRow(1), Value(true)}); },
                              "{||AKTKESZP(cPartner,ASZAM,.T.)}");
    return Value::array({Value(head), value, Value("N"), Value(qtyPic)});
  };
  auto gross = [&](int field) {
    return Value::array({Value(txt("Fogy.ár   ", "V.preis   ", "V.preis   ")),
                         block([field] { return callIfExists("BRAR", {Value(field)}); }, "{||BRAR(" + std::to_string(field) + ")}"),
                         Value("N"), Value("999,999.99")});
  };
  auto f = [](int n) { return Value(n); };
  const Value siteStock = stockColumn(siteHead, false), totalStock = stockColumn(totalHead, true);

  const ArticlePickerMarkers m = articlePickerMarkers();
  std::vector<Value> layout{f(1), f(2), f(7), f(3), siteStock, totalStock, f(14), f(15), f(16), f(17), f(6), f(12), f(10), f(9)};
  if (m.gross)
    layout = {f(1), f(2), gross(7), f(7), f(6), f(3), gross(15), f(15), gross(16), f(16), gross(17), f(17), f(5)};
  if (m.unitLayout) {
    // The name one character shorter than the field of the table current at the start.
    table::WorkArea* start = current();
    const size_t width = start ? rt::utf8Length(start->fieldGet(2).stringOr("")) : 0;
    Value heading;
    if (TableDesc::isDescriptor(table) && TableDesc(table).array().size() >= 2)
      if (const Value& titles = TableDesc(table).array().at(2); titles.isArray() && titles.asArray()->size() >= 2)
        heading = titles.asArray()->at(2);
    const Value name = Value::array({heading, block([width] {
                                       return Value(std::string(rt::utf8Mid(fieldOfRow(2).stringOr(""), 0, width ? width - 1 : 0)));
                                     }, "{||Left(ANEV,nSzel)}"),
                                     Value("C")});
    layout = {f(1), name, siteStock, totalStock, f(7), f(3), f(14), f(15), f(16), f(17), f(6), f(5), f(12), f(10), f(9)};
  }
  if (m.noStock || util::logicalIfExists("FOLITPEK", {}, false)) {
    layout = {f(1), f(2), f(7), f(3), f(6)};
    window.asArray()->at(7) = Value(1);
  }

  Value viewBlock;
  const bool view = !a[3].isNil();
  if (view) viewBlock = block([] { return callIfExists("AGTOR_KARB", {fieldOfRow(1), Value(4)}); }, "{||AGTOR_KARB(ASZAM,4)}");
  const bool viewHelp = a[3].logicalOr(false);
  bool maintain = false;
  Value record;
  const bool copy = TableDesc::isDescriptor(table) && rt::upper(TableDesc(table).file()) == "AGTORK";
  if (!copy && !a[4].isNil()) {
    maintain = a[4].logicalOr(false);
    record = recordBlock("AGTOR_KARB", "{||UJREKEDIT({|nMode|AGTOR_KARB(ASZAM,nMode)})}");
  }

  Value result = Value(false);
  Value save;
  if (TableDesc::isDescriptor(table) && DBSET(table, save, Value(AGLSTSOR()))) {
    table::WorkArea* wa = current();
    const std::string codeAndName = DATATOSTR(wa->fieldGet(1)) + wa->fieldGet(2).stringOr("");
    if ((rt::utf8Length(codeAndName) > 55 || m.stockEarly) && layout.size() >= 5) std::swap(layout[2], layout[4]);
    const Value columns = Value::array(layout);
    wa->goTop();
    auto similar = std::make_shared<Value>();
    setKey(F3, block([] { return callIfExists("RAKT_LST", {Value(0), fieldOfRow(1), Value(4)}); }, "{||RAKT_LST(0,ASZAM,4)}"));
    const bool groups = VANARUCSOP();
    if (groups)
      setKey(F7, block([similar, columns] {
        *similar = ACSOPLIST(fieldOfRow(8), columns, Value(true));
        return *similar;
      }, "{||ACSOPLIST(ACSOP,aLayout,.T.)}"));
    setKey(F5, block([] { return callIfExists("AGTOR_KARB", {fieldOfRow(1), Value(4)}); }, "{||AGTOR_KARB(ASZAM,4)}"));
    setKey(F2, block([] {
      BEVALASZT();
      return Value();
    }, "{||BEVALASZT()}"));
    // The filter's two navigation navSlots live as long as the browse.
    auto navSlots = std::make_shared<std::vector<Value>>(4);
    setKey(F9, block([site, navSlots] {
      if (!rt::functionExists("BRKSZLSZUR")) return Value();
      (*navSlots)[0] = site;
      (*navSlots)[1] = block([site] {
        return Value(callIfExists("AKTKESZC", {site, fieldOfRow(1), Value(true)}).numberOr(0) > 0);
      }, "{||AKTKESZC(nTelep,ASZAM,.T.)>0}");
      return rt::callFunction("BRKSZLSZUR", rt::Args{std::span<Value>(*navSlots)});
    }, "{||BRKSZLSZUR(nTelep,bKeszl,@bSkip,@bTop)}"));
    std::string help = WMG(std::string("K") + (viewHelp ? "S" : "V") + (maintain ? "B" : ""));
    if (groups) help += ",F7:Hasonló áruk";
    help += ",F5:" + R_NYELV("Megnéz", "Ansehen", "View", "Videti");
    help += ",F3:" + txt("Készletek", "Lagerstandliste", "Stock list");
    result = callIfExists("KODBROWSE", {table, window, Value::array({descTitle(table), Value(help)}), columns, Value(), Value(1),
                                        Value(2), Value::array({deletedColour()}), Value(maintain), Value(), Value(), viewBlock,
                                        Value(), noEdit(columns), record});
    if (similar->isArray() && !similar->asArray()->items.empty()) result = *similar;
    closeTable("foksz");
    closeTable("deviza");
  }
  if (save.isArray()) DBREST(save, Value(true));
  callIfExists("RESTSETK", {keys});
  return result;
}

Value VEVOEDIT(rt::Args a) {
  VAB_PROC("VEVOEDIT");
  const Value table = a[1];
  const Value colours = Value::array({deletedColour(), block([] { return colourPair(!rt::isEmpty(fieldOfRow(15))); },
                                                             "{||IIF(Empty(FieldGet(15)),{3,4},{1,2})}")});
  const Value record = recordBlock("PARTKARB", "{||UJREKEDIT({|nMode|PARTKARB(FieldGet(1),nMode)})}");
  const Value keys = callIfExists("SAVSETK");
  const bool maintain = a[3].logicalOr(true);
  Value save;
  if (!TableDesc::isDescriptor(table) || !DBSET(table, save, a[2].isNumeric() ? a[2] : Value(1))) {
    if (save.isArray()) DBREST(save);
    callIfExists("RESTSETK", {keys});
    return Value(false);
  }
  current()->goTop();
  setKey(F4, block([] { return callIfExists("PARTFORG", {fieldOfRow(1)}); }, "{||PARTFORG(FieldGet(1))}"));
  setKey(F5, block([] { return callIfExists("PARTKARB", {fieldOfRow(1), Value(4)}); }, "{||PARTKARB(FieldGet(1),4)}"));
  auto navSlots = std::make_shared<std::vector<Value>>(2);
  setKey(F9, block([navSlots] {
    if (!rt::functionExists("BRPARTSZUR")) return Value();
    return rt::callFunction("BRPARTSZUR", rt::Args{std::span<Value>(*navSlots)});
  }, "{||BRPARTSZUR(@bSkip,@bTop)}"));
  const std::string help = WMG(maintain ? "KVBM" : "KV") + ",F4:" + txt("Forgalom", "Umsatz", "Turnover") + ",F5:" +
                           R_NYELV("Megnéz", "Ansehen", "View", "Videti");
  const Value columns = var("PartFoSp");
  const Value result =
      callIfExists("KODBROWSE", {table, window8(2, 0, 24, 79, 3), Value::array({descTitle(table), Value(help)}), columns, Value(),
                                 Value(1), Value(2), colours, Value(maintain), Value(), Value(), Value(), Value(), noEdit(columns),
                                 record});
  for (const char* t : {"orszag", "megye", "kshkod"}) closeTable(t);
  callIfExists("RESTSETK", {keys});
  DBREST(save, Value(true));
  return result;
}

bool KSELL(const Value& table, const Value& order, const Value& window, const Value& columns) {
  VAB_PROC("KSELL");
  const Value picker = block([table, order, window, columns] {
    std::vector<Value> args{table, order, Value(false), window, columns};
    return KODEDIT(rt::Args{std::span<Value>(args)});
  }, "{||KODEDIT(aDBase,nInd,.F.,aAbl,aFld)}");
  std::vector<Value> args{table, picker, Value(true), Value()};
  const bool ok = entry::KODELL(rt::Args{std::span<Value>(args)});
  if (gui::lastKey() != 27)
    if (const Value b = callIfExists("GETKBROWS"); b.isObject()) form::callObj(b, "RefreshAll");
  return ok;
}

void PARKERES(const Value& order) {
  table::WorkArea* wa = current();
  if (!wa || !order.isNumeric() || wa->order() != order.asInt()) return;
  std::vector<Value> args{var("partner"), Value(2), Value(false)};
  const Value r = VEVOEDIT(rt::Args{std::span<Value>(args)});
  // Only a choice is typed: a picker left without one gives an empty result.
  if (gui::lastKey() == 27 || !r.isArray() || r.asArray()->items.empty()) return;
  const std::string code(rt::alltrim(DATATOSTR(r.asArray()->at(1))));
  for (unsigned char c : code) gui::postAppEvent(gui::ev::Keyboard, Value(static_cast<int>(c)));
  gui::postAppEvent(gui::ev::Keyboard, Value(13));
}

void BEVALASZT() {
  if (const Value b = callIfExists("GETKBROWS"); b.isObject()) {
    form::callObj(b, "panHome");
    if (auto c = form::controlOf(b)) gui::postEvent(c, gui::ev::Keyboard, Value(13));
    else gui::postAppEvent(gui::ev::Keyboard, Value(13));
  }
}

void ORDERREST(const Value& order) {
  if (order.isNil()) return;
  if (table::WorkArea* wa = current()) {
    if (order.isNumeric()) wa->setOrder(static_cast<int>(order.asInt()));
    else wa->setOrder(order.stringOr(""));
  }
}

VAB_REGISTER(lookup_pickers) {
  using rt::Args;
  rt::registerFunction("KODEDITABL", [](Args a) { return KODEDITABL(a[1]); }, 0, 1);
  rt::registerFunction("KODEDIT", [](Args a) { return KODEDIT(a); }, 1, 9);
  rt::registerFunction("CIKKEDIT", [](Args a) { return CIKKEDIT(a); }, 1, 5);
  rt::registerFunction("VEVOEDIT", [](Args a) { return VEVOEDIT(a); }, 1, 3);
  rt::registerFunction("KSELL", [](Args a) { return Value(KSELL(a[1], a[2], a[3], a[4])); }, 1, 4);
  rt::registerFunction("PARKERES", [](Args a) { PARKERES(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("BEVALASZT", [](Args) { BEVALASZT(); return Value(); }, 0, 0);
  rt::registerFunction("ORDERREST", [](Args a) { ORDERREST(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("TETELGET", [](Args) { return Value(); }, 0, 0);
  rt::registerFunction("SZAMOL", [](Args) { return Value(); }, 0, 2);
}

}  // namespace vab::lookup
