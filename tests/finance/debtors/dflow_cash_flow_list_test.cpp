// The cash-flow list and the documents behind a row: the detail's work table (claimed by an
// exclusive create, reused in one window, erased however the window ends), its title, columns
// and rows, the keys of both browses and the double click per column.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "finance/debtors/cash_flow.h"
#include "finance/debtors/dflow_fixture.h"
#include "platform/rt/error.h"
#include "platform/rt/task.h"
#include "util/byname.h"

namespace vab::testing::dflow {
namespace {

using finance::debtors::VFORG;
using finance::debtors::XVFORG;

Value flowItem(const char* kind, const char* number, double amount, const rt::Date& due, int partner = 11) {
  return Value::array({Value(kind), Value(number), Value(partner), Value::number(amount, 2), Value(due)});
}
Value flowRow(const char* key, std::vector<Value> items) {
  return Value::array({Value(key), Value("  1"), Value("  2"), Value("  3"), Value::array(std::move(items))});
}

class DflowListTest : public DflowTest {
 protected:
  void SetUp() override {
    DflowTest::SetUp();
    invoice("A1", day(5, 10), 1200, 0);
    invoice("CR1", day(5, 10), 300, 0, true);
    invoice("B2", day(5, 10), 50, 0);
  }
  // The names the cash-flow window keeps its detail table under.
  struct Window {
    rt::PrivateScope scope;
    Window() {
      for (const char* n : {"cID", "DbNev", "DBFile", "nWork", "cDrive"}) scope.declare(n);
    }
  };
  Value day10() {
    return flowRow("2019.05.10          ", {flowItem("S+", "A1", 1000, day(5, 10)), flowItem("S-", "CR1", 300, day(5, 10)),
                                            flowItem("S+", "B2", 50, day(5, 10), 12)});
  }
};

TEST_F(DflowListTest, TheReceiptAndExpenseSidesOfADay) {
  Window window;
  VFORG(day10());
  ASSERT_EQ(details.size(), 1u);
  const DflowDetail in = details[0];
  EXPECT_EQ(in.title, "Várható bevételek 2019.05.10-n");
  EXPECT_EQ(in.columns, 6u);
  ASSERT_EQ(in.rows.size(), 2u);
  // W1 kind name, W2 number, W3 partner, W4 to pay, W5 the invoice's gross, W6 kind, W7 due.
  EXPECT_EQ(in.rows[0], (std::vector<std::string>{"Ért.számla", "A1", "11", "1000.00", "1200.00", "S+", "2019.05.10", ""}));
  EXPECT_EQ(in.rows[1][0], "Ért.számla");
  EXPECT_EQ(in.rows[1][2], "12");
  EXPECT_EQ(in.rows[1][4], "50.00");
  EXPECT_EQ(cell(in.sums.asArray()->at(1)), "4");
  EXPECT_EQ(cell(in.sums.asArray()->at(2)), "5");
  EXPECT_NE(in.help.find(",F5:Bankbiz./Pénztárbiz."), std::string::npos) << in.help;

  // The expense side in English: the credit note with its gross as a positive amount, seven columns.
  rt::publics::set("R_Nyelv", Value(3));
  VFORG(day10(), Value(1));
  ASSERT_EQ(details.size(), 2u);
  const DflowDetail out = details[1];
  EXPECT_EQ(out.title, "Expected Expenses 2019.05.10-n");
  EXPECT_EQ(out.columns, 7u);
  ASSERT_EQ(out.rows.size(), 1u);  // the first list's rows are gone
  EXPECT_EQ(out.rows[0], (std::vector<std::string>{"Credit note", "CR1", "11", "300.00", "300.00", "S-", "2019.05.10", ""}));
  // Both lists in the one table of the window.
  EXPECT_EQ(out.file, in.file);
  EXPECT_EQ(workFiles(), std::set<std::string>{in.file + ".DBF"});

  // German, receipt side.
  rt::publics::set("R_Nyelv", Value(2));
  VFORG(day10());
  EXPECT_EQ(details.back().title, "Hoffentlich Einnahme 2019.05.10-n");
  EXPECT_TRUE(messages.empty());
}

TEST_F(DflowListTest, RowsWithoutDocumentsOfTheSideSayThereIsNoDetail) {
  Window window;
  // The separator and a row whose list is empty: the table is not even made.
  VFORG(Value::array({Value(" "), Value(" "), Value(" "), Value(" "), Value::array()}));
  VFORG(Value::array({Value("x")}));
  VFORG(Value());
  EXPECT_EQ(messages, std::vector<std::string>(3, kNoDetail));
  EXPECT_TRUE(cell(util::varValue("cID")).empty());
  EXPECT_TRUE(workFiles().empty());

  // A day with credit notes only has no receipts: the table stays, emptied.
  VFORG(day10());
  messages.clear();
  VFORG(flowRow("2019.05.11", {flowItem("S-", "CR1", 300, day(5, 11))}));
  EXPECT_EQ(messages, std::vector<std::string>{kNoDetail});
  EXPECT_EQ(details.size(), 1u);
  const int area = static_cast<int>(util::varValue("nWork").numberOr(0));
  ASSERT_NE(table::workAreas().area(area), nullptr);
  EXPECT_EQ(table::workAreas().area(area)->lastRec(), 0u);
}

TEST_F(DflowListTest, TitleOfASummaryRowAndNumberWidths) {
  Window window;
  VFORG(flowRow("Kintlévőség     ", {flowItem("S+", "A1234567890123", 5, day(5, 1))}));
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].title, " Kintlévőség");
  EXPECT_EQ(details[0].rows[0][1], "A123456789");  // cut to the ten characters of the field
}

