#include "stock/regeneration/regen_dialog.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "stock/forms/stock_common.h"
#include "util/byname.h"
#include "util/date_checks.h"

namespace vab::stock {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kEsc = 27;
constexpr int kPgDn = 3;

// A data block over a variable of the caller.
Value refBlock(const std::shared_ptr<Value>& slot, const char* name) {
  return Value(rt::CodeBlock::fromFunction([slot](Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *slot = b[1];
    return *slot;
  }, std::string("{|x|if(x==NIL,") + name + "," + name + ":=x)}"));
}

// The marker switches the check off only where the data lie: a copy elsewhere on the path list
// (a shared program folder, another firm's directory) must not open a closed period here.
bool closedPeriodCheckOff() {
  const std::string dir = rt::taskDataDir();
  return !dir.empty() && rt::findInDir(dir, "ARREGZAR.TXT").has_value();
}

}  // namespace

bool ZARELL(const Value& date, const Value& dDatMin) {
  VAB_PROC("ZARELL");
  if (closedPeriodCheckOff()) return true;
  const rt::Date d = date.isDate() ? date.asDate() : rt::Date();
  const rt::Date min = dDatMin.isDate() ? dDatMin.asDate() : rt::Date();
  if (d.empty() || (!min.empty() && d.julian() <= min.julian())) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A dátum csak későbbi lehet,|mint az előző zárás végdátuma , ami " + rt::dtoc(min))});
    return false;
  }
  return true;
}

int ADATBE(Value& dDatTol, Value& nCikkszam, const Value& dDatMin) {
  VAB_PROC("ADATBE");
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  callIfExists("ABLAKNYIT", {Value::array({Value(8), Value(16), Value(15), Value(62), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value("Készlet és nyilvántartási érték regenerálás"), callIfExists("WMG", {Value("Kk")})})});
  auto date = std::make_shared<Value>(Value(rt::Date()));
  auto article = std::make_shared<Value>(nCikkszam);
  const Value dateOk = block([date, dDatMin] {
    return Value(DATELL1(*date) && ZARELL(*date, dDatMin));
  }, "{||DATELL1(dDatTol).and.ZarEll(dDatTol,dDatMin)}");
  const Value agtor = rt::publics::get("agtor");
  const Value articleOk = block([agtor] {
    return Value(util::logicalIfExists("KODELLEDIT", {agtor, Value(false), Value(true), Value(true), callIfExists("AGLSTSOR"),
                                                      Value::array({Value(1), Value(2), Value(3), Value(4)})},
                                       true));
  }, "{||KODELLEDIT(agtor,.F.,.T.,.T.,AgLstSor(),{1,2,3,4})}");
  const std::string label = "Cikkszám";
  int key = kEsc;
  while (rt::functionExists("READMODALR")) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(4), Value("Értékregenerálás kezdődátuma")});
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(1), Value(25), Value(), dateOk, refBlock(date, "dDatTol"), Value("dDatTol")}));
    if (closedPeriodCheckOff())
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(4), Value(4), Value("Zárási dátum ellenőrzése kikapcsolva")});
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(2), Value(4), Value(label)});
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(2), Value(5 + static_cast<int>(rt::utf8Length(label))), Value(), articleOk,
                   refBlock(article, "nCikkszam"), Value("nCikkszam")}));
    callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array({Value("ERTREGDAT"), Value("CIKKSZAM")})});
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(kEsc));
    callIfExists("HELPCLOSE");
    getList.asArray()->items.clear();
    if (key == kEsc || key == kPgDn) break;
  }
  callIfExists("ABLAKZAR");
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  dDatTol = *date;
  nCikkszam = *article;
  return key;
}

VAB_REGISTER(stock_regen_dialog) {
  rt::registerFunction("ZARELL", [](Args a) { return Value(ZARELL(a[1], a[2])); }, 1, 2);
}

}  // namespace vab::stock
