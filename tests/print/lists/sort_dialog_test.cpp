// The sort-order dialog: level width, the repeat check, the range check at accept, Esc, and a
// saved report's order pre-filled and translated. The form engine's pieces are stand-ins: the
// reader types into the fields through their data links and keeps a field whose check fails.
#include "print/lists/sort_dialog.h"

#include "lists_test_support.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Value;

struct SortGet : rt::Object {
  std::string className() const override { return "tdcXget"; }
  void setMember(std::string_view, const Value&) override {}
  Value valid, link, picture;
};

class SortThread : public gui::FunctionThread {
 public:
  Value getMember(std::string_view name) override {
    if (rt::upper(name) == "ALEKERD") return aLekerd;
    return FunctionThread::getMember(name);
  }
  Value aLekerd;
};

// One pass of the reader: (field, typed text) pairs, then the key that ends it.
struct Pass {
  std::vector<std::pair<int, std::string>> typed;
  int key;
};

class SortDialogTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    gui::test::app();
    UtilTest::SetUp();
    provide("SAYGEN", [](rt::Args) { return Value(); });
    provide("HELPCOLL", [](rt::Args a) {
      if (a.count() >= 2) a.ref(2) = Value(7);
      return Value("Súgó " + a[1].stringOr(""));
    });
    provide("GETGEN", [this](rt::Args a) {
      auto g = std::make_shared<SortGet>();
      g->valid = a[7];
      g->link = a[8];
      g->picture = a[10];
      gets.push_back(g);
      return Value(rt::ObjectPtr(g));
    });
    provide("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("O");
    });
  }
  void reader(std::vector<Pass> passes) {
    provide("READMODALR", [this, passes](rt::Args a) {
      title = gui::Window::topWindowOf(rt::currentTask())->title();
      positions.push_back(a[9]);
      const Pass& p = passes[std::min(calls++, passes.size() - 1)];
      for (auto& [f, text] : p.typed) {
        auto& g = gets[static_cast<size_t>(f)];
        const Value before = rt::evalBlock(g->link);
        std::vector<Value> v{Value(text)};
        rt::evalBlock(g->link, v);
        if (g->valid.isBlock() && !rt::evalBlock(g->valid).logicalOr(false)) {
          std::vector<Value> back{before};
          rt::evalBlock(g->link, back);
        }
      }
      return Value(p.key);
    });
  }
  std::vector<std::string> run(const Value& count, const Value& def = {}, const Value& context = {}) {
    gets.clear();
    calls = 0;
    positions.clear();
    Value sor;
    thread = std::make_shared<SortThread>();
    thread->aLekerd = Value::array();
    thread->cargo = arr({Value(), Value(""), context});
    thread->start([&] { SORTBEKER(sor, count, def); });
    EXPECT_TRUE(gui::test::waitThreadEnd(*thread));
    EXPECT_EQ(thread->lastError(), "");
    std::vector<std::string> out;
    if (sor.isArray())
      for (const Value& v : sor.asArray()->items) out.push_back(v.stringOr("?"));
    return out;
  }
  std::vector<std::shared_ptr<SortGet>> gets;
  std::vector<std::string> boxes;
  std::vector<Value> positions;
  std::shared_ptr<SortThread> thread;
  std::string title;
  size_t calls = 0;
  using S = std::vector<std::string>;
};

TEST_F(SortDialogTest, LevelsAndTheirChecks) {
  reader({{{{0, "5"}, {1, "5 "}, {1, " 3"}}, 3}});
  EXPECT_EQ(run(Value(12)), (S{"5", " 3", "  "}));
  EXPECT_EQ(boxes, (S{"A rendezési sorrend száma nem ismétlődhet !"}));
  EXPECT_EQ(title, "Rendezettség beállítás");
  ASSERT_EQ(gets.size(), 3u);
  EXPECT_EQ(gets[0]->picture.stringOr(""), "99");
  EXPECT_FALSE(gets[0]->valid.isBlock());  // level 1 has no check
  // The log of the run gets the levels.
  ASSERT_EQ(len(thread->aLekerd), 1u);
  EXPECT_EQ(at(at(thread->aLekerd, 1), 1).asString(), "Sort");

  // Over 99 fields: three places and "999".
  reader({{{{1, "100"}}, 3}});
  EXPECT_EQ(run(Value(100)), (S{"   ", "100", "   "}));
  EXPECT_EQ(gets[2]->picture.stringOr(""), "999");
}

// At accept a level outside 1 to the field count, or no number, gets the focus back; no message.
TEST_F(SortDialogTest, AcceptChecksTheRange) {
  reader({{{{0, "2"}, {2, "0"}}, 3}, {{{2, "13"}}, 3}, {{{2, "x"}}, 3}, {{{2, "12"}}, 3}});
  EXPECT_EQ(run(Value(12)), (S{"2", "  ", "12"}));
  ASSERT_EQ(positions.size(), 4u);
  EXPECT_EQ(positions[1].numberOr(0), 3);
  EXPECT_EQ(positions[3].numberOr(0), 3);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SortDialogTest, EscAndCloseGiveBlankLevels) {
  reader({{{{0, "2"}, {1, "3"}}, 27}});
  EXPECT_EQ(run(Value(12), arr({" 1", "  ", "  "})), (S{"  ", "  ", "  "}));
}

// A saved report: its order {7, 3, 0} in the query's numbers shows as 2 and 1 on screen (the
// numbers of the criteria windows) and comes back as 7 and 3.
TEST_F(SortDialogTest, SavedOrderPreFilledAndTranslated) {
  const Value context = arr({"", "SZLAFEJ1,3", "L", arr({arr({1, 3, 1}), arr({2, 7, 2})}), arr({7, 3, 0}), "", 2});
  std::vector<std::string> shown;
  provide("READMODALR", [&](rt::Args) {
    for (auto& g : gets) shown.push_back(rt::evalBlock(g->link).stringOr("?"));
    return Value(3);
  });
  EXPECT_EQ(run(Value(40), Value(), context), (S{"7", "3", "  "}));
  EXPECT_EQ(shown, (S{" 2", " 1", "  "}));
  // Saved as texts by the list save, compared by value.
  shown.clear();
  const Value texts = arr({"", "SZLAFEJ1,3", "L", arr({arr({1, 3, 1}), arr({2, 7, 2})}), arr({"3", " ", " "}), "", 2});
  EXPECT_EQ(run(Value(40), Value(), texts), (S{"3", "  ", "  "}));
  EXPECT_EQ(shown, (S{" 1", "  ", "  "}));
  // A typed level beyond the translations stays as typed; the count is the run's.
  reader({{{{0, "2"}, {1, "1"}, {2, "3"}}, 3}, {{{2, "  "}}, 3}});
  EXPECT_EQ(run(Value(40), Value(), context), (S{"7", "3", "  "}));
  EXPECT_EQ(positions.size(), 2u);  // 3 is beyond the two numbered criteria
}

}  // namespace
}  // namespace vab::test
