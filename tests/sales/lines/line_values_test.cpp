// The line editor's figures beside the line under entry, to the fillér: the line in forints and
// in the document currency, and the document sums as the stored totals plus the line's pending
// change, kept per thread and read again only when the line or the form changes.
#include "sales/lines/line_values.h"

#include <functional>
#include <string>
#include <vector>

#include "sales/lines/lines_fixture.h"
#include "platform/rt/task.h"

namespace vab::testing {
namespace {

using sales::lines::TESZAM;

class LineValuesTest : public LineFormTest {
 protected:
  Value figure(int nJel, const char* number, const char* kind, const Value& rate = Value(0), int altField = 0,
               bool domestic = true) {
    return TESZAM(Value(nJel), Value(number), Value(kind), rate, Value(altField), Value(domestic));
  }
  std::string at(int nJel, const char* number, const char* kind, const Value& rate = Value(0), int altField = 0,
                 bool domestic = true) {
    return fill(figure(nJel, number, kind, rate, altField, domestic));
  }
};

TEST_F(LineValuesTest, MoneyCasesToTheFiller) {
  // A forint invoice with one stored line, and a currency invoice at 310.5 with one.
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  invoice("E", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(310.5, 5)}});
  storedLine("E", 1, "A27", 1, 100, 0, "27");
  onLines();

  struct Stage {
    const char* what;
    std::function<void()> setUp;
    int nJel;
    const char* number;
    double rate;
    std::vector<std::pair<const char*, const char*>> figures;  // kind, value
  };
  const std::vector<Stage> stages = {
      {"a new line 3 x 1000 -10 %",
       [&] {
         TESZAM(Value(0));
         entry("K", 2, "A27");
         TESZAM(Value(1), Value("K"), Value("SN"), Value(0), Value(0), Value(true));  // taken up empty
         entry("K", 2, "A27", 3, 1000, 10);
       },
       1, "K", 0,
       {{"N", "2700.00"}, {"A", "729.00"}, {"B", "3429.00"}, {"SN", "3700.00"}, {"SA", "999.00"}, {"SB", "4699.00"}}},
      {"saved, taken up again and changed to 4",
       [&] {
         storedLine("K", 2, "A27", 3, 1000, 10, "27");
         onLines();
         {
           VAB_PROC("GETUPDATE");  // the form refilled after the save
           EXPECT_EQ(at(1, "K", "SN"), "3700.00");
           EXPECT_EQ(at(1, "K", "SB"), "4699.00");
         }
         set(4, Value(4.0, 2));
       },
       2, "K", 0,
       {{"N", "3600.00"}, {"A", "972.00"}, {"B", "4572.00"}, {"SN", "4600.00"}, {"SA", "1242.00"}, {"SB", "5842.00"}}},
      {"viewed: the stored totals, whatever the form holds",
       [&] { TESZAM(Value(0)); }, 4, "K", 0,
       {{"SN", "3700.00"}, {"SA", "999.00"}, {"SB", "4699.00"}}},
      {"header discount 5 % on the unrounded net",
       [&] {
         TESZAM(Value(0));
         entry("K", 3, "A27", 3, 1000, 10);
         headerDiscount(5);
       },
       1, "K", 0, {{"N", "2700.00"}, {"A", "693.00"}, {"B", "3258.00"}}},
      {"EUR 123.45 -10 % x 3 at 310.5",
       [&] {
         headerDiscount(0);
         header(19, Value("EUR"));
         TESZAM(Value(0));
         entry("E", 2, "A27");
         TESZAM(Value(1), Value("E"), Value("SN"), Value(310.5, 5), Value(0), Value(true));
         entry("E", 2, "A27", 3, 123.45, 10);
       },
       1, "E", 310.5,
       {{"C", "333.33"}, {"D", "90.00"}, {"E", "423.33"}, {"N", "103498.97"}, {"A", "27945.00"}, {"B", "131443.97"},
        // stored 100 + 27 EUR, 31050.0 and 39433.5 forints
        {"SC", "433.33"}, {"SD", "117.00"}, {"SE", "550.33"}, {"SN", "134548.97"}, {"SA", "36328.50"},
        {"SB", "170877.47"}}},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.what);
    s.setUp();
    for (const auto& [kind, expected] : s.figures)
      EXPECT_EQ(at(s.nJel, s.number, kind, Value(s.rate, 5)), expected) << kind;
  }
}

TEST_F(LineValuesTest, ResetAnswersTrueAndUnknownKindsAnswerNil) {
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  onLines();
  const Value reset = TESZAM(Value(0), Value("K"), Value("N"));
  ASSERT_TRUE(reset.isLogical());
  EXPECT_TRUE(reset.asLogical());
  entry("K", 1, "A27", 1, 1000, 0);
  for (const char* kind : {"N ", "X", "", "sn", "S"}) EXPECT_TRUE(figure(1, "K", kind).isNil()) << "'" << kind << "'";
  EXPECT_EQ(at(1, "K", "N"), "1000.00");
}

TEST_F(LineValuesTest, TotalsAreReadOnceAndAgainOnlyAfterAResetOrAnotherLine) {
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  onLines();
  TESZAM(Value(0));
  entry("K", 2, "A27");
  EXPECT_EQ(at(1, "K", "SN"), "1000.00");
  // Another workstation adds a line: this editor keeps its totals while the same line is edited.
  storedLine("K", 5, "A27", 1, 500, 0, "27");
  onLines();
  entry("K", 2, "A27", 1, 100, 0);
  EXPECT_EQ(at(1, "K", "SN"), "1100.00");
  // Moving to another line reads them again.
  entry("K", 5, "A27", 1, 500, 0);
  EXPECT_EQ(at(1, "K", "SN"), "1500.00");
  // A reset starts anew: in view mode the sums are the stored ones; a forint document's
  // currency sums rest on totals of 0.
  TESZAM(Value(0));
  EXPECT_EQ(at(3, "K", "SN"), "1500.00");
  EXPECT_EQ(at(3, "K", "SB"), "1905.00");
  for (const char* kind : {"SC", "SD", "SE"}) EXPECT_EQ(at(3, "K", kind), "0.00") << kind;
}

