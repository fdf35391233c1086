#include "sales/lines/price_choice.h"

#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "master/prices/price_list.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/lines/article_fields.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/fieldput.h"

namespace vab::sales::lines {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF6 = -5;
constexpr int kPgDn = 3;
constexpr int kEsc = 27;

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

using rt::at;

using util::pick3;

std::string upperAlias(int area) {
  table::WorkArea* w = area > 0 ? table::workAreas().area(area) : nullptr;
  return w ? rt::upper(w->alias()) : std::string();
}

// Where the line comes from, read from the alias of the caller's table.
enum class Source { Movement, CashWork, Work, Line, Order, Other };

struct Case {
  Source source = Source::Other;
  Value site;
  Value article;  // of the lots
  Value partner;
  Value priceDate;
  double rate = 1;
  int priceField = 5;
  int lotMode = 1;
};

Case caseOf(int area) {
  const std::string alias = upperAlias(area);
  const Value header = util::varValue("aFejGet");
  table::WorkArea* w = area > 0 ? table::workAreas().area(area) : nullptr;
  auto field = [w](int n) { return w && w->fieldCount() >= n ? w->fieldGet(n) : Value(); };
  auto rateOf = [](const Value& v) { return isEmptyArg(v) ? 1.0 : v.numberOr(1); };
  Case c;
  c.site = rt::publics::get("nTphKod");
  if (alias.starts_with("FORG")) {
    c = {Source::Movement, at(header, 3), at(header, 6), Value(), Value(), 1, 8, 4};
  } else if (alias.starts_with("WX")) {
    c = {Source::CashWork, c.site, field(2), Value(), Value(), 1, 5, 2};
  } else if (alias.starts_with("WD")) {
    c = {Source::Work, c.site, field(2), Value(), Value(), 1, 4, 3};
  } else if (alias.starts_with("SZ")) {
    c = {Source::Line, at(header, 23), field(3), at(header, 6), at(header, 2), rateOf(at(header, 20)), 5, 1};
  } else if (alias.starts_with("RE")) {
    c = {Source::Order, at(header, 1), Value(), at(header, 6), at(header, 8), rateOf(at(header, 16)), 5, 1};
  } else {
    // Opened on another table: the lots are priced by sale price, counting no lines; on the
    // article table they are the current article's.
    c.lotMode = 0;
    if (alias.starts_with("AGTOR")) c.article = field(1);
  }
  return c;
}

Value row(std::string text) { return Value::array({Value(std::move(text))}); }
std::string rowText(const Value& r) { return r.isString() ? r.asString() : at(r, 1).stringOr(""); }
double rowValue(const Value& r) { return rt::val(rt::alltrim(rowText(r))).value; }

// The partner's price of the article (the article being typed when the check runs in an entry,
// else the line's), as PARTARVAN answers it, with its row added preselected.
double partnerPrice(const Case& c, int area, const Value& lGet, std::vector<Value>& rows, Value& window, Value& preset) {
  Value article;
  const Value active = entry::XGETACTIVE();
  if (active.isObject() && isEmptyArg(lGet)) {
    article = form::callObj(active, "GetData");
  } else {
    table::WorkArea* w = area > 0 ? table::workAreas().area(area) : nullptr;
    if (w && w->fieldCount() >= 3) article = w->fieldGet(3);
  }
  if (article.isNumeric()) article = Value(rt::transform(article, util::varValue("P_ASZAM_").stringOr("")));
  std::vector<Value> args{c.partner, article, c.priceDate, Value("")};
  const double price = rt::callFunction("PARTARVAN", rt::Args(std::span<Value>(args))).numberOr(0);
  if (price == 0) return 0;
  const std::string currency(rt::alltrim(args[3].stringOr("")));
  const rt::Date from = args[2].isDate() ? args[2].asDate() : rt::Date();
  rows.push_back(row(rt::str(price, 10, 2) + " " + currency + "(" + rt::dtoc(from) + ")"));
  window.asArray()->at(2) = Value::number(window.asArray()->at(2).numberOr(0) - 5);
  preset = Value(static_cast<int>(rows.size()));
  return price;
}

// A lot row of a movement names the lot's net sale unit price in the 13 characters before
// "N.". A row without it (no lot) leaves the movement's sale price as it is.
bool lotSalePrice(const std::string& text, double& price) {
  const size_t pos = rt::at("N.", text);
  if (pos == 0) return false;
  const int64_t start = std::max<int64_t>(1, static_cast<int64_t>(pos) - 13);
  price = rt::val(rt::alltrim(rt::substr(text, start, static_cast<int64_t>(pos) - start))).value;
  return true;
}

}  // namespace

