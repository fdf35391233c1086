// The list-field panel: numbered captions and their widths, offsets and shown numbers, tab
// pages, value fields; the browse moves that refresh it (repeat guard, wheel) and the
// deleted-record mark of the title.
#include "print/lists/list_fields.h"

#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "print/lists/list_dialog_fixture.h"
#include "print/lists/work_tables_fixture.h"

namespace vab::test {
namespace {

using PanelDialog = ListDialog;
const gui::Size kPanelSize{800, 2600};

// A browse as LST_MOVE sees it: moves its table's record and counts its calls.
class FakeBrowse : public rt::Object {
 public:
  std::string className() const override { return "XbpBrowseR"; }
  Value getMember(std::string_view name) override {
    return rt::upperName(name) == "CARGO" ? cargo : rt::Object::getMember(name);
  }
  Value callMethod(std::string_view name, rt::Args) override {
    const std::string n = rt::upperName(name);
    calls.push_back(n);
    table::WorkArea* a = table::workAreas().currentArea();
    if (n == "DOWN") {
      a->skip(1);
      if (a->eof()) a->goBottom();
    } else if (n == "UP") {
      a->skip(-1);
      if (a->bof()) a->goTop();
    } else if (n == "GOTOP") {
      a->goTop();
    } else if (n == "GOBOTTOM") {
      a->goBottom();
    }
    return Value();
  }
  Value cargo;
  std::vector<std::string> calls;
};

class ListFieldsTest : public WorkTablesFixture {
 protected:
  void SetUp() override {
    WorkTablesFixture::SetUp();
    gui::test::app();
    list_fields_detail::resetMoves();
    win = PanelDialog::make("Lista", kPanelSize);
    // Positions: column × 10 pixels, row r at 2000 − 20 r.
    rt::registerFunction("AXBPPOS", [](rt::Args a) {
      return Value::array({Value::number(a[3].numberOr(0) * 10), Value::number(2000 - a[2].numberOr(0) * 20)});
    });
    rt::registerFunction("FEJGEN", [](rt::Args a) -> Value {
      const int n = static_cast<int>(a[2].numberOr(0));
      if (n == 3) return Value("Egy;két");
      if (n == 5) return Value("");
      return Value("Mező" + std::to_string(n));
    });
    rt::registerFunction("CADATGEN", [](rt::Args a) {
      if (a.count() >= 2) a.ref(2) = Value("N");
      return Value("12345");
    });
  }
  void TearDown() override {
    win->destroy();
    WorkTablesFixture::TearDown();
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const Value& v : win->aStatic.asArray()->items)
      out.push_back(std::dynamic_pointer_cast<gui::Control>(v.asObject())->caption());
    return out;
  }
  std::shared_ptr<gui::Control> control(const Value& list, size_t i) const {
    return std::dynamic_pointer_cast<gui::Control>(list.asArray()->at(static_cast<int64_t>(i)).asObject());
  }
  static int rowOf(const std::shared_ptr<gui::Control>& c) {
    return static_cast<int>((2000 - c->position().y) / 20);
  }
  Value fieldList(int n) const {
    Value a = Value::array();
    for (int i = 1; i <= n; ++i) a.asArray()->items.emplace_back(i);
    return a;
  }
  std::shared_ptr<PanelDialog> win;
};

TEST_F(ListFieldsTest, NumberedCaptionsOfOneHundredTwentyFields) {
  const Value winV{rt::ObjectPtr(win)};
  const double col = LISTFIELDS(Value(), {}, {}, Value(1), Value(true), fieldList(120), Value(0), Value(1), Value(2),
                                {}, winV);
  const std::vector<std::string> c = captions();
  ASSERT_EQ(c.size(), 120u);
  const size_t width = 7;  // "Mező100"
  EXPECT_EQ(c[6], " 7. " + rt::padr("Mező7", width));
  EXPECT_EQ(c[99], "100. Mező100");
  EXPECT_EQ(c[2], " 3. " + rt::padr("Egy két", width));  // ";" shows as a blank
  EXPECT_EQ(c[4], " 5. ");                               // no title: the number only
  EXPECT_EQ(col, 2 + width + 5);
  EXPECT_EQ(rowOf(control(win->aStatic, 1)), 1);
  EXPECT_EQ(rowOf(control(win->aStatic, 120)), 120);
  EXPECT_EQ(control(win->aStatic, 1)->position().x, 20);
  EXPECT_TRUE(win->aSle.asArray()->items.empty());  // the criteria window shows no values
}

TEST_F(ListFieldsTest, OffsetShownNumbersAndRowStep) {
  const Value winV{rt::ObjectPtr(win)};
  LISTFIELDS(Value(), {}, {}, Value(1), Value(true), fieldList(2), Value(12), Value(2), Value(1), {}, winV);
  EXPECT_TRUE(captions()[0].starts_with("13. ")) << captions()[0];
  EXPECT_EQ(rowOf(control(win->aStatic, 2)), 4);
  auto other = PanelDialog::make("Lista", kPanelSize);
  const Value otherV{rt::ObjectPtr(other)};
  LISTFIELDS(Value(), {}, {}, Value(1), Value(true), fieldList(2), Value(12), Value(1), Value(1), {}, otherV,
             Value::array({Value(3), Value(7)}));
  EXPECT_TRUE(std::dynamic_pointer_cast<gui::Control>(other->aStatic.asArray()->at(2).asObject())->caption().starts_with("19. "));
  // Not numbered: the title alone; the result has no room for numbers.
  auto plain = PanelDialog::make("Lista", kPanelSize);
  EXPECT_EQ(LISTFIELDS(Value(), {}, {}, Value(1), Value(false), fieldList(2), {}, {}, Value(1), {},
                       Value(rt::ObjectPtr(plain))),
            1 + 5 + 2);
  other->destroy();
  plain->destroy();
}

TEST_F(ListFieldsTest, TabPagesOfFourThreeAndFive) {
  const Value winV{rt::ObjectPtr(win)};
  auto& area = win->drawingArea();
  Value tabs = Value::array();
  for (int i = 0; i < 3; ++i)
    tabs.asArray()->items.emplace_back(rt::ObjectPtr(gui::makeControl<gui::Static>(area, gui::Point{0, 0}, gui::Size{700, 2500})));
  auto specs = [](int n) {
    Value a = Value::array();
    for (int i = 0; i < n; ++i) a.asArray()->items.emplace_back(1);
    return a;
  };
  const Value pages = Value::array({Value::array({Value("A"), specs(4)}), Value::array({Value("B"), specs(3)}),
                                    Value::array({Value("C"), specs(5)})});
  LISTFIELDS(Value(), {}, {}, Value(1), Value(true), fieldList(14), {}, Value(1), Value(1), {}, winV, {}, pages, tabs);
  std::vector<int> rows;
  std::vector<int> page;
  for (size_t i = 1; i <= 14; ++i) {
    auto c = control(win->aStatic, i);
    rows.push_back(rowOf(c));
    for (int p = 1; p <= 3; ++p)
      if (c->parent() == std::dynamic_pointer_cast<gui::Control>(tabs.asArray()->at(p).asObject()).get()) page.push_back(p);
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(page, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3}));  // the rest stays on the last
}

