// The partner's account card: the rows gathered from invoices, delivery notes and supplies, the
// settled amount of an invoice, and the list with its totals, marks and delay column.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "db/access/access.h"
#include "master/master_fixture.h"
#include "master/partners/partner_turnover.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

// What the list showed: per row kind, number, amount, payable, and the marks and delay.
struct Shown {
  std::string kind, number;
  double amount = 0, payable = 0;
  bool overdue = false, late = false;
  double delay = 0;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Shown& s) {
  return o << s.kind << "/" << s.number << "/" << s.amount << "/" << s.payable << "/" << s.overdue << s.late << "/" << s.delay;
}

class PartnerTurnoverTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("pforg");
    for (const char* t : {"SZALLFEJ", "KSZAMBAN", "BSZAMBAN", "BANKBIZ"})
      if (links || std::string(t) == "SZALLFEJ") makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
    openDataDir();
    rt::clock::setFixedLocal(2024, 6, 30, 12);
    std::filesystem::create_directories(dir_ / "WORK");
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    ::setenv("VAB_WORK_DIR", (dir_ / "WORK").c_str(), 1);
    partners::turnover_detail::resetForTests();
    if (links) {
      // The payment links as the finance catalogue describes them.
      auto link = [](const char* var, const char* file, std::vector<IndexSpec> ix) {
        rt::publics::set(var, makeDescriptor(TableHead{file, file, false, {}}, Value::array(), Value::array(), ix));
      };
      link("kszamban", "KSZAMBAN", {{"KSB_SSZ", "KSZAMSZAM"}, {"KSB_BSZ", "KBIZBANK"}, {"KSB_PSZ", "KPENZTSZ"}});
      link("bszamban", "BSZAMBAN", {{"BSB_SSZ", "BSZAMSZAM"}, {"BSB_BSZ", "BBIZSZAM"}, {"BSB_PSZ", "BPENZTSZ"}});
      // The bank part describes its documents; where it is not linked in, a stand-in of it.
      if (!rt::functionExists("FILESBANKBIZ")) {
        standInBank_ = true;
        rt::registerFunction("FILESBANKBIZ", [](rt::Args) {
          rt::publics::set("bankbiz", makeDescriptor(TableHead{"BANKBIZ", "Bankbizonylat", false, {}}, Value::array(), Value::array(),
                                                     {{"BB_SSZ", "BBSORSZAM"}, {"BB_KIV", "BBKIVONAT"}, {"BB_PAR", "BBPARNER"}}));
          return Value();
        }, 0, 0);
      }
      partners::paymentLinkDescriptors();
    }
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    for (const char* n : {"MOZIZ", "SAVSETK", "RESTSETK", "WMG"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    // The finance part's no-detail message, where it is not linked in: noted as its name.
    if (!rt::functionExists("VNINCSADAT")) {
      standInNoData_ = true;
      rt::registerFunction("VNINCSADAT", [this](rt::Args) {
        boxes.push_back("VNINCSADAT");
        return Value();
      }, 0, 0);
    }
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      ++browses;
      title = a[3].asArray()->at(1).stringOr("");
      columns = static_cast<int>(a[4].asArray()->size());
      const auto& colours = *a[8].asArray();
      Value sums;
      rt::findVar("aTetSumBlock", sums);
      footers.clear();
      for (const Value& s : sums.asArray()->items)
        footers.push_back(std::round(rt::evalBlock(s.asArray()->at(2)).numberOr(-1) * 100) / 100);
      shown.clear();
      table::WorkArea& w = *table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      auto marked = [&](size_t col) {
        if (col > colours.size() || !colours.at(static_cast<int64_t>(col)).isBlock()) return false;
        return rt::evalBlock(colours.at(static_cast<int64_t>(col))).asArray()->at(1).numberOr(0) == 1;
      };
      for (w.goTop(); !w.eof(); w.skip()) {
        Shown s{std::string(rt::rtrim(w.fieldGet(8).stringOr(""))), std::string(rt::alltrim(w.fieldGet(2).stringOr(""))),
                w.fieldGet(6).numberOr(0), w.fieldGet(7).numberOr(0), marked(2), marked(8), -1};
        if (columns == 9) s.delay = rt::evalBlock(a[4].asArray()->at(9).asArray()->at(2)).numberOr(-1);
        shown.push_back(s);
      }
      return Value();
    });
  }
  void TearDown() override {
    if (standInBank_) rt::unregisterFunction("FILESBANKBIZ");
    if (standInNoData_) rt::unregisterFunction("VNINCSADAT");
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    rt::clock::setFixed(std::nullopt);
    partners::turnover_detail::resetForTests();
    closeDataDir();
  }

  bool standInBank_ = false;
  bool standInNoData_ = false;

  void expectNoWorkFiles() {
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "WORK")) ADD_FAILURE() << e.path();
  }

  static Row invoice(const char* number, int customer, double total, int state, const char* mode = "AT", const char* ref = "",
                     rt::Date settled = {}) {
    return Row{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(d(6, 1))}, {"FIZHAT", Value(d(6, 10))}, {"VEVOKOD", Value(customer)},
               {"FIZETOKOD", Value(customer + 10)}, {"VRENDSZAM", Value(ref)}, {"FIZETMOD", Value(mode)},
               {"SZOSSZEG", Value::number(total, 2)}, {"LKESZ", Value(state)}, {"PUTELJDAT", Value(settled)}};
  }

  bool links = true;
  std::string answer = "V";
  std::vector<std::string> boxes;
  std::vector<Shown> shown;
  std::vector<double> footers;
  std::string title;
  int columns = 0, browses = 0;
  std::string workDirWas_;
};

