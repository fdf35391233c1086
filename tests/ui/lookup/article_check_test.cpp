// The article code check of document lines over a small article table: unchanged fields left
// with the arrows, a barcode in place of the code (from the article or the barcode table), a code
// that is also another article's barcode, numeric and short barcodes, the supplier list, the
// running total on a "%" line and the VAT code for a foreign partner.
#include "ui/lookup/article_check.h"

#include <gtest/gtest.h>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "ui/lookup/lookup_stands.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "ui/entry_form_support.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/switches.h"

namespace vab::lookup::article_check_test {

using rt::Value;
using testing::entry_form::FakeGet;
using vab::testing::ix;
using vab::testing::openSpec;

class ArticleCheck : public vab::testing::DataDirTest {
 protected:
  ArticleCheck() : DataDirTest("artcheck", "I", [](int) {}) {}
  void resetState() override {
    article_check_detail::reset();
    form::entry_state_detail::reset();
    switches_detail::reset();
  }
  void SetUp() override {
    DataDirTest::SetUp();
    gui::test::app();
    win = gui::Window::createDialog("lines", {0, 0}, {640, 400});
    for (const char* f : {"GET_ERROR", "RMESSAGEBOX"})
      stand(f, [this, f](rt::Args) {
        messages.push_back(f);
        return Value();
      });
    makeArticles('C');
    rt::publics::set("lVonalkod", Value(true));
    rt::publics::set("cVonKodPic", Value(std::string(13, 'X')));
    rt::publics::set("A_KULCS", Value(std::string(6, ' ')));
    rt::publics::set("lVanEan", Value(false));
    // The line being entered.
    table::createTable(root_ + "/SZLATET.DBF", {{"SZAM", 'C', 8, 0}, {"TETEL", 'N', 3, 0}, {"CIKK", 'C', 6, 0},
                                                {"MENNY", 'N', 10, 2}, {"AR", 'N', 10, 2}, {"SZALL", 'C', 6, 0}});
    line = table::workAreas().use(openSpec(root_ + "/SZLATET.DBF", "SZLATET"));
    table::workAreas().area(line)->append();
  }
  void TearDown() override {
    if (win) win->destroy();
    DataDirTest::TearDown();
  }
  void makeArticles(char barcodeType) {
    std::vector<table::FieldDef> f{{"ASZAM", 'C', 6, 0}, {"ANEV", 'C', 20, 0}};
    for (int i = 3; i <= 5; ++i) f.push_back({"F" + std::to_string(i), 'C', 2, 0});
    f.push_back({"AAFA", 'C', 2, 0});
    f.push_back({"AVONALKOD", barcodeType, 13, 0});
    table::createTable(root_ + "/AGTOR.DBF", f);
    rt::publics::set("agtor", makeDescriptor(TableHead{"AGTOR", "Árutörzs", false, {}}, {}, {},
                                             {ix("AGTOR_SZ", "ASZAM"), ix("AGTOR_NV", "UPPER(ANEV)"), ix("AGTOR_VK", "AVONALKOD")}));
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    struct A {
      const char* code;
      const char* name;
      const char* barcode;
    } rows[] = {{"A1", "Alma", "5990000000012"}, {"B1", "Bab", "A1"}, {"123", "Dió", "777"}, {"C1", "Cékla", "123"}};
    table::WorkArea* wa = table::workAreas().currentArea();
    for (const auto& r : rows) {
      wa->append();
      wa->fieldPut(1, Value(r.code));
      wa->fieldPut(2, Value(r.name));
      wa->fieldPut(6, Value("27"));
      wa->fieldPut(7, barcodeType == 'N' ? Value::number(rt::val(r.barcode).value) : Value(r.barcode));
      wa->unlockAll();
    }
    wa->commit();
    DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  }
  // The active article field holding `text`, changed or not, left with `key`.
  std::shared_ptr<FakeGet> field(const std::string& text, bool changed, int key = 13) {
    auto f = vab::testing::activeField(*win, Value(text));
    f->setMember("cOriginal", Value(changed ? "" : text));
    f->setMember("Changed", Value(changed));
    form::SETGETLASTKEY(Value(key));
    table::workAreas().select(line);
    return f;
  }
  bool check(std::vector<Value> a) {
    a.insert(a.begin(), rt::publics::get("agtor"));
    return AGKODELL(rt::Args{std::span<Value>(a)});
  }
  std::string shown(const std::shared_ptr<FakeGet>& f) {
    auto l = f->cargo.isObject() ? std::dynamic_pointer_cast<gui::Static>(f->cargo.asObject()) : nullptr;
    return l ? std::string(rt::rtrim(l->caption())) : "<none>";
  }

