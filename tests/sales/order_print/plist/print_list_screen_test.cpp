// The order print list on the screen, with the real browse in a function thread of its own, as
// the clerk drives it: it opens under its title on the newest order, the deadline stands in its
// column, F4 reaches the letter with F4 as the last key (the delivery note), Enter the letter,
// Esc closes it and the clerk's keys come back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "../../sales_fixture.h"
#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/order_print/print_list.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

namespace key = gui::key;
using rt::Value;

constexpr int kF4 = -3;

class PrintListScreen : public SalesTest {
 protected:
  void SetUp() override {
    sales::order_print::print_list_detail::resetTemplateTests();
    openData("visszscr");
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PRNEV", Value("Első")}}});
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(50)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", Value(ymd(2025, 3, 20))}},
                                          {{"RRENDSZAM", Value(51)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", Value(ymd(2025, 4, 2))}}});
    table::workAreas().closeAll();
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
  }
  void TearDown() override {
    for (int i = 0; thread_ && thread_->running() && i < 5; ++i) {
      gui::test::sendKey(*thread_, key::Esc);
      gui::test::pump(50);
    }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    sales::order_print::print_list_detail::resetTemplateTests();
    SalesTest::TearDown();
  }

  // Stands in for the letter: notes the order, the kind and the last key in the older coding.
  void standInLetter() {
    letter_ = std::make_unique<NamedStandIn>("LEVELP", [this](rt::Args a) {
                         // The last key in the older coding, whichever the keyboard gave.
                         const int last = static_cast<int>(util::callIfExists("LASTKEY").numberOr(0));
                         letters.push_back(LTRIMSTR(a[1]) + (a[2].logicalOr(false) ? " T " : " F ") +
                                           std::to_string(key::guiToClassic(last)));
                         return Value();
                       });
  }

  // Opens the list for orders in a function thread and waits for its browse to read keys.
  void openList() {
    thread_ = std::make_shared<THREAD_R>();
    const std::string dir = data_.string();
    thread_->start([dir] {
      rt::setTaskDataDir(dir);
      rt::callFunction("VISSZNYOM", {Value(false)});
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      auto w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && w->title().find("Megrendelések") != std::string::npos && w->cargo.isObject();
    })) << thread_->lastError();
    ASSERT_TRUE(gui::test::waitReading(*thread_));
  }
  std::string fileText(const std::string& name) {
    std::ifstream in(data_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return rt::cp852ToUtf8(s.str());
  }

  std::vector<std::string> letters;
  std::unique_ptr<NamedStandIn> letter_;
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
};

TEST_F(PrintListScreen, TheClerkPrintsTheLetterAndTheDeliveryNoteFromTheNewestOrder) {
  standInLetter();
  bool keyBack = false;
  thread_ = std::make_shared<THREAD_R>();
  const std::string dir = data_.string();
  thread_->start([dir, &keyBack] {
    rt::setTaskDataDir(dir);
    const Value mine(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
    util::callIfExists("SETKEY_R", {Value(kF4), mine});
    rt::callFunction("VISSZNYOM", {Value(false)});
    const Value after = util::callIfExists("SETKEY_R", {Value(kF4)});
    keyBack = after.isBlock() && after.asBlock().get() == mine.asBlock().get();
  });
  std::shared_ptr<gui::Window> w;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    return w && w->title().find("Megrendelések") != std::string::npos && w->cargo.isObject();
  })) << thread_->lastError();
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  std::shared_ptr<gui::BrowseControl> grid;
  for (auto& c : gui::test::controls(*w))
    if ((grid = std::dynamic_pointer_cast<gui::BrowseControl>(c))) break;
  ASSERT_TRUE(grid);
  gui::Browse& b = grid->browse();
  ASSERT_EQ(b.filledRows(), 2);
  EXPECT_EQ(rt::alltrim(b.cellText(b.rowPos(), 1)), "51");  // opens on the newest order
  EXPECT_NE(b.cellText(1, 6).find("2025.03.20"), std::string::npos) << b.cellText(1, 6);

  gui::test::sendKey(*thread_, key::fn(4));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return letters.size() == 1; })) << thread_->lastError();
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKey(*thread_, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return letters.size() == 2; })) << thread_->lastError();
  EXPECT_EQ(letters[0], "51 F " + std::to_string(kF4));  // the letter prints the delivery note
  EXPECT_EQ(letters[1], "51 F " + std::to_string(key::Enter));

  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKey(*thread_, key::Esc);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << "the list does not close";
  EXPECT_TRUE(keyBack);
}

// The real letter behind the real browse: F4 arrives in the GUI coding and still gives the
// delivery note (its supplier's number and date); Enter gives the confirmation without them.
TEST_F(PrintListScreen, F4ThroughTheBrowsePrintsTheRealDeliveryNote) {
  std::ofstream(data_ / "PRRENDAJ.TXT", std::ios::binary) << "out.prn";
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(51)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(2)}}});
  table::workAreas().closeAll();
  std::vector<std::string> boxes;
  const NamedStandIn box("RMESSAGEBOX", [&boxes](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value("I"); });
  // The printer is ready and its wait window stays away: the letter goes into a file.
  const NamedStandIn ready("PRINTTESZT", [](rt::Args) { return Value(true); });
  const NamedStandIn wait("PRNTJELZ", [](rt::Args) { return Value(); });
  openList();

  std::map<std::string, std::string> printed;
  for (const auto& [name, key] : std::vector<std::pair<std::string, int>>{{"F4", key::fn(4)}, {"Enter", key::Enter}}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(data_ / "out.prn");
    gui::test::sendKey(*thread_, key);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return std::filesystem::exists(data_ / "out.prn") && gui::test::readsInput(*thread_->task()); }))
        << thread_->lastError();
    printed[name] = fileText("out.prn");
    EXPECT_NE(printed[name].find("51"), std::string::npos) << printed[name];
  }
  EXPECT_NE(printed["F4"].find("Szállító száma"), std::string::npos) << printed["F4"];
  EXPECT_EQ(printed["Enter"].find("Szállító száma"), std::string::npos) << printed["Enter"];
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace vab::testing
