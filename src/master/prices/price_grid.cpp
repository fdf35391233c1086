#include "master/prices/price_grid.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/form/form_values.h"
#include "util/byname.h"

namespace vab::prices {

using rt::Value;
using util::callIfExists;

namespace {

// The article table's work area in this task (opened when it is not), the selection unchanged.
table::WorkArea* articles() {
  auto& areas = table::workAreas();
  const Value agtor = util::varValue("agtor");
  if (!TableDesc::isDescriptor(agtor)) return nullptr;
  int n = areas.areaOf(TableDesc(agtor).alias());
  if (n == 0) {
    const int back = areas.current();
    Value a;
    if (DBSELECT(agtor, Value(false), Value(1), Value(), &a)) n = static_cast<int>(a.numberOr(0));
    areas.select(back);
  }
  return n ? areas.area(n) : nullptr;
}

table::WorkArea* row() { return table::workAreas().currentArea(); }

double num(table::WorkArea* w, int pos) {
  return w && pos >= 1 && pos <= w->fieldCount() && !w->eof() ? w->fieldGet(pos).numberOr(0) : 0;
}
double num(table::WorkArea* w, const char* name) { return w && w->fieldPos(name) > 0 ? num(w, w->fieldPos(name)) : 0; }

double vatRate(table::WorkArea* art) {
  return art && art->fieldPos("AAFA") > 0 && !art->eof() ? rt::val(rt::alltrim(art->fieldGet("AAFA").stringOr(""))).value : 0;
}

// Field `pos` of the article `code`, the article table's record kept.
double articleField(const Value& code, int pos) {
  table::WorkArea* art = articles();
  if (!art || pos <= 0) return 0;
  const uint32_t rec = art->recNo();
  Value key = code;
  if (code.isString() && art->fieldCount() >= 1 && art->structure().front().type == 'C')
    key = Value(rt::padr(code.asString(), static_cast<size_t>(art->structure().front().len)));
  const double v = art->seek(key, false) ? num(art, pos) : 0;
  art->goTo(rec);
  return v;
}

Value aGetAt(size_t n) {
  const Value a = util::varValue("aGet");
  return elem(a, n);
}

}  // namespace

std::string ARUNEV() {
  table::WorkArea* art = articles();
  return art && !art->eof() && art->fieldCount() >= 2 ? art->fieldGet(2).stringOr("") : std::string();
}
double ELADAR() { return num(articles(), "AAR1"); }
double ELADAR4() { return num(articles(), "AAR4"); }
double BEAR(int purchasePos) { return num(articles(), purchasePos); }

double BRUTTOAR() {
  table::WorkArea* w = row();
  const double price = num(w, 2);
  table::WorkArea* art = articles();
  const double rate = vatRate(art);
  if (price > 0) return rt::roundHalfAway(rt::money::percentOf(price, rt::money::add(100, rate)), 1);
  const Value code = w && !w->eof() ? w->fieldGet(1) : Value();
  double list = art ? articleField(code, art->fieldPos("AAR4")) : 0;
  if (list == 0 && art) list = articleField(code, art->fieldPos("AAR1"));
  return rt::roundHalfAway(rt::money::percentOf(list, rt::money::add(100, rate)), 1);
}

double HKULCS(int pricePos, int purchasePos) {
  double price = pricePos ? 0 : num(row(), 2);
  table::WorkArea* art = articles();
  const double purchase = num(art, purchasePos);
  if (purchase == 0) return 0;
  if (pricePos) price = num(art, pricePos);
  return 100 * price / purchase - 100;
}

bool ARVALTL(int field) {
  table::WorkArea* w = row();
  if (!w || w->eof() || w->fieldCount() < 6) return true;
  const double percent = rt::money::add(100, num(w, 6));
  if (field == 2) w->fieldPut(3, Value::number(rt::roundHalfAway(rt::money::percentOf(num(w, 2), percent), 2), 2));
  else if (field == 3) w->fieldPut(2, Value::number(rt::money::quotient(rt::money::times(num(w, 3), 100), percent, 2), 2));
  return true;
}

bool NEMBELF(int countryPos, int partnerArea) {
  table::WorkArea* p = table::workAreas().area(partnerArea);
  std::string country;
  if (p && countryPos >= 1 && countryPos <= p->fieldCount() && !p->eof()) country = p->fieldGet(countryPos).stringOr("");
  const std::string two = rt::padr(country, 2);
  const bool domestic = two == "H " || two == "HU";
  if (domestic) {
    const Value field = callIfExists("XGETACTIVE");
    if (field.isObject()) {
      const Value v = field.asObject()->callMethod("GetData", {});
      if (!rt::isEmpty(v)) {
        Value blanks("   ");
        field.asObject()->callMethod("SetData", rt::Args(std::span<Value>(&blanks, 1)));
        field.asObject()->callMethod("display", {});
      }
    }
  }
  return !domestic;
}

Value CBLOCK(const std::string& name, const Value& number) {
  return Value(rt::CodeBlock::fromFunction([name, number](rt::Args) {
    return rt::functionExists(name) ? rt::callFunction(name, {number}) : Value();
  }));
}

bool ARSZAM0() {
  const Value price = aGetAt(2), margin = aGetAt(3);
  const Value field = callIfExists("XGETACTIVE");
  const bool changed = field.isObject() && field.asObject()->getMember("changed").logicalOr(false);
  if ((rt::isEmpty(price) && !rt::isEmpty(margin)) || changed) {
    const double v = rt::roundHalfAway(rt::money::percentOf(aGetAt(4).numberOr(0), rt::money::add(100, margin.numberOr(0))), 1);
    callIfExists("GETSET", {Value(2), Value::number(v, 2)});
  }
  return true;
}

void ARKARB(const Value& descriptor, int purchasePos, int mode) {
  table::WorkArea* w = row();
  if (!w) return;
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(8)));
  auto item = [](const Value& ref, const Value& valid, const Value& picture, const Value& explain, bool layout) {
    std::vector<Value> e{ref, Value(), valid, picture, explain};
    if (layout) {
      e.emplace_back();
      e.emplace_back(true);
    }
    return Value::array(std::move(e));
  };
  const Value validMargin(rt::CodeBlock::fromFunction([](rt::Args) { return Value(ARSZAM0()); }));
  const Value validPrice(rt::CodeBlock::fromFunction([](rt::Args) { return Value(aGetAt(2).numberOr(0) > 0); }));
  const Value purchaseRef = Value::array({Value("Beszerzési ár"), CBLOCK("RGet", Value(4)), Value("N"), Value(4), Value("")});
  const Value fields = Value::array({item(Value(1), Value(), Value(), Value::array({util::varValue("agtor"), Value(2)}), true),
                                     item(purchaseRef, Value(), Value("999,999.99"), Value(), true),
                                     item(Value(3), validMargin, Value(), Value(), false),
                                     item(Value(2), validPrice, Value("9999999.99"), Value(), false)});
  AGETGEN(descriptor, fields, mode);
  const Value aGet = util::varValue("aGet");
  const double purchase = articleField(w->fieldGet(1), purchasePos);
  aGet.asArray()->at(4) = Value::number(purchase, 2);
  const double price = aGet.asArray()->at(2).numberOr(0);
  if (price != 0 && purchase != 0) aGet.asArray()->at(3) = Value::number(rt::money::quotient(rt::money::times(price, 100), purchase, 0) - 100, 2);
  const Value win = Value::array({Value(1), Value(15), Value(12), Value(65), Value(), Value(true), Value(3), Value(1)});
  const Value how = callIfExists("AGETINP", {descriptor, win, Value("Ártábla megadás"), fields, Value(mode)});
  if (how.numberOr(0) == 3) AGETFELD(fields, mode);
  callIfExists("ABLAKZAR");
}

