// The invoice data document's look-ups: unit codes, the original invoice's last line, the excise
// licence number, the unit-price decimals, the matching original line and the period check run.
#include "tax/online/invoice_data_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::tax::online {
namespace {

using rt::Value;

TEST(TaxInvoiceDataUnits, UnitTextsMapToTheServiceCodes) {
  struct Case {
    const char* unit;
    const char* code;
  };
  const Case cases[] = {
      {"DB", "PIECE"},       {"DARABOK", "PIECE"},   {"DOBOZ", "PIECE"},      {"ÜVEG", "PIECE"},
      {"db", "OWN"},         {"LITER", "OWN"},       {"L", "LITER"},          {"TONNA", "TON"},
      {"T", "TON"},          {"TO", "OWN"},          {"MINTA", "MINUTE"},     {"PERC", "MINUTE"},
      {"KILOGRAMM", "KILOGRAM"}, {"KG", "KILOGRAM"}, {"KG ", "OWN"},          {"KILOMETER", "KILOMETER"},
      {"KM", "KILOMETER"},   {"M2", "OWN"},          {"M3", "CUBIC_METER"},   {"M", "METER"},
      {"FM", "LINEAR_METER"}, {"HÓ", "MONTH"},       {"HO", "MONTH"},         {"HÓNAPOK", "MONTH"},
      {"HÓD", "OWN"},        {"KWH", "KWH"},         {"NAPOK", "DAY"},        {"ÓRA", "HOUR"},
      {"ORAI", "HOUR"},      {"KARTON", "CARTON"},   {"CS", "PACK"},          {"CSOMAG", "PACK"},
      {"", "OWN"},
  };
  for (const Case& c : cases) EXPECT_EQ(MEEGYSCNV(c.unit), c.code) << c.unit;
  EXPECT_EQ(rt::callFunction("MEEGYSCNV", {Value("DB")}).stringOr(""), "PIECE");
}

class TaxInvoiceDataTables : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    detail::resetExciseLicence();
  }
  void TearDown() override {
    detail::resetExciseLicence();
    HelpersTest::TearDown();
  }
  // Lines of two invoices, the second line of the first deleted; unit prices with `priceDec` decimals.
  void lines(int priceDec = 2) {
    makeTable("SZLATET", "szlatet",
              {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0}, {"CIKKSZAM", 'C', 10, 0}, {"ELMENNY", 'N', 12, 2},
               {"ELEGYSAR", 'N', 14, priceDec}},
              {"SZAMLSZM"},
              {{Value("2021000001"), Value(1)}, {Value("2021000001"), Value(2)}, {Value("2021000001"), Value(3)},
               {Value("2021000002"), Value(1)}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTo(2);
    ASSERT_TRUE(w.rlock());
    w.deleteRecord();
    w.unlockAll();
    w.commit();
    table::workAreas().close(w.number());
  }
  void writeLicence(const std::string& text) { std::ofstream(root_ + "/JOVEDEKI.TXT", std::ios::binary) << text; }
};

