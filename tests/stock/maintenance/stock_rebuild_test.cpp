// The stock rebuild: the replay of every kind of document line with the lines it leaves out,
// the records it removes, the report of changed quantities, the revaluation, the opening date of
// a record, and what stops it: posting switched off, the stock table held elsewhere, a run that
// broke off in any phase.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "other_workstation.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "stock/maintenance/stock_correction.h"
#include "stock/maintenance/stock_fold.h"
#include "stock/maintenance/stock_rebuild.h"
#include "stock/posting/posting_fixture.h"
#include "stock/posting/stock_query.h"

namespace vab::testing {
namespace {

rt::Date day(int m, int d) { return rt::Date::fromYmd(2024, m, d); }

class StockRebuild : public PostingTest {
 protected:
  void extraTables() override {
    for (const char* t : {"BSZFEJ", "BSZTET", "SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "FORG"})
      if (!std::filesystem::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }
  void SetUp() override {
    PostingTest::SetUp();
    for (const char* n : {"MOZIZ", "KIVDBIR"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
    rt::registerFunction("MEDIT", [this](rt::Args a) { return shown.push_back(a[1].stringOr("")), Value(); });
  }

  // Articles, stock records and a document of every kind; see the expected report below.
  void documents() {
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AELSZAR", Value::number(10)}},
                   {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}, {"AKESZLKEZ", Value("1")}},
                   {{"ASZAM", Value("C-300")}, {"ANEV", Value("Alátét")}}});
    seed("raktar", {stock(1, "A-100", 10, 99), stock(1, "B-200", 5), stock(1, "C-300", 1), stock(1, "C-300", 1), stock(2, "X-9", 0, 0, 4)});
    seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(day(6, 1))}}});
    seed("bsztet", {supply(1, 1, "A-100", 5, 8, 10), supply(1, 2, "A-100", 100, -1, 10), supply(1, 3, "B-200", 7, 8, 10)});
    seed("szlafej", {{{"SZAMLSZAM", Value("SZ1")}, {"SZALLDAT", Value(day(6, 10))}, {"KTELEPKOD", Value(1)}}});
    seed("szlatet", {line("SZ1", 1, "A-100", 3, 150, 1), line("SZ1", 2, "A-100", 100, 150, 1, "2"), line("SZ1", 3, "A-100", 100, -5, 1),
                     line("SZ1", 4, "X-9", 1, 20, 2)});
    seed("szallfej", {{{"SZAMLSZAM", Value("L1")}, {"SZALLDAT", Value(day(6, 11))}, {"KTELEPKOD", Value(1)}, {"LKESZ", Value(1)}},
                      {{"SZAMLSZAM", Value("L2")}, {"SZALLDAT", Value(day(6, 11))}, {"KTELEPKOD", Value(1)}, {"LKESZ", Value(8)}}});
    seed("szalltet", {line("L1", 1, "A-100", 2, 150, 2), line("L2", 1, "A-100", 50, 150, 1)});
    seed("forg", {move(1, 1, 2, "A-100", 1), move(3, 0, 2, "X-9", 2)});
    seed("forg", {move(2, 0, 1, "A-100", 50)}, true);
  }
  static FieldValues supply(int doc, int item, const char* article, double qty, double buy, double settle) {
    return {{"BSZLSZM", Value(doc)},          {"BTETSZ", Value(item)},           {"BCIKKSZAM", Value(article)}, {"BEMENNY", Value::number(qty)},
            {"BEEGYSAR", Value::number(buy)}, {"BEELSZAR", Value::number(settle)}, {"BTRAKTAR", Value(1)}};
  }
  static FieldValues line(const char* doc, int item, const char* article, double qty, double price, int warehouse, const char* kind = "1") {
    return {{"SZAMLSZM", Value(doc)},          {"TETSZ", Value(item)},     {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty)},
            {"ELEGYSAR", Value::number(price)}, {"STRAKTAR", Value(warehouse)}, {"CFAJTA", Value(kind)}};
  }
  static FieldValues move(int number, int out, int in, const char* article, double qty) {
    return {{"FSZAM", Value(number)}, {"FKIRAKTAR", Value(out)},     {"FBERAKTAR", Value(in)}, {"FDATUM", Value(day(6, 12))},
            {"FCIKK", Value(article)}, {"FMENNY", Value::number(qty)}, {"FAR", Value::number(10)}};
  }
  std::string report() const {
    std::ifstream in(data_ / "REGENHIB.TXT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static double qty(int w, const char* article) { return stock::AKTKESZC(Value(w), Value(article), true); }
  static double value(int w, const char* article) { return stock::AKTKESZC(Value(w), Value(article), false); }

  // What the regeneration asks through windows: its parameter form accepted as it stands.
  void regenerationStandIns() {
    rt::registerFunction("READMODALR", [](rt::Args) { return Value(3); });
    for (const char* n : {"SAYGEN", "GETGEN", "HELPCOLLECT", "HELPCLOSE", "ABLAKNYIT", "ABLAKZAR"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
  }

  std::vector<std::string> shown;
};

const std::string kName41(41, ' ');
const std::string kReport = std::string("Rakt. Cikkszám         Megnevezés\r\n") +
                            "  1 A-100          Csavar" + std::string(35, ' ') + "   109.00 ->     9.00\r\n" +
                            "  1 B-200          Anya Seek hiba\r\n" +
                            "  2 X-9            " + kName41 + "    -4.00 ->     1.00\r\n" +
                            "  1 B-200          Anya törölve\r\n" +
                            "  1 C-300          Alátét törölve";

TEST_F(StockRebuild, ReplaysTheDocumentsAndReportsChangedQuantities) {
  documents();
  table::workAreas().closeAll();
  answers = {"I", "I"};  // revalue; view the report
  rt::callFunction("KESZLREG", {Value(true)});
  EXPECT_EQ(titles, (std::vector<std::string>{"Átértékelés", ""}));
  // Supply 5, invoice 3, delivery note 2 (into the header's warehouse), movement 1 out.
  EXPECT_EQ(qty(1, "A-100"), 9);
  EXPECT_EQ(qty(2, "A-100"), 1);
  EXPECT_EQ(qty(2, "X-9"), 1);
  EXPECT_EQ(qty(1, "B-200"), 0);
  // Revalued at the settlement price 10: opening 100, increase 5 x 10, decrease 6 x 10.
  EXPECT_EQ(value(1, "A-100"), 90);
  EXPECT_EQ(value(2, "X-9"), 0);
  // The duplicate and the article without stock handling are gone.
  std::vector<std::string> left;
  for (const StockRec& r : records()) left.push_back(std::to_string(r.warehouse) + "/" + r.article + (r.deleted ? " deleted" : ""));
  EXPECT_EQ(left, (std::vector<std::string>{"1/A-100", "1/C-300", "2/X-9", "2/A-100"}));
  // The report in code page 852 with CR LF between lines, shown on request.
  const std::string bytes = report();
  EXPECT_EQ(rt::toUtf8(bytes, rt::CodePage::Cp852), kReport);
  EXPECT_NE(bytes.find("Al\xA0t\x82t"), std::string::npos);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], kReport);
  // The invoice line without a settlement price got the article's.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(1);
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet("ELSZAMAR").numberOr(0), 10);
  EXPECT_FALSE(stock::runMarkStands());
  // A second run changes nothing, so it reports nothing and leaves no report.
  table::workAreas().closeAll();
  answers = {"N"};
  rt::callFunction("KESZLREG", {Value(true)});
  EXPECT_FALSE(std::filesystem::exists(data_ / "REGENHIB.TXT"));
  EXPECT_EQ(qty(1, "A-100"), 9);
}

