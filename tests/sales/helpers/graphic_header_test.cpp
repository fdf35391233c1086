// The graphic head of an export document's page: where each part lands on the print grid for an
// invoice, a delivery note and an order-based invoice, in German and English, on the first and a
// later page, with and without the identifier file and the logo; and the page read back from a
// real PDF file.
#include "sales/helpers/graphic_header.h"

#include <QImage>

#include <algorithm>
#include <fstream>

#include "platform/print/print_test_util.h"
#include "print/graphic/rprinter.h"
#include "print_grid.h"
#include "sales/helpers/closing_texts.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class GraphicHeader : public PrintGridTest {
 protected:
  void SetUp() override {
    PrintGridTest::SetUp();
    seedTable("partner", std::vector<Fields>{
                             {{"PSZAM", Value(1)}, {"PNEV", Value("Export GmbH")}, {"PORSZ", Value("D")}, {"PEUADO", Value("DE123456789")}},
                             {{"PSZAM", Value(2)}, {"PNEV", Value("Nordwest Handelsgesellschaft für Baustoffe und Werkzeuge mbH")},
                              {"PORSZ", Value("CH")}}});
    seedTable("orszag", std::vector<Fields>{{{"ORKOD", Value("D")}, {"ORNEV", Value("Deutschland")}},
                                            {{"ORKOD", Value("CH")}, {"ORNEV", Value("Schweiz")}}});
    seedTable("fizmod", std::vector<Fields>{{{"FIKOD", Value("AT")}, {"FINEV", Value("átutalás")}, {"FINEVN", Value("Überweisung")},
                                             {"FINEVA", Value("Transfer")}}});
    seedTable("szlafej", std::vector<Fields>{{{"SZAMLSZAM", Value("2025000001")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 5))},
                                              {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(2)}, {"FIZETMOD", Value("AT")}},
                                             {{"SZAMLSZAM", Value("2025000002")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 6))},
                                              {"VEVOKOD", Value(2)}, {"FIZETOKOD", Value(1)}, {"FIZETMOD", Value("AT")}}});
    // The site's fields, the partner's address and its lines as the neighbouring modules give them.
    rt::registerFunction("TELEPMEZO", [](rt::Args a) {
      static const std::map<int, Value> site = {{3, Value("Demo Kft.")}, {4, Value("1111 Budapest, Fő u. 1.")},
                                                {6, Value("Tel: 1-234 Fax: 1-235")}, {7, Value::number(12345678242.0)},
                                                {10, Value("HU12345678")}};
      const auto it = site.find(static_cast<int>(a[1].numberOr(0)));
      return it == site.end() ? Value("") : it->second;
    });
    rt::registerFunction("PARTCIM", [](rt::Args a) { return Value("A" + std::to_string(a[1].asInt())); });
    rt::registerFunction("CIMMEZO", [](rt::Args a) { return Value(a[1].stringOr("") + "/" + std::to_string(a[2].asInt())); });
    rt::registerFunction("EUORSZF", [](rt::Args a) { return Value(std::string(rt::alltrim(a[1].stringOr(""))) == "D"); });
    exportData({"FCA Budapest", "Budapest", "10 Kisten", "", "Palette", "OTP Bank", "OTPVHUHB", "11773016-11111018", "LKW",
                "ABC-123", "", "Kunde X", "K-99"});
  }
  void invoice(uint32_t recno) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(recno);
  }
};

TEST_F(GraphicHeader, GermanInvoiceFirstPage) {
  invoice(1);
  auto pdf = job();
  sales::SZFEJNYOMW(Value(2), Value(1));
  const std::vector<GridText> expected = {
      {1, 3, "Verkäufer", true},
      {2, 6, "Demo Kft.", true},
      {3, 6, "1111 Budapest, Fő u. 1.", false},
      {4, 6, "Tel: 1-234 Fax: 1-235", false},
      {5, 6, "Reg.Nr.12345678-2-42", false},
      {5, 26, ", EU Ust-Id.Nr. HU12345678", false},
      {3, 47, "Rechnung Nr.:2025000001 Dat.:", true},
      {3, 76, "05.03.2025", true},
      {7, 3, "Empfänger", true},
      {7, 46, "Käufer", true},
      {8, 6, "Export GmbH", true},
      {8, 49, "Nordwest Handelsgesellschaft für Baustoffe", true},  // cut at 45 on the last blank
      {9, 6, "A1/2", false},
      {9, 49, "A2/2", false},
      {10, 6, "A1/3", false},
      {10, 49, "A2/3", false},
      {11, 6, "Schweiz", false},  // the buyer's country, by name
      {11, 49, "CH", false},      // outside the EU: its code
      {14, 2, "Zur Verfügung", false},
      {14, 45, "Parität FCA Budapest", false},
      {15, 7, "Kunde X", true},
      {16, 2, "Art der Lieferung LKW", false},
      {16, 45, "Zahlungsbedingungen", false},
      {17, 2, "LKW Nr.: ABC-123", false},
      {17, 45, "Überweisung", false},
      {22, 3, "Signo    Verpackungsart und Kollianzahl  Mass-    Menge     Einheits-     Betrag", false},
      {23, 3, "und Nr.  Warenbeschreibung und Warekode  einheit            preis", false},
  };
  EXPECT_EQ(pdf->texts, expected);
  for (const GridLine& l : {GridLine{1, 2, 1, 45}, GridLine{1, 2, 5, 2},            // supplier corner
                            GridLine{3, 45, 3, 88}, GridLine{4.8, 88, 4.8, 45},      // number box
                            GridLine{7, 2, 7, 88}, GridLine{13, 88, 13, 2},          // partner box
                            GridLine{7, 45, 13, 45},                                 // its middle line
                            GridLine{22, 2, 22, 88}, GridLine{22, 88, 25, 88},       // item table
                            GridLine{52, 2, 52, 88}, GridLine{52, 2, 50, 2}})
    EXPECT_TRUE(pdf->hasLine(l)) << l;
  // The first item row, bold off; the date format is the clerk's again.
  EXPECT_EQ(R_P_ROW().numberOr(0), 24);
  EXPECT_EQ(R_P_COL().numberOr(0), 3);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "yyyy.mm.dd");
}

