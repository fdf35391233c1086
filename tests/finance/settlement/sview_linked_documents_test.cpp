// The linked-documents view: an invoice's vouchers and a voucher's invoices, their kinds, values
// and totals, the highlighted invoice, removing a link with F9 (declined, done, barred in this
// edition beside a finance program), a view beside another station's, and the work table gone
// on every way out.
#include <fstream>

#include "other_workstation.h"
#include "print/lists/work_name.h"

#include "finance/settlement/linked_documents.h"
#include "finance/settlement/sview_fixture.h"

namespace vab::testing::sview {
namespace {

using finance::settle::SZKAPCSTOR;

class SviewLinked : public SviewTest {
 protected:
  void setState(const char* var, int field, int value) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTop();
    ASSERT_TRUE(w.rlock());
    w.fieldPut(field, Value(value));
    w.commit();
    w.unlockAll();
  }
  int state(const char* var, int field) {
    CurrentAreaBack back;
    EXPECT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTop();
    return static_cast<int>(w.fieldGet(field).numberOr(-1));
  }
  void SetUp() override {
    SviewTest::SetUp();
    bank(7, 3, "+BKI", d(2024, 5, 2), 40000, "EUR", 100, 400);
    bank(8, 0, "-BKI", d(2024, 5, 3), 25000);
    cash(17, "K", d(2024, 5, 4), 3000);
    cash(18, "B", d(2024, 5, 5), 50, "EUR", 401);
    kivonat(3, d(2024, 5, 6));
  }
  void kivonat(int n, const Value& date) { add("kivonat", {Value(n), Value("K" + std::to_string(n)), date}); }
};

TEST_F(SviewLinked, VouchersOfAnInvoice) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
  link("kszamban", Value("S1"), 8, 20000);
  link("kszamban", Value("S1"), 0, 3000, 17);
  link("kszamban", Value("S1"), 99, 10);  // its bank document is gone: no row
  link("kszamban", Value("S10"), 8, 5000);  // another invoice whose number begins the same
  const auto before = workFiles();
  EXPECT_FALSE(SZKAPCSTOR(Value("K"), Value("S1")));
  ASSERT_EQ(shown.size(), 1u);
  const SviewShown& s = shown[0];
  EXPECT_EQ(s.title, "S1 értékesítési számla teljesítés adatai");
  EXPECT_EQ(s.headings, (std::vector<std::string>{"Bizonylat típus", "Bizonylat-;szám", "Bizonylat;dátuma", "Összerendelt;érték",
                                                  "Bizonylat;értéke"}))
      << "a forint invoice has no currency column";
  EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{"Banki kiadás", "8", "2024.05.03", "25000.00", "25000.00"},
                                                          {"Pénzt. kiadás", "17", "2024.05.04", "3000.00", "3000.00"}}))
      << "the live column sums the voucher's links over both tables";
  EXPECT_EQ(s.footers, (std::vector<std::pair<int, std::string>>{{4, "23000.00"}, {5, "28000.00"}}));
  EXPECT_NE(s.help.find(",F9:Összerendelés megszüntetés"), std::string::npos) << s.help;
  EXPECT_EQ(s.help.find(",F5:"), std::string::npos) << "no invoice card in this edition";
  // Enter opens the row's voucher read-only.
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
  EXPECT_EQ(workFiles(), before) << "the work table is erased after the view";
  EXPECT_TRUE(keyBlock(-8).isNil()) << "the caller's F9 is back";
}

TEST_F(SviewLinked, VouchersOfASupplierInvoice) {
  supply(501, "A-1", d(2024, 4, 3), d(2024, 4, 17), 700);
  supply(5012, "A-2", d(2024, 4, 3), d(2024, 4, 17), 1);
  link("bszamban", Value(501), 0, 700, 17);
  link("bszamban", Value(5012), 8, 1);
  link("kszamban", Value("S9"), 0, 3000, 17);  // the voucher pays a sales invoice too
  for (const Value& number : {Value(501), Value("501")}) {
    shown.clear();
    SZKAPCSTOR(Value("S"), number);
    ASSERT_EQ(shown.size(), 1u) << cellText(number);
    EXPECT_EQ(shown[0].title, "501 szállítói számla teljesítés adatai");
    EXPECT_EQ(shown[0].rows, (std::vector<std::vector<std::string>>{{"Pénzt. kiadás", "17", "2024.05.04", "3700.00", "3000.00"}}))
        << "the voucher's links of both tables";
  }
}