// Lines dated before a record's opening date are in its opening stock already.
TEST_F(StockRebuild, LinesCountFromTheRecordsOpeningDate) {
  seed("agtor", {{{"ASZAM", Value("A-100")}}});
  FieldValues rec = stock(1, "A-100", 10);
  rec.push_back({"RNYITODAT", Value(day(6, 5))});
  seed("raktar", {rec});
  seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(day(6, 1))}},
                  {{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(2)}, {"BSZLDAT", Value(day(6, 5))}}});
  seed("bsztet", {supply(1, 1, "A-100", 5, 8, 10), supply(2, 1, "A-100", 3, 8, 10)});
  table::workAreas().closeAll();
  answers = {"N"};
  rt::callFunction("KESZLREG", {Value(true)});
  EXPECT_EQ(qty(1, "A-100"), 13);
}

TEST_F(StockRebuild, RefusesWithPostingOffOrTheStockTableHeldElsewhere) {
  documents();
  marker("KESZLETN.TXT");
  stock::posting_detail::forgetSwitch();
  table::workAreas().closeAll();
  rt::callFunction("KESZLREG", {Value(true)});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A készletkezelés ki van kapcsolva (KESZLETN.TXT), a feldolgozás nem indítható !");
  std::filesystem::remove(data_ / "KESZLETN.TXT");
  stock::posting_detail::forgetSwitch();

  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "RAKTAR.DBF", OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other.took());
  boxes.clear();
  rt::callFunction("KESZLREG", {Value(true)});
  other.release();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "A feldolgozás nem futott le, meg kell ismételni !");
  EXPECT_EQ(qty(1, "A-100"), 109);
  EXPECT_FALSE(stock::runMarkStands());
  EXPECT_FALSE(std::filesystem::exists(data_ / "RAK_WORK.DBF"));
}

