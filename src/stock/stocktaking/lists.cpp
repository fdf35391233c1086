#include "stock/stocktaking/lists.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/keys/keys.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/selection.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF5 = -4, kF8 = -7;
constexpr int kEsc = 27, kAccept = 3;

using util::arr;
Value fn(std::function<Value(Args)> f, std::string src) { return Value(rt::CodeBlock::fromFunction(std::move(f), std::move(src))); }
using vab::say;
Value window() { return arr({Value(1), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)}); }

table::WorkArea* areaOf(int n) { return table::workAreas().area(n); }
int areaNumber(const Value& v) { return static_cast<int>(v.numberOr(0)); }

// The selected count ends however a list ends.
struct Selected {
  bool on = false;
  ~Selected() {
    if (on) LELTARRESET();
  }
};

// The caller's selected area comes back.
struct Back {
  int area = table::workAreas().current();
  ~Back() { table::workAreas().select(area); }
};

// The decimals of the counted-quantity field of the count lines (3 by the dictionary).
int quantityDecimals(table::WorkArea& lines) { return lines.fieldCount() >= 3 ? lines.fieldDef(3).dec : 3; }

// The frozen stock of one warehouse, read in its own area by the stock key.
struct Frozen {
  int area = 0;
  int warehouse = 0;
  int settlementPos = 0, salePos = 0;  // RBESZERZAR, RELADAR when the copy carries them

  table::WorkArea* w() const { return areaOf(area); }
  // The first non-deleted record of the article; false when there is none.
  bool seek(const Value& article) const {
    table::WorkArea* s = w();
    if (!s || rt::isEmpty(article)) return false;
    const int order = s->order();
    s->setOrder(1);
    bool found = s->seek(db::RAKKULCS(Value(warehouse), article), false);
    while (found && s->deleted()) {
      s->skip(1);
      found = !s->eof() && s->fieldGet(1).numberOr(-1) == warehouse && rt::valuesEqual(s->fieldGet(2), article, true);
    }
    s->setOrder(order);
    return found;
  }
  // Opening + in - out of the article's records in the warehouse.
  // The record stays where it was: the list of the frozen stock browses this same area.
  double bookQuantity(const Value& article) const {
    table::WorkArea* s = w();
    if (!s || rt::isEmpty(article)) return 0;
    const uint32_t rec = s->recNo();
    const int order = s->order();
    s->setOrder(1);
    double sum = 0;
    if (s->seek(db::RAKKULCS(Value(warehouse), article), false))
      for (; !s->eof() && s->fieldGet(1).numberOr(-1) == warehouse && rt::valuesEqual(s->fieldGet(2), article, true); s->skip(1))
        if (!s->deleted())
          sum = rt::money::add(sum, rt::money::sub(rt::money::add(s->fieldGet(3).numberOr(0), s->fieldGet(6).numberOr(0)), s->fieldGet(8).numberOr(0)));
    s->setOrder(order);
    s->goTo(rec);
    return sum;
  }
  // The record's value / quantity; 0 when the quantity is 0 or there is no record.
  double averagePrice(const Value& article) const {
    if (!seek(article)) return 0;
    table::WorkArea* s = w();
    const double q = rt::money::sub(rt::money::add(s->fieldGet(3).numberOr(0), s->fieldGet(6).numberOr(0)), s->fieldGet(8).numberOr(0));
    const double v = rt::money::sub(rt::money::add(s->fieldGet(4).numberOr(0), s->fieldGet(7).numberOr(0)), s->fieldGet(9).numberOr(0));
    return q == 0 ? 0 : v / q;
  }
  double field(const Value& article, int pos) const {
    if (pos <= 0 || !seek(article)) return 0;
    return w()->fieldGet(pos).numberOr(0);
  }
};

// A field of the article's record in the article table; 0 when the article is not there.
double articlePrice(int agtorArea, const Value& article, int field) {
  table::WorkArea* a = areaOf(agtorArea);
  if (!a || rt::isEmpty(article)) return 0;
  const int order = a->order();
  a->setOrder(1);
  const bool found = a->seek(article, false);
  const double v = found && a->fieldCount() >= field ? a->fieldGet(field).numberOr(0) : 0;
  a->setOrder(order);
  return v;
}

