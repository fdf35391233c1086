#include "master/prices/article_check.h"

#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/promo_prices.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::prices {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF5 = -4;
constexpr const char* kTitle = "Cikktörzs ellenőrzés";
constexpr const char* kPrice = "999,999.9";

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value blockOf(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }));
}

Value articleCode() { return current() && !current()->eof() ? current()->fieldGet(1) : Value(); }

std::string priceText(double v) { return rt::transform(Value::number(v, 1), kPrice); }

double gross(double net) { return rt::roundHalfAway(rt::money::percentOf(net, rt::money::add(100, articleVatRate())), 0); }

}  // namespace

std::string BRAR2(const Value& field) {
  table::WorkArea* a = current();
  const int n = static_cast<int>(field.numberOr(0));
  if (!a || a->eof() || n < 1 || n > a->fieldCount()) return priceText(0);
  return priceText(gross(a->fieldGet(n).numberOr(0)));
}

std::string AKCBRAR(const Value& wantGross) {
  double value = 0;
  const Value code = articleCode();
  if (!code.isNil() && !FILEPATH("SPECAR.DBF").empty()) {
    const int here = table::workAreas().current();
    rt::Date day = rt::clock::today(), end;
    const Value prices = SPECARVAN(code, day, end);
    table::workAreas().select(here);
    if (prices.isArray() && !prices.asArray()->items.empty()) value = prices.asArray()->at(1).numberOr(0);
    if (wantGross.isLogical() && wantGross.asLogical()) value = gross(value);
  }
  return priceText(value);
}

std::string RVONALKOD(const Value& code) {
  double value = 0;
  const Value ean = util::varValue("ean");
  if (util::varValue("lVanEan").logicalOr(false) && TableDesc::isDescriptor(ean)) {
    Value save;
    if (DBSET(ean, save, Value(1))) {
      table::WorkArea& e = *current();
      uint32_t highest = 0;
      // Codes compare over the length of the code asked for.
      const std::string wanted = code.isString() ? std::string(rt::rtrim(code.asString())) : std::string();
      auto same = [&](const Value& v) {
        if (code.isString()) return rt::substr(v.stringOr(""), 1, static_cast<int64_t>(rt::utf8Length(wanted))) == wanted;
        return v.numberOr(0) == code.numberOr(0);
      };
      if (e.seek(code, false))
        for (; !e.eof() && same(e.fieldGet(1)); e.skip())
          if (e.recNo() > highest) {
            highest = e.recNo();
            value = e.fieldGet(2).numberOr(0);
          }
    }
    if (save.isArray()) DBREST(save);
  }
  return rt::str(value, 14, 0);
}

