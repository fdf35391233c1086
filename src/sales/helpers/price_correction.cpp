#include "sales/helpers/price_correction.h"

#include <memory>
#include <string_view>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/journal.h"
#include "stock/movements/movement_unit.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

bool yes(const std::string& question) {
  const std::string a =
      rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr(""));
  return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos;
}

using vab::say;

bool sameCode(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

struct Run {
  Value article, price;
  rt::Date closedUpTo;
  int closed = 0;
  bool stopped = false;
};

// A line dated in a closed period is not rewritten.
bool inClosedPeriod(const Run& run, const Value& date) {
  return !run.closedUpTo.empty() && date.isDate() && !date.asDate().empty() && date.asDate() <= run.closedUpTo;
}

// One line's price written under its record lock; false when the lock is refused.
bool rewrite(const Value& desc, table::WorkArea& a, int field, const Value& price) {
  if (!DB_IO(desc, DBIO_RLOCK)) return false;
  a.fieldPut(field, price);
  DB_IO(desc, DBIO_UNLOCK);
  return true;
}

// Walks the article's lines of a table (order 2) with a progress window; `each` treats one line
// and answers false to stop.
template <class F>
void walk(Run& run, const char* var, int articleField, const char* text, F each, bool commit = false) {
  if (run.stopped) return;
  const Value desc = util::varValue(var);
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(2))) return;
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || !a->seek(run.article)) return;
  callIfExists("MOZIZ", {Value("E"), Value(text)});
  int n = 0;
  while (!a->eof() && sameCode(a->fieldGet(articleField), run.article)) {
    if (!each(desc, *a)) {
      run.stopped = true;
      break;
    }
    a->skip(1);
    callIfExists("MOZIZ", {Value(++n)});
  }
  if (commit) DB_IO(desc, DBIO_COMMIT);
  callIfExists("MOZIZ", {Value("U")});
}

// The delivery date of a line's document (header field 2, found by the line's field 1).
Value headerDate(const char* headers, const table::WorkArea& line) {
  const Value desc = util::varValue(headers);
  if (!TableDesc::isDescriptor(desc)) return Value();
  const int here = table::workAreas().current();
  const Value d = lookup::KODKIF(desc, const_cast<table::WorkArea&>(line).fieldGet(1), Value(2), Value(false));
  table::workAreas().select(here);
  return d;
}

// One movement (the current record of `a`, locked) posted again at a new price, whole or not at
// all, as a change through the movement unit: its postings at the old price taken back, the
// price written and the postings made at the new one; a posting that fails brings the old
// price and postings back. False then.
bool repostAtPrice(table::WorkArea& a, const Value& price) {
  stock::MovementUnit unit;
  unit.kind = "ELSZARJAV";
  stock::MovementOp op;
  op.kind = stock::MovementOp::Kind::Change;
  op.number = a.fieldGet(1);
  std::vector<Value> values(8);
  values[7] = price;
  op.values = Value::array(std::move(values));
  unit.ops.push_back(std::move(op));
  return stock::writeMovementUnit(unit) == stock::MovementOutcome::Written;
}

}  // namespace

