// The fixed blocks of the delivery-note and order conversions: row colours, the conditions of
// the listed notes, the partner check, the key actions, the line and booking searches, and the
// date checks of the header form of an invoice made from notes.
#include <gtest/gtest.h>

#include <fstream>

#include "sales/conversions/conversion_blocks.h"
#include "sales/conversions/conversions_fixture.h"
#include "print/lists/work_tables.h"
#include "sales/invoices/header_editor.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::vector<std::pair<std::string, Value>>;

class ConversionBlocks : public ConversionTest {
 protected:
  void SetUp() override {
    open("convblocks");
    auto note = [](const char* n, int state, int payer) {
      return Row{{"SZAMLSZAM", Value(rt::padr(n, 10))}, {"LKESZ", Value(state)}, {"FIZETOKOD", Value(payer)}};
    };
    seedTable("szallfej", std::vector<Row>{note("N7", 7, 4), note("N8", 8, 5), note("N9", 9, 6)});
    appendRecord("szallfej", note("ND", 1, 7), true);
    rt::currentTask().settings.deleted = false;
    ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
  }
  void TearDown() override {
    rt::currentTask().settings.deleted = true;
    ConversionTest::TearDown();
  }
  static std::string pair(const Value& v) {
    return std::to_string(int(v.asArray()->items[0].numberOr(0))) + "," + std::to_string(int(v.asArray()->items[1].numberOr(0)));
  }
  static Value run(const Value& block) { return rt::evalBlock(block); }
  table::WorkArea* notes() { return table::workAreas().currentArea(); }
};

TEST_F(ConversionBlocks, RowColoursAndTheConditionsOfTheListedNotes) {
  const auto marked = std::make_shared<Value>(Value::array({Value::array({Value(rt::padr("N8", 10)), Value(2)})}));
  struct Case {
    uint32_t rec;
    const char* state;   // colour by state
    const char* marked;  // colour by the marking
    bool listed;         // still to invoice
    int payer;
  };
  for (const Case& c : {Case{1, "3,4", "3,4", true, 4}, Case{2, "3,4", "1,2", false, 5}, Case{3, "1,2", "3,4", false, 6},
                        Case{4, "1,2", "3,4", true, 7}}) {
    notes()->goTo(c.rec);
    EXPECT_EQ(pair(run(sales::conv::noteStateColour())), c.state) << c.rec;
    EXPECT_EQ(pair(run(sales::conv::markedNoteColour(marked))), c.marked) << c.rec;
    EXPECT_EQ(run(sales::conv::notInvoicedYet()).asLogical(), c.listed) << c.rec;
    EXPECT_EQ(run(sales::conv::payerOfNote()).numberOr(0), c.payer) << c.rec;
    EXPECT_TRUE(run(sales::conv::untilEndOfTable()).asLogical());
  }
  notes()->goBottom();
  notes()->skip();
  EXPECT_FALSE(run(sales::conv::untilEndOfTable()).asLogical());
  // A work table of the notes still to invoice carries their payers.
  notes()->goTop();
  rt::currentTask().settings.deleted = true;
  Value name("CBW"), work = WORKGEN(name, sales::conv::untilEndOfTable(), sales::conv::notInvoicedYet(), sales::conv::payerOfNote());
  ASSERT_TRUE(work.isNumeric());
  table::WorkArea* t = table::workAreas().area(static_cast<int>(work.asNumber()));
  std::vector<int> payers;
  for (t->goTop(); !t->eof(); t->skip()) payers.push_back(int(t->fieldGet("W").numberOr(0)));
  EXPECT_EQ(payers, std::vector<int>{4});
  WORKDEL(name, work);
}

TEST_F(ConversionBlocks, ThePartnerCheckOffersTheNameAndAddressColumnWhereTheInstallationWantsIt) {
  bool zafat = false;
  std::vector<rt::Value> asked;
  NamedStandIn z{"ZAFATLINE", [&](rt::Args) { return Value(zafat); }};
  NamedStandIn k{"KODELLEDIT", [&](rt::Args a) {
                   asked.clear();
                   for (size_t i = 1; i <= a.count(); ++i) asked.push_back(a[i]);
                   return Value(false);  // not in the partner table
                 }};
  EXPECT_FALSE(run(sales::conv::partnerCodeCheck()).asLogical());
  ASSERT_EQ(asked.size(), 7u);
  EXPECT_EQ(asked[0].asArray(), rt::publics::get("partner").asArray());
  EXPECT_TRUE(asked[2].asLogical());  // an empty code passes
  EXPECT_EQ(asked[4].numberOr(0), 2);
  EXPECT_EQ(asked[5].asArray()->items.size(), 7u);
  zafat = true;
  run(sales::conv::partnerCodeCheck());
  const auto& cols = asked[5].asArray()->items;
  ASSERT_EQ(cols.size(), 5u);
  EXPECT_EQ(cols[1].asArray()->items[0].stringOr(""), "Név és cím");
  EXPECT_EQ(cols[2].numberOr(0), 8);
}

