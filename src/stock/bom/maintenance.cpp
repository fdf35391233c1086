// Bill-of-materials maintenance windows and the row form. Both windows browse the bill table in
// product order; a cell takes a component only when it exists, is not the product and does not
// hold the product anywhere in its own bill, and only on a row of the window's own product. When
// a window closes, rows left without a product are deleted where their lock can be had, and
// removed for good only when this task can have the table to itself: another station or window
// that holds the table is never waited for.
#include "stock/bom/maintenance.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/bom/costing.h"
#include "stock/bom/edit_common.h"
#include "stock/bom/rows.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace lookup::common;
using namespace edit;

namespace {

constexpr int kAccepted = 3;

using util::arr;

}  // namespace

namespace {

// The value typed into the active entry field; a cell's VALID runs before the field is written,
// so the record still holds what the cell showed.
Value typedValue() {
  const Value get = callIfExists("XGETACTIVE");
  if (get.isObject()) {
    const Value v = form::callObj(get, "GetData");
    if (!v.isNil()) return v;
  }
  return fieldOfRow(2);
}

// The row's product is the window's, or the row has none yet.
bool ownRow(const Value& nSzam) {
  const Value p = fieldOfRow(1);
  return rt::isEmpty(p) || sameArticle(p, nSzam);
}

struct ColumnParts {
  std::vector<Value> columns, colours, edit;
};

// Columns 1 to 5 of both windows: component, quantity, name, unit, stock in the material
// warehouse. The component and the quantity are edited in the cell on the window's own rows.
ColumnParts firstColumns(const Value& nSzam, double nBeepRakt, bool guardRows) {
  ColumnParts p;
  const Value agtor = var("agtor");
  p.columns = {Value(2), Value(3), arr({agtor, Value(2), Value(2)}), arr({agtor, Value(2), Value(3)}),
               arr({Value(txt("Tel.készl.", "L.st.in A.", "L.st.in A.")), block([nBeepRakt] {
                      const Value q = callIfExists("AKTKESZC", {Value::number(nBeepRakt), fieldOfRow(2), Value(true)});
                      return Value::number(rt::roundHalfAway(q.numberOr(0), 2), 2);
                    }, "{||Round(AKTKESZC(nBeepRakt,FieldGet(2),.T.),2)}"), Value("N")})};
  p.colours = {block([] {
    const Value c = fieldOfRow(2);
    if (!rt::isEmpty(c) && VANBEE(c)) return colourPair(true);
    table::WorkArea* w = current();
    if (w && w->deleted()) return arr({Value(15), Value(8)});
    return colourPair(false);
  }, "{||if(VanBee(FieldGet(2)),{1,2},if(Deleted(),{15,8},{3,4}))}")};
  const Value componentCheck = check([nSzam] {
    if (!ownRow(nSzam)) return false;
    if (!BCIKKELL()) return false;
    if (!NEMKOR(Value(true), nSzam, typedValue())) return false;
    return TTOLT(nSzam);
  }, "{||BCikkEll().and.Nemkor(.T.,nSzam,FieldGet(2)).and. ttolt(nSzam)}");
  // The exploded window lists rows of sub-assemblies too: their quantities belong to another bill.
  const Value quantityCheck = guardRows ? check([nSzam] { return ownRow(nSzam); }, "{||FieldGet(1)==nSzam}") : Value();
  p.edit = {componentCheck, quantityCheck, Value(false), Value(false), Value(false)};
  return p;
}

// A record-number list of a limited browse, NIL when the browse is not limited.
Value browseRecordList() {
  const Value data = callIfExists("GETKBROWSDATA");
  const Value list = form::objMember(data, "cWBFileNev");
  return list.isArray() ? list : Value();
}

// Opens the table of the descriptor exclusively with one try and, when that is had, removes its
// deleted records behind the waiting window. False, with nothing changed, while any other
// handle (another station or another window of this one) has the table open.
bool packWhenAlone(const Value& desc) {
  auto& areas = table::workAreas();
  const int previous = areas.current();
  DB_IO(desc, DBIO_CLOSE);
  const std::string file = FILEPATH(TableDesc(desc).file() + ".DBF");
  if (file.empty()) return false;
  table::OpenSpec spec;
  spec.file = realPath(file);
  spec.alias = TableDesc(desc).alias();
  spec.shared = false;
  const int area = areas.use(spec, areas.freeArea());
  if (area == 0) {
    areas.select(previous);
    return false;
  }
  const bool window = rt::functionExists("ABLAKNYIT");
  if (window) {
    rt::callFunction("ABLAKNYIT", {arr({Value(10), Value(9), Value(15), Value(68), Value(), Value(true), Value(3), Value(1)}), Value(),
                                   Value(), Value(true), Value(21)});
    callIfExists("ABLAKCENTER", {Value(1), Value("Az állományban kijelölt rekordok fizikai törlése folyik.")});
    callIfExists("ABLAKCENTER", {Value(2), Value("Kis türelmet...")});
  }
  if (table::WorkArea* wa = areas.area(area)) {
    wa->setOrder(0);
    PACKKEPT(desc, *wa);
  }
  DB_IO(desc, DBIO_CLOSE);
  if (window) callIfExists("ABLAKZAR");
  areas.select(previous);
  return true;
}

}  // namespace

