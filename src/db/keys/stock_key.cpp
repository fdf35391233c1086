// The stock key: warehouse number and article code joined at fixed widths. The dictionary run
// installs the key builder once, after it knows the site-number width and the article code's type
// and width; every thread reads it afterwards. The partner key of the storage warehouse chooses
// its builder at its first call.
#include <mutex>

#include "db/keys/installed_block.h"
#include "db/keys/keys.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::db {

using rt::Value;

namespace {

std::mutex mu;
InstalledBlock stockBuilder;  // RAKKULCS's
Value partnerBuilder;  // RAKKULCSP's builder, NIL until its first call

Value block(const std::string& text) { return Value(rt::macroBlock(text)); }

}  // namespace

Value RAKKBLOCK(int nRakLen, int nAgszLen) {
  const std::string w = std::to_string(nRakLen);
  if (nAgszLen <= 0) return block("{|nRaktar,cAnyag|Str(nRaktar," + w + ")+cAnyag}");
  return block("{|nRaktar,nAnyag|Str(nRaktar," + w + ")+Str(nAnyag," + std::to_string(nAgszLen) + ")}");
}

Value RAKBLOCK(int nLen) { return block("{|nRaktar,nAnyag|Str(nRaktar,2)+Str(nAnyag," + std::to_string(nLen) + ")}"); }

Value RAKKULCS(const Value& nRaktar, const Value& xAnyag) { return stockBuilder.installOrApply({nRaktar, xAnyag}); }

namespace {
Value makePartnerBuilder(const Value& xAnyag) {
  if (xAnyag.isString()) return block("{|nPart,cAnyag|Str(nPart,4)+cAnyag}");
  // 10 to the power of the article width: the article takes the low digits.
  const std::string pic = rt::publics::get("P_ASZAM_").stringOr("");
  const double nSzorzo = rt::val("1" + rt::strtran(pic, "9", "0")).value;
  return Value(rt::CodeBlock::fromFunction([nSzorzo](rt::Args a) {
    if (!a[1].isNumeric() || !a[2].isNumeric()) rt::argError("RAKKULCSP", {a[1], a[2]});
    return Value::number(a[1].asNumber() * nSzorzo + a[2].asNumber());
  }));
}
}  // namespace

Value RAKKULCSP(const Value& nPart, const Value& xAnyag) {
  Value blk;
  {
    std::lock_guard<std::mutex> lock(mu);
    blk = partnerBuilder;
  }
  if (blk.isNil()) {
    // A stored text (an index key) decides nothing for the run: it builds its key alone.
    blk = makePartnerBuilder(xAnyag);
    if (!rt::inRestrictedEval()) {
      std::lock_guard<std::mutex> lock(mu);
      if (partnerBuilder.isNil()) partnerBuilder = blk;
      blk = partnerBuilder;
    }
  }
  return (*blk.asBlock())(nPart, xAnyag);
}

namespace keys_detail {
void resetStockKeysForTests() {
  stockBuilder.reset();
  std::lock_guard<std::mutex> lock(mu);
  partnerBuilder = Value();
}
}  // namespace keys_detail

VAB_REGISTER(db_stock_key) {
  rt::registerFunction("RAKKULCS", [](rt::Args a) { return RAKKULCS(a[1], a[2]); }, 1, 2, true);
  rt::registerFunction("RAKKULCSP", [](rt::Args a) { return RAKKULCSP(a[1], a[2]); }, 2, 2, true);
  rt::registerFunction(
      "RAKKBLOCK",
      [](rt::Args a) {
        if (!a[1].isNumeric()) rt::argError("RAKKBLOCK", {a[1]});
        return RAKKBLOCK(static_cast<int>(a[1].asInt()), a[2].isNumeric() ? static_cast<int>(a[2].asInt()) : 0);
      },
      1, 2);
  rt::registerFunction(
      "RAKBLOCK",
      [](rt::Args a) {
        if (!a[3].isNumeric()) rt::argError("RAKBLOCK", {a[3]});
        return RAKBLOCK(static_cast<int>(a[3].asInt()));
      },
      3, 3);
}

}  // namespace vab::db
