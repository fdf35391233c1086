// The rate maintenance window. Without any rate tables (model 0) there is nothing to maintain:
// the window says so and opens no screen.
#include "master/currencies/rate_maintenance.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/currencies/rate_screen_common.h"
#include "master/currencies/rate_tables.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/date_checks.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::currencies {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace screens;

namespace {

constexpr int kEsc = 27, kPgDn = 3;

using util::arr;

}  // namespace

rt::Date proposedRateDate(rt::Date today) {
  rt::Date d = today - 1;
  while (d.dow() == 1 || d.dow() == 7) d = d - 1;
  return d;
}

bool VANARF(const Value& date) {
  if (rateModel() != 1 || !date.isDate()) return false;
  const Value deviza = descOf("deviza");
  if (deviza.isNil()) return false;
  DeletedHidden hidden;
  Value save, area;
  const bool ok = DBSET(deviza, save, Value(kDevDat), &area);
  bool found = false;
  if (ok) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->seek(date, true);
    const Value d = w->eof() ? Value() : w->fieldGet("DEVDAT");
    found = d.isDate() && d.asDate() == date.asDate();
  }
  DBREST(save);
  return found;
}

void DEVKARB1(const Value& nKod) {
  VAB_PROC("DEVKARB1");
  const int model = rateModel();
  if (model == 0) {
    lookup::common::say("Az adatállományban nincsenek árfolyam táblák, árfolyam nem tartható karban !");
    return;
  }
  const bool listMode = !nKod.isNil();
  const rt::Date today = rt::clock::today();
  DeletedHidden hidden;
  rt::PrivateScope scope;
  scope.declare("dDat", Value(proposedRateDate(today)));
  scope.declare("cBank", Value(std::string(5, ' ')));
  std::string answer = listMode ? "I" : " ";

  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const int bottom = 4 + (model == 2 ? 1 : 0) + 4;
  callIfExists("ABLAKNYIT", {arr({Value(2), Value(2), Value(bottom), Value(43), Value(), Value(true), Value(3), Value(1)}),
                             arr({Value("Dátum bekérés"), Value(WMG("KJ"))})});

  const Value dateValid = listMode ? lookup::common::check([today] {
    Value d = callIfExists("GETVAR");
    if (!d.isDate()) d = util::varValue("dDat");
    return d.isDate() && d.asDate() <= today + 30;  // an empty date lists every day
  }, "{||dDat<=Date()+30}")
                                   : lookup::common::check([] { return DATELL1(); }, "{||DATELL1()}");
  const std::string label = "Árfolyam dátuma";
  std::vector<Value> fields;
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(3), Value(label)});
  fields.push_back(callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(4 + static_cast<int>(rt::utf8Length(label))), Value(),
                                           dateValid, util::varBlock("dDat"), Value("dDat")}));
  if (model == 2) {
    const Value vbank = util::varValue("vbank");
    const Value bankValid = lookup::common::check([vbank] {
      return util::logicalIfExists("KODELLEDIT", {vbank, Value(false), Value(false), Value(true)}, false);
    }, "{||KODELLEDIT(vbank,.F.,.F.,.T.)}");
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(2), Value(3), Value("Bank ")});
    fields.push_back(callIfExists("GETGEN", {Value(), Value(), Value(), Value(2), Value(9), Value(), bankValid, util::varBlock("cBank"),
                                             Value("cBank"), Value("@!")}));
  }
  const std::string helpName = std::string("DEVDAT") + (listMode ? "L" : "B");
  while (rt::functionExists("READMODALR")) {
    getList.asArray()->items = fields;
    callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), arr({Value(helpName), Value("ARBANK")})});
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(kEsc));
    callIfExists("HELPCLOSE");
    if (key == kEsc) break;
    if (key != kPgDn && rt::upper(answer) != "I") continue;
    const Value dDat = util::varValue("dDat"), cBank = util::varValue("cBank");
    if (!listMode) {
      if (!dDat.isDate() || dDat.asDate().empty()) continue;
      if (dDat.asDate() < today && VANARF(dDat)) {
        answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A korábbi dátumú adatot módosítja ?"), Value(), Value("IN")})
                     .stringOr("");
        if (rt::upper(answer) != "I") continue;
      }
      if (dDat.asDate() > today + 1) {
        lookup::common::say("Későbbi dátum nem adható meg !");
        continue;
      }
      // The screens by name, as the menu's thread would start them.
      if (model == 1) rt::callFunction("DEVFELV", {dDat});
      else rt::callFunction("DEVFELV1", {dDat, cBank});
    } else if (model == 1) {
      rt::callFunction("DEVLIST", {dDat});
    } else {
      rt::callFunction("DEVLIST1", {dDat, cBank});
    }
  }
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  callIfExists("ABLAKZAR");
}

VAB_REGISTER(currencies_rate_maintenance) {
  rt::registerEntryPoint("DEVKARB1", [](Args a) { DEVKARB1(a[1]); return Value(); }, 0, 2);
  rt::registerFunction("VANARF", [](Args a) { return Value(VANARF(a[1])); }, 1, 1);
}

}  // namespace vab::currencies
