// The disposition choice of a sales line: the lots offered, "+" and "-", the totals that must
// agree, the link copy the choice is kept in (per task, reused for the same line), leaving when
// the lots cannot make up the line, and giving a quantity back to a lot.
#include <filesystem>

#include "platform/rt/task.h"
#include "stock/lots/dispo/dispo_fixture.h"

namespace vab::testing {
namespace {

using stock::dispo::linkCopyPath;

class DispoChoice : public DispoTest {};

TEST_F(DispoChoice, PlusThreeTimesChoosesThreeLotsOfTwoAndAHalf) {
  // A deleted lot (16), a lot of another site (14) and of another article (15) are not offered.
  lots({{16, 2.5, 0, "D1", "X", 1, "A-100", true}, {11, 2.5, 0}, {12, 2.5, 0}, {13, 2.5, 0}, {14, 2.5, 0, "D1", "X", 2},
        {15, 2.5, 0, "D1", "X", 1, "B-200"}});
  line(1, "A-100", 7.5);
  std::vector<std::string> seen;
  std::string choiceFile, publicFile, taskFile;
  inBrowse = [&] {
    seen = choiceRows();
    choiceFile = table::workAreas().currentArea()->alias();
    publicFile = TableDesc(rt::publics::get("kgykszl")).file();
    taskFile = TableDesc(util::varValue("kgykszl")).file();
    press("+++");
    return Value();
  };
  const int copy = choose();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Diszpozíció választás ( 7.500 m )");
  EXPECT_EQ(browses[0].window.asArray()->at(1).numberOr(0), 2);
  EXPECT_EQ(browses[0].window.asArray()->at(4).numberOr(0), 74);
  EXPECT_EQ(seen, (std::vector<std::string>{"D1 0.00/2.50 11", "D1 0.00/2.50 12", "D1 0.00/2.50 13"}));
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), " Összesen:      7.500 ");
  EXPECT_TRUE(boxes.empty());
  // The link copy holds the choice; while it ran only this task's `kgykszl` named it.
  ASSERT_GT(copy, 0);
  EXPECT_EQ(table::workAreas().area(copy)->alias(), "KGYKSZLA");
  EXPECT_EQ(linkRows(copy), (std::vector<std::string>{"1 11 2.50", "1 12 2.50", "1 13 2.50"}));
  EXPECT_EQ(publicFile, "KGYKSZL");
  EXPECT_EQ(taskFile, "KGYKSZLA");
  EXPECT_EQ(TableDesc(util::varValue("kgykszl")).file(), "KGYKSZL");
  // The copy lives in the work directory under a name of its own; the choice table is gone.
  const std::string path = linkCopyPath("KGYKSZLA");
  EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(rt::workDir()));
  EXPECT_TRUE(fileThere(path, ".DBF") && fileThere(path, ".NTX"));
  EXPECT_FALSE(fileThere(workPath(choiceFile), ".DBF"));
  EXPECT_FALSE(fileThere(workPath(choiceFile), ".NTX"));
  EXPECT_FALSE(fileThere(workPath("WE" + choiceFile.substr(2)), ".NTX"));
  // Nothing is reserved in the lots by the choice.
  EXPECT_EQ(lot(11), (std::pair<double, double>{2.5, 0}));
  table::workAreas().close(copy);
  stock::dispo::SZDISPOKDEL("KGYKSZLA");
  EXPECT_FALSE(fileThere(path, ".DBF"));
  EXPECT_FALSE(fileThere(path, ".NTX"));
}

TEST_F(DispoChoice, PlusTakesWhatIsStillNeededAndMinusClears) {
  lots({{21, 2.5, 0}, {22, 2.5, 0}, {23, 3, 1}});
  line(4, "A-100", 4);
  struct Case {
    const char* keys;
    std::vector<std::string> rows;
    double stillNeeded;
  };
  const std::vector<Case> cases = {
      {"+", {"D1 2.50/2.50 21", "D1 0.00/2.50 22", "D1 0.00/2.00 23"}, 1.5},
      {".+", {"D1 2.50/2.50 21", "D1 1.50/2.50 22", "D1 0.00/2.00 23"}, 0},
      {"-", {"D1 0.00/2.50 21", "D1 1.50/2.50 22", "D1 0.00/2.00 23"}, 2.5},
      {"..+", {"D1 0.00/2.50 21", "D1 1.50/2.50 22", "D1 2.00/2.00 23"}, 0.5},
      {".+", {"D1 0.00/2.50 21", "D1 2.00/2.50 22", "D1 2.00/2.00 23"}, 0},
  };
  inBrowse = [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.keys);
      press(c.keys);
      EXPECT_EQ(choiceRows(), c.rows);
      EXPECT_DOUBLE_EQ(util::varValue("nMennyKell").numberOr(-1), c.stillNeeded);
    }
    return Value();
  };
  const int copy = choose();
  EXPECT_EQ(linkRows(copy), (std::vector<std::string>{"4 22 2.00", "4 23 2.00"}));
}