TEST_F(SviewLinked, CurrencyInvoiceShowsTheVoucherInItsCurrency) {
  sale("E1", d(2024, 4, 1), d(2024, 4, 15), 300, "", "EUR", 400);
  link("kszamban", Value("E1"), 7, 100);
  link("kszamban", Value("E1"), 0, 50, 18);
  bank(9, 0, "+BKI", d(2024, 5, 7), 80000, "", 0, 0, "EUR", 200);  // a forint document paying EUR invoices
  link("kszamban", Value("E1"), 9, 150);
  SZKAPCSTOR(Value("K"), Value("E1"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].headings.back(), "Dev.");
  // Document 7 stands in statement 3: its value date is the statement's.
  EXPECT_EQ(shown[0].rows, (std::vector<std::vector<std::string>>{{"Banki bevétel", "7", "2024.05.06", "100.00", "100.00", "EUR"},
                                                                 {"Pénzt. bevétel", "18", "2024.05.05", "50.00", "50.00", "EUR"},
                                                                 {"Banki bevétel", "9", "2024.05.07", "150.00", "200.00", "EUR"}}));
}

TEST_F(SviewLinked, InvoicesOfAVoucher) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 1000);
  sale("S2", d(2024, 4, 2), d(2024, 4, 16), 400, "Jóváírás S1");
  supply(501, "J:77", d(2024, 4, 3), d(2024, 4, 17), 700);
  link("kszamban", Value("S1"), 8, 600);
  link("kszamban", Value("S2"), 8, 400);
  link("bszamban", Value(501), 8, 700);
  link("kszamban", Value("S3"), 8, 99);  // no header: no row
  link("kszamban", Value("S1"), 0, 10, 17);
  SZKAPCSTOR(Value("B"), Value(8), Value("S2"));
  ASSERT_EQ(shown.size(), 1u);
  const SviewShown& s = shown[0];
  EXPECT_EQ(s.title, "8 bankbizonylathoz kapcsolt számlák");
  EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{"Ért. számla", "S1", "2024.04.01", "2024.04.15", "610.00", "1000.00", ""},
                                                          {"Ért. jóváírás", "S2", "2024.04.02", "2024.04.16", "400.00", "400.00", ""},
                                                          {"Száll. jóváírás", "501", "2024.04.03", "2024.04.17", "700.00", "700.00", ""}}))
      << "the live column sums the invoice's links over every voucher";
  EXPECT_EQ(s.colours, (std::vector<std::string>{"1,2", "3,4", "1,2"})) << "the invoice asked for stands out";
  EXPECT_EQ(s.startRec, 2u) << "and the cursor starts on it";
  EXPECT_EQ(s.footers, (std::vector<std::pair<int, std::string>>{{5, "1700.00"}, {6, "2100.00"}}));

  // One row: no totals; a cash voucher's links by its number.
  shown.clear();
  SZKAPCSTOR(Value("P"), Value(17));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "17 pénztárbizonylathoz kapcsolt számlák");
  EXPECT_EQ(shown[0].rows.size(), 1u);
  EXPECT_TRUE(shown[0].footers.empty());
}

TEST_F(SviewLinked, SeveringALinkWithF9) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
  link("kszamban", Value("S1"), 8, 20000);
  link("kszamban", Value("S1"), 0, 3000, 17);
  const struct {
    const char* what;
    const char* answer;
    int row;  // the row F9 is pressed on
    bool removed;
    std::string footer;
    int linksLeft;
  } cases[] = {
      {"declined", "N", 1, false, "23000.00", 2},
      {"the bank row", "I", 1, true, "3000.00", 1},
  };
  for (const auto& c : cases) {
    shown.clear();
    inBrowse.clear();
    answer = c.answer;
    inBrowse.push_back([&](table::WorkArea& w) {
      w.goTo(static_cast<uint32_t>(c.row));
      const Value f9 = keyBlock(-8);
      ASSERT_TRUE(f9.isBlock()) << c.what;
      rt::evalBlock(f9);
    });
    EXPECT_EQ(SZKAPCSTOR(Value("K"), Value("S1")), c.removed) << c.what;
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].footers.at(0).second, c.footer) << c.what;
    EXPECT_EQ(liveLinks("kszamban"), c.linksLeft) << c.what;
    EXPECT_EQ(messages.back(), "Megszünteti az összerendelést ?") << c.what;
  }
  // The removal went by the invoice and the bank document, and the invoice's state was re-run.
  if (standInLinks) {
    EXPECT_EQ(removals, (std::vector<std::string>{"+S1/8/3"}));
    EXPECT_EQ(rerun, (std::vector<std::string>{"+S1"}));
  }
}

TEST_F(SviewLinked, APostedVoucherIsAskedAgain) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
  link("kszamban", Value("S1"), 0, 3000, 17);
  // Voucher 17 carries a posting mark.
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea& p = *table::workAreas().currentArea();
  ASSERT_TRUE(p.seek(Value(17), false));
  ASSERT_TRUE(p.rlock());
  p.fieldPut(p.fieldPos("PTFELJEL"), Value("M"));
  p.commit();
  p.unlockAll();
  if (!rt::functionExists("NAPDELL1"))
    rt::registerFunction("NAPDELL1", [](rt::Args a) { return Value(!rt::isEmpty(a[2])); });
  const std::string again = "Az adott bizonylat feladása már megtörtént !|Az összerendelést ennek ellenére megszünteti ?";
  inBrowse.push_back([&](table::WorkArea&) { rt::evalBlock(keyBlock(-8)); });
  answers = {"I", "N"};
  EXPECT_FALSE(SZKAPCSTOR(Value("P"), Value(17)));
  EXPECT_EQ(messages, (std::vector<std::string>{"Megszünteti az összerendelést ?", again}));
  EXPECT_EQ(liveLinks("kszamban"), 1) << "kept when the second answer is no";
  inBrowse.push_back([&](table::WorkArea&) { rt::evalBlock(keyBlock(-8)); });
  answers = {"I", "I"};
  EXPECT_TRUE(SZKAPCSTOR(Value("P"), Value(17)));
  EXPECT_EQ(liveLinks("kszamban"), 0);
}

