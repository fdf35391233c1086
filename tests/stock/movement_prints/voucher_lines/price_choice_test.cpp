// The price choice of a movement voucher: the question and its letters, the marker files, the
// installations that settle the price themselves, a promotion, and the sale price fixed in the
// line under the record lock (stored on the first print, read back on later ones; another
// station holding the line: said, nothing written, the print goes on).
#include <sys/wait.h>
#include <unistd.h>

#include "voucher_lines_fixture.h"

namespace vab::testing {
namespace {

class VlPriceChoice : public VlVoucherTest {
 protected:
  // One line of 12 of article A (settlement price 100) printed; the code row's figures from the
  // unit column on.
  std::string figures(stock::VoucherRun& run) {
    const std::vector<std::string> rows = printItems(run);
    return rows.size() > 1 ? std::string(rt::utf8Mid(rows[1], 44)) : "";
  }
  double fixedPriceOf(uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(0)));
    table::WorkArea* f = table::workAreas().currentArea();
    f->goTo(rec);
    return f->fieldGet("FKIEGYSAR").numberOr(-1);
  }
  void setArticlePrice(double price) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* a = table::workAreas().currentArea();
    ASSERT_TRUE(a->seek(Value(rt::padr("A", 14)), false));
    ASSERT_TRUE(a->rlock());
    a->fieldPut("AAR1", Value(price, 2));
    a->commit();
    a->unlockAll();
  }
};

// Which price a voucher shows, by marker files, installation and answer.
TEST_F(VlPriceChoice, PriceByMarkersInstallationAndAnswer) {
  struct Case {
    const char* name;
    const char* kiaru;  // text of "KIARU.TXT", nullptr: no file
    bool kiarubr;
    const char* firm;
    const char* sw;  // a switch that holds
    std::string answer;
    bool asked;
    std::string figures;
  } cases[] = {
      {"no markers", nullptr, false, "Demo Kft.", nullptr, "N", false, "db         12      100.00        1200.00"},
      {"field 13", "13", false, "Demo Kft.", nullptr, "N", false, "db         12       90.00        1080.00"},
      {"no number", "abc", false, "Demo Kft.", nullptr, "N", false, "db         12      100.00        1200.00"},
      {"zero", "0", false, "Demo Kft.", nullptr, "N", false, "db         12      100.00        1200.00"},
      {"field 7 net", "7", false, "Demo Kft.", nullptr, "N", true, "db         12      200.00        2400.00"},
      {"field 7 settlement", "7", false, "Demo Kft.", nullptr, "E", true, "db         12      100.00        1200.00"},
      {"gross I", nullptr, true, "Demo Kft.", nullptr, "B", true, "db         12      254.00        3048.00"},
      {"gross file, net", nullptr, true, "Demo Kft.", nullptr, "N", true, "db         12      100.00        1200.00"},
      {"gross file, fixed", nullptr, true, "Demo Kft.", nullptr, "R", true, "db         12      100.00        1200.00"},
      {"KIBAV", "15", true, "Demo Kft.", "LKIBAV", "B", false, "db         12      200.00        2400.00"},
      {"MEPOV", "7", false, "Demo Kft.", "LMEPOV", "N", false, "db         12      100.00        1200.00"},
      {"Sobáru", nullptr, false, "Sobáru Kft", nullptr, "N", false, "db         12       100.00    1200.00"},
  };
  int doc = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "KIARU.TXT");
    std::filesystem::remove(data_ / "KIARUBR.TXT");
    if (c.kiaru) marker("KIARU.TXT", c.kiaru);
    if (c.kiarubr) marker("KIARUBR.TXT");
    std::unique_ptr<NamedStandIn> sw;
    if (c.sw) sw = std::make_unique<NamedStandIn>(c.sw, [](rt::Args) { return Value(true); });
    rt::publics::set("FelhNev", Value(c.firm));
    answer = c.answer;
    boxes.clear();
    captions.clear();
    table::workAreas().closeAll();
    move(++doc, "A", 12, 100);
    stock::VoucherRun run = runFor(doc);
    settle(run);
    EXPECT_EQ(figures(run), c.figures);
    EXPECT_EQ(!boxes.empty(), c.asked);
    // Gross values add up to the value total; net ones go to their VAT group.
    if (run.lBrutto) {
      EXPECT_DOUBLE_EQ(run.Ossz, 3048);
      EXPECT_TRUE(run.aAfa.empty());
    } else {
      EXPECT_DOUBLE_EQ(run.Ossz, 0);
      EXPECT_EQ(run.aAfa.size(), 1u);
    }
    if (c.asked) {
      EXPECT_EQ(boxes.front(), "Válasszon árat, amit a szállítón szerepeltetni kíván  !");
      EXPECT_EQ(captions.front(), "Elszámoló ár/Netto elad.ár./Brutto elad.ár./Rögzített eladási ár");
    }
  }
}

// Without prices (the no-price marker) the item has no price columns and no question; the
// ZAVOBU installation asks whether to show prices at all.
TEST_F(VlPriceChoice, NoPricesAndTheShowPriceQuestion) {
  move(1, "A", 12, 100);
  {
    stock::VoucherRun run = runFor(1);
    run.lAr = false;
    marker("KIARU.TXT", "7");
    settle(run);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(figures(run), "db         12");
  }
  rt::publics::set("FelhNev", Value("Zavobu Kft."));
  for (const std::string a : {"N", "I"}) {
    SCOPED_TRACE(a);
    answer = a;
    boxes.clear();
    stock::VoucherRun run = runFor(1);
    stock::voucherPriceOwners(run);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "A nyomtatott bizonylaton szerelepjen ár ?");
    EXPECT_EQ(run.lAr, a != "N");
    EXPECT_TRUE(run.lZavobu);
  }
}

