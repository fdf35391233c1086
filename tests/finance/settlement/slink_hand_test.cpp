// The settled state set by hand, and a card payment corrected to the amount received.
#include <algorithm>
#include <deque>
#include <utility>

#include "finance/settlement/slink_fixture.h"
#include "killed_child.h"
#include "other_workstation.h"
#include "platform/rt/macro.h"
#include "docstore/write_unit.h"

namespace vab::testing {
namespace {

class SlinkHandTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    makeCatalogueTable("SZAMLAL", (data_ / "SZAMLAL.DBF").string());
    rt::publics::set("szamlal", makeDescriptor({"SZAMLAL", "Számla állapot", false, {}}, {}, {}, {ix("SZAKOD", "SZAKOD")}));
    for (int code = 1; code <= 7; ++code) add("szamlal", {{"SZAKOD", Value(code)}, {"SZANEV", Value("állapot")}});
    // The form engine: the field's binding kept, each read types the scripted value and ends with its key.
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      bind = a[8];
      fields.push_back(a[9].stringOr(""));
      return Value("field");
    });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      if (script.empty()) return Value(27);
      auto [typed, key] = script.front();
      script.pop_front();
      ++reads;
      if (!typed.isNil()) rt::evalBlock(bind, std::span<Value>(&typed, 1));
      return Value(key);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      offered.clear();
      for (w->goTop(); !w->eof(); w->skip(1)) offered.push_back(static_cast<int>(w->fieldGet(1).numberOr(0)));
      column = a[4].isArray() && a[4].asArray()->size() ? static_cast<int>(a[4].asArray()->at(1).numberOr(0)) : 0;
      return pick == 0 ? Value::array() : Value::array({Value(pick)});
    });
    rt::registerFunction("REFRESHBROWSE", [this](rt::Args) {
      ++refreshed;
      return Value();
    });
  }
  Value bind;
  std::vector<std::string> fields;
  std::deque<std::pair<Value, int>> script;
  int reads = 0, pick = 0, column = 0, refreshed = 0;
  std::vector<int> offered;
};

TEST_F(SlinkHandTest, OffersOnlyHigherStatesAndWritesTheChosenOne) {
  salesInvoice("A1", 1000, 3, {{"PUTELJDAT", Value(date(2025, 1, 1))}});
  table::workAreas().closeAll();
  // The table's own filter is back afterwards.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szamlal"), Value(false), Value(1)));
  table::WorkArea* states = table::workAreas().currentArea();
  states->setFilter(rt::CodeBlock::fromFunction([](rt::Args) { return Value(true); }, "SZAKOD<99"), "SZAKOD<99");
  const struct {
    Value current;
    std::vector<int> offered;
  } cases[] = {{Value(3), {4, 5, 6, 7}}, {Value(), {2, 3, 4, 5, 6, 7}}, {Value("3"), {6, 7}}};
  for (const auto& c : cases) {
    rt::Value args[] = {Value("A1"), Value("+"), c.current};
    rt::callFunction("SZK", rt::Args(std::span<Value>(args, c.current.isNil() ? 2 : 3)));
    EXPECT_EQ(offered, c.offered);
  }
  EXPECT_EQ(column, 2);
  EXPECT_EQ(refreshed, 0);  // nothing chosen, nothing written
  pick = 4;
  rt::callFunction("SZK", {Value("A1"), Value("+"), Value(3)});
  EXPECT_EQ(settled("A1").state, 4);
  EXPECT_EQ(settled("A1").date, "20250101");
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(states->filterText(), "SZAKOD<99");
}

TEST_F(SlinkHandTest, TheSettledStateAsksItsDate) {
  salesInvoice("A1", 1000, 3);
  table::workAreas().closeAll();
  pick = 6;
  // Esc, and a confirmation without a date: nothing written.
  script = {{Value(date(2025, 5, 31)), 27}};
  rt::callFunction("SZK", {Value("A1"), Value("+")});
  script = {{Value(rt::Date()), 3}};
  rt::callFunction("SZK", {Value("A1"), Value("+")});
  EXPECT_EQ(settled("A1").state, 3);
  EXPECT_EQ(refreshed, 0);
  script = {{Value(date(2025, 5, 31)), 5}, {Value(), 3}};
  rt::callFunction("SZK", {Value("A1"), Value("+")});
  EXPECT_EQ(settled("A1").state, 6);
  EXPECT_EQ(settled("A1").date, "20250531");
  EXPECT_EQ(fields.back(), "ptdat");
}