TEST_F(GraphicHeader, EnglishDeliveryTitleLaterPageWithIdentifier) {
  firm("KATOZE Kft");  // the title line's installation
  fileInData("VPID.TXT", "  V-77 \r\nsecond line");
  invoice(2);
  auto pdf = job();
  rt::callFunction("SZFEJNYOMW", {Value(3), Value(2), Value(true)});
  for (const GridText& t : {GridText{1, 52, "DELIVERY NOTE FROM KATOZE Kft", true},
                            GridText{3, 46, "Deliv.note No.:2025000002 Date:", true},  // h + 1 for a delivery note
                            GridText{6, 6, "VPID :V-77", false},
                            GridText{8, 3, "To be available", true},                    // the box one row lower
                            GridText{9, 49, "Export GmbH", true},
                            GridText{12, 6, "Deutschland", false},
                            GridText{12, 49, "EU VAT Id.No. DE123456789", false},       // an EU buyer's number
                            GridText{15, 3, "Number   Packaging and description       Unit     Quantity    Unit       Total", false}})
    EXPECT_TRUE(pdf->has(t)) << t;
  // No export terms on a later page: nothing on rows 16 to 21 but the headings' second row.
  for (double r : {14.0, 17.0, 18.0, 20.0, 21.0}) EXPECT_TRUE(pdf->row(r).empty()) << r;
  EXPECT_TRUE(pdf->hasLine({15, 2, 15, 88}));
  EXPECT_EQ(R_P_ROW().numberOr(0), 17);
}

TEST_F(GraphicHeader, LanguageCaptionsAndDocumentKinds) {
  seedTable("rendfej", std::vector<Fields>{{{"RRENDSZAM", Value(77)}, {"RSZALLDAT", Value(rt::Date::fromYmd(2025, 4, 1))},
                                            {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}, {"RFIZETMOD", Value("AT")}}});
  struct Case {
    const char* table;
    int lang;
    Value flag;
    GridText number;
    const char* mode;  // the payment mode's name on row 17
  } cases[] = {
      {"szlafej", 1, Value(), {3, 47, "Számlaszám:2025000001 Dátum:", true}, "átutalás"},
      {"szlafej", 2, Value(true), {3, 47, "Liefersch.Nr.:2025000001 Dat.:", true}, "Überweisung"},
      {"szlafej", 3, Value(), {3, 47, "Invoice-No.:2025000001 Date:", true}, "Transfer"},
      {"szlafej", 4, Value(), {3, 47, "Invoice-No.:2025000001 Date:", true}, "Transfer"},  // Russian: the English texts
      {"rendfej", 3, Value(), {3, 46, "Invoice-No.:        77 Date:", true}, "Transfer"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(c.table), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(1);
    auto pdf = job();
    sales::SZFEJNYOMW(Value(c.lang), Value(1), c.flag);
    EXPECT_TRUE(pdf->has(c.number)) << c.table << " " << c.lang;
    EXPECT_TRUE(pdf->has({17, 45, c.mode, false})) << c.table << " " << c.lang;
    // Hungarian gets no export terms and no column headings.
    EXPECT_EQ(pdf->row(14).empty(), c.lang == 1) << c.lang;
    EXPECT_EQ(pdf->row(22).empty(), c.lang == 1) << c.lang;
  }
}

TEST_F(GraphicHeader, LogoReplacesTheSupplierBlock) {
  invoice(1);
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString((data_ / "CEGLOGO.BMP").string()), "BMP"));
  auto pdf = job();
  sales::SZFEJNYOMW(Value(2), Value(1));
  EXPECT_EQ(pdf->pictures, 1);
  EXPECT_TRUE(pdf->row(1).empty());
  EXPECT_FALSE(pdf->has({2, 6, "Demo Kft.", true}));
  // A logo file that is no picture: neither logo nor supplier.
  fileInData("CEGLOGO.BMP", "not a picture");
  pdf = job();
  sales::SZFEJNYOMW(Value(2), Value(1));
  EXPECT_EQ(pdf->pictures, 0);
  EXPECT_TRUE(pdf->row(1).empty());
  EXPECT_TRUE(pdf->has({3, 47, "Rechnung Nr.:2025000001 Dat.:", true}));
}

