// The printing-in-progress window and spooling the recorded pages.
#include <QPrinter>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/task.h"
#include "print/job/job.h"
#include "print/preview/printing_window.h"
#include "print/preview/spooling.h"
#include "platform/print/printer_device.h"
#include "print/graphic/printer_params.h"
#include "print/job/text_out.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

struct SentJob {
  std::vector<int> pages;
  int copies;
  std::string name;
};

class SpoolTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    open_ = std::make_unique<StandIn>("ABLAKNYIT", [this](rt::Args a) {
      icons.push_back(a[5]);
      auto w = gui::Window::createDialog("", {0, 0}, {320, 100});
      windows.push_back(w);
      return Value(rt::ObjectPtr(w));
    });
    centre_ = std::make_unique<StandIn>("ABLAKCENTER", [this](rt::Args a) {
      centred.push_back(a[2].stringOr(""));
      return Value();
    });
    close_ = std::make_unique<StandIn>("ABLAKZAR", [this](rt::Args) {
      if (!windows.empty()) {
        windows.back()->destroy();
        windows.pop_back();
      }
      return Value();
    });
    fw_ = std::make_unique<StandIn>("DEF_FONTWIDTH", [](rt::Args) { return Value(8); });
    fh_ = std::make_unique<StandIn>("DEF_FONTHEIGHT", [](rt::Args) { return Value(16); });
    setSpoolSender([this](const print::RecordedDocument& doc, QPrinter&, const std::vector<int>& pages, int copies,
                          const std::string& name) {
      EXPECT_EQ(doc.pages.size(), 5u);
      if (failing) rt::throwError(rt::makeError(rt::EG_PRINT, "PRINT", "paper jam", {}, "PRINT"));
      jobs.push_back({pages, copies, name});
    });
  }
  void TearDown() override {
    setSpoolSender({});
    for (auto& w : windows) w->destroy();
    windows.clear();
    open_.reset();
    centre_.reset();
    close_.reset();
    fw_.reset();
    fh_.reset();
    PrintTest::TearDown();
  }
  // A graphic job of five recorded pages on a printer.
  void fivePages() {
    setPrinterProvider(filePrinters({"P1"}));
    RPRINTINIT();
    for (int i = 1; i <= 5; ++i) {
      RPAGEINIT(Value(i));
      ZTEGMENTINIT(Value("10.Courier New"));
      RPAGECLOSE();
    }
  }
  std::vector<std::string> staticTexts(const gui::Window& w) {
    std::vector<std::string> out;
    for (auto& c : const_cast<gui::Window&>(w).drawingArea().childList())
      if (c->kind() == gui::ControlKind::Static) out.push_back(c->caption());
    return out;
  }

  std::vector<std::shared_ptr<gui::Window>> windows;
  std::vector<Value> icons;
  std::vector<std::string> centred;
  std::vector<SentJob> jobs;
  bool failing = false;

 private:
  std::unique_ptr<StandIn> open_, centre_, close_, fw_, fh_;
};

TEST_F(SpoolTest, TextFormHasTwoCentredLines) {
  PRNTJELZ();
  EXPECT_EQ(centred, (std::vector<std::string>{"Nyomtatás folyik ...", "Kis türelmet..."}));
  EXPECT_TRUE(rt::currentTask().privates.size() > 0);
  Value lap;
  rt::findVar("oLapTxt", lap);
  EXPECT_TRUE(lap.isNil());
  centred.clear();
  PRNTJELZ(Value(), Value(), Value("Mentés"));
  EXPECT_EQ(centred.back(), "Mentés");
}

TEST_F(SpoolTest, GraphicFormGeometryAndTexts) {
  PRNTJELZ(Value(true));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(icons[0].numberOr(0), 23);
  auto& kids = windows[0]->drawingArea().childList();
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0]->caption(), "Nyomtatás előkészítése folyik ...");
  EXPECT_EQ(kids[0]->position().x, 80);
  EXPECT_EQ(kids[0]->position().y, 40);
  EXPECT_EQ(kids[0]->size().width, 180);
  EXPECT_EQ(kids[0]->size().height, 18);
  EXPECT_EQ(kids[1]->caption(), "1. lap");
  EXPECT_EQ(kids[1]->position().x, 152);
  EXPECT_EQ(kids[1]->position().y, 20);
  EXPECT_EQ(kids[1]->size().width, 60);
  Value lap;
  ASSERT_TRUE(rt::findVar("oLapTxt", lap));
  EXPECT_EQ(lap.asObject().get(), kids[1].get());

  rt::publics::set("R_Nyelv", Value(2));
  PRNTJELZ(Value(true));
  EXPECT_EQ(icons[1].numberOr(0), 23);
  EXPECT_EQ(staticTexts(*windows[1]), (std::vector<std::string>{"Drucken ...", "1. Seite"}));
}

TEST_F(SpoolTest, SendingFormHasTheDefaultIconAndAStop) {
  Value w = PRNTJELZ(Value(true), Value(true));
  EXPECT_TRUE(icons[0].isNil());
  EXPECT_EQ(staticTexts(*windows[0]).front(), "Nyomtatás folyik ...");
  EXPECT_NE(printingStopButton(w), nullptr);
}

