// Advance invoices and credited documents over a small invoice table: the reference-field check
// with its pick list and messages, what makes an advance invoice, the advance a header deducts,
// and the marks of corrected and credited invoices.
#include "ui/lookup/advance_checks.h"

#include <gtest/gtest.h>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "ui/lookup/lookup_stands.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/entry_form_support.h"
#include "ui/form/entry_state.h"

namespace vab::lookup::advance_checks_test {

using rt::Value;
using testing::entry_form::FakeGet;
using vab::testing::ix;
using vab::testing::openSpec;

class AdvanceChecks : public vab::testing::DataDirTest {
 protected:
  AdvanceChecks() : DataDirTest("advance", "I", [](int) {}) {}
  void resetState() override { form::entry_state_detail::reset(); }
  void SetUp() override {
    DataDirTest::SetUp();
    gui::test::app();
    win = gui::Window::createDialog("header", {0, 0}, {640, 400});
    stand("ELOLEGKOD", [](rt::Args a) { return Value(std::string(rt::rtrim(a[1].stringOr(""))) == "ELO"); });
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
    stand("ELOSZOSSZ", [](rt::Args a) { return Value::number(a[1].stringOr("").starts_with("E:E1") ? 1000 : 0); });
    stand("WORKGEN", [this](rt::Args a) -> Value {
      table::WorkArea* src = table::workAreas().currentArea();
      const int srcArea = table::workAreas().current();
      std::vector<uint32_t> recs;
      for (; !src->eof() && rt::evalBlock(a[2], {}).logicalOr(false); src->skip())
        if (rt::evalBlock(a[3], {}).logicalOr(false)) recs.push_back(src->recNo());
      offered.clear();
      for (uint32_t r : recs) {
        src->goTo(r);
        offered.push_back(std::string(rt::rtrim(src->fieldGet(1).stringOr(""))));
      }
      if (recs.empty()) return {};
      const std::string file = root_ + "/WD" + a[1].stringOr("") + ".DBF";
      table::createTable(file, {{"REKSZAM", 'N', 10, 0}});
      const int w = table::workAreas().use(openSpec(file, "WORK"));
      for (uint32_t r : recs) {
        table::workAreas().area(w)->append();
        table::workAreas().area(w)->fieldPut(1, Value::number(r));
      }
      table::workAreas().select(srcArea);
      return Value(w);
    });
    stand("WORKDEL", [this](rt::Args a) {
      ++workDeleted;
      table::workAreas().close(static_cast<int>(a[2].asInt()));
      return Value();
    });
    stand("KODBROWSE", [this](rt::Args) { return pick; });

    std::vector<table::FieldDef> f{{"SZSZAM", 'C', 10, 0}};
    for (int i = 2; i <= 18; ++i) f.push_back({"F" + std::to_string(i), 'C', i == 5 ? 4 : i == 7 ? 20 : i == 17 ? 30 : 1, 0});
    f[4].type = 'N';  // VEVOKOD is numeric in the dictionary
    f.push_back({"VRENDSZAM", 'C', 20, 0});
    table::createTable(root_ + "/SZLAFEJ.DBF", f);
    rt::publics::set("szlafej", makeDescriptor(TableHead{"SZLAFEJ", "Számlák", false, {}}, {}, {},
                                               {ix("SZFEJ1", "SZSZAM"), ix("SZFEJ2", "F2"), ix("SZFEJ3", "F5")}));
    table::createTable(root_ + "/SZLATET.DBF", {{"SZAM", 'C', 10, 0}, {"T", 'N', 3, 0}, {"CIKK", 'C', 6, 0},
                                                {"MENNY", 'N', 10, 2}, {"AR", 'N', 10, 2}});
    rt::publics::set("szlatet", makeDescriptor(TableHead{"SZLATET", "Tételek", false, {}}, {}, {}, {ix("SZTET1", "SZAM")}));
    struct H {
      const char* number;
      double customer;
      const char* ref;
      const char* corrects;
      const char* article;
      double price;
    } heads[] = {{"E1", 1, "", "", "ELO", 1000},         {"E2", 1, "Felhasznált", "", "ELO", 500},
                 {"N1", 1, "", "", "ALMA", 10},           {"M1", 1, "E:E1", "", "ELO", -1000},
                 {"S1", 1, "", "S:N1", "ALMA", -10},      {"E3", 2, "", "", "ELO", 700},
                 {"N4", 4, "Sajat", "", "ALMA", 5},      {"H4", 4, "", "N4 sz. számla helyesbítése", "ALMA", 1},
                 {"N5", 5, "", "", "ALMA", 5},            {"S2", 2, "", "S:E3", "ALMA", -700}};
    const int h = table::workAreas().use(openSpec(root_ + "/SZLAFEJ.DBF", "FILLH"));
    const int t = table::workAreas().use(openSpec(root_ + "/SZLATET.DBF", "FILLT"));
    for (const auto& r : heads) {
      auto* wa = table::workAreas().area(h);
      wa->append();
      wa->fieldPut(1, Value(r.number));
      wa->fieldPut(5, Value::number(r.customer));
      wa->fieldPut(7, Value(r.ref));
      wa->fieldPut(17, Value(r.corrects));
      wa->fieldPut(19, Value(r.ref));
      auto* tl = table::workAreas().area(t);
      tl->append();
      tl->fieldPut(1, Value(r.number));
      tl->fieldPut(3, Value(r.article));
      tl->fieldPut(4, Value(1));
      tl->fieldPut(5, Value::number(r.price));
    }
    table::workAreas().close(h);
    table::workAreas().close(t);
  }
  void TearDown() override {
    if (win) win->destroy();
    DataDirTest::TearDown();
  }
  // The reference field of a header being entered for `customer`, holding `text`.
  std::shared_ptr<FakeGet> reference(double customer, const std::string& text, rt::PrivateScope& scope) {
    auto f = vab::testing::activeField(*win, Value(rt::padr(text, 20)));
    f->setMember("changed", Value(true));
    f->setMember("subscript", Value::array({Value(7)}));
    form::SETAGETLIST(Value::array({Value(rt::ObjectPtr(f))}));
    std::vector<Value> aGet(7);
    aGet[4] = Value::number(customer);
    aGet[6] = Value(rt::padr(text, 20));
    scope.declare("aGet", Value::array(aGet));
    return f;
  }
  // The header of invoice `number`, current.
  table::WorkArea* header(const std::string& number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    EXPECT_TRUE(wa->seek(Value(rt::padr(number, 10)), false));
    return wa;
  }