TEST_F(DispoChoice, TotalsMustAgreeBeforeAnythingIsWritten) {
  lots({{31, 2.5, 0}, {32, 2.5, 0}, {33, 2.5, 0}});
  line(1, "A-100", 5);
  int shown = 0;
  inBrowse = [&] {
    ++shown;
    press("+++");  // the third "+" finds nothing more needed
    return Value();
  };
  const int copy = choose();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(linkRows(copy), (std::vector<std::string>{"1 31 2.50", "1 32 2.50"}));

  // A total that differs: the message, and the window again until it agrees.
  line(2, "A-100", 5);
  shown = 0;
  inBrowse = [&] {
    ++shown;
    if (shown == 1) press("+");
    else press(".+");
    return Value();
  };
  choose();
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A tételsorban megadott mennyiség|(5.00)|nem egyezik a|diszpozcióknál megadott mennyiség adatok összegével|(2.50)");
  EXPECT_EQ(linkRows(copy), (std::vector<std::string>{"1 31 2.50", "1 32 2.50", "2 31 2.50", "2 32 2.50"}));
}

TEST_F(DispoChoice, InCellCheckTakesZeroUpToTheRowsStock) {
  lots({{41, 2.5, 1}});
  line(1, "A-100", 1.5);
  std::vector<bool> taken;
  inBrowse = [&] {
    const Value check = browses.back().edit.asArray()->at(2);
    EXPECT_FALSE(browses.back().edit.asArray()->at(1).logicalOr(true));
    for (double v : {-0.5, 0.0, 1.5, 1.6}) {
      Value arg = Value::number(v);
      taken.push_back(rt::evalBlock(check, std::span<Value>(&arg, 1)).logicalOr(false));
    }
    // The browse writes the last value it took.
    table::WorkArea* w = table::workAreas().currentArea();
    w->fieldPut(2, Value::number(1.5));
    return Value();
  };
  choose();
  EXPECT_EQ(taken, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(said.at(1), " Összesen:      1.500 ") << "an accepted value shows the total with it";
}

TEST_F(DispoChoice, SecondChoiceForTheLineShowsTheFirstAndEmptiesWhatItNoLongerNeeds) {
  lots({{51, 2.5, 0}, {52, 2.5, 0}, {53, 2.5, 0}});
  line(1, "A-100", 7.5);
  line(2, "A-100", 2.5);
  inBrowse = [&] {
    press("+");
    return Value();
  };
  const int copy = choose();  // line 2: lot 51
  table::WorkArea* lw = table::workAreas().area(lineArea_);
  lw->goTo(1);
  table::workAreas().select(lineArea_);
  inBrowse = [&] {
    press("+++");
    return Value();
  };
  EXPECT_EQ(choose(), copy) << "the document's copy is reused";
  // The line now takes 5: the earlier 2.5, 2.5, 2.5 show, the last row is cleared.
  lw->dbrlock(lw->recNo());
  lw->fieldPut(4, Value::number(5, 2));
  lw->commit();
  lw->unlockAll();
  std::vector<std::string> seen;
  inBrowse = [&] {
    seen = choiceRows();
    press("..-");
    return Value();
  };
  choose();
  EXPECT_EQ(seen, (std::vector<std::string>{"D1 2.50/2.50 51", "D1 2.50/2.50 52", "D1 2.50/2.50 53"}));
  EXPECT_EQ(linkRows(copy), (std::vector<std::string>{"2 51 2.50", "1 51 2.50", "1 52 2.50", "1 0 0.00"}));
}

TEST_F(DispoChoice, NothingToOffer) {
  struct Case {
    const char* what;
    std::vector<LotRow> lots;
    bool giveBack;
    bool message;
  };
  const std::vector<Case> cases = {
      {"no lot of the article", {{61, 2, 0, "D1", "X", 1, "B-200"}}, false, true},
      {"return: a lot found, nothing delivered from it", {{62, 0, 0, "D1", "X", 2}}, true, false},
      {"return: no lot delivered in full", {{64, 2, 1, "D1", "X", 3}}, true, true},
  };
  int site = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lots(c.lots);
    line(1, "A-100", -2);
    boxes.clear();
    browses.clear();
    const int copy = choose(c.giveBack, ++site);
    EXPECT_TRUE(browses.empty());
    EXPECT_EQ(boxes, c.message ? std::vector<std::string>{"Az adott áruból nincs több diszpozíciós készlet !"} : std::vector<std::string>{});
    EXPECT_TRUE(linkRows(copy).empty());
  }
}

