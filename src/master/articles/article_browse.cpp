// The article master browse (AGTOR_LST, AGTOR_MOD): stock, order and price columns, the order,
// stock, turnover, lot, barcode and similar-goods views on function keys; and the price pick-up
// and write of the article screens (AGARFELSZ, AGARBEIR).
#include "master/articles/article_browse.h"

#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/master_lists.h"
#include "ui/lookup/switches.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int kF6 = -5;

Value code() { return fieldOfRow(1); }
Value site() { return Value::number(lookup::TELEP_KOD()); }

// A number as a column of `width` characters with `decimals` decimals shows it.
Value asShown(double v, int width, int decimals) { return Value::number(rt::val(rt::str(v, width, decimals)).value, decimals); }
Value quantityShown(const Value& v) { return VALTRANSFORM(v.isNumeric() ? v : Value(0), var("Sz_MePic").stringOr("9999999.99")); }

Value column(const std::string& head, Value blk, const char* type = nullptr) {
  std::vector<Value> c{Value(head), std::move(blk)};
  if (type) c.emplace_back(type);
  return Value::array(std::move(c));
}

Value supplyColumn(const char* head, const char* name, int width, int decimals) {
  return column(head, block([name, width, decimals] {
    return asShown(callIfExists(name).numberOr(0), width, decimals);
  }, std::string("{||Val(str(") + name + "()," + std::to_string(width) + "," + std::to_string(decimals) + "))}"), "N");
}

bool flag(const char* name) { return var(name).logicalOr(false); }

}  // namespace

bool openArticleList(const Value& agtor, const Value& keys, Value& save) {
  if (TableDesc::isDescriptor(agtor) && DBSET(agtor, save, Value(lookup::AGLSTSOR()))) return true;
  if (save.isArray()) DBREST(save);
  callIfExists("RESTSETK", {keys});
  return false;
}

