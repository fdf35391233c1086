// The line editor's set-up: forints or currency, the VAT question for a foreign payer, the rate
// of a delivery note from the exchange-rate table (and the message when the currency has none),
// a corrective invoice, the running totals and the lines as opened, stock left as it stands
// while a document is modified, and everything taken over given back on leaving.
#include "sales/lines/editor_setup.h"

#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "platform/rt/registry.h"
#include "sales/helpers/work_files.h"
#include "sales/invoices/invoice_fixture.h"
#include "stock/posting/line_posting.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using sales::lines::LineEditor;
using sales::lines::LineEditorArgs;

class EditorSetupTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(3)}, {"PNEV", Value("Magyar Bt.")}, {"PORSZ", Value("HUN")}}});
    seedTable("deviza", std::vector<Fields>{{{"DEVKOD", Value("EUR")}, {"DEVEGYS", Value(1)}, {"DEVARF", Value(400.0, 4)}},
                                            {{"DEVKOD", Value("JPY")}, {"DEVEGYS", Value(100)}, {"DEVARF", Value(250.0, 4)}},
                                            {{"DEVKOD", Value("CHF")}, {"DEVEGYS", Value(0)}, {"DEVARF", Value(420.0, 4)}}});
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    scope_ = std::make_unique<rt::PrivateScope>();
    aGet_ = &scope_->declare("aGet");
    scope_->declare("OsszFt", Value(-1));
    scope_->declare("OsszAfa", Value(-1));
  }
  void TearDown() override {
    scope_.reset();
    InvoiceTest::TearDown();
  }
  // The header editor's state on calling: its values in aGet, its table current on the record.
  void onHeader(const char* number, const char* table = "szlafej") {
    ASSERT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(rt::padr(number, 10)), false)) << number;
    std::vector<Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    *aGet_ = Value::array(std::move(values));
  }
  LineEditorArgs args(const char* number, int nJel, bool szall = false) {
    LineEditorArgs a;
    a.nSzlSzam = Value(number);
    a.nJel = nJel;
    a.nJellAr = Value(1);
    a.nTelepKod = Value(1);
    a.lSzall = szall;
    return a;
  }
  void deliveryNote(const char* number, Fields more) {
    Fields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"VEVOKOD", Value(1)},
             {"FIZETOKOD", Value(1)}};
    f.insert(f.end(), more.begin(), more.end());
    add("szallfej", f);
  }

  std::string answer;
  std::unique_ptr<rt::PrivateScope> scope_;
  Value* aGet_ = nullptr;
};

TEST_F(EditorSetupTest, ForintInvoiceToADomesticPayer) {
  invoice("K", {{"SZFENG", Value(5.0, 1)}, {"SZMEGJ", Value("helyesbítő számla")}, {"RENDSZAM", Value(77)}});
  line("K", "A27", 1, 1000, "27");
  line("K", "A18", 2, 250, "18");
  onHeader("K");
  const int headerArea = table::workAreas().current();
  {
    LineEditor ed(args("K", 4));
    ASSERT_TRUE(ed.setUp());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ed.lForint);
    EXPECT_TRUE(ed.lBelfoldi);
    EXPECT_TRUE(ed.lHelyesbit);
    EXPECT_FALSE(ed.editable);
    EXPECT_TRUE(ed.remarks);
    EXPECT_EQ(ed.cRendSzam.numberOr(0), 77);
    EXPECT_EQ(ed.nSzlaFej, headerArea);
    EXPECT_GT(ed.nSzTAfaPos, 0);
    EXPECT_EQ(ed.quantityDecimals, 2);
    // What the line form and the callees see.
    Value v;
    ASSERT_TRUE(rt::findVar("aFejGet", v));
    EXPECT_EQ(rt::rtrim(v.asArray()->at(1).stringOr("")), "K");
    EXPECT_EQ(util::varValue("nFejEngPos").numberOr(0), 25);
    EXPECT_EQ(util::varValue("dTeljDat").asDate(), rt::Date::fromYmd(2025, 3, 10));
    EXPECT_EQ(TableDesc(util::varValue("DB_TFile")).alias(), TableDesc(rt::publics::get("szlatet")).alias());
    EXPECT_TRUE(util::varValue("TBLstBlock").isBlock());
    EXPECT_EQ(sales::SZTFILENR().numberOr(0), ed.nSzlaTetFile);
    // The document's totals and its first line, the line table current there, related to its articles.
    table::WorkArea* lw = table::workAreas().currentArea();
    EXPECT_EQ(table::workAreas().current(), ed.nSzlaTetFile);
    EXPECT_EQ(ed.firstLine, static_cast<int>(lw->recNo()));
    EXPECT_EQ(lw->relations().size(), 1u);
    EXPECT_EQ(fill(util::varValue("OsszFt")), "1500.00");
    EXPECT_EQ(fill(util::varValue("OsszAfa")), "360.00");
    ASSERT_EQ(ed.opened.size(), 2u);
    EXPECT_EQ(ed.opened[1].quantity.numberOr(0), 2);
    ed.restore();
    EXPECT_FALSE(rt::varExists("aFejGet"));
    EXPECT_EQ(sales::SZTFILENR().numberOr(-1), 0);
    EXPECT_TRUE(lw->relations().empty());
    EXPECT_EQ(table::workAreas().current(), headerArea);
  }
}

