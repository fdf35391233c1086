// The values the sales evaluations show for one invoice record: the line sums before and after
// VAT and line discount (kept for the four columns of one row, read again for another invoice,
// after a new pass and in another window), the cash-rounded total and its cash part, the
// customer's town, the invoice/delivery-note marker, the order-mode letter and the payment-mode
// short form. Each is reached by name as the column blocks call it, on a data directory made as
// a new firm's.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "master/master_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "reports/evaluations/invoice_values.h"

namespace vab {
namespace {

using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

Value day(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

class InvoiceValuesTest : public testing::MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("invvalues");
    // A payment-mode field of three characters, as the installations with bank-card sales have,
    // and a discount field that holds 100 % and more.
    widen("SZLAFEJ", "FIZETMOD", 3);
    widen("SZLATET", "ARENGEDM", 5);
    openDataDir();
    evaluations::forgetInvoiceValues();
    testing::seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A27")}, {"AAFA", Value("27")}},
                                                 {{"ASZAM", Value("A5")}, {"AAFA", Value("5")}}});
    testing::seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PCIM", Value("Szeged|6720|Fő utca 1")}},
                                                   {{"PSZAM", Value(2)}, {"PCIM", Value("Hódmezővásárhelyi tanya 5")}},
                                                   {{"PSZAM", Value(3)}, {"PCIM", Value("")}}});
  }
  void TearDown() override {
    evaluations::forgetInvoiceValues();
    closeDataDir();
  }

  void widen(const char* file, const char* field, int width) {
    std::vector<table::FieldDef> fields;
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == file)
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.name == field ? width : f.width, f.decimals});
    std::filesystem::remove(data_ / (std::string(file) + ".DBF"));
    table::createTable((data_ / (std::string(file) + ".DBF")).string(), fields);
  }

  static Row line(const char* number, const char* article, double qty, double price, double discount) {
    return {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)},
            {"ELEGYSAR", Value::number(price, 2)}, {"ARENGEDM", Value::number(discount, 1)}};
  }

  // The header `number` current, as a list's column block finds it.
  static table::WorkArea* onHeader(const char* number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->seek(Value(rt::padr(number, 10)));
    EXPECT_FALSE(w->eof()) << number;
    return w;
  }

  static std::vector<double> four() {
    std::vector<double> v;
    for (int k = 1; k <= 4; ++k)
      v.push_back(rt::macroEval("SZBRUTTOE(" + std::string(k == 4 ? ".T." : ".F.") + "," + std::to_string(k) + ")").numberOr(-1));
    return v;
  }

  static void setLinePrice(const char* number, double price) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(true), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(rt::padr(number, 10))));
    ASSERT_TRUE(w->rlock());
    w->fieldPut("ELEGYSAR", Value::number(price, 2));
    w->commit();
    w->unlockAll();
  }
};

TEST_F(InvoiceValuesTest, LineSumsBeforeAndAfterVatAndDiscount) {
  testing::seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", Value("N1")}}, {{"SZAMLSZAM", Value("D1")}}, {{"SZAMLSZAM", Value("F1")}},
                                                 {{"SZAMLSZAM", Value("E1")}}, {{"SZAMLSZAM", Value("R1")}}});
  testing::seedTable("szlatet", std::vector<Row>{line("N1", "A27", 2, 1000, 0), line("D1", "A27", 2, 1000, 10),
                                                 // a line given away and a deleted one count nowhere
                                                 line("F1", "A27", 2, 1000, 10), line("F1", "A5", 3, 700, 100), line("F1", "A5", 1, 10, 150),
                                                 // three lines whose VAT rounds per line: 3 x 0.27 x 1.05
                                                 line("R1", "A5", 1, 1.11, 0), line("R1", "A5", 1, 1.11, 0), line("R1", "A27", 1, 0.5, 50)});
  testing::appendRecord("szlatet", line("F1", "A27", 5, 999, 0), true);
  struct Case {
    const char* number;
    std::vector<double> sums;
  };
  for (const Case& c : {Case{"N1", {2000, 2540, 2000, 2540}}, Case{"D1", {2000, 2540, 1800, 2286}}, Case{"F1", {2000, 2540, 1800, 2286}},
                        Case{"E1", {0, 0, 0, 0}},
                        // net 2.72 → 3; gross 1.17+1.17+0.64 = 2.98 → 3; discounted 1.11+1.11+0.25 → 2; 1.17+1.17+0.32 → 3
                        Case{"R1", {3, 3, 2, 3}}}) {
    table::WorkArea* h = onHeader(c.number);
    const uint32_t rec = h->recNo();
    EXPECT_EQ(four(), c.sums) << c.number;
    // The list's table stays current on its record.
    EXPECT_EQ(table::workAreas().currentArea(), h) << c.number;
    EXPECT_EQ(h->recNo(), rec) << c.number;
  }
  // Shown while the deleted lines are: the deleted one still counts nowhere.
  rt::currentTask().settings.deleted = false;
  evaluations::forgetInvoiceValues();
  onHeader("F1");
  EXPECT_EQ(four(), (std::vector<double>{2000, 2540, 1800, 2286}));
  rt::currentTask().settings.deleted = true;
  EXPECT_EQ(rt::macroEval("SZBRUTTOE(.F.,7)").numberOr(-1), 0);
}

