#include "stock/bom/overview_lists.h"

#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "stock/bom/costing.h"
#include "stock/bom/list_loop.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_rules.h"
#include "util/byname.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::callOrSay;

namespace {

constexpr int kF2 = -1, kF3 = -2, kF4 = -3, kF5 = -4;
constexpr const char* kNoBillFile = "A beépülési jegyzék állomány nem található!";

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value pub(const char* name) { return rt::publics::get(name); }
Value setKey(int key, const Value& b) { return callIfExists("SETKEY_R", {Value(key), b}); }
using rt::text;

// The deleted-records setting switched off for mode 3 while the list is open.
class DeletedShown {
 public:
  explicit DeletedShown(const Value& mode) : on_(mode.numberOr(0) == 3), was_(rt::currentTask().settings.deleted) {
    if (on_) rt::currentTask().settings.deleted = false;
  }
  ~DeletedShown() {
    if (on_) rt::currentTask().settings.deleted = was_;
  }
  DeletedShown(const DeletedShown&) = delete;
  DeletedShown& operator=(const DeletedShown&) = delete;

 private:
  bool on_, was_;
};

// The hot keys F2 to F10 (but F8) are the caller's again however the list ends.
class KeysSaved {
 public:
  KeysSaved() : keys_(callIfExists("SAVSETK")) {}
  ~KeysSaved() { callIfExists("RESTSETK", {keys_}); }
  KeysSaved(const KeysSaved&) = delete;
  KeysSaved& operator=(const KeysSaved&) = delete;

 private:
  Value keys_;
};

bool billFileMissing() {
  if (VANDBFILE("beepul") && TableDesc::isDescriptor(pub("beepul"))) return false;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kNoBillFile)});
  return true;
}

std::string nameHeading() { return byLanguage({"Áru megnevezése", "Bezeichnung", "Description"}); }
std::string stockQtyHeading() { return hungarian() ? "Klt. menny." : "Lagermenge"; }

double rounded(double v) { return rt::roundHalfAway(v, 2); }

double stockOf(double warehouse, const Value& article, bool quantity) {
  const int here = table::workAreas().current();
  const Value v = callIfExists("AKTKESZ", {Value::number(warehouse), article, Value(quantity), Value(!quantity)});
  table::workAreas().select(here);
  return v.numberOr(0);
}

Value helpLine(const std::string& keys) {
  return Value(text(callIfExists("WMG", {Value("K")})) + keys + text(callIfExists("WMG", {Value("8")})));
}

void browse(const Value& desc, const Value& window, const std::string& title, const Value& help, const Value& columns, const Value& colours,
            const Value& enter) {
  const size_t n = columns.isArray() ? columns.asArray()->size() : 0;
  DescView view(desc);  // the list's title in this task only
  view.setTitle(title);
  callIfExists("KODBROWSE", {view.value(), window, arr({Value(title), help}), columns, Value(), Value(), Value(), colours, Value(false),
                             Value(), Value(), enter, Value(table::workAreas().current()), readOnly(n)});
}

}  // namespace

Value bagtorColumns() {
  std::vector<Value> c;
  c.emplace_back(1);
  c.push_back(computedColumn(nameHeading(), [] { return fieldOf(2); }, "{||FieldGet(2)}", "C"));
  c.push_back(computedColumn(stockQtyHeading(), [] { return Value::number(rounded(stockOf(0, fieldOf(1), true)), 2); },
                             "{||Round(AktKesz(0,FieldGet(1),.T.,.F.),2)}", "N"));
  c.push_back(computedColumn(hungarian() ? "Klt. érték" : "Lagerwert", [] { return Value::number(rounded(stockOf(0, fieldOf(1), false)), 2); },
                             "{||Round(AktKesz(0,FieldGet(1),.F.,.T.),2)}", "N"));
  table::WorkArea* wa = nullptr;
  const int area = table::workAreas().areaOf(TableDesc::isDescriptor(pub("agtor")) ? TableDesc(pub("agtor")).alias() : "AGTOR");
  if (area) wa = table::workAreas().area(area);
  for (int f : {3, 8, 4, 5, 6, 9, 10, 11, 12, 13, 14, 7, 15, 16, 17, 18, 19})
    if (!wa || f <= wa->fieldCount()) c.emplace_back(f);
  return arr(std::move(c));
}

