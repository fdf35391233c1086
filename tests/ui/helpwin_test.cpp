// The help window and the help-line editor on a help table of their own: where the window
// stands for a text, a change kept only after the question, rows made for new keys, and the
// editor storing the Hungarian line in every language. The text window and the form reader
// are stand-ins that record what they were given and answer as the user would.
#include <gtest/gtest.h>

#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/help/helptable.h"
#include "ui/help/helpwin.h"
#include "ui_test_support.h"

namespace vab {
namespace {

using rt::Value;

struct FakeGet : rt::Object {
  std::string className() const override { return "tdcXget"; }
  Value getMember(std::string_view m) override {
    if (rt::upperName(m) == "AHELPMSG") return aHelpmsg;
    return rt::Object::getMember(m);
  }
  Value aHelpmsg;
};

struct FakeStatus : rt::Object {
  std::string className() const override { return "XbpStatic"; }
  Value callMethod(std::string_view m, rt::Args a) override {
    if (rt::upperName(m) == "SETCAPTION") caption = a[1].stringOr("?");
    return {};
  }
  std::string caption;
};

class HelpWindowTest : public testing::DataDirTest {
 protected:
  HelpWindowTest() : DataDirTest("helpwin", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    gui::test::app();
    rt::publics::set("R_Nyelv", 1);
    table::createTable(root_ + "/HELP.DBF",
                       {{"HELPNEV", 'C', 10, 0}, {"HELPTEXT", 'C', 80, 0}, {"HELPMEMO", 'M', 10, 0},
                        {"HELPTEXTN", 'C', 80, 0}, {"HELPMEMON", 'M', 10, 0}},
                       table::Engine::DbfNtx);
    int area = table::workAreas().use(testing::openSpec(root_ + "/HELP.DBF", "LOAD"));
    table::WorkArea* wa = table::workAreas().area(area);
    wa->append();
    wa->fieldPut(1, Value("PNEV"));
    wa->fieldPut(2, Value("A partner neve"));
    wa->fieldPut(3, Value("régi szöveg"));
    wa->fieldPut(4, Value("Name"));
    wa->commit();
    table::workAreas().close(area);
    for (const char* n : {"SETKEY_R", "MEDIT"}) names_.push_back(n);
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      keyCalls.push_back(a[2].isNil() ? "off" : "on");
      return Value("altblock");
    });
    rt::registerFunction("MEDIT", [this](rt::Args a) {
      medit.push_back(a[1].stringOr("") + "|" + a[3].stringOr(""));
      return meditAnswer;
    });
    HELPSET(Value(true));
    keyCalls.clear();
  }
  void TearDown() override {
    for (auto& n : names_) rt::unregisterFunction(n);
    DataDirTest::TearDown();
  }
  void provide(const std::string& name, rt::NativeFn fn) {
    rt::registerFunction(name, std::move(fn));
    names_.push_back(name);
  }
  std::string field(int rec, int pos) {
    int area = table::workAreas().use(testing::openSpec(root_ + "/HELP.DBF", "CHECK"));
    table::WorkArea* wa = table::workAreas().area(area);
    wa->goTo(static_cast<uint32_t>(rec));
    std::string s = wa->eof() ? "<none>" : std::string(rt::rtrim(wa->fieldGet(pos).stringOr("")));
    table::workAreas().close(area);
    return s;
  }
  std::vector<std::string> keyCalls, medit;
  Value meditAnswer;
  std::vector<std::string> names_;
};

TEST_F(HelpWindowTest, WindowStandsByTheText) {
  auto lines = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "sor\r\n";
    return s;
  };
  struct Case {
    std::string text;
    std::vector<int> want;  // top, left, bottom, right
    int width;
  } cases[] = {
      {lines(30), {1, 18, 21, 62}, 44},
      {lines(15), {1, 18, 16, 62}, 44},
      {lines(14), {5, 18, 17, 62}, 44},
      {"", {5, 18, 17, 62}, 44},
      {std::string(52, 'x'), {5, 12, 17, 68}, 56},
      {std::string(100, 'x'), {5, 1, 17, 79}, 78},
  };
  for (const auto& c : cases) {
    int width = 0;
    Value spec = helpWindowSpec(c.text, &width);
    const auto& s = spec.asArray()->items;
    std::vector<int> got{static_cast<int>(s[0].asInt()), static_cast<int>(s[1].asInt()), static_cast<int>(s[2].asInt()),
                         static_cast<int>(s[3].asInt())};
    EXPECT_EQ(got, c.want) << c.text.size();
    EXPECT_EQ(width, c.width);
    EXPECT_TRUE(s[5].logicalOr(false));
  }
  EXPECT_EQ(helpWindowTitle("Egy.nagyon.hosszú.cím.ami.nem.fér.el.a.szélességben.sehogy.sem.x", 44),
            "Egy.nagyon.hosszú.cím.ami.nem.fér.el.a.szélességben.sehogy.sem");
  EXPECT_EQ(helpWindowTitle(std::string(50, 'a'), 44), std::string(50, 'a'));
  EXPECT_EQ(helpWindowTitle("", 44), "Segítség");
}