void ELSZARJAV1(const Value& article, const Value& price, const Value& lOnlySupply) {
  VAB_PROC("ELSZARJAV1");
  Run run{article, price, NAPLUTDAT()};
  std::vector<std::string> notReposted;
  const int here = table::workAreas().current();
  const bool all = yes("A beszállítás elszámolóárát is módosítja ?");
  double lastReceipt = 0;
  walk(run, "bsztet", 3, "Beszállító tételek feldolgozása", [&](const Value& desc, table::WorkArea& a) {
    if (all) return rewrite(desc, a, 6, price);
    const double qty = a.fieldGet(4).numberOr(0);
    if (qty > 0) lastReceipt = a.fieldGet(6).numberOr(0);
    else if (qty < 0 && lastReceipt > 0) return rewrite(desc, a, 6, price);
    return true;
  });
  if (rt::isEmpty(lOnlySupply)) {
    auto lines = [&](const char* headers) {
      return [&run, headers, price](const Value& desc, table::WorkArea& a) {
        if (inClosedPeriod(run, headerDate(headers, a))) {
          ++run.closed;
          return true;
        }
        return rewrite(desc, a, 8, price);
      };
    };
    walk(run, "szlatet", 3, "Számla tételek feldolgozása", lines("szlafej"), true);
    if (VANDBFILE("szalltet")) walk(run, "szalltet", 3, "Szállító tételek feldolgozása", lines("szallfej"));
    if (!run.stopped && !rt::functionExists("KESZALL")) {
      say("Egyéb áruforgalom: a készlet könyvelése nem érhető el ebben a változatban.|A mozgások ára nem módosult.");
    } else {
      walk(run, "forg", 6, "Egyéb áruforgalom feldolgozása", [&](const Value& desc, table::WorkArea& a) {
        if (inClosedPeriod(run, a.fieldGet(5))) {
          ++run.closed;
          return true;
        }
        // The stock value follows the price: the posting at the old price is taken back and
        // made again at the new one, all under the movement's lock.
        if (!DB_IO(desc, DBIO_RLOCK)) return false;
        if (!repostAtPrice(a, price)) notReposted.push_back(std::string(rt::alltrim(DATATOSTR(a.fieldGet(1)))));
        DB_IO(desc, DBIO_UNLOCK);
        return true;
      });
    }
  }
  table::workAreas().select(here);
  if (run.stopped) say("Egy rekord nem zárolható, a javítás megszakadt !");
  if (!notReposted.empty()) {
    std::string list;
    for (const std::string& n : notReposted) list += (list.empty() ? "" : ", ") + n;
    say("A mozgás készletkönyvelése nem sikerült, ára és készletértéke változatlan:|" + list);
  }
  if (run.closed > 0) say(std::to_string(run.closed) + " tétel lezárt időszakba esik, nem módosult.");
}

void ELSZARJAV0() {
  VAB_PROC("ELSZARJAV0");
  auto article = std::make_shared<Value>(Value(0)), price = std::make_shared<Value>(Value(0));
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  auto bind = [](std::shared_ptr<Value> v) {
    return Value(rt::CodeBlock::fromFunction([v](rt::Args b) {
      if (b.count() >= 1 && !b[1].isNil()) *v = b[1];
      return *v;
    }));
  };
  const Value agtor = util::varValue("agtor");
  const Value articleValid(rt::CodeBlock::fromFunction(
      [agtor](rt::Args) {
        return Value(callIfExists("KODELLEDIT", {agtor, Value(true), Value(false), Value(), Value(lookup::AGLSTSOR()),
                                                 Value::array({Value(1), Value(2), Value(3), Value(4)})})
                         .logicalOr(true));
      },
      "{||KODELLEDIT(agtor,.T.,.F.,,AGLSTSOR(),{1,2,3,4})}"));
  const Value priceValid(rt::CodeBlock::fromFunction([price](rt::Args) { return Value(price->numberOr(0) > 0); },
                                                     "{||nAr > 0}"));
  const Value spec = Value::array({Value(2), Value(2), Value(9), Value(44), Value(), Value(true), Value(3), Value(1)});
  while (rt::functionExists("READMODALR")) {
    callIfExists("ABLAKNYIT", {spec, Value::array({Value("Zárás"), callIfExists("WMG", {Value("KJ")})})});
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value("Cikkszám")});
    getList.asArray()->items.push_back(callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(11), Value(), articleValid,
                                                               bind(article), Value("cCikk"), util::varValue("P_ASZAM_")}));
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(2), Value(2), Value("Új ár   ")});
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(2), Value(11), Value(), priceValid, bind(price), Value("nAr"), Value("999999.99")}));
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    callIfExists("ABLAKZAR");
    if (key == 27) break;
    if (key != 3 || price->numberOr(0) <= 0) continue;
    if (!yes("Az elszámolóár javítás indítható ?")) continue;
    ELSZARJAV1(*article, *price);
    *article = Value(0);
    *price = Value(0);
  }
}

VAB_REGISTER(sales_price_correction) {
  using rt::Args;
  rt::registerEntryPoint("ELSZARJAV0", [](Args) { ELSZARJAV0(); return Value(); }, 0, 0);
  rt::registerFunction("ELSZARJAV1", [](Args a) { ELSZARJAV1(a[1], a[2], a[3]); return Value(); }, 2, 3);
}

}  // namespace vab::sales