  std::shared_ptr<gui::Window> win;
  vab::testing::StandIns stand;
  std::vector<std::string> messages;
  int line = 0;
};

TEST_F(ArticleCheck, UnchangedFieldLeftWithTheArrowsIsNotLookedUp) {
  for (int key : {65574, 65576, 65570}) {
    field("ZZ    ", false, key);
    EXPECT_TRUE(check({Value()})) << key;
  }
  EXPECT_TRUE(messages.empty());
  field("ZZ    ", true, 13);
  EXPECT_FALSE(check({Value()}));
  EXPECT_EQ(messages, (std::vector<std::string>{"RMESSAGEBOX", "GET_ERROR"}));  // barcode not found, then the code
  EXPECT_EQ(table::workAreas().current(), line);
}

// A code that is neither an article's code nor a known barcode is refused, whatever form the
// empty article key has: never the first article in its place.
TEST_F(ArticleCheck, AnUnknownCodeAndBarcodeIsRefusedNotTakenForTheFirstArticle) {
  for (const Value& emptyKey : {Value(std::string(6, ' ')), Value(""), Value(false)}) {
    SCOPED_TRACE(rt::debugString(emptyKey));
    rt::publics::set("A_KULCS", emptyKey);
    article_check_detail::reset();  // each a first try, not the refused code confirmed again
    messages.clear();
    auto f = field("NINCS1", true);
    EXPECT_FALSE(check({Value(), Value(), Value(), Value(true)}));
    EXPECT_EQ(messages, (std::vector<std::string>{"RMESSAGEBOX", "GET_ERROR"}));
    EXPECT_EQ(shown(f), "<none>");
    EXPECT_EQ(table::workAreas().current(), line);
  }
  // Numeric barcodes: a text without digits reads as 0, the barcode of an article that has none.
  table::workAreas().closeAll();
  makeArticles('N');
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* art = table::workAreas().currentArea();
  art->append();
  art->fieldPut(1, Value("E1"));
  art->fieldPut(2, Value("Eper"));
  art->unlockAll();
  art->commit();
  DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  line = table::workAreas().use(openSpec(root_ + "/SZLATET.DBF", "SZLATET"));
  rt::publics::set("cVonKodPic", Value(std::string(13, '9')));
  rt::publics::set("A_KULCS", Value(std::string(6, ' ')));
  article_check_detail::reset();
  EXPECT_EQ(VKKERES(Value("NINCS1")).stringOr("?"), std::string(6, ' '));
  auto f = field("NINCS1", true);
  EXPECT_FALSE(check({Value(), Value(), Value(), Value(true)}));
  EXPECT_EQ(f->typed.stringOr(""), "NINCS1");
}

TEST_F(ArticleCheck, BarcodeBecomesTheCodeAndACodeWinsOverABarcode) {
  auto f = field("5990000000012", true);
  EXPECT_TRUE(check({Value(), Value(), Value(), Value(true)}));
  EXPECT_EQ(f->typed.stringOr(""), "A1    ");
  EXPECT_EQ(shown(f), "Alma");
  // "A1" is B1's barcode as well: the code is taken first.
  f = field("A1    ", true);
  EXPECT_TRUE(check({Value(), Value(), Value(), Value(true)}));
  EXPECT_EQ(shown(f), "Alma");
  // A short character barcode is padded to the field's width.
  f = field("777", true);
  EXPECT_TRUE(check({Value(), Value(), Value(), Value(true)}));
  EXPECT_EQ(f->typed.stringOr(""), "123   ");
  EXPECT_TRUE(messages.empty());
}

// The price chosen for a typed code goes into the form's values while a line form edits the
// line (the form holds its record and writes it), else into the line itself.
TEST_F(ArticleCheck, ThePriceOfATypedCodeGoesIntoTheLineFormsValues) {
  std::vector<Value> intoForm;
  stand("ARVALASZT", [&](rt::Args a) {
    intoForm.push_back(a[4]);
    return Value();
  });
  field("A1    ", true);
  EXPECT_TRUE(check({Value(), Value(1)}));
  {
    rt::PrivateScope form;
    form.declare("aGet", Value::array({}));
    field("A1    ", true);
    EXPECT_TRUE(check({Value(), Value(1)}));
  }
  ASSERT_EQ(intoForm.size(), 2u);
  EXPECT_TRUE(intoForm[0].isNil());
  EXPECT_TRUE(intoForm[1].logicalOr(false));
}

TEST_F(ArticleCheck, NumericBarcodesAndTheBarcodeTable) {
  table::workAreas().closeAll();
  makeArticles('N');
  line = table::workAreas().use(openSpec(root_ + "/SZLATET.DBF", "SZLATET"));
  rt::publics::set("cVonKodPic", Value(std::string(13, '9')));
  EXPECT_EQ(VKKERES(Value("5990000000012")).stringOr(""), "A1    ");
  // With the barcode table the barcode's quantity is kept.
  table::createTable(root_ + "/EAN.DBF", {{"ARUKOD", 'C', 6, 0}, {"EANKOD", 'N', 13, 0}, {"MENNY", 'N', 6, 0}});
  rt::publics::set("ean", makeDescriptor(TableHead{"EAN", "Vonalkódok", false, {}}, {}, {},
                                         {ix("EAARUKOD", "ARUKOD"), ix("EAEANKOD", "EANKOD")}));
  rt::publics::set("lVanEan", Value(true));
  ASSERT_TRUE(DBSELECT(rt::publics::get("ean"), Value(false), Value(1)));
  table::WorkArea* ean = table::workAreas().currentArea();
  ean->append();
  ean->fieldPut(1, Value("C1"));
  ean->fieldPut(2, Value::number(4000000000017));
  ean->fieldPut(3, Value(6));
  ean->commit();
  table::workAreas().select(line);
  EXPECT_EQ(VKKERES(Value("4000000000017")).stringOr(""), "C1    ");
  EXPECT_EQ(rt::publics::get("nVKodSzorz").numberOr(0), 6);
  EXPECT_EQ(table::workAreas().current(), line);
}

TEST_F(ArticleCheck, SuppliersPercentLineAndForeignVat) {
  table::createTable(root_ + "/BSZTET.DBF", {{"BSZAM", 'C', 6, 0}, {"T", 'N', 3, 0}, {"CIKK", 'C', 6, 0}});
  rt::publics::set("bsztet", makeDescriptor(TableHead{"BSZTET", "Tételek", false, {}}, {}, {},
                                            {ix("BSZTET1", "BSZAM"), ix("BSZTET2", "CIKK")}));
  EXPECT_EQ(rt::debugString(SZALLGYUJT(Value("A1    "))), rt::debugString(Value::array({Value(0)})));
  // A "%" line takes the document's running total as its unit price.
  auto price = gui::makeControl<FakeGet>(win->drawingArea(), gui::Point{10, 40}, gui::Size{80, 20});
  price->setMember("subscript", Value::array({Value(5)}));
  price->typed = Value::number(0);
  form::SETAGETLIST(Value::array({Value(rt::ObjectPtr(price))}));
  table::workAreas().area(line)->fieldPut(3, Value("%"));
  rt::PrivateScope scope;
  scope.declare("OsszFt", Value::number(1234));
  field("A1    ", true);
  EXPECT_TRUE(check({Value(), Value(), Value(6), Value(true)}));
  EXPECT_EQ(price->typed.numberOr(0), 1234);
  // The article's VAT code, or " 0" for a foreign partner when the table has no export code.
  DBSELECT(rt::publics::get("agtor"), Value(false), Value(1));
  table::workAreas().currentArea()->goTop();
  EXPECT_EQ(AFAKERES(Value(6), Value(true)).stringOr(""), "27");
  EXPECT_EQ(AFAKERES(Value(6), Value(false)).stringOr(""), " 0");
}

}  // namespace vab::lookup::article_check_test
