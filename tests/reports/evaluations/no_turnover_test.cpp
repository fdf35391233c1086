// The partners without turnover: the turnover test over the real header tables (credit notes,
// delivery-note statuses, the 0.1 limit on the fillér, deleted headers, the period forms) and
// the list over a real query, its heading in its own window and no work table left.
#include <set>

#include "reports/evaluations/no_turnover.h"
#include "reports/evaluations/uninvoiced_fixture.h"

namespace vab::testing {
namespace {

Value range(Value from, Value to) { return Value::array({std::move(from), std::move(to)}); }

class NoTurnover : public UninvoicedTest {
 protected:
  // Partners 1-9, each with the documents its case needs; the period is May 2024.
  void seedDocuments() {
    std::vector<ItemFields> partners;
    for (int p = 1; p <= 9; ++p) partners.push_back({{"PSZAM", Value(p)}, {"PNEV", Value("Partner " + std::to_string(p))}});
    seed("partner", partners);
    auto invoice = [](const char* no, int partner, Value when, double value) {
      return ItemFields{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", std::move(when)}, {"VEVOKOD", Value(partner)},
                        {"SZOSSZEG", Value::number(value, 2)}, {"KTELEPKOD", Value(1)}};
    };
    seed("szlafej", {invoice("I1", 1, date(2024, 5, 10), -500),   // a credit note
                     invoice("I4", 4, date(2024, 5, 10), 0.10),   // exactly 0.1
                     invoice("I5a", 5, date(2024, 5, 10), 0.05), invoice("I5b", 5, date(2024, 5, 11), 0.06),
                     invoice("I6", 6, date(2024, 4, 30), 900),    // before the period
                     invoice("I7", 7, date(2024, 5, 10), 700),    // deleted below
                     invoice("I8", 8, date(2024, 5, 1), 10), invoice("I9", 9, date(2024, 5, 2), 10)});
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::rtrim(w->fieldGet(1).stringOr("")) == "I7") {
        ASSERT_TRUE(w->rlock());
        w->deleteRecord();
        w->commit();
        w->dbrunlock(0);
      }
    seed("szallfej", {note("D2", date(2024, 5, 10), 2, "", 300, 8), note("D3", date(2024, 5, 10), 3, "", 300, 7)});
  }
};

TEST_F(NoTurnover, TurnoverCountsCreditNotesPendingNotesAndMoreThanATenth) {
  seedDocuments();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(3)));
  const int notes = table::workAreas().current();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(3)));
  const int invoices = table::workAreas().current();
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int partners = table::workAreas().current();
  const Value may = range(date(2024, 5, 1), date(2024, 5, 31));
  const Value none = range(Value(rt::Date()), Value(rt::Date()));
  const Value firstOfMay = range(date(2024, 5, 1), Value(rt::Date()));
  struct Case {
    int partner;
    Value period;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {1, may, "2", "a credit note counts by its absolute value"},
      {2, may, "1", "a delivery note of status 8 is invoiced already"},
      {3, may, "2", "a pending delivery note counts"},
      {4, may, "1", "exactly 0.1 is none"},
      {5, may, "2", "0.05 + 0.06 is more than 0.1"},
      {6, may, "1", "before the period"},
      {6, none, "2", "no period: every document"},
      {7, may, "1", "a deleted invoice"},
      {8, firstOfMay, "2", "from date alone: that very day"},
      {9, firstOfMay, "1", "from date alone: not the next day"},
      {9, may, "2", "the next day within the range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(evaluations::VOLTFORG(Value(c.partner), c.period, invoices, notes), c.expected) << c.partner << ": " << c.why;
    EXPECT_EQ(table::workAreas().current(), partners) << "the current area stays";
  }
}

TEST_F(NoTurnover, ListsThePartnersWithoutTurnoverUnderItsOwnHeading) {
  seedDocuments();
  browsedTable = "partner";
  const std::string shared = TableDesc(rt::publics::get("partner")).title();
  std::set<std::string> files;
  inBrowse = [&] {
    for (const auto& f : workFiles()) files.insert(f);
  };
  answers = {rowsWith({{1, range(date(2024, 5, 1), date(2024, 5, 31))}})};
  rt::callFunction("NULLAFORG");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title.stringOr(""), "Nulla forgalmú cégek kimutatása");
  EXPECT_EQ(rt::upper(TableDesc(windows[0].table).file()), "SZLAFEJ");
  ASSERT_EQ(shownLists.size(), 1u);
  // Partners 2, 4, 6 and 7 had nothing that counts in May (and 8, 9 did).
  EXPECT_EQ(std::set<uint32_t>(shownLists[0].records.begin(), shownLists[0].records.end()), (std::set<uint32_t>{2, 4, 6, 7}));
  EXPECT_EQ(shownLists[0].title, "Nulla forgalmú cégek kimutatása (1)");
  EXPECT_EQ(shownLists[0].sharedTitle, shared);
  const Value& marks = shownLists[0].marks;
  ASSERT_EQ(marks.asArray()->size(), 7u);
  for (const Value& m : marks.asArray()->items) EXPECT_TRUE(m.isLogical() && !m.asLogical());
  EXPECT_FALSE(files.empty());
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(TableDesc(rt::publics::get("partner")).title(), shared);
}

TEST_F(NoTurnover, EscOrNoPartnerEndsWithoutAWord) {
  seedDocuments();
  answers = {};
  rt::callFunction("NULLAFORG");
  EXPECT_TRUE(shownLists.empty());
  EXPECT_EQ(closed, 1);
  // No partner of county ZZ: nothing to list, and no message either.
  answers = {rowsWith({{1, range(date(2024, 5, 10), date(2024, 5, 10))}, {2, range(Value("ZZ"), Value())}})};
  rt::callFunction("NULLAFORG");
  EXPECT_TRUE(shownLists.empty());
  EXPECT_EQ(noData, 0);
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