double gridNumber(double value, int width) {
  const std::string text = rt::str(value, width, 2);
  if (text.find('*') != std::string::npos) return 0;
  return rt::val(rt::alltrim(text)).value;
}

PriceGridTable makePriceGridTable(const std::string& title, bool category) {
  PriceGridTable t;
  const Value sample = util::varValue("A_KULCS");
  const std::string picture = util::varValue("P_ASZAM_").stringOr("");
  std::vector<table::FieldDef> fields;
  const bool characterCodes = !sample.isNumeric() || picture.starts_with("@");
  size_t codeWidth;
  if (characterCodes) {
    codeWidth = std::max<size_t>(1, rt::utf8Length(sample.isString() ? sample.asString() : std::string(14, ' ')));
    fields.push_back({"W1", 'C', static_cast<int>(codeWidth), 0});
  } else {
    codeWidth = std::max<size_t>(1, rt::utf8Length(picture.empty() ? "9999999999" : picture));
    fields.push_back({"W1", 'N', static_cast<int>(codeWidth), 0});
  }
  fields.push_back({"W2", 'N', 10, 2});
  fields.push_back({"W3", 'N', 8, 2});
  fields.push_back({"W4", 'N', 8, 0});
  fields.push_back({"W5", 'C', 25, 0});
  if (category) fields.push_back({"W6", 'N', 2, 0});

  const WorkName claimed = claimWorkName("WS");
  t.id = claimed.id;
  t.path = claimed.path;
  const std::string dir = t.path.substr(0, t.path.size() - t.id.size());
  auto& areas = table::workAreas();
  table::createTable(t.path + ".DBF", fields, table::Engine::DbfNtx);
  t.area = areas.use({t.path + ".DBF", "", false, false, table::Engine::DbfNtx});
  if (t.area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "ARTABLA", "Open error", {Value(t.id)}));
  table::WorkArea& w = *areas.area(t.area);
  const std::string second = "W1" + t.id.substr(2);
  for (const auto& [bag, key] : {std::pair{t.id, std::string("W1")}, std::pair{second, std::string("Hupper(W5)")}}) {
    table::WorkArea::IndexCreate ic;
    ic.bagPath = dir + bag + ".NTX";
    ic.keyText = key;
    w.createIndex(ic);
  }
  w.setOrder(1);
  std::string first = "Áru";
  if (characterCodes && codeWidth > 5) first = rt::padr(first, codeWidth);
  const Value titles = Value::array({Value(first), Value("Egységár"), Value(category ? "Bruttó ár" : "HK %")});
  IndexSpec byCode{t.id, "W1", Value("Árukód"), false, util::varValue("bV_ARU")};
  IndexSpec byName{second, "Hupper(W5)", Value("Árunév")};
  t.descriptor = makeDescriptor(TableHead{t.id, title, false, {}}, titles, titles, {byCode, byName});
  return t;
}

