// The layout-1 page header: where each value lands on the pre-printed form (PDF grid and text
// printer), the page count and page change, the copy caption, the footer line above the form,
// names and payment modes at their length limits, the tax numbers, and the payer's tax number
// kept when the buyer's cut name takes its row.
#include "sales/invoice_print/page_header.h"

#include <array>
#include <fstream>
#include <iterator>

#include "page_header_fixture.h"
#include "print/graphic/rprinter.h"
#include "print/text/printer_codes.h"

namespace vab::testing {
namespace {

using namespace page_header_fixture;

TEST_F(PageHeaderTest, FirstPageFillsTheFormAndLeavesTheDateFormatAndTablesAsTheyWere) {
  seedTable("rendfej", std::vector<Fields>{{{"RRENDSZAM", Value(77)}, {"RVUGYINT", Value("Tóth Péter")}}});
  document({{"VRENDSZAM", Value("REF-9")}, {"SZMEGJ", Value("Első megjegyzés\r\n\r\nMásodik")}, {"RENDSZAM", Value(77)}});
  auto g = pdf();
  const std::string format = rt::currentTask().settings.dateFormat;
  rt::currentTask().settings.dateFormat = "dd/mm/yy";
  EXPECT_EQ(header(), 1);
  const std::string after = rt::currentTask().settings.dateFormat;
  rt::currentTask().settings.dateFormat = format;
  EXPECT_EQ(after, "dd/mm/yy");
  const double C2 = C + 40;
  const std::vector<GridText> expected = {
      {R, C2, "5 Árvíztűrő Kft.", true},
      {R, C, "Eladó Kft.", true},
      {R + 2, C, "1111 Budapest, Fő u. 1.", false},
      {R + 2, C2, "6720 5 Szeged", false},
      {R + 3, C, "1550 Budapest, Pf. 12.", false},
      {R + 3, C2, "Kárász u. 2.", false},
      {R + 4, C, "Tel: 1-234", false},
      {R + 5, C, "11773016-11111018", false},
      {R + 6, C + 20, "12345678-2-42", false},
      {R + 6, C2, "Adóig.szám : 87654321-2-13", false},
      {R + 9, C, "REF-9", false},
      {R + 9, C + 14, "Átutalás", false},
      {R + 9, C + 26, "2025.03.10", false},
      {R + 9, C + 39, "2025.03.10", false},
      {R + 9, C + 52, "2025.03.18", false},
      {R + 9, C + 70, "S1", true},
      {R + 12, C, "Ügyintézőnk : Kiss Anna", false},
      {R + 12, C + 40, "Ügyintézőjük : Tóth Péter", false},
      {R + 13, C, "Első megjegyzés", false},
      {R + 14, C, "Második", false},  // an empty note line takes no row
      {0, C, "PRÓBA SZÁMLA", false},
  };
  for (const auto& e : expected) EXPECT_TRUE(g->has(e)) << e;
  // The first page has no page number and opens no page.
  EXPECT_EQ(g->newPages, 0);
  EXPECT_FALSE(anywhere(*g, ".lap"));
  EXPECT_FALSE(anywhere(*g, "STORNIROZOTT"));
  // The print position is where the item lines begin.
  EXPECT_GE(R_P_ROW().numberOr(0), R + 17);
  for (const char* t : {"TPHELY", "FIZMOD"}) EXPECT_EQ(table::workAreas().areaOf(t), 0) << t;
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "SZLAFEJ");
}

TEST_F(PageHeaderTest, PageNumberEndsAtColumn78OrAt86WithWideLines) {
  struct Case {
    int tetAfa, language;
    const char* text;
    double start;  // column of its first character, the last one is C + 78 (86)
  } cases[] = {{0, 1, "  2.lap", C + 72}, {2, 1, "  2.lap", C + 80}, {0, 2, "  2.Seite", C + 70}, {2, 3, "  2.page", C + 79}};
  for (const auto& c : cases) {
    document();
    auto g = pdf();
    EXPECT_EQ(header(1, 1, c.tetAfa, c.language), 2);
    EXPECT_EQ(g->newPages, 1) << c.text;
    EXPECT_EQ(at(*g, 0, c.start), c.text) << c.tetAfa << " " << c.language;
    // The buyer column moves with the wide lines.
    EXPECT_EQ(at(*g, R, C + (c.tetAfa == 2 ? 44 : 40)), "5 Árvíztűrő Kft.") << c.tetAfa;
  }
}

TEST_F(PageHeaderTest, CopyCaption) {
  struct Case {
    const char* name;
    int type;
    bool delivery;
    const char* sula;   // LSULAVA's answer, nullptr: not there
    const char* row;    // SZP_SOR.TXT, nullptr: none
    bool deleted;
    double captionRow;  // -1: no caption
  } cases[] = {
      {"test print", 1, false, nullptr, nullptr, false, 0},
      {"test print, caption row", 1, false, nullptr, "30", false, 30},
      {"no print type", 0, false, nullptr, nullptr, false, -1},
      {"delivery note", 1, true, nullptr, nullptr, false, 0},
      {"deleted", 1, false, nullptr, nullptr, true, -1},
      {"framed installation, delivery note", 1, true, "I", nullptr, false, -1},
      {"framed installation, invoice", 1, false, "I", nullptr, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "SZP_SOR.TXT");
    if (c.row) marker("SZP_SOR.TXT", c.row);
    std::unique_ptr<NamedStandIn> sula, framed;
    int framedCalls = 0;
    if (c.sula) {
      sula = std::make_unique<NamedStandIn>("LSULAVA", [](rt::Args) { return Value(true); });
      framed = std::make_unique<NamedStandIn>(sales::kFramedHeaderLayout, [&framedCalls](rt::Args a) {
        EXPECT_NE(dynamic_cast<sales::PageHeaderState*>(a[1].asObject().get()), nullptr);
        return ++framedCalls, Value();
      });
    }
    sales::print_switches_detail::reset();
    document({}, c.deleted);
    auto g = pdf();
    header(0, c.type, 0, 1, c.delivery);
    EXPECT_EQ(anywhere(*g, "PRÓBA SZÁMLA"), c.captionRow >= 0);
    if (c.captionRow >= 0) {
      EXPECT_EQ(at(*g, c.captionRow, C), "PRÓBA SZÁMLA");
    }
    EXPECT_EQ(at(*g, R + 1, C), c.deleted ? "STORNIROZOTT SZÁMLA" : "");
    EXPECT_EQ(framedCalls, c.sula ? 1 : 0);
    // The framed installation prints its own head: none of the form's values.
    EXPECT_EQ(anywhere(*g, "Ügyintézőnk"), c.sula == nullptr);
  }
}

TEST_F(PageHeaderTest, AMissingInstallationLayoutIsSaid) {
  rt::unregisterFunction(sales::kExportHeaderLayout);
  rt::publics::set("FelhNev", Value("RIZEV Kft."));
  sales::variants_detail::reset();
  document();
  auto g = pdf();
  header();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos) << boxes[0];
  EXPECT_FALSE(anywhere(*g, "Ügyintézőnk"));
}