void AGTOR_LST(const Value& nKodArg, const Value& second, bool withOrders) {
  VAB_PROC("AGTOR_LST");
  const int nKod = nKodArg.isNumeric() ? static_cast<int>(nKodArg.asInt()) : 4;
  const std::string stockHead = txt("Klt. menny.", "Lagermenge", "Stock amount");
  const std::string valueHead = txt("Klt. érték", "Lagerwert", "Stock value");
  const Value keys = callIfExists("SAVSETK");
  Value win = Value::array({Value(0), Value(0), Value::number(callIfExists("RMAXROW").numberOr(24)), Value(78), Value(), Value(true),
                            Value(3), Value(1)});
  std::string extra;

  const char* type = withOrders ? nullptr : "N";
  const Value stockQty = column(stockHead, block([] {
    return quantityShown(callIfExists("AKTKESZC", {site(), code(), Value(true)}));
  }, "{||VALTRANSFORM(AKTKESZC(TELEP_KOD(),ASZAM,.T.),Sz_MePic)}"), type);
  const Value stockValue = column(valueHead, block([] {
    return asShown(callIfExists("AKTKESZC", {site(), code(), Value(false)}).numberOr(0), 12, 2);
  }, "{||Val(str(AKTKESZC(TELEP_KOD(),ASZAM,.F.),12,2))}"), type);
  std::vector<Value> cols{Value(1), Value(2)};
  if (withOrders) {
    cols.push_back(column(txt("Saját rend.", "Eigene Best", "Supplier;orders"), block([] {
      return quantityShown(callIfExists("SUMSREND", {code()}));
    }, "{||VALTRANSFORM(SUMSREND(ASZAM),Sz_MePic)}")));
    cols.push_back(column(txt("Vevői rend.", "Kundenbest.", "Customer;orders"), block([] {
      return quantityShown(callIfExists("SUMREND", {code()}));
    }, "{||VALTRANSFORM(SUMREND(ASZAM),Sz_MePic)}")));
  }
  const int stockPos = static_cast<int>(cols.size()) + 1;
  cols.push_back(stockQty);
  cols.push_back(stockValue);
  for (int f : {3, 8, 4, 5, 6, 9, 10, 11, 12, 13, 14, 7, 15, 16, 17, 18, 19}) cols.emplace_back(f);

  std::vector<Value> colours(static_cast<size_t>(stockPos));
  colours[0] = block([] { table::WorkArea* wa = current(); return colourPair(wa && wa->deleted()); }, "{||if(Deleted(),{1,2},{3,4})}");
  colours[static_cast<size_t>(stockPos - 1)] =
      block([] { return colourPair(!callIfExists("KSZELL").logicalOr(false)); }, "{||if(KSZELL(),{3,4},{1,2})}");
  std::vector<Value> sums{Value(stockPos + 1)};

  const Value agtor = var("agtor");
  Value save;
  if (!openArticleList(agtor, keys, save)) return;
  table::WorkArea* art = current();
  art->goTop();
  if (const int p = art->fieldPos("AVAMTARIFA"); p > 0) cols.emplace_back(p);

  setKey(F2, block([] { return callIfExists("RENDLISTA", {Value(0), code()}); }, "{||RENDLISTA(0,ASZAM)}"));
  setKey(F3, block([] { return callIfExists("RAKT_LST", {Value(0), code(), Value(4)}); }, "{||RAKT_LST(0,ASZAM,4)}"));
  setKey(F4, block([] { return callIfExists("FORGLISTA", {Value(0), code()}); }, "{||FORGLISTA(0,ASZAM)}"));
  if (flag("lFemir") || flag("lEgzaktAr")) {
    setKey(F5, block([] { return callIfExists("KONSZKESZL", {code()}); }, "{||KONSZKESZL(ASZAM)}"));
    extra = ",F5:Rakt.forg.";
  }
  auto columnsNow = std::make_shared<Value>();
  if (util::logicalIfExists("VANARUCSOP", {}, false)) {
    setKey(F7, block([columnsNow] { return lookup::ACSOPLIST(fieldOfRow(8), *columnsNow); }, "{||ACSOPLIST(ACSOP,aMezok)}"));
    extra += ",F7:" + txt("Hasonló áruk", "Ähnliche Waren", "Similar goods");
  }
  const Value enter = block([nKod] { return callIfExists("AGTOR_KARB", {code(), Value(nKod)}); }, "{||AGTOR_KARB(ASZAM,nKod)}");
  if (second.isNil() && flag("lAgExport")) cols.emplace_back(20);
  if (const int p = art->fieldPos("ABESZALL"); p > 0) {
    const auto at = cols.begin() + (withOrders ? 8 : 6);
    auto pos = cols.insert(at, Value(p));
    if (util::logicalIfExists("LSULAVA", {}, false)) {
      pos = cols.insert(pos, supplyColumn("Dev.sz.", "BSZUTDEV", 9, 5));
      pos = cols.insert(pos, supplyColumn("Készl.érték;ut.dev.sz-val", "BSZKESZLERT", 12, 2));
      pos = cols.insert(pos, supplyColumn("Ut.száll.;értéke", "BSZUTERT", 12, 2));
      cols.insert(pos, supplyColumn("Ut.száll.;menny.", "BSZUTME", 12, 2));
      const int first = withOrders ? 9 : 7;
      sums.emplace_back(first + 2);
      sums.emplace_back(first + 1);
    }
  }
  win.asArray()->at(3) = Value(std::min(static_cast<int>(win.asArray()->at(1).numberOr(0)) + static_cast<int>(cols.size()) + 1, 23));
  std::string help = WMG("K") + "," + LMG(nKod - 1) + ",F2:" + txt("Rendelések", "Bestellungen", "Orders") + ",F3:" +
                     txt("Készlet", "Bestände", "Stocks") + ",F4:" + txt("Forgalom", "Umsatz", "Turnover") + extra;
  rt::Settings& set = rt::currentTask().settings;
  const bool deletedWas = set.deleted;
  if (nKod == 3) set.deleted = false;
  if (flag("lVanEan")) {
    setKey(kF6, block([] { return callIfExists("EANDISP", {code()}); }, "{||EANDISP(ASZAM)}"));
    help += ",F6:Ean kódok";
  }
  // The stock filter: its two navigation slots live as long as the browse.
  auto slots = std::make_shared<std::vector<Value>>(4);
  setKey(F9, blockArgs([slots](rt::Args) {
    if (!rt::functionExists("BRKSZLSZUR")) return Value();
    (*slots)[0] = site();
    (*slots)[1] = block([] { return Value(callIfExists("AKTKESZC", {site(), code(), Value(true)}).numberOr(0) > 0); },
                        "{||AKTKESZC(TELEP_KOD(),ASZAM,.T.)>0}");
    return rt::callFunction("BRKSZLSZUR", rt::Args{std::span<Value>(*slots)});
  }, "{||BRKSZLSZUR(TELEP_KOD(),bKeszl,@bSkip,@bTop)}"));
  if (util::logicalIfExists("CSAKBIDOMOZI", {}, false))
    for (int f = 25; f <= 38; ++f) cols.emplace_back(f);

  Value columns = Value::array(cols);
  *columnsNow = columns;
  Value sumSpec = Value::array(sums);
  std::vector<Value> noEdit(cols.size(), Value(false));
  callIfExists("KODBROWSE", {agtor, win, Value::array({Value(TableDesc(agtor).title()), Value(help)}), columns, sumSpec, Value(),
                             Value(), Value::array(colours), Value(), Value(), Value(), enter, Value(), Value::array(noEdit)});
  if (nKod == 3) set.deleted = deletedWas;
  callIfExists("RESTSETK", {keys});
  DBREST(save);
}

