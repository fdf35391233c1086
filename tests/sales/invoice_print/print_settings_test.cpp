// The invoice print settings: the position and copies dialogs (what they show from their files,
// what acceptance writes, that Esc and refused values write nothing, that a second station
// never reads a half-written file), the settings menu's entries and actions, and the header
// frame choice.
#include "sales/invoice_print/print_settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../helpers/box_menu_recorder.h"
#include "../helpers/helpers_fixture.h"
#include "platform/rt/registry.h"
#include "util/value_text.h"

namespace vab::sales::print_settings_test {

using rt::Value;

class PrintSettings : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    for (const char* n : {"SMGrafic", "SMPKeret"}) kept_.emplace_back(n, rt::publics::get(n));
    for (const char* f : {"WMG", "SAYGEN"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) {
      window = a[1];
      title = a[2].asArray()->at(1).stringOr("");
      return Value();
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      if (a[4].numberOr(0) == 1) gets.clear();
      gets.push_back({a[8], a[7], a[10].stringOr("")});
      return Value();
    });
    // Each read: what the clerk types into the entries, then the key that ends it.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto& [typed, key] = script.at(reads++);
      shown.clear();
      for (const Get& g : gets) shown.push_back(rt::evalBlock(g.bind, {}).numberOr(-1));
      for (size_t i = 0; i < typed.size() && i < gets.size(); ++i) {
        Value v = typed[i];
        rt::evalBlock(gets[i].bind, std::span<Value>(&v, 1));
      }
      return Value(key);
    });
    vab::testing::recordBoxMenu(
        [this](const vab::testing::BoxMenuCall& c) {
          entries = c.entries;
          helps = c.helps;
          title = c.title;
          starts.push_back(c.start);
          boxRow = c.top;
          boxLeft = c.left;
          boxRight = c.right;
        },
        [this] { return answers.at(boxes++); });
    rt::registerFunction("PARSAV", [this](rt::Args) { return ++saved, Value(); });
    rt::registerFunction("DOPROC", [this](rt::Args a) {
      run.push_back(a[1]);
      return Value();
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return messages.push_back(a[3].stringOr("")), Value("I"); });
  }
  void TearDown() override {
    for (const auto& [n, v] : kept_) rt::publics::set(n, v);
    HelpersTest::TearDown();
  }

  void file(const char* name, const char* text) {
    if (text) std::ofstream(root_ + "/" + name, std::ios::binary) << text;
    else std::filesystem::remove(root_ + "/" + name);
  }
  std::string fileText(const char* name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string("<none>");
  }
  void position() { NYPOSSET(Value("Számlanyomtatás pozícionálása"), Value("PRSZAMLA.TXT"), Value(6), Value(6)); }
  void copies() { NYPLDSET(Value("Számla példányszáma"), Value("SZLAPLD.TXT")); }

  struct Get {
    Value bind, valid;
    std::string picture;
  };
  std::vector<Get> gets;
  std::vector<std::pair<std::vector<Value>, int>> script;
  std::vector<double> shown;  // what the entries held when the last read began
  size_t reads = 0, boxes = 0;
  std::vector<int> answers, starts;
  std::vector<std::string> entries, helps, messages;
  std::vector<Value> run;
  Value window;
  std::string title;
  double boxRow = 0, boxLeft = 0, boxRight = 0;
  int closed = 0, saved = 0;

 private:
  std::vector<std::pair<const char*, Value>> kept_;
};

TEST_F(PrintSettings, PositionDialogShowsTheFileOrTheDefaultsAndWritesTwoLines) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    double row, col;     // shown
  } cases[] = {{"no file", nullptr, 6, 6}, {"two lines", "12\r\n3", 12, 3}, {"one line", "7", 7, 0}, {"no number", "x\r\ny", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    file("PRSZAMLA.TXT", c.before);
    reads = 0;
    script = {{{}, 3}};
    position();
    EXPECT_EQ(shown, (std::vector<double>{c.row, c.col}));
    EXPECT_EQ(fileText("PRSZAMLA.TXT"), LTRIMSTR(Value::number(c.row)) + "\r\n" + LTRIMSTR(Value::number(c.col)));
  }
  EXPECT_EQ(title, "Számlanyomtatás pozícionálása");
  ASSERT_TRUE(window.isArray());
  EXPECT_EQ(window.asArray()->at(1).numberOr(0), 8);
  EXPECT_EQ(window.asArray()->at(3).numberOr(0), 15);
  EXPECT_EQ(gets[0].picture, "99");
  EXPECT_EQ(closed, 4);

  // What was typed is written: "6\r\n6" for the defaults of this edition.
  file("PRSZAMLA.TXT", nullptr);
  reads = 0;
  script = {{{Value(6), Value(6)}, 3}};
  position();
  EXPECT_EQ(fileText("PRSZAMLA.TXT"), "6\r\n6");
}

TEST_F(PrintSettings, EscAndRefusedValuesWriteNothing) {
  file("PRSZAMLA.TXT", "4\r\n9");
  // Changed, then Esc.
  script = {{{Value(20), Value(30)}, 27}};
  position();
  EXPECT_EQ(fileText("PRSZAMLA.TXT"), "4\r\n9");
  // A negative row is refused on acceptance; the dialog reads again.
  reads = 0;
  script = {{{Value(-1), Value(2)}, 3}, {{}, 13}, {{Value(1)}, 3}};
  position();
  EXPECT_EQ(reads, 3u);
  EXPECT_EQ(fileText("PRSZAMLA.TXT"), "1\r\n2");

  // 0 copies cannot be accepted; Esc after it leaves no file.
  reads = 0;
  script = {{{Value(0)}, 3}, {{}, 27}};
  copies();
  EXPECT_EQ(shown, std::vector<double>{0});
  EXPECT_EQ(fileText("SZLAPLD.TXT"), "<none>");
}