TEST_F(ListFieldsTest, ValueFieldsShowTheRecordAndFollowTheBrowse) {
  const int src = makeSource(3);
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array({Value("K1002"), Value("páratlan"), Value(1.25, 2)}));
  const Value winV{rt::ObjectPtr(win)};
  LISTFIELDS(Value(), {}, {}, Value(4), Value(false), Value::array({Value(1), Value(3)}), {}, {}, Value(1), {}, winV);
  ASSERT_EQ(win->aSle.asArray()->size(), 2u);
  auto box = std::dynamic_pointer_cast<gui::EntryField>(control(win->aSle, 1));
  EXPECT_EQ(rt::rtrim(box->text()), "K1002");
  EXPECT_EQ(control(win->aSle, 1)->position().x, (1 + 7 + 1) * 10);  // after the widest title

  auto browse = std::make_shared<FakeBrowse>();
  browse->cargo = Value::array({Value(src), Value(0)});
  const Value b{rt::ObjectPtr(browse)};
  const Value fields = Value::array({Value(1), Value(3)});
  LST_MOVE(2, b, fields, winV);
  EXPECT_EQ(rt::rtrim(aGet.asArray()->at(1).asString()), "K1001");
  EXPECT_EQ(rt::rtrim(box->text()), "K1001");
  // Down on the last record moves nothing and refreshes nothing; the same move again stops at
  // the repeat guard without touching the browse.
  LST_MOVE(6, b, fields, winV);
  aGet.asArray()->at(1) = Value("x");
  browse->calls.clear();
  LST_MOVE(2, b, fields, winV);
  EXPECT_EQ(aGet.asArray()->at(1).asString(), "x");
  EXPECT_EQ(browse->calls, (std::vector<std::string>{"DOWN", "REFRESHALL"}));
  browse->calls.clear();
  LST_MOVE(2, b, fields, winV);
  EXPECT_TRUE(browse->calls.empty());
  // The wheel: ten rows up for a positive distance, down for a negative one.
  browse->calls.clear();
  LST_MOVE(0, b, fields, winV, Value(1048599), Value::array({Value(0), Value(120)}));
  EXPECT_EQ(std::count(browse->calls.begin(), browse->calls.end(), "UP"), 10);
  browse->calls.clear();
  LST_MOVE(0, b, fields, winV, Value(1048599), Value::array({Value(0), Value(-120)}));
  EXPECT_EQ(std::count(browse->calls.begin(), browse->calls.end(), "DOWN"), 10);
}

TEST_F(ListFieldsTest, TheDeletedMarkIsAddedOnceAndRemovedAfterRecall) {
  const int src = makeSource(2);
  table::WorkArea& a = *table::workAreas().area(src);
  const Value winV{rt::ObjectPtr(win)};
  a.goTo(1);
  ASSERT_TRUE(a.rlock());
  a.deleteRecord();
  TITLEELL(winV);
  TITLEELL(winV);
  EXPECT_EQ(win->title(), "Lista     TÖRÖLT ADATSOR");
  a.recall();
  TITLEELL(winV);
  EXPECT_EQ(win->title(), "Lista");
}

}  // namespace
}  // namespace vab::test
