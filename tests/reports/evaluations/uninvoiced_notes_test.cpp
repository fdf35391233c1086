// The reports on delivery notes not yet invoiced over real queries: the status limit with and
// without the status feature, the rows and columns the optional header fields add, the edit
// marks (only the posted flag ever editable, appended columns included), the totals, the
// heading kept in the list's own window, the work tables gone; and the small delivery-note
// functions behind the criteria rows and column texts.
#include <fstream>
#include <set>

#include "platform/rt/settings_scope.h"
#include "reports/evaluations/uninvoiced_fixture.h"
#include "reports/evaluations/uninvoiced_items.h"
#include "reports/evaluations/uninvoiced_notes.h"

namespace vab::testing {
namespace {

size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }
Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
std::set<uint32_t> asSet(const std::vector<uint32_t>& v) { return {v.begin(), v.end()}; }

// The titles of a criteria window's expression rows ({title, block, type}), "" for other rows.
std::vector<std::string> rowTitles(const Value& fields) {
  std::vector<std::string> out;
  for (const Value& f : fields.asArray()->items) out.push_back(f.isArray() && at(f, 1).isString() ? at(f, 1).asString() : "");
  return out;
}

class Uninvoiced : public UninvoicedTest {
 protected:
  // Notes of every status: S1 status 1 (2 lines), S7 status 7, S8 status 8, S9 status 9 (a
  // credit note); one line each otherwise.
  void seedNotes() {
    seed("partner", {{{"PSZAM", Value(12)}, {"PNEV", Value("Tizenkettő Kft")}, {"PRNEV", Value("Tizenkettő")}},
                     {{"PSZAM", Value(3)}, {"PNEV", Value("Három Bt")}, {"PRNEV", Value("Három")}}});
    seed("szallfej", {note("S1", date(2024, 5, 2), 12, "R-1", 300, 1), note("S7", date(2024, 5, 3), 3, "R-7", 100, 7),
                      note("S8", date(2024, 5, 4), 12, "R-8", 50, 8), note("S9", date(2024, 5, 5), 3, "Jóváírás S1", -40, 9)});
    seed("szalltet", {line("S1", "A1", 2, 100), line("S1", "A2", 1, 100), line("S7", "A1", 1, 100), line("S8", "A1", 1, 50),
                      line("S9", "A1", -1, 40)});
  }
  // The position of a header field in the table as it is.
  static int headerField(const char* name) {
    if (!DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1))) return 0;
    return table::workAreas().currentArea()->fieldPos(name);
  }
};

// Headers with the posted flag and the delivery place.
class UninvoicedFlag : public Uninvoiced {
 protected:
  void SetUp() override {
    headerExtra = {{"SZPOSTAZ", 'C', 1, 0}, {"SZHELY", 'C', 4, 0}};
    Uninvoiced::SetUp();
  }
};

// Headers with the posted flag and the reseller.
class UninvoicedReseller : public Uninvoiced {
 protected:
  void SetUp() override {
    headerExtra = {{"SZPOSTAZ", 'C', 1, 0}, {"VISZELADO", 'N', 4, 0}};
    Uninvoiced::SetUp();
  }
};

// ---------------------------------------------------------------- the document-level report