TEST_F(PrintSettings, CopiesDialogReadsTheFirstLineAndWritesTheNumberAlone) {
  struct Case {
    const char* before;
    double shownCopies;
  } cases[] = {{nullptr, 1}, {"3", 3}, {"6\r\n6", 6}, {"abc", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "no file");
    file("SZLAPLD.TXT", c.before);
    reads = 0;
    script = {{{}, 27}};
    copies();
    EXPECT_EQ(shown, std::vector<double>{c.shownCopies});
  }
  EXPECT_EQ(gets[0].picture, "9");
  reads = 0;
  script = {{{Value(2)}, 3}};
  copies();
  EXPECT_EQ(fileText("SZLAPLD.TXT"), "2");
  ASSERT_TRUE(window.isArray());
  EXPECT_EQ(window.asArray()->at(3).numberOr(0), 14);
}

TEST_F(PrintSettings, ANameWithADirectoryIsRefused) {
  script = {{{Value(5)}, 3}};
  NYPLDSET(Value("x"), Value("../SZLAPLD.TXT"));
  EXPECT_EQ(reads, 0u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_).parent_path() / "SZLAPLD.TXT"));
}

TEST_F(PrintSettings, ASecondStationReadsTheWholeFileOrTheOldOne) {
  file("PRSZAMLA.TXT", "1\r\n1");
  const pid_t child = ::fork();
  if (child == 0) {
    // The other station reads while this one writes, again and again.
    bool ok = true;
    for (int i = 0; i < 400 && ok; ++i) {
      std::ifstream in(root_ + "/PRSZAMLA.TXT", std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      ok = s.str() == "1\r\n1" || s.str() == "12\r\n34";
    }
    ::_exit(ok ? 0 : 1);
  }
  for (int i = 0; i < 200; ++i) {
    reads = 0;
    script = {{{Value(i % 2 ? 1 : 12), Value(i % 2 ? 1 : 34)}, 3}};
    position();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PrintSettings, MenuOffersTheFiveSettingsAndRunsTheChosenOneUntilEsc) {
  answers = {2, 3, 5, 0};
  SZNYMENU();
  EXPECT_EQ(entries, (std::vector<std::string>{"Számlaformátum", "Számla pozícionálása", "Számlapéldány", "Számlapéldány szöveg",
                                               "Számlafejléc keretezés"}));
  EXPECT_EQ(helps[2], "Számlakészítés után közvetlenül nyomtatandó példányszám beállítása");
  EXPECT_EQ(title, "Számlanyomtatás beállítása");
  EXPECT_EQ((std::vector<double>{boxRow, boxLeft, boxRight}), (std::vector<double>{6, 15, 55}));
  // The last choice is preselected the next time.
  EXPECT_EQ(starts, (std::vector<int>{1, 2, 3, 5}));
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run[2].stringOr(""), "SzNyKeret()");
  // The position action opens the dialog with this edition's defaults, for the invoice file.
  ASSERT_TRUE(run[0].isBlock());
  EXPECT_NE(run[0].asBlock()->source().find("NYPOSSET("), std::string::npos);
  script = {{{}, 3}};
  rt::evalBlock(run[0], {});
  EXPECT_EQ(fileText("PRSZAMLA.TXT"), "6\r\n6");
  reads = 0;
  script = {{{Value(4)}, 3}};
  rt::evalBlock(run[1], {});
  EXPECT_EQ(fileText("SZLAPLD.TXT"), "4");
  EXPECT_EQ(title, "Számla példányszáma");
}

TEST_F(PrintSettings, FrameChoiceFollowsGraphicPrinting) {
  struct Case {
    const char* name;
    bool grafic;
    bool frameBefore;
    int answer;
    std::vector<std::string> offered;
    int start;
    bool frameAfter;
    int saves;
  } cases[] = {
      {"graphic, with frame", true, false, 2, {"Számlafejléc keret nélkül", "Számlafejléc kerettel"}, 1, true, 1},
      {"graphic, without frame", true, true, 1, {"Számlafejléc keret nélkül", "Számlafejléc kerettel"}, 2, false, 1},
      {"graphic, Esc", true, true, 0, {"Számlafejléc keret nélkül", "Számlafejléc kerettel"}, 2, true, 0},
      {"text printer", false, true, 1, {"Számlafejléc keret nélkül"}, 1, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::publics::set("SMGrafic", Value(c.grafic));
    rt::publics::set("SMPKeret", Value(c.frameBefore));
    answers = {c.answer};
    boxes = 0;
    starts.clear();
    saved = 0;
    SZNYKERET();
    EXPECT_EQ(entries, c.offered);
    EXPECT_EQ(helps[0], "Számlafejléc keret nélkül szerepeljen a számlán");
    EXPECT_EQ(starts, std::vector<int>{c.start});
    EXPECT_EQ(title, "Számlafejléc keretezés");
    EXPECT_EQ(rt::publics::get("SMPKeret").logicalOr(!c.frameAfter), c.frameAfter);
    EXPECT_EQ(saved, c.saves);
  }
}

TEST_F(PrintSettings, MenuAndFrameChoiceStartFromStoredCallTexts) {
  EXPECT_TRUE(rt::isEntryPoint("SZNYMENU"));
  EXPECT_TRUE(rt::isEntryPoint("SZNYKERET"));
  // The dialogs write files: no stored call text may start them.
  EXPECT_FALSE(rt::isEntryPoint("NYPOSSET"));
  EXPECT_FALSE(rt::isEntryPoint("NYPLDSET"));
}

}  // namespace vab::sales::print_settings_test
