// Document totals to the fillér: per-code nets with the forint rounding remainder, VAT per code,
// the header discount, a currency document in the currency and in forints, the stored net and
// packed breakdowns written back and the stored-total shortcut, the cache of each task, and the
// rewrite of the lines' stored values in a workstation's work copy.
#include "sales/invoices/totals.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/gui/testdriver.h"
#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {
namespace {

class TotalsTest : public InvoiceTest {
 protected:
  // The result of a call text, with the currency amount PRIVATE nDev receives.
  std::string eval(const std::string& text) {
    rt::PrivateScope scope;
    Value& dev = scope.declare("nDev", Value());
    const std::string r = fill(rt::macroEval(text));
    lastDev = dev.isNumeric() ? fill(dev) : "-";
    return r;
  }
  std::string lastDev;
};

TEST_F(TotalsTest, FiguresToTheFiller) {
  invoice("K", {{"SZOSSZEG", Value(351.0, 2)}});
  for (const char* vat : {"27", "18", " 5"}) line("K", "A27", 1, 100.4, vat);
  invoice("D", {{"SZFENG", Value(10.0, 1)}});
  line("D", "A27", 1, 1000, "27");
  invoice("E", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(390.12345, 5)}, {"DEVOSSZEG", Value(156.78, 2)}});
  line("E", "A27", 1, 123.45, "27");
  // Both codes lose 0.30 by the rounding (as doubles 0.29999999999999716 and ...982): the
  // remainder stays with the first.
  invoice("T");
  line("T", "A27", 1, 100.3, "18");
  line("T", "A27", 1, 5.3, "27");
  invoice("Z");
  line("Z", "A27", 1, 100, "27");
  line("Z", "A27", 0, 50, "27");
  line("Z", "A27", 1, 70, "27", true);
  struct Case {
    const char* kerekit;
    const char* call;
    const char* result;
    const char* dev;  // what @nDev received, "-" nothing
  } cases[] = {
      {"0", "SZLAOSSZ('K', .T., '27')", "101.00", "-"},
      {"0", "SZLAOSSZ('K', .T., '18')", "100.00", "-"},
      {"0", "SZLAOSSZ('K', .T., ' 5')", "100.00", "-"},
      {"0", "SZLAOSSZ('K', .F., '27')", "27.00", "-"},
      {"0", "SZLAOSSZ('K', .F., '18')", "18.00", "-"},
      {"0", "SZLAOSSZ('K', .F., ' 5')", "5.00", "-"},
      {"0", "SZLAOSSZ('K', .F., '99')", "0.00", "-"},
      {"0", "SZLAOSSZ('K', .T.)", "301.00", "-"},
      {"0", "SZLAOSSZ('K', .T., .T.)", "301.00", "-"},
      {"0", "SZLAOSSZ('K')", "351.00", "-"},
      {nullptr, "SZLAOSSZ('K', .T., '27', .T.)", "101.20", "-"},
      {nullptr, "SZLAOSSZ('K', .F., NIL, .T.)", "351.20", "-"},
      {"0", "SZLAOSSZ('D', .T., NIL, .T.)", "900.00", "-"},
      {"0", "SZLAOSSZ('D', .F., '27')", "243.00", "-"},
      {"0", "SZLAOSSZ('D', .F.)", "1143.00", "-"},
      {nullptr, "SZLAOSSZ('E', .F., NIL, .T., NIL, @nDev)", "61163.60", "156.78"},
      {nullptr, "SZLAOSSZ('E', .F., '27', NIL, NIL, @nDev)", "13002.80", "33.33"},
      {nullptr, "SZLAOSSZ('E', .T., '27', NIL, NIL, @nDev)", "48160.70", "123.45"},
      {nullptr, "SZLAOSSZ('E', .T., NIL, NIL, NIL, @nDev)", "48160.70", "123.45"},
      {nullptr, "SZLAOSSZ('E', .F., NIL, .T., NIL, @nDev, 400)", "62712.00", "156.78"},
      {nullptr, "SZLAOSSZ('E', .F., NIL, .T., NIL, @nDev, NIL, .T.)", "156.80", "-"},
      // 105.60: nets 100 + 0.60 and 5, VAT 18.108 and 1.35 in whole forints, gross 124.60.
      {nullptr, "SZLAOSSZ('T', .T., '18', .T.)", "100.60", "-"},
      {nullptr, "SZLAOSSZ('T', .T., '27')", "5.00", "-"},
      {nullptr, "SZLAOSSZ('T', .F., '18')", "18.00", "-"},
      {nullptr, "SZLAOSSZ('T', .F., '27')", "1.00", "-"},
      {nullptr, "SZLAOSSZ('T', .F.)", "124.60", "-"},
      // Rounded to forints, 106: nets 101 and 5, VAT 18.18 and 1.35, gross 125.
      {"0", "SZLAOSSZ('T', .T., '18', .T.)", "101.00", "-"},
      {"0", "SZLAOSSZ('T', .T., '27')", "5.00", "-"},
      {"0", "SZLAOSSZ('T', .F., '18')", "18.00", "-"},
      {"0", "SZLAOSSZ('T', .F.)", "125.00", "-"},
      {"0", "SZLAOSSZ('Z', .T., NIL, .T.)", "100.00", "-"},
      {"0", "SZLAOSSZ('NINCS', .F., NIL, .T.)", "0.00", "-"},
  };
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  for (const Case& c : cases) {
    setKerekit(c.kerekit);
    EXPECT_EQ(eval(c.call), c.result) << c.call << " KEREKIT " << (c.kerekit ? c.kerekit : "none");
    EXPECT_EQ(lastDev, c.dev) << c.call;
  }
}