  std::shared_ptr<gui::Window> win;
  vab::testing::StandIns stand;
  std::vector<std::string> boxes, offered;
  Value pick = Value::array({Value("E1        ")});
  int workDeleted = 0;
};

TEST_F(AdvanceChecks, PickListOffersTheCustomersAdvanceInvoices) {
  rt::PrivateScope scope;
  auto f = reference(1, "E:", scope);
  EXPECT_TRUE(ELOLEGELL());
  EXPECT_EQ(offered, (std::vector<std::string>{"E1"}));
  EXPECT_EQ(f->typed.stringOr(""), rt::padr("E:E1", 20));
  EXPECT_EQ(workDeleted, 1);
  // Left without a choice: refused, the work table gone all the same.
  pick = Value::array();
  reference(1, "E:", scope);
  EXPECT_FALSE(ELOLEGELL());
  EXPECT_EQ(workDeleted, 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AdvanceChecks, ReferenceMessages) {
  struct Case {
    double customer;
    const char* text;
    bool ok;
    const char* box;
  } cases[] = {{5, "E:", false, "Az adott vásárlónak nincs előleg számlája"},
               {9, "E:", false, "Az adott vásárlónak nincs előleg számlája"},
               {1, "E:E3", false, "A számlaszám nem a hivatkozott ügyfél előlegszámlája !"},
               {1, "E:N1", false, "A számlaszám nem a hivatkozott ügyfél előlegszámlája !"},
               {1, "E:ZZ", false, "A hivatkozott számlaszám nem található !"},
               {1, "E:E1", true, ""},
               {2, "E:E3", true, ""},
               {1, "Szerződés", true, ""}};
  for (const auto& c : cases) {
    rt::PrivateScope scope;
    boxes.clear();
    reference(c.customer, c.text, scope);
    EXPECT_EQ(ELOLEGELL(), c.ok) << c.customer << c.text;
    EXPECT_EQ(boxes.empty() ? "" : boxes.back(), c.box) << c.customer << c.text;
  }
  EXPECT_EQ(workDeleted, 0);  // no work table came back
}

TEST_F(AdvanceChecks, AdvanceInvoicesAndTheirDeduction) {
  EXPECT_TRUE((header("E1"), ELOSZLA()));
  EXPECT_FALSE((header("M1"), ELOSZLA()));  // a -1000 advance line deducts, it is no advance
  EXPECT_FALSE((header("N1"), ELOSZLA()));
  const int here = table::workAreas().current();
  header("M1");
  EXPECT_EQ(ELOSZKERES(), 1000);
  header("N1");
  EXPECT_EQ(ELOSZKERES(), 0);
  EXPECT_EQ(table::workAreas().current(), here);
}

TEST_F(AdvanceChecks, CreditedAndCorrectedMarks) {
  struct Case {
    const char* number;
    double customer;
    bool credited;
    std::string mark;
  } cases[] = {{"N1", 1, true, rt::padr("! Jóváírt !", 20)},
               {"N4", 4, true, rt::padr("! Helyesb.!", 20)},
               {"N5", 5, false, std::string(20, ' ')},
               {"E3", 2, true, rt::padr("! Jóváírt !", 20)},
               {"N1", 9, false, std::string(20, ' ')}};  // another customer's documents are no credit
  for (const auto& c : cases) {
    table::WorkArea* wa = header(c.number);
    const uint32_t rec = wa->recNo();
    Value mark;
    EXPECT_EQ(JOVAIRT(Value(rt::padr(c.number, 10)), Value::number(c.customer), &mark), c.credited) << c.number;
    EXPECT_EQ(mark.stringOr("?"), c.mark) << c.number;
    EXPECT_EQ(wa->recNo(), rec);
    EXPECT_EQ(wa->order(), 1);
  }
}

}  // namespace vab::lookup::advance_checks_test