TEST_F(DispoChoice, ReturnOffersWhatWasDelivered) {
  lots({{71, 2.5, 2.5}, {72, 2.5, 1}, {73, 2.5, 0}});
  line(1, "A-100", -3);
  std::vector<std::string> seen;
  inBrowse = [&] {
    seen = choiceRows();
    press("++");
    return Value();
  };
  const int copy = choose(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"D1 0.00/2.50 71", "D1 0.00/1.00 72"}));
  EXPECT_EQ(linkRows(copy), (std::vector<std::string>{"1 71 2.50", "1 72 0.50"}));
}

TEST_F(DispoChoice, NoChoiceWithoutTheSwitchOrForAnOrdinaryArticle) {
  lots({{81, 2, 0, "D1", "X", 1, "B-200"}});
  line(1, "B-200", 2);
  EXPECT_EQ(choose(), 0);
  EXPECT_EQ(kellAsked, 1);
  line(2, "A-100", 0);
  EXPECT_EQ(choose(), 0) << "a line without quantity";
  rt::publics::set("lFemir", Value(false));
  line(3, "A-100", 2);
  EXPECT_EQ(choose(), 0);
  EXPECT_EQ(kellAsked, 1);
  EXPECT_TRUE(browses.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DispoChoice, EscapeOfferedWhenTheLotsCannotMakeUpTheLine) {
  lots({{91, 2.5, 0}, {92, 2.5, 0}});
  line(1, "A-100", 7.5);
  std::string choiceFile;
  inBrowse = [&] {
    choiceFile = table::workAreas().currentArea()->alias();
    press("++");
    return Value();
  };
  answers = {"N", "I"};  // stay once, then leave
  const int copy = choose();
  EXPECT_EQ(browses.size(), 2u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("|Kilép választás nélkül ?"), std::string::npos) << boxes[0];
  EXPECT_TRUE(linkRows(copy).empty()) << "leaving writes no choice";
  EXPECT_FALSE(fileThere(workPath(choiceFile), ".DBF"));
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(static_cast<int>('+'))}).isNil(), true) << "the keys of the window go with it";
}

// Two windows choosing at once: each its own link copy and its own view of `kgykszl`, neither
// sees the other's rows; a task's copy goes when the task ends.
TEST_F(DispoChoice, TwoTasksChoosingAtOnce) {
  lots({{101, 2.5, 0}, {102, 2.5, 0}, {103, 2.5, 0}});
  line(1, "A-100", 2.5);
  std::string otherPath, otherView, ownView;
  std::vector<std::string> otherRows;
  bool nested = false, inOther = false;
  const std::function<Value()> other = [&] {
    otherView = TableDesc(util::varValue("kgykszl")).file();
    press(".++");
    return Value();
  };
  const std::function<Value()> own = [&] {
    ownView = TableDesc(util::varValue("kgykszl")).file();
    if (!nested) {
      nested = true;
      // The other window chooses while this one's window is open.
      auto& areas = table::workAreas();
      const int here = areas.current();
      const uint32_t rec = areas.currentArea()->recNo();
      const int mainLine = lineArea_;
      {
        rt::Task other("window");
        rt::TaskScope s(other);
        lineArea_ = 0;
        line(7, "A-100", 5);
        inOther = true;
        const int otherCopy = choose();
        inOther = false;
        otherRows = linkRows(otherCopy);
        otherPath = linkCopyPath("KGYKSZLA");
        EXPECT_TRUE(fileThere(otherPath, ".DBF"));
        table::workAreas().closeAll();
      }
      lineArea_ = mainLine;
      table::workAreas().select(here);
      table::workAreas().currentArea()->goTo(rec);
    }
    press("+");
    return Value();
  };
  inBrowse = [&] { return inOther ? other() : own(); };
  const int copy = choose();
  EXPECT_EQ(linkRows(copy), (std::vector<std::string>{"1 101 2.50"}));
  EXPECT_EQ(otherRows, (std::vector<std::string>{"7 102 2.50", "7 103 2.50"}));
  EXPECT_EQ(ownView, "KGYKSZLA");
  EXPECT_EQ(otherView, "KGYKSZLA");
  ASSERT_FALSE(otherPath.empty());
  EXPECT_NE(otherPath, linkCopyPath("KGYKSZLA"));
  EXPECT_FALSE(fileThere(otherPath, ".DBF")) << "the other window's copy went with it";
  EXPECT_TRUE(fileThere(linkCopyPath("KGYKSZLA"), ".DBF"));
  EXPECT_EQ(TableDesc(rt::publics::get("kgykszl")).file(), "KGYKSZL");
}

TEST_F(DispoChoice, GivingBackToALot) {
  lots({{111, 5, 4}});
  stock::dispo::BSZVISSZA(Value(111), 1.5);
  EXPECT_EQ(lot(111), (std::pair<double, double>{5, 2.5}));
  stock::dispo::BSZVISSZA(Value(999), 1.5);
  EXPECT_EQ(lot(111), (std::pair<double, double>{5, 2.5}));
  EXPECT_EQ(lot(999), (std::pair<double, double>{-1, -1}));
}

}  // namespace
}  // namespace vab::testing