TEST_F(InvoiceValuesTest, TheSumsOfOneInvoiceAreReadOncePerPassAndPerWindow) {
  testing::seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", Value("K1")}}, {{"SZAMLSZAM", Value("K2")}}});
  testing::seedTable("szlatet", std::vector<Row>{line("K1", "A27", 2, 1000, 0), line("K2", "A27", 1, 100, 0)});
  onHeader("K1");
  EXPECT_EQ(evaluations::SZBRUTTOE(1), 2000);
  // Changed behind the list: the four columns of the row still show one reading.
  setLinePrice("K1", 3000);
  onHeader("K1");
  EXPECT_EQ(four(), (std::vector<double>{2000, 2540, 2000, 2540}));
  // Another window reads its own.
  std::vector<double> other;
  std::thread([&] {
    rt::Task t("other window");
    rt::TaskScope in(t);
    rt::setTaskDataDir(data_.string());
    onHeader("K1");
    other = four();
    table::workAreas().closeAll();
  }).join();
  EXPECT_EQ(other, (std::vector<double>{6000, 7620, 6000, 7620}));
  // The next invoice is read, and the first again after it; a new pass reads the same one anew.
  onHeader("K2");
  EXPECT_EQ(evaluations::SZBRUTTOE(2), 127);
  onHeader("K1");
  EXPECT_EQ(evaluations::SZBRUTTOE(1), 6000);
  setLinePrice("K1", 10);
  onHeader("K1");
  EXPECT_EQ(evaluations::SZBRUTTOE(1), 6000);
  evaluations::forgetInvoiceValues();
  EXPECT_EQ(evaluations::SZBRUTTOE(1), 20);
}

TEST_F(InvoiceValuesTest, CashRoundedTotalAndItsCashPart) {
  auto header = [](const char* no, const char* mode, double total, const char* voucher, const char* ref, Value date) {
    return Row{{"SZAMLSZAM", Value(no)}, {"FIZETMOD", Value(mode)}, {"SZOSSZEG", Value::number(total, 2)}, {"SZBANK", Value(voucher)},
               {"VRENDSZAM", Value(ref)}, {"SZALLDAT", std::move(date)}};
  };
  const Value d = day(2024, 5, 2);
  testing::seedTable("szlafej", std::vector<Row>{header("C1", "KP", 1002, "", "", d), header("C2", "KP", 1008, "", "", d),
                                                 header("C3", "KP", 1008, "", "Jóváírás C2", d), header("C4", "AT", 1002, "", "", d),
                                                 header("C5", "KPB", 5000, "1000", "", d), header("C6", "KP", 5000, "1000", "", d),
                                                 header("C7", "KP", 1002, "", "", day(2008, 2, 29)), header("C8", "KP", -1002, "x", "", d)});
  struct Case {
    const char* number;
    double total, cash;
  };
  for (const Case& c : {Case{"C1", 1000, 1000}, Case{"C2", 1010, 1010}, Case{"C3", -1010, -1010}, Case{"C4", 1002, 0},
                        Case{"C5", 5000, 0}, Case{"C6", 5000, 4000}, Case{"C7", 1002, 1002}, Case{"C8", 1000, 1000}}) {
    onHeader(c.number);
    EXPECT_EQ(rt::fixedText(rt::macroEval("KPSZLAERT()").numberOr(-1), 2), rt::fixedText(c.total, 2)) << c.number;
    EXPECT_EQ(rt::fixedText(rt::macroEval("KPSZLAKP()").numberOr(-1), 2), rt::fixedText(c.cash, 2)) << c.number;
  }
}