void dropPriceGridTable(PriceGridTable& t) {
  if (t.path.empty()) return;
  if (t.area && table::workAreas().area(t.area)) table::workAreas().close(t.area);
  std::error_code ec;
  const std::string dir = std::filesystem::path(t.path).parent_path().string() + "/";
  for (const std::string& f : {t.path + ".DBF", t.path + ".NTX", dir + "W1" + t.id.substr(2) + ".NTX"}) std::filesystem::remove(f, ec);
  t = PriceGridTable{};
}

VAB_REGISTER(prices_grid) {
  auto n = [](const Value& v) { return static_cast<int>(v.numberOr(0)); };
  rt::registerFunction("ARUNEV", [](rt::Args) { return Value(ARUNEV()); }, 0, 0);
  rt::registerFunction("ELADAR", [](rt::Args) { return Value::number(ELADAR(), 2); }, 0, 0);
  rt::registerFunction("ELADAR4", [](rt::Args) { return Value::number(ELADAR4(), 2); }, 0, 0);
  rt::registerFunction("BEAR", [n](rt::Args a) { return Value::number(BEAR(n(a[1])), 2); }, 0, 1);
  rt::registerFunction("BRUTTOAR", [](rt::Args) { return Value::number(BRUTTOAR(), 1); }, 0, 0);
  rt::registerFunction("HKULCS", [n](rt::Args a) { return Value::number(HKULCS(n(a[1]), n(a[2])), 2); }, 0, 2);
  rt::registerFunction("ARVALTL", [n](rt::Args a) { return Value(ARVALTL(n(a[1]))); }, 1, 1);
  rt::registerFunction("NEMBELF", [n](rt::Args a) { return Value(NEMBELF(n(a[1]), n(a[2]))); }, 0, 2);
  rt::registerFunction("ARKARB", [n](rt::Args a) {
    ARKARB(a[1], n(a[2]), a[3].isNil() ? 2 : n(a[3]));
    return Value();
  }, 0, 3);
  rt::registerFunction("ARSZAM0", [](rt::Args) { return Value(ARSZAM0()); }, 0, 0);
  rt::registerFunction("CBLOCK", [](rt::Args a) { return CBLOCK(a[1].stringOr(""), a[2]); }, 1, 2);
}

}  // namespace vab::prices