TEST_F(TotalsTest, TheHeaderKeepsItsNetAndBreakdownsAndAnswersFromThem) {
  invoice("E", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(390.12345, 5)}, {"DEVOSSZEG", Value(156.78, 2)}});
  line("E", "A27", 1, 123.45, "27");
  invoice("K", {{"SZOSSZEG", Value(351.0, 2)}});
  for (const char* vat : {"27", "18", " 5"}) line("K", "A27", 1, 100.4, vat);
  setKerekit("0");
  standOnHeader("K");
  EXPECT_EQ(eval("SZLAOSSZ('K', .F., NIL, .T., .T.)"), "351.00");
  EXPECT_EQ(fill(headerField("K", "SZFNETTO")), "301.00");
  EXPECT_EQ(headerField("K", "SZFAFABONT").stringOr(""), rt::padr("301.00 27%101.00;27.00 18%100.00;18.00  5%100.00;5.00 ", 120));
  setKerekit(nullptr);
  standOnHeader("E");
  EXPECT_EQ(eval("SZLAOSSZ('E', .F., NIL, .T., .T., @nDev)"), "61163.60");
  EXPECT_EQ(fill(headerField("E", "SZFNETTO")), "48160.74");
  EXPECT_EQ(fill(headerField("E", "SZFNETTOD")), "123.45");
  EXPECT_EQ(headerField("E", "SZFAFABONT").stringOr(""), rt::padr("48160.74 27%48160.74;13002.81 ", 120));
  EXPECT_EQ(headerField("E", "SZFAFABNTD").stringOr(""), rt::padr("123.45 27%123.45;33.33 ", 120));

  // Without the cache and with the lines changed, the stored figures answer from the header,
  // rounded as the lines' own figures are.
  line("E", "A27", 5, 10, "27");
  line("K", "A27", 5, 10, "27");
  sales::totals_detail::forgetCaches();
  standOnHeader("E");
  EXPECT_EQ(eval("SZLAOSSZ('E', .F., NIL, NIL, NIL, @nDev)"), "61163.60");
  EXPECT_EQ(lastDev, "156.78");
  setKerekit("0");
  standOnHeader("K");
  EXPECT_EQ(eval("SZLAOSSZ('K', .T.)"), "301.00");
  EXPECT_EQ(eval("SZLAOSSZ('K', .F.)"), "351.00");
  // A forced total reads the lines and writes the net and the breakdown afresh.
  EXPECT_EQ(eval("SZLAOSSZ('K', .T., NIL, .T.)"), "351.00");
  EXPECT_EQ(headerField("K", "SZFAFABONT").stringOr(""),
            rt::padr("351.00 27%151.00;41.00 18%100.00;18.00  5%100.00;5.00 ", 120));
  EXPECT_EQ(fill(headerField("K", "SZFNETTO")), "351.00");
}

