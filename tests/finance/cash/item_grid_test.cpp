// The item grid as the form builds it: one entry field per column of every row bound to its
// element of aGet, the title of a row opening only below a titled row, and the amount of a row
// shut while the row has no title.
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "ui/entry_form_support.h"

namespace vab::testing {
namespace {

using namespace vab::testing::entry_form;
using rt::Value;

class CashgridGrid : public EntryFormTest {};

TEST_F(CashgridGrid, FieldsBoundToTheirElements) {
  finance::cash::ItemLayout l;
  l.rows = finance::cash::P_TET_DB();
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(l.size()))));
  Value& getList = scope.declare("GetList", Value::array());
  finance::cash::GETTOR(aGet, l);
  const int next = finance::cash::buildItemGrid(5, 3);
  EXPECT_EQ(next, 5 + 1 + l.rows);
  ASSERT_EQ(getList.asArray()->size(), static_cast<size_t>(l.rows * 5));
  auto field = [&](int n) -> std::shared_ptr<FakeGet> {
    for (const Value& g : getList.asArray()->items) {
      const Value sub = g.asObject()->getMember("Subscript");
      if (sub.isArray() && sub.asArray()->at(1).numberOr(0) == n) return as<FakeGet>(g);
    }
    return nullptr;
  };
  auto when = [&](int n) {
    auto f = field(n);
    if (!f) return false;
    const Value b = f->getMember("bWhen");
    return !b.isBlock() || rt::evalBlock(b).logicalOr(false);
  };
  const int r2 = l.rowStart(2), r3 = l.rowStart(3);
  ASSERT_TRUE(field(r3));
  EXPECT_FALSE(when(r2)) << "row 1 has no title yet";
  aGet.asArray()->items[static_cast<size_t>(l.rowStart(1)) - 1] = Value("101");
  EXPECT_TRUE(when(r2));
  EXPECT_FALSE(when(r3)) << "row 3 shut while row 2 has no title";
  aGet.asArray()->items[static_cast<size_t>(r2) - 1] = Value("101");
  EXPECT_TRUE(when(r3));
  EXPECT_FALSE(when(r2 + 4)) << "the amount waits for a title accepted in its row";
  // The field writes its element.
  auto amount = field(l.rowStart(1) + 4);
  ASSERT_TRUE(amount);
  rt::evalBlock(amount->dataLink, std::span<Value>(std::vector<Value>{Value::number(12.5, 2)}.data(), 1));
  EXPECT_EQ(aGet.asArray()->at(static_cast<size_t>(l.rowStart(1) + 4)).numberOr(0), 12.5);
}

}  // namespace
}  // namespace vab::testing
