#include "stock/lots/dispositions/lists.h"

#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/clock.h"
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
#include "stock/lots/dispositions/choice.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::stock::dispo {

using rt::Args;
using rt::Value;

namespace {

constexpr int kF5 = -4, kF8 = -7;

using util::arr;
Value fn(std::function<Value(Args)> f, std::string src) { return Value(rt::CodeBlock::fromFunction(std::move(f), std::move(src))); }
bool hun() { return rt::publics::get("lHun").logicalOr(true); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : rt::str(v.numberOr(0), 12, 0))); }

Value field(int area, int n) {
  table::WorkArea* w = table::workAreas().area(area);
  return w && !w->eof() ? w->fieldGet(n) : Value();
}

Value colour() {
  const std::string c = rt::publics::get("ABLAKSZIN").stringOr("") + rt::publics::get("KODKIEGSZN").stringOr("");
  return c.empty() ? Value() : Value(c);
}

int maxRow() { return static_cast<int>(util::callIfExists("RMAXROW").numberOr(24)); }

Value noEdit(const Value& columns) {
  return Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
}

// The work area and the selected area of the caller come back however a list ends.
struct Back {
  int area;
  ~Back() { table::workAreas().select(area); }
};

}  // namespace

void DISPFORGNINCS() {
  util::callIfExists("RMESSAGEBOX", {Value(), Value("Nincs adat !"), Value("Az adott cikkhez nem tartozik diszpozíciós forgalmi adat !")});
}

void DISPOKESZL(const Value& cCikk, const Value& nBsz, const Value& nTet) {
  VAB_PROC("DISPOKESZL");
  auto& areas = table::workAreas();
  Back back{areas.current()};
  rt::PrivateScope scope;
  const Value beszall = util::varValue("beszall");
  if (!TableDesc::isDescriptor(beszall)) {
    DISPFORGNINCS();
    return;
  }
  const bool byArticle = !rt::isEmpty(cCikk);
  const std::string article = cCikk.stringOr("");
  std::string title;
  Value seekKey;
  int order = 2;
  if (byArticle) {
    order = 4;
    seekKey = Value(article);
    const std::string name = trimmed(lookup::KODKIF(util::varValue("agtor"), cCikk, Value(2), Value(false)));
    title = std::string(rt::alltrim(article)) + " " + name + " diszpozíciói";
  } else {
    seekKey = db::BSZT(nBsz, nTet);
    if (seekKey.isNil()) seekKey = Value(rt::str(nBsz.numberOr(0), 8, 0) + rt::str(nTet.numberOr(0), 3, 0));
    title = "Beszállító tétel diszpozíciói";
  }
  Value la;
  if (!DBSELECT(beszall, Value(false), Value(order), Value(), &la)) return;
  const int lotArea = static_cast<int>(la.numberOr(0));
  table::WorkArea& lots = *areas.area(lotArea);
  if (!lots.seek(seekKey, false)) {
    DISPFORGNINCS();
    return;
  }
  // The article scope compares as the seek does: as far as the given code reaches.
  const size_t len = rt::utf8Length(article);
  const Value inScope = byArticle ? fn([lotArea, article, len](Args) {
    return Value(std::string(rt::utf8Left(field(lotArea, 3).stringOr(""), len)) == article);
  }, "{||Left(BSZCIKK,Len(cCikk))==cCikk}")
                                  : fn([lotArea, nBsz, nTet](Args) {
    return Value(rt::valuesEqual(field(lotArea, 6), nBsz, true) && field(lotArea, 7).numberOr(-1) == nTet.numberOr(-2));
  }, "{||BSZBSZLA==nBsz .and. BSZBSZTET==nTet}");
  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  Value cWork(name);
  const Value keys = arr({fn([lotArea](Args) { return field(lotArea, 9); }, "{||BSZDISPO}"),
                          fn([lotArea](Args) { return field(lotArea, 6); }, "{||BSZBSZLA}")});
  const Value work = WORKGEN(cWork, inScope, fn([](Args) { return Value(true); }, "{||.T.}"), keys);
  const int workArea = static_cast<int>(work.numberOr(0));
  if (workArea <= 0) {
    DISPFORGNINCS();
    return;
  }
  struct Gone {
    Value name;
    int area;
    ~Gone() { WORKDEL(name, Value(area)); }
  } gone{cWork, workArea};

  // The orders offered on F8, named by the lot table's field titles.
  const Value titles = beszall.asArray()->size() >= 2 ? beszall.asArray()->at(2) : Value();
  auto titleOf = [&](int n) { return titles.isArray() && titles.asArray()->size() >= static_cast<size_t>(n) ? titles.asArray()->at(n) : Value(); };
  scope.declare("aOrdMezo", arr({Value(9), Value(6)}));
  scope.declare("aOrdNev", arr({titleOf(9), titleOf(6)}));

  // The lot of the work table's current row.
  auto lotRow = [lotArea, workArea] {
    table::WorkArea* wk = table::workAreas().area(workArea);
    table::WorkArea* lw = table::workAreas().area(lotArea);
    if (wk && lw && !wk->eof()) lw->goTo(static_cast<uint32_t>(wk->fieldGet(1).numberOr(0)));
  };
  const Value bszfej = util::varValue("bszfej");
  const Value columns = arr({arr({bszfej, Value(6), Value(4)}), arr({bszfej, Value(6), Value(3)}), Value(9), Value(11), Value(4), Value(5),
                             arr({Value("Készlet"), fn([lotArea](Args) {
                                    return Value(rt::str(rt::money::sub(field(lotArea, 4).numberOr(0), field(lotArea, 5).numberOr(0)), 11, 3));
                                  }, "{||Str(FieldGet(4)-FieldGet(5),11,3)}"), Value("C")}),
                             Value(6), Value(7)});
  const Value sums = arr({Value(4), Value(5), columns.asArray()->at(7)});
  std::string help = util::callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:" +
                     (hun() ? "Kiszállításai,F5:Beszállító" : "Auslieferungen,F5:Warenzugang");
  if (rt::utf8Length(help) < 60) help += ",F8:Sorrend váltás";
  const Value enter = fn([lotRow, lotArea](Args) {
    lotRow();
    DIPOKI(field(lotArea, 1), field(lotArea, 6), Value(), Value());
    return Value();
  }, "{||DIPOKI(FieldGet(1),FieldGet(6))}");
  const Value oldF5 = SETKEY_R(kF5, fn([lotRow, lotArea](Args) {
    lotRow();
    return util::callOrSay("BSZKARB", {field(lotArea, 6), Value(4)}, "A beszállítás megtekintése");
  }, "{||BSZKARB(FieldGet(6),4)}"));
  Value f8 = util::callIfExists("ORDVALTBLK", {Value(workArea), util::varValue("aOrdNev")});
  if (!f8.isBlock())
    f8 = fn([](Args) { return util::callOrSay("ORDVALTBLK", {}, "A sorrend váltás"); }, "{||ORDVALTBLK()}");
  const Value oldF8 = SETKEY_R(kF8, f8);

  DescView view(beszall);
  view.setTitle(title);
  Value cols = columns, totals = sums;
  // The browse walks the work table and shows the lot each of its rows points to.
  areas.select(lotArea);
  util::callIfExists("KODBROWSE", {view.value(), arr({Value(1), Value(1), Value(maxRow() - 2), Value(76), colour(), Value(true), Value(3), Value(1)}),
                                   arr({Value(title), Value(help)}), cols, totals, Value(), Value(), Value(), Value(false), Value(), Value(),
                                   enter, Value(workArea), noEdit(columns)});
  SETKEY_R(kF5, oldF5);
  SETKEY_R(kF8, oldF8);
}

