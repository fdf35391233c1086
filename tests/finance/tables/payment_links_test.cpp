// The amounts of a payment voucher linked to invoices already, and the guard of linked invoices.
#include "finance/tables/finmoney_fixture.h"
#include "other_workstation.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

using finance::SZAMVISZ;
using finance::SZAMVISZLIST;

class FinMoneyLinksTest : public FinMoneyTest {
 protected:
  void SetUp() override {
    FinMoneyTest::SetUp();
    // Cash voucher 77: two sales invoices and one incoming invoice, and a link taken back.
    salesLink("A1", 0, 100, 77);
    salesLink("A2", 0, 50, 77);
    salesLink("A3", 0, 999, 77, true);
    salesLink("A1", 0, 20, 78);
    salesLink("A1", 5, 40, 0);   // bank document 5
    salesLink("A5", 0, 0.1, 80);
    salesLink("A6", 0, 0.2, 80);
    add("bszamban", {{"BSZAMSZAM", Value(9001)}, {"BERTEK", Value(30.0, 2)}, {"BPENZTSZ", Value(77)}});
    invoice("A1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
    invoice("A2");
    invoice("A5", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(0.0, 5)}});
    table::workAreas().closeAll();
  }
  void salesLink(const char* invoice, int bank, double value, int voucher, bool deleted = false) {
    add("kszamban", {{"KSZAMSZAM", Value(invoice)}, {"KBIZBANK", Value(bank)}, {"KERTEK", Value(value, 2)},
                     {"KPENZTSZ", Value(voucher)}},
        deleted);
  }
  static std::vector<std::string> texts(const std::vector<Value>& list) {
    std::vector<std::string> out;
    for (const Value& v : list) out.push_back(v.isString() ? std::string(rt::rtrim(v.asString())) : rt::fixedText(v.numberOr(0), 2));
    return out;
  }
};

TEST_F(FinMoneyLinksTest, AVoucherSumsAndListsItsLiveLinksOfOneDirection) {
  for (bool deletedVisible : {false, true}) {
    rt::currentTask().settings.deleted = !deletedVisible;
    EXPECT_EQ(fill(SZAMVISZ(Value(77), "+", "P")), "150.00");
    EXPECT_EQ(fill(SZAMVISZ(Value(77), "-", "P")), "30.00");
    EXPECT_EQ(fill(SZAMVISZ(Value(77), "", "P")), "30.00");
    EXPECT_EQ(texts(SZAMVISZLIST(Value(77), "+", 1, "P")), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(texts(SZAMVISZLIST(Value(77), "+", 2, "P")), (std::vector<std::string>{"100.00", "50.00"}));
  }
  rt::currentTask().settings.deleted = false;
  // Two arguments: bank document numbers.
  EXPECT_EQ(rt::macroEval("SZAMVISZ(5, '+')").numberOr(-1), 40);
  EXPECT_EQ(rt::macroEval("SZAMVISZ(77, '+', NIL, 'P')").numberOr(-1), 150);
  EXPECT_EQ(rt::macroEval("Len(SZAMVISZ(77, '+', 1, 'P'))").numberOr(-1), 2);
  EXPECT_EQ(rt::macroEval("SZAMVISZ(77, '+', 2, 'P')[1]").numberOr(-1), 100);
  // Sums are exact to the fillér: 0.10 + 0.20 is the 0.30 a voucher of 0.30 holds.
  EXPECT_EQ(SZAMVISZ(Value(80), "+", "P"), 0.3);
  // Nothing linked, or no key.
  EXPECT_EQ(SZAMVISZ(Value(79), "+", "P"), 0);
  EXPECT_TRUE(SZAMVISZLIST(Value(79), "+", 1, "P").empty());
  EXPECT_EQ(SZAMVISZ(Value(0), "+", "P"), 0);
  EXPECT_EQ(table::workAreas().areaOf("KSZAMBAN") > 0, true);
}

TEST_F(FinMoneyLinksTest, TheCallersTableStaysWhereItWas) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
  table::WorkArea* links = table::workAreas().currentArea();
  links->goTo(2);
  EXPECT_EQ(fill(SZAMVISZ(Value(77), "+", "P")), "150.00");
  EXPECT_EQ(table::workAreas().currentArea(), links);
  EXPECT_EQ(links->recNo(), 2u);
  EXPECT_EQ(links->order(), 1);
  // An empty key opens nothing.
  table::workAreas().closeAll();
  EXPECT_EQ(SZAMVISZ(Value(""), "-", "P"), 0);
  EXPECT_EQ(table::workAreas().areaOf("BSZAMBAN"), 0);
}