// A bank link of `value` to bank document `doc`; `cash` the invoice's cash-voucher total.
struct Links {
  std::map<std::string, std::vector<std::pair<int, double>>> bank;
  std::map<std::string, double> cash;
  void install() {
    rt::registerFunction("BANKVISZ", [this](rt::Args a) {
      const std::string number(rt::rtrim(a[1].stringOr("")));
      if (a[4].stringOr("B") == "P") return Value::number(cash[number], 2);
      std::vector<Value> out;
      for (const auto& [doc, value] : bank[number]) out.push_back(a[3].numberOr(0) == 1 ? Value(doc) : Value::number(value, 2));
      return Value::array(std::move(out));
    });
  }
};

TEST_F(PartnerTurnoverTest, TheListOrdersByDateWithTotalsMarksAndDelay) {
  auto row = [](const char* kind, const char* number, rt::Date date, rt::Date due, double amount, double payable, rt::Date settled) {
    return Value::array({Value(kind), Value(number), Value(date), Value(due), Value("AT"), Value::number(amount, 2),
                         Value::number(payable, 2), Value(settled)});
  };
  const Value rows = Value::array({
      row("S+", "B-LATE16", d(6, 5), d(6, 1), 500, 0, d(6, 17)),
      row("S+", "A-OVERDUE", d(6, 2), d(6, 29), 100, 0.01, {}),
      row("S-", "CREDIT", d(6, 3), d(6, 1), -50, -50, {}),
      row("S+", "ONTIME15", d(6, 4), d(6, 1), 10, 0, d(6, 16)),
      row("S+", "NODUE", d(6, 6), {}, 20, 20, {}),
      row("S+", "EARLY", d(6, 7), d(6, 20), 30, 0, d(6, 10)),
      row("S+", "TODAY", d(6, 8), d(6, 30), 40, 40, {}),
      row("T+", "UNDATED-LONG-NUMBER", {}, d(6, 1), 5, 0, {}),
  });
  partners::PFORGLIST(rows, Value("Teszt Kft."), Value(true));
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(title, "Teszt Kft. részletes forgalma");
  EXPECT_EQ(columns, 9);
  EXPECT_EQ(footers, (std::vector<double>{655, 10.01}));
  const std::vector<Shown> expected{
      {"T+", "UNDATED-LO", 5, 0, false, false, 0},  // no date: first, both dates empty, cut to 10
      {"S+", "A-OVERDUE", 100, 0.01, true, false, 0},
      {"S-", "CREDIT", -50, -50, false, false, 0},
      {"S+", "ONTIME15", 10, 0, false, false, 15},
      {"S+", "B-LATE16", 500, 0, false, true, 16},
      {"S+", "NODUE", 20, 20, true, false, 0},  // an empty due date is earlier than today
      {"S+", "EARLY", 30, 0, false, false, 0},
      {"S+", "TODAY", 40, 40, false, false, 0},  // due today: not overdue yet
  };
  EXPECT_EQ(shown, expected);
  expectNoWorkFiles();

  // Without the payable columns: six columns, one total, nothing marked; German title of no name.
  rt::publics::set("R_Nyelv", 2);
  partners::PFORGLIST(rows, Value(""), Value(false));
  EXPECT_EQ(title, " Umsatz");
  EXPECT_EQ(columns, 6);
  EXPECT_EQ(footers, (std::vector<double>{655}));
  for (const Shown& s : shown) EXPECT_FALSE(s.overdue || s.late) << s;
  expectNoWorkFiles();
}