TEST_F(EditorSetupTest, VatQuestionForAForeignPayerInForints) {
  invoice("F", {{"VEVOKOD", Value(2)}, {"FIZETOKOD", Value(2)}});
  line("F", "A27", 1, 100, "27");
  invoice("M", {{"VEVOKOD", Value(3)}, {"FIZETOKOD", Value(3)}});
  line("M", "A27", 1, 100, "27");
  invoice("C", {{"VEVOKOD", Value(2)}, {"FIZETOKOD", Value(2)}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  line("C", "A27", 1, 100, "27");
  struct Case {
    const char* number;
    const char* answer;
    size_t asked;
    bool vat;
  } cases[] = {
      {"F", "N", 1, false},
      {"F", "I", 1, true},
      {"M", "N", 0, true},  // "HUN": domestic
      {"C", "N", 0, false},  // a currency document never asks
  };
  for (const Case& c : cases) {
    boxes.clear();
    answer = c.answer;
    onHeader(c.number);
    LineEditor ed(args(c.number, 4));
    ASSERT_TRUE(ed.setUp());
    EXPECT_EQ(boxes.size(), c.asked) << c.number << c.answer;
    if (c.asked) {
      EXPECT_EQ(boxes[0], "Áfás számlát állít ki külföldi ügyfélnek ?");
    }
    EXPECT_EQ(ed.lBelfoldi, c.vat) << c.number << c.answer;
  }
}

TEST_F(EditorSetupTest, DeliveryNoteWithoutMultiplierTakesTheRate) {
  ASSERT_TRUE(rt::publics::get("lSzallVan").logicalOr(false));
  deliveryNote("E", {{"DEVNEM", Value("EUR")}});
  deliveryNote("J", {{"DEVNEM", Value("JPY")}});
  deliveryNote("H", {{"DEVNEM", Value("CHF")}});
  deliveryNote("X", {{"DEVNEM", Value("XYZ")}});
  invoice("I", {{"DEVNEM", Value("EUR")}});
  struct Case {
    const char* number;
    bool szall;
    bool opens;
    double multiplier;
  } cases[] = {
      {"E", true, true, 400}, {"J", true, true, 2.5}, {"H", true, true, 420},  // a unit of 0 counts as 1
      {"X", true, false, 0},                                                    // no rate: back to the header
      {"I", false, true, 0},                                                    // an invoice keeps its 0
  };
  for (const Case& c : cases) {
    boxes.clear();
    onHeader(c.number, c.szall ? "szallfej" : "szlafej");
    const int headerArea = table::workAreas().current();
    LineEditor ed(args(c.number, 4, c.szall));
    EXPECT_EQ(ed.setUp(), c.opens) << c.number;
    EXPECT_FALSE(ed.lForint);
    EXPECT_EQ(ed.nSzorzo.numberOr(0), c.multiplier) << c.number;
    if (!c.opens) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("XYZ"), std::string::npos);
      EXPECT_FALSE(rt::varExists("aFejGet"));
      EXPECT_EQ(table::workAreas().current(), headerArea);
    } else {
      EXPECT_EQ(TableDesc(util::varValue("DB_TFile")).alias(),
                TableDesc(rt::publics::get(c.szall ? "szalltet" : "szlatet")).alias());
    }
  }
}

TEST_F(EditorSetupTest, CorrectiveOnlyWhenTheRemarkBeginsWithIt) {
  invoice("A", {{"SZMEGJ", Value("  Helyes adatok")}});
  invoice("B", {{"SZMEGJ", Value("Ez a HELYES")}});
  onHeader("A");
  {
    LineEditor ed(args("A", 1));
    ASSERT_TRUE(ed.setUp());
    EXPECT_TRUE(ed.lHelyesbit);
    EXPECT_EQ(ed.firstLine, 0);
    EXPECT_TRUE(ed.editable);
  }
  onHeader("B");
  LineEditor ed(args("B", 1));
  ASSERT_TRUE(ed.setUp());
  EXPECT_FALSE(ed.lHelyesbit);
}