TEST_F(FinMoneyLinksTest, ConvertedAgainstEachInvoicesCurrency) {
  // Forints: the EUR link times its rate, the domestic one as it is.
  EXPECT_EQ(fill(SZAMVISZ(Value(77), "+", "P", Value(""))), "40050.00");
  // In euros: the euro invoice as it is; an invoice without a currency never differs.
  EXPECT_EQ(fill(SZAMVISZ(Value(77), "+", "P", Value("EUR"))), "150.00");
  // In another currency: divided by the rate at the currency decimals.
  EXPECT_EQ(fill(SZAMVISZ(Value(77), "+", "P", Value("USD"))), "50.25");
  // A rate of 0, and an invoice not found: the value unconverted, no division by 0.
  EXPECT_EQ(fill(SZAMVISZ(Value(80), "+", "P", Value("USD"))), "0.30");
  EXPECT_EQ(fill(SZAMVISZ(Value(78), "+", "P", Value(""))), "8000.00");
  rt::publics::set("DEVIZAS", Value(false));
  EXPECT_EQ(fill(SZAMVISZ(Value(77), "+", "P", Value(""))), "150.00");
}

TEST_F(FinMoneyLinksTest, TextVoucherNumbersAreFoundByTheNumber) {
  table::createTable((data_ / "BSZAMBAN.DBF").string(),
                     {{"BSZAMSZAM", 'N', 10, 0}, {"BBIZSZAM", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'C', 8, 0}});
  for (const char* ntx : {"BSB_SSZ", "BSB_BSZ", "BSB_PSZ"}) std::filesystem::remove(data_ / (std::string(ntx) + ".NTX"));
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (rt::upper(e.path().filename().string()).rfind("BSB_", 0) == 0) std::filesystem::remove(e.path());
  add("bszamban", {{"BSZAMSZAM", Value(9002)}, {"BERTEK", Value(12.5, 2)}, {"BPENZTSZ", Value("     177")}});
  add("bszamban", {{"BSZAMSZAM", Value(9003)}, {"BERTEK", Value(7.5, 2)}, {"BPENZTSZ", Value("    1177")}});
  EXPECT_EQ(fill(SZAMVISZ(Value(177), "-", "P")), "12.50");
  EXPECT_EQ(fill(SZAMVISZ(Value("     177"), "-", "P")), "12.50");
}

TEST_F(FinMoneyLinksTest, ALinkedInvoiceCannotBeChangedOrDeleted) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea* caller = table::workAreas().currentArea();
  rt::currentTask().settings.deleted = false;
  // Other modes answer at once, without opening the links.
  for (int mode : {1, 4}) EXPECT_FALSE(finance::VANKAPOCS(Value("A1"), "+", mode));
  EXPECT_EQ(table::workAreas().areaOf("KSZAMBAN"), 0);
  EXPECT_TRUE(finance::VANKAPOCS(Value("A1"), "+", 2));
  EXPECT_TRUE(finance::VANKAPOCS(Value("A2"), "+", 3));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Teljesítés adat van !|A számla már nem módosítható !",
                                             "Teljesítés adat van !|A számla már nem törölhető !"}));
  // Only a deleted link, or none: free; without a message also for the quiet form.
  boxes.clear();
  EXPECT_FALSE(finance::VANKAPOCS(Value("A3"), "+", 2));
  EXPECT_FALSE(finance::VANKAPOCS(Value("A9"), "+", 3));
  EXPECT_TRUE(finance::VANKAPOCS1(Value("A1"), "+", 2));
  EXPECT_TRUE(rt::macroEval("VANKAPOCS1(9001, '-', 3)").logicalOr(false));
  EXPECT_FALSE(rt::macroEval("VANKAPOCS1(9001, '+', 3)").logicalOr(true));
  EXPECT_TRUE(boxes.empty());
  // The caller's table and its deleted-records setting are back.
  EXPECT_EQ(table::workAreas().currentArea(), caller);
  EXPECT_FALSE(rt::currentTask().settings.deleted);
}

TEST_F(FinMoneyLinksTest, TheGuardKeepsTheCallersFileLock) {
  const Value desc = rt::publics::get("kszamban");
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  ASSERT_TRUE(DB_IO(desc, DBIO_FLOCK));
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  EXPECT_TRUE(finance::VANKAPOCS(Value("A1"), "+", 2));
  OtherWorkstation other(data_ / "KSZAMBAN.DBF", OtherWorkstation::Holds::Record, 1);
  EXPECT_FALSE(other.took());
}

}  // namespace
}  // namespace vab::testing
