#include "master/prices/price_collection.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/deleted_records.h"

namespace vab::prices {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFile = "BSZARZAR.TXT";
// The file is shared by every workstation, whatever date format each one runs with.
constexpr const char* kFormat = "yyyy.mm.dd";

std::string closingFile() {
  std::string dir = rt::taskDataDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + kFile;
}

Value say(const std::string& text) { return callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

// A PRIVATE read and written by name, as the entry field's data block.
using util::varBlock;

table::WorkArea* selectArea(const Value& desc, int order) {
  Value a;
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(order), Value(), &a)) return nullptr;
  return table::workAreas().area(static_cast<int>(a.numberOr(0)));
}

}  // namespace

rt::Date BSZARVEG() {
  const rt::Date fallback = rt::clock::today() - 365;
  std::string text;
  if (!rt::readFile(closingFile(), text)) return fallback;
  // A two-digit year is read in the hundred years around today, whatever the epoch setting.
  const rt::Date d = rt::ctod(rt::alltrim(text), kFormat, rt::clock::today().year() - 50);
  return d.empty() ? fallback : d;
}

void BSZARFELD() {
  const Value heads = util::varValue("bszfej"), items = util::varValue("bsztet"), prices = util::varValue("BSZARAK");
  auto& areas = table::workAreas();
  const int back = areas.current();
  const rt::Date closing = BSZARVEG();
  table::WorkArea* h = selectArea(heads, 1);
  table::WorkArea* p = selectArea(prices, 3);
  table::WorkArea* it = selectArea(items, 1);
  if (!h || !p || !it) {
    areas.select(back);
    return;
  }
  // Seek and append under one file lock: two workstations collecting at once never store one
  // key twice.
  if (!DB_IO(prices, DBIO_FLOCK)) {
    areas.select(back);
    return;
  }
  const size_t codeWidth = static_cast<size_t>(p->structure().front().len);
  callIfExists("MOZIZ", {Value("E"), Value("Árak felgyűjtése"), Value(), Value(), Value(static_cast<long long>(it->lastRec()))});
  double count = 0;
  for (it->goTop(); !it->eof(); it->skip()) {
    callIfExists("MOZIZ", {Value::number(++count)});
    const Value code = it->fieldGet(3);
    if (rt::isEmpty(code) || !h->seek(it->fieldGet(1), false)) continue;
    const Value date = h->fieldGet(4);
    if (!date.isDate() || date.asDate().empty() || !(date.asDate() > closing)) continue;
    const double supplier = h->fieldGet(5).numberOr(0);
    // A forint supply may carry no multiplier: its price is already in forints.
    double rate = h->fieldGet(7).numberOr(0);
    if (rate == 0) rate = 1;
    const std::string key = rt::padr(code.stringOr(""), codeWidth) + rt::str(supplier, 4, 0) + date.asDate().dtos();
    if (p->seek(Value(key), false)) continue;
    areas.select(p->number());
    if (!DB_IO(prices, DBIO_APPEND)) break;
    p->fieldPut(1, code);
    p->fieldPut(2, Value::number(supplier));
    p->fieldPut(3, date);
    p->fieldPut(4, Value::number(rt::money::times(it->fieldGet(5).numberOr(0), rate), 2));
    DB_IO(prices, DBIO_COMMIT);
    areas.select(it->number());
  }
  callIfExists("MOZIZ", {Value("U")});
  DB_IO(prices, DBIO_UNLOCK);
  areas.select(back);
}

void BSZARTORL() {
  const Value prices = util::varValue("BSZARAK");
  if (!TableDesc::isDescriptor(prices)) return;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const rt::Date closing = BSZARVEG();
  rt::PrivateScope scope;
  scope.declare("dTorlDat", Value(closing));
  const Value oldFormat = callIfExists("GDATFORMSET", {Value(1)});
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  callIfExists("ABLAKNYIT", {Value::array({Value(2), Value(4), Value(6), Value(50), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value("Törlési időszak")})});
  const std::string label = "Törlési időszak záró dátuma :";
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value(2), Value(2), Value(label)});
  getList.asArray()->items.push_back(callIfExists(
      "GETGEN", {Value(), Value(), Value(), Value(2), Value(static_cast<long long>(3 + label.size() - 2)), Value(), Value(),
                 varBlock("dTorlDat"), Value("dTorlDat"), Value()}));
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    if (key == 3 || key == 27) break;
  }
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  callIfExists("ABLAKZAR");
  if (oldFormat.isString()) callIfExists("GDATFORMSET", {oldFormat});
  if (key != 3) {
    areas.select(back);
    return;
  }
  const Value given = util::varValue("dTorlDat");
  const rt::Date upTo = given.isDate() ? given.asDate() : rt::Date();
  if (upTo.empty()) {
    areas.select(back);
    return;
  }
  table::WorkArea* p = selectArea(prices, 3);
  if (!p) {
    areas.select(back);
    return;
  }
  callIfExists("MOZIZ", {Value("E"), Value("Árak törlése"), Value(), Value(), Value(static_cast<long long>(p->lastRec()))});
  double count = 0;
  for (p->goTop(); !p->eof(); p->skip()) {
    callIfExists("MOZIZ", {Value::number(++count)});
    const Value d = p->fieldGet(3);
    if (p->deleted() || !d.isDate() || d.asDate() > upTo) continue;
    if (!DB_IO(prices, DBIO_RLOCK)) continue;
    p->deleteRecord();
    DB_IO(prices, DBIO_COMMIT);
    DB_IO(prices, DBIO_UNLOCK);
  }
  callIfExists("MOZIZ", {Value("U")});
  // The pack needs the table to itself; while another workstation has it open the deleted
  // records stay until a later run.
  const std::string file = rt::resolveTaskPath(TableDesc(prices).file() + ".DBF");
  DB_IO(prices, DBIO_CLOSE);
  const int probe = table::workAreas().use({file, "BSZARPROBE", false, false, std::nullopt});
  const bool alone = probe != 0;
  if (probe) table::workAreas().close(probe);
  if (alone) FIZTORLO(prices);
  else say("A beszerzési ár tábla más munkahelyen is használatban van,|a törölt árak tömörítése elmarad.");
  // The closing date only moves forward: a deletion up to an earlier date clears what it can,
  // and the prices after the old closing date stay collectable no earlier than before.
  const rt::Date newClosing = upTo > closing ? upTo : closing;
  if (!rt::writeFileAtomic(closingFile(), rt::dtoc(newClosing, kFormat))) say("A " + std::string(kFile) + " nem írható !");
  areas.select(back);
}

VAB_REGISTER(prices_collection) {
  rt::registerFunction("BSZARVEG", [](rt::Args) { return Value(BSZARVEG()); }, 0, 0);
  rt::registerEntryPoint("BSZARFELD", [](rt::Args) {
    BSZARFELD();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("BSZARTORL", [](rt::Args) {
    BSZARTORL();
    return Value();
  }, 0, 0);
}

}  // namespace vab::prices
