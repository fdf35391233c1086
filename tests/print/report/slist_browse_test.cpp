// Ctrl+O in a real table browse opens the screen list in the browse's thread, and leaving it
// with Esc gives the browse back with no work file left.
#include <filesystem>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/kodbrowse.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class SlistBrowseTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    gui::test::app();
    provide("RMAXROW", [](rt::Args) { return Value(30); });
    provide("APPDESKTOPY", [](rt::Args) { return Value(800); });
    provide("ABLAKNYIT", [](rt::Args a) {
      const Value t = a[2].isArray() ? a[2].asArray()->items[0] : a[2];
      auto w = gui::Window::createDialog(t.stringOr(""), {0, 0}, {640, 400});
      return Value(rt::ObjectPtr(w));
    });
    provide("MOZIZ", [](rt::Args) { return Value(false); });
    work_ = dir_ / "work";
    fs::create_directories(work_);
    const std::string w = work_.string();
    provide("C_TEMPDIR", [w](rt::Args) { return Value(w); });
  }
  std::vector<std::string> workFiles() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(work_)) out.push_back(e.path().filename().string());
    return out;
  }
  fs::path work_;
};

TEST_F(SlistBrowseTest, CtrlOInATableBrowseOpensTheScreenListAndEscClosesIt) {
  std::string failure;
  std::vector<std::string> firstColumn;
  std::string firstSum;
  std::vector<std::string> filesDuring;
  auto t = gui::test::startThread([&] {
    try {
      rt::PrivateScope scope;
      scope.declare("SLFajta", Value::number(1));  // subtotals, without the kind choice
      scope.declare("Felhnev", Value("Próba Kft."));  // the list keys work where a firm is named
      // Five groups of four: N is 1 to 20, KOD one of five codes.
      const int n = makeTable("T", 20, "", 0);
      for (int i = 1; i <= 20; ++i) {
        wa(n).goTo(static_cast<uint32_t>(i));
        wa(n).rlock();
        wa(n).fieldPut(2, Value("G" + std::to_string((i - 1) / 4)));
      }
      wa(n).unlockAll();
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (dir_ / "T_X").string();
      ic.keyText = "KOD";
      wa(n).createIndex(ic);
      wa(n).goTop();
      Value desc = arr({arr({Value("T"), Value("Próba"), Value(false)}), arr({Value("Szám"), Value("Kód"), Value("Log"), Value("Össz")}),
                        arr({Value("Szám"), Value("Kód"), Value("Log"), Value("Össz")}), arr({Value("T_X"), Value("KOD")})});
      Value specs = arr({Value(2), Value(1)}), sums = arr({Value(1)});
      browse::KodBrowseCall c;
      c.aDataBase = desc;
      c.aAblak = arr({Value(1), Value(1), Value(20), Value(60), Value(), Value(true), Value(1), Value(1)});
      c.title = Value("Kódok");
      c.fldSpec = &specs;
      c.sumSpec = &sums;
      c.nKodFNo = Value(1);
      browse::KODBROWSE(c);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  auto w = gui::test::waitWindow(*t, "Kódok");
  ASSERT_TRUE(w) << failure;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject(); }));
  gui::test::sendKey(*t, 15);  // Ctrl+O
  auto s = gui::test::waitWindow(*t, "Próba");  // the table's title; "(Összegek)" is its second line
  ASSERT_TRUE(s) << failure;
  for (auto& c : gui::test::controls(*s))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) {
      for (int r = 1; r <= g->browse().filledRows(); ++r) firstColumn.emplace_back(rt::alltrim(g->browse().cellText(r, 1)));
      firstSum = std::string(rt::alltrim(g->browse().cellText(1, 2)));
    }
  filesDuring = workFiles();
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitWindow(*t, "Kódok"));
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(failure, "");
  // The groups in key order, as far as the window shows them; the first one's sum is 1+2+3+4.
  ASSERT_GE(firstColumn.size(), 3u);
  for (size_t i = 0; i < std::min<size_t>(firstColumn.size(), 5); ++i) EXPECT_EQ(firstColumn[i], "G" + std::to_string(i));
  EXPECT_EQ(firstSum, "10");
  ASSERT_EQ(filesDuring.size(), 2u) << (filesDuring.empty() ? "" : filesDuring[0]);  // the work table and its index
  EXPECT_EQ(filesDuring[0].substr(0, 2), "WS");
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
