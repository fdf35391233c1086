#include "ui/browse/abrowsedata.h"

#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/types.h"
#include "platform/rt/memvar.h"
#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using browse::ABrowseData;
using rt::Value;

namespace {

class PickerStateTest : public BrowseTest {
 protected:
  void TearDown() override {
    browse::setPickerSlot(Value());
    BrowseTest::TearDown();
  }
  // Rows {name, amount, mark}.
  static Value rows() {
    return arr({arr({Value("a"), Value(10), Value(false)}), arr({Value("b"), Value(20), Value(true)}),
                arr({Value("c"), Value(30), Value(false)}), arr({Value("d"), Value(40), Value(true)})});
  }
};

TEST_F(PickerStateTest, CreateTakesTheCallersFunctionKeysAndColumns) {
  Value b2 = blk([](rt::Args) { return Value(); });
  Value b11 = blk([](rt::Args) { return Value(); });
  hotKeys[-1] = b2;
  hotKeys[-40] = b11;
  Value dbl = blk([](rt::Args) { return Value(); });
  gui::setEventHandler(gui::ev::LbDblClick, dbl);
  Value obj = rt::callFunction("ABROWSEDATA").asObject()->callMethod("new", {});
  std::vector<Value> args{Value("db"), rows(), Value(3)};
  obj.asObject()->callMethod("Create", rt::Args(std::span<Value>(args)));
  auto s = browse::asPickerData(obj);
  gui::setEventHandler(gui::ev::LbDblClick, Value());
  EXPECT_EQ((*s)[ABrowseData::bLbDblClickKey].asBlock(), dbl.asBlock());
  const auto& keys = (*s)[ABrowseData::aKeys].asArray()->items;
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(rt::debugString(keys[0].asArray()->items[0]) + rt::debugString(keys[1].asArray()->items[0]) +
                rt::debugString(keys[2].asArray()->items[0]) + rt::debugString(keys[3].asArray()->items[0]),
            "-165649-4065658");
  EXPECT_EQ(s->KeyBlock(Value(65649)).asBlock(), b2.asBlock());
  EXPECT_EQ(s->KeyBlock(Value(-1)).asBlock(), b2.asBlock());
  EXPECT_TRUE(s->KeyBlock(Value(65648)).isNil());
  EXPECT_EQ(rt::debugString((*s)[ABrowseData::aFldSpecSav]), "{1, 2, 3}");
  EXPECT_EQ((*s)[ABrowseData::nRow].asNumber(), 1);
  EXPECT_EQ(hotKeys[-1].asBlock(), b2.asBlock()) << "the keys stay set";
  s->Destroy();
  for (int i = 0; i < ABrowseData::kVarCount; ++i) EXPECT_TRUE((*s)[ABrowseData::Var(i)].isNil()) << i;

  hotKeys.clear();
  auto none = std::make_shared<ABrowseData>();
  none->Create(Value(), rows(), 0);
  for (auto v : {ABrowseData::aFldSpec, ABrowseData::aFldSpecW, ABrowseData::aFldSpecSav, ABrowseData::aColumn,
                 ABrowseData::aColumnParam})
    EXPECT_EQ((*none)[v].asArray()->size(), 0u);
  EXPECT_EQ((*none)[ABrowseData::aKeys].asArray()->size(), 0u);
}

TEST_F(PickerStateTest, CellsSkipsTotalsAndLabels) {
  auto s = std::make_shared<ABrowseData>();
  s->Create(Value(), Value::array(std::vector<Value>(10, arr({Value(1)}))), 1);
  struct Case {
    int row, skip, want;
  };
  for (const Case& c : {Case{1, -5, 0}, Case{3, 100, 7}, Case{3, -2, -2}}) {
    (*s)[ABrowseData::nRow] = c.row;
    EXPECT_EQ(browse::ASKIPTEST(*s, c.skip), c.want) << c.row << " " << c.skip;
  }
  auto p = std::make_shared<ABrowseData>();
  p->Create(Value(), rows(), 3);
  (*p)[ABrowseData::nRow] = 2;
  Value link = browse::ABROWSEBLOCK(Value(rt::ObjectPtr(p)), 2);
  EXPECT_EQ(rt::evalBlock(link).asNumber(), 20);
  Value put(25);
  rt::evalBlock(link, std::span<Value>(&put, 1));
  EXPECT_EQ(rt::debugString((*p)[ABrowseData::aArray].asArray()->items[1]), "{\"b\", 25, .T.}");
  Value lengths = arr({Value(10), Value(20), Value(30), Value(40)});
  EXPECT_EQ(browse::FWCALC(rows(), lengths), 60);
  EXPECT_EQ(browse::FWCALC(rows(), lengths, Value(true)), 100);
  browse::setPickerSlot(Value(rt::ObjectPtr(p)));
  EXPECT_EQ(browse::ASZBRDATAGET().asObject(), p);
  EXPECT_TRUE(browse::TCOLOR(3).asLogical());
  EXPECT_EQ(browse::GETAVROW().asNumber(), 2);
  EXPECT_EQ(browse::CSUM(), "Össz.");
  EXPECT_EQ(browse::CNUM(), "Szám ");
  provide("R_NYELVM", [](rt::Args) { return Value(2); });
  EXPECT_EQ(browse::CSUM(), "Summ. ");
  rt::publics::set("cZTFont", Value("12.Arial"));
  EXPECT_EQ(browse::FONTMERETELL("9.Courier New"), "12.Courier New");
}

}  // namespace

