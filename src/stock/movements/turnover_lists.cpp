#include "stock/movements/turnover_lists.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "app/shell/basemenu.h"
#include "platform/rt/utf8.h"
#include "print/lists/work_tables.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_entry.h"
#include "ui/lookup/doc_numbers.h"
#include "util/byname.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
table::WorkArea* current() { return table::workAreas().currentArea(); }
Value field(int n) {
  table::WorkArea* wa = current();
  return wa && !wa->eof() && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
}
bool sameCode(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
  return a.numberOr(0) == b.numberOr(0);
}
Value lookupCol(const char* desc, int own, int shown) { return arr({rt::publics::get(desc), Value(own), Value(shown)}); }
Value window() { return arr({Value(0), Value(0), call("RMAXROW"), Value(79), Value(), Value(true), Value(3), Value(1)}); }
Value colours() {
  return block([] {
    table::WorkArea* wa = current();
    return wa && wa->deleted() ? arr({Value(1), Value(2)}) : arr({Value(3), Value(4)});
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
}
std::string siteName(const Value& w) {
  const Value n = util::callIfExists("TP_NEV", {w});
  return n.isString() ? n.asString() : std::string(rt::alltrim(call("KODKIF", {rt::publics::get("tphely"), w, Value(2), Value(false)}).stringOr(""))) + " ";
}
std::string articleName(const Value& a) {
  const Value n = util::callIfExists("CIKK_ES_NEV", {a});
  return n.isString() ? n.asString() : std::string(rt::rtrim(a.stringOr("")));
}

// The movement table's title, replaced for one browse and put back on every way out.
class TitleSwap {
 public:
  explicit TitleSwap(const Value& desc) : head_(TableDesc(desc).head()), old_(head_.at(2)) {}
  void set(const std::string& t) { head_.at(2) = Value(t); }
  ~TitleSwap() { head_.at(2) = old_; }
  TitleSwap(const TitleSwap&) = delete;
  TitleSwap& operator=(const TitleSwap&) = delete;

 private:
  rt::Array& head_;
  Value old_;
};

}  // namespace

void NINCSADAT(const Value& kind) {
  static const Tri kinds[] = {{"beszállítás", "Einlieferung", "incoming supply"},
                              {"eladás", "Auslieferung", "sale"},
                              {"egyéb árumozgás", "sonstige Umsatz", "other goods traffic"},
                              {"vevői megrendelés", "Kundenbestellung", "customer order"},
                              {"saját megrendelés", "Lieferantbestellung", "supplier order"},
                              {"vevői ajánlat", "Kundenangebot", "customer offer"},
                              {"saját ajánlat", "Lieferantangebot", "supplier offer"}};
  const int k = static_cast<int>(kind.numberOr(0));
  const std::string what = k >= 1 && k <= 7 ? byLanguage(kinds[k - 1]) : std::string();
  call("RMESSAGEBOX", {Value(), Value(lookup::HMG(2)), Value(byLanguage({"Nem volt ", "Es war keine ", "There was no "}) + what)});
}

void FORGCR_LST(const Value& warehouse, const Value& article, const Value& range, const Value& direction) {
  VAB_PROC("FORGCR_LST");
  auto& areas = table::workAreas();
  const int home = areas.current();
  const Value forg = rt::publics::get("forg");
  if (!TableDesc::isDescriptor(forg)) return;
  TitleSwap title(forg);
  rt::PrivateScope scope;
  scope.declare("aTetSumBlock");
  scope.declare("nOMenny", Value(0));
  scope.declare("nOElszar", Value(0));
  Value forgArea;
  if (!DBSELECT(forg, Value(false), Value(1), Value(), &forgArea)) return;
  table::WorkArea* wa = current();
  wa->goTop();
  const bool out = direction.stringOr("") == "-";
  const std::string words = out ? byLanguage({" egyéb csökkenése", " sonstige Abnahme", " other decrease"})
                                : byLanguage({" egyéb növekedése", " sonstige Zunahme", " other increase"});
  const std::string help = call("WMG", {Value("K")}).stringOr("") + "," + call("LMG", {Value(3)}).stringOr("");
  const Value view = block([] { return Value(FORG_KARB(field(1), Value(4))); }, "{||FORG_KARB(FieldGet(1),4)}");
  const auto browse = [&](const Value& columns, const Value& sums, const Value& top, const Value& bottom) {
    call("KODBROWSE", {forg, window(), arr({Value(TableDesc(forg).title()), Value(help)}), columns, sums, Value(), Value(), colours(),
                       Value(false), top, bottom, view, Value(), call("MFILL", {columns})});
  };
  const bool allSites = warehouse.numberOr(0) == 0;
  const bool allArticles = rt::isEmpty(article);
  const int whField = out ? 3 : 4, otherField = out ? 4 : 3;
  const Value kind = lookupCol("mozgas", 2, 4), other = lookupCol("tphely", otherField, 2);
  if (allSites && allArticles) {
    browse(rt::publics::get("FORGLstSp"), rt::publics::get("FORGSumSp"), Value(), Value());
  } else if (allSites) {
    wa->setOrder(2);
    if (!wa->seek(article, false)) {
      NINCSADAT(Value(3));
    } else {
      title.set(articleName(article) + byLanguage({" forgalma", " Umsatz", "turnover"}));
      browse(arr({Value(1), kind, lookupCol("tphely", 3, 2), lookupCol("tphely", 4, 2), Value(5), Value(7), Value(8)}), Value(),
             block([article] { return Value(current()->bof() || !sameCode(field(6), article)); }, "{||bof().or.FieldGet(6)#nSzam}"),
             block([article] { return Value(current()->eof() || !sameCode(field(6), article)); }, "{||eof().or.FieldGet(6)#nSzam}"));
    }
  } else {
    wa->setOrder(out ? 3 : 4);
    if (!wa->seek(warehouse, false)) {
      NINCSADAT(Value(3));
    } else if (allArticles) {
      title.set(siteName(warehouse) + words);
      const Value w = warehouse;
      browse(arr({Value(1), kind, other, Value(5), lookupCol("agtor", 6, 2), Value(7), Value(8)}), arr({Value(7)}),
             block([w, whField] { return Value(current()->bof() || field(whField).numberOr(0) != w.numberOr(0)); }, "{||bof().or.FieldGet(nMezo)#nRsz}"),
             block([w, whField] { return Value(current()->eof() || field(whField).numberOr(0) != w.numberOr(0)); }, "{||eof().or.FieldGet(nMezo)#nRsz}"));
    } else {
      const bool dated = range.isArray() && range.asArray()->size() >= 2 && range.asArray()->at(1).isDate();
      const rt::Date from = dated ? range.asArray()->at(1).asDate() : rt::Date();
      const rt::Date to = dated && range.asArray()->at(2).isDate() ? range.asArray()->at(2).asDate() : rt::Date();
      const int whf = whField;
      const Value w = warehouse;
      // The time of day; the work table's "WD" prefix is WORKGEN's.
      Value name = Value([] {
        std::string t = rt::clock::timeString();
        std::erase(t, ':');
        return t;
      }());
      const Value whileBlock = block([w, whf] { return Value(field(whf).numberOr(0) == w.numberOr(0)); }, "{||FieldGet(nMezo)==nRsz}");
      const Value forBlock = block([article, dated, from, to] {
        if (current()->deleted() || !sameCode(field(6), article)) return Value(false);
        if (!dated) return Value(true);
        const Value d = field(5);
        return Value(d.isDate() && !(d.asDate() < from) && !(to < d.asDate()));
      }, "{||!Deleted().and.FieldGet(6)==nSzam.and.Between(FieldGet(5),aDat[1],aDat[2])}");
      const Value work = WORKGEN(name, whileBlock, forBlock, Value(), Value(), Value(), Value(true));
      areas.select(static_cast<int>(forgArea.numberOr(0)));
      if (!work.isNumeric() || work.asNumber() == 0) {
        NINCSADAT(Value(3));
      } else {
        title.set(siteName(warehouse) + articleName(article) + words);
        // The value total adds up the values as the column shows them, to the fillér.
        double qty = 0, value = 0;
        table::WorkArea* w2 = areas.area(static_cast<int>(work.asNumber()));
        uint32_t first = 0;
        for (w2->goTop(); !w2->eof(); w2->skip(1)) {
          wa->goTo(static_cast<uint32_t>(w2->fieldGet(1).numberOr(0)));
          if (!first) first = wa->recNo();
          qty = rt::money::add(qty, wa->fieldGet(7).numberOr(0));
          value = rt::money::add(value, rt::roundHalfAway(rt::money::times(wa->fieldGet(7).numberOr(0), wa->fieldGet(8).numberOr(0)), 2));
        }
        rt::assignVar("nOMenny", Value::number(qty, 2));
        rt::assignVar("nOElszar", Value::number(rt::roundHalfAway(value, 2), 2));
        const Value valueCol = arr({Value(call("R_IDSTR", {Value(21)}).stringOr("Érték")),
                                    block([] { return Value::number(rt::roundHalfAway(rt::money::times(field(7).numberOr(0), field(8).numberOr(0)), 2), 2); },
                                          "{||Round(FieldGet(7)*FieldGet(8),2)}"),
                                    Value("N")});
        Value columns = arr({Value(1), kind, other, Value(5), Value(7), Value(8), valueCol});
        const auto sumText = [](const char* var) {
          return block([var] {
            const Value v = util::varValue(var);
            const Value t = util::callIfExists("COLSUMSTR", {v});
            return t.isString() ? t : Value(rt::str(v.numberOr(0), 14, 2));
          }, std::string("{||COLSUMSTR(") + var + ")}");
        };
        rt::assignVar("aTetSumBlock", arr({arr({Value(5), sumText("nOMenny")}), arr({Value(7), sumText("nOElszar")})}));
        wa->goTo(first);
        Value browseState, lastKey;
        std::vector<Value> args{forg, window(), arr({Value(TableDesc(forg).title()), Value(help)}), columns, browseState, Value(), Value(),
                                colours(), Value(), Value(), Value(), view, work, call("MFILL", {columns}), Value(), Value(), lastKey};
        rt::callFunction("TETBROWSE", Args(std::span<Value>(args)));
        WORKDEL(name, work);
      }
    }
  }
  if (areas.area(home)) areas.select(home);
}

std::pair<double, double> boxColumns(const std::string& title) {
  const double len = static_cast<double>(std::min<size_t>(rt::utf8Length(title), 70));
  if (len <= 50) return {20, 40};
  const double left = (80 - len - 5) / 2;
  return {left, 80 - left};
}

void FORGLISTA(const Value& site, const Value& article, const Value& condition) {
  VAB_PROC("FORGLISTA");
  const Value keys = call("SAVSETK");
  const bool oneSite = site.numberOr(0) != 0;
  for (;;) {
    const std::string suffix = byLanguage({" feldolgozása", " Bearbeitung", " processing"});
    const std::string prefix = byLanguage({"Egyéb forgalom ", "Sonstige Warenumsatz ", "Other goods traffic "});
    const std::string siteText = oneSite ? siteName(site) : byLanguage({"Összes telephely", "Alle Läger", "All stores"});
    const std::string articleText = !rt::isEmpty(article) ? articleName(article) : byLanguage({"Összes áru", "Alle Artikel", "All the articles"});
    std::vector<Value> texts, tips, names;
    const auto entry = [&](const std::string& text, const std::string& tip, const char* name) {
      texts.push_back(arr({Value(text)}));
      tips.push_back(Value(tip));
      if (name) names.push_back(Value(name));
    };
    entry(byLanguage({"Beszállítása", "Zulieferung", "Incoming supplies"}), byLanguage({"Beszállítók", "Zulieferung", "Incoming supplies"}) + suffix,
          nullptr);
    entry(byLanguage({"Kiszállítása", "Auslieferung", "Outgoing deliveries"}),
          byLanguage({"Számlák", "Auslieferung", "Outgoing deliveries"}) + suffix, nullptr);
    if (oneSite) {
      entry(prefix + byLanguage({"növekedése", "Zunahme", "increase"}),
            byLanguage({"Egyéb árukészlet-növekedés", (prefix + "Bestandzunahme").c_str(), "Stocks increase"}) + suffix, nullptr);
      entry(prefix + byLanguage({"csökkenése", "Abnahme", "decrease"}),
            byLanguage({"Egyéb árukészlet-csökkenés", (prefix + "Bestandabnahme").c_str(), "Stocks decrease"}) + suffix, "FORGCR_Lst");
    } else {
      entry(byLanguage({"Egyéb forgalma", "Sonstige Umsatz", "Other goods traffic"}),
            byLanguage({"Egyéb árumozgás", "Sonstige Umsatz", "Other goods traffic"}) + suffix, nullptr);
    }
    if (!FILEPATH("SZALLFEJ.DBF").empty()) {
      const std::string t = byLanguage({"Számlázatlan szállítók", "Unfakturierte Lieferscheine", "Unbilled waybills"});
      entry(t, t, "SZALFT_Lst");
    }
    const std::string orders = byLanguage({"Vevői megrendelések", "Kundenbestellungen", "Customer orders"});
    entry(orders, orders + suffix, "RENDTET_Lst");
    const std::string supplier = byLanguage({"Szállítói megrendelések", "Lieferantbestellungen", "Supplier orders"});
    entry(supplier, supplier + suffix, "SRENDTET_Lst");

    std::string title = siteText + " " + articleText;
    if (rt::utf8Length(title) > 70) title = std::string(rt::utf8Left(title, 70));
    const auto [left, right] = boxColumns(title);
    const Value win = arr({Value(6), Value::number(left, 1), Value(16), Value::number(right, 1), rt::publics::get("MSGSZIN"), Value(true),
                           Value(3), Value(1), Value::number(-1.0, 1)});
    const Value chosen = call("BOXMENU", {arr(texts), arr(tips), Value(title), Value(1), win});
    call("ABLAKZAR");
    const int n = chosen.isNumeric() ? static_cast<int>(chosen.asNumber()) : 0;
    if (n <= 0) break;
    // A list that is not there says so; the menu comes back.
    if (n == 1) callOrSay("BSZFEJTET_LST", {site, article, condition}, texts[0].asArray()->at(1).stringOr(""));
    else if (n == 2) callOrSay("SZLFEJTET_LST", {site, article, condition}, texts[1].asArray()->at(1).stringOr(""));
    else if (n == 3) FORGCR_LST(site, article, condition, Value("+"));
    else if (static_cast<size_t>(n - 3) <= names.size()) {
      const std::string name = rt::upper(names[static_cast<size_t>(n - 4)].stringOr(""));
      const std::string what = static_cast<size_t>(n) <= texts.size() ? texts[static_cast<size_t>(n - 1)].asArray()->at(1).stringOr("") : name;
      if (name == "FORGCR_LST") FORGCR_LST(site, article, condition, Value("-"));
      else if (name == "SZALFT_LST") callOrSay("SZALFT_LST", {site, article, condition, Value("-")}, what);
      else if (name == "RENDTET_LST") call("RENDTET_LST", {site, article, condition, Value("-")});
      else if (name == "SRENDTET_LST") call("SRENDTET_LST", {site, article, condition, Value("-")});
    }
  }
  call("RESTSETK", {keys});
}

void TPH_LST() {
  const Value keys = call("SAVSETK");
  const Value tphely = rt::publics::get("tphely");
  if (DBSELECT(tphely, Value(false), Value(1))) {
    current()->goTop();
    call("SETKEY_R", {Value(-3), block([] { FORGLISTA(field(1), Value(0), Value()); return Value(); }, "{||FORGLISTA(FieldGet(1),0)}")});
    const Value stockList = block([] { return call("RAKT_LST", {field(1), Value(0), Value(4)}); }, "{||RAKT_LST(FieldGet(1),0,4)}");
    std::vector<Value> columns;
    for (int f = 1; f <= current()->fieldCount(); ++f) columns.emplace_back(f);
    const Value cols = arr(columns);
    call("KODBROWSE", {tphely, arr({Value(2), Value(10), Value(22), Value(67), Value(), Value(true), Value(3), Value(1)}),
                       arr({Value(TableDesc(tphely).title()),
                            Value(call("WMG", {Value("K")}).stringOr("") +
                                  byLanguage({",Enter:Készlet lista,F4:Forgalom lista", ",Enter:Bestandsliste,F4:Umsatzliste",
                                              ",Enter:Stocks list,F4:Turnover list"}))}),
                       cols, Value(), Value(), Value(), colours(), Value(false), Value(), Value(), stockList, Value(), call("MFILL", {cols})});
  }
  call("RESTSETK", {keys});
}

VAB_REGISTER(stock_turnover_lists) {
  rt::registerFunction("FORGLISTA", [](Args a) { FORGLISTA(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerEntryPoint("TPH_LST", [](Args) { TPH_LST(); return Value(); }, 0, 0);
  rt::registerFunction("FORGCR_LST", [](Args a) { FORGCR_LST(a[1], a[2], a[3], a[4]); return Value(); }, 0, 4);
  rt::registerFunction("NINCSADAT", [](Args a) { NINCSADAT(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::stock