TEST_F(SpoolTest, OddEvenAndSinglePagesAsOneJob) {
  fivePages();
  rt::publics::set("SMSpool", Value(true));
  StandIn title("FeldNev", [](rt::Args) { return Value(" VAB PROGRAM "); });
  EXPECT_TRUE(PRINTIT(Value(), Value(false), Value(1)));
  EXPECT_TRUE(PRINTIT(Value(), Value(true), Value(1)));
  EXPECT_TRUE(PRINTIT(Value(), Value(4), Value(1)));
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].pages, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(jobs[1].pages, (std::vector<int>{2, 4}));
  EXPECT_EQ(jobs[2].pages, (std::vector<int>{4}));
  EXPECT_EQ(jobs[0].name, "Vab program");
  EXPECT_TRUE(windows.empty());  // each run closed its window
}

TEST_F(SpoolTest, OneJobPerPageWithCopiesAndSpoolName) {
  fivePages();
  StandIn title("FeldNev", [](rt::Args) { return Value("VAB"); });
  rt::PrivateScope scope;
  scope.declare("SpoolNev", Value("SZÁMLA NYOMTATÁS"));
  EXPECT_TRUE(PRINTIT(Value(), Value(), Value(3)));
  ASSERT_EQ(jobs.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(jobs[i].pages, std::vector<int>{i + 1});
    EXPECT_EQ(jobs[i].copies, 3);
    EXPECT_EQ(jobs[i].name, "Számla nyomtatás");
  }
}

TEST_F(SpoolTest, CounterShowsThePageSent) {
  fivePages();
  Value own = PRNTJELZ(Value(true));
  EXPECT_TRUE(PRINTIT(Value(), Value(4), Value(1), Value(true)));
  Value lap;
  ASSERT_TRUE(rt::findVar("oLapTxt", lap));
  EXPECT_EQ(lap.asObject()->getMember("caption").stringOr(""), "4. lap");
  EXPECT_EQ(windows.size(), 1u);  // no window of its own
}

TEST_F(SpoolTest, FailingPrinterIsNamedAndNotPrinted) {
  fivePages();
  failing = true;
  EXPECT_FALSE(PRINTIT(Value(), Value(), Value(1)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("P1"), std::string::npos);
}

TEST_F(SpoolTest, NoPrinterSaysSo) {
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  RPAGECLOSE();
  EXPECT_FALSE(PRINTIT(Value(), Value(), Value(1)));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(SpoolTest, EscStopsBetweenPages) {
  fivePages();
  gui::postKey(rt::currentTask(), gui::key::Esc);
  EXPECT_FALSE(PRINTIT(Value(), Value(), Value(1)));
  EXPECT_EQ(jobs.size(), 1u);
}

}  // namespace
}  // namespace vab::test

namespace vab::test {
namespace {

class PortTest : public PrintTest {};

TEST_F(PortTest, PortsMapBySettingToADeviceOrAQueue) {
  rt::publics::set("SMGrafic", rt::Value(false));
  rt::publics::set("SMPortLPT2", rt::Value("/dev/null"));
  SETPRTO(rt::Value("lpt2"));
  R_SAY(0, 0, rt::Value("A"));
  EXPECT_EQ(print::PrinterDevice::printFile(), "lpt2");
  SETPRTO(rt::Value("LPT3"));
  EXPECT_THROW(R_SAY(0, 0, rt::Value("A")), rt::RuntimeError);
  SETPRTO(rt::Value());
}

// Any station can write the mapping: only a device under /dev or a queue name is printed to.
TEST_F(PortTest, APortMapsToADeviceOrAQueueOnly) {
  struct Case {
    std::string target;
    bool port;
  } cases[] = {
      {"/dev/../x", false}, {"/dev/usb/lp0", true}, {"Pult", true},        {"/dev/null", true},  {"/dev/./null", false},
      {"/dev//null", false}, {"/dev/", false},      {"/tmp/x", false},     {"../x", false},      {"a/b", false},
      {"a\\b", false},      {"", false},           {"HP_LaserJet-2", true}, {"..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(print::isPrinterPortTarget(c.target), c.port) << c.target;

  // A user's file reached through /dev/.. is never opened, neither by the port nor by name.
  const std::string victim = (dir_ / "victim.txt").string();
  rt::writeFileAtomic(victim, "keep");
  rt::publics::set("SMGrafic", rt::Value(false));
  rt::publics::set("SMPortLPT1", rt::Value("/dev/.." + victim));
  SETPRTO(rt::Value("LPT1"));
  EXPECT_THROW(R_SAY(0, 0, rt::Value("A")), rt::RuntimeError);
  SETPRTO(rt::Value());
  EXPECT_THROW(SETPRTO(rt::Value("/dev/.." + victim)), rt::RuntimeError);
  SETPRTO(rt::Value());
  std::string text;
  ASSERT_TRUE(rt::readFile(victim, text));
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace vab::test