// A run that needs its tables to itself takes every one before it changes anything: a source
// another station holds ends the run with the layer's box naming that table and MHIBA, the
// stock as it was and no run mark; "I" to the box's question waits on, and the run goes on.
TEST_F(StockRebuild, ATableHeldElsewhereStopsEveryRunBeforeItChangesAnything) {
  documents();
  rt::publics::set("lSzallVan", Value(true));
  std::vector<std::string> layerBoxes;
  std::function<void()> onAsk;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args a) {
    layerBoxes.push_back(a[3].stringOr(""));
    if (!onAsk) return Value("N");
    onAsk();
    onAsk = nullptr;
    return Value("I");
  });
  regenerationStandIns();
  rt::registerFunction("MNYITO", [](rt::Args) { return Value(0); });  // the fold's opening stock
  const struct {
    const char* run;
    const char* file;
    const char* named;
  } cases[] = {{"KESZLREG", "SZLAFEJ.DBF", "(SZLAFEJ)"}, {"KESZLREG", "SZALLTET.DBF", "(SZALLTET)"}, {"KESZLREG", "FORG.DBF", "(FORG)"},
               {"KESZLREG", "AGTOR.DBF", "(AGTOR)"},    {"REGEN", "SZLATET.DBF", "(SZLATET)"},     {"REGEN", "SZALLFEJ.DBF", "(SZALLFEJ)"},
               {"REGEN", "BSZTET.DBF", "(BSZTET)"},     {"KLTJAV", "SZLATET.DBF", "(SZLATET)"},   {"KESZLHALM", "FORG.DBF", "(FORG)"}};
  for (const auto& c : cases) {
    table::workAreas().closeAll();
    OtherWorkstation other(data_ / c.file, OtherWorkstation::Holds::Open);
    ASSERT_TRUE(other.took());
    boxes.clear();
    layerBoxes.clear();
    answers = {"I", "N", "N", "N"};
    if (std::string(c.run) == "KESZLHALM") stock::KESZLHALM(day(6, 1));
    else rt::callFunction(c.run, std::string(c.run) == "KESZLREG" ? std::vector<Value>{Value(true)} : std::vector<Value>{});
    other.release();
    ASSERT_FALSE(layerBoxes.empty()) << c.run << " " << c.file;
    EXPECT_NE(layerBoxes[0].find(c.named), std::string::npos) << layerBoxes[0];
    EXPECT_NE(layerBoxes[0].find("Megkíséreljem mégegyszer ?"), std::string::npos) << layerBoxes[0];
    ASSERT_FALSE(boxes.empty()) << c.run << " " << c.file;
    EXPECT_EQ(boxes.back(), "A feldolgozás nem futott le, meg kell ismételni !") << c.run << " " << c.file;
    table::workAreas().closeAll();
    EXPECT_EQ(qty(1, "A-100"), 109) << c.run << " " << c.file;
    EXPECT_EQ(records().size(), 5u) << c.run << " " << c.file;
    EXPECT_FALSE(stock::runMarkStands()) << c.run << " " << c.file;
    EXPECT_FALSE(std::filesystem::exists(data_ / "REGENHIB.TXT")) << c.run << " " << c.file;
  }
  // "I" waits for the table, here let go meanwhile: the run goes on to its whole result.
  table::workAreas().closeAll();
  auto other = std::make_shared<OtherWorkstation>(data_ / "SZLATET.DBF", OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other->took());
  onAsk = [other] { other->release(); };
  answers = {"N", "N"};
  boxes.clear();
  layerBoxes.clear();
  rt::callFunction("KESZLREG", {Value(true)});
  EXPECT_EQ(layerBoxes.size(), 1u);
  table::workAreas().closeAll();
  EXPECT_EQ(qty(1, "A-100"), 9);
  EXPECT_FALSE(stock::runMarkStands());
}

