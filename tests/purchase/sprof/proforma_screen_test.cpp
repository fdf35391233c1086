// The pro-forma list on the screen, with the real browse in a function thread of its own, as the
// clerk drives it: it opens under its title on the newest order with "Magyar:F4" in its key
// help; F4 prints the Hungarian form, Enter the German one, into a PDF and on a text printer
// (a print file); Esc closes it and the clerk's own F4 comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "purchase/screen_root.h"
#include "sprof_fixture.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

namespace key = gui::key;

class ProformaScreen : public ProformaTest, public ScreenRoot {
 protected:
  void SetUp() override {
    ProformaTest::SetUp();
    order(900, 5, "Szállítás márciusban.");
    item({900, 1, "A27", 2, 100.40});
    table::workAreas().closeAll();
    openRoot();
  }
  void TearDown() override {
    closeScreens();
    ProformaTest::TearDown();
  }

  // Opens the list in a function thread; the clerk's own F4 is put back when it ends.
  void openList() {
    thread_ = std::make_shared<THREAD_R>();
    const std::string dir = data_.string();
    thread_->start([dir, this] {
      rt::setTaskDataDir(dir);
      const Value mine(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
      util::callIfExists("SETKEY_R", {Value(-3), mine});
      rt::callFunction("PROFNYOM");
      const Value after = util::callIfExists("SETKEY_R", {Value(-3)});
      keyBack = after.isBlock() && after.asBlock().get() == mine.asBlock().get();
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      window_ = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return window_ && window_->title().find("Saját megrendelések") != std::string::npos && window_->cargo.isObject();
    })) << thread_->lastError();
    ASSERT_TRUE(gui::test::waitReading(*thread_));
  }
  gui::Browse* browse() {
    for (auto& c : gui::test::controls(*window_))
      if (auto grid = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return &grid->browse();
    return nullptr;
  }
  // A key to the list; back once the list reads keys again.
  void press(int k) {
    ASSERT_TRUE(gui::test::waitReading(*thread_));
    gui::test::sendKey(*thread_, k);
    gui::test::pump(50);
    ASSERT_TRUE(gui::test::waitReading(*thread_)) << thread_->lastError();
  }
  void close() {
    gui::test::sendKey(*thread_, key::Esc);
    EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << "the list does not close";
    EXPECT_TRUE(keyBack);
  }

  std::shared_ptr<gui::Window> window_;
  bool keyBack = false;
};

TEST_F(ProformaScreen, F4AndEnterPrintTheFormsToAPdf) {
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  std::vector<std::string> files;
  stand("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
  stand("RPREVIEW", [this, &files](rt::Args) {
    Value o;
    rt::findVar("oPrint", o);
    files.push_back((dir_ / ("form" + std::to_string(files.size() + 1) + ".pdf")).string());
    std::vector<Value> args{Value(files.back())};
    if (o.isObject()) o.asObject()->callMethod("SaveToFile", rt::Args(std::span<Value>(args)));
    return Value(true);
  });
  openList();
  gui::Browse* b = browse();
  ASSERT_TRUE(b);
  EXPECT_EQ(rt::alltrim(b->cellText(b->rowPos(), 1)), "900");  // opens on the newest order
  std::string help;
  for (const std::string& t : gui::test::texts(*window_)) help += t + "\n";
  EXPECT_NE(help.find("Nyomtatás : Enter \n Magyar : F4 \n Megnéz : F5"), std::string::npos) << help;

  press(key::fn(4));
  press(key::Enter);
  close();
  ASSERT_EQ(files.size(), 2u) << thread_->lastError();
  const std::string hungarian = print::test::pdfText(files[0]).toStdString();
  EXPECT_TRUE(sletterHas(hungarian, "Előszámla")) << hungarian;
  EXPECT_TRUE(sletterHas(hungarian, "Azaz ")) << hungarian;
  EXPECT_TRUE(sletterHas(hungarian, "Számlaszám   : P")) << hungarian;
  EXPECT_TRUE(sletterHas(hungarian, "254.80")) << hungarian;
  EXPECT_TRUE(sletterHas(hungarian, "Szállítás márciusban.")) << hungarian;
  const std::string german = print::test::pdfText(files[1]).toStdString();
  EXPECT_TRUE(sletterHas(german, "Proforma")) << german;
  EXPECT_TRUE(sletterHas(german, "Rechnung Nummer : P")) << german;
  EXPECT_TRUE(sletterHas(german, "Azaz ")) << german;

  // The title drawn twice as wide and twice as high as the text around it, as the graphic
  // printer draws it, on its own grid.
  double titleWidth = 0, numberWidth = 0, titleHeight = 0, numberHeight = 0;
  for (const print::test::PdfWord& w : print::test::pdfWords(files[0])) {
    if (w.text == "Előszámla") {
      titleWidth = (w.xMax - w.xMin) / 9;
      titleHeight = w.yMax - w.yMin;
    }
    if (w.text == "Számlaszám") {
      numberWidth = (w.xMax - w.xMin) / 10;
      numberHeight = w.yMax - w.yMin;
    }
  }
  ASSERT_GT(numberWidth, 0);
  EXPECT_NEAR(titleWidth / numberWidth, 2.0, 0.2);
  EXPECT_NEAR(titleHeight / numberHeight, 2.0, 0.2);
}

TEST_F(ProformaScreen, F4AndEnterPrintTheFormsOnATextPrinter) {
  marker("PRRENDAJ.TXT", "out.prn");
  openList();
  press(key::fn(4));
  const std::string hungarian = plain(rt::cp852ToUtf8(fileText("out.prn")));
  press(key::Enter);
  const std::string raw = fileText("out.prn");
  const std::string german = plain(rt::cp852ToUtf8(raw));
  close();
  EXPECT_TRUE(sletterHas(hungarian, "Előszámla")) << hungarian;
  EXPECT_TRUE(sletterHas(hungarian, "Azaz ")) << hungarian;
  EXPECT_TRUE(sletterHas(hungarian, "Vevő :")) << hungarian;
  EXPECT_TRUE(sletterHas(german, "Proforma")) << german;
  EXPECT_TRUE(sletterHas(german, "Firma :")) << german;
  EXPECT_NE(raw.find("\x1bW\x01Proforma\x1bW"), std::string::npos);
  EXPECT_EQ(raw.back(), '\f');
}

}  // namespace
}  // namespace vab::testing