TEST_F(PageHeaderTest, FooterLineAboveTheForm) {
  struct Case {
    double kRow;
    double footerRow;  // -1: none
  } cases[] = {{1, -1}, {2, 1}, {3, 1}, {6, 4}};
  for (const auto& c : cases) {
    rt::assignVar("K_ROW", Value::number(c.kRow));
    document();
    auto g = pdf();
    header(0, 0);
    bool found = false;
    for (const auto& t : g->texts)
      if (t.text.find("példány") != std::string::npos) {
        found = true;
        EXPECT_EQ(t.row, c.footerRow) << c.kRow;
        EXPECT_EQ(t.col, C);
      }
    EXPECT_EQ(found, c.footerRow >= 0) << c.kRow;
  }
}

TEST_F(PageHeaderTest, PayerNamesOf45StayOnOneRowLongerOnesAreCutAtAWord) {
  const std::string n44 = std::string(30, 'A') + " " + std::string(13, 'B');  // with "5 ": 46
  const std::string n43 = std::string(30, 'A') + " " + std::string(12, 'B');  // with "5 ": 45
  struct Case {
    std::string name;
    std::string row0, row1;
  } cases[] = {{n43, "5 " + n43, ""}, {n44, "5 " + std::string(30, 'A'), std::string(13, 'B')}};
  for (const auto& c : cases) {
    setPartner(5, "PNEV", Value(c.name));
    document();
    auto g = pdf();
    header();
    EXPECT_EQ(at(*g, R, C + 40), c.row0);
    EXPECT_EQ(at(*g, R + 1, C + 40), c.row1);
  }
}

