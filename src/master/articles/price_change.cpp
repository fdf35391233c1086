#include "master/articles/price_change.h"

#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"

namespace vab::articles {

using rt::Value;

namespace {

Value pub(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

Value block(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }));
}

double slot(int n) {
  const Value aGet = pub("aGet");
  if (!aGet.isArray() || n < 1 || static_cast<size_t>(n) > aGet.asArray()->size()) return 0;
  return aGet.asArray()->at(n).numberOr(0);
}

// One entry: {field, WHEN, VALID, picture, explanation}.
Value entry(int field, const Value& when, const Value& valid = {}, const Value& picture = {}, const Value& explain = {}) {
  return Value::array({Value(field), when, valid, picture, explain});
}

}  // namespace

bool AG_KARB1(const Value& listValue) {
  const int list = static_cast<int>(listValue.numberOr(0));
  const Value win = Value::array({Value(1), Value(1), Value(18), Value(79), Value(), Value(true), Value(3), Value(1)});
  const Value level = pub("nIllKulcs");
  const bool entitled = level.isNumeric() && level.asNumber() == 9;
  const Value agtor = pub("agtor");
  if (!TableDesc::isDescriptor(agtor)) return false;

  const Value never = block([] { return Value(false); });
  const Value salePrices = block([=] { return Value(list == 3 && entitled); });
  const Value settlement = block([=] { return Value(list == 4 && entitled); });
  const Value positive7 = block([] { return Value(slot(7) > 0); });
  const Value positive13 = block([] { return Value(slot(13) > 0); });
  auto notNegative = [](int n) { return block([n] { return Value(slot(n) >= 0); }); };
  std::vector<Value> entries{
      entry(1, never, {}, pub("P_ASZAM_")),
      entry(2, never),
      entry(3, never, {}, {}, Value::array({pub("meegys"), pub("nMEMezo")})),
      entry(8, never, {}, Value("@!"),
            lookup::VANARUCSOP() ? Value::array({pub("arucsop"), Value(2)}) : Value()),
      entry(6, never, {}, Value("99"), Value::array({pub("fado"), Value(2)})),
      entry(9, never),
      entry(11, never),
      entry(13, settlement, positive13),
      entry(7, salePrices, positive7),
      entry(15, salePrices, notNegative(15)),
      entry(16, salePrices, notNegative(16)),
      entry(17, salePrices, notNegative(17)),
  };
  const Value fields = Value::array(std::move(entries));

  rt::PrivateScope privates;
  const size_t titles = TableDesc(agtor).array().size() >= 2 && TableDesc(agtor).array().at(2).isArray()
                            ? TableDesc(agtor).array().at(2).asArray()->size()
                            : 0;
  privates.declare("aGet", Value::array(std::vector<Value>(titles)));

  if (ARCHIVNEM(2)) return false;
  if (level.isNumeric() && level.asNumber() < 9) return false;
  if (!DB_IO(agtor, DBIO_RLOCK)) return false;

  AGETGEN(agtor, fields, 2);
  const Value keys = util::callIfExists("SAVSETK");
  const Value how = rt::callFunction("AGETINP", {agtor, win, Value("Ár módosítás"), fields, Value(2), Value(), Value(true)});
  util::callIfExists("RESTSETK", {keys});
  // Only an accepted form is written: prices typed before Esc stay out of the table.
  bool written = false;
  if (how.numberOr(0) == 3) {
    AGETFELD(fields, 2);
    DB_IO(agtor, DBIO_COMMIT);
    written = true;
  }
  DB_IO(agtor, DBIO_UNLOCK);
  util::callIfExists("ABLAKZAR");
  if (const Value browse = util::callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshCurrent");
  return written;
}

std::string GBCIKKSZ(const std::string& code) {
  const size_t slash = code.find('/');
  if (slash == std::string::npos) return code;
  return rt::padr(code.substr(0, slash), rt::utf8Length(code));
}

VAB_REGISTER(articles_price_change) {
  rt::registerFunction("AG_KARB1", [](rt::Args a) { return Value(AG_KARB1(a[1])); }, 0, 1);
  rt::registerFunction("GBCIKKSZ", [](rt::Args a) { return Value(GBCIKKSZ(a[1].stringOr(""))); }, 1, 1, true);
}

}  // namespace vab::articles