std::string fieldText(int agtorArea, const Value& article, int field) {
  table::WorkArea* g = areaOf(agtorArea);
  if (!g || rt::isEmpty(article) || field <= 0) return {};
  const int order = g->order();
  g->setOrder(1);
  std::string t = g->seek(article, false) && g->fieldCount() >= field ? g->fieldGet(field).stringOr("") : std::string();
  g->setOrder(order);
  return t;
}

double round(double v, int decimals) { return rt::roundHalfAway(v, decimals); }

// The lines table's current line: article and counted quantity.
Value lineField(int linesArea, int n) {
  table::WorkArea* l = areaOf(linesArea);
  return l && !l->eof() ? l->fieldGet(n) : Value();
}

// The column heading texts of the article table: the short headings, else the field titles.
Value articleHeading(const Value& agtor, int field) {
  if (!TableDesc::isDescriptor(agtor)) return Value("");
  const rt::Array& a = *agtor.asArray();
  for (size_t element : {size_t(3), size_t(2)}) {
    if (a.size() < element || !a.at(static_cast<int64_t>(element)).isArray()) continue;
    const rt::Array& h = *a.at(static_cast<int64_t>(element)).asArray();
    if (h.size() >= static_cast<size_t>(field) && h.at(field).isString()) return h.at(field);
  }
  return Value("");
}

// The goods group the stock-not-counted list is limited to ("" for every group); the window is
// read until Esc or the accept key, and either keeps what was typed.
std::string askGroup() {
  rt::PrivateScope scope;
  scope.declare("cCsop", Value(rt::space(6)));
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  callIfExists("ABLAKNYIT", {arr({Value(10), Value(20), Value(16), Value(60), Value(), Value(true), Value(3), Value(1)}),
                             arr({Value("Készlet leválogatás"), callIfExists("WMG", {Value("K")})})});
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value("Árucsoport")});
  const Value valid = lookup::VANARUCSOP() ? Value(rt::macroBlock("{|| ACsopEll(.T.,.T.)}")) : Value();
  getList.asArray()->items.push_back(callIfExists(
      "GETGEN", {Value(), Value(), Value(), Value(1), Value(12), Value(), valid, util::varBlock("cCsop"), Value("cCsop"), Value("@!")}));
  while (rt::functionExists("READMODALR")) {
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value()}).numberOr(kEsc));
    if (key == kEsc || key == kAccept) break;
  }
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  callIfExists("ABLAKZAR");
  Value g;
  rt::findVar("cCsop", g);
  return std::string(rt::alltrim(g.stringOr("")));
}

}  // namespace

Value RAKAR(const Value& rakFile, const Value& warehouse, const Value& pos) {
  table::WorkArea* here = table::workAreas().currentArea();
  if (!here || here->eof() || here->fieldCount() < 2) return Value(0);
  Frozen f;
  f.area = areaNumber(rakFile);
  f.warehouse = static_cast<int>(warehouse.numberOr(0));
  const int n = static_cast<int>(pos.numberOr(0));
  if (!f.w() || n <= 0 || n > f.w()->fieldCount() || !f.seek(here->fieldGet(2))) return Value(0);
  return f.w()->fieldGet(n);
}

