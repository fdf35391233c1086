// Functions that index keys of the catalogue call by name: the order-item key (kept here, where
// every table's keys reach it, also without the sales library), and, for as long as the
// subsystems that own them are not built, the bill of materials' name key and the secondary
// article numbers' key. Those two are registered only when nobody has registered them: the
// owner's registration replaces them whichever static initialiser runs first.
#include <atomic>
#include <cmath>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/keys/areas_kept.h"

#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab::db {

namespace {

// IND_KIF(order number, item number): a numeric order number right-aligned in the width of the
// item tables' order-number fields (10), whatever width or decimals the value carries, so that a
// computed number and a field's value seek the same key; a text order number unchanged; then the
// item number in two positions. Only the whole part of an order number counts (the fields have
// no decimals); one too wide for ten places keeps its own width rather than turning into stars.
// Nothing is kept between calls: a key function depends on its arguments only.
rt::Value indKif(rt::Args a) {
  const rt::Value& order = a[1];
  const rt::Value& item = a[2];
  if (!item.isNumeric() || !(order.isNumeric() || order.isString())) rt::argError("IND_KIF", {order, item});
  std::string key;
  if (order.isNumeric()) {
    constexpr int kOrderWidth = 10;
    const double whole = std::trunc(order.asNumber());
    key = rt::str(whole, kOrderWidth, 0);
    if (key.find('*') != std::string::npos) key = rt::strDefault(rt::Number{whole, 0});
  } else {
    key = order.asString();
  }
  key += rt::str(item.asNumber(), 2, 0);
  return rt::Value(std::move(key));
}

// ANK(article number): the first 15 characters of the article's name in collation form, the key
// of the bill of materials in product-name order. The name comes from the article table's first
// order; an article that is not found (or no article table) gives 15 blanks. A blank article
// number (the blank record an index is made over, a new data directory's empty table) has no
// name and reaches no article table.
rt::Value ank(rt::Args a) {
  std::string name;
  rt::Value agtor;
  const bool blank = !a[1].isString() || rt::isEmpty(a[1]);
  if (!blank && rt::functionExists("KODKIF") && rt::findVar("agtor", agtor) && agtor.isArray()) {
    AreasKept kept;
    name = rt::callFunction("KODKIF", {agtor, a[1], rt::Value(2), rt::Value(false)}).stringOr("");
  }
  rt::Value key(rt::padr(rt::utf8Left(name, 15), 15));
  return rt::functionExists("HUPPER") ? rt::callFunction("HUPPER", {key}) : key;
}

// MC(partner, article): the key of the secondary article numbers: the partner as text, then the
// article in five places where the secondary-number table has four fields. The field count is
// that table's own (its work area in this task, else its catalogue layout), never the current
// area's.
rt::Value mc(rt::Args a) {
  const rt::Value& partner = a[1];
  std::string key = partner.isNumeric() ? rt::strDefault(partner.asNumeric()) : partner.stringOr("");
  int fields = 0;
  rt::Value d;
  if (rt::findVar("MCikk", d) && TableDesc::isDescriptor(d)) {
    auto& areas = table::workAreas();
    if (table::WorkArea* w = areas.area(areas.areaOf(TableDesc(d).alias()))) fields = w->fieldCount();
  }
  if (fields == 0)
    if (const CatalogueTable* t = Catalogue::builtin().table("MCIKK")) fields = static_cast<int>(t->fields.size());
  if (fields == 4) key += a[2].isNumeric() ? rt::str(a[2].asNumber(), 5, 0) : a[2].stringOr("");
  return rt::Value(std::move(key));
}

}  // namespace

VAB_REGISTER(db_keyfuncs) {
  rt::registerFunction("IND_KIF", indKif, 2, 2, true);
  // Both only read (the article table, leaving the work areas as they were; a descriptor):
  // index keys call them.
  if (!rt::findFunction("ANK")) rt::registerFunction("ANK", ank, 1, 1, true);
  if (!rt::findFunction("MC")) rt::registerFunction("MC", mc, 2, 2, true);
}

}  // namespace vab::db