class SlinkCardTest : public SlinkHandTest {
 protected:
  void SetUp() override {
    SlinkHandTest::SetUp();
    // Card payments have a three-letter mode ("KPB"): the headers of an installation that keeps them.
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.path().filename().string().starts_with("SZLAF")) std::filesystem::remove(e.path());
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "SZLAFEJ") continue;
      std::vector<table::FieldDef> f;
      for (const auto& d : t.fields) f.push_back({d.name, d.type, d.name == "FIZETMOD" ? 3 : d.width, d.decimals});
      table::createTable((data_ / "SZLAFEJ.DBF").string(), f);
      break;
    }
    bankDoc(31, 1, "+UT", date(2025, 3, 4), 10000);
    bankDoc(32, 1, "+UT", date(2025, 3, 5), 20000);  // one payment of two invoices
  }
  // KPBMOD on the link of the invoice to the bank document; whether it said it changed data.
  bool correct(const char* invoice, int serial) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::rtrim(w->fieldGet(1).stringOr("")) == invoice && w->fieldGet(2).numberOr(0) == serial) break;
    rt::PrivateScope scope;
    scope.declare("lTorolt", Value(false));
    rt::macroEval("KPBMOD(@lTorolt)");
    const bool changed = rt::macroEval("lTorolt").logicalOr(false);
    table::workAreas().closeAll();
    return changed;
  }
  double bankAmount(int serial) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(1).numberOr(0) == serial) return w->fieldGet(15).numberOr(-1);
    return -1;
  }
};

TEST_F(SlinkCardTest, TheAmountReceivedMovesTheLinkTheDocumentAndTheState) {
  const struct {
    const char* name;
    int state;
    double received;
    int wantState;
    const char* wantDate;
  } cases[] = {{"short of a settled invoice", 6, 9500, 2, ""},
               {"the whole amount", 3, 10000, 6, "20250304"},
               {"short of an open one", 2, 9000, 2, ""}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string nr = "K" + std::to_string(++n);
    salesInvoice(nr.c_str(), 10000, c.state, {{"FIZETMOD", Value("KPB")}, {"PUTELJDAT", Value(date(2025, 1, 1))}});
    salesLink(nr.c_str(), 31, 10000);
    script = {{Value(c.received, 2), 3}};
    EXPECT_TRUE(correct(nr.c_str(), 31));
    EXPECT_EQ(links().back(), nr + " 31 0 " + rt::fixedText(c.received, 2));
    EXPECT_EQ(settled(nr.c_str()).state, c.wantState);
    if (c.wantState != c.state) {
      EXPECT_EQ(settled(nr.c_str()).date, c.wantDate);
    }
    EXPECT_EQ(bankAmount(31), c.received);
    // The document's line back for the next case.
    ASSERT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(31)) && w->rlock());
    w->fieldPut(15, Value(10000.0, 2));
    w->commit();
    w->unlockAll();
  }
}

TEST_F(SlinkCardTest, ADocumentPayingTwoInvoicesKeepsTheOthersShare) {
  salesInvoice("T1", 10000, 6, {{"FIZETMOD", Value("KPB")}});
  salesInvoice("T2", 10000, 6, {{"FIZETMOD", Value("KPB")}});
  salesLink("T1", 32, 10000);
  salesLink("T2", 32, 10000);
  script = {{Value(9500.0, 2), 3}};
  EXPECT_TRUE(correct("T1", 32));
  EXPECT_EQ(bankAmount(32), 19500);
  EXPECT_EQ(settled("T1").state, 2);
  EXPECT_EQ(settled("T2").state, 6);
}

TEST_F(SlinkCardTest, NothingIsAskedOrWrittenOutsideACardPayment) {
  salesInvoice("C1", 10000, 6, {{"FIZETMOD", Value("KP")}});
  salesLink("C1", 31, 10000);
  salesInvoice("C2", 10000, 6, {{"FIZETMOD", Value("KPB")}});
  salesLink("C2", 0, 10000, 501);
  EXPECT_FALSE(correct("C1", 31));
  EXPECT_FALSE(correct("C2", 0));
  EXPECT_EQ(reads, 0);
  // The clerk's Esc, and amounts the field refuses (0, above the invoice) before a good one.
  salesInvoice("C3", 10000, 6, {{"FIZETMOD", Value("KPB")}});
  salesLink("C3", 31, 10000);
  script = {{Value(9000.0, 2), 27}};
  EXPECT_FALSE(correct("C3", 31));
  script = {{Value(0.0, 2), 3}, {Value(10001.0, 2), 3}, {Value(-5.0, 2), 3}, {Value(9999.0, 2), 3}};
  EXPECT_TRUE(correct("C3", 31));
  EXPECT_EQ(reads, 5);
  EXPECT_EQ(links().back(), "C3 31 0 9999.00");
  EXPECT_EQ(fields.back(), "nOsszeg");
}