namespace {

TEST_F(PickerStateTest, FootingShowsTheSelectedTotal) {
  gui::test::app();
  auto grid = std::make_shared<gui::BrowseControl>();
  grid->browse().addColumn(gui::BrowseColumn{});
  grid->browse().addColumn(gui::BrowseColumn{});
  auto p = std::make_shared<ABrowseData>();
  p->Create(Value(), rows(), 3);
  (*p)[ABrowseData::aFldLen] = arr({Value(10), Value(20), Value(30), Value(40)});
  const Value b{rt::ObjectPtr(grid)}, s{rt::ObjectPtr(p)};
  browse::FOOTINGFRISS(b, s, Value());
  EXPECT_EQ(grid->browse().getColumn(2)->footing, "Kijelölt :  60");
  browse::FOOTINGFRISS(b, s, Value("999.99"));
  EXPECT_EQ(grid->browse().getColumn(2)->footing, "Kijelölt : 60.00");
  grid->browse().getColumn(2)->footing = "x";
  browse::FOOTINGFRISS(b, s, arr({}));
  EXPECT_EQ(grid->browse().getColumn(2)->footing, "x") << "per-column footings stay";
}

}  // namespace

namespace {

// A function thread whose thread object keeps its picker, as the menu system's threads do.
class PickerThread : public gui::FunctionThread {
 public:
  Value getMember(std::string_view name) override {
    return rt::upperName(name) == "OABROWSEDATA" ? picker : gui::FunctionThread::getMember(name);
  }
  void setMember(std::string_view name, const Value& v) override {
    if (rt::upperName(name) == "OABROWSEDATA") picker = v;
    else gui::FunctionThread::setMember(name, v);
  }
  Value picker;
};

// Hot-key blocks find the rows of the picker of their own thread; a function thread without a
// picker of its own reaches the first thread's.
TEST_F(PickerStateTest, ListAccessFollowsTheThreadsPicker) {
  gui::test::app();
  auto outer = std::make_shared<ABrowseData>();
  outer->Create(Value(), rows(), 3);
  browse::setPickerSlot(Value(rt::ObjectPtr(outer)));
  EXPECT_FALSE(browse::ABDATAVAN()) << "the first thread";
  EXPECT_EQ(browse::GETAVTOMB().asArray(), (*outer)[ABrowseData::aArray].asArray());
  bool before = true, during = false, after = true;
  Value fromOuter, fromInner;
  Value innerRows = arr({arr({Value("x")})});
  auto t = std::make_shared<PickerThread>();
  t->start([&] {
    before = browse::ABDATAVAN();
    fromOuter = browse::GETAVTOMB();
    auto inner = std::make_shared<ABrowseData>();
    inner->Create(Value(), arr({arr({Value("y")})}), 1);
    browse::setPickerSlot(Value(rt::ObjectPtr(inner)));
    during = browse::ABDATAVAN();
    browse::SETAVTOMB(innerRows);
    fromInner = browse::GETAVTOMB();
    browse::setPickerSlot(Value());
    after = browse::ABDATAVAN();
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_FALSE(before);
  EXPECT_TRUE(during);
  EXPECT_FALSE(after);
  EXPECT_EQ(fromOuter.asArray(), (*outer)[ABrowseData::aArray].asArray());
  EXPECT_EQ(fromInner.asArray(), innerRows.asArray());
  EXPECT_NE((*outer)[ABrowseData::aArray].asArray(), innerRows.asArray()) << "the first thread's rows stay";
  browse::SETAVTOMB(innerRows);
  EXPECT_EQ((*outer)[ABrowseData::aArray].asArray(), innerRows.asArray());
}

}  // namespace
