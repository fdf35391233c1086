// The page head of the bilingual export installation: the buyer block and how a long name or a
// missing EU number moves it, the seller and document column, the title by document kind, the
// heading sets between their rules, and the dates in the German form for the head only.
#include "sales/invoice_print/export_header.h"

#include "page_header_fixture.h"
#include "sales/variants/captions.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using namespace page_header_fixture;

constexpr double kRight = 58;

class ExportHeaderTest : public PageHeaderTest {
 protected:
  void SetUp() override {
    PageHeaderTest::SetUp();
    rt::publics::set("FelhNev", Value("RIZEV Kft."));
    sales::variants_detail::reset();
    rt::publics::set("TelepSzam", Value(2));
    scope_->declare("nMASzlatip", Value(1));
    setPartner(5, "PTEL", Value("+36 62 123"));
  }
  void TearDown() override {
    sales::variants_detail::reset();
    PageHeaderTest::TearDown();
  }
  static std::vector<std::string> column(const GridPdf& g, double col, double from, double to) {
    std::vector<std::string> out;
    for (double r = from; r <= to + 0.001; r += 1) out.push_back(at(g, r, col));
    return out;
  }
};

TEST_F(ExportHeaderTest, InvoiceHead) {
  document({{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  auto g = pdf();
  const std::string format = rt::currentTask().settings.dateFormat;
  header();
  EXPECT_EQ(rt::currentTask().settings.dateFormat, format);
  EXPECT_EQ(column(*g, C, R + 5, R + 8),
            (std::vector<std::string>{"Árvíztűrő Kft.", "6720 Szeged", "Kárász u. 2.", "Fax:+36 62 123"}));
  EXPECT_TRUE(g->has({R + 5, C, "Árvíztűrő Kft.", true}));
  EXPECT_EQ(column(*g, kRight, R + 12, R + 16),
            (std::vector<std::string>{"Eladó Kft.", "Közösségi adószám:", "Számlaszám/Rechnung Nr.:" + number_, "Datum: 10.03.2025",
                                      "Liefer Termin: 10.03.2025"}));
  EXPECT_TRUE(g->has({R + 12, kRight, "Eladó Kft.", true}));
  EXPECT_TRUE(g->has({R + 13, kRight, "Közösségi adószám:", false}));
  EXPECT_TRUE(g->has({R + 17, C, "SZÁMLA-RECHNUNG", true}));
  // The heading on the condensed grid, between two rules 122 columns long.
  const double left = C * 1.33;
  EXPECT_NEAR(util::varValue("K_POS").numberOr(0), left, 1e-9);
  EXPECT_TRUE(at(*g, R + 19, left).starts_with("Tit.Benennung                                           Zoll Tarif"));
  EXPECT_TRUE(at(*g, R + 20, left).starts_with("Tét.Megnevezés"));
  EXPECT_TRUE(at(*g, R + 20, left).ends_with("Össz ár EUR"));
  // (a single rule lies one grid row under the row it is drawn for)
  EXPECT_TRUE(g->hasLine({R + 19, left - 0.5, R + 19, left - 0.5 + 122}));
  EXPECT_TRUE(g->hasLine({R + 21.9, left - 0.5, R + 21.9, left - 0.5 + 122}));
  // The copy caption of an invoice.
  EXPECT_EQ(at(*g, 0, C), "PRÓBA SZÁMLA");
}

TEST_F(ExportHeaderTest, BuyerBlockMovesWithTheNameAndTheEuNumber) {
  const std::string longName = std::string(39, 'N') + " " + std::string(20, 'M');  // the field's whole width
  struct Case {
    const char* name;
    std::string partnerName;
    const char* eu;
    std::vector<std::string> rows;  // from R + 5
  } cases[] = {
      {"name of 60", longName, "", {longName, "6720 Szeged", "Kárász u. 2.", "Fax:+36 62 123", ""}},
      {"EU number", "Árvíztűrő Kft.", "HU87654321",
       {"Árvíztűrő Kft.", "6720 Szeged", "Kárász u. 2.", sales::IDSTR(20, 1) + " HU87654321", "Fax:+36 62 123"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setPartner(5, "PNEV", Value(c.partnerName));
    setPartner(5, "PEUADO", Value(c.eu));
    document();
    auto g = pdf();
    header();
    EXPECT_EQ(column(*g, C, R + 5, R + 9), c.rows);
    rt::assignVar("K_POS", Value::number(C));
  }
}

TEST_F(ExportHeaderTest, TitleAndRowsByDocument) {
  struct Case {
    const char* name;
    bool delivery;
    Fields fields;
    int set;
    const char* label;
    double titleRow;
    const char* title;
    const char* heading;  // the start of the first heading row, nullptr: none
  } cases[] = {
      {"delivery note", true, {}, 1, "Szállító/Liefersch. Nr.:", R + 17, "SZÁLLÍTÓ-LIEFERSCHEIN", "Tit.Benennung"},
      {"no invoice date", false, {{"SZAMLDAT", Value(rt::Date())}}, 2, "Számlaszám/Rechnung Nr.:", R + 16, "SZÁMLA-RECHNUNG",
       "Tit.Benennung                           Zoll-Tarif Große"},
      {"no heading set", false, {}, 0, "Számlaszám/Rechnung Nr.:", R + 17, "SZÁMLA-RECHNUNG", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::assignVar("nMASzlatip", Value(c.set));
    document(c.fields);
    auto g = pdf();
    header(0, 1, 0, 2, c.delivery);
    EXPECT_EQ(at(*g, R + 14, kRight), c.label + number_);
    EXPECT_TRUE(g->has({c.titleRow, C, c.title, true}));
    const double left = C * 1.33;
    if (c.heading) {
      EXPECT_TRUE(at(*g, c.titleRow + 2, left).starts_with(c.heading)) << at(*g, c.titleRow + 2, left);
    } else {
      EXPECT_EQ(at(*g, c.titleRow + 2, left), "");
      // The closing rule just below the title row.
      EXPECT_TRUE(g->hasLine({c.titleRow + 1.9, left - 0.5, c.titleRow + 1.9, left - 0.5 + 122}));
    }
    // No copy caption on a delivery note in this installation.
    EXPECT_EQ(at(*g, 0, C) == "PRÓBA SZÁMLA", !c.delivery);
    rt::assignVar("K_POS", Value::number(C));
  }
}

TEST_F(ExportHeaderTest, TitleOfSpecialAndAdvanceInvoices) {
  EXPECT_EQ(sales::exportTitle(true, true, true), "SZÁLLÍTÓ-LIEFERSCHEIN");
  EXPECT_EQ(sales::exportTitle(false, true, true), "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT-RECHNUNG");
  EXPECT_EQ(sales::exportTitle(false, false, true), "ELŐLEG SZÁMLA - VORSCHUSS RECHNUNG");
  NamedStandIn special("SPECSZLA", [](rt::Args a) {
    if (a.count() >= 1) a.ref(1) = Value(true);
    return Value(2);
  });
  document();
  auto g = pdf();
  header();
  EXPECT_TRUE(g->has({R + 17, C, "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT-RECHNUNG", true}));
}

}  // namespace
}  // namespace vab::testing