TEST_F(SviewLinked, VoucherSideSeversTheSupplierInvoiceLink) {
  supply(501, "A-1", d(2024, 4, 3), d(2024, 4, 17), 700);
  sale("S2", d(2024, 4, 2), d(2024, 4, 16), 400);
  link("bszamban", Value(501), 8, 700);
  link("kszamban", Value("S2"), 8, 400);
  setState("bszlafej", 16, 6);
  setState("szlafej", 13, 6);
  inBrowse.push_back([&](table::WorkArea& w) {
    for (uint32_t r = 1; r <= 2; ++r) {
      w.goTo(r);
      rt::evalBlock(keyBlock(-8));
    }
  });
  EXPECT_TRUE(SZKAPCSTOR(Value("B"), Value(8)));
  EXPECT_EQ(liveLinks("bszamban"), 0);
  EXPECT_EQ(liveLinks("kszamban"), 0);
  if (!standInLinks) {
    // Their last links gone, both invoices are open again.
    EXPECT_EQ(state("bszlafej", 16), 2);
    EXPECT_EQ(state("szlafej", 13), 2);
  }
  if (standInLinks) {
    EXPECT_EQ(rerun, (std::vector<std::string>{"-501"})) << "a supplier invoice re-run by its number";
  }
}

TEST_F(SviewLinked, NoF9OnTheInvoiceSideBesideAFinanceProgram) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
  link("kszamban", Value("S1"), 8, 20000);
  rt::publics::set("lPenzugy", Value(true));
  Value f9Invoice, f9Voucher;
  inBrowse.push_back([&](table::WorkArea&) { f9Invoice = keyBlock(-8); });
  inBrowse.push_back([&](table::WorkArea&) { f9Voucher = keyBlock(-8); });
  SZKAPCSTOR(Value("K"), Value("S1"));
  SZKAPCSTOR(Value("B"), Value(8));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(f9Invoice.isNil());
  EXPECT_EQ(shown[0].help.find("F9"), std::string::npos) << shown[0].help;
  EXPECT_TRUE(f9Voucher.isBlock()) << "the voucher side keeps its F9";
  EXPECT_NE(shown[1].help.find(",F9:"), std::string::npos);
  rt::publics::release("lPenzugy");
}

TEST_F(SviewLinked, NothingLinkedSaysSoAndLeavesNoTable) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
  const auto before = workFiles();
  EXPECT_FALSE(SZKAPCSTOR(Value("K"), Value("S1")));
  EXPECT_FALSE(SZKAPCSTOR(Value("B"), Value(8)));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(messages, (std::vector<std::string>{"MMG0", "MMG0"}));
  EXPECT_EQ(workFiles(), before);
}

TEST_F(SviewLinked, BesideAnotherStationsViewTable) {
  // Another station's view table of this very second stands in the work directory.
  const std::string theirs = rt::workDir() + "/WD102030.DBF";
  { std::ofstream(theirs) << "another station's"; }
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
  link("kszamban", Value("S1"), 8, 20000);
  std::string mine;
  inBrowse.push_back([&](table::WorkArea& w) { mine = w.alias(); });
  SZKAPCSTOR(Value("K"), Value("S1"));
  EXPECT_EQ(mine, "WD102031");
  std::ifstream in(theirs);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "another station's") << "their table is left alone";
  EXPECT_EQ(workFiles(), (std::set<std::string>{"WD102030.DBF"}));
  std::filesystem::remove(theirs);
}

TEST_F(SviewLinked, BesideAViewOfAStationRunningAtTheSameSecond) {
  sale("S1", d(2024, 4, 1), d(2024, 4, 15), 60000);
  link("kszamban", Value("S1"), 8, 20000);
  // The other station claims this second's name first and keeps its table while ours runs.
  OtherWorkstation other([] { return claimWorkName("WD").id == "WD102030"; });
  ASSERT_TRUE(other.took());
  std::string mine;
  inBrowse.push_back([&](table::WorkArea& w) { mine = w.alias(); });
  SZKAPCSTOR(Value("K"), Value("S1"));
  EXPECT_EQ(mine, "WD102031");
  EXPECT_EQ(workFiles(), (std::set<std::string>{"WD102030.DBF"})) << "ours erased, theirs kept";
  other.release();
  std::filesystem::remove(rt::workDir() + "/WD102030.DBF");
}

}  // namespace
}  // namespace vab::testing::sview