// The payment method by the kind the payment-mode table names in any of a row's names (the
// demo firm's modes first); a code the table does not know, or whose names say no kind, by the
// system's own codes; anything else is OTHER.
TEST_F(TaxInvoiceDataTables, PaymentMethodByTheKindInThePaymentModeTable) {
  const Value none;
  makeTable("FIZMOD", "fizmod",
            {{"FIKOD", 'C', 2, 0}, {"FINEV", 'C', 20, 0}, {"FISZOVEG", 'C', 40, 0}, {"FINAP", 'N', 3, 0},
             {"FINEVN", 'C', 20, 0}, {"FINEVA", 'C', 20, 0}},
            {"FIKOD"},
            {{Value("KP"), Value("Készpénz")}, {Value("ÁT"), Value("Átutalás"), none, Value(8)},
             {Value("BK"), Value("Bankkártya")}, {Value("UT"), Value("Utánvét")}, {Value("SZ"), Value("SZÉP kártya")},
             {Value("CS"), Value("Csekk")}, {Value("NE"), Value("Nem részletezett"), none, none, none, Value("Bank transfer")},
             {Value("AT"), Value("Ut.")}, {Value("KB"), Value("Kp. bank"), Value("Fizetve bankkártyával")}});
  const struct {
    const char* mode;
    const char* method;
  } cases[] = {
      {"KP", "CASH"},      {"KP ", "CASH"},     {"ÁT", "TRANSFER"}, {"BK", "CARD"},   {"UT", "CASH"},
      {"SZ", "VOUCHER"},   {"CS", "OTHER"},     {"NE", "TRANSFER"}, {"KB", "CARD"},   // the printed text tells
      {"AT", "TRANSFER"},  // its row names no kind (an abbreviation): the code's own
      {"KPB", "CARD"},     {"XY", "OTHER"},     {"", "OTHER"},
  };
  for (const auto& c : cases) EXPECT_EQ(paymentMethodOf(c.mode), c.method) << c.mode;
  // Without the table, by the codes alone.
  std::filesystem::remove(root_ + "/FIZMOD.DBF");
  for (const auto& [mode, method] : {std::pair{"ÁT", "TRANSFER"}, std::pair{"BK", "OTHER"}, std::pair{"KP", "CASH"}})
    EXPECT_EQ(paymentMethodOf(mode), method) << mode;
}

TEST_F(TaxInvoiceDataTables, LastLineOfTheOriginalCountsLiveLinesAndTheHeaderDiscount) {
  lines();
  makeTable("SZLAFEJ", "szlafej", {{"SZAMLSZAM", 'C', 10, 0}, {"SZFENG", 'N', 5, 2}}, {"SZAMLSZAM"},
            {{Value("2021000009"), Value(0, 2)}, {Value("2021000010"), Value(5, 2)}});
  const bool shown = rt::currentTask().settings.deleted;
  struct Case {
    uint32_t header;
    const char* original;
    int want;
  };
  const Case cases[] = {
      {1, "2021000001", 2}, {2, "2021000001", 3}, {1, "2021000003", 0}, {2, "2021000003", 1}, {1, "2021000002", 1},
  };
  for (bool hide : {false, true}) {
    rt::currentTask().settings.deleted = hide;
    for (const Case& c : cases) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
      table::WorkArea* h = table::workAreas().currentArea();
      h->goTo(c.header);
      const int area = h->number();
      EXPECT_EQ(ORIGSZLALASTTET(c.original), c.want) << c.original << " header " << c.header << " hide " << hide;
      EXPECT_EQ(table::workAreas().current(), area);
      EXPECT_EQ(h->recNo(), c.header);
    }
  }
  rt::currentTask().settings.deleted = shown;
}

// The collected line's quantity text (signs removed) and article against the original's lines,
// compared as texts are compared there: the collected text begins with the line's one.
TEST_F(TaxInvoiceDataTables, MatchingLineOfTheOriginalByQuantityTextAndArticle) {
  makeTable("SZLATET", "szlatet",
            {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0}, {"CIKKSZAM", 'C', 10, 0}, {"ELMENNY", 'N', 12, 2}},
            {"SZAMLSZM"},
            {{Value("2021000001"), Value(3), Value("A"), Value(5, 2)},
             {Value("2021000001"), Value(4), Value("B"), Value(2.5, 2)},
             {Value("2021000001"), Value(5), Value("C"), Value(1, 2)},
             {Value("2021000001"), Value(6), Value("C"), Value(1, 2)},
             {Value("2021000002"), Value(7), Value("A"), Value(5, 2)}});
  const auto collected = [](const char* quantity, const char* article) {
    std::vector<Value> line(15);
    line[1] = Value(quantity);
    line[14] = Value(article);
    return Value::array(std::move(line));
  };
  struct Case {
    const char* number;
    const char* quantity;
    const char* article;
    int want;
  };
  const Case cases[] = {
      {"2021000001", "-5", "A", 3},     {"2021000001", "2.5", "B", 1},  // the line is written 2.50
      {"2021000001", "2.500", "B", 4},  {"2021000001", "12", "C", 5},   // "1" begins it; the first wins
      {"2021000001", "7", "A", 1},      {"2021000001", "5", "B", 1},    {"2021000003", "5", "A", 1},
      {"2021000002", "5", "A", 7},
  };
  for (const Case& c : cases) {
    const int area = table::workAreas().current();
    EXPECT_EQ(ORIGSZLATET(c.number, collected(c.quantity, c.article)), c.want) << c.number << " " << c.quantity << " " << c.article;
    EXPECT_EQ(table::workAreas().current(), area);
  }
  EXPECT_EQ(rt::callFunction("ORIGSZLATET", {Value("2021000001"), collected("-5", "A")}).numberOr(0), 3);
}

