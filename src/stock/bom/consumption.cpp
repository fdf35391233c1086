#include "stock/bom/consumption.h"

#include <mutex>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/bom/rows.h"
#include "stock/bom/walk.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/movement_unit.h"
#include "stock/movements/stock_check.h"
#include "stock/posting/stock_update.h"
#include "ui/lookup/code_lookup.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;

namespace {

// The pairing of product to component movement codes, program-wide, loaded once.
struct Codes {
  std::mutex m;
  bool loaded = false;
  std::vector<int> product, component;
};
Codes& codes() {
  static Codes c;
  return c;
}

int codeOf(const Value& v) {
  if (v.isNumeric()) return static_cast<int>(v.asNumber());
  if (v.isString()) return static_cast<int>(rt::parseNumber(v.asString()));
  return -1;
}

// Reads BEEPMOZG.TXT into the lists; false (the lists empty) when it is faulty.
bool parse(const std::string& text, std::vector<int>& product, std::vector<int>& component) {
  if (text.empty() || rt::mlCount(text, 75) != 2) return false;
  const std::string one(rt::alltrim(rt::memoLine(text, 75, 1)));
  const std::string two(rt::alltrim(rt::memoLine(text, 75, 2)));
  const size_t n1 = rt::utf8Length(one), n2 = rt::utf8Length(two);
  if (n1 % 3 != 0 || n2 % 3 != 0 || n1 != n2) return false;
  for (size_t k = 0; k < n1 / 3; ++k) {
    product.push_back(static_cast<int>(rt::parseNumber(rt::substr(one, static_cast<int64_t>(3 * k + 1), 2))));
    component.push_back(static_cast<int>(rt::parseNumber(rt::substr(two, static_cast<int64_t>(3 * k + 1), 2))));
  }
  return true;
}

// Loads the codes on the first call that finds the file; false while there is no file.
bool loadCodes() {
  Codes& c = codes();
  {
    std::lock_guard<std::mutex> g(c.m);
    if (c.loaded) return true;
  }
  const std::string found = FILEPATH("BEEPMOZG.TXT");
  if (found.empty()) return false;
  std::string text;
  rt::readFile(rt::resolveTaskPath(found), text);
  std::vector<int> product, component;
  const bool sound = parse(text, product, component);
  {
    std::lock_guard<std::mutex> g(c.m);
    if (c.loaded) return true;  // another thread was first
    c.loaded = true;
    if (sound) {
      c.product = std::move(product);
      c.component = std::move(component);
    }
  }
  if (!sound)
    rt::callFunction("RMESSAGEBOX",
                     {Value(), Value("Rendszerparaméterezési HIBA !"), Value("Helytelen beépülési mozgáskód megadás !")});
  return true;
}

struct Leaf {
  Value article;
  double quantity = 0;
};

// The leaves below the product for `quantity` units, in index order; sub-assemblies exploded
// (not in the variant). False when a cycle stopped the walk.
bool leaves(table::WorkArea& wa, const Value& product, double quantity, bool variant, walk::Path& path,
            std::vector<Leaf>& out) {
  if (!path.enter(product)) return false;
  bool ok = true;
  if (walk::seekProduct(wa, product)) {
    for (; ok && walk::rowOf(wa, product); wa.skip(1)) {
      const uint32_t row = wa.recNo();
      const Value component = wa.fieldGet(2);
      const double per = wa.fieldGet(3).numberOr(0);
      if (variant || !walk::seekProduct(wa, component)) {
        // A row of quantity 0 (or a product quantity of 0) moves nothing.
        if (per != 0 && quantity != 0) out.push_back({component, quantity * per});
      } else {
        ok = leaves(wa, component, quantity * per, variant, path, out);
      }
      wa.goTo(row);
    }
  }
  path.leave();
  return ok;
}

// One component's movement line: issued from the warehouse (sign "-") or received into it.
MovementOp componentOp(int code, const Value& warehouse, const Value& component, double quantity, double price,
                       const Value& sign, const Value& date) {
  const bool issue = sign.stringOr("") == "-";
  const Value wh = Value::number(warehouse.numberOr(0));
  MovementOp op;
  op.values = Value::array({Value(), Value::number(code), issue ? wh : Value(0), issue ? Value(0) : wh, date, component,
                            Value::number(quantity, 2), Value::number(price, 2)});
  return op;
}

// The question after a refused line: try it again?
bool retryAsked(const Value& warehouse, const Value& component) {
  const Value a = rt::callFunction("RMESSAGEBOX", {Value(), Value("A forgalom állomány bővítés sikertelen !"),
                                                   Value(R_MSGEN(warehouse, component)), Value(), Value("IN")});
  return rt::upper(rt::alltrim(a.stringOr(""))) == "I";
}

// The movement table can be selected.
bool movementTable() {
  const Value forg = rt::publics::get("forg");
  if (!TableDesc::isDescriptor(forg)) return false;
  Value save;
  if (!DBSET(forg, save, Value(1))) return false;
  DBREST(save);
  return true;
}

}  // namespace

bool L_BEEMOZG(const Value& code) {
  VAB_PROC("L_BEEMOZG");
  if (!rt::varExists("beepul")) return false;
  if (!loadCodes()) return false;
  const int n = codeOf(code);
  Codes& c = codes();
  std::lock_guard<std::mutex> g(c.m);
  for (int p : c.product)
    if (p == n) return true;
  return false;
}