namespace {

// mayPack: the window opened the table itself; a table its caller browses stays open.
void closeDownBill(const Value& beepul, Value& billSave, bool mayPack) {
  table::WorkArea* w = nullptr;
  bool deleted = false;
  Value area;
  if (DBSELECT(beepul, Value(), Value(1), Value(), &area)) w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (w) {
    // Empty products sort first. A row another station holds (being filled in there) stays.
    for (w->goTop(); !w->eof() && rt::isEmpty(w->fieldGet(1));) {
      const uint32_t rec = w->recNo();
      if (w->dbrlock(rec)) {
        w->deleteRecord();
        deleted = true;
        w->dbrunlock(rec);
      }
      w->skip(1);
    }
    if (deleted) DB_IO(beepul, DBIO_COMMIT);
  }
  if (billSave.isArray()) DBREST(billSave);
  billSave = Value();
  if (deleted && mayPack) packWhenAlone(beepul);
}

// ---- BEEPT_LST, BEEPT_LSTR ------------------------------------------------------------------

struct BillWindow {
  Value nSzam, beepul, agtor, keys, callerBrowse, window;
  Value articleSave, billSave;
  std::string title;
  bool openBefore = false;  // the caller has the bill table open in this task
};

// Places the window, saves the keys and both tables' states. False (everything put back) when
// a table cannot be selected.
bool openBill(BillWindow& b) {
  b.callerBrowse = callIfExists("GETKBROWS");
  b.beepul = var("beepul");
  b.agtor = var("agtor");
  if (!TableDesc::isDescriptor(b.beepul) || !TableDesc::isDescriptor(b.agtor)) return false;
  if (!DBSET(b.agtor, b.articleSave, Value(1))) {
    if (b.articleSave.isArray()) DBREST(b.articleSave);
    return false;
  }
  b.openBefore = table::workAreas().areaOf(TableDesc(b.beepul).alias()) != 0;
  if (!DBSET(b.beepul, b.billSave, Value(1))) {
    if (b.billSave.isArray()) DBREST(b.billSave);
    DBREST(b.articleSave);
    return false;
  }
  b.keys = callIfExists("SAVSETK");
  return true;
}

void closeBill(BillWindow& b) {
  closeDownBill(b.beepul, b.billSave, !b.openBefore);
  callIfExists("RESTSETK", {b.keys});
  if (b.callerBrowse.isObject()) form::callObj(b.callerBrowse, "RefreshCurrent");
  // The article table was made current after the caller's area: its save goes back last.
  if (b.articleSave.isArray()) DBREST(b.articleSave);
}

Value windowPlan(const char* name, bool& stop, const Value& nSzam) {
  int top = 1;
  stop = false;
  if (PROCHIV(Value(name))) {
    top = nestedTop(top);
    if (rt::isEmpty(nSzam)) stop = true;
  }
  return arr({Value(top), Value(3), Value(24), Value(74), Value(), Value(true), Value(3), Value(1)});
}

Value scopeTop(const Value& nSzam) {
  return check([nSzam] {
    table::WorkArea* w = current();
    return !w || w->bof() || articleOrder(w->fieldGet(1), nSzam) < 0;
  }, "{||Bof().or.FieldGet(1)<nSzam}");
}
Value scopeBottom(const Value& nSzam) {
  return check([nSzam] {
    table::WorkArea* w = current();
    return !w || w->eof() || articleOrder(w->fieldGet(1), nSzam) > 0;
  }, "{||Eof().or.FieldGet(1)>nSzam}");
}

Value enterBlock(const Value& nSzam) {
  return block([nSzam] { return Value(BEEPKARB(nSzam, Value(2))); }, "{||BeepKarb(nSzam,2)}");
}

Value deleteBlock(const Value& beepul) {
  return block([beepul] { return callIfExists("RTOROL", {beepul}); }, "{||RTOROL(beepul)}");
}

}  // namespace