TEST_F(PageHeaderTest, PaymentModeOf14CharactersIsCondensed) {
  struct Case {
    const char* mode;
    const char* name;
    bool condensed;
  } cases[] = {{"K2", "Átutalás 8nap", false}, {"K1", "Átutalás 8 nap", true}};
  for (const auto& c : cases) {
    document({{"FIZETMOD", Value(c.mode)}});
    textOutput();
    header(0, 0);
    const auto rows = textRows();
    ASSERT_GT(rows.size(), R + 9);
    const std::string& row = rows[static_cast<size_t>(R + 9)];
    const std::string on = PR_V(3), off = PR_V(4);
    const std::string tail = c.condensed ? std::string(" 8 nap") + off + "\r" : std::string(" 8nap");
    // Printed twice in the same place, at C + 14 behind the empty reference.
    const size_t first = row.find(tail);
    ASSERT_NE(first, std::string::npos) << c.mode;
    EXPECT_NE(row.find(tail, first + tail.size()), std::string::npos) << c.mode;
    EXPECT_EQ(row.find_first_not_of(' '), static_cast<size_t>(C + 14)) << c.mode;
    EXPECT_EQ(row.compare(static_cast<size_t>(C + 14), on.size(), on) == 0, c.condensed) << c.mode;

    // In PDF output a condensed name stands at its column divided by 1.6.
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    document({{"FIZETMOD", Value(c.mode)}});
    auto g = pdf();
    header(0, 0);
    int found = 0;
    for (const auto& t : g->row(R + 9))
      if (t.text.find("tutal") != std::string::npos) {
        ++found;
        EXPECT_NEAR(t.col, c.condensed ? (C + 14) / 1.6 : C + 14, 0.01) << c.mode;
      }
    EXPECT_EQ(found, 2) << c.mode;
  }
}

TEST_F(PageHeaderTest, SiteLinesLongerThan35AreCondensed) {
  const std::string at35(35, 'c'), at36 = std::string(35, 'c') + "d";
  ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
  table::WorkArea* t = table::workAreas().currentArea();
  ASSERT_TRUE(t->seek(Value(2)));
  t->rlock();
  t->fieldPut("TPCIM", Value(at35));
  t->fieldPut("TPPOSTCIM", Value(at36));
  t->commit();
  t->unlockAll();
  document();
  textOutput();
  header(0, 0);
  const auto rows = textRows();
  ASSERT_GT(rows.size(), R + 3);
  const std::string a = PR_V(1), b = PR_V(3), c = PR_V(2), d = PR_V(4);
  EXPECT_EQ(rows[static_cast<size_t>(R + 2)].substr(0, static_cast<size_t>(C) + 35), std::string(static_cast<size_t>(C), ' ') + at35);
  EXPECT_NE(rows[static_cast<size_t>(R + 3)].find(a + b + at36 + c + d), std::string::npos);
}

TEST_F(PageHeaderTest, TaxNumbersWithOrWithoutHyphens) {
  struct Case {
    const char* stored;
    const char* printed;  // "" no row
  } cases[] = {{"87654321213", "Adóig.szám : 87654321-2-13"},
               {"87654321-2-13", "Adóig.szám : 87654321-2-13"},
               {"ATU12345678", "Adóig.szám : ATU12345678"},
               {"", ""}};
  for (const auto& c : cases) {
    setPartner(5, "PADO", Value(c.stored));
    document();
    auto g = pdf();
    header();
    EXPECT_EQ(at(*g, R + 6, C + 40), c.printed) << c.stored;
    EXPECT_EQ(at(*g, R + 6, C + 20), "12345678-2-42");
  }
}

