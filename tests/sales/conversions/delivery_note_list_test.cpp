// The delivery-note list: marking, marking all, and the list over the notes not invoiced.
#include <gtest/gtest.h>

#include "platform/rt/macro.h"
#include "platform/rt/task.h"
#include "print/lists/work_tables.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/delivery_note_list.h"

namespace vab::testing {
namespace {

using rt::Value;

Value no(const char* n) { return Value(rt::padr(n, 10)); }

class DeliveryList : public ConversionTest {
 protected:
  void SetUp() override {
    open("notelist");
    sales::delivery_list_detail::reset();
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("H")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Másik Kft.")}, {"PORSZ", Value("H")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"AAFA", Value("27")}}});
    // 1-3 payer 1 (3 with a 5 % header discount), 4 payer 2, 5 invoiced, 6 payer 1 other mode.
    note("SZ1", 1, 1, "AT", 0, 0);
    note("SZ2", 1, 1, "AT", 0, 0);
    note("SZ3", 1, 1, "AT", 0, 5);
    note("SZ4", 2, 2, "AT", 0, 0);
    note("SZ5", 1, 1, "AT", 9, 0);
    note("SZ6", 1, 1, "KP", 0, 0);
    note("SZ7", 2, 1, "AT", 8, 0);
    for (const char* n : {"SZ1", "SZ2", "SZ4"})
      seedTable("szalltet", std::vector<Row>{{{"SZAMLSZM", no(n)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value(1)},
                                              {"ELEGYSAR", Value(100)}}});
  }
  void note(const char* n, int customer, int payer, const char* mode, int status, double discount) {
    seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", no(n)}, {"VEVOKOD", Value(customer)}, {"FIZETOKOD", Value(payer)},
                                            {"FIZETMOD", Value(mode)}, {"LKESZ", Value(status)}, {"SZFENG", Value(discount, 1)}}});
  }
  void mark(uint32_t rec, const char* m) {
    standOn("szallfej", rec);
    sales::VALASZT(marked, m);
  }
  std::vector<std::string> numbers() {
    std::vector<std::string> out;
    for (const Value& e : marked.asArray()->items) out.push_back(std::string(rt::rtrim(e.asArray()->items[0].stringOr(""))));
    return out;
  }
  Value marked = Value::array();
  NamedStandIn help_{"HELPCOLLECT", [](rt::Args) { return Value(); }};
};

TEST_F(DeliveryList, MarkingComparesWithTheFirstMarkedNote) {
  struct Step {
    uint32_t rec;
    const char* mark;
    std::vector<std::string> after;
    const char* message;  // nullptr: none
  } steps[] = {
      {1, "-", {}, nullptr},  // "-" on an empty list does nothing
      {1, "+", {"SZ1"}, nullptr},
      {1, "+", {"SZ1"}, nullptr},  // twice: once
      {4, "+", {"SZ1"}, "A szállítókon szereplő partner kódok nem egyeznek,|nem vonhatók össze !"},
      {6, "+", {"SZ1"}, "A szállítók fizetési módja nem egyezik,|nem vonhatók össze !"},
      {3, "+", {"SZ1"}, "A szállítók fej árengedménye nem egyezik,|nem vonhatók össze !"},
      {5, "+", {"SZ1"}, "Korábban már leszámlázott szállító !"},
      {2, "+", {"SZ1", "SZ2"}, nullptr},
      {1, "-", {"", "SZ2"}, nullptr},  // blanked, kept in place
      {2, "-", {}, nullptr},           // none left: the list empties
      {4, "+", {"SZ4"}, nullptr},      // new reference values
  };
  for (const auto& s : steps) {
    boxes.clear();
    mark(s.rec, s.mark);
    EXPECT_EQ(numbers(), s.after) << s.rec << s.mark;
    if (s.message) EXPECT_EQ(boxes, std::vector<std::string>{s.message}) << s.rec;
    else EXPECT_TRUE(boxes.empty()) << s.rec << " " << (boxes.empty() ? "" : boxes[0]);
  }
  standOn("szallfej", 4);
  EXPECT_TRUE(sales::KIVAL(marked));
  standOn("szallfej", 1);
  EXPECT_FALSE(sales::KIVAL(marked));
}