// The supply-period check run: each line of "Idoszak.txt" with the month, the quarter and the
// dates the reader finds in it; nothing without the file.
TEST_F(TaxInvoiceDataTables, SupplyPeriodCheckRunWritesWhatTheReaderFinds) {
  const std::string in = root_ + "/Idoszak.txt", out = root_ + "/idosz.txt";
  std::remove(in.c_str());
  std::remove(out.c_str());
  IDOSZTESZT();
  EXPECT_FALSE(std::ifstream(out).good());
  std::ofstream(in, std::ios::binary) << "2019. 3. HÓ\r\nIII. NEGYEDÉV\r\n2019. évi II. FÉLÉV  \r\nFuvardíj\r\n";
  rt::callFunction("IDOSZTESZT");
  std::ifstream f(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string pad(9, ' ');
  EXPECT_EQ(text, "2019. 3. HÓ" + pad + "3" + pad + "0\r\n" +
                      "III. NEGYEDÉV" + pad + "0" + pad + "3\r\n" +
                      "2019. évi II. FÉLÉV" + pad + "0" + pad + "0  2019.07.01  2019.12.31\r\n" +
                      "Fuvardíj" + pad + "0" + pad + "0\r\n");
}

TEST_F(TaxInvoiceDataTables, UnitPriceDecimalsFollowTheFileAndTheForwardingEdition) {
  lines(4);
  const int area = table::workAreas().current();
  EXPECT_EQ(OSEGYSARDEC(), 4);
  EXPECT_EQ(table::workAreas().current(), area);
  table::workAreas().closeAll();
  rt::registerFunction("LFURO", [](rt::Args) { return Value(true); }, 0, 0);
  EXPECT_EQ(OSEGYSARDEC(), 2);
  EXPECT_EQ(table::workAreas().areaOf("SZLATET"), 0);  // the forwarding edition reads no table
}

TEST_F(TaxInvoiceDataTables, ExciseLicenceFromTheFirstLineReadOncePerRun) {
  struct Case {
    const char* file;  // nullptr: no file
    const char* want;
  };
  const Case cases[] = {
      {"  Engedélyszám: HU12345678901  \r\nmásodik sor\r\n", "HU12345678901"},
      {"Engedélyszám: 12345678901\r\n", ""},
      {"Engedélyszám:\r\nHU12345678901\r\n", ""},  // only the first line counts
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    detail::resetExciseLicence();
    std::remove((root_ + "/JOVEDEKI.TXT").c_str());
    if (c.file) writeLicence(c.file);
    EXPECT_EQ(JOVENGOLV(), c.want) << (c.file ? c.file : "(no file)");
  }
  // A file that turns up during the run is not seen until the next start.
  EXPECT_EQ(rt::callFunction("JOVENGOLV").stringOr("?"), "");
  writeLicence("HU99\r\n");
  EXPECT_EQ(JOVENGOLV(), "");
  detail::resetExciseLicence();
  EXPECT_EQ(JOVENGOLV(), "HU99");
  writeLicence("HU11\r\n");
  EXPECT_EQ(JOVENGOLV(), "HU99");
}

}  // namespace
}  // namespace vab::tax::online
