// The settled state and settlement date of invoices recomputed from their links, and the links of
// one invoice read back.
#include "finance/settlement/slink_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

using finance::settle::BANKVISZ;
using finance::settle::SZAMKESZ;
using finance::settle::SZKESZALL;

class SlinkStateTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    rt::clock::setFixedLocal(2025, 6, 1, 12);
  }
  Settled recompute(const char* number, Value dDefault = {}, Value amount = {}) {
    table::workAreas().closeAll();
    SZKESZALL(list({Value(number)}), Value("+"), dDefault, amount);
    return settled(number);
  }
};

TEST_F(SlinkStateTest, StateAndDateFollowTheLinks) {
  statement(1, date(2025, 3, 5));
  bankDoc(11, 1, "+UT", date(2025, 3, 1));   // on a dated statement
  bankDoc(12, 0, "+UT", date(2025, 3, 2));   // on no statement
  bankDoc(13, 0, "+NBM", date(2025, 3, 3));  // no movement on the account: its own date
  cashVoucher(501, date(2025, 2, 20));
  cashVoucher(502, date(2025, 4, 1));
  const struct {
    const char* name;
    double total;
    std::vector<std::tuple<int, int, double>> links;  // bank, cash, value
    int state;
    const char* date;
  } cases[] = {
      {"covered within 0.40", 10000, {{11, 0, 9999.6}}, 6, "20250305"},
      {"short by 0.50", 10000, {{11, 0, 9999.5}}, 5, ""},
      {"cash only, latest date", 10000, {{0, 501, 4000}, {0, 502, 6000}}, 6, "20250401"},
      {"bank off statement only, part", 10000, {{12, 0, 4000}}, 3, ""},
      {"bank off statement, covered", 10000, {{12, 0, 10000}}, 4, ""},
      {"covered, one bank undated, cash dated", 10000, {{12, 0, 5000}, {0, 501, 5000}}, 5, "20250220"},
      {"no movement kind counts dated", 10000, {{13, 0, 10000}}, 6, "20250303"},
      {"negative links cover a positive total", 5000, {{0, 501, -5000}}, 6, "20250220"},
      {"a vanished bank document is undated", 10000, {{99, 0, 10000}}, 4, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "T" + std::to_string(++n);
    salesInvoice(number.c_str(), c.total, 1, {{"PUTELJDAT", Value(date(2020, 1, 1))}});
    for (const auto& [bank, cash, value] : c.links) salesLink(number.c_str(), bank, value, cash);
    const Settled s = recompute(number.c_str());
    EXPECT_EQ(s.state, c.state);
    EXPECT_EQ(s.date, c.date);
  }
}

TEST_F(SlinkStateTest, ForeignInvoicesHaveTheirOwnTolerance) {
  euroInvoice("E1", 100, 400);
  salesLink("E1", 0, 99.96, 501);
  cashVoucher(501, date(2025, 2, 20));
  EXPECT_EQ(recompute("E1").state, 6);
  // For this installation the tolerance is 0.009 (worked out once a run).
  finance::settle::resetSettleCaches();
  rt::publics::set("FelhNev", Value("FEMUS Kft."));
  EXPECT_EQ(recompute("E1").state, 5);
  rt::publics::set("FelhNev", Value("Demo Kft."));
  EXPECT_EQ(recompute("E1").state, 5);  // kept for the run
  finance::settle::resetSettleCaches();
  EXPECT_EQ(recompute("E1").state, 6);
}

TEST_F(SlinkStateTest, AnAdvanceDeductedOnTheInvoiceIsNotDue) {
  rt::registerFunction("ELOSZOSSZ", [](rt::Args) { return Value(3000.0, 2); });
  salesInvoice("F1", 10000, 2, {{"VRENDSZAM", Value("E:ELO1")}});
  salesLink("F1", 0, 7000, 501);
  cashVoucher(501, date(2025, 2, 20));
  EXPECT_EQ(recompute("F1").state, 6);
}

TEST_F(SlinkStateTest, AStatementWithoutADateDatesOnlyOldDocuments) {
  statement(2, rt::Date());
  bankDoc(21, 2, "+UT", date(2022, 5, 10));  // three years before this one
  bankDoc(22, 2, "+UT", date(2024, 5, 10));  // last year
  salesInvoice("O1", 1000);
  salesLink("O1", 21, 1000);
  salesInvoice("O2", 1000);
  salesLink("O2", 22, 1000);
  EXPECT_EQ(recompute("O1").date, "20220510");
  EXPECT_EQ(recompute("O1").state, 6);
  EXPECT_EQ(recompute("O2").state, 4);
  // The caller's default date stands in for an undated payment, though no date is written.
  const Settled s = recompute("O2", Value(date(2025, 5, 1)));
  EXPECT_EQ(s.state, 6);
  EXPECT_EQ(s.date, "");
}

TEST_F(SlinkStateTest, WithoutLinksTheInvoiceIsOpenAgainAndItsDateCleared) {
  salesInvoice("L1", 1000, 6, {{"PUTELJDAT", Value(date(2025, 1, 1))}});
  const Settled s = recompute("L1");
  EXPECT_EQ(s.state, 2);
  EXPECT_EQ(s.date, "");
  // A small amount argument settles it.
  EXPECT_EQ(recompute("L1", Value(), Value(0.05, 2)).state, 6);
  EXPECT_EQ(recompute("L1", Value(), Value(0.1, 2)).state, 2);
  // Unknown and empty numbers are passed over.
  table::workAreas().closeAll();
  SZKESZALL(list({Value(""), Value("NINCS"), Value("L1")}), Value("+"));
  EXPECT_EQ(settled("L1").state, 2);
  EXPECT_FALSE(SZAMKESZ(Value("NINCS"), Value(6), Value("+")));
}

TEST_F(SlinkStateTest, TheSupplierSideWritesItsOwnFields) {
  add("bszlafej", {{"BSZLASZAM", Value(9001)}, {"BSZOSSZEG", Value(2000.0, 2)}, {"BKESZ", Value(2)}});
  add("bszamban", {{"BSZAMSZAM", Value(9001)}, {"BERTEK", Value(2000.0, 2)}, {"BPENZTSZ", Value(501)}});
  cashVoucher(501, date(2025, 2, 20));
  table::workAreas().closeAll();
  SZKESZALL(list({Value(9001)}), Value("-"));
  const Settled s = settled("9001", false);
  EXPECT_EQ(s.state, 6);
  EXPECT_EQ(s.date, "20250220");
}

TEST_F(SlinkStateTest, SetsAStateWithOrWithoutItsDate) {
  salesInvoice("S1", 1000, 3, {{"PUTELJDAT", Value(date(2025, 1, 1))}});
  table::workAreas().closeAll();
  EXPECT_TRUE(SZAMKESZ(Value("S1"), Value(4), Value("+")));
  EXPECT_EQ(settled("S1").date, "20250101");
  EXPECT_EQ(settled("S1").state, 4);
  EXPECT_TRUE(rt::macroEval("SZAMKESZ('S1', 6, '+', SToD('20250301'))").logicalOr(false));
  EXPECT_EQ(settled("S1").date, "20250301");
  EXPECT_TRUE(SZAMKESZ(Value("S1"), Value(2), Value("+"), Value(rt::Date())));
  EXPECT_EQ(settled("S1").date, "");
}

// A header that holds the state and date already is not written again; a change still is.
TEST_F(SlinkStateTest, AnUnchangedHeaderIsNotWrittenAgain) {
  salesInvoice("U1", 1000, 5, {{"PUTELJDAT", Value(date(2025, 1, 1))}});
  table::workAreas().closeAll();
  int writes = 0;
  table::DbfFile::setWriteHook([&] { ++writes; });
  const struct {
    int state;
    Value date;
    bool written;
  } steps[] = {
      {5, Value(), false},                   // the state alone, as it stands
      {5, Value(date(2025, 1, 1)), false},   // state and date as they stand
      {5, Value(date(2025, 1, 2)), true},    // another date
      {6, Value(date(2025, 1, 2)), true},    // another state
      {6, Value(rt::Date()), true},          // the date cleared
      {6, Value(rt::Date()), false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(static_cast<int>(&s - steps));
    writes = 0;
    EXPECT_TRUE(SZAMKESZ(Value("U1"), Value(s.state), Value("+"), s.date));
    EXPECT_EQ(writes > 0, s.written);
    EXPECT_EQ(settled("U1").state, s.state);
  }
  table::DbfFile::setWriteHook({});
  EXPECT_EQ(settled("U1").date, "");
}

TEST_F(SlinkStateTest, TheLinksOfOneInvoiceByKind) {
  bankDoc(11, 0, "+UT", date(2025, 3, 1));
  bankDoc(12, 3, "+UT", date(2025, 3, 1));
  salesLink("A1", 11, 100);
  salesLink("A1", 12, 200);
  salesLink("A1", 0, 40, 501);
  salesLink("A12", 0, 999, 502);  // another invoice whose number begins alike
  table::workAreas().closeAll();
  Value other;
  bool otherKind = false;
  EXPECT_EQ(BANKVISZ(Value("A1"), Value("+"), Value(), Value("M")).numberOr(0), 340);
  EXPECT_EQ(BANKVISZ(Value("A1"), Value("+"), Value(), Value("M"), Value(true)).numberOr(0), 240);
  EXPECT_EQ(BANKVISZ(Value("A1"), Value("+"), Value(), Value("P"), Value(), nullptr, &otherKind).numberOr(0), 40);
  EXPECT_TRUE(otherKind);
  EXPECT_EQ(BANKVISZ(Value("A1"), Value("+")).numberOr(0), 300);
  const Value serials = BANKVISZ(Value("A1"), Value("+"), Value(1), Value("B"), Value(), &other);
  ASSERT_TRUE(serials.isArray() && other.isArray());
  ASSERT_EQ(serials.asArray()->size(), 2u);
  EXPECT_EQ(serials.asArray()->at(2).numberOr(0), 12);
  EXPECT_EQ(other.asArray()->at(2).numberOr(0), 200);
  EXPECT_EQ(BANKVISZ(Value("A12"), Value("+"), Value(), Value("P"), Value(), nullptr, &otherKind).numberOr(0), 999);
  EXPECT_FALSE(otherKind);
  // By name, as browse columns call it.
  EXPECT_EQ(rt::macroEval("Val(Transform(BankVisz('A1','+',,'M'),'9999999999.99'))").numberOr(0), 340);
  EXPECT_EQ(rt::macroEval("BankVisz('A1','+',2,'M')[3]").numberOr(0), 40);
}

}  // namespace
}  // namespace vab::testing
