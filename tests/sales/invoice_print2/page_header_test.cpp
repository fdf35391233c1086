// The layout-2 page header: the title rules and where the title stands, the page number of a
// following page, the logo box by the picture's proportions, the dense item heading's column,
// the seller and buyer blocks (cut names, tax numbers, the delivery address, the excise row)
// and the date format that comes back.
#include "sales/invoice_print2/page_header.h"

#include <array>

#include <fstream>

#include "../helpers/print_grid.h"
#include "../invoice_print/invoice_print_fixture.h"
#include "sales/variants/captions.h"

#include "util/byname.h"

namespace vab::testing {
namespace {

using sales::SZ2FEJNYOM;

using PagedGrid = GridPdf;

constexpr double R = 6, C = 6;

class Header2Test : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    for (const char* n : kKept) kept_.push_back(rt::publics::get(n));
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("K_ROW", Value::number(R));
    scope_->declare("K_POS", Value::number(C));
    scope_->declare("nK_Pos0", Value::number(C));
    scope_->declare("cVevoAdosz");
    rt::publics::set("SMNoConv", Value(true));
    rt::publics::set("TelepSzam", Value(2));
    seedSellerSite();
    seedTable("fizmod", std::vector<Fields>{{{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}}});
    partner(5, "Árvíztűrő Kft.", "87654321213");
    partner(6, "Vevő Bt.", "");
    partner(7, "Fernhandel und Spedition Gesellschaft mit beschr. Haftung", "ATU1234567");
  }
  void TearDown() override {
    scope_.reset();
    for (size_t i = 0; i < kKept.size(); ++i) rt::publics::set(kKept[i], kept_[i]);
    InvoicePrintTest::TearDown();
  }

  void partner(int code, const std::string& name, const std::string& tax) {
    add("partner", {{"PSZAM", Value(code)}, {"PNEV", Value(name)}, {"PORSZ", Value("H")},
                    {"PCIM", Value("Szeged|6720|Kárász u. 2.")}, {"PADO", Value(tax)}, {"PBANK", Value("ENG-77")}});
  }
  // An invoice paid and bought by `payer` unless `customer` is given, standing as the run leaves it.
  void document(int payer = 5, int customer = 0, Fields more = {}) {
    Fields f{{"FIZETOKOD", Value(payer)}, {"VEVOKOD", Value(customer ? customer : payer)}, {"FIZETMOD", Value("AT")},
             {"KTELEPKOD", Value(2)}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 18))}};
    f.insert(f.end(), more.begin(), more.end());
    const std::string number = "S" + std::to_string(++documents_);
    invoice(number.c_str(), f);
    standOn(number.c_str());
  }
  std::shared_ptr<PagedGrid> pdf() {
    auto p = std::make_shared<PagedGrid>();
    rt::assignVar("oPrint", Value(rt::ObjectPtr(p)));
    printState() = PrintTaskState{};
    return p;
  }
  int header(int page = 0, int kind = 2, int tetelAfa = 0, int language = 1) {
    Value p(page);
    SZ2FEJNYOM(p, Value(kind), Value(tetelAfa), Value(language), Value(false));
    return static_cast<int>(p.numberOr(-1));
  }
  static std::string at(const GridPdf& g, double row, double col) { return g.at(row, col); }
  static const GridText* find(const GridPdf& g, const std::string& text) { return g.find(text); }

  static constexpr std::array<const char*, 5> kKept{"SMNoConv", "FelhNev", "TelepSzam", "lJovedeki", "SMPdf"};
  std::vector<Value> kept_;
  std::unique_ptr<rt::PrivateScope> scope_;
  int documents_ = 0;
};

TEST(Header2Title, EachRuleInItsOrder) {
  using sales::TitleFacts;
  struct Case {
    const char* name;
    TitleFacts f;
    const char* title;
  } cases[] = {
      {"invoice", {}, "S Z Á M L A"},
      {"delivery note", {.invoice = false}, "Szállítólevél"},
      {"German invoice", {.language = 2}, " RECHNUNG "},
      {"credit", {.credit = true}, "Jóváírás"},
      {"credit, HELYESSZ.TXT", {.credit = true, .correctiveFile = true}, "Helyesbítő számla"},
      {"German credit, HELYESSZ.TXT", {.credit = true, .correctiveFile = true, .language = 2}, "Jóváírás"},
      {"returned goods", {.credit = true, .invoice = false}, "Visszáru szállító"},
      {"advance invoice", {.advance = true}, "ELŐLEGSZÁMLA"},
      {"corrective invoice", {.special = 1}, "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT"},
      {"corrective delivery note", {.invoice = false, .special = 1}, "HELYESBÍTŐ SZÁMLA"},
      {"storno delivery note", {.invoice = false, .special = 2}, "SZTORNÓ SZÁMLA"},
      {"cheque invoice", {.specialFlag = true}, "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT"},
      {"test print", {.special = 1, .printKind = 1}, "PRÓBA SZÁMLA"},
      {"deleted test print", {.deleted = true, .printKind = 1}, "S Z Á M L A"},
      {"delivery note, kind 1", {.invoice = false, .printKind = 1}, "Szállítólevél"},
  };
  for (const auto& c : cases) EXPECT_EQ(sales::documentTitle(c.f), c.title) << c.name;
}