void DIPOKI(const Value& nBSorsz, const Value& xDocument, const Value& cInvoice, const Value& nItem) {
  VAB_PROC("DIPOKI");
  auto& areas = table::workAreas();
  Back back{areas.current()};
  const Value kgykszl = util::varValue("kgykszl");
  if (!TableDesc::isDescriptor(kgykszl)) {
    DISPFORGNINCS();
    return;
  }
  std::string help = util::callIfExists("WMG", {Value("K")}).stringOr("");
  const bool byLot = !rt::isEmpty(xDocument);
  // A lot without a source document has no invoice item to show either.
  if (!byLot && rt::isEmpty(cInvoice)) {
    DISPFORGNINCS();
    return;
  }
  int order = 1;
  Value seekKey, top, bottom, enter;
  std::string title;
  Value la;
  if (!DBSELECT(kgykszl, Value(false), Value(byLot ? 2 : 1), Value(), &la)) return;
  const int linkArea = static_cast<int>(la.numberOr(0));
  if (byLot) {
    order = 2;
    seekKey = nBSorsz;
    const double lot = nBSorsz.numberOr(0);
    top = fn([linkArea, lot](Args) {
      table::WorkArea* w = table::workAreas().area(linkArea);
      return Value(w->bof() || w->fieldGet(3).numberOr(0) < lot);
    }, "{||KSORSZ<nBSorsz .or. Bof()}");
    bottom = fn([linkArea, lot](Args) {
      table::WorkArea* w = table::workAreas().area(linkArea);
      return Value(w->eof() || w->fieldGet(3).numberOr(0) > lot);
    }, "{||KSORSZ>nBSorsz .or. Eof()}");
    const std::string waybill = trimmed(lookup::KODKIF(util::varValue("bszfej"), xDocument, Value(3), Value(false)));
    title = waybill + (hun() ? " kiszállításai" : " Auslieferungen");
    help += std::string(",Enter:") + (hun() ? "Számla" : "Rechnung");
    enter = fn([linkArea](Args) {
      return util::callOrSay("SZAMLAKARB", {field(linkArea, 1), Value(4)}, "A számla megtekintése");
    }, "{||SZAMLAKARB(KKSZLA,4)}");
  } else {
    const std::string key = cInvoice.stringOr("") + rt::str(nItem.numberOr(0), 3, 0);
    seekKey = Value(key);
    auto keyHere = [linkArea] {
      table::WorkArea* w = table::workAreas().area(linkArea);
      return w->fieldGet(1).stringOr("") + rt::str(w->fieldGet(2).numberOr(0), 3, 0);
    };
    top = fn([linkArea, key, keyHere](Args) {
      table::WorkArea* w = table::workAreas().area(linkArea);
      return Value(w->bof() || keyHere() < key);
    }, "{||KKSZLA+Str(KKSZTET,3)<xSeek .or. Bof()}");
    bottom = fn([linkArea, key, keyHere](Args) {
      table::WorkArea* w = table::workAreas().area(linkArea);
      return Value(w->eof() || keyHere() > key);
    }, "{||KKSZLA+Str(KKSZTET,3)>xSeek .or. Eof()}");
    title = "Számlatétel diszpozíciói";
  }
  table::WorkArea& links = *areas.area(linkArea);
  links.setOrder(order);
  if (!links.seek(seekKey, false)) {
    DISPFORGNINCS();
    return;
  }
  const Value saved = SAVSETK();
  const Value szlafej = util::varValue("szlafej");
  const Value columns = arr({arr({szlafej, Value(1), Value(2)}), arr({szlafej, Value(1), Value(7)}), Value(1), Value(2),
                             arr({Value("Diszpozíció"), fn([linkArea](Args) { return DISPOSZAM(field(linkArea, 3)); }, "{||DISPOSZAM(KSORSZ)}"),
                                  Value("C")}),
                             Value(4)});
  Value cols = columns, totals = arr({Value(4)});
  DescView view(kgykszl);
  view.setTitle(title);
  util::callIfExists("KODBROWSE", {view.value(), arr({Value(2), Value(2), Value(maxRow() - 3), Value(75), colour(), Value(true), Value(3), Value(1)}),
                                   arr({Value(title), Value(help)}), cols, totals, Value(), Value(), Value(), Value(false), top, bottom, enter,
                                   Value(), noEdit(columns)});
  RESTSETK(saved);
}