Value beepuColumns() {
  return arr({Value(1), computedColumn(nameHeading(), [] { return Value(articleName(fieldOf(1))); }, "{||Left(KodKif(agtor,FieldGet(1),2),25)}", "C"),
              computedColumn("Alapanyag;költség", [] {
                const int here = table::workAreas().current();
                const double cost = AKTANYKTG(fieldOf(1), Value(true));
                table::workAreas().select(here);
                return Value::number(rounded(cost), 2);
              }, "{||Round(AktAnyKtg(FieldGet(1),.T.),2)}", "N"),
              computedColumn("Készíthető", [] { return Value::number(producible(fieldOf(1), true)); },
                             "{||KeszM(.T.,AnyagRak(),FieldGet(1),@ae,1,.T.)[1]}", "N"),
              arr({pub("agtor"), Value(1), Value(3)})});
}

Value beepColumns() {
  std::vector<Value> cols = billColumns(pub("beepul"));
  cols.push_back(computedColumn(stockQtyHeading(), [] { return Value::number(rounded(stockOf(stock::ANYAGRAK(), fieldOf(2), true)), 2); },
                                "{||Round(AktKesz(AnyagRak(),FieldGet(2),.T.,.F.),2)}", "N"));
  // Quiet: a warning box for a zero-quantity row would come up for every painted row.
  cols.push_back(computedColumn("Készíthető", [] { return Value::number(producible(fieldOf(1), true)); },
                                "{||KeszM(.T.,AnyagRak(),FieldGet(1),@ae,1,.T.)[1]}", "N"));
  return Value::array(std::move(cols));
}

void BAGTOR_LST(const Value& mode) {
  VAB_PROC("BAGTOR_LST");
  const Value agtor = pub("agtor");
  if (!TableDesc::isDescriptor(agtor) || billFileMissing()) return;
  if (!DBSELECT(agtor, Value(false), Value(2))) return;
  table::workAreas().currentArea()->goTop();
  const Value columns = bagtorColumns();
  const size_t n = columns.asArray()->size();
  KeysSaved keys;
  auto article = [] { return fieldOf(1); };
  setKey(kF2, codeBlock([article] { return callOrSay("BEEPT_LSTR", {article()}, "A teljes anyaglista"); }, "{||Beept_LstR(FieldGet(1))}"));
  setKey(kF3, codeBlock([article] { return callOrSay("RAKT_LST", {Value(0), article(), Value(4)}, "A készlet lista"); },
                        "{||Rakt_Lst(0,FieldGet(1),4)}"));
  setKey(kF4, codeBlock([article] { return callOrSay("FORGLISTA", {Value(0), article()}, "A forgalmi lista"); }, "{||ForgLista(0,FieldGet(1))}"));
  setKey(kF5, codeBlock([article] { return callOrSay("BEEPT_LSTR", {article(), Value(true)}, "Az alap anyaglista"); },
                        "{||Beept_LstR(FieldGet(1),.T.)}"));
  const Value enter = codeBlock([article] { return callOrSay("BEEPT_LST", {article()}, "A darabjegyzék karbantartása"); }, "{||Beept_Lst(FieldGet(1))}");
  // The window is as tall as the list has columns, whatever the screen's height.
  const int top = 0;
  const Value window = arr({Value(top), Value(0), Value(top + static_cast<int>(n) + 1), Value(78), Value(), Value(true), Value(3), Value(1)});
  const std::string keysText = hungarian() ? ",Enter:Beépülés,F2:Teljes anyaglista,F3:Készlet,F4:Forgalom,F5:Alap anyaglista,"
                                           : ",Enter:Beépülés,F3:Lagerstand,F4:Umsatz,";
  std::vector<Value> colours(n);
  colours[0] = codeBlock([] {
    table::WorkArea* wa = table::workAreas().currentArea();
    return colourPair((wa && wa->deleted()) || hasBill(fieldOf(1)));
  }, "{||if(Deleted().or.VanBee(FieldGet(1)),{1,2},{3,4})}");
  colours[2] = codeBlock([] {
    const int here = table::workAreas().current();
    const bool held = util::logicalIfExists("KSZELL", {}, false);
    table::workAreas().select(here);
    return colourPair(held);
  }, "{||if(KSzEll(),{1,2},{3,4})}");
  DeletedShown shown(mode);
  browse(agtor, window, TableDesc(agtor).title(), helpLine(keysText), columns, arr(std::move(colours)), enter);
}

