// The warehouse (site) number as key text, at the width of the site-number field. The block is
// installed once by the site-table step and read by every thread afterwards.
#include "db/keys/installed_block.h"
#include "db/keys/keys.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"

namespace vab::db {

using rt::Value;

namespace {

// Only a block is installed: a number handed over before the site table was read must not become
// the conversion.
InstalledBlock installed;

}  // namespace

Value RAKSTRBLOCK(int nLen) { return Value(rt::macroBlock("{|x|Str(x," + std::to_string(nLen) + ")}")); }

Value RAKSTR(const Value& x) { return installed.installOrApply({x}); }

namespace keys_detail {
void resetForTests() {
  installed.reset();
  resetStockKeysForTests();
  resetBatchKeysForTests();
}
}  // namespace keys_detail

VAB_REGISTER(db_warehouse_key) {
  rt::registerFunction("RAKSTRBLOCK", [](rt::Args a) {
    if (!a[1].isNumeric()) rt::argError("RAKSTRBLOCK", {a[1]});
    return RAKSTRBLOCK(static_cast<int>(a[1].asInt()));
  }, 1, 1);
  rt::registerFunction("RAKSTR", [](rt::Args a) { return RAKSTR(a[1]); }, 1, 1, true);
}

}  // namespace vab::db