// The rebuild and the regeneration count the same lines: receipt 10, delivery notes in every
// state (open ones 0, 1 and 7 of 1 each; one invoiced or cancelled at 8 and one invoiced at 9,
// 3 each, whose invoice of 3 carries their goods), and lines dated before the record's opening
// date (in the opening stock already).
TEST_F(StockRebuild, RebuildAndRegenerationGiveTheSameStockOverEveryDocumentState) {
  rt::publics::set("lSzallVan", Value(true));
  regenerationStandIns();
  seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AELSZAR", Value::number(10)}}});
  FieldValues rec = stock(1, "A-100", 0);
  rec.push_back({"RNYITODAT", Value(day(6, 5))});
  seed("raktar", {rec});
  seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(day(6, 6))}},
                  {{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(2)}, {"BSZLDAT", Value(day(6, 1))}}});
  seed("bsztet", {supply(1, 1, "A-100", 10, 8, 10), supply(2, 1, "A-100", 100, 8, 10)});
  seed("szlafej", {{{"SZAMLSZAM", Value("SZ1")}, {"SZALLDAT", Value(day(6, 10))}, {"KTELEPKOD", Value(1)}, {"LKESZ", Value(2)}},
                   {{"SZAMLSZAM", Value("SZ0")}, {"SZALLDAT", Value(day(6, 2))}, {"KTELEPKOD", Value(1)}, {"LKESZ", Value(2)}}});
  seed("szlatet", {line("SZ1", 1, "A-100", 3, 150, 1), line("SZ0", 1, "A-100", 50, 150, 1)});
  std::vector<FieldValues> heads, lines;
  for (const int state : {0, 1, 7, 8, 9}) {
    const std::string n = "L" + std::to_string(state);
    heads.push_back({{"SZAMLSZAM", Value(n)}, {"SZALLDAT", Value(day(6, 11))}, {"KTELEPKOD", Value(1)}, {"LKESZ", Value(state)}});
    lines.push_back(line(n.c_str(), 1, "A-100", state >= 8 ? 3 : 1, 150, 1));
  }
  seed("szallfej", heads);
  seed("szalltet", lines);
  seed("forg", {move(1, 1, 0, "A-100", 2)});
  table::workAreas().closeAll();
  answers = {"N"};
  rt::callFunction("KESZLREG", {Value(true)});
  table::workAreas().closeAll();
  EXPECT_EQ(qty(1, "A-100"), 10 - 3 - 3 - 2);
  answers = {"I", "N"};
  rt::callFunction("REGEN");
  table::workAreas().closeAll();
  EXPECT_EQ(qty(1, "A-100"), 10 - 3 - 3 - 2);
  EXPECT_FALSE(stock::runMarkStands());
}