void LELTARLST(const Value& xParam) {
  VAB_PROC("LELTARLST");
  Back back;
  rt::PrivateScope scope;
  const bool branch = !rt::isEmpty(xParam);
  const bool headers = util::logicalIfExists("LVOZOVE", {}, false);
  Value header;
  Selected selected;
  // Without a chosen count there is nothing to list (the choice has said so).
  if (!LELTARSET(Value(branch), &header)) return;
  selected.on = true;
  auto headerAt = [&](size_t n) { return header.isArray() && header.asArray()->size() >= n ? header.asArray()->at(n) : Value(); };
  if (headers && (!header.isArray() || header.asArray()->size() == 0)) return;

  Frozen frozen;
  std::string dateTime;
  if (headers) {
    frozen.warehouse = static_cast<int>(headerAt(2).numberOr(0));
    const Value lfej = rt::publics::get("lfej");
    if (TableDesc::isDescriptor(lfej)) {
      const Value date = lookup::KODKIF(lfej, headerAt(1), Value(3), Value(false));
      const std::string time = lookup::KODKIF(lfej, headerAt(1), Value(7), Value(false)).stringOr("");
      dateTime = "  " + rt::dtoc(date.isDate() ? date.asDate() : rt::Date()) + "  " + std::string(rt::utf8Left(time, 2)) + ":" +
                 std::string(rt::utf8Mid(time, 2, 2));
    }
  } else {
    frozen.warehouse = LELTRAKGET(Value(selectedLinesFile()), Value(branch));
  }
  const Value stockDesc = countStock(), linesDesc = countLines(), agtor = rt::publics::get("agtor");
  Value a;
  if (!DBSELECT(stockDesc, Value(false), Value(1), Value(), &a)) return;
  frozen.area = areaNumber(a);
  frozen.settlementPos = frozen.w()->fieldPos("RBESZERZAR");
  frozen.salePos = frozen.w()->fieldPos("RELADAR");
  a = Value();
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &a)) return;
  const int agtorArea = areaNumber(a);
  a = Value();
  if (!DBSELECT(linesDesc, Value(false), Value(2), Value(), &a)) return;
  const int linesArea = areaNumber(a);
  table::WorkArea* lines = areaOf(linesArea);
  if (headers && lines->lastRec() == 0) {
    if (headerAt(3).stringOr("") != "1") {
      say("A leltár még nincs lezárva !");
      return;
    }
    util::callOrSay("VOZLELTCOPY", {headerAt(1)}, "A leltár átvétele");
    table::workAreas().select(linesArea);
  }
  lines->clearRelations();
  lines->addRelation(agtorArea, "LCIKKSZAM");
  const int dec = quantityDecimals(*lines);
  const bool settlement = util::logicalIfExists("ELSZARAS", {}, false) || util::logicalIfExists("LMEPOV", {}, false);

  auto article = [linesArea] { return lineField(linesArea, 2); };
  auto counted = [linesArea] { return lineField(linesArea, 3).numberOr(0); };
  auto price = [=] { return settlement ? articlePrice(agtorArea, article(), 13) : frozen.averagePrice(article()); };
  const Value book = arr({Value("Gépi;készlet"), fn([=](Args) { return Value::number(round(frozen.bookQuantity(article()), dec), dec); },
                                                    "{||AktKeszC(nRaktar,LCIKKSZAM,.T.)}"),
                          Value("N")});
  const Value difference =
      arr({Value("Menny.;eltérés"),
           fn([=](Args) { return Value::number(round(rt::money::sub(counted(), frozen.bookQuantity(article())), dec), dec); },
              "{||LMENNY-AktKeszC(nRaktar,LCIKKSZAM,.T.)}"),
           Value("N")});
  const Value foundValue = arr({Value("Fellelt;érték"), fn([=](Args) { return Value::number(round(rt::money::times(counted(), price()), 1), 1); },
                                                           "{||Round(LMENNY*nAr,1)}"),
                                Value("N")});
  const Value differenceValue =
      arr({Value("Eltérés;értéke"),
           fn([=](Args) { return Value::number(round(rt::money::sub(counted(), frozen.bookQuantity(article())) * price(), 1), 1); },
              "{||Round((LMENNY-nKeszlet)*nAr,1)}"),
           Value("N")});
  const Value atPurchase =
      arr({Value("Fellelt érték;beszerz.áron"), fn([=](Args) {
             const double p = frozen.settlementPos > 0 ? frozen.field(article(), frozen.settlementPos) : articlePrice(agtorArea, article(), 13);
             return Value::number(round(rt::money::times(counted(), p), 2), 2);
           }, "{||Round(LMENNY*RakAr(nRakFile,nRaktar,nBeszPos),2)}"),
           Value("N")});
  const Value atSale = arr({Value("Fellelt érték;elad.áron"), fn([=](Args) {
                              const double p = frozen.salePos > 0 ? frozen.field(article(), frozen.salePos) : articlePrice(agtorArea, article(), 7);
                              return Value::number(round(rt::money::times(counted(), p), 2), 2);
                            }, "{||Round(LMENNY*RakAr(nRakFile,nRaktar,nEladPos),2)}"),
                           Value("N")});
  Value columns = arr({Value(2), arr({agtor, Value(2), Value(2)}), arr({agtor, Value(2), Value(3)}), Value(3), book, difference, foundValue,
                       differenceValue, atPurchase, atSale});
  Value totals = arr({foundValue, differenceValue, atPurchase, atSale});
  std::vector<Value> marks(10, Value(false));
  marks[3] = Value();
  lines->goTop();

  DescView view(linesDesc);
  // The article check searches the by-article order, in this list's copy only.
  {
    rt::Array& d = *view.value().asArray();
    if (d.size() >= 5 && d.at(5).isArray()) {
      std::vector<Value> spec = d.at(5).asArray()->items;
      if (spec.size() < 5) spec.resize(5);
      spec[4] = fn([](Args) { return Value(util::logicalIfExists("VCIKKSZAM", {Value(false)}, true)); }, "{||VCikkSzam(.F.)}");
      d.at(5) = Value::array(std::move(spec));
    }
  }
  const std::string title = TableDesc(linesDesc).title() + " (" + std::to_string(frozen.warehouse) + ".raktár)" + dateTime;
  view.setTitle(title);
  const Value oldF5 = SETKEY_R(kF5, fn([linesArea](Args) {
    table::workAreas().select(linesArea);
    return util::callOrSay("LELTFELV", {Value(2)}, "A leltár sor módosítása");
  }, "{||LeltFelv(2)}"));
  struct KeyBack {
    Value f5;
    ~KeyBack() { SETKEY_R(kF5, f5); }
  } keyBack{oldF5};
  const std::string help = callIfExists("WMG", {Value("KP")}).stringOr("") + ",F5:Módósít";
  table::workAreas().select(linesArea);
  callIfExists("KODBROWSE", {view.value(), window(), arr({Value(title), Value(help)}), columns, totals, Value(), Value(), Value(),
                             Value(false), Value(), Value(), Value(), Value(), Value::array(std::move(marks))});
  if (table::WorkArea* l = areaOf(linesArea)) l->clearRelations();
}