void BEEPU_LST(const Value& modeArg) {
  VAB_PROC("BEEPU_LST");
  rt::PrivateScope scope;
  scope.declare("ae", arr({Value(0), Value(0)}));
  const Value mode = rt::isEmpty(modeArg) ? Value(4) : modeArg;
  if (billFileMissing()) return;
  const Value beepul = pub("beepul");
  if (!DBSELECT(beepul, Value(false), Value(3))) return;
  table::workAreas().currentArea()->goTop();
  const Value enter = codeBlock([] {
    const Value product = fieldOf(1);
    const double can = producible(product, false);
    return callOrSay("BEEPA_LST", {product, Value::number(can), Value(1)}, "Az értékelt darabjegyzék");
  }, "{||BeepA_Lst(FieldGet(1),KeszM(.T.,AnyagRak(),FieldGet(1),@ae,1)[1],1)}");
  KeysSaved keys;
  setKey(kF3, codeBlock([] { return callOrSay("BEEPKARB", {Value(), Value(1), Value(true)}, "Új termék felvétele"); }, "{||BeepKarb(,1,.T.)}"));
  const std::string action = text(callIfExists("LMG", {Value::number(mode.numberOr(4) - 1)}));
  const Value help = Value(text(callIfExists("WMG", {Value("K")})) + "," + action + ":Enter," + text(callIfExists("WMG", {Value("8")})) +
                           ",F3:Új áru");
  {
    DeletedShown shown(mode);
    browse(beepul, listWindow(78), hungarian() ? "Beépülési jegyzék" : "", help, beepuColumns(), Value(), enter);
  }
  DB_IO(beepul, DBIO_CLOSE);
}

void BEEP_LST(const Value& mode) {
  VAB_PROC("BEEP_LST");
  rt::PrivateScope scope;
  scope.declare("ae", arr({Value(0), Value(0)}));
  // Without the bill table the list says so rather than ending without a word.
  if (billFileMissing()) return;
  const Value beepul = pub("beepul");
  if (!DBSELECT(beepul, Value(false), Value(1))) return;
  table::workAreas().currentArea()->goTop();
  const Value columns = beepColumns();
  std::vector<Value> colours(columns.asArray()->size());
  colours[2] = codeBlock([] {
    table::WorkArea* wa = table::workAreas().currentArea();
    return colourPair((wa && wa->deleted()) || hasBill(fieldOf(2)));
  }, "{||if(Deleted().or.VanBee(FieldGet(2)),{1,2},{3,4})}");
  const Value window = arr({Value(1), Value(3), Value(24), Value(74), Value(), Value(true), Value(3), Value(1)});
  const Value help = Value(text(callIfExists("WMG", {Value("K")})) + "," + text(callIfExists("WMG", {Value("8")})));
  DeletedShown shown(mode);
  browse(beepul, window, TableDesc(beepul).title(), help, columns, arr(std::move(colours)), Value());
}

VAB_REGISTER(stock_bom_overview_lists) {
  rt::registerEntryPoint("BAGTOR_LST", [](Args a) { BAGTOR_LST(a[1]); return Value(); }, 0, 1);
  rt::registerEntryPoint("BEEPU_LST", [](Args a) { BEEPU_LST(a[1]); return Value(); }, 0, 1);
  rt::registerEntryPoint("BEEP_LST", [](Args a) { BEEP_LST(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::stock::bom