TEST_F(SlinkCardTest, ABankDocumentHeldByAnotherStationChangesNothingAndSaysSo) {
  salesInvoice("H1", 10000, 6, {{"FIZETMOD", Value("KPB")}});
  salesLink("H1", 31, 10000);
  script = {{Value(9500.0, 2), 3}};
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "BANKBIZ.DBF", OtherWorkstation::Holds::Record, 1);  // serial 31's record
  ASSERT_TRUE(other.took());
  boxes.clear();
  EXPECT_FALSE(correct("H1", 31)) << "no data changed";
  EXPECT_EQ(links().back(), "H1 31 0 10000.00");
  EXPECT_EQ(bankAmount(31), 10000);
  EXPECT_EQ(settled("H1").state, 6);
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) { return b.find("más munkahelyen zárolt") != std::string::npos; }));
  other.release();
  script = {{Value(9500.0, 2), 3}};
  EXPECT_TRUE(correct("H1", 31));
  EXPECT_EQ(links().back(), "H1 31 0 9500.00");
  EXPECT_EQ(bankAmount(31), 9500);
}

// A correction killed before each of its table writes, then the next correction on another
// station: the link, the bank document and the invoice's state agree, as before or as after.
TEST_F(SlinkCardTest, ACorrectionKilledBeforeEachWriteIsWholeAfterTheNextCorrection) {
  salesInvoice("H1", 10000, 6, {{"FIZETMOD", Value("KPB")}});
  salesLink("H1", 31, 10000);
  salesInvoice("H2", 5000, 2, {{"FIZETMOD", Value("KP")}});
  salesLink("H2", 32, 5000);  // no card payment: the next correction only finishes the stopped one
  int killAt = 1;
  for (; killAt < 100; ++killAt) {
    SCOPED_TRACE(killAt);
    // Back to the link of 10,000 on a settled invoice.
    table::workAreas().closeAll();
    for (const char* d : {"kszamban", "bankbiz"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(false), Value(0)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (w.goTop(); !w.eof(); w.skip(1))
        if (w.fieldGet(1).isString() ? rt::rtrim(w.fieldGet(1).asString()) == "H1" : w.fieldGet(1).numberOr(0) == 31) {
          ASSERT_TRUE(w.rlock());
          w.fieldPut(std::string(d) == "kszamban" ? 3 : 15, Value(10000.0, 2));
          w.commit();
          w.unlockAll();
        }
      table::workAreas().closeAll();
    }
    if (settled("H1").state != 6) {
      table::workAreas().closeAll();
      rt::callFunction("SZAMKESZ", {Value("H1"), Value(6), Value("+"), Value(date(2025, 3, 4))});
    }
    table::workAreas().closeAll();
    const int writes = runKilledChild(killAt, [this] {
      script = {{Value(9500.0, 2), 3}};
      return correct("H1", 31);
    });
    script.clear();
    correct("H2", 32);  // the next correction's start, as another station makes it
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
    const std::string link = links().front();
    if (link == "H1 31 0 10000.00") {
      EXPECT_EQ(bankAmount(31), 10000);
      EXPECT_EQ(settled("H1").state, 6);
    } else {
      EXPECT_EQ(link, "H1 31 0 9500.00");
      EXPECT_EQ(bankAmount(31), 9500);
      EXPECT_EQ(settled("H1").state, 2);
    }
    if (writes >= 0) break;
  }
  EXPECT_GT(killAt, 2) << "killed before the link and the bank document at least";
  EXPECT_LT(killAt, 100);
}

TEST_F(SlinkCardTest, ADocumentOfAClosedPeriodChangesOnlyWhenTheClerkSaysSo) {
  bankDoc(33, 1, "+UT", date(1996, 12, 1), 10000);
  salesInvoice("Z1", 10000, 6, {{"FIZETMOD", Value("KPB")}});
  salesLink("Z1", 33, 10000);
  script = {{Value(9500.0, 2), 3}};
  EXPECT_FALSE(correct("Z1", 33));  // the question answered with no
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(links().back(), "Z1 33 0 10000.00");
  rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("I"); });
  EXPECT_TRUE(correct("Z1", 33));
  EXPECT_EQ(links().back(), "Z1 33 0 9500.00");
}

}  // namespace
}  // namespace vab::testing
