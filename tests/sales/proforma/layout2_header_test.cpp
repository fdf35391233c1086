// The layout-2 pro-forma page header: the page change and page number, the title, the supplier
// and customer blocks (cut names, the other customer, condensed long addresses, the payer's
// country of a foreign order), the order data row (where the payment mode lands after a short,
// long or empty reference), the delivery-note form and the column titles by currency.
#include "sales/proforma/layout2_header.h"

#include "layout2_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/utf8.h"
#include "util/value_text.h"

namespace vab::testing::proforma2 {
namespace {

using proforma::ESZ2FEJNYOM;

std::string cp852(const std::string& utf8) {
  std::string out;
  rt::utf8ToCp852(utf8, out);
  return out;
}

class Proforma2HeaderTest : public Proforma2Test {
 protected:
  void SetUp() override {
    Proforma2Test::SetUp();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("K_ROW", Value::number(R));
    scope_->declare("K_POS", Value::number(C));
    scope_->declare("lSzamla", Value(true));
    partner(7, "Fernhandel und Spedition Gesellschaft mit beschr. Haftung", "Wien|1010|Ring 1.", "A");
  }
  void TearDown() override {
    scope_.reset();
    Proforma2Test::TearDown();
  }

  // Order `number` paid by 5 (unless the fields say otherwise), the header standing on it.
  void document(Fields more = {}, bool deleted = false) {
    static double number = 0;
    order(++number, std::move(more), deleted);
    onOrder(number);
  }
  std::shared_ptr<GridPdf> pdf() {
    grid = std::make_shared<GridPdf>();
    rt::assignVar("oPrint", Value(rt::ObjectPtr(grid)));
    printState() = PrintTaskState{};
    return grid;
  }
  int header(int page = 0) {
    Value p(page);
    ESZ2FEJNYOM(p, Value("ignored"));
    return static_cast<int>(p.numberOr(-1));
  }
  // Character printing into the fixture's file; its raw bytes after the print.
  void characters() {
    textOutput();
    rt::assignVar("oPrint", Value());
    print::PrinterDevice::setPrintFile(textFile());
  }
  std::string rawText() {
    print::PrinterDevice::close();
    std::ifstream in(textFile(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // A text row as the paper shows it: printer codes (ESC and the character after it, other
  // control bytes) left out, and what follows a carriage return printed over the row's start.
  static std::string plain(const std::string& row) {
    std::vector<std::string> cells;
    size_t at = 0;
    for (size_t i = 0; i < row.size();) {
      const size_t start = i;
      const char32_t c = rt::utf8Decode(row, i);
      if (c == 27) {
        if (i < row.size()) rt::utf8Decode(row, i);
        continue;
      }
      if (c == '\r') at = 0;
      if (c < 32) continue;
      if (at >= cells.size()) cells.resize(at + 1, " ");
      cells[at++] = row.substr(start, i - start);
    }
    std::string out;
    for (const auto& cell : cells) out += cell;
    return out;
  }
  // The column (in characters) at which `text` starts on a plain text row, -1 when it is not there.
  static double columnOf(const std::string& row, const std::string& text) {
    const std::string p = plain(row);
    const size_t at = p.find(text);
    return at == std::string::npos ? -1 : static_cast<double>(rt::utf8Length(p.substr(0, at)));
  }
  std::string rowHaving(const std::string& text) {
    for (const auto& r : textRows())
      if (plain(r).find(text) != std::string::npos) return r;
    return {};
  }

  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST(Proforma2Title, ByReferenceAndKindOfPrint) {
  struct Case {
    const char* reference;
    bool invoice;
    const char* title;
  } cases[] = {{"R-1", true, "E L Ő S Z Á M L A"},
               {"R-1", false, "Szállítólevél"},
               {"Jóváírás 2025/12     ", true, "Jóváírás"},
               {"Jóváírás", false, "Jóváírás"},
               {" Jóváírás", true, "E L Ő S Z Á M L A"}};
  for (const auto& c : cases) EXPECT_EQ(proforma::proformaTitle(c.reference, c.invoice), c.title) << c.reference;
}

TEST_F(Proforma2HeaderTest, TheFirstPageHasNoNumberAFollowingPageIsStartedAndNumbered) {
  document();
  auto g = pdf();
  EXPECT_EQ(header(0), 1);
  EXPECT_TRUE(g->has({R, C + 29, "E L Ő S Z Á M L A", true}));
  EXPECT_EQ(g->newPages, 0);
  EXPECT_EQ(find(*g, "  1.lap"), nullptr);

  EXPECT_EQ(header(1), 2);
  EXPECT_EQ(g->newPages, 1);
  EXPECT_EQ(at(*g, 0, C + 72), "  2.lap");
  EXPECT_EQ(all(*g, "E L Ő S Z Á M L A").size(), 2u);
  // The look-up tables are closed, the order header is current again.
  EXPECT_EQ(table::workAreas().areaOf("TPHELY"), 0);
  EXPECT_EQ(table::workAreas().areaOf("FIZMOD"), 0);
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "RENDFEJ");
}

TEST_F(Proforma2HeaderTest, TheSupplierAndCustomerBlocks) {
  struct Case {
    const char* name;
    int payer, customer;
    bool deleted;
    std::vector<GridText> expected;
    std::vector<std::pair<double, double>> empty;  // rows and columns with nothing printed
  } cases[] = {
      {"payer is the customer",
       5, 5, false,
       {{R + 2, C + 40, "Vevő", true}, {R + 2, C, "Szállító", true}, {R + 4, C + 40, "Árvíztűrő Kft.", true},
        {R + 4, C, "Eladó Kft.", true}, {R + 6, C, "1111 Budapest, Fő u. 1.", false}, {R + 6, C + 40, "6720 Szeged", false},
        {R + 7, C, "1550 Budapest, Pf. 12.", false}, {R + 7, C + 40, "Kárász u. 2.", false}, {R + 8, C, "Tel: 1-234", false},
        {R + 9, C, "Bankszámlaszám: 11773016-11111018", false}, {R + 10, C, "Adóig.szám: 12345678242", false},
        {R + 11, C, "Ügyintézőnk : Kiss Anna", false}, {R + 12, C, rt::replicate("═", 80), false}},
       {{R + 9, C + 40}, {R + 10, C + 40}, {R + 5, C + 40}, {R + 1, C + 32}}},
      {"another customer, cut at 45 characters",
       5, 7, false,
       {{R + 9, C + 40, "Fernhandel und Spedition Gesellschaft mit", false},
        {R + 10, C + 40, "beschr. Haftung", false}},
       {}},
      {"a long payer name, a deleted order",
       7, 7, true,
       {{R + 4, C + 40, "Fernhandel und Spedition Gesellschaft mit", true}, {R + 5, C + 40, "beschr. Haftung", true},
        {R + 1, C + 32, "STORNIROZOTT", true}},
       {{R + 9, C + 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    document({{"RFIZETOKOD", Value(c.payer)}, {"RVEVOKOD", Value(c.customer)}}, c.deleted);
    auto g = pdf();
    header();
    for (const auto& e : c.expected) EXPECT_TRUE(g->has(e)) << e << " row: " << ::testing::PrintToString(g->row(e.row));
    for (const auto& [r, col] : c.empty) EXPECT_EQ(at(*g, r, col), "") << r << "," << col;
  }
}

TEST_F(Proforma2HeaderTest, ASiteAddressOverThirtyFiveCharactersIsCondensed) {
  const std::string exact(35, 'x'), longer = "1111 Budapest, Hosszú utca 100. fsz. 1.";  // 39
  seedTable("tphely", std::vector<Fields>{{{"TPSZAM", Value(3)}, {"TPCIM", Value(exact)}, {"TPPOSTCIM", Value(longer)}}});
  rt::publics::set("TelepSzam", Value(3));
  characters();
  document();
  header();
  const std::string condensedOn = PR_V(3), condensedOff = PR_V(4);
  const std::string raw = rawText();
  const std::string exactAt = raw.substr(raw.find(exact) - 1, exact.size() + 2);
  EXPECT_EQ(exactAt.find(condensedOn), std::string::npos);
  EXPECT_NE(raw.find(condensedOn + cp852(longer)), std::string::npos);
  EXPECT_NE(raw.find(cp852(longer) + PR_V(2) + condensedOff), std::string::npos);
}

TEST_F(Proforma2HeaderTest, WhereThePaymentModeLandsInTheOrderDataRow) {
  struct Case {
    const char* name;
    const char* reference;
    const char* mode;
    bool graphic;
    double modeCol;
    bool referenceRow;  // the reference on its own row under the data row
  } cases[] = {
      {"short reference", "R-1", "AT", true, C + 11, false},
      {"short reference, characters", "R-1", "AT", false, C + 11, false},
      {"13 characters", "ABCDEFGHIJKLM", "AT", true, C + 81, true},
      {"13 characters, characters", "ABCDEFGHIJKLM", "AT", false, C + 81, true},
      {"empty reference", "", "AT", true, C + 81, false},
      {"empty reference, characters", "", "AT", false, C + 11, false},
      {"12 characters and a long mode", "ABCDEFGHIJKL", "K1", true, C + 13, false},
      {"12 characters and a short mode", "ABCDEFGHIJKL", "AT", true, C + 13, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mode = std::string(c.mode) == "K1" ? "Átutalás 8 nap" : "Átutalás";
    if (c.graphic) {
      rt::publics::set("SMGrafic", Value(true));
      rt::publics::set("SMPdf", Value(true));
    } else {
      characters();
    }
    document({{"RVRENDSZAM", Value(c.reference)}, {"RFIZETMOD", Value(c.mode)}});
    auto g = c.graphic ? pdf() : nullptr;
    header();
    const double rule = R + (c.referenceRow ? 16 : 15);
    if (c.graphic) {
      EXPECT_EQ(at(*g, R + 14, c.modeCol), mode) << ::testing::PrintToString(g->row(R + 14));
      EXPECT_EQ(at(*g, R + 15, C), c.referenceRow ? std::string(c.reference) : rt::replicate("═", 80));
      EXPECT_EQ(at(*g, rule, C), rt::replicate("═", 80));
      EXPECT_EQ(at(*g, rule + 3, C), rt::replicate("─", 80));
    } else {
      const std::string row = rowHaving("Előszámla");
      EXPECT_EQ(columnOf(row, mode), c.modeCol) << plain(row);
      EXPECT_EQ(columnOf(row, "Előszámla"), C + 27);
    }
  }
}

TEST_F(Proforma2HeaderTest, ALongModeAfterATwelveCharacterReferenceIsCondensedAndEndsTheLine) {
  characters();
  document({{"RVRENDSZAM", Value("ABCDEFGHIJKL")}, {"RFIZETMOD", Value("K1")}});
  header();
  const std::string mode = cp852("Átutalás 8 nap");
  EXPECT_NE(rawText().find(PR_V(3) + mode + PR_V(4) + "\r"), std::string::npos);
}

TEST_F(Proforma2HeaderTest, TheOrderDataOfAProformaAndOfADeliveryNote) {
  for (bool invoice : {true, false}) {
    SCOPED_TRACE(invoice ? "pro-forma" : "delivery note");
    rt::assignVar("lSzamla", Value(invoice));
    dueAsked.clear();
    order(4242);
    onOrder(4242);
    auto g = pdf();
    header();
    EXPECT_EQ(at(*g, R, C + 29), invoice ? "E L Ő S Z Á M L A" : "Szállítólevél");
    EXPECT_EQ(at(*g, R + 13, C), proforma::orderDataTitles(invoice));
    EXPECT_EQ(at(*g, R + 13, C), std::string("Megr.száma  Fiz.mód       Telj.dátuma  Számla kelte  Fiz.határidő ") +
                                     (invoice ? "  Számla száma" : "Szállító száma"));
    EXPECT_EQ(at(*g, R + 14, C), "R-1");
    EXPECT_EQ(at(*g, R + 14, C + 27), "Előszámla");
    EXPECT_EQ(at(*g, R + 14, C + 41), invoice ? DATATOSTR(Value(rt::clock::today())) : "");
    EXPECT_EQ(at(*g, R + 14, C + 55), invoice ? DATATOSTR(Value(kDue)) : "");
    EXPECT_EQ(dueAsked, invoice ? std::vector<std::string>{"AT"} : std::vector<std::string>{});
    EXPECT_TRUE(g->has({R + 14, C + 71, "      4242", true}));
    EXPECT_EQ(std::string(rt::utf8Right(at(*g, R + 16, C), 11)), invoice ? "Számlaérték" : "      Érték");
  }
}

TEST_F(Proforma2HeaderTest, TheColumnTitlesAndThePayersCountryFollowTheCurrency) {
  struct Title {
    const char* text;
    size_t col;
  };
  struct Case {
    const char* currency;
    std::vector<Title> first, second;
    bool vat;
    const char* line3;
  } cases[] = {
      {"",
       {{"Tét.", 0}, {"Termék megnevezése", 4}, {"ÁFA", 33}, {"Menny.", 39}, {"Egységár", 59}, {"Számlaérték", 69}},
       {{"Cikkszám", 4}, {"ITJ/SZTJ", 17}, {"%", 34}, {"egys.", 40}, {"Ft/Me", 62}}, true, "Ring 1."},
      {"EUR",
       {{"Termék megnevezése", 4}, {"Menny.", 39}, {"Egységár", 59}, {"Számlaérték", 69}},
       {{"Cikkszám", 4}, {"ITJ/SZTJ", 17}, {"egys.", 40}, {"EUR/Me", 61}}, false, "Ring 1. Ausztria"},
  };
  // The column of the first `text` on a title row, in characters.
  auto colOf = [](const std::string& row, const std::string& text) {
    const size_t at = row.find(text);
    return at == std::string::npos ? std::string::npos : rt::utf8Length(row.substr(0, at));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currency);
    document({{"RDEVIZA", Value(c.currency)}, {"RFIZETOKOD", Value(7)}});
    auto g = pdf();
    header();
    const std::string first = at(*g, R + 16, C), second = at(*g, R + 17, C);
    for (const auto& t : c.first) EXPECT_EQ(colOf(first, t.text), t.col) << t.text << ": " << first;
    for (const auto& t : c.second) EXPECT_EQ(colOf(second, t.text), t.col) << t.text << ": " << second;
    EXPECT_EQ(colOf(first, "Menny.    Menny."), 39u);
    EXPECT_EQ(first.find("ÁFA") != std::string::npos, c.vat);
    EXPECT_EQ(second.find('%') != std::string::npos, c.vat);
    // The value column's currency at 77, the row 80 characters wide.
    EXPECT_EQ(rt::utf8Length(first), 80u);
    EXPECT_EQ(rt::utf8Length(second), 80u);
    EXPECT_EQ(second.substr(second.size() - 3), c.vat ? " Ft" : "EUR");
    EXPECT_EQ(at(*g, R + 7, C + 40), c.line3);
    EXPECT_EQ(at(*g, R + 6, C + 40), "1010 Wien");
  }
}

}  // namespace
}  // namespace vab::testing::proforma2