// A run killed in any phase leaves its mark; the next run says so and gives the full result.
TEST_F(StockRebuild, RunKilledInAnyPhaseIsRepeatedWhole) {
  documents();
  for (int phase = 1; phase <= 5; ++phase) {
    table::workAreas().closeAll();
    const pid_t child = ::fork();
    if (child == 0) {
      auto phases = std::make_shared<int>(0);
      rt::registerFunction("MOZIZ", [phase, phases](rt::Args a) {
        if (a[1].stringOr("") == "E" && ++*phases == phase) ::raise(SIGKILL);
        return Value();
      });
      try {
        rt::callFunction("KESZLREG", {Value(true)});
      } catch (...) {
      }
      ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << phase;
    EXPECT_TRUE(stock::runMarkStands()) << phase;
    boxes.clear();
    answers = {"N", "N"};
    rt::callFunction("KESZLREG", {Value(true)});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "A feldolgozás nem futott le, meg kell ismételni !") << phase;
    EXPECT_FALSE(stock::runMarkStands()) << phase;
    EXPECT_EQ(qty(1, "A-100"), 9) << phase;
    EXPECT_EQ(qty(2, "X-9"), 1) << phase;
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// Folding: the movement summaries give the stock at the start of the new opening date.
class StockFold : public StockRebuild {
 protected:
  void SetUp() override {
    StockRebuild::SetUp();
    // The record's opening quantity plus 5 received on 1 June, when the fold reaches that day.
    rt::registerFunction("MNYITO", [this](rt::Args a) {
      calls.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + " " + std::to_string(a[2].asInt()) + " " + a[3].asDate().dtos() +
                      (a[7].logicalOr(false) ? " current" : ""));
      table::WorkArea* wa = table::workAreas().currentArea();
      const double q = wa->fieldGet(3).numberOr(0) + (a[3].asDate() > day(6, 1) ? 5 : 0);
      a.ref(4) = Value::number(q * 3);
      return Value::number(q);
    });
  }
  static std::vector<std::string> openings() {
    std::vector<std::string> r;
    for (const StockRec& s : records()) r.push_back(std::to_string(s.warehouse) + "/" + s.article);
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->setOrder(0);
    size_t i = 0;
    for (wa->goTop(); !wa->eof(); wa->skip(1), ++i)
      r[i] += " " + rt::fixedText(wa->fieldGet(3).numberOr(0), 0) + "/" + rt::fixedText(wa->fieldGet(4).numberOr(0), 0) + " " +
              (wa->fieldGet(5).isDate() ? wa->fieldGet(5).asDate().dtos() : "") + " +" + rt::fixedText(wa->fieldGet(6).numberOr(0), 0);
    return r;
  }
  std::vector<std::string> calls;
};

TEST_F(StockFold, FoldsUpToTheDateOnceAndTheRebuildKeepsTheStock) {
  seed("agtor", {{{"ASZAM", Value("A-100")}, {"AELSZAR", Value::number(2)}}});
  FieldValues later = stock(2, "A-100", 4, 1);
  later.push_back({"RNYITODAT", Value(day(7, 1))});
  seed("raktar", {stock(1, "A-100", 10, 5), later, stock(1, "A-100", 1)});
  seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(day(6, 1))}}});
  seed("bsztet", {supply(1, 1, "A-100", 5, 8, 10)});
  table::workAreas().closeAll();
  EXPECT_TRUE(rt::callFunction("KESZLHALM", {Value(day(6, 1))}).logicalOr(false));
  // Folded at the settlement price; a record opened later is left; the duplicate is gone.
  EXPECT_EQ(openings(), (std::vector<std::string>{"1/A-100 15/30 20240602 +0", "2/A-100 4/0 20240701 +1"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"A-100 1 20240602 current", "A-100 1 20240602 current"}));
  EXPECT_FALSE(stock::runMarkStands());
  // The same date again changes nothing.
  table::workAreas().closeAll();
  EXPECT_TRUE(rt::callFunction("KESZLHALM", {Value(day(6, 1))}).logicalOr(false));
  EXPECT_EQ(openings(), (std::vector<std::string>{"1/A-100 15/30 20240602 +0", "2/A-100 4/0 20240701 +1"}));
  // A rebuild afterwards does not post the supply of 1 June a second time.
  table::workAreas().closeAll();
  answers = {"N", "N"};
  rt::callFunction("KESZLREG", {Value(true)});
  EXPECT_EQ(qty(1, "A-100"), 15);
}

TEST_F(StockFold, NotWithoutTheMovementSummaries) {
  rt::unregisterFunction("MNYITO");
  seed("raktar", {stock(1, "A-100", 10, 5)});
  EXPECT_FALSE(stock::KESZLHALM(day(6, 1)));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A nyitókészlet számítása|nem érhető el ebben a változatban.");
  EXPECT_EQ(qty(1, "A-100"), 15);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The copy's update, on a table of the stock table's layout.
TEST_F(StockRebuild, CopyUpdateArithmetic) {
  seed("raktar", {stockRow(1, "A-100", 10, 100, 4, 40)});
  const Value target = rt::publics::get("raktar");
  const struct {
    int w;
    bool in, ordinary;
    double factor;
  } posts[] = {{1, true, true, -1}, {1, true, false, 1}, {2, false, false, 1}, {0, true, true, 1}};
  for (const auto& p : posts) EXPECT_TRUE(stock::KESZALLM(target, Value(p.w), Value("A-100"), 3, 2, p.in, p.ordinary, p.factor));
  // 3 at 2 with the factor -1 takes 3/6 off the increase; a take-back of an issue lowers the
  // decrease; a missing record gets the movement as it comes, whatever the kind.
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 7, 94, 1, 34), turnover(2, "A-100", 0, 0, 3, 6)}));
}