TEST(Header2Logo, TheBoxFollowsThePicturesProportions) {
  struct Case {
    double ratio;
    bool nepo;
    double left, right;
  } cases[] = {{2, false, C + 5, 29}, {5, false, C, 35}, {4, false, C, 35}, {2, true, C + 12.5, C + 31.5}, {5, true, C, 35}};
  for (const auto& c : cases) {
    const sales::LogoBox b = sales::logoBox(c.ratio, c.nepo, C);
    EXPECT_EQ(b.left, c.left) << c.ratio << c.nepo;
    EXPECT_EQ(b.right, c.right) << c.ratio << c.nepo;
  }
}

TEST_F(Header2Test, TheTitleStandsCentredAndAFollowingPageGetsItsNumber) {
  struct Case {
    int tetelAfa;
    double titleCol, pageCol;
  } cases[] = {{0, C + 32, C + 72}, {2, C + 38, C + 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tetelAfa);
    document();
    auto g = pdf();
    const std::string format = rt::currentTask().settings.dateFormat;
    EXPECT_EQ(header(0, 2, c.tetelAfa), 1);
    EXPECT_EQ(rt::currentTask().settings.dateFormat, format);
    EXPECT_EQ(at(*g, R, c.titleCol), "S Z Á M L A");
    EXPECT_EQ(g->newPages, 0);
    EXPECT_EQ(find(*g, "  1.lap"), nullptr);

    EXPECT_EQ(header(1, 2, c.tetelAfa), 2);
    EXPECT_EQ(g->newPages, 1);
    EXPECT_EQ(at(*g, 0, c.pageCol), "  2.lap");
  }
}

TEST_F(Header2Test, ADenseWideHeadingWidensTheColumnAndTheNextPageStartsFromTheFirst) {
  marker("SZPSURIT.TXT", "");
  sales::print_switches_detail::reset();
  document();
  auto g = pdf();
  header(0, 2, 2);
  EXPECT_NEAR(util::varValue("K_POS").numberOr(0), 7.98, 1e-9);
  header(1, 2, 2);
  // The second page's title is at the first column again, the heading widened once more.
  EXPECT_EQ(at(*g, R, C + 38), "S Z Á M L A");
  EXPECT_NEAR(util::varValue("K_POS").numberOr(0), 7.98, 1e-9);
  sales::print_switches_detail::reset();
}

TEST_F(Header2Test, TheBuyersBlock) {
  struct Case {
    const char* name;
    int payer, customer;
    std::vector<GridText> expected;
  } cases[] = {
      {"a Hungarian buyer",
       5, 0,
       {{R + 4, C + 40, "5 Árvíztűrő Kft.", true}, {R + 4, C, "Eladó Kft.", true},
        {R + 6, C + 40, "6720 Szeged", false}, {R + 10, C + 40, "Adóig.szám : 87654321-2-13", false},
        {R + 10, C, "Adóig.szám : 12345678-2-42", false}, {R + 11, C, "Ügyintézőnk: Kiss Anna", false}}},
      {"a name cut within 45 characters, a foreign tax number",
       7, 0,
       {{R + 4, C + 40, "7 Fernhandel und Spedition Gesellschaft mit", true},
        {R + 5, C + 40, "beschr. Haftung", true}, {R + 10, C + 40, "Adóig.szám : ATU1234567", false}}},
      {"payer and customer differ",
       5, 6,
       {{R + 8, C + 40, "Szállítási cím", true}, {R + 11, C + 40, "Adóig.szám : 87654321-2-13", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    document(c.payer, c.customer);
    auto g = pdf();
    header();
    for (const auto& e : c.expected) EXPECT_TRUE(g->has(e)) << e << " row: " << ::testing::PrintToString(g->row(e.row));
  }
  EXPECT_EQ(util::varValue("cVevoAdosz").stringOr(""), "87654321213");
}

TEST_F(Header2Test, TheCustomersEuTaxNumberOnlyBesideTheOwnOne) {
  add("partner", {{"PSZAM", Value(8)}, {"PNEV", Value("EU Vevő")}, {"PORSZ", Value("H")}, {"PEUADO", Value("HU87654321")}});
  add("tphely", {{"TPSZAM", Value(3)}, {"TPCEGNEV", Value("Központ")}, {"TPEUADO", Value("HU12345678")}});
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "own EU tax number" : "none of our own");
    // The own site's number, not the document's site, carries the EU tax number.
    rt::publics::set("TelepSzam", Value(own ? 3 : 2));
    document(8);
    auto g = pdf();
    header();
    EXPECT_EQ(find(*g, "EU adószám : HU12345678") != nullptr, own);
    const GridText* theirs = find(*g, "EU adószám : HU87654321");
    EXPECT_EQ(theirs != nullptr, own);
    if (theirs) {
      EXPECT_EQ(theirs->col, C + 40);
    }
  }
}

TEST_F(Header2Test, TheExciseRowTakesTheFirstLineOfItsFile) {
  rt::publics::set("lJovedeki", Value(true));
  marker("JOVEDEKI.TXT", "Jövedéki eng.: HU0001\r\nmásodik sor\r\n");
  document();
  auto g = pdf();
  header();
  const GridText* excise = find(*g, "Jövedéki eng.: HU0001");
  ASSERT_NE(excise, nullptr);
  EXPECT_EQ(excise->col, C);
  EXPECT_EQ(at(*g, excise->row, C + 40), "Műk.eng.szám: ENG-77");
  EXPECT_EQ(find(*g, "második sor"), nullptr);
}

}  // namespace
}  // namespace vab::testing
