#include "stock/forms/stock_browse.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "stock/forms/stock_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF5 = -4, kF6 = -5, kF8 = -7;

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value setKey(int key, const Value& b) { return call("SETKEY_R", {Value(key), b}); }

table::WorkArea* current() { return table::workAreas().currentArea(); }
Value field(int n) {
  table::WorkArea* wa = current();
  return wa && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
}

Value window(int top, int left, int bottom, int right) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// The stock table's title, replaced for one browse.
class TitleSwap {
 public:
  TitleSwap(const Value& desc, const std::string& title) : head_(TableDesc(desc).head()), old_(head_.at(2)) {
    head_.at(2) = Value(title);
  }
  ~TitleSwap() { head_.at(2) = old_; }
  TitleSwap(const TitleSwap&) = delete;
  TitleSwap& operator=(const TitleSwap&) = delete;

 private:
  rt::Array& head_;
  Value old_;
};

// Element n of a descriptor's title list (2 field titles, 3 headings).
std::string descText(const Value& desc, size_t list, size_t n) {
  if (!desc.isArray() || desc.asArray()->size() < list) return {};
  const Value& l = desc.asArray()->at(list);
  return l.isArray() && l.asArray()->size() >= n ? l.asArray()->at(n).stringOr("") : std::string();
}

// The key a routine of another area is bound to; without it the key says it is not there.
Value byName(const char* name, std::vector<int> fields, const std::string& what) {
  std::string src = std::string("{||") + name + "(";
  for (size_t i = 0; i < fields.size(); ++i) src += (i ? ",FieldGet(" : "FieldGet(") + std::to_string(fields[i]) + ")";
  return block([name, fields, what] {
    std::vector<Value> args;
    for (int f : fields) args.push_back(field(f));
    return callOrSay(name, std::move(args), what);
  }, src + ")}");
}

// F3, F5 (exact-price mode) and F6 of the warehouse and article views, with their labels.
void articleKeys(std::string& help) {
  if (rt::publics::get("lEgzaktAr").logicalOr(false)) {
    setKey(kF3, byName("ARUKESZLE", {1, 2}, byLanguage({"A tételes készlet", "Der Chargenbestand", "The batch stock"})));
    setKey(kF5, byName("KONSZKESZL", {2, 1}, byLanguage({"A bizonylatonkénti készlet", "Der Bestand je Beleg", "The stock per document"})));
    help += ",F3:Árak,F5:Készlet adminisztáció";
  }
  setKey(kF6, byName("ARUFORG", {1, 2}, byLanguage({"Az áruforgalom", "Der detaillierte Umsatz", "The turnover in detail"})));
  help += ",F6:" + byLanguage({"Áruforgalom", "Detaillierte Umsatz", "Turnover in detail"});
}

Value noEdit(const Value& columns) {
  std::vector<Value> flags;
  for (size_t i = 0; i < columns.asArray()->size(); ++i) flags.emplace_back(false);
  return Value::array(std::move(flags));
}

std::string lookupText(const Value& desc, const Value& code, int fieldNo) {
  return util::callIfExists("KODKIF", {desc, code, Value(fieldNo), Value(false)}).stringOr("");
}

std::string codeText(const Value& code) {
  return code.isNumeric() ? rt::fixedText(code.asNumber(), 0) : std::string(rt::ltrim(code.stringOr("")));
}

}  // namespace