TEST_F(StockRebuild, CorrectionListsTheDifferencesAndRevaluesOnRequest) {
  seed("agtor", {{{"ASZAM", Value("A-100")}, {"AELSZAR", Value::number(2)}}});
  seed("raktar", {stock(1, "A-100", 10, 5, 3), stock(1, "B-200", 0, 2)});
  seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(day(6, 1))}}});
  seed("bsztet", {supply(1, 1, "A-100", 4, 8, 10), supply(1, 2, "B-200", 2, 8, 10)});
  table::workAreas().closeAll();
  ASSERT_FALSE(std::filesystem::exists(data_ / "RAKTARM.DBF"));
  inBrowse = [this] {
    table::workAreas().currentArea()->goTo(1);
    rt::evalBlock(browses.back().enter);
    return Value();
  };
  answers = {"I"};
  rt::callFunction("KLTJAV");
  EXPECT_TRUE(std::filesystem::exists(data_ / "RAKTARM.DBF"));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(articles(browses[0].rows), (std::vector<std::string>{"1/A-100"}));
  EXPECT_TRUE(browses[0].help.ends_with(",Enter:Javít,F4:Forgalom")) << browses[0].help;
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].mode, 2);
  EXPECT_EQ(titles, (std::vector<std::string>{"Átértékelés"}));
  // Quantities untouched; values at the settlement price 2.
  EXPECT_EQ(qty(1, "A-100"), 12);
  EXPECT_EQ(value(1, "A-100"), 20 + 10 - 6);
  EXPECT_EQ(value(1, "B-200"), 0);
  EXPECT_FALSE(stock::runMarkStands());
  for (const auto& f : files()) EXPECT_EQ(f.find("/WS"), std::string::npos) << f;
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The menu entry asks the date, then a confirmation; only then does it fold.
TEST_F(StockFold, MenuEntryAsksTheDateAndConfirms) {
  seed("raktar", {stock(1, "A-100", 10, 5)});
  for (const char* n : {"ABLAKNYIT", "SAYGEN", "GETGEN"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  int key = 27;
  rt::registerFunction("READMODALR", [&key](rt::Args) {
    rt::assignVar("dHalmDat", Value(day(6, 1)));
    return Value(key);
  });
  const struct {
    int key;
    const char* answer;
    double opening;
  } cases[] = {{27, "I", 10}, {3, "N", 10}, {3, "I", 15}};
  for (const auto& c : cases) {
    key = c.key;
    answers = {c.answer};
    titles.clear();
    table::workAreas().closeAll();
    rt::callFunction("KESZLHALMM");
    EXPECT_EQ(titles.size(), c.key == 3 ? 1u : 0u);
    EXPECT_EQ(openings()[0].substr(0, 10), std::string("1/A-100 ") + (c.opening == 15 ? "15" : "10")) << c.key << c.answer;
  }
  EXPECT_EQ(boxes.back(), "A forgalom " + rt::dtoc(day(6, 1)) + "-ig a nyitókészletbe kerül.|Indítható ?");
}

// The date entry is a date from the start: an entry over an empty variable would take the typed
// digits as text, and the fold would never run.
TEST_F(StockFold, TheDateEntryStartsAsAnEmptyDate) {
  for (const char* n : {"ABLAKNYIT", "SAYGEN", "GETGEN"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  Value seen;
  rt::registerFunction("READMODALR", [&seen](rt::Args) {
    rt::findVar("dHalmDat", seen);
    return Value(27);
  });
  rt::callFunction("KESZLHALMM");
  ASSERT_TRUE(seen.isDate());
  EXPECT_TRUE(seen.asDate().empty());
}

}  // namespace
}  // namespace vab::testing
