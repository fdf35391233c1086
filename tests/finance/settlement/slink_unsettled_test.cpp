// The list of sales invoices without a settlement date: a typed date settles an invoice, F5
// settles it without one, and the list leaves keys, descriptor and work files as it found them.
#include <filesystem>

#include "finance/settlement/slink_fixture.h"
#include "other_workstation.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

class SlinkUnsettledTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    // The list keeps quiet after an Esc; an Esc pressed by an earlier test must not count.
    gui::test::resetLastKey();
    rt::registerFunction("MMG", [this](rt::Args a) {
      said.push_back(static_cast<int>(a[1].numberOr(-1)));
      return Value();
    });
  }
  // Stands the invoice header table on the invoice, as the browse does for its row.
  static void row(const char* number) {
    const int n = table::workAreas().areaOf("SZLAFEJ");
    table::WorkArea* w = table::workAreas().area(n);
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (rt::rtrim(w->fieldGet(1).stringOr("")) == number) return;
    }
  }
  std::vector<int> said;
};

TEST_F(SlinkUnsettledTest, ADateTypedOrF5SettlesTheListedInvoices) {
  salesInvoice("U1", 1000, 3);
  salesInvoice("U2", 2000, 2);
  salesInvoice("U3", 3000, 4);
  salesInvoice("P1", 4000, 3, {{"PUTELJDAT", Value(date(2025, 1, 1))}});  // has its date: not listed
  table::workAreas().closeAll();
  const Value title = TableDesc(rt::publics::get("szlafej")).title();
  const Value f5 = rt::CodeBlock::fromFunction([](rt::Args) { return Value("earlier F5"); }, "{||'earlier F5'}");
  rt::callFunction("SETKEY_R", {Value(-4), f5});
  int listed = -1;
  std::string browseTitle;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    listed = work ? static_cast<int>(work->lastRec()) : -1;
    browseTitle = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : "";
    const Value dateCell = a[4].asArray()->at(2).asArray()->at(2);
    row("U1");
    Value typed(date(2019, 5, 31));
    rt::evalBlock(dateCell, std::span<Value>(&typed, 1));
    row("U3");
    Value empty{rt::Date()};
    rt::evalBlock(dateCell, std::span<Value>(&empty, 1));
    row("U2");
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}));
    return Value::array();
  });
  rt::callFunction("ERTSZLKESZ");
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(browseTitle, "Értékesítési számlák készültség állítása");
  EXPECT_EQ(settled("U1").state, 6);
  EXPECT_EQ(settled("U1").date, "20190531");
  EXPECT_EQ(settled("U2").state, 6);
  EXPECT_EQ(settled("U2").date, "");
  EXPECT_EQ(settled("U3").state, 4);  // an emptied date leaves the state
  EXPECT_EQ(settled("P1").state, 3);
  // Keys, the descriptor's title and the work directory as before.
  EXPECT_EQ(rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)})).stringOr(""), "earlier F5");
  EXPECT_EQ(Value(TableDesc(rt::publics::get("szlafej")).title()).stringOr(""), title.stringOr(""));
  EXPECT_TRUE(said.empty());
  rt::callFunction("SETKEY_R", {Value(-4), Value()});
}

TEST_F(SlinkUnsettledTest, AnInvoiceAnotherStationHoldsIsSaidAndKeepsItsState) {
  salesInvoice("U1", 1000, 3);
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  rt::registerFunction("KODBROWSE", [&](rt::Args) {
    row("U1");
    rt::callFunction("SETKESZV");
    return Value::array();
  });
  rt::callFunction("ERTSZLKESZ");
  other.release();
  bool told = false;
  for (const std::string& b : boxes) told = told || b.find("a készültség nem módosult") != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(settled("U1").state, 3);
}

TEST_F(SlinkUnsettledTest, NothingToListIsSaid) {
  salesInvoice("P1", 4000, 3, {{"PUTELJDAT", Value(date(2025, 1, 1))}});
  table::workAreas().closeAll();
  bool browsed = false;
  rt::registerFunction("KODBROWSE", [&](rt::Args) {
    browsed = true;
    return Value::array();
  });
  rt::callFunction("ERTSZLKESZ");
  EXPECT_FALSE(browsed);
  EXPECT_EQ(said, (std::vector<int>{2}));
}

}  // namespace
}  // namespace vab::testing