void LKESZLLST() {
  VAB_PROC("LKESZLLST");
  Back back;
  rt::PrivateScope scope;
  scope.declare("aOrdMezo", Value::array());
  scope.declare("aOrdNev", Value::array());
  Selected selected;
  if (!LELTARSET()) return;
  selected.on = true;
  const std::string group = askGroup();
  const bool uncountedOnly =
      rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Csak a gépi nyilvántartásban készlettel rendelkező,|de fel nem leltározott árukat kéri ?"),
                                             Value(), Value("IN")})
                    .stringOr("")) == "I";
  Frozen frozen;
  frozen.warehouse = LELTRAKGET(Value(selectedLinesFile()));
  const Value agtor = rt::publics::get("agtor"), linesDesc = countLines(), stockDesc = countStock();
  Value a;
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &a)) return;
  const int agtorArea = areaNumber(a);
  a = Value();
  if (!DBSELECT(linesDesc, Value(false), Value(2), Value(), &a)) return;
  const int linesArea = areaNumber(a);
  const int dec = quantityDecimals(*areaOf(linesArea));
  a = Value();
  if (!DBSELECT(stockDesc, Value(false), Value(2), Value(), &a)) return;
  frozen.area = areaNumber(a);
  table::WorkArea* stock = frozen.w();
  stock->goTop();

  // The counted quantity of an article: every line of it that is not deleted.
  auto countedOf = [linesArea](const Value& article, bool* any) {
    table::WorkArea* l = areaOf(linesArea);
    double sum = 0;
    if (any) *any = false;
    if (!l || rt::isEmpty(article) || !l->seek(article, false)) return sum;
    for (; !l->eof() && rt::valuesEqual(l->fieldGet(2), article, true); l->skip(1)) {
      if (l->deleted()) continue;
      if (any) *any = true;
      sum = rt::money::add(sum, l->fieldGet(3).numberOr(0));
    }
    return sum;
  };
  const int stockArea = frozen.area;
  auto stockField = [stockArea](int n) {
    table::WorkArea* s = areaOf(stockArea);
    return s && !s->eof() ? s->fieldGet(n) : Value();
  };
  const int warehouse = frozen.warehouse;
  const int groupField = areaOf(agtorArea)->fieldPos("ACSOP");
  const Value filter = fn([=](Args) {
    table::WorkArea* s = areaOf(stockArea);
    if (!s || s->deleted() || s->fieldGet(1).numberOr(-1) != warehouse) return Value(false);
    const Value article = s->fieldGet(2);
    if (!group.empty() && std::string(rt::alltrim(fieldText(agtorArea, article, groupField))) != group) return Value(false);
    if (uncountedOnly) {
      bool any = false;
      countedOf(article, &any);
      if (any) return Value(false);
    }
    return Value(true);
  }, "{||RAKSZAM==nRaktar .and. !Deleted()}");
  const Value byName = fn([=](Args) { return Value(rt::padr(fieldText(agtorArea, stockField(2), 2), 40)); },
                         "{||KodKif00(nAgtor,RASZAM,2)}");
  const Value byArticle = fn([=](Args) { return stockField(2); }, "{||RASZAM}");
  const bool nameFirst = lookup::AGLSTSOR() == 1;
  const Value keys = nameFirst ? arr({byName, byArticle}) : arr({byArticle, byName});
  rt::assignVar("aOrdNev", nameFirst ? arr({articleHeading(agtor, 2), articleHeading(agtor, 1)})
                                     : arr({articleHeading(agtor, 1), articleHeading(agtor, 2)}));
  rt::assignVar("aOrdMezo", arr({Value(1), Value(2)}));

  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  Value cWork(name);
  table::workAreas().select(stockArea);
  const Value work = WORKGEN(cWork, fn([](Args) { return Value(true); }, "{||.T.}"), filter, keys);
  const int workArea = areaNumber(work);
  struct Gone {
    Value name;
    int area;
    ~Gone() {
      if (area > 0) WORKDEL(name, Value(area));
    }
  } gone{cWork, workArea};
  table::WorkArea* wk = workArea > 0 ? areaOf(workArea) : nullptr;
  if (!wk || wk->lastRec() == 0) {
    if (static_cast<int>(callIfExists("LASTKEY").numberOr(0)) != kEsc) callIfExists("MMG", {Value(2)});
    return;
  }
  Value columns = arr({Value(1), Value(2), arr({agtor, Value(2), Value(2)})});
  Value totals = Value::array();
  if (!uncountedOnly) {
    const Value countedColumn = arr({Value("Fellelt készl."), fn([=](Args) {
                                       return Value::number(round(countedOf(stockField(2), nullptr), dec), dec);
                                     }, "{||LMENNY}"),
                                     Value("N")});
    const Value bookColumn = arr({Value("Készlet"), fn([=](Args) { return Value::number(round(frozen.bookQuantity(stockField(2)), 3), 3); },
                                                      "{||AktKeszC(nRaktar,RASZAM,.T.)}"),
                                  Value("N")});
    const Value valueColumn = arr({Value("Készlet érték;ut.besz.áron"), fn([=](Args) {
                                     return Value::number(round(rt::money::times(frozen.bookQuantity(stockField(2)), articlePrice(agtorArea, stockField(2), 9)), 1), 1);
                                   }, "{||AktKeszC(nRaktar,RASZAM,.T.)*AUBESZAR}"),
                                   Value("N")});
    for (const Value& c : {countedColumn, bookColumn, valueColumn}) {
      columns.asArray()->items.push_back(c);
      totals.asArray()->items.push_back(c);
    }
  }
  DescView view(stockDesc);
  const std::string title =
      TableDesc(stockDesc).title() + " (" + std::to_string(warehouse) + ".raktár)" + (uncountedOnly ? " fel nem leltározott árui" : "");
  view.setTitle(title);
  Value f8 = callIfExists("ORDVALTBLK", {Value(workArea), util::varValue("aOrdNev"), Value()});
  if (!f8.isBlock()) f8 = fn([](Args) { return util::callOrSay("ORDVALTBLK", {}, "A sorrend váltás"); }, "{||ORDVALTBLK()}");
  const Value oldF8 = SETKEY_R(kF8, f8);
  struct KeyBack {
    Value f8;
    ~KeyBack() { SETKEY_R(kF8, f8); }
  } keyBack{oldF8};
  const std::string help = callIfExists("WMG", {Value("KP8")}).stringOr("");
  std::vector<Value> marks(columns.asArray()->size(), Value(false));
  table::workAreas().select(stockArea);
  callIfExists("KODBROWSE", {view.value(), window(), arr({Value(title), Value(help)}), columns, totals, Value(), Value(), Value(),
                             Value(false), Value(), Value(), Value(), Value(workArea), Value::array(std::move(marks))});
}