TEST_F(DflowListTest, TwoDigitYearsMakeTheNumberFieldEight) {
  rt::publics::set("lEv2000", Value(false));
  Window window;
  VFORG(flowRow("19.05.10", {flowItem("S+", "A1234567890", 5, day(5, 10))}));
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].rows[0][1], "A1234567");
}

TEST_F(DflowListTest, TheWorkTableTakesTheNextFreeNameAndLeavesOthersAlone) {
  // Another task or workstation holds the name of this second already.
  const std::string planted = rt::workDir() + "/WS102030.DBF";
  { std::ofstream(planted) << "kept"; }
  {
    Window window;
    VFORG(day10());
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].file, "WS102031");
    EXPECT_EQ(cell(util::varValue("cID")), "WS102031");
  }
  EXPECT_TRUE(std::filesystem::exists(planted));
}

TEST_F(DflowListTest, OutsideACashFlowWindowTheTableIsTheCallsOwn) {
  VFORG(day10());
  ASSERT_EQ(details.size(), 1u);
  EXPECT_TRUE(workFiles().empty());
  EXPECT_FALSE(rt::varExists("cID"));
}

TEST_F(DflowListTest, EnterOpensTheDocumentAndF5ItsPayments) {
  Window window;
  inDetail = [&](table::WorkArea& w) {
    w.goTop();
    rt::evalBlock(details.back().enter);
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}));
  };
  const Value f5Before = rt::callFunction("SETKEY_R", {Value(-4)});
  VFORG(day10());
  EXPECT_EQ(opened, (std::vector<std::string>{"SZAMLAKARB(A1,N:4)", "SZFIZET(A1,+)"}));
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-4)}).isNil(), f5Before.isNil());
  // Payments are shown for sales invoices only.
  finance::debtors::VPFORGLIST(Value("7"), Value("B+"));
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(DflowListTest, DoubleClickPerColumn) {
  Window window;
  auto browse = [](int col) { return Value(rt::ObjectPtr(std::make_shared<DflowBrowse>(col))); };
  const Value separator = Value::array({Value(" "), Value(" "), Value(" "), Value(" "), Value::array()});
  struct Case {
    int column;
    bool separatorRow;
    std::string shown;  // the detail's title, or the message
  } cases[] = {
      {1, false, kNoDetail},
      {2, false, "Várható bevételek 2019.05.10-n"},
      {3, false, "Várható kiadások 2019.05.10-n"},
      {4, false, kNoDetail},
      {2, true, kNoDetail},
      {3, true, kNoDetail},
  };
  for (const Case& c : cases) {
    messages.clear();
    const size_t before = details.size();
    XVFORG(c.separatorRow ? separator : day10(), browse(c.column));
    const std::string shown = details.size() > before ? details.back().title : messages.empty() ? "" : messages[0];
    EXPECT_EQ(shown, c.shown) << c.column << (c.separatorRow ? " separator" : "");
  }
  // A formatted zero is a cell with content: the detail decides (here: no receipt on the row).
  messages.clear();
  const Value zeroIncome = flowRow("2019.05.12", {flowItem("S-", "CR1", 300, day(5, 12))});
  zeroIncome.asArray()->at(2) = Value("             0");
  XVFORG(zeroIncome, browse(2));
  EXPECT_EQ(messages, std::vector<std::string>{kNoDetail});
  EXPECT_FALSE(cell(util::varValue("cID")).empty());  // the detail made its table
}

