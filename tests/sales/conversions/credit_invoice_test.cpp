// The quantity credit of an invoice: refusals, the credit's header and lines, its stock, the
// date rule, a write refused part way and two stations crediting one invoice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "sales/conversions/conversion_sources.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/credit_invoice.h"
#include "stock/maintenance/key_restock.h"
#include "stock/posting/stock_query.h"
#include "ui/lookup/advance_checks.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;

Value no(const char* n) { return Value(rt::padr(n, 10)); }
std::string trim(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

class CreditInvoice : public ConversionTest {
 protected:
  void SetUp() override {
    open("credit");
    rt::publics::set("FelhNev", Value("TESZT KFT"));
    rt::publics::set("SMPBizKell", Value(""));
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PRNEV", Value("Teszt")}, {"PORSZ", Value("H")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Test GmbH")}, {"PRNEV", Value("Test")}, {"PORSZ", Value("D")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Zsák")}, {"AAFA", Value("27")}, {"AELSZAR", Value(60, 2)}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Alma")}, {"AAFA", Value("18")}, {"AELSZAR", Value(30, 2)}}});
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("H3")}, {"FISZOVEG", Value("30 nap")}, {"FINAP", Value(30)}},
                                         {{"FIKOD", Value("KP")}, {"FISZOVEG", Value("Készpénz")}, {"FINAP", Value(0)}}});
    invoice("25100001", 1, "H3", ymd(2025, 2, 3), 0);                 // 1: an ordinary invoice
    invoice("25100002", 2, "H3", ymd(2025, 2, 4), 400);               // 2: in a currency, abroad
    invoice("25100003", 1, "H3", ymd(2025, 2, 5), 0, "Jóváírás");     // 3: itself a credit
    invoice("25100004", 1, "H3", ymd(2025, 2, 6), 0);                 // 4: deleted below
    invoice("25100005", 1, "KP", ymd(2025, 2, 7), 0);                 // 5: cash
    invoice("25200001", 1, "H3", ymd(2025, 2, 8), 0);                 // 6: of another site
    line("25100001", 1, "A1", 2, 100, "05", -60);
    line("25100001", 2, "A2", 3, 50, "18", 30);
    line("25100001", 3, "A1", 1, 100, "05", 60);
    line("25100002", 1, "A1", 1, 10, "27", 60);
    line("25100004", 1, "A1", 1, 10, "27", 60);
    line("25100005", 1, "A2", 1, 10, "18", 30);
    line("25200001", 1, "A2", 1, 10, "18", 30);
    // The stock the stored lines leave: 5 of each out of warehouse 1, none left.
    seedTable("raktar", std::vector<Row>{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A1")}, {"RNYITOKM", Value(5.0, 3)}, {"RCSOKKM", Value(5.0, 3)}},
                                         {{"RAKSZAM", Value(1)}, {"RASZAM", Value("A2")}, {"RNYITOKM", Value(5.0, 3)}, {"RCSOKKM", Value(5.0, 3)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(4);
    ASSERT_TRUE(w->rlock());
    w->deleteRecord();
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }
  void invoice(const char* n, int customer, const char* mode, rt::Date perf, double rate, const char* ref = "") {
    sources::creditable(n, customer, mode, perf, rate, ref);
  }
  void line(const char* n, int t, const char* article, double qty, double price, const char* vat, double settlement) {
    sources::creditableLine(n, t, article, qty, price, vat, settlement);
  }
  static bool seeded(const Value& number) {
    const std::string n = trim(number);
    return n.size() == 8;  // the credits are numbered with the four-digit year
  }
  // Credits the invoice at record `rec`, answering the questions in order.
  void credit(uint32_t rec, std::deque<std::string> a) {
    answers = std::move(a);
    boxes.clear();
    standOn("szlafej", rec);
    rt::currentTask().settings.deleted = false;  // as the list shows them
    sales::SZAMLASTORNO();
    rt::currentTask().settings.deleted = true;
  }
  // The records of a table whose number (field 1) is not one of the seeded invoices.
  std::vector<std::vector<Value>> credits(const char* desc) {
    std::vector<std::vector<Value>> out;
    for (auto& r : records(desc))
      if (!seeded(r[0])) out.push_back(r);
    return out;
  }
  // The credits made so far taken back, so the seeded invoices can be credited again.
  void clearCredits() {
    for (const char* d : {"szlafej", "szlatet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(false), Value(0)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip()) {
        if (seeded(w->fieldGet(1))) continue;
        ASSERT_TRUE(w->rlock());
        w->deleteRecord();
        w->commit();
        w->unlockAll();
      }
    }
  }
  double stock(const char* article) { return stock::AKTKESZC(Value(1), Value(article), true); }

  std::vector<Value> edited;
  std::vector<Value> printed;
  NamedStandIn editor_{"SZAMLAKARB", [this](rt::Args a) { edited.push_back(Value::array({a[1], a[2]})); return Value(true); }};
  NamedStandIn print_{"SZAMLANYOM", [this](rt::Args a) { printed.push_back(a[1]); return Value(); }};
  NamedStandIn moziz_{"MOZIZ", [](rt::Args) { return Value(); }};
};

TEST_F(CreditInvoice, ACreditDatedTodayRepeatsTheInvoiceNegatedAndBringsTheGoodsBack) {
  const auto before = records("szlafej")[0];
  credit(1, {"I", "M", "I"});
  EXPECT_EQ(boxes, (std::vector<std::string>{"Valóban jóváíró számlát kíván készíteni ?",
                                             "A jóváíró számla dátuma a mai nap vagy a régi számla telj.napja legyen ?", "A számla nyomtatható ?"}));
  const auto heads = credits("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  const auto& h = heads[0];
  const std::string number = trim(h[0]);
  EXPECT_EQ(number, "2025100001");
  EXPECT_EQ(h[1].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(h[2].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(h[3].asDate(), ymd(2025, 4, 9));
  EXPECT_EQ(trim(h[6]), "Jóváírás");
  EXPECT_EQ(h[11].numberOr(0), 381);  // the amount stays positive: field 7 gives the sign
  EXPECT_EQ(h[12].numberOr(0), 2);
  EXPECT_EQ(h[14].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(trim(h[16]), "Sztornó számla (a 25100001 sz. számla sztornója)");
  EXPECT_TRUE(h[17].asDate().empty());                       // settlement date
  EXPECT_EQ(h[19].numberOr(-1), 0);                          // no rate on a credit of today
  EXPECT_EQ(h[28].numberOr(-1), 0);                          // print count
  EXPECT_EQ(h[30].numberOr(-1), 0);                          // hand-over id
  EXPECT_EQ(trim(h[31]), "");                                // hand-over mark
  // The lines: quantities negated, settlement prices never negative, the article's VAT code of
  // the credit's date; everything else as on the credited lines.
  const auto lines = recordsByName("szlatet", {"SZAMLSZM", "TETSZ", "CIKKSZAM", "ELMENNY", "ELEGYSAR", "ARENGEDM", "ELSZAMAR", "SZTAFA"});
  std::vector<std::string> got;
  for (const auto& l : lines)
    if (trim(l[0]) == number)
      got.push_back(std::to_string(int(l[1].numberOr(0))) + " " + trim(l[2]) + " " + rt::str(l[3].numberOr(0), 6, 1) + " " +
                    rt::str(l[4].numberOr(0), 6, 1) + " " + rt::str(l[5].numberOr(0), 4, 1) + " " + (l[6].numberOr(-1) >= 0 ? "+" : "-") +
                    " " + trim(l[7]));
  EXPECT_EQ(got, (std::vector<std::string>{"1 A1   -2.0  100.0  5.0 + 27", "2 A2   -3.0   50.0  5.0 + 18", "3 A1   -1.0  100.0  5.0 + 27"}));
  EXPECT_EQ(stock("A1"), 3);
  EXPECT_EQ(stock("A2"), 3);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(trim(printed[0]), number);
  EXPECT_TRUE(edited.empty());
  // The credited invoice is as it was, and the list marks it.
  const auto after = records("szlafej")[0];
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) EXPECT_TRUE(rt::valuesEqual(after[k], before[k], true)) << "field " << k + 1;
  standOn("szlafej", 1);
  Value mark;
  EXPECT_TRUE(lookup::JOVAIRT(no("25100001"), Value(1), &mark));
  EXPECT_EQ(trim(mark), "! Jóváírt !");
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(CreditInvoice, RefusalsAndDeclinedQuestionsWriteNothing) {
  credit(1, {"I", "R", "N"});
  ASSERT_EQ(credits("szlafej").size(), 1u);
  const auto linesBefore = records("szlatet").size();
  struct Case {
    uint32_t rec;
    std::deque<std::string> answers;
    const char* message;
  } cases[] = {{3, {}, "Jóváíró számlát nem lehet jóváírni !"},
               {4, {}, "Törölt számlát nem lehet jóváírni !"},
               {1, {}, "A számlát már jóváírta, nem lehet ismét jóváírni !"},
               {5, {"N"}, "Valóban jóváíró számlát kíván készíteni ?"},
               {6, {"I", "M", "N"}, "A telephely nem egyezik az eredeti számlán szereplővel !|Jóváhagyja ?"}};
  for (const auto& c : cases) {
    credit(c.rec, c.answers);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), c.message);
    EXPECT_EQ(credits("szlafej").size(), 1u) << c.message;
    EXPECT_EQ(records("szlatet").size(), linesBefore) << c.message;
  }
  // A declined question used no number up.
  credit(5, {"I", "M", "N"});
  ASSERT_EQ(credits("szlafej").size(), 2u);
  EXPECT_EQ(trim(credits("szlafej")[1][0]), "2025100002");
  // The credit itself is a credit invoice.
  const auto made = credits("szlafej")[0];
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(made[0], false));
  credit(table::workAreas().currentArea()->recNo(), {});
  EXPECT_EQ(boxes.back(), "Jóváíró számlát nem lehet jóváírni !");
}

TEST_F(CreditInvoice, TheDateRuleDecidesTheDatesTheRateTheVatCodesAndTheEditor) {
  struct Case {
    const char* firm;
    std::deque<std::string> answers;
    bool today;
  } cases[] = {{"TESZT KFT", {"I", "M", "N"}, true}, {"TESZT KFT", {"I", "R", "N"}, false}, {"TAMERU BT", {"I", "N"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firm + std::string(c.today ? " today" : " old date"));
    rt::publics::set("FelhNev", Value(c.firm));
    clearCredits();
    edited.clear();
    credit(2, c.answers);
    EXPECT_EQ(boxes.size(), c.answers.size());
    const auto heads = credits("szlafej");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0][1].asDate(), c.today ? ymd(2025, 3, 10) : ymd(2025, 2, 4));
    EXPECT_EQ(heads[0][2].asDate(), ymd(2025, 3, 10));
    EXPECT_EQ(heads[0][19].numberOr(0), c.today ? 0 : 400);
    // Today abroad with a rate: " 0"; the old date keeps the credited line's code.
    const auto lines = recordsByName("szlatet", {"SZAMLSZM", "SZTAFA"});
    EXPECT_EQ(lines.back()[1].stringOr(""), c.today ? " 0" : "27");
    EXPECT_EQ(edited.size(), c.today ? 1u : 0u);
    if (!edited.empty()) {
      EXPECT_EQ(trim(edited[0].asArray()->items[0]), trim(heads[0][0]));
      EXPECT_EQ(edited[0].asArray()->items[1].numberOr(0), 2);
    }
  }
}

TEST_F(CreditInvoice, ACashCreditIsStatusSixOnlyWithoutCashVouchers) {
  credit(5, {"I", "M", "N"});
  EXPECT_EQ(credits("szlafej").back()[12].numberOr(0), 6);
  rt::publics::set("SMPBizKell", Value("I"));
  credit(1, {"I", "M", "N"});
  EXPECT_EQ(credits("szlafej").back()[12].numberOr(0), 2);
}

TEST_F(CreditInvoice, AWriteRefusedAtTheThirdLineLeavesNothingAndNamesTheNumber) {
  // Another handle holds the line table's file lock when the third line would be appended; it
  // lets go when the clerk gives the append up.
  int other = 0;
  bool held = false;
  docstore::write_unit_detail::setWriteHook([&](const std::string& step, int n) {
    if (step != "line" || n != 3) return;
    table::OpenSpec s;
    s.file = (data_ / "SZLATET.DBF").string();
    s.alias = "OTHER";
    const int here = table::workAreas().current();
    other = table::workAreas().use(s);
    ASSERT_NE(other, 0);
    ASSERT_TRUE(table::workAreas().area(other)->file().lockFile());
    held = true;
    table::workAreas().select(here);
  });
  NamedStandIn giveUp{"MESSAGEBOX", [&](rt::Args a) {
                        boxes.push_back(a[3].stringOr(""));
                        if (other && held) table::workAreas().area(other)->file().unlockAll();
                        held = false;
                        return Value("N");
                      }};
  credit(1, {"I", "M", "N"});
  docstore::write_unit_detail::setWriteHook({});
  if (other) table::workAreas().close(other);
  EXPECT_TRUE(credits("szlafej").empty());
  EXPECT_TRUE(credits("szlatet").empty());
  EXPECT_EQ(stock("A1"), 0);
  EXPECT_EQ(stock("A2"), 0);
  EXPECT_TRUE(printed.empty());
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("számú jóváíró számla írása nem sikerült"), std::string::npos) << boxes.back();
  EXPECT_NE(boxes.back().find("2025100001"), std::string::npos) << boxes.back();
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  // Nothing of it stands in the way of the credit made afterwards.
  credit(1, {"I", "M", "N"});
  EXPECT_EQ(credits("szlafej").size(), 1u);
  EXPECT_EQ(stock("A1"), 3);
}

// Stopped before a line, between a line and its stock posting, or before the header: the next
// credit of the invoice finishes it with every line posted once.
TEST_F(CreditInvoice, AStationStoppedOnTheWayIsFinishedWithoutPostingTwice) {
  struct Case {
    uint32_t rec;
    const char* step;
    int n;
    const char* article;
    double stock;
    size_t lines;
  } cases[] = {{1, "line", 2, "A1", 3, 3}, {5, "step", 1, "A2", 1, 1}, {5, "header", 0, "A2", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + std::to_string(c.n));
    clearCredits();
    // The stock the documents now give (the credit cleared away had brought goods back).
    for (const char* a : {"A1", "A2"}) ASSERT_TRUE(stock::restockKey(Value(1), Value(a)));
    const double before = stock(c.article);
    EXPECT_EQ(station([&] { credit(c.rec, {"I", "M", "N"}); }, c.step, c.n), 3);
    ASSERT_EQ(docstore::write_unit_detail::journalCount(), 1);
    // The next credit of the invoice finishes it, and is then refused.
    credit(c.rec, {"I", "M", "N"});
    EXPECT_EQ(boxes.back(), "A számlát már jóváírta, nem lehet ismét jóváírni !");
    EXPECT_EQ(credits("szlafej").size(), 1u);
    EXPECT_EQ(credits("szlatet").size(), c.lines);
    EXPECT_EQ(stock(c.article) - before, c.stock);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
}

TEST_F(CreditInvoice, TwoStationsCreditingOneInvoiceMakeOneCredit) {
  int asked[2], go[2];
  ASSERT_EQ(::pipe(asked), 0);
  ASSERT_EQ(::pipe(go), 0);
  table::workAreas().closeAll();
  // The second station has found no credit yet and waits at its date question ...
  const pid_t second = ::fork();
  if (second == 0) {
    NamedStandIn box{"RMESSAGEBOX", [&](rt::Args a) {
                       const std::string text = a[3].stringOr("");
                       boxes.push_back(text);
                       if (text.starts_with("A jóváíró számla dátuma")) {
                         char ch;
                         (void)!::write(asked[1], "q", 1);
                         (void)!::read(go[0], &ch, 1);
                         return Value("M");
                       }
                       return Value(text.starts_with("Valóban") ? "I" : "N");
                     }};
    credit(1, {});
    ::_exit(boxes.back().starts_with("A számlát már jóváírta") ? 7 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(asked[0], &c, 1), 1);
  // ... while the first makes its credit; the second then writes nothing.
  EXPECT_EQ(station([this] { credit(1, {"I", "M", "N"}); }), 0);
  (void)!::write(go[1], "g", 1);
  int status = 0;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  EXPECT_EQ(credits("szlafej").size(), 1u);
  EXPECT_EQ(credits("szlatet").size(), 3u);
  EXPECT_EQ(stock("A1"), 3);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  for (int fd : {asked[0], asked[1], go[0], go[1]}) ::close(fd);
}

TEST_F(CreditInvoice, TheListCreditsWithEnterAndMarksTheCreditedInvoice) {
  std::vector<std::string> seen;  // per pass: the reference column of rows 1 and 2
  std::string title, help;
  size_t columns = 0;
  Value f4;
  NamedStandIn browse{"KODBROWSE", [&](rt::Args a) {
                        title = a[3].asArray()->items[0].stringOr("");
                        help = a[3].asArray()->items[1].stringOr("");
                        columns = a[4].asArray()->items.size();
                        f4 = util::callIfExists("SETKEY_R", {Value(-3)});
                        const Value ref = a[4].asArray()->items[5].asArray()->items[1];
                        table::WorkArea* w = table::workAreas().currentArea();
                        const auto pass = [&] {
                          for (uint32_t r : {1u, 2u}) {
                            w->goTo(r);
                            seen.push_back(trim(rt::evalBlock(ref)));
                          }
                        };
                        pass();
                        w->goTo(1);
                        answers = {"I", "M", "N"};
                        rt::evalBlock(a[12]);  // Enter on the first invoice
                        pass();
                        // A deleted invoice takes the highlighted colours.
                        w->goTo(4);
                        seen.push_back(rt::evalBlock(a[8]).asArray()->items[0].numberOr(0) == 1 ? "deleted" : "plain");
                        return Value();
                      }};
  sales::SZAMLALST1();
  EXPECT_EQ(title, "Számla mennyiségi jóvárás (sztornó)");
  EXPECT_NE(help.find(",Enter:Jóváírás,F4:Megtekint"), std::string::npos) << help;
  EXPECT_EQ(columns, 14u);
  EXPECT_TRUE(f4.isBlock());
  EXPECT_EQ(seen, (std::vector<std::string>{"", "", "! Jóváírt !", "", "deleted"}));
  // The credit: lines negated, the goods back in stock.
  const auto heads = credits("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(stock("A1"), 3);
  EXPECT_EQ(stock("A2"), 3);
  double sum = 0;
  for (const auto& l : credits("szlatet")) sum += l[3].numberOr(0);
  EXPECT_EQ(sum, -6);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_TRUE(util::callIfExists("SETKEY_R", {Value(-3)}).isNil());
}

}  // namespace
}  // namespace vab::testing