Value BEEPT_LST(const Value& nSzam) {
  VAB_PROC("BEEPT_LST");
  bool stop = false;
  BillWindow b;
  b.nSzam = nSzam;
  b.window = windowPlan("BEEPT_LST", stop, nSzam);
  if (stop) return {};
  const std::string help = WMG("K") + ",F3:Új,Enter:Módosít,F9:Töröl";
  const double nBeepRakt = callIfExists("ANYAGRAK").numberOr(2);
  ColumnParts parts = firstColumns(nSzam, nBeepRakt, false);
  parts.columns.push_back(arr({Value("Alapanyag;költség"), block([nSzam] {
    return Value::number(rt::roundHalfAway(AKTANYKTG(nSzam), 2), 2);
  }, "{||Round(AKTANYKTG(nSzam),2)}"), Value("N")}));
  parts.edit.push_back(Value(false));
  if (!openBill(b)) return Value(false);
  setKey(F3, block([nSzam] { return Value(BEEPKARB(nSzam, Value(1))); }, "{||BeepKarb(nSzam,1)}"));
  setKey(F9, deleteBlock(b.beepul));
  {
    DescView view(b.beepul);
    view.setTitle(billTitle(nSzam));
    b.title = TableDesc(b.beepul).title();
    table::WorkArea* w = current();
    w->seek(exactKey(nSzam), true);
    Value columns = arr(parts.columns);
    callIfExists("KODBROWSE", {b.beepul, b.window, arr({Value(b.title), Value(help)}), columns, Value(), Value(), Value(),
                               arr(parts.colours), Value(), scopeTop(nSzam), scopeBottom(nSzam), enterBlock(nSzam), Value(),
                               arr(parts.edit)});
  }
  closeBill(b);
  return {};
}

Value BEEPT_LSTR(const Value& nSzam, const Value& lAlap) {
  VAB_PROC("BEEPT_LSTR");
  bool stop = false;
  BillWindow b;
  b.nSzam = nSzam;
  b.window = windowPlan("BEEPT_LST", stop, nSzam);
  if (stop) return {};
  const std::string help = WMG("K") + ",Enter:Módosít,F9:Töröl";
  const double nBeepRakt = callIfExists("ANYAGRAK").numberOr(2);
  ColumnParts parts = firstColumns(nSzam, nBeepRakt, true);
  if (!openBill(b)) return Value(false);
  table::WorkArea* w = current();
  const int fields = w->fieldCount();

  // Every row below the product, depth first; with lAlap only the leaves.
  std::vector<Value> rows;
  if (w->seek(exactKey(nSzam), false)) rows = collectRows(nSzam, !rt::isEmpty(lAlap));
  const Value aRecno = arr(rows);
  // The footer is the value column's total over the listed rows.
  auto total = std::make_shared<double>(0.0);
  const Value agtor = b.agtor;
  const auto rowValue = [agtor] {
    const Value c = fieldOfRow(2);
    if (rt::isEmpty(c) || VANBEE(c)) return 0.0;
    return rt::money::times(lookup::KODKIF(agtor, c, Value(13), Value(false)).numberOr(0), fieldOfRow(3).numberOr(0));
  };
  const auto sumRows = [rowValue, aRecno, total] {
    *total = 0;
    table::WorkArea* t = current();
    if (!t) return;
    // Each row as the column shows it (two decimals), added in whole hundredths.
    long long units = 0;
    const uint32_t here = t->recNo();
    const bool eofHere = t->eof();
    for (const Value& r : aRecno.asArray()->items) {
      t->goTo(static_cast<uint32_t>(r.numberOr(0)));
      if (!t->eof() && !t->deleted()) units += rt::money::units(rowValue(), 2);
    }
    *total = static_cast<double>(units) / 100;
    t->goTo(eofHere ? t->lastRec() + 1 : here);
  };
  Value sumSpec, footer;
  rt::PrivateScope scope;
  scope.declare("nErtek", Value(0));
  if (fields > 3) {
    parts.columns.emplace_back(4);
    parts.columns.push_back(arr({Value("Alapanyag;költség"), block([rowValue] { return Value::number(rt::roundHalfAway(rowValue(), 2), 2); },
                                                                   "{||if(VanBee(FieldGet(2)),0,KodKif(agtor,FieldGet(2),13,.F.)*FieldGet(3))}"),
                                 Value("N"), Value("999,999.99")}));
    parts.edit.push_back(Value(false));
    parts.edit.push_back(Value(false));
    sumSpec = arr({Value(7)});
    footer = arr({arr({Value(7), blockArgs([sumRows, total](Args a) {
      sumRows();
      rt::assignVar("nErtek", Value::number(*total, 2));
      return footerText({Value::number(*total, 2), a[1]});
    }, "{|oCol|ColSumStr(nErtek,oCol)}")})});
  }
  if (fields > 4) {
    parts.columns.emplace_back(5);
    parts.edit.push_back(Value(false));
  }
  setKey(F9, deleteBlock(b.beepul));
  {
    DescView view(b.beepul);
    view.setTitle(billTitle(nSzam));
    b.title = TableDesc(b.beepul).title();
    Value titleElem = arr({Value(b.title), Value(help)});
    if (!rows.empty()) {
      w->goTo(static_cast<uint32_t>(rows.front().numberOr(0)));
      titleElem = arr({Value(b.title), Value(help), Value(),
                       block([aRecno] { return callIfExists("SETLIMITED", {aRecno}); }, "{||SetLimited(aRecno)}")});
    } else {
      // Nothing to list: the browse starts past the product's rows, where the scope holds none.
      w->seek(exactKey(nSzam), true);
    }
    Value columns = arr(parts.columns);
    std::vector<Value> args{b.beepul, b.window, titleElem, columns, sumSpec, Value(), Value(), arr(parts.colours), Value(),
                            scopeTop(nSzam), scopeBottom(nSzam), enterBlock(nSzam), Value(), arr(parts.edit), Value(), Value(),
                            Value(), Value(), footer};
    if (rt::functionExists("KODBROWSE")) rt::callFunction("KODBROWSE", Args(std::span<Value>(args)));
  }
  closeBill(b);
  return {};
}