// The whole list: its window, texts and keys; F4 and a double click open the detail; closing the
// list removes the detail's table and gives back the keys, the click handler and the setting
// that hides deleted records.
class DflowWindowTest : public DflowListTest {
 protected:
  void SetUp() override {
    DflowListTest::SetUp();
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(30); });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      window = a[1];
      title = a[2].asArray()->at(1).stringOr("");
      help = a[2].asArray()->at(2).stringOr("");
      for (const Value& h : a[4].asArray()->items) headings.push_back(h.stringOr(""));
      display = a[5];
      list = a[3];
      if (inList) inList();
      return Value(true);
    });
  }
  Value window, list, display;
  std::string title, help;
  std::vector<std::string> headings;
  std::function<void()> inList;
};

TEST_F(DflowWindowTest, TheListAndItsDetailTable) {
  const Value oldClick = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
  gui::setEventHandler(gui::ev::LbDblClick, oldClick);
  rt::currentTask().settings.deleted = false;
  std::string during;
  inList = [&] {
    EXPECT_TRUE(rt::currentTask().settings.deleted);
    // F4 on the day row, then a double click on its expense cell.
    const Value dayRow = list.asArray()->at(3);
    Value args[] = {dayRow, Value(), Value(3)};
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-3)}), args);
    const Value click = gui::setEventHandler(gui::ev::LbDblClick, Value());
    gui::setEventHandler(gui::ev::LbDblClick, click);
    Value clickArgs[] = {dayRow, Value(rt::ObjectPtr(std::make_shared<DflowBrowse>(3))), Value(3)};
    rt::evalBlock(click, clickArgs);
    for (const std::string& f : workFiles()) during += f;
  };
  rt::callFunction("VARHATO");
  EXPECT_EQ(title, "Várható pénzmozgások");
  EXPECT_NE(help.find(",F4:Bevétel,F5:Kiadás"), std::string::npos) << help;
  EXPECT_EQ(headings, (std::vector<std::string>{"Dátum             ", "Bevétel", "Kiadás", "Egyenleg"}));
  ASSERT_TRUE(window.isArray());
  EXPECT_EQ(cell(window.asArray()->at(3)), "29");
  EXPECT_EQ(cell(window.asArray()->at(4)), "75");
  EXPECT_TRUE(display.logicalOr(false));
  // Without an argument the overdue receivables stay out of the balance.
  EXPECT_EQ(cell(list.asArray()->at(1).asArray()->at(4)), "");
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0].title, "Várható bevételek 2019.05.10-n");
  EXPECT_EQ(details[1].title, "Várható kiadások 2019.05.10-n");
  EXPECT_EQ(during, details[0].file + ".DBF");
  EXPECT_TRUE(workFiles().empty());
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-3)}).isNil());
  const Value back = gui::setEventHandler(gui::ev::LbDblClick, Value());
  EXPECT_TRUE(back.isBlock() && back.asBlock() == oldClick.asBlock());
}

TEST_F(DflowWindowTest, TheDetailTableGoesWhenTheListFails) {
  inList = [&] {
    Value args[] = {list.asArray()->at(3)};
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}), args);  // F5: the credit note
    ASSERT_EQ(workFiles().size(), 1u);
    throw rt::RuntimeError(rt::makeError(rt::EG_ARG, "BVALASZT", "broken", {}));
  };
  EXPECT_THROW(rt::callFunction("VARHATO", {Value(true)}), rt::RuntimeError);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].rows[0][1], "CR1");
  EXPECT_TRUE(workFiles().empty());
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-4)}).isNil());
}

TEST_F(DflowWindowTest, ClosingWithoutADetailDeletesNothing) {
  const std::string other = rt::workDir() + "/WS000001.DBF";
  { std::ofstream(other) << "x"; }
  rt::callFunction("VARHATO", {Value(true)});
  // With the argument the receivables row carries its balance.
  EXPECT_EQ(cell(list.asArray()->at(1).asArray()->at(4)), "0");
  EXPECT_TRUE(details.empty());
  EXPECT_EQ(workFiles(), std::set<std::string>{"WS000001.DBF"});
}

}  // namespace
}  // namespace vab::testing::dflow