void RAKT_LST(const Value& nRsz, const Value& nSzam, const Value& nKod, const Value& lCsakMenny) {
  VAB_PROC("RAKT_LST");
  const Value keys = call("SAVSETK");
  const Value raktar = rt::publics::get("raktar"), agtor = rt::publics::get("agtor"), tphely = rt::publics::get("tphely");
  const Value fo = rt::publics::get("RaktFoSp");
  const auto foAt = [&fo](size_t n) { return fo.isArray() && fo.asArray()->size() >= n ? fo.asArray()->at(n) : Value(); };
  const Value qty = foAt(4), value = foAt(5), priced = foAt(6);
  const Value articleName = arr({agtor, Value(2), Value(2)}), siteName = arr({tphely, Value(1), Value(2)});
  rt::PrivateScope scope;
  scope.declare("aOrdMezo", Value());
  scope.declare("aOrdNev", Value());
  Value save;
  if (!DBSET(raktar, save, Value(3))) {
    DBREST(save);
    call("RESTSETK", {keys});
    return;
  }
  table::WorkArea* wa = current();
  const int stockArea = wa->number();
  const bool has10 = wa->fieldCount() > 9;
  const auto tail = [has10](std::vector<Value> c, bool opening = true) {
    if (opening)
      for (int f = 3; f <= 9; ++f) c.emplace_back(f);
    if (has10) c.emplace_back(10);
    return c;
  };
  wa->goTop();
  const int kod = static_cast<int>(nKod.numberOr(4));
  const Value enter = block([kod] {
    const Value partner = field(10);
    return call("RAKT_KARB", {field(1), field(2), Value(kod), rt::isEmpty(partner) ? Value() : partner, Value(true)});
  }, "{||RAKT_KARB(FieldGet(1),FieldGet(2),nKod,IIF(Empty(FieldGet(10)),NIL,FieldGet(10)),.T.)}");
  std::string help = call("WMG", {Value("K")}).stringOr("") + "," + call("LMG", {Value(kod - 1)}).stringOr("") + ",F4:" +
                     byLanguage({"Forgalom", "Umsatz", "Turnover"});
  setKey(kF4, byName("FORGLISTA", {1, 2}, byLanguage({"A forgalmi lista", "Die Umsatzliste", "The turnover list"})));
  const Value sums = arr({qty, value, priced, Value(3), Value(4), Value(6), Value(7), Value(8), Value(9)});
  const int maxRow = static_cast<int>(call("RMAXROW").numberOr(24));
  const bool warehouseGiven = nRsz.numberOr(0) != 0, articleGiven = !rt::isEmpty(nSzam);

  if (!warehouseGiven && !articleGiven) {
    const Value cols = arr(tail({Value(2), Value(1), articleName, qty, value, priced}));
    call("KODBROWSE", {raktar, window(0, 0, maxRow, 77), arr({Value(TableDesc(raktar).title()), Value(help)}), cols, sums, Value(), Value(),
                       Value(), Value(false), Value(), Value(), enter, Value(), noEdit(cols)});
  } else if (warehouseGiven && !articleGiven) {
    std::vector<Value> cols = tail({Value(2), articleName, qty, value, priced});
    wa->setOrder(3);
    const bool found = wa->seek(Value::number(nRsz.asNumber()), false);
    if (found) articleKeys(help);
    // The sort orders the stock table has no index for: code and name, and the article group.
    std::vector<Value> keyBlocks{block([] { return field(2); }, "{||FieldGet(2)}"),
                                 block([agtor] { return Value(lookupText(agtor, field(2), 2)); }, "{||KODKIF(agtor,FieldGet(2),2,.F.)}")};
    std::vector<Value> ordFields{Value(2), articleName};
    std::vector<Value> names{Value(descText(agtor, 2, 1)), Value(descText(agtor, 2, 2))};
    if (util::callIfExists("AGLSTSOR").numberOr(2) != 1) {
      std::swap(keyBlocks[0], keyBlocks[1]);
      std::swap(ordFields[0], ordFields[1]);
      std::swap(names[0], names[1]);
    }
    const bool groups = !util::callIfExists("FILEPATH", {Value("ARUCSOP.TXT")}).stringOr("").empty() ||
                        util::logicalIfExists("VANDBFILE", {Value("ARUCSOP")}, false);
    if (groups) {
      const Value group = arr({agtor, Value(2), Value(8)});
      keyBlocks.push_back(block([agtor] { return Value(lookupText(agtor, field(2), 8)); }, "{||KODKIF(agtor,FieldGet(2),8,.F.)}"));
      ordFields.push_back(group);
      names.push_back(Value(descText(agtor, 3, 8)));
      cols.push_back(group);
    }
    rt::assignVar("aOrdMezo", arr(ordFields));
    rt::assignVar("aOrdNev", arr(names));
    std::string time = rt::clock::timeString();
    std::erase(time, ':');
    Value work(time), area;
    if (found) {
      const double site = nRsz.asNumber();
      area = WORKGEN(work, block([site] { return Value(field(1).numberOr(0) == site); }, "{||FieldGet(1)==nRsz}"),
                     block([] { return Value(!current()->deleted()); }, "{||!Deleted()}"), arr(keyBlocks));
      table::workAreas().select(stockArea);
    }
    table::WorkArea* list = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
    const bool listed = list && list->lastRec() > 0;
    if (listed) {
      const Value colSet = arr(cols);
      const std::string title = std::string(rt::rtrim(lookupText(tphely, nRsz, 2))) + " " + byLanguage({"készlete", "Lagerstand", "stocks"});
      const Value order = rt::functionExists("ORDVALTBLK")
                              ? call("ORDVALTBLK", {area, util::varValue("aOrdNev")})
                              : block([] { return callOrSay("ORDVALTBLK", {}, byLanguage({"A sorrend választása", "Die Sortierwahl", "The order choice"})); },
                                      "{||ORDVALTBLK()}");
      const Value oldF8 = setKey(kF8, order);
      {
        TitleSwap swap(raktar, title);
        call("KODBROWSE", {raktar, window(0, 0, maxRow, 77), arr({Value(title), Value(help)}), colSet, sums, Value(), Value(), Value(),
                           Value(false), Value(), Value(), enter, area, noEdit(colSet)});
      }
      setKey(kF8, oldF8);
    }
    if (area.isNumeric()) {
      WORKDEL(work, area);
      table::workAreas().select(stockArea);
    }
    if (!found || !listed)
      call("RMESSAGEBOX", {Value(), Value(), Value(byLanguage({"Nincs árukészlet a telepen !", "Keine Ware auf Lager !", "No stocks in depot !"}))});
  } else if (!warehouseGiven && articleGiven) {
    const bool only = lCsakMenny.logicalOr(false);
    // A text code is sought at its full width: a shorter code must not find a longer one.
    Value article = nSzam;
    const auto layout = wa->structure();
    if (article.isString()) article = Value(rt::padr(article.asString(), static_cast<size_t>(layout[1].len)));
    std::vector<Value> cols;
    Value colSums, win;
    std::string title;
    const std::string name = lookupText(agtor, article, 2);
    if (only) {
      cols = {siteName, qty};
      colSums = arr({qty});
      win = window(3, 10, 12, 54);
      title = std::string(rt::rtrim(codeText(nSzam))) + " " + std::string(rt::rtrim(name));
    } else {
      cols = tail({siteName, qty, value, priced});
      colSums = sums;
      win = window(2, 1, maxRow, 76);
      title = std::string(rt::alltrim(name)) + byLanguage({" készlete (Cikkszám:", " Bestanddaten (Artikelnummer:", " Stock sites (Article code:"}) +
              std::string(rt::rtrim(codeText(nSzam))) + ")";
    }
    wa->setOrder(2);
    wa->goTop();
    if (wa->seek(article, false)) {
      articleKeys(help);
      if (layout[0].len > 2) cols[0] = Value(1);
      const Value top = block([article] {
        table::WorkArea* w = current();
        return Value(w->bof() || w->fieldGet(2).stringOr("") < article.stringOr(""));
      }, "{||Bof().or.FieldGet(2)<nSzam}");
      const Value bottom = block([article] {
        table::WorkArea* w = current();
        return Value(w->eof() || w->fieldGet(2).stringOr("") > article.stringOr(""));
      }, "{||Eof().or.FieldGet(2)>nSzam}");
      const Value colSet = arr(cols);
      TitleSwap swap(raktar, title);
      call("KODBROWSE", {raktar, win, arr({Value(title), Value(help)}), colSet, colSums, Value(), Value(), Value(), Value(false), top, bottom,
                         enter, Value(), noEdit(colSet)});
    } else {
      call("RMESSAGEBOX", {Value(), Value(),
                           Value(byLanguage({"Az adott árucikknek nincs árukészlet adata !", "Von diese Ware gibt's keine auf Lager !",
                                             "No stocks of this article !"}))});
    }
  }
  table::workAreas().select(stockArea);
  DBREST(save);
  call("RESTSETK", {keys});
}

VAB_REGISTER(stock_browse) {
  rt::registerFunction("RAKT_LST", [](Args a) { RAKT_LST(a[1], a[2], a[3], a[4]); return Value(); }, 0, 4);
}

}  // namespace vab::stock