// ---- the row form ---------------------------------------------------------------------------

bool BURESREC(const Value& recno) {
  table::WorkArea* w = current();
  if (!w) return false;
  const uint32_t here = w->recNo();
  const bool eofHere = w->eof();
  w->goTo(static_cast<uint32_t>(recno.numberOr(0)));
  const bool empty = !w->eof() && rt::isEmpty(w->fieldGet(2));
  w->goTo(eofHere ? w->lastRec() + 1 : here);
  return empty;
}

bool BCIKKELL() {
  VAB_PROC("BCIKKELL");
  auto& areas = table::workAreas();
  const int previous = areas.current();
  struct Back {
    int area;
    ~Back() { table::workAreas().select(area); }
  } back{previous};
  const Value agtor = var("agtor");
  const Value typed = typedValue();
  if (!TableDesc::isDescriptor(agtor)) return false;
  if (rt::isEmpty(typed)) {
    const Value pick = block([agtor] { return callIfExists("CIKKEDIT", {agtor, Value(0), Value(), Value(true)}); },
                             "{||CikkEdit(agtor,0,,.T.)}");
    return callIfExists("KODELL", {agtor, pick, Value(false)}).logicalOr(false);
  }
  Value save;
  if (!DBSET(agtor, save, Value(1))) {
    if (save.isArray()) DBREST(save);
    return false;
  }
  table::WorkArea* w = current();
  const bool found = w->seek(exactKey(typed), false);
  DBREST(save);
  if (found) return true;
  const std::string answer =
      callIfExists("RMESSAGEBOX", {Value(), Value("Nincs a törzsben !"), Value("Új adatként rögzíti ?"), Value(), Value("IN")})
          .stringOr("");
  if (answer == "I") callIfExists("AGTOR_KARB", {typed, Value(1)});
  return false;
}