TEST_F(TotalsTest, EachTaskKeepsItsOwnDocument) {
  invoice("A");
  line("A", "A27", 1, 1000, "27");
  invoice("B");
  line("B", "A27", 1, 2000, "27");
  setKerekit("0");
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  EXPECT_EQ(eval("SZLAOSSZ('A', .T., NIL, .T.)"), "1000.00");
  // A's line changes: the same task's next call answers from its cache, as before.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(rt::padr("A", 10)), false));
  ASSERT_TRUE(w->rlock());
  w->fieldPut("ELMENNY", Value(2.0, 2));
  w->commit();
  w->unlockAll();
  std::string other;
  auto t = gui::test::startThread([&] { other = fill(rt::macroEval("SZLAOSSZ('B', .T., NIL, .T.)")); });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(other, "2000.00");
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  EXPECT_EQ(eval("SZLAOSSZ('A', .F., '27')"), "270.00");
  EXPECT_EQ(eval("SZLAOSSZ('A', .T.)"), "1000.00");
  EXPECT_EQ(eval("SZLAOSSZ('A', .T., NIL, .T.)"), "2000.00");
}

// A window totals while it waits inside SZLAOSSZ (a call by name during which the others run);
// meanwhile 300 windows come, total and end. Each one's cache goes with its task, and the
// waiting one's stays with it to the end of its call.
TEST_F(TotalsTest, ACacheLivesAsLongAsItsTask) {
  invoice("A");
  line("A", "A27", 1, 1000, "27");
  invoice("B");
  line("B", "A27", 1, 2000, "27");
  setKerekit("0");
  int waiter = -1;
  bool go = false;
  rt::registerFunction("AFADAT", [&](rt::Args a) {
    if (rt::currentTask().id() == waiter)
      while (!go) gui::sleep(2);  // yields to the other windows
    return a[1];
  }, 2, 2);
  std::string waited;
  auto first = gui::test::startThread([&] {
    waiter = rt::currentTask().id();
    waited = fill(rt::macroEval("SZLAOSSZ('A', .T., NIL, .T.)"));
  });
  ASSERT_TRUE(gui::test::pumpUntil([&] { return waiter > 0; }));
  for (int i = 0; i < 300; ++i) {
    std::string other;
    auto t = gui::test::startThread([&] { other = fill(rt::macroEval("SZLAOSSZ('B', .T., NIL, .T.)")); });
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    ASSERT_EQ(other, "2000.00") << i;
  }
  EXPECT_TRUE(first->running());
  EXPECT_LE(sales::totals_detail::cachedTasks(), 2u);  // the waiting window's, and this one's at most
  go = true;
  ASSERT_TRUE(gui::test::waitThreadEnd(*first));
  EXPECT_EQ(waited, "1000.00");
  EXPECT_TRUE(first->lastError().empty()) << first->lastError();
  EXPECT_LE(sales::totals_detail::cachedTasks(), 1u);
}