void RAKARLIST() {
  const Value agtor = util::varValue("agtor");
  if (!TableDesc::isDescriptor(agtor)) return;
  auto& areas = table::workAreas();
  Value a;
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &a)) return;
  const int area = static_cast<int>(a.numberOr(0));

  const Value fields = Value::array({Value(1), Value(2), Value(8), Value(7), Value(6),
                                     Value::array({Value("Készl.van(1)/nincs(2)"), blockOf([] { return callIfExists("KESZLVAN"); }), Value("C")})});
  const Value specs = Value::array(
      {Value::array({Value(), blockOf([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }), util::varValue("P_ASZAM_")}), Value(),
       Value::array({Value(), blockOf([] { return Value(util::logicalIfExists("ACSOPELL", {Value(true)}, true)); }), Value("@!"), Value(),
                     Value(), Value(), Value(true)}),
       Value(), Value(),
       Value::array({Value(), blockOf([] { return Value(util::logicalIfExists("GLELL", {Value(" 12")}, true)); }), Value("9")})});
  Value header("");
  std::vector<Value> args{Value(0), agtor,
                          Value::array({Value(5), Value(12), Value(21), Value(65), rt::publics::get("ABLAKSZIN"), Value(true), Value(3), Value(1)}),
                          Value(kTitle), fields, specs, Value(15), Value(25), Value(), Value(), header};
  const Value criteria = rt::functionExists("GENLEV") ? rt::callFunction("GENLEV", Args(std::span<Value>(args))) : Value();
  if (!rt::functionExists("GENLEV"))
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A leválogatás|nem érhető el ebben a változatban.")});
  if (rt::isEmpty(criteria)) {
    callIfExists("ABLAKZAR");
    areas.select(area);
    return;
  }
  Value order = Value::array();
  std::vector<Value> sortArgs{order, Value(static_cast<long long>(criteria.isArray() ? criteria.asArray()->size() : 0))};
  if (rt::functionExists("SORTBEKER")) {
    rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    order = sortArgs[0];
  }
  callIfExists("ABLAKZAR");
  std::string stamp = rt::clock::timeString().substr(0, 8);
  std::erase(stamp, ':');
  areas.select(area);
  std::vector<Value> tempArgs{order, criteria, Value(stamp), fields};
  const Value work = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(tempArgs))) : Value();
  struct Drop {
    Value name, work;
    ~Drop() { callIfExists("WORKDEL", {name, work}); }
  } drop{tempArgs[2], work};
  table::WorkArea* wa = work.isNumeric() ? areas.area(static_cast<int>(work.asNumber())) : nullptr;
  if (!wa || wa->lastRec() == 0) {
    callIfExists("MMG", {Value(2)});
    areas.select(area);
    return;
  }

  const bool barcodes = util::varValue("lVanEan").logicalOr(false);
  const Value keys = callIfExists("SAVSETK");
  callIfExists("SETKEY_R", {Value(kF3), blockOf([] { return callIfExists("RAKT_LST", {Value(0), articleCode(), Value(4)}); })});
  callIfExists("SETKEY_R", {Value(kF4), blockOf([] { return callIfExists("FORGLISTA", {Value(0), articleCode()}); })});
  if (barcodes) callIfExists("SETKEY_R", {Value(kF5), blockOf([] { return callIfExists("EANDISP", {articleCode()}); })});
  std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + "," + callIfExists("LMG", {Value(3)}).stringOr("");
  help += util::varValue("lHun").logicalOr(false) ? ",F3:Készlet adatok,F4:Forgalom adatok" : ",F3:Lagerstanddaten,F4:Umsatzdaten";
  if (barcodes) help += ",F5:Ean kódok";

  auto text = [](const char* heading, std::function<std::string()> fn) {
    return Value::array({Value(heading), blockOf([fn] { return Value(fn()); }), Value("C")});
  };
  const std::vector<Value> cols{
      Value(1),
      Value(2),
      text("Fogy.ár ", [] { return BRAR2(Value(7)); }),
      Value(7),
      text("Akciós.ár", [] { return AKCBRAR(Value(true)); }),
      text("Akc.net.ár", [] { return AKCBRAR(Value(false)); }),
      text("Készlet", [] {
        const int here = table::workAreas().current();
        const Value stock = callIfExists("AKTKESZC", {Value(1), articleCode(), Value(true)});
        table::workAreas().select(here);
        return rt::transform(Value::number(stock.numberOr(0), 3), "999,999.999");
      }),
      text("Vonalkód", [] { return RVONALKOD(articleCode()); })};
  const Value deleted = blockOf([] {
    const bool gone = current() && current()->deleted();
    return gone ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
  });
  DescView view(agtor);  // the list's title in this task only
  view.setTitle(std::string(kTitle) + callIfExists("GLEVSORT", {agtor, fields, order}).stringOr(""));
  const Value& titleSlot = view.head().at(2);
  const Value maxRow = callIfExists("RMAXROW");
  areas.select(area);
  callIfExists("KODBROWSE", {view.value(),
                             Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(77), Value(), Value(true), Value(3),
                                           Value(1)}),
                             Value::array({titleSlot, Value(help)}), Value::array(cols), Value::array({Value(6)}), Value(), Value(),
                             Value::array(std::vector<Value>(cols.size(), deleted)), Value(), Value(), Value(),
                             blockOf([] { return callIfExists("AGTOR_KARB", {articleCode(), Value(2)}); }), work,
                             Value::array(std::vector<Value>(cols.size(), Value(false)))});
  callIfExists("RESTSETK", {keys});
  areas.select(area);
}

VAB_REGISTER(prices_article_check) {
  rt::registerFunction("BRAR2", [](Args a) { return Value(BRAR2(a[1])); }, 0, 1);
  rt::registerFunction("AKCBRAR", [](Args a) { return Value(AKCBRAR(a[1])); }, 0, 1);
  rt::registerFunction("RVONALKOD", [](Args a) { return Value(RVONALKOD(a[1])); }, 0, 1);
  rt::registerEntryPoint("RAKARLIST", [](Args) { return RAKARLIST(), Value(); }, 0, 0);
}

}  // namespace vab::prices