TEST_F(PartnerTurnoverTest, NoRowsGiveTheNoDataMessage) {
  partners::PFORGLIST(Value::array(), Value("X"), Value(true));
  partners::PFORGLIST(Value(), Value("X"), Value(true));
  EXPECT_EQ(browses, 0);
  EXPECT_EQ(boxes, (std::vector<std::string>(2, "VNINCSADAT")));
  expectNoWorkFiles();
}

TEST_F(PartnerTurnoverTest, SettledAmountOfAnInvoice) {
  seedTable("bankbiz", std::vector<Row>{{{"BBSORSZAM", Value(1)}, {"BBKIVONAT", Value(0)}, {"BBTIPUS", Value("BKIF")}},
                                        {{"BBSORSZAM", Value(2)}, {"BBKIVONAT", Value(7)}, {"BBTIPUS", Value("BKIF")}},
                                        {{"BBSORSZAM", Value(3)}, {"BBKIVONAT", Value(0)}, {"BBTIPUS", Value("BNBM")}}});
  Links l;
  l.install();
  const struct {
    const char* name;
    int state;
    const char* ref;
    std::vector<std::pair<int, double>> bank;
    double cash;
    double settled;
  } cases[] = {
      {"full when closed", 6, "", {{1, 400}}, 0, 1000},
      {"unbooked bank + cash", 3, "", {{1, 400}}, 100, 100},
      {"on a statement", 2, "", {{2, 400}}, 0, 400},
      {"NBM kind", 5, "", {{3, 250}}, 0, 250},
      {"missing bank document", 4, "", {{99, 400}}, 0, 0},
      {"not yet settled", 1, "", {{2, 400}}, 100, 0},
      {"credit note", 3, "Jóváírás 1", {{2, 300}}, 0, -300},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string number = "C" + std::to_string(++n);
    seedTable("szlafej", std::vector<Row>{invoice(number.c_str(), 1, 1000, c.state, "AT", c.ref)});
    l.bank[number] = c.bank;
    l.cash[number] = c.cash;
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goBottom();
    EXPECT_DOUBLE_EQ(partners::TELJNUM(), c.settled) << c.name;
  }
  // A foreign invoice: the currency amounts at the invoice's rate, to the forint decimals.
  seedTable("szlafej", std::vector<Row>{[] {
              Row r = invoice("EUR", 1, 3890.35, 3);
              r["DEVNEM"] = Value("EUR");
              r["DEVSZORZ"] = Value::number(389.035, 5);
              r["DEVOSSZEG"] = Value::number(10, 2);
              return r;
            }()});
  l.bank["EUR"] = {{2, 3.33}};
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  table::workAreas().currentArea()->goBottom();
  EXPECT_DOUBLE_EQ(partners::TELJNUM(Value(false)), 1295.49);
  EXPECT_DOUBLE_EQ(partners::TELJNUM(Value(true)), 3.33);
}