TEST_F(PageHeaderTest, ThePayersTaxNumberGoesBelowACutBuyerName) {
  const std::string buyer = std::string(30, 'V') + " " + std::string(20, 'W');
  add("partner", {{"PSZAM", Value(7)}, {"PNEV", Value(buyer)}});
  struct Case {
    const char* name;
    int buyer;
    bool permit;
    double taxRow;
    const char* row6;  // at the buyer column on row R + 6
  } cases[] = {{"same partner", 5, false, R + 6, "Adóig.szám : 87654321-2-13"},
               {"short buyer", 6, false, R + 6, "Adóig.szám : 87654321-2-13"},
               {"cut buyer", 7, false, R + 7, "WWWWWWWWWWWWWWWWWWWW"},
               {"cut buyer, permit", 7, true, R + 8, "WWWWWWWWWWWWWWWWWWWW"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "NOVENYV.TXT");
    if (c.permit) marker("NOVENYV.TXT", "Növényvédő szer forgalmazási engedély: 12/2025\r\n");
    for (bool text : {false, true}) {
      SCOPED_TRACE(text ? "text" : "pdf");
      document({{"VEVOKOD", Value(c.buyer)}});
      std::shared_ptr<PagedGridPdf> g;
      if (text) textOutput();
      else g = pdf();
      header();
      if (!text) {
        EXPECT_EQ(at(*g, R + 5, C + 40), c.buyer == 5 ? "" : c.buyer == 6 ? "Vevő Bt." : std::string(30, 'V'));
        EXPECT_EQ(at(*g, R + 6, C + 40), c.row6);
        EXPECT_EQ(at(*g, c.taxRow, C + 40), "Adóig.szám : 87654321-2-13");
        if (c.permit) {
          EXPECT_EQ(at(*g, R + 7, C + 40), "Növ.v.eng.szám: NV-77");
        }
      } else {
        const auto rows = textRows();
        ASSERT_GT(rows.size(), c.taxRow);
        const std::string& row = rows[static_cast<size_t>(c.taxRow)];
        EXPECT_EQ(row.find("Ad"), static_cast<size_t>(C + 40)) << row;
        EXPECT_NE(row.find("87654321-2-13"), std::string::npos) << row;
        rt::publics::set("SMGrafic", Value(true));
        rt::publics::set("SMPdf", Value(true));
      }
    }
  }
}

// The same rule on the graphic printer: the tax number one row below the buyer name's
// continuation, in the buyer's column; on a later page the page before is closed first.
TEST_F(PageHeaderTest, GraphicPrinterKeepsThePayersTaxNumberAndChangesPages) {
  add("partner", {{"PSZAM", Value(7)}, {"PNEV", Value(std::string(30, 'V') + " " + std::string(20, 'W'))}});
  rt::publics::set("SMPdf", Value(false));
  PrinterProvider none;
  none.names = [] { return std::vector<std::string>{}; };
  none.defaultName = [] { return std::string(); };
  none.open = [](const std::string&) { return std::unique_ptr<QPrinter>(); };
  setPrinterProvider(none);
  vab::detail::resetExactCache();
  EGZAKTIRKELL(Value(false));
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("12.Courier New"));
  auto printer = currentRPrinter();
  ASSERT_TRUE(printer);
  document({{"VEVOKOD", Value(7)}});
  EXPECT_EQ(header(1), 2);
  RPAGECLOSE();
  const print::RecordedDocument doc = printer->document();
  RPRINTCLOSE();
  setPrinterProvider({});
  vab::detail::resetExactCache();
  ASSERT_EQ(doc.pages.size(), 2u);
  // Nothing of the head went onto the page it closed.
  for (const auto& c : doc.pages[0].commands) EXPECT_EQ(std::get_if<print::cmd::Text>(&c), nullptr);
  std::optional<QPointF> rest, tax, page;
  for (const auto& c : doc.pages[1].commands)
    if (const auto* t = std::get_if<print::cmd::Text>(&c)) {
      const std::string text = t->text.toStdString();
      if (text.starts_with("WWWW")) rest = t->baseline;
      if (text.find("87654321-2-13") != std::string::npos) tax = t->baseline;
      if (text.find("2.lap") != std::string::npos) page = t->baseline;
    }
  ASSERT_TRUE(rest && tax && page);
  EXPECT_NEAR(tax->x(), rest->x(), 0.5);
  // Lower (y grows downwards on the page), and the page number above both.
  EXPECT_GT(tax->y(), rest->y() + 1);
  EXPECT_LT(page->y(), rest->y());
}