TEST_F(LineValuesTest, ALineWithoutItemNumberAddsNothing) {
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  onLines();
  TESZAM(Value(0));
  entry("K", 0, "A27", 3, 1000, 0);
  EXPECT_EQ(at(1, "K", "N"), "3000.00");
  EXPECT_EQ(at(1, "K", "SN"), "1000.00");
  EXPECT_EQ(at(1, "K", "SB"), "1270.00");
}

TEST_F(LineValuesTest, ALineTakenUpAndLeftAsItWasChangesNoSum) {
  // A header discount and the export VAT field: each sum takes the line the way it took its
  // snapshot, so an unchanged line never shifts the totals; the net sum's change is discounted
  // as the stored net is.
  invoice("D", {{"SZFENG", Value(5.0, 1)}});
  storedLine("D", 1, "A27", 1, 1000, 0, "27");
  onLines();
  DBSELECT(rt::publics::get("agtor"));
  const int altField = table::workAreas().currentArea()->fieldPos("AAFAE");
  ASSERT_GT(altField, 0);
  onLines();
  headerDiscount(5);
  TESZAM(Value(0));
  entry("D", 1, "A27", 1, 1000, 0);
  EXPECT_EQ(at(2, "D", "SN", Value(0), altField), "950.00");
  EXPECT_EQ(at(2, "D", "SA", Value(0), altField), "257.00");
  EXPECT_EQ(at(2, "D", "SB", Value(0), altField), "1207.00");
  set(4, Value(2.0, 2));
  EXPECT_EQ(at(2, "D", "SB", Value(0), altField), "2413.00");
  EXPECT_EQ(at(2, "D", "SN", Value(0), altField), "1900.00");
}

TEST_F(LineValuesTest, TheRecordStaysWhereItWas) {
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  storedLine("K", 2, "A27", 2, 1000, 0, "27");
  onLines();
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(1);
  TESZAM(Value(0));
  entry("K", 1, "A27", 1, 1000, 0);
  EXPECT_EQ(at(1, "K", "SN"), "3000.00");
  EXPECT_EQ(table::workAreas().currentArea(), w);
  EXPECT_EQ(w->recNo(), 1u);
}

TEST_F(LineValuesTest, ForeignPartnerInForintsTakesNoVatInTheLineVatButTheExportCodeInTheGross) {
  add("agtor", {{"ASZAM", Value("E18")}, {"AAFA", Value("27")}, {"AAFAE", Value("18")}});
  invoice("X", {{"VEVOKOD", Value(2)}, {"FIZETOKOD", Value(2)}});
  onLines();
  DBSELECT(rt::publics::get("agtor"));
  const int altField = table::workAreas().currentArea()->fieldPos("AAFAE");
  onLines();
  TESZAM(Value(0));
  entry("X", 1, "E18", 1, 100, 0);
  EXPECT_EQ(at(1, "X", "A", Value(0), altField, false), "0.00");
  EXPECT_EQ(at(1, "X", "B", Value(0), altField, false), "118.00");
  // Without the export field a foreign partner's line carries no VAT at all.
  EXPECT_EQ(at(1, "X", "B", Value(0), 0, false), "100.00");
}

TEST_F(LineValuesTest, DeliveryNoteInHufIsAForintDocumentEvenWithARate) {
  add("szallfej", {{"SZAMLSZAM", Value("S1")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                   {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)}, {"DEVNEM", Value("HUF")}});
  storedLine("S1", 1, "A27", 1, 1000, 0, "27", "szalltet");
  onLines("szalltet");
  header(19, Value("HUF"));
  TESZAM(Value(0));
  entry("S1", 2, "A27");
  TESZAM(Value(1), Value("S1"), Value("SN"), Value(2), Value(0), Value(true));
  entry("S1", 2, "A27", 1, 100, 0);
  EXPECT_EQ(at(1, "S1", "N", Value(2)), "100.00");    // not converted
  EXPECT_EQ(at(1, "S1", "SN", Value(2)), "1200.00");  // the net sum converts by the rate alone
}

TEST_F(LineValuesTest, EachThreadKeepsItsOwnCaches) {
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  invoice("L");
  storedLine("L", 1, "A27", 1, 400, 0, "27");
  onLines();
  TESZAM(Value(0));
  entry("K", 2, "A27");
  EXPECT_EQ(at(1, "K", "SN"), "1000.00");
  entry("K", 2, "A27", 1, 10, 0);
  {
    // A second editor in another thread starts and edits its own document.
    rt::Task other("second editor");
    rt::TaskScope in(other);
    rt::setTaskDataDir(data_.string());
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value("L"), Value(1), Value("A27"), Value(1.0, 2), Value(400.0, 2), Value(0)}));
    scope.declare("aFejGet", Value::array(std::vector<Value>(31)));
    EXPECT_TRUE(TESZAM(Value(0)).logicalOr(false));
    EXPECT_EQ(fill(TESZAM(Value(3), Value("L"), Value("SN"), Value(0), Value(0), Value(true))), "400.00");
  }
  // This editor's snapshot and totals are untouched by the other's reset.
  EXPECT_EQ(at(1, "K", "SN"), "1010.00");
}

}  // namespace
}  // namespace vab::testing