namespace {

// The price array of the article screens, NIL when the caller has none.
Value priceArray() {
  const Value a = var("aAr");
  return a.isArray() && a.asArray()->size() >= 4 ? a : Value();
}

}  // namespace

void AGARFELSZ(const Value& settlement) {
  VAB_PROC("AGARFELSZ");
  const Value a = priceArray();
  table::WorkArea* wa = current();
  if (a.isNil() || !wa) return;
  rt::Array& p = *a.asArray();
  if (rt::isEmpty(settlement)) {
    p.at(1) = wa->fieldGet(7);
    p.at(2) = wa->fieldGet(15);
    p.at(3) = wa->fieldGet(16);
    p.at(4) = wa->fieldGet(17);
  } else {
    p.at(1) = wa->fieldGet(13);
  }
}

bool AGARBEIR(const Value& settlement) {
  VAB_PROC("AGARBEIR");
  const Value a = priceArray();
  table::WorkArea* wa = current();
  if (a.isNil() || !wa) return false;
  const rt::Array& p = *a.asArray();
  const bool one = !rt::isEmpty(settlement);
  // Nothing picked up yet: nothing to write.
  bool picked = false;
  for (size_t i = 1; i <= (one ? 1u : 4u); ++i) picked = picked || p.at(i).isNumeric();
  if (!picked) return false;
  const Value browse = callIfExists("GETKBROWS");
  const Value agtor = var("agtor");
  if (!DB_IO(agtor, DBIO_RLOCK)) return false;
  if (one) {
    if (p.at(1).isNumeric()) wa->fieldPut(13, p.at(1));
  } else {
    const int fields[] = {7, 15, 16, 17};
    for (size_t i = 1; i <= 4; ++i)
      if (p.at(i).isNumeric()) wa->fieldPut(fields[i - 1], p.at(i));
  }
  DB_IO(agtor, DBIO_COMMIT);
  DB_IO(agtor, DBIO_UNLOCK);
  if (browse.isObject()) form::callObj(browse, "RefreshCurrent");
  return true;
}

VAB_REGISTER(articles_browse) {
  using rt::Args;
  rt::registerEntryPoint("AGTOR_LST", [](Args a) { AGTOR_LST(a[1], a[2], a.count() >= 2); return Value(); }, 0, 2);
  rt::registerEntryPoint("AGTOR_MOD", [](Args a) { AGTOR_LST(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("AGARFELSZ", [](Args a) { AGARFELSZ(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("AGARBEIR", [](Args a) { AGARBEIR(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::articles