Value ARVALASZT(const Value& nValaszt, const Value& nAreaArg, const Value& nJel, const Value& lGet) {
  auto& areas = table::workAreas();
  // F6 pressed inside the box must not open a second one.
  const Value oldF6 = SETKEY_R(kF6, Value());
  const bool take = isEmptyArg(nJel) || nJel.numberOr(0) < 3;
  const int lastKey = static_cast<int>(form::NLASTKEY().numberOr(0));
  const int entryArea = areas.current();
  if (lastKey == kPgDn && upperAlias(entryArea).starts_with("FORG")) {
    SETKEY_R(kF6, oldF6);
    return Value(0);
  }
  const int area = nAreaArg.isNumeric() ? static_cast<int>(nAreaArg.asNumber()) : entryArea;

  int remembered = 0;
  std::string picture;
  if (!upperAlias(entryArea).starts_with("AGTOR")) {
    remembered = entryArea;
    if (!DBSELECT(MELYAGTOR())) {
      areas.select(remembered);
      SETKEY_R(kF6, oldF6);
      return Value();
    }
    if (table::WorkArea* art = areas.currentArea(); art && art->fieldPos("AAR1") > 0) {
      const table::FieldDef f = art->fieldDef(art->fieldPos("AAR1"));
      picture = rt::padl(".99", static_cast<size_t>(std::max(3, f.len)), "9");
    }
  }
  const int articleArea = areas.current();
  const Case c = caseOf(area);

  Value result;
  if (lastKey != kEsc) {
    Value window = Value::array({Value(4), Value(55), Value(11), Value(75), Value(), Value(true), Value(3), Value(1), Value(-1)});
    Value preset = nValaszt;
    std::vector<Value> rows;
    Value lots = Value::array({});
    table::WorkArea* art = areas.area(articleArea);
    const bool lotVariant = rt::publics::get("lFemir").logicalOr(false) && c.source != Source::Order && art &&
                            (art->fieldCount() < 18 || rt::isEmpty(art->fieldGet(18)));
    bool available = true;
    if (lotVariant) {
      if (!rt::functionExists("ARGFELTOLT")) {
        util::callOrSay("ARGFELTOLT", {}, pick3("A tételek árai", "Die Preise der Posten", "The prices of the lots"));
        available = false;
      } else {
        std::vector<Value> args{c.site, window, Value(area), lots, Value(c.lotMode), Value(picture), c.article, Value(nValaszt.isNil())};
        const Value got = rt::callFunction("ARGFELTOLT", rt::Args(std::span<Value>(args)));
        lots = args[3].isArray() ? args[3] : Value::array({});
        if (got.isArray())
          for (const Value& r : got.asArray()->items) rows.push_back(r.isString() ? row(r.asString()) : r);
        if (rows.empty()) {
          rows.push_back(row("Nincs készlet az adott áruból !"));
          lots = Value::array({Value::array({Value(0), Value(0)})});
        }
      }
    } else {
      const Value got = prices::ARFELTOLT(window);
      if (got.isArray()) rows = got.asArray()->items;
    }
    Value partnerFound;
    if (available && !isEmptyArg(c.partner) && VANDBFILE("PARTAR")) {
      // The article table is current: PARTARVAN comes back to it.
      partnerFound = Value::number(partnerPrice(c, area, lGet, rows, window, preset));
    }
    int chosen = 0;
    if (available) {
      const bool presetOk = preset.isNumeric() && preset.asNumber() >= 1 && preset.asNumber() <= static_cast<double>(rows.size());
      if (VANFILE("ARVALASZ.TXT") && presetOk && rowValue(rows[static_cast<size_t>(preset.asNumber()) - 1]) != 0) {
        chosen = static_cast<int>(preset.asNumber());
      } else {
        const Value got = callIfExists("BOXMENU", {Value::array(rows), Value::array({}), Value(pick3("Árak", "Preise", "Prices")),
                                                   presetOk ? preset : Value(), window, Value(1)});
        callIfExists("MENUZAR", {window});
        chosen = static_cast<int>(got.numberOr(0));
        if (chosen < 0 || chosen > static_cast<int>(rows.size())) chosen = 0;
      }
    }
    if (take && chosen > 0) {
      const std::string text = rowText(rows[static_cast<size_t>(chosen) - 1]);
      double price = rowValue(rows[static_cast<size_t>(chosen) - 1]);
      // Sale prices I to III are forint prices: a currency document gets them at its rate.
      const bool convert = util::logicalIfExists("DEVARSET", {}, true);
      if (c.rate != 1 && c.rate != 0 && convert && chosen <= 3) price = rt::money::quotient(price, c.rate, 2);
      const Value nPrice = Value::number(price, 2);
      if (c.source == Source::Movement) {
        callIfExists("GETSET", {Value(8), nPrice});
        double sale = 0;
        if (lotSalePrice(text, sale)) callIfExists("GETSET", {Value(12), Value::number(sale, 2)});
      } else if (!lGet.isNil()) {
        callIfExists("GETSET", {Value(c.source == Source::Work ? 4 : 5), nPrice});
      } else if (area > 0 && areas.area(area)) {
        const int here = areas.current();
        areas.select(area);
        FIELDPUT_R(c.priceField, nPrice);
        const Value browse = callIfExists("GETTBROWS");
        if (browse.isObject()) {
          form::callObj(browse, "RefreshCurrent");
          callIfExists("TFOOTINGFRISS", {browse, util::varValue("aTetSumBlock")});
        }
        areas.select(here);
      }
      if (lotVariant) rt::publics::set("nMennyLimit", at(at(lots, static_cast<size_t>(chosen)), 2));
      result = nPrice;
    } else {
      result = partnerFound;
    }
  }
  if (remembered > 0) areas.select(remembered);
  SETKEY_R(kF6, oldF6);
  return result;
}

VAB_REGISTER(sales_lines_price_choice) {
  // The order-line editor passes a fifth argument that means nothing here.
  rt::registerFunction("ARVALASZT", [](rt::Args a) { return ARVALASZT(a[1], a[2], a[3], a[4]); }, 0, 5);
}

}  // namespace vab::sales::lines
