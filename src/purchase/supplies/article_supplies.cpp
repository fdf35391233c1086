#include "purchase/supplies/article_supplies.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::purchase::supplies {

using rt::Args;
using rt::Value;
using lookup::common::block;
using lookup::common::blockArgs;
using lookup::common::current;

namespace {

using util::arr;
// At the end of the table the blank value of the field's type, as the browse reads an empty list.
Value field(int n) {
  table::WorkArea* w = current();
  return w && n >= 1 && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}
double num(int n) { return field(n).numberOr(0); }

Value timeName() {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return Value(t);
}

bool sameArticle(const Value& a, const Value& b) { return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr("")); }

// A rounded product as the list shows it: through its text of the column's width and back.
Value shown(double v, int decimals, int width) {
  const double r = rt::roundHalfAway(v, decimals);
  const std::string text = rt::fixedText(r, 2);
  return Value::number(static_cast<int>(text.size()) > width ? 0 : rt::parseNumber(text), 2);
}

// "9,999,999.99" for a field of 10 with 2 decimals: every digit position a 9, a comma after
// every third digit left of the point.
std::string quantityPicture(const table::FieldDef& f) {
  const int decimals = f.dec;
  const int whole = std::max(1, f.len - (decimals > 0 ? decimals + 1 : 0));
  std::string left;
  for (int i = 0; i < whole; ++i) {
    if (i > 0 && i % 3 == 0) left.insert(left.begin(), ',');
    left.insert(left.begin(), '9');
  }
  return decimals > 0 ? left + "." + std::string(static_cast<size_t>(decimals), '9') : left;
}

}  // namespace