TEST_F(Uninvoiced, NotesAreLimitedToTheNotInvoicedStatusesUnlessTheClerkAsksForAll) {
  seedNotes();
  struct Case {
    const char* what;
    std::optional<bool> feature;  // none: the status routine is not there
    const char* answer;
    std::set<uint32_t> listed;
    bool asked, statusColumn;
  };
  const Case cases[] = {
      {"no status routine", std::nullopt, "", {1, 2}, false, false},
      {"feature off", false, "", {1, 2}, false, false},
      {"feature on, I", true, "I", {1, 2}, true, true},
      {"feature on, N", true, "N", {1, 2, 3, 4}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stands.resize(2);  // the fixture's own stand-ins stay
    if (c.feature) standIn("SZALLSTATUSIS", *c.feature);
    shownLists.clear();
    questions.clear();
    answer = c.answer;
    answers = {noCriteria};
    rt::callFunction("SERT_KIMF");
    ASSERT_EQ(shownLists.size(), 1u);
    EXPECT_EQ(asSet(shownLists[0].records), c.listed);
    EXPECT_EQ(questions, c.asked ? std::vector<std::string>{"Csak a nem számlázottakat kéri ?"} : std::vector<std::string>{});
    const Value& cols = shownLists[0].columns;
    EXPECT_EQ(at(cols, sizeOf(cols)).isNumeric() && at(cols, sizeOf(cols)).asInt() == 13, c.statusColumn);
  }
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(UninvoicedFlag, OnlyThePostedFlagIsEverEditableAndOnlyInTheEditForm) {
  seedNotes();
  const int posted = headerField("SZPOSTAZ"), place = headerField("SZHELY");
  ASSERT_GT(posted, 0);
  struct Case {
    const char* what;
    Value edit;
    bool flagColumn;
  };
  const Case cases[] = {{"plain", Value(), false}, {"edit", Value(true), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shownLists.clear();
    answers = {noCriteria};
    rt::callFunction("SERT_KIMF", {c.edit});
    ASSERT_EQ(shownLists.size(), 1u);
    const Value& cols = shownLists[0].columns;
    const Value& marks = shownLists[0].marks;
    ASSERT_EQ(sizeOf(marks), sizeOf(cols)) << "a mark for every column, the appended place too";
    EXPECT_EQ(at(cols, sizeOf(cols)).asInt(), place);
    EXPECT_EQ(at(cols, 2).isNumeric() && at(cols, 2).asInt() == posted, c.flagColumn);
    for (size_t i = 1; i <= sizeOf(marks); ++i) {
      const bool editable = !(at(marks, i).isLogical() && !at(marks, i).asLogical());
      EXPECT_EQ(editable, c.flagColumn && i == 2) << "column " << i;
    }
    if (c.flagColumn) {
      EXPECT_EQ(at(at(marks, 2), 2).stringOr(""), "!");
    }
    // The totals are the value, net value and VAT columns, wherever the flag put them.
    ASSERT_EQ(sizeOf(shownLists[0].sums), 3u);
    const size_t first = c.flagColumn ? 6 : 5;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(at(shownLists[0].sums, i + 1).asArray(), at(cols, first + i).asArray()) << i;
  }
}

TEST_F(Uninvoiced, EditFormWithoutTheFlagFieldMakesNothingEditable) {
  seedNotes();
  answers = {noCriteria};
  rt::callFunction("SERT_KIMF", {Value(true)});
  ASSERT_EQ(shownLists.size(), 1u);
  const Value& marks = shownLists[0].marks;
  ASSERT_EQ(sizeOf(marks), sizeOf(shownLists[0].columns));
  for (const Value& m : marks.asArray()->items) EXPECT_TRUE(m.isLogical() && !m.asLogical());
}

TEST_F(UninvoicedReseller, CriteriaRowsFollowTheOptionalFieldsAndSwitches) {
  const int posted = headerField("SZPOSTAZ");
  standIn("SZALLSTATUSIS", true);
  answers = {};  // Esc at once
  rt::callFunction("SERT_KIMF");
  ASSERT_EQ(windows.size(), 1u);
  // Date, site, number, customer, payer, reference, value, remark, the flag, status, reseller and
  // whether there is one; the agent row only with an agent table.
  const Value& f = windows[0].fields;
  ASSERT_EQ(sizeOf(f), 12u) << sizeOf(f);
  EXPECT_EQ(rowTitles(f)[6], "Szállító;értéke");
  EXPECT_EQ(at(f, 9).asInt(), posted);
  EXPECT_EQ(rowTitles(f)[11], "Visz.eladós (I/N)");
  EXPECT_EQ(windows[0].title.stringOr(""), "Kimutatás a függő szállítókról");
  EXPECT_EQ(windows[0].width.asInt(), 27);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(shownLists.empty());
}

TEST_F(Uninvoiced, HeadingIsTheListsOwnAndEveryPassLeavesNoWorkTable) {
  seedNotes();
  const std::string shared = TableDesc(rt::publics::get("szallfej")).title();
  // First pass: nothing matches (the message, then the criteria again); second: a list.
  answers = {rowsWith({{3, Value::array({Value("X"), Value("X")})}}), noCriteria};
  std::vector<size_t> filesDuring;
  inBrowse = [&] { filesDuring.push_back(workFiles().size()); };
  rt::callFunction("SERT_KIMF");
  EXPECT_EQ(noData, 1);
  ASSERT_EQ(shownLists.size(), 1u);
  EXPECT_EQ(shownLists[0].title, "Kimutatás a függő szállítókról (2)");
  EXPECT_EQ(shownLists[0].sharedTitle, shared);
  EXPECT_EQ(windows.size(), 3u);
  ASSERT_EQ(filesDuring.size(), 1u);
  EXPECT_GT(filesDuring[0], 0u);
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(TableDesc(rt::publics::get("szallfej")).title(), shared);
}

// ---------------------------------------------------------------- the item-level report

TEST_F(Uninvoiced, ItemReportListsLinesWithTheirTotalsAndTheStatusOnlyWhenAsked) {
  seedNotes();
  struct Case {
    const char* what;
    std::optional<bool> feature;
    const char* answer;
    std::set<uint32_t> listed;
  };
  const Case cases[] = {
      {"without the feature every line", std::nullopt, "", {1, 2, 3, 4, 5}},
      {"I: lines of notes not invoiced", true, "I", {1, 2, 3}},
      {"N: every line", true, "N", {1, 2, 3, 4, 5}},
  };
  browsedTable = "szalltet";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stands.resize(2);
    if (c.feature) standIn("SZALLSTATUSIS", *c.feature);
    shownLists.clear();
    answer = c.answer;
    answers = {noCriteria};
    rt::callFunction("SERT_KIM");
    ASSERT_EQ(shownLists.size(), 1u);
    EXPECT_EQ(asSet(shownLists[0].records), c.listed);
    const Value& cols = shownLists[0].columns;
    EXPECT_EQ(sizeOf(cols), c.feature ? 10u : 9u);
    // Quantity and forint value are the totals.
    ASSERT_EQ(sizeOf(shownLists[0].sums), 2u);
    EXPECT_EQ(at(shownLists[0].sums, 1).asArray(), at(cols, 7).asArray());
    EXPECT_EQ(at(shownLists[0].sums, 2).asArray(), at(cols, 9).asArray());
    EXPECT_EQ(sizeOf(shownLists[0].marks), sizeOf(cols));
  }
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(Uninvoiced, ItemReportWithThePayerMarkerShowsNetPriceAndPayerButEditsNothing) {
  seedNotes();
  std::ofstream(data_ / "SZALLFIZ.TXT") << "";
  browsedTable = "szalltet";
  answers = {noCriteria};
  rt::callFunction("SERT_KIM");
  ASSERT_EQ(shownLists.size(), 1u);
  const Value& cols = shownLists[0].columns;
  ASSERT_EQ(sizeOf(cols), 11u);
  EXPECT_EQ(at(cols, 8).asInt(), 5);
  const Value& marks = shownLists[0].marks;
  ASSERT_EQ(sizeOf(marks), sizeOf(cols));
  for (const Value& m : marks.asArray()->items) EXPECT_TRUE(m.isLogical() && !m.asLogical());
}

TEST_F(Uninvoiced, ReturnRowSaysIForACreditNotesLines) {
  seedNotes();
  standIn("FOLITPEK", true);
  Value rowBlock;
  inCriteria = [&] {
    const Value& f = windows.back().fields;
    for (const Value& r : f.asArray()->items)
      if (r.isArray() && at(r, 1).stringOr("") == "Visszáru") rowBlock = at(r, 2);
  };
  answers = {};
  rt::callFunction("SERT_KIM");
  ASSERT_TRUE(rowBlock.isBlock());
  ASSERT_TRUE(DBSELECT(rt::publics::get("szalltet"), Value(false), Value(1)));
  table::WorkArea* lines = table::workAreas().currentArea();
  std::vector<std::string> got;
  for (lines->goTop(); !lines->eof(); lines->skip(1)) got.push_back(rt::evalBlock(rowBlock).stringOr("?"));
  EXPECT_EQ(got, (std::vector<std::string>{"N", "N", "N", "N", "I"}));
}

// ---------------------------------------------------------------- the small functions

TEST_F(Uninvoiced, PartnerNameReplacesOnlyTheCodeItRead) {
  seedNotes();
  struct Case {
    std::string text, word, expected;
  };
  const Case cases[] = {
      {" Vevőkód: 12 Szállító dátuma: 2012.12.01", "Vevőkód", " Vevőkód: Tizenkettő Kft Szállító dátuma: 2012.12.01"},
      {" Fizető cég kódja: 3", "Fizető", " Fizető cég kódja: Három Bt"},
      {" Vevőkód:  Megjegyzés: x", "Vevőkód", " Vevőkód:  Megjegyzés: x"},       // no digit follows
      {" Vevőkód: 0", "Vevőkód", " Vevőkód: 0"},                                   // no partner code
      {" Vevőkód: 77 (2012)", "Vevőkód", " Vevőkód: 77 (2012)"},                   // no such partner
  };
  for (const Case& c : cases) {
    const size_t pos = rt::at(c.word, c.text);
    EXPECT_EQ(rt::callFunction("PARTFELD", {Value(c.text), Value(static_cast<int>(pos))}).stringOr(""), c.expected) << c.text;
  }
}

TEST_F(UninvoicedReseller, ResellerNameAndColumnFunctions) {
  seedNotes();
  const int reseller = headerField("VISZELADO");
  ASSERT_GT(reseller, 0);
  ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
  table::WorkArea* head = table::workAreas().currentArea();
  head->goTop();  // S1
  ASSERT_TRUE(head->rlock());
  head->fieldPut(reseller, Value(3));
  head->commit();
  head->dbrunlock(0);
  const int headArea = head->number();
  // The header itself current.
  EXPECT_EQ(evaluations::VISZELADVAN(Value(), reseller), "I");
  head->skip(1);
  EXPECT_EQ(evaluations::VISZELADVAN(Value(), reseller), "N");
  // A line current: the header through the line's number.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szalltet"), Value(false), Value(1)));
  table::WorkArea* lines = table::workAreas().currentArea();
  std::vector<std::string> flags, payers;
  for (lines->goTop(); !lines->eof(); lines->skip(1)) {
    flags.push_back(evaluations::VISZELADVAN(Value(headArea), reseller));
    payers.push_back(evaluations::SZOLGIGVNEV(6));
  }
  EXPECT_EQ(flags, (std::vector<std::string>{"I", "I", "N", "N", "N"}));
  EXPECT_EQ(payers, (std::vector<std::string>{"Tizenkettő Kft", "Tizenkettő Kft", "Három Bt", "Tizenkettő Kft", "Három Bt"}));

  const Value invoiceColumn = Value::array({rt::publics::get("szlafej"), Value(1), Value(2)});
  const Value turned = evaluations::SZSPCONV(invoiceColumn);
  EXPECT_EQ(TableDesc(at(turned, 1)).file(), TableDesc(rt::publics::get("szallfej")).file());
  EXPECT_EQ(at(turned, 3).asInt(), 2);
  EXPECT_EQ(rt::upper(TableDesc(at(invoiceColumn, 1)).file()), "SZLAFEJ");  // the argument stays
  const Value other = Value::array({rt::publics::get("partner"), Value(5), Value(3)});
  EXPECT_EQ(evaluations::SZSPCONV(other).asArray(), other.asArray());
  EXPECT_EQ(evaluations::SZSPCONV(Value(4)).asInt(), 4);
}

}  // namespace
}  // namespace vab::testing