// A job on the graphic printer (no printer installed: the pages are only recorded).
class GraphicPrinterJob {
 public:
  GraphicPrinterJob() {
    rt::publics::set("SMPdf", Value(false));
    PrinterProvider none;
    none.names = [] { return std::vector<std::string>{}; };
    none.defaultName = [] { return std::string(); };
    none.open = [](const std::string&) { return std::unique_ptr<QPrinter>(); };
    setPrinterProvider(none);
    rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
    vab::detail::resetExactCache();
    EGZAKTIRKELL(Value(false));  // whole texts, not one character at a time
    RPRINTINIT();
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value("10.Courier New"));
    printer = currentRPrinter();
  }
  ~GraphicPrinterJob() {
    RPRINTCLOSE();
    setPrinterProvider({});
    vab::detail::resetExactCache();
  }
  std::shared_ptr<RPrinter> printer;
};

TEST_F(GraphicHeader, InstallationFontForTheClosingTexts) {
  double trebuchet = 0;
  {
    GraphicPrinterJob job;
    ASSERT_TRUE(job.printer);
    ZTEGMENTINIT(Value("12.Trebuchet MS"));
    trebuchet = job.printer->fontWidth();
  }
  firm("LOMIB Kft");
  GraphicPrinterJob job;
  ASSERT_TRUE(job.printer);
  const double courier = job.printer->fontWidth();
  rt::callFunction("SPECBETUSET");
  EXPECT_NE(job.printer->font().face.find("Trebuchet"), std::string::npos) << job.printer->font().face;
  EXPECT_EQ(job.printer->fontWidth(), trebuchet - 3);
  EXPECT_FALSE(job.printer->lEgzaktIras.logicalOr(true));
  // Elsewhere there is no font of its own: the segment and its font stay.
  firm("Demo Kft");
  ZTEGMENTINIT(Value("10.Courier New"));
  job.printer->lEgzaktIras = Value(true);
  sales::SPECBETUSET();
  EXPECT_EQ(job.printer->fontWidth(), courier);
  EXPECT_TRUE(job.printer->lEgzaktIras.logicalOr(false));
}

TEST_F(GraphicHeader, LogoOnTheGraphicPrinter) {
  invoice(1);
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  ASSERT_TRUE(logo.save(QString::fromStdString((data_ / "CEGLOGO.BMP").string()), "BMP"));
  GraphicPrinterJob job;
  auto printer = job.printer;
  ASSERT_TRUE(printer);
  sales::SZFEJNYOMW(Value(2), Value(1));
  RPAGECLOSE();
  const print::RecordedDocument doc = printer->document();
  ASSERT_EQ(doc.pages.size(), 1u);
  int pictures = 0;
  std::vector<std::string> texts;
  for (const auto& c : doc.pages[0].commands) {
    if (const auto* i = std::get_if<print::cmd::Image>(&c)) {
      ++pictures;
      EXPECT_EQ(i->image.size(), logo.size());
      EXPECT_GT(i->rect.width(), 0);
      EXPECT_GT(i->rect.height(), 0);
    }
    if (const auto* t = std::get_if<print::cmd::Text>(&c)) texts.push_back(t->text.toStdString());
  }
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Verkäufer"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Rechnung Nr.:2025000001 Dat.:"), 1);
}

TEST_F(GraphicHeader, ThePageReadsBackFromThePdfFile) {
  invoice(1);
  auto pdf = job();
  sales::SZFEJNYOMW(Value(2), Value(1));
  const std::string file = (dir_ / "header.pdf").string();
  std::vector<Value> saveArgs{Value(file)};
  ASSERT_TRUE(pdf->callMethod("SaveToFile", rt::Args(std::span<Value>(saveArgs))).logicalOr(false));
  const auto words = print::test::pdfWords(file);
  auto find = [&](const char* text) -> const print::test::PdfWord* {
    for (const auto& w : words)
      if (w.text == QString::fromUtf8(text)) return &w;
    return nullptr;
  };
  const auto *supplier = find("Verkäufer"), *number = find("Nr.:2025000001"), *to = find("Empfänger"), *buyer = find("Käufer"),
             *terms = find("Zahlungsbedingungen"), *signo = find("Signo");
  ASSERT_TRUE(supplier && number && to && buyer && terms && signo);
  const double column = 7.2, row = 12;  // the PDF's grid: 10 characters per inch, six rows per inch
  EXPECT_NEAR(buyer->xMin - to->xMin, 43 * column, 1.5);
  EXPECT_NEAR(to->yMin - supplier->yMin, 6 * row, 1.5);
  EXPECT_NEAR(buyer->yMin, to->yMin, 0.5);
  EXPECT_NEAR(terms->yMin - to->yMin, 9 * row, 1.5);
  EXPECT_NEAR(signo->yMin - to->yMin, 15 * row, 1.5);
  EXPECT_GT(number->xMin, buyer->xMin - 0.5 * column);
}

}  // namespace
}  // namespace vab::testing