TEST_F(PartnerTurnoverTest, TheCardGathersInvoicesNotesAndSupplies) {
  seedTable("bankbiz", std::vector<Row>{{{"BBSORSZAM", Value(1)}, {"BBKIVONAT", Value(0)}, {"BBTIPUS", Value("BKIF")}}});
  Links l;
  l.bank["PART"] = {{1, 400}};
  l.cash["PART"] = 100;
  l.bank["KP"] = {{1, 400}};
  l.install();
  seedTable("szlafej", std::vector<Row>{invoice("CREDIT", 1, 1000, 0, "AT", "Jóváírás 9"), invoice("KP", 1, 200, 0, "KP"),
                                        invoice("CLOSED", 1, 300, 6), invoice("PART", 1, 1000, 3), invoice("OTHER", 2, 999, 0)});
  seedTable("szlafej", std::vector<Row>{invoice("DELETED", 1, 50, 0)}, true);
  seedTable("szallfej", std::vector<Row>{invoice("NOTE", 1, 70, 5), invoice("RETURN", 1, 30, 0, "AT", "Jóváírás"),
                                         invoice("INVOICED", 1, 80, 8), invoice("OTHERNOTE", 11, 10, 0)});
  seedTable("Bszfej", std::vector<Row>{{{"BSZLSZAM", Value(42)}, {"BSZLAZON", Value("Visszáru 1")}, {"BSZALLKOD", Value(1)},
                                        {"BSZLDAT", Value(d(6, 3))}}});
  rt::currentTask().settings.deleted = true;
  partners::PARTFORG(Value(1));
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(boxes, std::vector<std::string>{"Vevő vagy fizető cég szerinti szelekciót kér ?"});
  EXPECT_EQ(columns, 9);  // the links are in use
  std::map<std::string, std::tuple<std::string, double, double>> got;
  for (const Shown& s : shown) got[s.number] = {s.kind, s.amount, s.payable};
  const std::map<std::string, std::tuple<std::string, double, double>> expected{
      {"CREDIT", {"S-", -1000, -1000}}, {"KP", {"S+", 200, 0}},   {"CLOSED", {"S+", 300, 0}},
      {"PART", {"S+", 1000, 900}},      {"NOTE", {"T+", 70, 0}},  {"RETURN", {"T-", -30, 0}},
      {"42", {"F+", 0, 0}}};
  EXPECT_EQ(got, expected);
  // The deleted-record filter is back on, and the invoice and supply tables are closed again.
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_EQ(table::workAreas().areaOf("SZLAFEJ"), 0);
  EXPECT_EQ(table::workAreas().areaOf("BSZFEJ"), 0);

  // The choice stays for the window: a caller's "by payer" is overridden and nothing is asked.
  Value payer(false);
  partners::PARTFORG(Value(1), &payer);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(payer.asLogical());
  // Another window makes its own choice: there the caller's "by payer" stands.
  {
    rt::Task other("other");
    rt::TaskScope in(other);
    rt::setTaskDataDir(data_.string());
    Value byPayer(false);
    partners::PARTFORG(Value(1), &byPayer);
    EXPECT_FALSE(byPayer.asLogical());
    table::workAreas().closeAll();
  }
  EXPECT_EQ(boxes.size(), 1u);
  expectNoWorkFiles();
}

TEST_F(PartnerTurnoverTest, TheSettlementsSignOfEachInvoiceOnTheCard) {
  // The settlement's sign, read on the invoice's own record: an advance invoice that reduces the
  // amount counts against it like a credit note, a plain one for it.
  rt::registerFunction("ELOJEL", [](rt::Args) {
    table::WorkArea* w = table::workAreas().currentArea();
    return Value(w && rt::rtrim(w->fieldGet(1).stringOr("")) == "ADV" ? -1 : 1);
  });
  seedTable("szlafej", std::vector<Row>{invoice("ADV", 1, 400, 0, "AT", "E:2024/1"), invoice("PLAIN", 1, 300, 0)});
  partners::PARTFORG(Value(1));
  rt::unregisterFunction("ELOJEL");
  ASSERT_EQ(browses, 1);
  std::map<std::string, std::tuple<std::string, double, double>> got;
  for (const Shown& s : shown) got[s.number] = {s.kind, s.amount, s.payable};
  const std::map<std::string, std::tuple<std::string, double, double>> expected{{"ADV", {"S-", -400, -400}},
                                                                                 {"PLAIN", {"S+", 300, 300}}};
  EXPECT_EQ(got, expected);
  expectNoWorkFiles();
}