Value DISPDESSZAM(const Value& nLot) {
  Value pair = arr({Value(std::string(15, ' ')), Value(std::string(10, ' '))});
  const Value beszall = util::varValue("beszall");
  if (!TableDesc::isDescriptor(beszall)) return pair;
  Value save;
  if (DBSET(beszall, save, Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    if (w && w->seek(nLot, false)) pair = arr({w->fieldGet(9), w->fieldGet(11)});
  }
  DBREST(save);
  return pair;
}

Value DISPOSZAM(const Value& nLot) { return DISPDESSZAM(nLot).asArray()->at(1); }

Value DISPDES(const Value& cInvoice, const Value& nItem) {
  VAB_PROC("DISPDES");
  auto& areas = table::workAreas();
  Back back{areas.current()};
  std::vector<Value> out;
  const Value kgykszl = util::varValue("kgykszl");
  Value la;
  if (!TableDesc::isDescriptor(kgykszl) || !DBSELECT(kgykszl, Value(false), Value(1), Value(), &la)) return Value::array({});
  table::WorkArea& links = *areas.area(static_cast<int>(la.numberOr(0)));
  const std::string invoice = cInvoice.stringOr("");
  const double item = nItem.numberOr(0);
  if (links.seek(Value(invoice + rt::str(item, 3, 0)), false))
    for (; !links.eof() && links.fieldGet(1).stringOr("") == invoice && links.fieldGet(2).numberOr(-1) == item; links.skip(1)) {
      const Value codes = DISPDESSZAM(links.fieldGet(3));
      out.push_back(arr({links.fieldGet(4), codes.asArray()->at(1), codes.asArray()->at(2)}));
    }
  return Value::array(std::move(out));
}

VAB_REGISTER(stock_lots_disposition_lists) {
  rt::registerFunction("DISPOKESZL", [](Args a) { DISPOKESZL(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("DIPOKI", [](Args a) { DIPOKI(a[1], a[2], a[3], a[4]); return Value(); }, 0, 4);
  rt::registerFunction("DISPFORGNINCS", [](Args) { DISPFORGNINCS(); return Value(); }, 0, 0);
  rt::registerFunction("DISPOSZAM", [](Args a) { return DISPOSZAM(a[1]); }, 0, 1);
  rt::registerFunction("DISPDESSZAM", [](Args a) { return DISPDESSZAM(a[1]); }, 0, 1);
  rt::registerFunction("DISPDES", [](Args a) { return DISPDES(a[1], a[2]); }, 0, 2);
}

}  // namespace vab::stock::dispo