TEST_F(HelpWindowTest, ChangeKeptOnlyAfterTheQuestion) {
  struct Case {
    Value edited;
    std::vector<int> keys;
    size_t questions;
    std::string stored;
  } cases[] = {
      {Value(), {}, 0, "régi szöveg"},                  // Esc in the window
      {Value("régi szöveg"), {}, 0, "régi szöveg"},     // unchanged: nothing asked
      {Value("új szöveg"), {'N'}, 1, "régi szöveg"},
      {Value("új szöveg"), {'I'}, 1, "új szöveg"},
  };
  for (const auto& c : cases) {
    meditAnswer = c.edited;
    auto seen = testing::runAnsweringBoxes([] { HELPDISP(Value(1)); }, c.keys);
    ASSERT_EQ(seen.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(seen[0].lines, std::vector<std::string>{"A változtatást megőrzi ?"});
    }
    EXPECT_EQ(field(1, 3), c.stored);
  }
  // The window was given the stored text and the help line as its title.
  EXPECT_EQ(medit.front(), "régi szöveg|A partner neve");
}

TEST_F(HelpWindowTest, TopicWithoutRowGetsOne) {
  meditAnswer = Value();
  HELP(Value("ujtema"));
  EXPECT_EQ(field(2, 1), "UJTEMA");
  EXPECT_EQ(medit, std::vector<std::string>{"|Segítség"});
  // No record: nothing shown.
  HELPDISP(Value());
  EXPECT_EQ(medit.size(), 1u);
}

TEST_F(HelpWindowTest, GermanShowsItsLongHelpButTheEditorEditsTheHungarianLine) {
  rt::publics::set("R_Nyelv", 2);
  meditAnswer = Value();
  HELPDISP(Value(1));
  EXPECT_EQ(medit, std::vector<std::string>{"|A partner neve"});  // HELPMEMON, empty

  auto status = std::make_shared<FakeStatus>();
  auto get = std::make_shared<FakeGet>();
  get->aHelpmsg = Value::array({Value(rt::ObjectPtr(status)), Value("Name"), Value(1)});
  provide("OGETACTIVE", [get](rt::Args) { return Value(rt::ObjectPtr(get)); });
  Value block;
  std::string given;
  provide("GETGEN", [&](rt::Args a) {
    block = a[8];
    given = a[9].stringOr("") + ":" + std::string(rt::rtrim(rt::evalBlock(block).stringOr("")));
    return Value("get");
  });
  provide("READMODALR", [&](rt::Args) {
    std::vector<Value> v{Value("Új sor")};
    rt::evalBlock(block, v);
    return Value(3);
  });
  std::vector<std::string> windows;
  provide("ABLAKNYIT", [&](rt::Args a) {
    windows.push_back(a[2].stringOr(""));
    return Value();
  });
  HELPEDIT();
  EXPECT_EQ(given, "cWork:A partner neve");
  EXPECT_EQ(windows, std::vector<std::string>{"Help sor módosítás"});
  EXPECT_EQ(field(1, 2), "Új sor");
  EXPECT_EQ(field(1, 4), "Name");
  EXPECT_EQ(status->caption, "Új sor");
  EXPECT_EQ(get->aHelpmsg.asArray()->items[1].stringOr(""), "Új sor");
  EXPECT_EQ(keyCalls, (std::vector<std::string>{"off", "on"}));  // Alt+F1 away while open, then back

  // Esc keeps the line.
  provide("READMODALR", [](rt::Args) { return Value(27); });
  HELPEDIT();
  EXPECT_EQ(field(1, 2), "Új sor");
  // A field without help collection: nothing happens.
  get->aHelpmsg = Value();
  keyCalls.clear();
  HELPEDIT();
  EXPECT_TRUE(keyCalls.empty());
}

}  // namespace
}  // namespace vab
