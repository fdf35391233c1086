#include "ui/browse/datablocks.h"

#include <algorithm>
#include <span>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/columns.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

rt::BlockPtr block(std::function<Value(Args)> fn) { return rt::CodeBlock::fromFunction(std::move(fn)); }

Value fieldOfCurrent(int field) {
  table::WorkArea* a = table::workAreas().currentArea();
  return a ? a->fieldGet(field) : Value();
}

// The look-up key: a text stands for itself, a field number for that field of the record.
Value lookupKey(const Value& x2) { return x2.isString() ? x2 : fieldOfCurrent(static_cast<int>(x2.numberOr(0))); }

Value& savedMemoBlock() {
  static Value b;
  return b;
}

}  // namespace

Value LOGDATALINK(int field) {
  return Value(block([field](Args a) -> Value {
    table::WorkArea* area = table::workAreas().currentArea();
    if (!area) return {};
    if (a.count() == 0 || a[1].isNil()) return area->fieldGet(field).logicalOr(false) ? "I" : "N";
    const Value& v = a[1];
    area->fieldPut(field, v.isLogical() ? v : Value(!(v.isString() && v.asString().starts_with("N"))));
    return v;
  }));
}

Value KKIF0(const Value& x1, const Value& x2, const Value& x3, const Value& x4) {
  struct Kept {
    Value indMezo, conv;
  };
  auto kept = std::make_shared<Kept>();
  return Value(block([=](Args) -> Value {
    std::vector<Value> argv{x1, lookupKey(x2), x3, x4, kept->indMezo, kept->conv};
    // One look-up of the name: the block runs for every row a list copies.
    const rt::FunctionInfo* fn = rt::findFunction("KODKIF0");
    if (!fn) {
      rt::functionExists("KODKIF0");  // notes the name as asked for but missing
      return {};
    }
    Value r = fn->fn(Args(std::span<Value>(argv)));
    kept->indMezo = argv[4];
    kept->conv = argv[5];
    return r;
  }));
}

Value KKIF00(const Value& x1, const Value& x2, const Value& x3, const Value& x4) {
  return Value(block([=](Args) { return util::callIfExists("KODKIF00", {x1, lookupKey(x2), x3, x4}); }));
}

Value MEMODATAKM(const Value& valueBlock) {
  if (!rt::isEmpty(valueBlock)) {
    savedMemoBlock() = valueBlock;
    return Value("");
  }
  return savedMemoBlock().isBlock() ? rt::evalBlock(savedMemoBlock()) : Value();
}

Value MEMODATALINKKM(const Value& valueBlock, const Value& width) {
  MEMODATAKM(valueBlock);
  // The column shows its own memo: with one saved block for the program, every memo column of a
  // browse would show the memo of the column built last.
  return Value(block([valueBlock, width](Args) {
    Value memo = valueBlock.isBlock() ? rt::evalBlock(valueBlock) : Value();
    return util::callIfExists("MEMOJELZ", {memo, width});
  }));
}

Value MFLDGET(int area, int field) {
  table::WorkArea* a = table::workAreas().area(area);
  return a ? a->fieldGet(field) : Value();
}

Value MFLDGETA(int area, const Value& spec) {
  table::AreaScope scope(area);
  return util::callIfExists("ADATGEN", {spec});
}

Value MFLDGETBLK(int area, const Value& field) {
  if (!field.isArray()) {
    const int f = static_cast<int>(field.numberOr(0));
    return Value(block([area, f](Args) { return MFLDGET(area, f); }));
  }
  return Value(block([area, field](Args) { return MFLDGETA(area, field); }));
}

bool COLTAGOLT(const Value& column) {
  Value picture;
  if (auto c = asColumn(column)) picture = c->getMember("picture");
  else if (column.isObject()) picture = column.asObject()->getMember("picture");
  return picture.isString() && picture.asString().find(',') != std::string::npos;
}

int HSUNITCALC(const Value& arrayOrArea) {
  int64_t unit = 0;
  if (arrayOrArea.isArray()) {
    unit = static_cast<int64_t>(arrayOrArea.asArray()->size());
  } else if (table::WorkArea* a = table::workAreas().area(static_cast<int>(arrayOrArea.numberOr(0)))) {
    unit = a->lastRec();
  }
  return static_cast<int>(std::clamp<int64_t>(unit, 5, 1000));
}

void WBGYUJT(BrowseData& data, const Value& endBlock) {
  table::WorkArea* a = table::workAreas().currentArea();
  std::vector<Value> rows;
  if (a) {
    const uint32_t start = a->recNo();
    while (!a->eof() && !rt::evalBlock(endBlock).logicalOr(false)) {
      rows.emplace_back(a->recNo());
      a->skip(1);
    }
    a->goTo(start);
  }
  data[BrowseData::cWBFileNev] = Value::array(std::move(rows));
}

VAB_REGISTER(browse_datablocks) {
  using rt::registerFunction;
  auto n = [](const Value& v) { return static_cast<int>(v.numberOr(0)); };
  registerFunction("LOGDATALINK", [n](Args a) { return LOGDATALINK(n(a[1])); }, 1, 1);
  registerFunction("KKIF0", [](Args a) { return KKIF0(a[1], a[2], a[3], a[4]); }, 0, 6);
  registerFunction("KKIF00", [](Args a) { return KKIF00(a[1], a[2], a[3], a[4]); }, 0, 4);
  registerFunction("MEMODATALINKKM", [](Args a) { return MEMODATALINKKM(a[1], a[2]); }, 1, 2);
  registerFunction("MEMODATAKM", [](Args a) { return MEMODATAKM(a[1]); }, 0, 1);
  registerFunction("MFLDGETBLK", [n](Args a) { return MFLDGETBLK(n(a[1]), a[2]); }, 2, 2);
  registerFunction("MFLDGET", [n](Args a) { return MFLDGET(n(a[1]), n(a[2])); }, 2, 2, true);
  registerFunction("MFLDGETA", [n](Args a) { return MFLDGETA(n(a[1]), a[2]); }, 2, 2);
  registerFunction("COLTAGOLT", [](Args a) { return Value(COLTAGOLT(a[1])); }, 1, 1);
  registerFunction("HSUNITCALC", [](Args a) { return Value(HSUNITCALC(a[1])); }, 1, 1);
  registerFunction("WBGYUJT", [](Args a) {
    if (auto d = asBrowseData(a[1])) WBGYUJT(*d, a[2]);
    return Value();
  }, 2, 2);
}

}  // namespace vab::browse
