// Statements of bank documents: the statement window asked for by name (missing here: the user is
// told), linking a non-bank receipt to a marked statement and taking back only that document's
// linking, a document taken out of its statement, the value date and the days to the due date.
#include <gtest/gtest.h>

#include "finance/bank_documents/statements.h"
#include "blist_fixture.h"
#include "other_workstation.h"

namespace vab::finance::bank::blist_test {

class BlistStatements : public BlistTest {};

TEST_F(BlistStatements, DaysToTheDueDate) {
  // Today is 2026-03-10.
  supplierInvoice(15, "SZ-15", 7, d(2026, 3, 20));
  supplierInvoice(16, "SZ-16", 7, d(2026, 4, 19));
  salesInvoice("1001", 7, d(2026, 3, 5));
  doc(1, "-AT ", 100);
  supplierLink(15, 1, 40);
  supplierLink(16, 1, 60);
  doc(2, "-AT ", 100, [](BlistDoc& b) { b.due = d(2026, 3, 7); });
  doc(3, "-AT ", 100);
  supplierLink(15, 3, 50);
  supplierLink(99, 3, 50);  // an invoice no longer there
  doc(4, "+IN ", 10);
  doc(5, "+IN ", 10);
  salesLink("1001", 5, 10);
  struct Case {
    double serial;
    const char* dir;
    const char* days;
  } cases[] = {
      {1, "-", "  40"},  // the later of two linked invoices, 10 and 40 days ahead
      {2, "-", "  -3"},  // no links: its own due date, three days ago
      {3, "-", "  10"},  // a missing invoice is left out
      {4, "+", "────"},  // nothing to go by
      {5, "+", "  -5"},  // a sales invoice's due date (field 4)
  };
  for (const Case& c : cases) {
    on(c.serial);
    EXPECT_EQ(HATNAP(c.dir), c.days) << c.serial;
  }
}

TEST_F(BlistStatements, ValueDateIsTheStatementsWhenItIsFound) {
  statement(3, "K-3", d(2026, 3, 5), "11111111-22222222");
  doc(1, "+AT ", 5, [](BlistDoc& b) { b.statement = 3; b.date = d(2026, 3, 2); });
  doc(2, "+AT ", 5, [](BlistDoc& b) { b.statement = 0; b.date = d(2026, 3, 2); });
  doc(3, "+AT ", 5, [](BlistDoc& b) { b.statement = 8; b.date = d(2026, 3, 2); });  // statement gone
  for (auto [serial, want] : {std::pair{1.0, d(2026, 3, 5)}, {2.0, d(2026, 3, 2)}, {3.0, d(2026, 3, 2)}}) {
    on(serial);
    const Value got = BANKBIZDAT();
    ASSERT_TRUE(got.isDate()) << serial;
    EXPECT_EQ(got.asDate(), want.asDate()) << serial;
  }
}

TEST_F(BlistStatements, StatementWindowIsAskedForByName) {
  absent("KIVON_Karb");
  statement(3, "K-3", d(2026, 3, 5), "11111111-22222222");
  BKIVON(Value::number(0));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages.back(), "A bankbizonylat nem tartozik kivonathoz !");
  BKIVON(Value::number(3));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages.back().find("nem érhető el ebben a változatban"), std::string::npos) << messages.back();
  EXPECT_NE(messages.back().find("KIVON_Karb"), std::string::npos);
  KIVFELOLD(Value::number(3));
  EXPECT_EQ(messages.size(), 3u);
  // With a window supplied: view mode by default, release of a statement that is found only.
  std::vector<std::pair<double, double>> calls;
  stand("KIVON_Karb", [&](rt::Args a) {
    calls.emplace_back(a[1].numberOr(-1), a[2].numberOr(-1));
    return Value();
  });
  BKIVON(Value::number(3));
  BKIVON(Value::number(3), Value(5));
  KIVFELOLD(Value::number(3));
  KIVFELOLD(Value::number(9));
  EXPECT_EQ(calls, (std::vector<std::pair<double, double>>{{3, 4}, {3, 5}, {3, 5}}));
  EXPECT_EQ(messages.size(), 3u);
}

