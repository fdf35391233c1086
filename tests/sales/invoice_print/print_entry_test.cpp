// The print entry: which layout prints, the list without a number, the envelope, the totals box
// after the last copy and the online-invoice state after the first official print.
#include "invoice_print_fixture.h"
#include "platform/gui/testdriver.h"
#include "sales/invoice_print/print_entry.h"

namespace vab::testing {
namespace {

using sales::SZAMLANYOM;

class PrintEntryTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    gui::test::resetLastKey();
    for (const char* n : {"SZAMLALST", "SZBORITPR", "SZLAOSSZIR", "ONLSZLANYOMOK", "SZ2NYOM"}) {
      const std::string name = n;
      stand(name, [this, name](rt::Args a) {
        routed.push_back(name);
        if (name == "SZLAOSSZIR") payables.push_back(a[1].numberOr(0));
        if (name == "SZAMLALST") listFlags = {a[1].logicalOr(false), a[2].logicalOr(false)};
        return Value::number(name == "SZ2NYOM" ? 5.0 : 0.0);
      });
    }
    stand("ABLAKZAR", [this](rt::Args) { return routed.push_back("ABLAKZAR"), Value(); });
    invoice("S1");
    line("S1", "A27", 3, 111);
    invoice("E1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
    line("E1", "A27", 1, 10);
  }
  void TearDown() override {
    gui::test::resetLastKey();
    InvoicePrintTest::TearDown();
  }
  void entry(const char* number, Value print = {}, Value delivery = {}, Value more = {}) {
    if (*number) standOn(number);
    Value vat, lang;
    SZAMLANYOM(Value(number), print, delivery, more, vat, lang);
  }
  void printType(int type) {
    stand("SZLANYTIP", [type](rt::Args a) {
      a.ref(1) = Value(table::workAreas().currentArea()->fieldPos("SZLAPLD"));
      return Value(type);
    });
  }
  // Layout 1 printed when its page header ran.
  bool firstLayout() const { return !of("header").empty(); }
  int count(const std::string& name) const { return static_cast<int>(std::count(routed.begin(), routed.end(), name)); }

  std::vector<std::string> routed;
  std::vector<double> payables;
  std::pair<bool, bool> listFlags{false, false};
};

TEST(PrintEntryLayout, TheLayoutChoice) {
  struct Case {
    double sznytip;
    bool rizev, sula, delivery, currencyEmpty, second;
  } cases[] = {
      {0, false, false, false, true, false},  // an invoice
      {0, false, false, true, true, true},    // a delivery note
      {0, false, true, true, true, false},    // a delivery note in the LSULAVA installation
      {1, false, true, false, false, true},   // the user's choice wins over every rule
      {1, true, false, false, false, true},
      {0, true, false, false, true, true},    // RIZEVAZIT: forint documents in layout 2
      {0, true, false, true, false, false},   // ... a foreign one in layout 1, delivery note or not
      {0, true, false, false, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sales::secondLayout(c.sznytip, c.rizev, c.sula, c.delivery, c.currencyEmpty), c.second)
        << c.sznytip << c.rizev << c.sula << c.delivery << c.currencyEmpty;
}

TEST_F(PrintEntryTest, AnEmptyNumberOpensTheListWhateverElseIsGiven) {
  entry("", Value(true), Value(true));
  EXPECT_EQ(routed, std::vector<std::string>{"SZAMLALST"});
  EXPECT_EQ(listFlags, std::make_pair(true, true));
  EXPECT_TRUE(calls.empty());
}

TEST_F(PrintEntryTest, TheEnvelopeOnlyWithBothFlagsFalse) {
  entry("S1", Value(false), Value(false));
  EXPECT_EQ(routed, std::vector<std::string>{"SZBORITPR"});
  EXPECT_TRUE(calls.empty());
  routed.clear();
  // Printing off but a delivery note asked for: the delivery note is printed (layout 2 here).
  entry("S1", Value(false), Value(true));
  EXPECT_EQ(routed, std::vector<std::string>{"SZ2NYOM"});
}

TEST_F(PrintEntryTest, LayoutRoutes) {
  entry("S1");
  EXPECT_TRUE(firstLayout());
  EXPECT_EQ(count("SZ2NYOM"), 0);

  calls.clear();
  rt::publics::set("SMsznytip", Value(1));
  entry("S1");
  EXPECT_FALSE(firstLayout());
  EXPECT_EQ(count("SZ2NYOM"), 1);
  rt::publics::set("SMsznytip", Value(0));

  calls.clear();
  stand("LSULAVA", [](rt::Args) { return Value(true); });
  entry("S1", {}, Value(true));
  EXPECT_TRUE(firstLayout());

  calls.clear();
  rt::publics::set("FelhNev", Value("RIZEV Kft"));
  sales::variants_detail::reset();
  entry("S1");
  EXPECT_FALSE(firstLayout());
  entry("E1", {}, Value(true));
  EXPECT_TRUE(firstLayout());
}

TEST_F(PrintEntryTest, TheTotalsBoxOnceAfterTheLastCopyNeverAfterADeliveryNoteOrF5) {
  entry("S1", {}, {}, Value(true));
  entry("S1", {}, {}, Value(true));
  entry("S1");
  EXPECT_EQ(payables, std::vector<double>{333});
  EXPECT_EQ(count("ABLAKZAR"), 1);

  payables.clear();
  stand("LSULAVA", [](rt::Args) { return Value(true); });
  entry("S1", {}, Value(true));
  EXPECT_TRUE(payables.empty());

  gui::guiState(rt::currentTask()).lastKey = -4;
  entry("S1");
  EXPECT_TRUE(payables.empty());
  gui::test::resetLastKey();

  // A cancelled print pays nothing and shows no box.
  printType(0);
  entry("S1");
  EXPECT_TRUE(payables.empty());
}

TEST_F(PrintEntryTest, TheOnlineStateOnlyAfterTheFirstOfficialPrint) {
  printType(1);
  entry("S1");
  EXPECT_EQ(count("ONLSZLANYOMOK"), 0);
  printType(2);
  entry("S1");
  EXPECT_EQ(count("ONLSZLANYOMOK"), 1);
  EXPECT_EQ(headerField("S1", "SZLAPLD").numberOr(0), 1);
  // A test print at counter 1 and the second official print report nothing again.
  printType(1);
  entry("S1");
  printType(3);
  entry("S1");
  EXPECT_EQ(count("ONLSZLANYOMOK"), 1);
  EXPECT_EQ(headerField("S1", "SZLAPLD").numberOr(0), 2);
  // Never for a delivery note.
  stand("LSULAVA", [](rt::Args) { return Value(true); });
  invoice("S2");
  line("S2", "A27", 1, 1);
  entry("S2", {}, Value(true));
  EXPECT_EQ(count("ONLSZLANYOMOK"), 1);
}

}  // namespace
}  // namespace vab::testing