// A workstation's work copy of lines that keep their stored net and VAT: the copy is totalled
// against the matching header copy, its lines are rewritten and made to add up, and the shared
// descriptors stay as they were; the installation that never rewrites leaves them alone.
TEST_F(TotalsTest, WorkCopyLinesAreRewrittenToAddUp) {
  // The work letter of a station may be any letter, X among them ("SZLATETX" pairs with "SZLAFEJX").
  for (const std::string letter : {"W", "X"}) {
    SCOPED_TRACE(letter);
    rt::publics::set("FelhNev", Value(""));
    auto open = [this](const std::string& alias, const std::vector<table::FieldDef>& fields, const char* key) {
      const std::string path = (dir_ / (alias + ".DBF")).string();
      table::createTable(path, fields);
      table::OpenSpec spec;
      spec.file = path;
      spec.alias = alias;
      const int area = table::workAreas().use(spec);
      EXPECT_GT(area, 0);
      table::WorkArea::IndexCreate ix;
      ix.bagPath = (dir_ / (alias + ".NTX")).string();
      ix.keyText = key;
      table::workAreas().area(area)->createIndex(ix);
      return table::workAreas().area(area);
    };
    table::WorkArea* head = open("SZLAFEJ" + letter + "1",
                                 {{"SZAMLSZAM", 'C', 10, 0},
                                  {"SZALLDAT", 'D', 8, 0},
                                  {"SZAMLDAT", 'D', 8, 0},
                                  {"FIZHAT", 'D', 8, 0},
                                  {"VEVOKOD", 'N', 4, 0},
                                  {"FIZETOKOD", 'N', 4, 0}},
                                 "SZAMLSZAM");
    ASSERT_TRUE(head->append());
    head->fieldPut(1, Value("W"));
    head->fieldPut(6, Value(1));
    head->commit();
    head->unlockAll();
    table::WorkArea* lines = open("SZLATET" + letter + "1",
                                  {{"SZAMLSZM", 'C', 10, 0},
                                   {"TETSZ", 'N', 2, 0},
                                   {"CIKKSZAM", 'C', 14, 0},
                                   {"ELMENNY", 'N', 9, 2},
                                   {"ELEGYSAR", 'N', 10, 2},
                                   {"ARENGEDM", 'N', 4, 1},
                                   {"TAFAKOD", 'C', 2, 0},
                                   {"TNETTO", 'N', 12, 2},
                                   {"TAFA", 'N', 12, 2}},
                                  "SZAMLSZM");
    auto stored = [&](double net, double vat) {
      for (lines->goTop(); !lines->eof(); lines->skip(1)) {
        ASSERT_TRUE(lines->rlock());
        lines->fieldPut("TNETTO", Value(net, 2));
        lines->fieldPut("TAFA", Value(vat, 2));
        lines->commit();
      }
      lines->unlockAll();
    };
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(lines->append());
      lines->fieldPut(1, Value("W"));
      lines->fieldPut(3, Value("A27"));
      lines->fieldPut(4, Value(1.0, 2));
      lines->fieldPut(5, Value(100.4, 2));
      lines->commit();
    }
    lines->unlockAll();
    stored(100.4, 27.11);
    setKerekit("0");
    rt::registerFunction(
        "LRAZUN", [](rt::Args) { return Value(true); }, 0, 0);
    auto written = [&] {
      std::string s;
      for (lines->goTop(); !lines->eof(); lines->skip(1))
        s += lines->fieldGet("TAFAKOD").stringOr("") + ":" + fill(lines->fieldGet("TNETTO")) + "/" +
             fill(lines->fieldGet("TAFA")) + " ";
      return s;
    };
    table::workAreas().select(lines->number());
    lines->goTop();
    EXPECT_EQ(eval("SZLAOSSZ('W', .F., NIL, .T., .T.)"), "255.00");
    EXPECT_EQ(table::workAreas().current(), lines->number());
    EXPECT_EQ(written(), "27:101.00/27.00 27:100.00/27.00 ");
    EXPECT_EQ(TableDesc(rt::publics::get("szlatet")).alias(), "SZLATET");
    EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).alias(), "SZLAFEJ");
    // Without the rewrite flag, or in the installation that never rewrites, the lines stay.
    stored(100.4, 27.11);
    EXPECT_EQ(eval("SZLAOSSZ('W', .F., NIL, .T.)"), "255.00");
    EXPECT_EQ(written(), "27:100.40/27.11 27:100.40/27.11 ");
    rt::publics::set("FelhNev", Value("Pazufi Kft"));
    EXPECT_EQ(eval("SZLAOSSZ('W', .F., NIL, .T., .T.)"), "255.00");
    EXPECT_EQ(written(), "27:100.40/27.11 27:100.40/27.11 ");
  }
}