void BSZFEJTET_LST(const Value& nRsz, const Value& nSzamArg, const Value& aDatTolIg) {
  VAB_PROC("BSZFEJTET_LST");
  // The real tables, also while this task enters a supply on its own work copies.
  const Value bszfej = rt::publics::get("bszfej"), bsztet = rt::publics::get("bsztet");
  if (!TableDesc::isDescriptor(bszfej) || !TableDesc::isDescriptor(bsztet)) return;
  rt::PrivateScope scope;
  scope.declare("bszfej", bszfej);
  scope.declare("bsztet", bsztet);
  for (const char* v : {"nOMenny", "nOElszar", "nODeviza", "nOForint", "aTetSumBlock"}) scope.declare(v);
  auto& areas = table::workAreas();
  const Value partner = rt::publics::get("partner"), tphely = rt::publics::get("tphely");

  // 1.-2.
  Value name = timeName();
  Value save;
  if (!DBSET(bsztet, save, Value(2))) {
    if (save.isArray()) DBREST(save);
    return;
  }
  const int itemsArea = areas.current();
  table::WorkArea* w = current();
  DBSELECT(bszfej, Value(false), Value(1));
  areas.select(itemsArea);
  // The list's title lives in this task's view of the item table for the time of the list.
  DescView view(bsztet);
  struct Back {
    Value& save;
    int area;
    ~Back() {
      const Value deviza = rt::publics::get("deviza");
      if (TableDesc::isDescriptor(deviza)) DB_IO(deviza, DBIO_CLOSE);
      if (table::workAreas().area(area)) table::workAreas().select(area);
      DBREST(save);
    }
  } back{save, itemsArea};

  // 4. Columns, key help, Enter.
  const auto fromHeader = [bszfej](int f) { return lookup::KODKIF(bszfej, field(1), Value(f), Value(false)); };
  const auto rate = [fromHeader] { return fromHeader(7).numberOr(0); };
  std::string supplierHeading;
  if (const Value hs = TableDesc(bszfej).array().size() >= 3 ? TableDesc(bszfej).array().at(3) : Value(); hs.isArray() && hs.asArray()->size() >= 5)
    supplierHeading = hs.asArray()->at(5).stringOr("");
  if (const size_t k = supplierHeading.find("kód"); k != std::string::npos) supplierHeading.erase(k);
  const Value fo = rt::publics::get("BSzTetFoSp");
  const Value qtyColumn = fo.isArray() && fo.asArray()->size() >= 4 ? fo.asArray()->at(4) : Value(4);
  const std::vector<Value> columns{
      Value(1),
      arr({bszfej, Value(1), Value(3)}),
      arr({bszfej, Value(1), Value(4)}),
      qtyColumn,
      arr({Value(txt("Elszám. áron", "W.in K.Preis", "Booking value")), block([] { return shown(rt::money::times(num(4), num(6)), 2, 12); },
                                                                                "{||VAL(STR(ROUND(FieldGet(4)*FieldGet(6),2),12,2))}"),
           Value("N")}),
      arr({Value(txt("Érték (dev.)", "Wert in Dev.", "Currency value")), block([] { return shown(rt::money::times(num(4), num(5)), 1, 13); },
                                                                                "{||VAL(STR(ROUND(FieldGet(4)*FieldGet(5),1),13,2))}"),
           Value("N")}),
      arr({Value(txt("Érték (Ft)  ", "  Wert in Ft", " Value in HUF")),
           block([rate] { return shown(rt::money::times(rt::money::times(num(4), num(5)), rate()), 1, 12); },
                 "{||VAL(STR(ROUND(FieldGet(4)*FieldGet(5)*KODKIF(bszfej,FieldGet(1),7,.F.),1),12,2))}"),
           Value("N")}),
      arr({Value(supplierHeading), block([partner, fromHeader] { return lookup::KODKIF(partner, fromHeader(5), Value(3), Value(false)); },
                                         "{||KODKIF(partner,KODKIF(bszfej,FieldGet(1),5,.F.),3,.F.)}"),
           Value("C")}),
      arr({bszfej, Value(1), Value(6)}),
      Value(6)};
  const bool canView = !VOLTPROC(Value("BSZTETKARB"));
  const std::string help = WMG("K") + (canView ? "," + LMG(3) : std::string());
  const Value enter = canView ? block([] { return util::callOrSay("BSZKARB", {field(1), Value(4)}, txt("A beszállítás megtekintése", "Einlieferung ansehen", "Viewing the supply")); },
                                      "{||BSZKARB(FieldGet(1),4)}")
                              : Value();

  w->goTop();
  const double site = nRsz.numberOr(0);
  const int storePos = w->fieldPos("BTRAKTAR");
  const auto siteMatches = [site, storePos, fromHeader] {
    return (storePos > 0 ? num(storePos) : fromHeader(1).numberOr(0)) == site;
  };
  const std::string siteName = site != 0 ? std::string(rt::alltrim(util::callIfExists("TP_NEV", {nRsz}).stringOr(""))) : std::string();
  const std::string words = txt("beszállításai", "Zulieferungen", "incoming supplies");
  const Value nSzam = nSzamArg.isString() ? nSzamArg : Value("");
  const Value cols = arr(columns);
  const Value window = arr({Value(0), Value(0), rt::callFunction("RMAXROW"), Value(rt::isEmpty(nSzam) ? 79 : 77), Value(), Value(true),
                            Value(3), Value(1)});

  if (rt::isEmpty(nSzam)) {
    // 5. Every article.
    const Value forBlock = site != 0 ? block([siteMatches] { return Value(!current()->deleted() && siteMatches()); },
                                             "{||!Deleted().and.IIF(lTarolo,BTRAKTAR,KODKIF(bszfej,FieldGet(1),1,.F.))==nRsz}")
                                     : block([] { return Value(!current()->deleted()); }, "{||!Deleted()}");
    const Value work = WORKGEN(name, block([] { return Value(true); }, "{||.T.}"), forBlock);
    areas.select(itemsArea);
    if (!work.isNumeric() || work.asNumber() == 0) {
      rt::callFunction("NINCSADAT", {Value(1)});
      return;
    }
    const std::string caption = site != 0 ? siteName + " " + words : TableDesc(bsztet).title();
    view.setTitle(caption);
    const rt::Array& c = *cols.asArray();
    std::vector<Value> a{view.value(), window, arr({Value(caption), Value(help)}), cols, arr({c.at(4), c.at(5), c.at(6), c.at(7)}), Value(),
                         Value(), Value(), Value(), Value(), Value(), enter, work, rt::callFunction("MFILL", {cols})};
    rt::callFunction("KODBROWSE", Args(std::span<Value>(a)));
    WORKDEL(name, work);
    return;
  }

  // 6. One article.
  const size_t width = static_cast<size_t>(w->fieldDef(3).len);
  if (!w->seek(Value(rt::padr(nSzam.asString(), width)), false) || w->eof() || !sameArticle(w->fieldGet(3), nSzam)) {
    rt::callFunction("NINCSADAT", {Value(1)});
    return;
  }
  rt::Date from, to;
  bool dated = false;
  if (aDatTolIg.isArray() && !aDatTolIg.asArray()->items.empty() && aDatTolIg.asArray()->at(1).isDate()) {
    dated = true;
    from = aDatTolIg.asArray()->at(1).asDate();
    if (aDatTolIg.asArray()->size() >= 2 && aDatTolIg.asArray()->at(2).isDate()) to = aDatTolIg.asArray()->at(2).asDate();
  }
  const auto inDates = [dated, from, to, fromHeader] {
    if (!dated) return true;
    const Value d = fromHeader(4);
    if (!d.isDate()) return false;
    return !(d.asDate() < from) && (to.empty() || !(to < d.asDate()));
  };
  const Value forBlock = block([site, siteMatches, inDates] {
    return Value(!current()->deleted() && (site == 0 || siteMatches()) && inDates());
  }, "{||!Deleted().and.(nRsz==0.or.IIF(lTarolo,BTRAKTAR,KODKIF(bszfej,FieldGet(1),1,.F.))==nRsz).and.DATUMBAN(KODKIF(bszfej,FieldGet(1),4,.F.))}");
  const Value whileBlock = block([nSzam] { return Value(sameArticle(field(3), nSzam)); }, "{||FieldGet(3)==nSzam}");
  const Value siteKey = block([fromHeader] { return Value::number(fromHeader(1).numberOr(0), 0); }, "{||KODKIF(bszfej,FieldGet(1),1,.F.)}");
  const Value work = WORKGEN(name, whileBlock, forBlock, site == 0 ? siteKey : Value());
  areas.select(itemsArea);
  if (!work.isNumeric() || work.asNumber() == 0) {
    rt::callFunction("NINCSADAT", {Value(1)});
    return;
  }

  // Totals over the selected items before the browse opens; a negative price counts no quantity.
  double qty = 0, booking = 0, currency = 0, forint = 0;
  table::WorkArea* wt = areas.area(static_cast<int>(work.asNumber()));
  for (wt->goTop(); !wt->eof(); wt->skip(1)) {
    w->goTo(static_cast<uint32_t>(wt->fieldGet(1).numberOr(0)));
    const double counted = num(5) < 0 ? 0 : num(4);
    qty = rt::roundHalfAway(rt::money::add(qty, counted), 3);
    booking = rt::roundHalfAway(rt::money::add(booking, rt::roundHalfAway(rt::money::times(counted, num(6)), 1)), 2);
    currency = rt::roundHalfAway(rt::money::add(currency, rt::roundHalfAway(rt::money::times(counted, num(5)), 1)), 2);
    forint = rt::roundHalfAway(rt::money::add(forint, rt::roundHalfAway(rt::money::times(rt::money::times(counted, num(5)), rate()), 1)), 2);
  }
  wt->goTop();
  if (!wt->eof()) w->goTo(static_cast<uint32_t>(wt->fieldGet(1).numberOr(0)));
  rt::assignVar("nOMenny", Value::number(qty, 2));
  rt::assignVar("nOElszar", Value::number(booking, 2));
  rt::assignVar("nODeviza", Value::number(currency, 2));
  rt::assignVar("nOForint", Value::number(forint, 2));

  std::string caption = site != 0 ? siteName + " " : std::string();
  caption += std::string(rt::alltrim(util::callIfExists("CIKK_ES_NEV", {nSzam}).stringOr(std::string(rt::alltrim(nSzam.asString()))))) + " " + words;
  view.setTitle(caption);
  const std::string qtyPicture = quantityPicture(w->fieldDef(4));
  const auto footer = [](const char* var, std::string picture) {
    return blockArgs([var, picture](Args) { return rt::callFunction("TRANSFORM", {lookup::common::var(var), Value(picture)}); },
                     std::string("{|o|TRANSFORM(") + var + ",'" + picture + "')}");
  };
  rt::assignVar("aTetSumBlock", arr({arr({Value(4), footer("nOMenny", qtyPicture)}), arr({Value(5), footer("nOElszar", "999,999,999.99")}),
                                     arr({Value(6), footer("nODeviza", "999,999,999.99")}),
                                     arr({Value(7), footer("nOForint", "999,999,999.99")})}));
  const Value copy = rt::callFunction("ACLONE", {cols});
  Value browseState, lastKey;
  std::vector<Value> a{view.value(), window, arr({Value(caption), Value(help)}), copy, browseState, Value(), Value(false), Value(), Value(false),
                       Value(), Value(), enter, work, rt::callFunction("MFILL", {copy}), Value(), Value(), lastKey};
  rt::callFunction("TETBROWSE", Args(std::span<Value>(a)));
  WORKDEL(name, work);
}

VAB_REGISTER(purchase_article_supplies) {
  rt::registerFunction("BSZFEJTET_LST", [](Args a) { BSZFEJTET_LST(a[1], a[2], a[3]); return Value(); }, 0, 3);
}

}  // namespace vab::purchase::supplies