TEST_F(InvoiceValuesTest, TownOfTheCustomerOnHeadersLinesAndPartners) {
  testing::seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", Value("T1")}, {"VEVOKOD", Value(1)}},
                                                 {{"SZAMLSZAM", Value("T2")}, {"VEVOKOD", Value(2)}},
                                                 {{"SZAMLSZAM", Value("T3")}, {"VEVOKOD", Value(0)}},
                                                 {{"SZAMLSZAM", Value("T4")}, {"VEVOKOD", Value(99)}},
                                                 {{"SZAMLSZAM", Value("T5")}, {"VEVOKOD", Value(3)}}});
  struct Case {
    const char* number;
    const char* town;
  };
  for (const Case& c : {Case{"T1", "Szeged         "}, Case{"T2", "Hódmezővásárhel"}, Case{"T3", "               "},
                        Case{"T4", " Hibás kód !   "}, Case{"T5", "               "}}) {
    onHeader(c.number);
    EXPECT_EQ(rt::macroEval("SZHELYSEG(FieldGet(1))").stringOr("?"), c.town) << c.number;
    EXPECT_EQ(rt::macroEval("PSZHELYSEG(FieldGet(1))").stringOr("?"), std::string(15, ' ')) << c.number;
  }
  // On an invoice line: the customer of its header.
  testing::seedTable("szlatet", std::vector<Row>{line("T1", "A27", 1, 1, 0)});
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  EXPECT_EQ(rt::macroEval("SZHELYSEG(FieldGet(1))").stringOr("?"), "Szeged         ");
  // On the partner record itself.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea* p = table::workAreas().currentArea();
  for (p->goTop(); !p->eof() && p->fieldGet(1).numberOr(0) != 2; p->skip(1)) {
  }
  EXPECT_EQ(rt::macroEval("PSZHELYSEG(FieldGet(1))").stringOr("?"), "Hódmezővásárhel");
}

TEST_F(InvoiceValuesTest, InvoiceOrDeliveryNoteAndOrderModeLetters) {
  testing::seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", Value("M1")}, {"SZAMLDAT", day(2024, 1, 5)}, {"VRENDSZAM", Value("email")}},
                                                 {{"SZAMLSZAM", Value("M2")}, {"VRENDSZAM", Value("2024/15")}},
                                                 {{"SZAMLSZAM", Value("M3")}, {"VRENDSZAM", Value("")}},
                                                 {{"SZAMLSZAM", Value("M4")}, {"VRENDSZAM", Value("éjjel")}},
                                                 {{"SZAMLSZAM", Value("M5")}, {"VRENDSZAM", Value("-12")}}});
  testing::seedTable("szlatet", std::vector<Row>{line("M1", "A27", 1, 1, 0), line("M2", "A27", 1, 1, 0), line("XX", "A27", 1, 1, 0)});
  struct Case {
    const char* number;
    const char* marker;
    const char* mode;
  };
  for (const Case& c : {Case{"M1", "1", "E"}, Case{"M2", "2", "A"}, Case{"M3", "2", " "}, Case{"M4", "2", "É"}, Case{"M5", "2", " "}}) {
    onHeader(c.number);
    EXPECT_EQ(rt::macroEval("SZLA_SZALL()").stringOr("?"), c.marker) << c.number;
    EXPECT_EQ(rt::macroEval("NOPASZMEGRTIP()").stringOr("?"), c.mode) << c.number;
  }
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  std::vector<std::string> lineMarkers;
  table::WorkArea* t = table::workAreas().currentArea();
  for (t->goTop(); !t->eof(); t->skip(1)) lineMarkers.push_back(rt::macroEval("FSZLA_SZALL()").stringOr("?"));
  // The line of a header that is not there counts as a delivery note's.
  EXPECT_EQ(lineMarkers, (std::vector<std::string>{"1", "2", "2"}));
}

TEST_F(InvoiceValuesTest, TransferModesCountAsOnePaymentMode) {
  struct Case {
    const char* mode;
    const char* shortForm;
  };
  for (const Case& c : {Case{"AT8", "AT "}, Case{"AT", "AT "}, Case{"ATUTALÁS", "AT "}, Case{"ĆT15", "ĆT "}, Case{"ÁT30", "ÁT "},
                        Case{"KP ", "KP "}, Case{"KPB", "KPB"}, Case{"A", "A"}, Case{"", ""}})
    EXPECT_EQ(rt::macroEval("SLEFT('" + std::string(c.mode) + "')").stringOr("?"), c.shortForm) << c.mode;
}

TEST_F(InvoiceValuesTest, TheReadingOnesAreFreeOfEffects) {
  for (const char* name : {"KPSZLAERT", "KPSZLAKP", "SZHELYSEG", "PSZHELYSEG", "SZLA_SZALL", "NOPASZMEGRTIP", "SLEFT"}) {
    const rt::FunctionInfo* f = rt::findFunction(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->pure) << name;
  }
  // Keeps the window's last sums; opens the invoice header table.
  for (const char* name : {"SZBRUTTOE", "FSZLA_SZALL"}) {
    ASSERT_NE(rt::findFunction(name), nullptr) << name;
    EXPECT_FALSE(rt::findFunction(name)->pure) << name;
  }
}

}  // namespace
}  // namespace vab