// The positions question: asked where the article table keeps positions, not in the MEPOV and
// ZAVOBU installations; "Raktári pozíciókkal" prints the position one column after the name.
TEST_F(VlPriceChoice, PositionsQuestion) {
  move(1, "A", 1, 100);
  struct Case {
    const char* firm;
    bool mepov;
    int answer;
    bool asked;
    std::string nameRow;
  } cases[] = {{"Demo Kft.", false, 2, true, "     1  Alma P-12"},
               {"Demo Kft.", false, 1, true, "     1  Alma"},
               {"Demo Kft.", true, 2, false, "     1  Alma"},
               {"Zavobu Kft.", false, 2, false, "     1  Alma"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firm + std::string(c.mepov ? " MEPOV" : "") + std::to_string(c.answer));
    std::unique_ptr<NamedStandIn> sw;
    if (c.mepov) sw = std::make_unique<NamedStandIn>("LMEPOV", [](rt::Args) { return Value(true); });
    rt::publics::set("FelhNev", Value(c.firm));
    answer = "I";
    positionAnswer = c.answer;
    positionBoxes = 0;
    stock::VoucherRun run = runFor(1);
    settle(run);
    EXPECT_EQ(positionBoxes, c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_EQ(positionTitle, "Szállító nyomtatás");
    }
    EXPECT_EQ(run.lPozicio, c.asked && c.answer == 2);
    EXPECT_EQ(printItems(run).front(), c.nameRow);
  }
}

// A promotion valid today replaces the chosen price, also the settlement price choice.
TEST_F(VlPriceChoice, PromotionReplacesThePrice) {
  table::workAreas().closeAll();
  makeCatalogueTable("SPECAR", (data_ / "SPECAR.DBF").string());
  rt::callFunction("FILES");
  seedTable("specar", std::vector<VlFields>{{{"SPARCIKK", Value("A")}, {"SPARKEZD", Value(rt::Date::fromYmd(2019, 3, 1))},
                                             {"SPARVEG", Value(rt::Date::fromYmd(2019, 3, 31))}, {"SPARAR1", Value(120.0, 2)},
                                             {"SPARAR2", Value(110.0, 2)}}});
  marker("KIARU.TXT", "15");
  move(1, "A", 12, 100);
  for (const std::string a : {"E", "N"}) {
    SCOPED_TRACE(a);
    answer = a;
    stock::VoucherRun run = runFor(1);
    settle(run);
    EXPECT_EQ(figures(run), "db         12      110.00        1320.00");
  }
}

// The installation that fixes the sale price in the line: the first print stores the net sale
// price and shows it; a later print shows the stored price, whatever the article holds now.
TEST_F(VlPriceChoice, FixedPriceStoredThenReused) {
  stand("LKATOZE", [](rt::Args) { return Value(true); });
  marker("KIARU.TXT", "7");
  move(1, "A", 12, 100);
  stock::VoucherRun first = runFor(1);
  settle(first);
  EXPECT_EQ(figures(first), "db         12      200.00        2400.00");
  EXPECT_DOUBLE_EQ(fixedPriceOf(1), 200);
  setArticlePrice(300);
  stock::VoucherRun again = runFor(1);
  settle(again);
  EXPECT_EQ(figures(again), "db         12      200.00        2400.00");
  EXPECT_TRUE(lockQuestions.empty());
}

// Another station holds the line: the refused lock is said, nothing is written, and the print
// goes on with the price worked out, the next line included.
TEST_F(VlPriceChoice, FixedPriceLineLockedByAnotherStation) {
  stand("LKATOZE", [](rt::Args) { return Value(true); });
  marker("KIARU.TXT", "7");
  move(1, "A", 12, 100);
  move(1, "B", 1, 10);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    table::workAreas().closeAll();
    table::WorkArea* f = forgOn(1);
    const char c = f->rlock() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    char x;
    (void)!::read(release[0], &x, 1);
    f->unlockAll();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  stock::VoucherRun run = runFor(1);
  settle(run);
  const std::vector<std::string> rows = printItems(run);
  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(std::string(rt::utf8Mid(rows[1], 44)), "db         12      200.00        2400.00");
  EXPECT_EQ(rows[2], "     2  Bor");
  ASSERT_FALSE(lockQuestions.empty());
  EXPECT_NE(lockQuestions.front().find("Megkíséreljem mégegyszer ?"), std::string::npos);
  EXPECT_DOUBLE_EQ(fixedPriceOf(1), 0);
  EXPECT_DOUBLE_EQ(fixedPriceOf(2), 1000);  // the free line got its price
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// The installation that shows the line's fixed price, else the settlement price.
TEST_F(VlPriceChoice, FixedPriceInstallation) {
  stand(stock::kFixedPriceSwitch, [](rt::Args) { return Value(true); });
  move(1, "A", 12, 100, {{"FKIEGYSAR", Value(150.0, 2)}});
  move(1, "B", 2, 10);
  stock::VoucherRun run = runFor(1);
  settle(run);
  const std::vector<std::string> rows = printItems(run);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(std::string(rt::utf8Mid(rows[1], 44)), "db         12      150.00        1800.00");
  EXPECT_EQ(std::string(rt::utf8Mid(rows[3], 44)), "l           2       10.00          20.00");
}

}  // namespace
}  // namespace vab::testing
