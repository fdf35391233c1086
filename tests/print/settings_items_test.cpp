// The settings menu items of printing and display.
#include "platform/print/printer_device.h"
#include "print/settings/settings_items.h"
#include "print_area_support.h"
#include "ui/errorhandler.h"

namespace vab::test {
namespace {

using rt::Value;
using print::PrinterDevice;

class SettingsItemsTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    fns_.push_back(std::make_unique<StandIn>("BOXMENU", [this](rt::Args a) {
      Box b;
      for (const Value& e : a[1].asArray()->items) b.entries.push_back(e.asArray()->at(1).stringOr(""));
      if (a[2].isArray())
        for (const Value& d : a[2].asArray()->items) b.descriptions.push_back(d.stringOr(""));
      b.title = a[3].stringOr("");
      b.start = static_cast<int>(a[4].numberOr(0));
      boxes.push_back(b);
      int c = choices.empty() ? 0 : choices.front();
      if (!choices.empty()) choices.erase(choices.begin());
      return Value(c);
    }));
    fns_.push_back(std::make_unique<StandIn>("PARSAV", [this](rt::Args) {
      ++saved;
      return Value();
    }));
    rt::publics::set("SMNetPrinter", Value(""));
    rt::publics::set("SMPrinter", Value(""));
    print::setQueueStateReader([](const std::string&) { return print::QueueState{true, true, false}; });
  }
  void TearDown() override {
    PrinterDevice::close();
    print::setQueueStateReader({});
    fns_.clear();
    PrintTest::TearDown();
  }
  struct Box {
    std::vector<std::string> entries, descriptions;
    std::string title;
    int start = 0;
  };
  std::vector<Box> boxes;
  std::vector<int> choices;
  int saved = 0;

 private:
  std::vector<std::unique_ptr<StandIn>> fns_;
};

TEST_F(SettingsItemsTest, PrintModePreselections) {
  struct Case {
    bool grafic, pdf;
    const char* net;
    int start;
  };
  for (const Case& c : {Case{true, false, "", 1}, Case{true, true, "", 4}, Case{false, false, "Q1", 3},
                        Case{false, false, "", 2}}) {
    boxes.clear();
    rt::publics::set("SMGrafic", Value(c.grafic));
    rt::publics::set("SMPdf", Value(c.pdf));
    rt::publics::set("SMNetPrinter", Value(c.net));
    PRTIPSET();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].start, c.start) << c.grafic << c.pdf << c.net;
    EXPECT_EQ(boxes[0].entries.size(), 4u);
  }
  EXPECT_EQ(saved, 0);  // Esc saves nothing
}

TEST_F(SettingsItemsTest, PrintModeRedirection) {
  setPrinterProvider(filePrinters({"Office", "Shared"}));
  // Shared DOS printer: the chosen queue takes the output.
  choices = {3, 2};
  PRTIPSET();
  EXPECT_EQ(rt::publics::get("SMNetPrinter").stringOr(""), "Shared");
  EXPECT_FALSE(rt::publics::get("SMGrafic").logicalOr(true));
  EXPECT_EQ(PrinterDevice::printFile(), "Shared");
  // Esc in the list keeps the previous one.
  choices = {3, 0};
  PRTIPSET();
  EXPECT_EQ(rt::publics::get("SMNetPrinter").stringOr(""), "Shared");
  // PDF keeps the redirection; graphic releases it.
  choices = {4};
  PRTIPSET();
  EXPECT_TRUE(rt::publics::get("SMPdf").logicalOr(false));
  EXPECT_EQ(PrinterDevice::printFile(), "Shared");
  choices = {1};
  PRTIPSET();
  EXPECT_EQ(PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::publics::get("SMNetPrinter").stringOr("x"), "");
  // Local DOS printer: lpt1 in any case is the default port; another name a file.
  rt::publics::set("SMPrinter", Value("lpt1"));
  choices = {2};
  PRTIPSET();
  EXPECT_EQ(PrinterDevice::printFile(), "");
  rt::publics::set("SMPrinter", Value(file("dos.prn")));
  choices = {2};
  PRTIPSET();
  EXPECT_EQ(PrinterDevice::printFile(), file("dos.prn"));
  // A file outside the data directory (a planted setting) is never made the print file.
  const std::string outside = (dir_.parent_path() / (dir_.filename().string() + "_victim.txt")).string();
  rt::publics::set("SMPrinter", Value(outside));
  choices = {2};
  PRTIPSET();
  EXPECT_EQ(PrinterDevice::printFile(), "");
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(saved, 7);
}

TEST_F(SettingsItemsTest, OnOffItems) {
  rt::publics::set("R_Nyelv", Value(2));
  rt::publics::set("SMTagol", Value(true));
  choices = {2};
  TAGOLMOD();
  EXPECT_FALSE(rt::publics::get("SMTagol").logicalOr(true));
  EXPECT_EQ(boxes[0].start, 1);
  EXPECT_EQ(boxes[0].descriptions[0], "Tausender Separator ein bei Datenwiedergabe");
  EXPECT_EQ(boxes[0].title, "Tausender Separator einstellen");
  rt::publics::set("R_Nyelv", Value(3));
  choices = {1};
  SETSPOOL();
  EXPECT_TRUE(rt::publics::get("SMSpool").logicalOr(false));
  EXPECT_EQ(boxes[1].entries, (std::vector<std::string>{"Spool printing : on", "Spool printing : off"}));
  choices = {};
  TTIPVAN();
  EXPECT_FALSE(rt::publics::exists("SMToolTip") && rt::publics::get("SMToolTip").logicalOr(false));
  EXPECT_EQ(saved, 2);
}

TEST_F(SettingsItemsTest, EntryFont) {
  std::string answer = "N";
  StandIn box("RMESSAGEBOX", [&](rt::Args) { return Value(answer); });
  choices = {1};
  GETFONTMOD();  // already set: nothing asked, nothing saved
  EXPECT_EQ(rt::publics::get("SMGetFont").stringOr(""), "10.Courier");
  choices = {2};
  GETFONTMOD();
  EXPECT_EQ(rt::publics::get("SMGetFont").stringOr(""), "10.Courier");
  EXPECT_EQ(saved, 0);
  answer = "I";
  choices = {2};
  int ended = -1;
  setProgramEndHook([&](int code) { ended = code; });
  EXPECT_THROW(GETFONTMOD(), ThreadQuit);
  setProgramEndHook({});
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(rt::publics::get("SMGetFont").stringOr(""), "10.Courier New");
  EXPECT_EQ(saved, 1);
}

}  // namespace
}  // namespace vab::test