TEST_F(ConversionBlocks, EnterEditsTheNoteWithPlusAndMinusParkedAndF5ShowsTheRowsNote) {
  std::vector<std::string> calls;
  NamedStandIn editor{"SZAMLAKARB", [&](rt::Args a) {
                        calls.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + " " + std::to_string(int(a[2].numberOr(0))) +
                                        (a[4].logicalOr(false) ? " note" : "") +
                                        (rt::callFunction("SETKEY_R", {Value('+')}).isNil() ? " parked" : " plus"));
                        return Value(true);
                      }};
  const Value plus = lookup::common::block([] { return Value(); }, "{||NIL}");
  rt::callFunction("SETKEY_R", {Value('+'), plus});
  notes()->goTo(2);
  run(sales::conv::noteEditAction());
  EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value('+')}).isNil());  // given back
  const Value rows = Value::array({Value::array({Value("x"), Value(rt::padr("N9", 10))})});
  std::vector<Value> args{rows.asArray()->items[0], Value(), Value(1)};
  rt::evalBlock(sales::conv::noteViewAction(rows), args);
  EXPECT_EQ(calls, (std::vector<std::string>{"N8 2 note parked", "N9 4 note plus"}));
  rt::callFunction("SETKEY_R", {Value('+'), Value()});
}

TEST_F(ConversionBlocks, LikeLinesNeedTheSameDiscountAndBookingTakesTheFirstOpenItem) {
  seedTable("szalltet", std::vector<Row>{{{"SZAMLSZM", Value(rt::padr("N7", 10))}, {"CIKKSZAM", Value("A1")}, {"ELEGYSAR", Value(100)}, {"ARENGEDM", Value(5)}},
                                         {{"SZAMLSZM", Value(rt::padr("N7", 10))}, {"CIKKSZAM", Value("A1")}, {"ELEGYSAR", Value(100)}}});
  const std::vector<Value> collected{Value::array({Value(), Value(), Value(rt::padr("A1", 14)), Value(2), Value(100), Value(0)})};
  ASSERT_TRUE(DBSELECT(rt::publics::get("szalltet"), Value(false), Value(0)));
  table::WorkArea* t = table::workAreas().currentArea();
  t->goTo(1);
  EXPECT_EQ(sales::conv::sameInvoiceLine(collected, t), -1);  // another discount: a line of its own
  t->goTo(2);
  EXPECT_EQ(sales::conv::sameInvoiceLine(collected, t), 0);

  using sales::conv::OpenOrderItem;
  const std::vector<OpenOrderItem> items{{0, "A1", Value(), 0}, {3, "A1", Value(), 0}, {2, "B", Value(), 0}};
  EXPECT_EQ(sales::conv::bookingItem(items, "A1"), 1);
  EXPECT_EQ(sales::conv::bookingItem(items, "B"), 2);
  EXPECT_EQ(sales::conv::bookingItem(items, "C"), -1);
  EXPECT_EQ(sales::conv::bookingItem({{0, "A1", Value(), 0}, {-1, "A1", Value(), 0}}, "A1"), -1);  // fully booked

  EXPECT_FALSE(sales::conv::noteLinesMerged());
  std::ofstream(data_ / "SZOSSZEV.TXT") << "";
  EXPECT_TRUE(sales::conv::noteLinesMerged());
}

// The date and rate checks of the header form of an invoice made from delivery notes.
TEST_F(ConversionBlocks, TheHeaderFormRefusesLateDueDatesAndInvoiceDatesBeforeThePerformance) {
  rt::publics::set("nIllKulcs", 9);
  const rt::Date today = rt::clock::today();
  const Value fields = sales::convertedInvoiceFields(true, false);
  auto valid = [&](int field) {
    for (const Value& f : fields.asArray()->items)
      if (f.asArray()->items[0].numberOr(0) == field) return f.asArray()->items[2];
    return Value();
  };
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(23)));
  auto set = [&](int n, const Value& v) { aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; };
  struct Case {
    int perf, inv, due;  // days from today
    bool invoiceDateOk, dueDateOk;
  };
  for (const Case& c : {Case{-40, -35, -30, true, true}, Case{-40, -35, -31, true, false}, Case{0, -1, 0, false, true},
                        Case{3, 0, -1, true, true}, Case{0, 0, -1, true, false}}) {
    set(2, Value(today + c.perf));
    set(3, Value(today + c.inv));
    set(4, Value(today + c.due));
    EXPECT_EQ(run(valid(3)).asLogical(), c.invoiceDateOk) << c.perf << " " << c.inv;
    EXPECT_EQ(run(valid(4)).asLogical(), c.dueDateOk) << c.perf << " " << c.inv << " " << c.due;
  }
  set(20, Value(0.0, 5));
  EXPECT_FALSE(run(valid(20)).asLogical());
  set(20, Value(400.0, 5));
  EXPECT_TRUE(run(valid(20)).asLogical());
}

}  // namespace
}  // namespace vab::testing