bool BEEPKARB(const Value& nSzam, const Value& modeArg, const Value& newProduct) {
  VAB_PROC("BEEPKARB");
  int mode = static_cast<int>(modeArg.numberOr(4));
  if (mode < 1 || mode > 4) mode = 4;
  const bool newOne = !rt::isEmpty(newProduct);
  const Value beepul = var("beepul"), agtor = var("agtor");
  if (!TableDesc::isDescriptor(beepul) || !TableDesc::isDescriptor(agtor)) return false;
  const Value window = arr({Value(8), Value(15), Value(14), Value(63), Value(), Value(true), Value(3), Value(1)});
  rt::PrivateScope scope;
  const Value aGet = Value::array(std::vector<Value>(3));
  scope.declare("aGet", aGet);

  const Value browse = callIfExists("GETKBROWS");
  const Value recList = browse.isObject() ? browseRecordList() : Value();
  // A new product's placeholder is filled in, whatever the call asked for.
  if (!newOne && browse.isObject() && recList.isArray() && recList.asArray()->size() == 1 &&
      BURESREC(recList.asArray()->at(1)))
    mode = 2;

  const Value articleCheck = check([agtor] {
    return callIfExists("KODELLEDIT", {agtor, Value(true), Value(false), Value(true), Value::number(lookup::AGLSTSOR()),
                                       arr({Value(1), Value(2), Value(3), Value(4)})})
        .logicalOr(false);
  }, "{||KodEllEdit(agtor,.T.,.F.,.T.,AgLstSor(),{1,2,3,4})}");
  const Value codeText = arr({agtor, Value(2)});
  std::vector<Value> fields;
  if (newOne) {
    fields = {arr({Value(1), Value(), articleCheck, Value(), codeText})};
  } else {
    // The component must exist and must not close a cycle, as in the cell.
    const Value componentCheck = check([articleCheck, aGet] {
      if (!(*articleCheck.asBlock())().logicalOr(false)) return false;
      return NEMKOR(Value(true), aGet.asArray()->at(1), aGet.asArray()->at(2));
    }, "{||KodEllEdit(agtor,.T.,.F.,.T.,AgLstSor(),{1,2,3,4}).and.Nemkor(.T.,aGet[1],aGet[2])}");
    fields = {arr({Value(1), Value(), Value(), Value(), codeText, Value(), Value(true)}),
              arr({Value(2), Value(), componentCheck, Value(), codeText}),
              arr({Value(3), Value(), check([aGet] { return aGet.asArray()->at(3).numberOr(0) > 0; }, "{||aGet[3]>0}")})};
  }

  Value save;
  if (!DBSET(beepul, save, Value(1))) {
    if (save.isArray()) DBREST(save);
    return false;
  }
  table::WorkArea* w = current();
  bool locked = false;
  if (mode == 2 || mode == 3) {
    if (w->eof() || !DB_IO(beepul, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
    locked = true;
  }
  if (!newOne && w->fieldCount() > 3) {
    fields.push_back(arr({Value(4)}));
    aGet.asArray()->items.resize(4);
  }
  const Value fieldList = arr(fields);
  callIfExists("AGETGEN", {beepul, fieldList, Value(mode)});
  if (mode == 1 && !newOne) aGet.asArray()->at(1) = nSzam;

  const Value actions = var("KarbAkcio");
  const std::string action = actions.isArray() && actions.asArray()->size() >= static_cast<size_t>(mode)
                                 ? actions.asArray()->at(static_cast<size_t>(mode)).stringOr("")
                                 : "";
  const Value keys = callIfExists("SAVSETK");
  const int result = static_cast<int>(callIfExists("AGETINP", {beepul, window, Value("Beépülési jegyzék" + action), fieldList,
                                                               Value(mode), Value(), Value(true)})
                                          .numberOr(27));
  callIfExists("RESTSETK", {keys});

  bool written = false, appended = false;
  if ((mode == 1 || mode == 2) && result == kAccepted) {
    if (mode == 1) appended = DB_IO(beepul, DBIO_APPEND);
    if (locked || appended) {
      callIfExists("AGETFELD", {fieldList, Value(mode)});
      DB_IO(beepul, DBIO_COMMIT);
      written = true;
    }
  }
  if (mode == 3 && callIfExists("MMG", {Value(1)}).logicalOr(false)) {
    w->deleteRecord();
    DB_IO(beepul, DBIO_COMMIT);
    written = true;
  }
  const uint32_t rec = w->recNo();
  if (locked || appended) DB_IO(beepul, DBIO_UNLOCK);
  if (appended && written) {
    if (recList.isArray()) callIfExists("WBADD", {recList, Value(static_cast<int>(rec))});
    if (browse.isObject()) {
      form::callObj(browse, "GoBottom");
      form::callObj(browse, "SetFocus");
    }
  }
  if (!written) callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  if (appended && written) DBREST(save, Value(true));
  else DBREST(save);
  if (mode <= 3) {
    callIfExists("REFRESHBROWSE", {beepul, Value(static_cast<int>(rec)), Value(true)});
    const Value sums = var("aTetSumBlock");
    if (sums.isArray() && browse.isObject()) callIfExists("TFOOTINGFRISS", {browse, sums});
  }
  return written;
}

VAB_REGISTER(stock_bom_maintenance) {
  rt::registerFunction("BEEPT_LST", [](Args a) { return BEEPT_LST(a[1]); }, 1, 1);
  rt::registerFunction("BEEPT_LSTR", [](Args a) { return BEEPT_LSTR(a[1], a[2]); }, 1, 2);
  rt::registerFunction("BEEPKARB", [](Args a) { return Value(BEEPKARB(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("BCIKKELL", [](Args) { return Value(BCIKKELL()); }, 0, 0);
  rt::registerFunction("BURESREC", [](Args a) { return Value(BURESREC(a[1])); }, 1, 1);
}

}  // namespace vab::stock::bom
