#include "master/articles/price_correction.h"

#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::articles {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int kPriceFields[] = {7, 15, 16, 17};

// The prompt's two values live in a local array the entry blocks read and write.
using Slots = std::shared_ptr<std::vector<Value>>;

Value slotBlock(Slots s, size_t n) {
  return Value(rt::CodeBlock::fromFunction([s, n](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) (*s)[n] = b[1];
    return (*s)[n];
  }));
}

// The operation and the coefficient; false on Esc.
bool askCorrection(bool& multiply, double& percent) {
  const bool hun = rt::publics::get("lHun").logicalOr(true);
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const Value spec = Value::array({Value(5), Value(20), Value(12), Value(62), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, Value::array({Value(hun ? "Árkorrekció" : "Preis Korr."), callIfExists("WMG", {Value("KJ")})})});
  Slots s = std::make_shared<std::vector<Value>>(std::vector<Value>{Value("*"), Value(0)});
  const Value opValid(rt::CodeBlock::fromFunction([s](rt::Args) {
    const std::string op = (*s)[0].stringOr("");
    return Value(op == "*" || op == "/");
  }, "{|| aGet[1] $ '*/'}"));
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    const char* labels[] = {hun ? "Művelet(*/)" : "Operation (*/)", hun ? "Tényező (%)" : "Koeffizient(%)"};
    for (int row = 1; row <= 2; ++row) {
      const std::string label = labels[row - 1];
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(label)});
      const Value name(row == 1 ? "aGet[1]" : "aGet[2]");
      getList.asArray()->items.push_back(callIfExists(
          "GETGEN", {Value(), Value(), Value(), Value(row), Value(3 + static_cast<int>(label.size())), Value(), row == 1 ? opValid : Value(),
                     slotBlock(s, row - 1), name, Value(row == 1 ? "X" : "99.99")}));
    }
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27) break;
    if (key == 3 && (*s)[1].numberOr(0) != 0) break;
  }
  callIfExists("ABLAKZAR");
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  if (key != 3) return false;
  multiply = (*s)[0].stringOr("") == "*";
  percent = (*s)[1].numberOr(0);
  return true;
}

}  // namespace

double correctedPrice(double price, double percent, bool multiply) {
  const double factor = rt::money::add(100, percent);
  return multiply ? rt::roundHalfAway(rt::money::percentOf(price, factor), 1)
                  : rt::money::quotient(rt::money::times(price, 100), factor, 1);
}

void ARKORR(const Value& work) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return;
  table::WorkAreas& areas = table::workAreas();
  const int callerArea = areas.current();
  table::WorkArea* caller = areas.currentArea();
  const uint32_t callerRec = caller ? caller->recNo() : 0;
  const Value browse = callIfExists("GETKBROWS");

  bool multiply = true;
  double percent = 0;
  if (!askCorrection(multiply, percent)) return;

  const int workArea = work.isNumeric() && work.numberOr(0) > 0 ? static_cast<int>(work.numberOr(0)) : callerArea;
  const bool viaList = workArea != callerArea;
  int articleArea = areas.areaOf(TableDesc(agtor).alias());
  if (articleArea == 0) {
    // A list that is a work table of its own: the article table is opened beside it.
    if (DBSELECT(agtor, Value(false), Value(0))) articleArea = areas.current();
    areas.select(callerArea);
  }
  table::WorkArea* articles = articleArea ? areas.area(articleArea) : nullptr;
  table::WorkArea* rows = areas.area(workArea);
  // Without a work table the list is the article table itself.
  if (!articles || !rows || (!viaList && articles != rows)) return;

  callIfExists("MOZIZ", {Value("E"), Value("módosítása"), Value(workArea)});
  int done = 0, refused = 0;
  // One article: its four prices under its own record lock, committed before the lock goes.
  auto correct = [&] {
    if (articles->eof()) return;
    if (!DB_IO(agtor, DBIO_RLOCK)) {
      ++refused;
      return;
    }
    for (int f : kPriceFields) articles->fieldPut(f, Value::number(correctedPrice(articles->fieldGet(f).numberOr(0), percent, multiply), 1));
    DB_IO(agtor, DBIO_COMMIT);
    DB_IO(agtor, DBIO_UNLOCK);
    callIfExists("MOZIZ", {Value::number(++done)});
  };
  const uint32_t rowsRec = rows->recNo();
  if (viaList) {
    for (rows->goTop(); !rows->eof(); rows->skip()) {
      const double recno = rows->fieldGet(1).numberOr(0);
      if (recno < 1) continue;
      articles->goTo(static_cast<uint32_t>(recno));
      correct();
    }
  } else {
    for (rows->goTop(); !rows->eof(); rows->skip()) correct();
  }
  callIfExists("MOZIZ", {Value("U")});
  rows->goTo(rowsRec);
  if (caller) {
    areas.select(callerArea);
    caller->goTo(callerRec);
  }
  if (refused > 0)
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(std::to_string(refused) + " áru ára nem módosult: más munkahely használja.")});
  if (browse.isObject()) form::callObj(browse, "RefreshAll");
}

VAB_REGISTER(articles_price_correction) {
  rt::registerFunction("ARKORR", [](rt::Args a) {
    ARKORR(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::articles