TEST_F(PageHeaderTest, DocumentNumberColumnFollowsFourDigitYears) {
  for (bool ev2000 : {true, false}) {
    rt::publics::set("lEv2000", Value(ev2000));
    document();
    auto g = pdf();
    header();
    EXPECT_TRUE(g->has({R + 9, C + (ev2000 ? 69.0 : 70.0), number_, true})) << ev2000;
    EXPECT_EQ(at(*g, R + 9, C + 26), "2025.03.10");
  }
}

TEST_F(PageHeaderTest, CashCustomerComesFromTheHeaderAndItsNoteIsNotPrinted) {
  NamedStandIn split("KPVEVOADAT", [](rt::Args a) {
    const std::string t = a[1].stringOr("");
    const size_t comma = t.find(',');
    if (a[2].numberOr(0) == 1) return Value(t.substr(0, comma));
    return Value(comma == std::string::npos ? std::string() : std::string(rt::alltrim(t.substr(comma + 1))));
  });
  document({{"FIZETOKOD", Value(1)}, {"VEVOKOD", Value(1)}, {"SZKPVEVO", Value("Nagy Béla, 6720 Szeged")},
            {"SZMEGJ", Value("nem nyomtatandó")}});
  auto g = pdf();
  header();
  EXPECT_TRUE(g->has({R, C + 40, "Nagy Béla", true}));
  EXPECT_EQ(at(*g, R + 2, C + 40), "6720 Szeged");
  EXPECT_FALSE(anywhere(*g, "nem nyomtatandó"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PageHeaderTest, WithoutTheCashCustomerSplitItIsSaidOnce) {
  document({{"FIZETOKOD", Value(1)}, {"VEVOKOD", Value(1)}, {"SZKPVEVO", Value("Nagy Béla, 6720 Szeged")}});
  auto g = pdf();
  header();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos) << boxes[0];
  EXPECT_EQ(at(*g, R, C + 40), "");
  EXPECT_TRUE(anywhere(*g, "Ügyintézőnk"));
}

TEST_F(PageHeaderTest, ForeignCurrencyAddsThePayersCountry) {
  add("partner", {{"PSZAM", Value(8)}, {"PNEV", Value("Wien GmbH")}, {"PORSZ", Value("A")},
                  {"PCIM", Value("Wien|1010|Ring 1")}, {"PADO", Value("ATU12345678")}});
  document({{"FIZETOKOD", Value(8)}, {"VEVOKOD", Value(8)}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  auto g = pdf();
  header();
  EXPECT_EQ(at(*g, R + 2, C + 40), "1010 8 Wien");
  EXPECT_EQ(at(*g, R + 3, C + 40), "Ring 1 Ausztria");
  EXPECT_EQ(at(*g, R + 6, C + 40), "Adóig.szám : ATU12345678");
}

TEST_F(PageHeaderTest, AddressLines) {
  struct Case {
    const char* address;
    int mode;
    const char* expected;
  } cases[] = {{"Szeged\r\n6720\r\nKárász u. 2.", 2, "6720 Szeged"},
               {"Szeged", 2, "Szeged"},
               {" Szeged \r\n\r\n Kárász u. 2. ", 3, "Kárász u. 2."},
               {"Szeged", 3, ""},
               {"", 1, ""}};
  for (const auto& c : cases) EXPECT_EQ(sales::CIMMEZO(c.address, c.mode), c.expected) << c.address << " " << c.mode;
}

}  // namespace
}  // namespace vab::testing