// Codes from the articles at the final invoice's date even where the lines keep their own; a
// payer abroad gets the export code whatever it holds; weight and volume for a caller that
// keeps them, leaving out empty and deleted lines.
TEST_F(TotalsTest, ArticleCodesWeightAndVolume) {
  invoice("G1");
  line("G1", "A27", 1, 100, "18");
  invoice("G2", {{"VEVOKOD", Value(2)}, {"FIZETOKOD", Value(2)}});
  line("G2", "A27", 3, 100, "27");
  line("G2", "A18", 0, 100, "18");
  line("G2", "A27", 2, 100, "27", true);
  setKerekit("0");
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  EXPECT_EQ(eval("SZLAOSSZ('G1', .F., '18', .T.)"), "18.00");
  {
    rt::PrivateScope scope;
    scope.declare("dTeljDatV", Value(rt::Date::fromYmd(2025, 3, 10)));
    EXPECT_EQ(eval("SZLAOSSZ('G1', .F., '27', .T.)"), "27.00");
    EXPECT_EQ(eval("SZLAOSSZ('G1', .F., '18')"), "0.00");
    scope.declare("OsszTomeg", Value(99));
    scope.declare("OsszM3", Value(99));
    EXPECT_EQ(eval("SZLAOSSZ('G2', .T., 'K ', .T.)"), "300.00");
    EXPECT_EQ(eval("SZLAOSSZ('G2', .F.)"), "300.00");
    EXPECT_EQ(fill(rt::macroEval("OsszTomeg")), "4.50");
    EXPECT_EQ(fill(rt::macroEval("OsszM3")), "0.60");
  }
}

// Two workstations total two documents of one header table at once: each writes its own
// document's stored net and breakdown, and each sees the other's.
TEST_F(TotalsTest, TwoWorkstationsWriteTheirOwnHeaders) {
  invoice("K");
  for (const char* vat : {"27", "18", " 5"}) line("K", "A27", 1, 100.4, vat);
  invoice("D", {{"SZFENG", Value(10.0, 1)}});
  line("D", "A27", 1, 1000, "27");
  setKerekit("0");
  table::workAreas().closeAll();
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    bool ok = false;
    try {
      standOnHeader("K");
      char c = 'r';
      ok = ::write(ready[1], &c, 1) == 1 && ::read(go[0], &c, 1) == 1;
      ok = ok && rt::macroEval("SZLAOSSZ('K', .F., NIL, .T.)").numberOr(0) == 351;
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  standOnHeader("D");
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  EXPECT_EQ(eval("SZLAOSSZ('D', .F., NIL, .T.)"), "1143.00");
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fill(headerField("K", "SZFNETTO")), "301.00");
  EXPECT_EQ(fill(headerField("D", "SZFNETTO")), "900.00");
  EXPECT_EQ(headerField("K", "SZFAFABONT").stringOr(""), rt::padr("301.00 27%101.00;27.00 18%100.00;18.00  5%100.00;5.00 ", 120));
  EXPECT_EQ(headerField("D", "SZFAFABONT").stringOr(""), rt::padr("900.00 27%900.00;243.00 ", 120));
}

// Called from a delivery-note header, the delivery-note lines count, not an invoice's of the
// same number.
TEST_F(TotalsTest, ADeliveryNoteHeaderTotalsDeliveryNoteLines) {
  invoice("N1");
  line("N1", "A27", 1, 1000, "27");
  add("szallfej", {{"SZAMLSZAM", Value("N1")}, {"FIZETOKOD", Value(1)}});
  add("szalltet", {{"SZAMLSZM", Value("N1")}, {"CIKKSZAM", Value("A27")}, {"ELMENNY", Value(2.0, 2)},
                   {"ELEGYSAR", Value(50.0, 2)}, {"SZTAFA", Value("27")}});
  setKerekit("0");
  ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej")));
  EXPECT_EQ(eval("SZLAOSSZ('N1', .F., NIL, .T.)"), "127.00");
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  EXPECT_EQ(eval("SZLAOSSZ('N1', .F., NIL, .T.)"), "1270.00");
}

}  // namespace
}  // namespace vab::testing
