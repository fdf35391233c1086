// The keys of the purchase-batch table: the batch source key (supply identifier and item) and the
// batch availability key (warehouse, article, whether stock is left, batch order text). The
// dictionary run installs both once, for the widths of the installation.
#include "db/access/access.h"
#include "db/keys/installed_block.h"
#include "db/keys/keys.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;

namespace {

InstalledBlock sourceBlock;        // BSZT's
InstalledBlock availabilityBlock;  // BSZM's

// Right-aligned in w characters, as Str(n, w).
std::string right(const Value& v, int w) { return rt::str(v.numberOr(0), w, 0); }

// The batch table's work area of the calling task, nullptr when it is not open there.
table::WorkArea* batchArea() {
  const Value d = rt::publics::get("beszall");
  const std::string alias = TableDesc::isDescriptor(d) ? TableDesc(d).alias() : "BESZALL";
  auto& areas = table::workAreas();
  return areas.area(areas.areaOf(alias));
}

}  // namespace

Value BSZTBLOCK(int w) {
  return Value(rt::CodeBlock::fromFunction([w](rt::Args a) { return Value(right(a[1], w) + right(a[2], 3)); }));
}

Value BSZTBLOCK1() {
  return Value(rt::CodeBlock::fromFunction([](rt::Args a) { return Value(a[1].stringOr("") + right(a[2], 3)); }));
}

Value BSZMBLOCK(int r, int a) {
  return Value(rt::CodeBlock::fromFunction([r, a](rt::Args args) {
    std::string key = right(args[1], r);
    key += a > 0 ? right(args[2], a) : args[2].stringOr("");
    // The mark and the order text of the batch record, whichever table is current.
    std::string mark = " ", design;
    if (table::WorkArea* b = batchArea(); b && !b->eof()) {
      if (b->fieldGet("BSZMENNY").numberOr(0) > b->fieldGet("BSZKMENNY").numberOr(0)) mark = "1";
      design = b->fieldGet("BSZDESIGN").stringOr("");
    }
    return Value(key + mark + design);
  }));
}

Value BSZT(const Value& x, const Value& y) { return sourceBlock.installOrApply({x, y}); }
Value BSZM(const Value& x, const Value& y) { return availabilityBlock.installOrApply({x, y}); }

namespace keys_detail {
void resetBatchKeysForTests() {
  sourceBlock.reset();
  availabilityBlock.reset();
}
}  // namespace keys_detail

VAB_REGISTER(db_batch_keys) {
  rt::registerFunction("BSZT", [](rt::Args a) { return BSZT(a[1], a[2]); }, 1, 2);
  rt::registerFunction("BSZM", [](rt::Args a) { return BSZM(a[1], a[2]); }, 1, 2);
  rt::registerFunction("BSZTBLOCK", [](rt::Args a) {
    if (!a[1].isNumeric()) rt::argError("BSZTBLOCK", {a[1]});
    return BSZTBLOCK(static_cast<int>(a[1].asInt()));
  }, 1, 1, true);
  rt::registerFunction("BSZTBLOCK1", [](rt::Args) { return BSZTBLOCK1(); }, 0, 0, true);
  rt::registerFunction("BSZMBLOCK", [](rt::Args a) {
    if (!a[1].isNumeric()) rt::argError("BSZMBLOCK", {a[1]});
    return BSZMBLOCK(static_cast<int>(a[1].asInt()), a[2].isNumeric() ? static_cast<int>(a[2].asInt()) : 0);
  }, 1, 2, true);
}

}  // namespace vab::db
