#include "stock/lots/price_rows.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/workarea_save.h"

namespace vab::stock::lots {

using rt::Args;
using rt::Value;

namespace {

constexpr int kLotOrderAvailable = 3;

using rt::at;
double num(const Value& a, size_t n) { return at(a, n).numberOr(0); }
void setAt(const Value& a, size_t n, const Value& v) {
  if (a.isArray() && n >= 1 && a.asArray()->size() >= n) a.asArray()->at(n) = v;
}

Value articleField(const Value& article, int field) {
  return lookup::KODKIF(rt::publics::get("agtor"), article, Value(field), Value(false));
}

Value say(const std::string& text) { return rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

table::WorkArea* areaOf(const Value& area) {
  auto& areas = table::workAreas();
  if (area.isNumeric()) return areas.area(static_cast<int>(area.asNumber()));
  if (area.isString() && !rt::alltrim(area.asString()).empty()) return areas.area(areas.areaOf(rt::alltrim(area.asString())));
  return nullptr;
}

Value fieldOr(table::WorkArea& w, int n) { return n >= 1 && n <= w.fieldCount() ? w.fieldGet(n) : Value(); }

// Where a kind's line table holds article, quantity and price (0: it has no line rule).
struct LineFields {
  int article = 0, quantity = 0, price = 0;
};
LineFields lineFields(int kind) {
  switch (kind) {
    case 1:
    case 5: return {3, 4, 5};
    case 2:
    case 3: return {2, 3, 4};
    default: return {};
  }
}

}  // namespace

std::string articleText(const Value& article) {
  if (article.isNumeric()) return rt::transform(article, rt::publics::get("P_ASZAM_").stringOr(""));
  return article.stringOr("");
}

double articleVat(const Value& article) {
  const Value v = articleField(article, 6);
  return v.isNumeric() ? v.asNumber() : rt::val(rt::alltrim(v.stringOr(""))).value;
}

double grossOf(double net, double vat) { return rt::money::percentOf(net, 100 + vat); }

void forEachLot(table::WorkArea& lots, const Value& warehouse, const Value& article, const std::string& mark,
                const std::function<void(table::WorkArea&)>& visit) {
  // The key holds the article as wide as its field: a code given without its trailing blanks
  // still finds its lots.
  std::string code = articleText(article);
  if (const int p = lots.fieldPos("BSZCIKK"); p > 0 && !article.isNumeric()) {
    const int width = lots.fieldDef(p).len;
    if (static_cast<int>(rt::utf8Length(code)) < width) code = rt::padr(code, static_cast<size_t>(width));
  }
  // A site code held as text (a header field of some tables) names the same warehouse.
  const double site = warehouse.isString() ? rt::val(rt::alltrim(warehouse.asString())).value : warehouse.numberOr(0);
  const std::string key = db::RAKSTR(Value::number(site, 0)).stringOr("") + code + mark;
  if (!lots.seek(Value(key), false)) return;
  for (; !lots.eof() && lots.fieldGet(2).numberOr(0) == site && sameArticle(lots.fieldGet(3), article);
       lots.skip(1)) {
    if (lots.deleted()) continue;
    visit(lots);
  }
}

Value ARGFELTOLT(const Value& warehouse, const Value& window, const Value& lineArea, Value& rows, const Value& kindArg,
                 const Value& picture, const Value& article, const Value& withCurrent) {
  VAB_PROC("ARGFELTOLT");
  const int kind = static_cast<int>(kindArg.numberOr(0));
  const bool sale = kind < 3;
  const bool withLine = withCurrent.logicalOr(false);
  std::vector<Value> display;
  rows = Value::array({});
  auto& list = rows.asArray()->items;

  Value save;
  if (!DBSET(rt::publics::get("beszall"), save, Value(kLotOrderAvailable))) {
    DBREST(save);
    return Value::array({});
  }
  table::WorkArea* lots = table::workAreas().currentArea();
  const int lotArea = lots->number();
  // On a credit note only what was used from a lot can be credited back to it.
  const bool credit = kind == 1 && util::varValue("lJovair").logicalOr(false);
  const std::string mark = credit ? "" : "1";
  const int keyField = sale ? 10 : 8;
  forEachLot(*lots, warehouse, article, mark, [&](table::WorkArea& l) {
    const double received = l.fieldGet(4).numberOr(0), used = l.fieldGet(5).numberOr(0);
    const double q = credit ? used : rt::money::sub(received, used);
    if (q <= 0) return;
    const double key = l.fieldGet(keyField).numberOr(0), salePrice = l.fieldGet(10).numberOr(0);
    for (Value& r : list) {
      if (rt::money::same(num(r, 1), key) && (sale || rt::money::same(num(r, 3), salePrice))) {
        setAt(r, 2, Value::number(rt::money::add(num(r, 2), q), 3));
        return;
      }
    }
    list.push_back(Value::array({Value::number(key, 2), Value::number(q, 3), Value::number(salePrice, 2)}));
  });

  const LineFields lf = lineFields(kind);
  table::WorkArea* lines = lf.article > 0 && kind != 4 ? areaOf(lineArea) : nullptr;
  if (lines && lines != lots) {
    const uint32_t noted = lines->recNo();
    for (lines->goTop(); !lines->eof(); lines->skip(1)) {
      if (lines->deleted() || (lines->recNo() == noted && !withLine)) continue;
      if (!sameArticle(fieldOr(*lines, lf.article), article)) continue;
      const double price = fieldOr(*lines, lf.price).numberOr(0);
      const double q = fieldOr(*lines, lf.quantity).numberOr(0);
      for (Value& r : list) {
        if (!rt::money::same(num(r, 1), price)) continue;
        double left = num(r, 2);
        if (kind == 1) left = credit ? rt::money::add(left, q) : rt::money::sub(left, q);
        else if (kind == 5) left = rt::money::sub(left, std::fabs(q));
        else left = rt::money::sub(left, q);
        setAt(r, 2, Value::number(left, 3));
        break;
      }
    }
    lines->goTo(noted);
    table::workAreas().select(lotArea);
  }
  DBREST(save);

  if (window.isArray() && window.asArray()->size() >= 2) {
    if (!list.empty()) {
      double vat = 0;
      std::string unit;
      table::WorkArea* here = table::workAreas().currentArea();
      if (here && rt::upper(here->alias()).starts_with("AGTOR") && here->fieldPos("AAFA") > 0) {
        const Value v = here->fieldGet("AAFA");
        vat = v.isNumeric() ? v.asNumber() : rt::val(rt::alltrim(v.stringOr(""))).value;
        if (here->fieldPos("AMEE") > 0) unit = here->fieldGet("AMEE").stringOr("");
      } else {
        vat = articleVat(article);
        unit = articleField(article, 3).stringOr("");
      }
      const std::string pic = picture.stringOr("");
      for (Value& r : list) {
        std::string text;
        if (sale) {
          const double gross = rt::roundHalfAway(grossOf(num(r, 1), vat), 1);
          text = rt::transform(at(r, 1), pic) + " N" + rt::transform(Value::number(gross, 1), pic) + " B" +
                 rt::transform(at(r, 2), "9999999.99") + " " + unit;
        } else {
          const Value gross = Value::number(rt::roundHalfAway(grossOf(num(r, 3), vat), 1), 1);
          r.asArray()->items.push_back(gross);
          text = std::string(rt::ltrim(rt::transform(at(r, 1), pic))) + " Besz.ár" + rt::transform(at(r, 2), "9999999.99") + " " +
                 unit + rt::transform(at(r, 3), pic) + " N.ea.ár" + rt::transform(gross, pic) + " B.ea.ár";
        }
        display.push_back(Value::array({Value(text)}));
      }
    }
    setAt(window, 2, Value::number(num(window, 2) - (sale ? 29 : 54)));
    if (display.size() > 4) setAt(window, 1, Value(1));
  }
  return Value::array(std::move(display));
}

bool VANFEMIRARU(const Value& warehouse, const Value& article, const Value& quantity) {
  VAB_PROC("VANFEMIRARU");
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  const std::string alias = rt::upper(w->alias());
  int kind;
  Value price;
  if (alias.starts_with("SZ")) {
    kind = 1;
    price = fieldOr(*w, 5);
  } else if (alias.starts_with("WX")) {
    kind = 2;
    price = fieldOr(*w, 4);
  } else if (alias.starts_with("WD")) {
    kind = 3;
    price = fieldOr(*w, 4);
  } else if (alias.starts_with("FORG")) {
    kind = 4;
    price = at(util::varValue("aGet"), 8);
  } else if (alias.starts_with("BS")) {
    kind = 5;
    price = fieldOr(*w, 5);
  } else {
    return false;
  }
  Value rows;
  ARGFELTOLT(warehouse, Value(), Value(w->number()), rows, Value(kind), Value(), article, Value(false));
  for (const Value& r : rows.asArray()->items)
    if (rt::money::same(num(r, 1), price.numberOr(0)))
      return rt::money::compare(rt::money::add(num(r, 2), 0.001), quantity.numberOr(0)) > 0;
  return false;
}

bool VANADOTTAR(const Value& warehouse, const Value& unitPrice) {
  VAB_PROC("VANADOTTAR");
  auto& areas = table::workAreas();
  const int lineArea = areas.current();
  table::WorkArea* line = areas.currentArea();
  if (!line) return false;
  const double quantity = fieldOr(*line, 4).numberOr(0);
  const Value article = fieldOr(*line, 3);
  if (quantity < 0) {
    const double need = std::fabs(quantity);
    if (!rt::functionExists("SZABADARU")) {
      util::callOrSay("SZABADARU", {}, util::pick3("A tételek szabad mennyisége (SZABADARU)", "Die freie Menge der Posten (SZABADARU)", "The free quantity of the lots (SZABADARU)"));
      return false;
    }
    std::vector<Value> args{warehouse, article, Value::number(need, 3), Value::array({}), Value(), unitPrice, Value()};
    const double free = rt::callFunction("SZABADARU", Args(std::span<Value>(args))).numberOr(0);
    Value salePrice = args[6];
    areas.select(lineArea);
    if (rt::money::compare(free, need) < 0) {
      const Value window = Value::array({Value(1), Value(25), Value(11), Value(76), Value(), Value(true), Value(3), Value(1)});
      Value rows;
      ARGFELTOLT(warehouse, Value::array({Value(1), Value(25), Value(11), Value(76), Value(), Value(true), Value(3), Value(1)}),
                 Value(lineArea), rows, Value(5), Value(), article, Value(false));
      areas.select(lineArea);
      if (rows.asArray()->size() == 0) {
        say("Nincs készlet a hivatkozott termékből !");
        return false;
      }
      say("Nincs a hivatkozott mennyiségű áru|az adott egységárú termékből !");
      const Value chosen = rt::callFunction(
          "BVALASZT", {window,
                       Value::array({Value("A hivatkozott cikkszám készlet adatai"), rt::callFunction("WMG", {Value("K")})}),
                       rows, Value::array({Value("Egységár"), Value("Mennyiség"), Value("N.elad.ár"), Value("Br.elad.ár")}),
                       Value(false)});
      areas.select(lineArea);
      if (chosen.isNumeric()) {
        FIELDPUT_R(5, chosen);
        for (const Value& r : rows.asArray()->items)
          if (rt::money::same(num(r, 1), chosen.asNumber())) {
            salePrice = at(r, 3);
            break;
          }
      }
    }
    if (!rt::isEmpty(salePrice) && salePrice.isNumeric()) {
      const double gross = rt::roundHalfAway(grossOf(salePrice.asNumber(), articleVat(article)), 1);
      areas.select(lineArea);
      FIELDPUT_R(8, Value::number(gross, 1));
      if (const Value browse = util::callIfExists("GETTBROWS"); browse.isObject()) form::callObj(browse, "RefreshCurrent");
    }
    areas.select(lineArea);
    return true;
  }
  if (unitPrice.numberOr(0) > 0) {
    say("Az adatmegadás hibás !|Visszáru esetén a mennyiség vagy az ár negatív kell legyen !");
    return false;
  }
  return true;
}

bool FEMJARELL() {
  VAB_PROC("FEMJARELL");
  table::WorkArea* line = table::workAreas().currentArea();
  if (!line) return true;
  const double quantity = fieldOr(*line, 4).numberOr(0);
  if (quantity < 0) {
    const Value field = entry::XGETACTIVE();
    const Value articles = util::callIfExists("ACTAGTOR");
    const Value keeping = articles.isNumeric() ? lookup::KODKIF(articles, fieldOr(*line, 3), Value(18), Value(false)) : Value();
    if (rt::isEmpty(keeping) && field.isObject()) {
      const Value now = form::callObj(field, "GetData");
      const Value before = form::callObj(field, "GetOriginal");
      if (!before.isNil() && !rt::money::same(now.numberOr(0), before.numberOr(0))) {
        say("Mennyiségi jóváírásnál az árat nem változtathatja !");
        form::callObj(field, "SetData", {before});
      }
    }
    return true;
  }
  if (quantity > 0 && fieldOr(*line, 5).numberOr(0) > 0) {
    say("Az adatmegadás hibás !|Jóváírás esetén a mennyiség vagy az ár negatív kell legyen !");
    return false;
  }
  return true;
}

VAB_REGISTER(stock_lot_price_rows) {
  rt::registerFunction("ARGFELTOLT", [](Args a) {
    Value rows;
    const Value r = ARGFELTOLT(a[1], a[2], a[3], rows, a[5], a[6], a[7], a[8]);
    if (a.count() >= 4) a.ref(4) = rows;
    return r;
  }, 0, 8);
  rt::registerFunction("VANFEMIRARU", [](Args a) { return Value(VANFEMIRARU(a[1], a[2], a[3])); }, 0, 4);
  rt::registerFunction("VANADOTTAR", [](Args a) { return Value(VANADOTTAR(a[1], a[2])); }, 0, 2);
  rt::registerFunction("FEMJARELL", [](Args) { return Value(FEMJARELL()); }, 0, 1);
}

}  // namespace vab::stock::lots