TEST_F(BlistStatements, LinkingTakesBackOnlyTheDocumentItWasMadeOn) {
  statement(3, "K-3", d(2026, 3, 5), "33333333-44444444");
  doc(1, "+NBM", 50, [](BlistDoc& b) { b.date = d(2026, 3, 1); b.account = ""; });
  doc(2, "+NBM", 60, [](BlistDoc& b) { b.date = d(2026, 3, 2); b.account = ""; });
  doc(4, "-AT ", 70);
  Value mark = Value::array({Value::number(3), d(2026, 3, 5), Value("33333333-44444444")});
  Value before;
  // Only a "+NBM" document is linked afterwards.
  on(4);
  KIVRAKOT(mark, before);
  EXPECT_TRUE(before.isNil());
  EXPECT_EQ(messages.back(), "Csak \"Nem banki mozgás +\" bizonylat köthető utólagosan kivonathoz !");
  EXPECT_EQ(field(4, kKivonat).numberOr(-1), 0);

  on(1);
  KIVRAKOT(mark, before);
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 3);
  EXPECT_EQ(field(1, kTipus).stringOr(""), "+AT ");
  EXPECT_EQ(field(1, kDatum).asDate(), rt::Date::fromYmd(2026, 3, 5));
  EXPECT_EQ(std::string(rt::rtrim(field(1, kCsekk).stringOr(""))), "33333333-44444444");
  // F11 on another row changes nothing there and keeps the saved state.
  const size_t shown = messages.size();
  on(2);
  KIVVISSZA(before);
  EXPECT_EQ(messages.size(), shown + 1);
  EXPECT_EQ(field(2, kTipus).stringOr(""), "+NBM");
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 3);
  ASSERT_TRUE(before.isArray());
  // On its own row all four values come back, once.
  on(1);
  KIVVISSZA(before);
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 0);
  EXPECT_EQ(field(1, kTipus).stringOr(""), "+NBM");
  EXPECT_EQ(field(1, kDatum).asDate(), rt::Date::fromYmd(2026, 3, 1));
  EXPECT_EQ(std::string(rt::rtrim(field(1, kCsekk).stringOr(""))), "");
  EXPECT_TRUE(before.isNil());
  on(1);
  KIVVISSZA(before);
  EXPECT_EQ(messages.back(), "Nincs előző állapot adat !");
}

TEST_F(BlistStatements, NoMarkOpensThePickerFirst) {
  statement(3, "K-3", d(2026, 3, 5), "33333333-44444444");
  doc(1, "+NBM", 50);
  int picked = 0;
  bool f9 = false;
  stand("KODBROWSE", [&](rt::Args) {
    ++picked;
    f9 = util::callIfExists("SETKEY_R", {Value(-8)}).isBlock();
    return Value();
  });
  Value mark, before;
  on(1);
  KIVRAKOT(mark, before);
  EXPECT_EQ(picked, 1);
  EXPECT_TRUE(f9);
  EXPECT_EQ(messages.back(), "Nincs kivonat kijelölve !");
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 0);
  // F9 in the picker marks the statement under the cursor; the link then goes to it.
  stand("KODBROWSE", [&](rt::Args) {
    table::WorkArea* k = table::workAreas().currentArea();
    k->goTop();
    const Value f9Block = util::callIfExists("SETKEY_R", {Value(-8)});
    if (f9Block.isBlock()) f9Block.asBlock()->call({});
    return Value();
  });
  on(1);
  KIVRAKOT(mark, before);
  ASSERT_TRUE(mark.isArray());
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 3);
}

TEST_F(BlistStatements, TakingADocumentOutOfItsStatement) {
  statement(3, "K-3", d(2026, 3, 5), "11111111-22222222");
  doc(1, "+AT ", 50, [](BlistDoc& b) { b.statement = 3; });
  doc(2, "+AT ", 50, [](BlistDoc& b) { b.statement = 0; });
  salesLink("1001", 1, 50);
  std::vector<std::string> settled;
  stand("SZKESZALL", [&](rt::Args a) {
    for (const Value& v : a[1].asArray()->items) settled.push_back(v.stringOr("") + a[2].stringOr(""));
    return Value(true);
  });
  on(2);
  BBVISSZALL();
  EXPECT_EQ(messages.back(), "A banki teljesítés bejegyzése még nem történt meg !");
  answers = {"N"};
  on(1);
  BBVISSZALL();
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 3);
  EXPECT_TRUE(settled.empty());
  answers = {"I"};
  on(1);
  BBVISSZALL();
  EXPECT_EQ(questions.back(), "Valóban visszavonja a banki teljesítés bejegyzését ?");
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 0);
  EXPECT_EQ(settled, (std::vector<std::string>{"1001      +"}));
}

TEST_F(BlistStatements, ADocumentAnotherStationHoldsStaysAsItIs) {
  statement(3, "K-3", d(2026, 3, 5), "33333333-44444444");
  doc(1, "+NBM", 50, [](BlistDoc& b) { b.statement = 0; });
  doc(2, "+AT ", 50, [](BlistDoc& b) { b.statement = 3; });
  table::WorkArea& w = on(1);
  const std::string file = w.file().path();
  table::workAreas().closeAll();
  testing::OtherWorkstation other(file, testing::OtherWorkstation::Holds::Record, 1);
  testing::OtherWorkstation second(file, testing::OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  ASSERT_TRUE(second.took());
  // The lock's retry question is answered no: nothing is written, nothing is kept to take back.
  Value mark = Value::array({Value::number(3), d(2026, 3, 5), Value("33333333-44444444")});
  Value before;
  on(1);
  KIVRAKOT(mark, before);
  EXPECT_TRUE(before.isNil());
  answers = {"I", "N"};
  on(2);
  BBVISSZALL();
  other.release();
  second.release();
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 0);
  EXPECT_EQ(field(1, kTipus).stringOr(""), "+NBM");
  EXPECT_EQ(field(2, kKivonat).numberOr(-1), 3);
  EXPECT_GE(questions.size(), 2u);
}

}  // namespace vab::finance::bank::blist_test