int componentCode(const Value& productCode) {
  // A caller that did not ask L_BEEMOZG first finds the pairing all the same.
  if (!loadCodes()) return 0;
  const int n = codeOf(productCode);
  Codes& c = codes();
  std::lock_guard<std::mutex> g(c.m);
  for (size_t i = 0; i < c.product.size(); ++i)
    if (c.product[i] == n) return c.component[i];
  return 0;
}

bool FORGEN(const Value& warehouse, const Value& component, const Value& quantity, const Value& price, const Value& sign,
            const Value& commit, const Value& moveCode, const Value& date) {
  VAB_PROC("FORGEN");
  (void)commit;  // the movement unit stores every line whole and committed
  const int code = componentCode(moveCode);
  if (code == 0) {
    walk::say(byLanguage({"A mozgáskódhoz nincs beépülési mozgáskód megadva: ", "Kein Stücklisten-Bewegungscode zu: ",
                          "No bill-of-materials movement code for: "}) +
              std::to_string(codeOf(moveCode)));
    return false;
  }
  if (!movementTable()) return false;
  for (;;) {
    MovementUnit unit;
    unit.kind = "FORGEN";
    unit.ops.push_back(componentOp(code, warehouse, component, quantity.numberOr(0), price.numberOr(0), sign, date));
    const MovementOutcome out = writeMovementUnit(unit);
    if (out == MovementOutcome::Written) return true;
    // A unit stopped part way is finished by its journal: asking again would post it twice.
    if (out == MovementOutcome::Left) return false;
    if (!retryAsked(warehouse, component)) return false;
  }
}

bool ANYAGOZ(const Value& warehouse, const Value& product, const Value& quantity, const Value& price, const Value& sign,
             const Value& kind, const Value& arg7, const Value& arg8, const Value& moveCode, const Value& date) {
  VAB_PROC("ANYAGOZ");
  (void)price, (void)kind, (void)arg7, (void)arg8;
  const bool variant = firmBegins("KUROV");
  const Value d = walk::descriptor();
  Value save;
  if (d.isNil() || !DBSET(d, save, Value(1))) return false;
  table::WorkArea& wa = *table::workAreas().currentArea();
  walk::Path path;
  std::vector<Leaf> found;
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  hide = true;
  const bool sound = leaves(wa, product, quantity.numberOr(0), variant, path, found);
  hide = was;
  DBREST(save);
  if (!sound) {
    walk::sayCycle(path.cycle());
    return false;
  }
  if (found.empty()) return true;
  if (componentCode(moveCode) == 0) {
    walk::say(byLanguage({"A mozgáskódhoz nincs beépülési mozgáskód megadva: ", "Kein Stücklisten-Bewegungscode zu: ",
                          "No bill-of-materials movement code for: "}) +
              std::to_string(codeOf(moveCode)) + "|" +
              byLanguage({"Az anyagfelhasználás nem lett könyvelve.", "Der Materialverbrauch wurde nicht gebucht.",
                          "The material consumption was not posted."}));
    return false;
  }
  if (!movementTable()) return false;
  // Every component moves the other way: all of them one movement unit (one journal, the
  // movement table's append lock taken once), each line with its stock change. A line the unit
  // refuses is left out of it and the others kept; that one is asked about and tried alone.
  const Value opposite(sign.stringOr("") == "+" ? "-" : "+");
  const int code = componentCode(moveCode);
  const Value agtor = rt::publics::get("agtor");
  MovementUnit unit;
  unit.kind = "FORGEN";
  unit.keepOthers = true;
  for (const Leaf& leaf : found) {
    const double each = variant ? lookup::KODKIF(agtor, leaf.article, Value(12), Value(false)).numberOr(0)
                                : ATLAR(warehouse, leaf.article);
    unit.ops.push_back(componentOp(code, warehouse, leaf.article, leaf.quantity, each, opposite, date));
  }
  const MovementOutcome out = writeMovementUnit(unit);
  std::string missed;
  for (size_t i = 0; i < found.size(); ++i) {
    const MovementOp& op = unit.ops[i];
    if (out == MovementOutcome::Written && !op.refused) continue;
    // A unit stopped part way is finished by its journal: trying a line again would post it twice.
    const bool posted = out != MovementOutcome::Left && retryAsked(warehouse, found[i].article) &&
                        FORGEN(warehouse, found[i].article, Value::number(found[i].quantity), op.values.asArray()->at(8),
                               opposite, Value(false), moveCode, date);
    if (!posted) missed += (missed.empty() ? "" : ", ") + CIKK_TO_C(found[i].article);
  }
  if (missed.empty()) return true;
  walk::say(byLanguage({"Az alábbi anyagok felhasználása nem lett könyvelve: ", "Nicht gebuchter Materialverbrauch: ",
                        "Material consumption not posted: "}) +
            missed);
  return false;
}

namespace consumption_detail {
void resetCodes() {
  Codes& c = codes();
  std::lock_guard<std::mutex> g(c.m);
  c.loaded = false;
  c.product.clear();
  c.component.clear();
}
}  // namespace consumption_detail

VAB_REGISTER(stock_bom_consumption) {
  rt::registerFunction("L_BEEMOZG", [](Args a) { return Value(L_BEEMOZG(a[1])); }, 1, 1);
  rt::registerFunction("ANYAGOZ", [](Args a) { return Value(ANYAGOZ(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10])); },
                       3, 10);
  rt::registerFunction("FORGEN", [](Args a) { return Value(FORGEN(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8])); }, 5, 8);
}

}  // namespace vab::stock::bom