TEST_F(DeliveryList, MarkAllKeepsTheChecksAndNamesWhatItSkips) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
  table::WorkArea* notes = table::workAreas().currentArea();
  notes->goTop();
  Value name("WTEST");
  const Value work = WORKGEN(name, Value(rt::macroBlock("{||!Eof()}")), Value(rt::macroBlock("{||FieldGet(13)<8}")));
  ASSERT_TRUE(work.isNumeric());
  table::WorkArea* t = table::workAreas().area(static_cast<int>(work.asNumber()));
  t->goTo(2);
  notes->goTo(6);
  table::workAreas().select(notes->alias().empty() ? 0 : table::workAreas().areaOf(notes->alias()));
  sales::SZMINDJELOL(marked, "+", work);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"SZ1", "SZ2"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("SZ3, SZ4, SZ6"), std::string::npos) << boxes[0];
  EXPECT_EQ(notes->recNo(), 6u);
  EXPECT_EQ(t->recNo(), 2u);
  // A single "+" after it is compared with the values F7 set.
  boxes.clear();
  mark(4, "+");
  EXPECT_EQ(boxes.size(), 1u);
  sales::SZMINDJELOL(marked, "-", work);
  EXPECT_TRUE(marked.asArray()->items.empty());
  WORKDEL(name, work);
}

TEST_F(DeliveryList, TwoNotesOfOnePayerMarkedAndInvoicedFromTheList) {
  int prompts = 0;
  NamedStandIn read("READMODALR", [&](rt::Args) { return Value(prompts++ == 0 ? 3 : 27); });
  std::vector<Value> browse;
  std::vector<int> shown;
  NamedStandIn kb("KODBROWSE", [&](rt::Args a) {
    for (size_t i = 1; i <= a.count(); ++i) browse.push_back(a[i]);
    table::WorkArea* t = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    table::WorkArea* n = table::workAreas().area(table::workAreas().areaOf("SZALLFEJ"));
    for (t->goTop(); !t->eof(); t->skip()) shown.push_back(static_cast<int>(t->fieldGet(1).numberOr(0)));
    auto press = [](int key) { rt::evalBlock(rt::callFunction("SETKEY_R", {Value(key)})); };
    for (uint32_t r : {1u, 2u}) {
      n->goTo(r);
      press('+');
    }
    n->goTo(4);
    press('+');  // another payer's note
    n->goTo(1);
    answers = {"I", "N", "N"};
    press(-4);  // F5
    return Value::array();
  });
  sales::SZALLLST1();
  ASSERT_EQ(browse.size(), 14u);
  EXPECT_EQ(browse[3].asArray()->items.size(), 11u);
  const std::string help = browse[2].asArray()->items[1].stringOr("");
  EXPECT_NE(help.find(",+/-:Kijelöl,F5:"), std::string::npos) << help;
  EXPECT_EQ(help.find("F7"), std::string::npos);
  // The open notes sorted by payer.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 6, 4}));
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "A szállítókon szereplő partner kódok nem egyeznek,|nem vonhatók össze !"), boxes.end());
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "A szállító számlázható ?"), boxes.end());
  const auto heads = records("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(std::string(rt::rtrim(heads[0][16].stringOr(""))), "SZ1,SZ2 száll.");
  EXPECT_EQ(records("szlatet").size(), 2u);
  EXPECT_EQ(records("szallfej")[0][12].numberOr(0), 9);
  EXPECT_EQ(records("szallfej")[1][12].numberOr(0), 9);
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value('+')}).isNil());
}

TEST_F(DeliveryList, APartnerListsItsNotesFromItsFirstCustomerNoteAndOffersMarkAll) {
  NamedStandIn read("READMODALR", [](rt::Args) { return Value(3); });
  NamedStandIn getgen("GETGEN", [](rt::Args a) {
    std::vector<Value> typed{Value(2)};  // the partner typed: 2
    rt::evalBlock(a[8], std::span<Value>(typed));
    return Value();
  });
  std::vector<int> shown;
  std::string help;
  NamedStandIn kb("KODBROWSE", [&](rt::Args a) {
    help = a[3].asArray()->items[1].stringOr("");
    table::WorkArea* t = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    for (t->goTop(); !t->eof(); t->skip()) shown.push_back(static_cast<int>(t->fieldGet(1).numberOr(0)));
    return Value::array();
  });
  sales::SZALLLST1();
  // From the first note whose customer is 2 on, the notes payer 2 pays; SZ7 (status 8) never.
  EXPECT_EQ(shown, (std::vector<int>{4}));
  EXPECT_NE(help.find(",F7:Mindet kijelöl,F9:Mindet visszavon"), std::string::npos) << help;
}

TEST_F(DeliveryList, EscAtThePromptShowsNoList) {
  NamedStandIn read("READMODALR", [](rt::Args) { return Value(27); });
  bool browsed = false;
  NamedStandIn kb("KODBROWSE", [&](rt::Args) { browsed = true; return Value::array(); });
  sales::SZALLLST1();
  EXPECT_FALSE(browsed);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
}

}  // namespace
}  // namespace vab::testing