TEST_F(PartnerTurnoverTest, InJanuaryLastYearsCopyAddsItsEarlierInvoices) {
  rt::clock::setFixedLocal(2025, 1, 15, 12);
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); });
  seedTable("szlafej", std::vector<Row>{invoice("2025/00001", 1, 100, 0), invoice("2024/00009", 1, 50, 0)});
  auto numbers = [this] {
    std::set<std::string> out;
    for (const Shown& s : shown) out.insert(s.number);
    return out;
  };
  partners::PARTFORG(Value(1));  // no copy yet: skipped
  EXPECT_EQ(numbers(), (std::set<std::string>{"2025/00001", "2024/00009"}));
  // The copy, its indexes made when the card opens it.
  const std::string copy = (data_ / "SZLAFEJK.DBF").string();
  ::vab::testing::makeCatalogueTable("SZLAFEJ", copy);
  auto& areas = table::workAreas();
  const int a = areas.use({copy, "KCOPY", false, false, std::nullopt});
  table::WorkArea& w = *areas.area(a);
  for (const auto& [number, customer] : {std::pair{"2024/00007", 1}, std::pair{"2025/00002", 1}, std::pair{"2024/00008", 2}}) {
    ASSERT_TRUE(w.append());
    w.fieldPut("SZAMLSZAM", Value(number));
    w.fieldPut("VEVOKOD", Value(customer));
    w.fieldPut("SZOSSZEG", Value::number(10, 2));
  }
  w.commit();
  areas.close(a);
  partners::PARTFORG(Value(1));
  EXPECT_EQ(numbers(), (std::set<std::string>{"2024/00007", "2025/00001", "2024/00009"}));
}

TEST_F(PartnerTurnoverTest, ByPayerTheNotesWithoutAPayerOrderGoByCustomer) {
  seedTable("szlafej", std::vector<Row>{invoice("BYCUST", 1, 10, 0), invoice("BYPAYER", 5, 20, 0)});  // payer 15
  seedTable("szallfej", std::vector<Row>{invoice("NOTE1", 1, 70, 0), invoice("NOTE15", 15, 30, 0)});
  answer = "F";
  partners::PARTFORG(Value(15));
  std::vector<std::string> numbers;
  for (const Shown& s : shown) numbers.push_back(s.number);
  EXPECT_EQ(numbers, (std::vector<std::string>{"BYPAYER", "NOTE15"}));
}

TEST_F(PartnerTurnoverTest, EmptyCodeAndNoDocuments) {
  partners::PARTFORG(Value(0));
  EXPECT_EQ(boxes, std::vector<std::string>{"A partner kódja hiányzik !"});  // the choice not asked
  seedTable("szlafej", std::vector<Row>{invoice("DELETED", 3, 50, 0)}, true);
  boxes.clear();
  partners::PARTFORG(Value(3));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Vevő vagy fizető cég szerinti szelekciót kér ?", "VNINCSADAT"}));
  EXPECT_EQ(browses, 0);
}

class TurnoverWithoutLinksTest : public PartnerTurnoverTest {
 protected:
  void SetUp() override {
    links = false;
    PartnerTurnoverTest::SetUp();
  }
};

TEST_F(TurnoverWithoutLinksTest, TheSettlementDateDecidesThePayable) {
  seedTable("szlafej", std::vector<Row>{invoice("OPEN", 1, 100, 3)});
  partners::PARTFORG(Value(1));
  EXPECT_EQ(columns, 6);  // neither links nor a settlement date
  EXPECT_EQ(shown, (std::vector<Shown>{{"S+", "OPEN", 100, 100, false, false, -1}}));
  seedTable("szlafej", std::vector<Row>{invoice("PAID", 1, 100, 3, "AT", "", d(6, 12))});
  partners::PARTFORG(Value(1));
  EXPECT_EQ(columns, 9);
  std::vector<double> payables;
  for (const Shown& s : shown) payables.push_back(s.payable);
  EXPECT_EQ(payables, (std::vector<double>{100, 0}));
}

}  // namespace
}  // namespace vab::testing