void LELTAREGY() {
  VAB_PROC("LELTAREGY");
  Back back;
  rt::PrivateScope scope;
  Selected selected;
  if (!LELTARSET()) return;
  selected.on = true;
  const Value linesDesc = countLines();
  Value a;
  // Opened shared first, then locked whole: a peer that has the count open does not stop the
  // merge, only the pack.
  if (!DBSELECT(linesDesc, Value(false), Value(2), Value(), &a)) return;
  if (!DBSELECT(linesDesc, Value(true), Value(2), Value(), &a)) return;
  const int linesArea = areaNumber(a);
  table::WorkArea* w = areaOf(linesArea);
  bool& hide = rt::currentTask().settings.deleted;
  const bool wasHidden = hide;
  struct Shown {
    bool& hide;
    bool was;
    ~Shown() { hide = was; }
  } shown{hide, wasHidden};
  hide = false;

  int deleted = 0;
  bool hiddenBefore = false;
  uint32_t groupRec = 0;
  Value groupArticle;
  double sum = 0;
  bool grew = false;
  auto closeGroup = [&] {
    if (!grew || groupRec == 0) return;
    const uint32_t here = w->recNo();
    w->goTo(groupRec);
    w->fieldPut(3, Value::number(sum, quantityDecimals(*w)));
    w->goTo(here);
  };
  for (w->goTop(); !w->eof(); w->skip(1)) {
    // A line deleted before the merge is no part of any group (one left by a merge that could
    // not pack goes with this one's pack).
    if (w->deleted()) {
      hiddenBefore = true;
      continue;
    }
    const Value article = w->fieldGet(2);
    if (groupRec != 0 && rt::valuesEqual(article, groupArticle, true)) {
      sum = rt::money::add(sum, w->fieldGet(3).numberOr(0));
      w->fieldPut(3, Value::number(0, quantityDecimals(*w)));
      w->deleteRecord();
      ++deleted;
      grew = true;
      continue;
    }
    closeGroup();
    groupRec = w->recNo();
    groupArticle = article;
    sum = w->fieldGet(3).numberOr(0);
    grew = false;
  }
  closeGroup();
  DB_IO(linesDesc, DBIO_COMMIT);
  DB_IO(linesDesc, DBIO_UNLOCK);
  // The clerk is told what the merge did, also when there was nothing to merge.
  const std::string done = deleted == 0 ? std::string("A leltárban nincs ismétlődő tétel, nem volt mit összevonni.")
                                        : "Az ismétlődő tételek összevonva: " + std::to_string(deleted) + " sor beolvadt.";
  if (deleted == 0 && !hiddenBefore) {
    say(done);
    return;
  }
  // The deleted lines go from the file only while nobody else has the count open; otherwise they
  // stay, hidden, until a later merge can pack.
  RunTables run;
  if (!run.takeTable(linesDesc)) {
    say("Az összevont sorok törölve, de a leltár állomány nem tömöríthető, mert más is használja.");
    return;
  }
  a = Value();
  if (!DBSELECT(linesDesc, Value(true), Value(2), Value(), &a)) return;
  if (table::WorkArea* x = areaOf(areaNumber(a)); x && !x->shared()) x->pack();
  say(done);
}

VAB_REGISTER(stock_count_lists) {
  rt::registerEntryPoint("LELTARLST", [](Args a) { LELTARLST(a[1]); return Value(); }, 0, 1);
  rt::registerEntryPoint("LKESZLLST", [](Args) { LKESZLLST(); return Value(); }, 0, 0);
  rt::registerEntryPoint("LELTAREGY", [](Args) { LELTAREGY(); return Value(); }, 0, 0);
  rt::registerFunction("RAKAR", [](Args a) { return RAKAR(a[1], a[2], a[3]); }, 3, 3);
}

}  // namespace vab::stock::count