TEST_F(EditorSetupTest, ModifyLeavesStockAsItStands) {
  invoice("K", {{"RENDSZAM", Value(12)}});
  line("K", "A27", 3, 1000, "27");
  add("raktar", {{"RAKSZAM", Value(1)}, {"RASZAM", Value("A27")}, {"RNYITOKM", Value(10.0, 3)}, {"RCSOKKM", Value(3.0, 3)}});
  int postings = 0;
  const rt::Seam<std::vector<int>(stock::LinePosting)>::Scope counted(stock::editorLinePosting(), [&](stock::LinePosting) {
    return ++postings, std::vector<int>{};
  });
  rt::registerFunction("KESZALL", [&](rt::Args) { return ++postings, Value(); }, 0, 7);
  std::vector<Value> orders;
  rt::registerFunction("RENDTGYUJT", [&](rt::Args a) { return orders.push_back(a[1]), Value(); }, 0, 1);
  onHeader("K");
  LineEditor ed(args("K", 2));
  ASSERT_TRUE(ed.setUp());
  EXPECT_EQ(postings, 0);
  ASSERT_EQ(ed.opened.size(), 1u);
  EXPECT_EQ(rt::rtrim(ed.opened[0].article.stringOr("")), "A27");
  EXPECT_EQ(ed.opened[0].quantity.numberOr(0), 3);
  EXPECT_EQ(ed.opened[0].warehouse.numberOr(0), 1);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].numberOr(0), 12);
  EXPECT_TRUE(ed.leaveBlock.isBlock());
  EXPECT_TRUE(ed.mode3Block.isNil());
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  table::WorkArea* r = table::workAreas().currentArea();
  r->goTop();
  EXPECT_EQ(r->fieldGet("RCSOKKM").numberOr(0), 3);
}

TEST_F(EditorSetupTest, CancelAsksBeforeDeletingAndAnExistingDocumentWithoutLinesIsReported) {
  invoice("K");
  line("K", "A27", 1, 100, "27");
  invoice("U");
  onHeader("K");
  {
    LineEditor ed(args("K", 3));
    ASSERT_TRUE(ed.setUp());
    EXPECT_TRUE(ed.leaveBlock.isBlock());
    ASSERT_TRUE(ed.mode3Block.isBlock());
    EXPECT_EQ(rt::evalBlock(ed.mode3Block).numberOr(0), 10);
  }
  onHeader("U");
  LineEditor ed(args("U", 2));
  ASSERT_TRUE(ed.setUp());
  EXPECT_EQ(ed.firstLine, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A tételek hiányoznak,|vagy nem elérhetők !");
}

TEST_F(EditorSetupTest, LeavingGivesBackKeysTotalsPositionsAndTheStockTable) {
  invoice("K");
  line("K", "A27", 1, 100, "27");
  const Value f4 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(4); }, "{||F4()}"));
  SETKEY_R(-3, f4);
  rt::publics::set("nAfapos", Value(7));
  rt::publics::set("nNetPos", Value(8));
  DB_IO(rt::publics::get("raktar"), DBIO_CLOSE);
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(2)));
  table::WorkArea* art = table::workAreas().currentArea();
  art->goTo(2);
  onHeader("K");
  {
    LineEditor ed(args("K", 4));
    ASSERT_TRUE(ed.setUp());
    EXPECT_TRUE(SETKEY_R(-3).isNil());
    EXPECT_EQ(art->order(), 1);
    DBSELECT(rt::publics::get("raktar"));  // something in the editor opens the stock table
    rt::publics::set("nAfapos", Value(0));
  }
  EXPECT_TRUE(SETKEY_R(-3).isBlock());
  EXPECT_EQ(rt::publics::get("nAfapos").numberOr(0), 7);
  EXPECT_EQ(rt::publics::get("nNetPos").numberOr(0), 8);
  EXPECT_EQ(art->order(), 2);
  EXPECT_EQ(art->recNo(), 2u);
  EXPECT_EQ(table::workAreas().areaOf(TableDesc(rt::publics::get("raktar")).alias()), 0);
  SETKEY_R(-3, Value());
}

}  // namespace
}  // namespace vab::testing
