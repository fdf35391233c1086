// The page head of the framed installation: the title and number by document kind and language,
// the data block and how far it pushes the frame and the column heading down, the currency in
// the heading, the kind line of a deleted or special document, the logo in the PDF file, the
// installation's own bank account, and the underline switched off before the number.
#include "sales/invoice_print/framed_header.h"

#include <QImage>

#include <map>

#include "page_header_fixture.h"
#include "platform/rt/utf8.h"
#include "print/text/printer_codes.h"
#include "sales/variants/captions.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using namespace page_header_fixture;

// A grid PDF that also notes whether each text was printed underlined.
class UnderlineGridPdf : public PagedGridPdf {
 public:
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    if (n == "SETTEXTUNDERLINE") underline = a[1].numberOr(0) != 0;
    if (n == "DRAWTEXT") underlined.emplace_back(std::string(rt::rtrim(a[3].stringOr(""))), underline);
    return PagedGridPdf::callMethod(name, a);
  }
  bool underline = false;
  std::vector<std::pair<std::string, bool>> underlined;
};

class FramedHeaderTest : public PageHeaderTest {
 protected:
  void SetUp() override {
    PageHeaderTest::SetUp();
    rt::publics::set("TelepSzam", Value(2));
    // The data directory's first site keeps the account of the domestic documents.
    setSite(1, "TPBANKSZ", Value("10400000-00000001"));
    stand("LSULAVA", [](rt::Args) { return Value(true); });
    stand("PARTCIM", [](rt::Args) { return Value("Szeged\r\n6720\r\nKárász u. 2."); });
    stand("SPECSZLA", [this](rt::Args a) {
      if (a.count() >= 1) a.ref(1) = Value(kind > 0);
      return Value(kind);
    });
  }
  // A fresh PDF; the form's left column as the print routine sets it before each head.
  // Changes one field of a site's record.
  void setSite(int code, const char* field, const Value& v) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
    table::WorkArea* site = table::workAreas().currentArea();
    ASSERT_TRUE(site->seek(Value(code))) << code;
    site->rlock();
    site->fieldPut(field, v);
    site->commit();
    site->unlockAll();
  }
  std::shared_ptr<UnderlineGridPdf> grid() {
    rt::assignVar("K_POS", Value::number(C));
    auto p = std::make_shared<UnderlineGridPdf>();
    rt::assignVar("oPrint", Value(rt::ObjectPtr(p)));
    printState() = PrintTaskState{};
    return p;
  }
  // The row of a text that begins with `text`, -1 when none.
  static double rowOf(const GridPdf& g, const std::string& text) {
    for (const auto& t : g.texts)
      if (t.text.starts_with(text)) return t.row;
    return -1;
  }
  static const GridText* find(const GridPdf& g, const std::string& text) {
    for (const auto& t : g.texts)
      if (t.text.starts_with(text)) return &t;
    return nullptr;
  }
  int kind = 0;
};

TEST_F(FramedHeaderTest, TitleNumberAndFrameByDocument) {
  struct Case {
    const char* name;
    Fields fields;
    int language;
    bool delivery;
    bool corrective;   // HELYESSZ.TXT
    std::string title;
    double titleCol, factor;
    double shift;      // rows the frame moves down
    const char* ends;  // how the heading ends
  } cases[] = {
      {"domestic invoice with a reference", {{"VRENDSZAM", Value("REF-1")}}, 1, false, false, "SZÁMLA", 47, 1.7, 5, " Érték Ft"},
      {"domestic invoice", {}, 1, false, false, "SZÁMLA", 47, 1.7, 4, " Érték Ft"},
      {"German", {}, 2, false, false, "RECHNUNG", 47, 1.7, 4, " Érték Ft"},
      {"English", {}, 3, false, false, "INVOICE", 47, 1.7, 4, " Érték Ft"},
      {"fourth language", {}, 4, false, false, "INVOICE", 47, 1.7, 4, " Érték Ft"},
      {"euro invoice", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}}, 1, false, false, "SZÁMLA", 47, 1.7, 4, "Érték EUR"},
      {"credit note", {{"VRENDSZAM", Value("Jóváírás")}}, 1, false, false, "Jóváírás", 47, 1.7, 5, " Érték Ft"},
      {"credit note as corrective", {{"VRENDSZAM", Value("Jóváírás")}}, 1, false, true, "Helyesbítő\u00A0számla", 45, 1.3, 5,
       " Érték Ft"},
      {"delivery note", {}, 1, true, false, "SZÁLLÍTÓ", 47, 1.7, 2, " Érték Ft"},
      {"German delivery note", {}, 2, true, false, "LIEFERSCHEIN", 47, 1.7, 2, " Érték Ft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "HELYESSZ.TXT");
    if (c.corrective) marker("HELYESSZ.TXT", "");
    document(c.fields);
    auto g = grid();
    header(0, 1, 0, c.language, c.delivery);
    const double row = R + 7.5;
    // The PDF writes the non-breaking space as a blank.
    const std::string printed = rt::strtran(c.title, "\u00A0", " ");
    const GridText* title = find(*g, printed);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, printed);
    EXPECT_NEAR(title->row, row, 0.01);
    EXPECT_NEAR(title->col, C + c.titleCol, 0.01);
    EXPECT_TRUE(title->bold);
    const double length = static_cast<double>(rt::utf8Length(c.title));
    const GridText* nr = find(*g, "Nr.:");
    ASSERT_NE(nr, nullptr);
    EXPECT_NEAR(nr->col, C + 47 + (length + 2) / c.factor, 0.01);
    EXPECT_FALSE(nr->bold);
    EXPECT_TRUE(g->has({row, std::round((C + 47 + (length + 4.5) / c.factor) * 100) / 100, number_, true}));

    // The frame and the heading, lower by the data block's rows.
    const double top = R + 14.8 + c.shift, bottom = R + 17.5 + c.shift;
    EXPECT_TRUE(g->hasLine({top, C - 0.5, top, C + 124.5}) || g->hasLine({top, C + 124.5, top, C - 0.5})) << top;
    EXPECT_TRUE(g->hasLine({bottom, C - 0.5, 60, C - 0.5}));
    for (double rule : {6.4, 112.0}) EXPECT_TRUE(g->hasLine({top, C + rule - 1, bottom, C + rule - 1})) << rule;
    const GridText* heading = find(*g, "Tét. Termék megnevezése");
    ASSERT_NE(heading, nullptr);
    EXPECT_NEAR(heading->row, R + 15 + c.shift, 0.01);
    EXPECT_NEAR(heading->col, C * 1.33, 0.01);
    EXPECT_TRUE(heading->text.ends_with(c.ends)) << heading->text;
    EXPECT_NEAR(util::varValue("K_POS").numberOr(0), C * 1.33, 1e-9);

    // The invoice's data; a delivery note has none of them.
    for (const char* label : {"Fizetési mód:", "Fiz.határidő:", "Számla kelte:"})
      EXPECT_EQ(rowOf(*g, label) >= 0, !c.delivery) << label;
    EXPECT_EQ(rowOf(*g, "Adószám:"), R + 9);
    EXPECT_GT(rowOf(*g, "Telj. dátuma: 2025.03.10"), 0);
  }
}

TEST_F(FramedHeaderTest, PayerAndBuyerBlock) {
  add("partner", {{"PSZAM", Value(8)}, {"PNEV", Value("Wien GmbH")}, {"PORSZ", Value("A")}, {"PCIM", Value("Wien|1010|Ring 1")}});
  document({{"FIZETOKOD", Value(8)}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  auto g = grid();
  header();
  // No partner code before the name in this installation.
  EXPECT_EQ(at(*g, R + 10, C + 47), "Wien GmbH");
  EXPECT_EQ(at(*g, R + 12, C + 50), "6720 Szeged");
  EXPECT_EQ(at(*g, R + 13, C + 50), "Kárász u. 2. Ausztria");
  // One bank line, with the account chosen for the document (none here).
  int banks = 0;
  for (const auto& t : g->texts) banks += t.text == "Bank:";
  EXPECT_EQ(banks, 1);
}

TEST_F(FramedHeaderTest, DomesticDocumentPrintsTheInstallationsAccountFirst) {
  for (bool configured : {true, false}) {
    SCOPED_TRACE(configured ? "with SZLABANK.TXT" : "without");
    std::filesystem::remove(data_ / "SZLABANK.TXT");
    if (configured) marker("SZLABANK.TXT", " 11600006-00000000-12345678 \r\nmásik\r\n");
    document();
    auto g = grid();
    header();
    std::vector<std::string> accounts;
    for (const auto& t : g->texts)
      if (t.bold && std::abs(t.col - C) > 0.01 && (t.row == R + 10 || t.row == R + 11) && t.text != number_) accounts.push_back(t.text);
    if (configured) {
      EXPECT_EQ(accounts, (std::vector<std::string>{"11600006-00000000-12345678", "10400000-00000001"}));
    } else {
      EXPECT_EQ(accounts, std::vector<std::string>{"10400000-00000001"});
    }
  }
}

TEST_F(FramedHeaderTest, KindLine) {
  struct Case {
    const char* name;
    bool deleted;
    int kind;
    bool delivery;
    const char* captionRow;  // SZP_SOR.TXT
    double row, col;
    const char* text;  // nullptr: none
  } cases[] = {
      {"deleted", true, 0, false, "30", R, C + 30, "STORNIROZOTT SZÁMLA"},
      {"corrective invoice", false, 1, false, nullptr, R, C + 20, "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT"},
      {"storno invoice, caption row", false, 2, false, "30", 30, C + 20, "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT"},
      {"corrective delivery note", false, 1, true, nullptr, R, C + 30, "HELYESBÍTŐ SZÁMLA"},
      {"storno delivery note", false, 2, true, nullptr, R, C + 30, "SZTORNÓ SZÁMLA"},
      {"ordinary", false, 0, false, nullptr, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "SZP_SOR.TXT");
    if (c.captionRow) marker("SZP_SOR.TXT", c.captionRow);
    kind = c.kind;
    document({}, c.deleted);
    auto g = grid();
    header(0, 1, 0, 1, c.delivery);
    for (const char* t : {"STORNIROZOTT", "SZÁMLÁVAL", "HELYESBÍTŐ", "SZTORNÓ"})
      if (!c.text || !std::string(c.text).starts_with(t)) {
        EXPECT_EQ(find(*g, t), nullptr) << t;
      }
    if (c.text) {
      EXPECT_TRUE(g->has({c.row, c.col, c.text, true}));
    }
  }
}

TEST_F(FramedHeaderTest, UnderlineEndsBeforeTheNumber) {
  document();
  auto g = grid();
  header();
  std::map<std::string, bool> seen(g->underlined.begin(), g->underlined.end());
  EXPECT_TRUE(seen["SZÁMLA"]);
  EXPECT_FALSE(seen["Nr.:"]);
  EXPECT_FALSE(seen[number_]);
  EXPECT_FALSE(g->underline);
}

TEST_F(FramedHeaderTest, LogoInThePdfFile) {
  struct Case {
    const char* name;
    int picture;  // 0 none, 1 a bitmap, 2 a file that is no picture
    int drawn;
  } cases[] = {{"no file", 0, 0}, {"a bitmap", 1, 1}, {"not a picture", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = data_ / "SZLAFEJL.BMP";
    std::filesystem::remove(file);
    if (c.picture == 1) {
      QImage logo(40, 20, QImage::Format_RGB32);
      logo.fill(Qt::blue);
      ASSERT_TRUE(logo.save(QString::fromStdString(file.string()), "BMP"));
    } else if (c.picture == 2) {
      marker("SZLAFEJL.BMP", "not a bitmap");
    }
    document();
    auto g = grid();
    header();
    EXPECT_EQ(g->pictures, c.drawn);
    EXPECT_NE(find(*g, "SZÁMLA"), nullptr);
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(FramedHeaderTest, EuNumbersDeliveryModeAndReferenceLines) {
  setSite(2, "TPEUADO", Value("HU12345678"));
  setPartner(5, "PEUADO", Value("HU87654321"));
  seedTable("szallmod", std::vector<Fields>{{{"SZMKOD", Value(3)}, {"SZMNEV", Value("Futár")}, {"SZMNEVN", Value("Kurier")}}});
  document({{"SZSZALLMOD", Value(3)}, {"VRENDSZAM", Value("REF-1")}, {"RENDSZAM", Value(77)}});
  auto g = grid();
  header(0, 1, 0, 2);
  const std::string eu = sales::IDSTR(20, 2);
  EXPECT_EQ(at(*g, R + 11, C), eu);
  EXPECT_NE(find(*g, "HU12345678"), nullptr);
  EXPECT_NEAR(find(*g, "HU12345678")->row, R + 11, 0.01);
  EXPECT_EQ(at(*g, R + 15, C + 50), eu + " HU87654321");
  EXPECT_EQ(rowOf(*g, "Szállít.mód :"), R + 16);
  EXPECT_TRUE(anywhere(*g, "Kurier"));
  EXPECT_EQ(at(*g, R + 17, C), "Hivatk:REF-1 77");
  // One reference line: the frame and the heading five rows lower.
  EXPECT_EQ(rowOf(*g, "Tét. Termék megnevezése"), R + 20);

  // A delivery note has no EU lines.
  document({{"SZSZALLMOD", Value(3)}});
  g = grid();
  header(0, 1, 0, 2, true);
  EXPECT_FALSE(anywhere(*g, "HU87654321"));
  EXPECT_FALSE(anywhere(*g, "HU12345678"));
}

TEST_F(FramedHeaderTest, ProformaTitle) {
  scope_->declare("Proforma", Value(true));
  struct Case {
    int language;
    const char* text;
    double col;
    double titleLength;  // of the delivery-note title of the language
  } cases[] = {{1, "Proforma számla", 44, 8}, {2, "Proforma Rechnung", 47, 12}, {3, "Proforma", 47, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    document();
    auto g = grid();
    header(0, 1, 0, c.language, true);
    EXPECT_TRUE(g->has({R + 7.5, C + c.col, c.text, true}));
    const GridText* nr = find(*g, "Nr.:");
    ASSERT_NE(nr, nullptr);
    EXPECT_NEAR(nr->col, C + 47 + (c.titleLength + 2) / 1.7, 0.01);
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// On a text printer the head is the same text, with the fractional rows where the engine puts
// them, and no logo.
TEST_F(FramedHeaderTest, TextPrinterGetsTheSameHead) {
  QImage logo(8, 8, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString((data_ / "SZLAFEJL.BMP").string()), "BMP"));
  document({{"VRENDSZAM", Value("REF-1")}});
  rt::assignVar("K_POS", Value::number(C));
  textOutput();
  header();
  const auto rows = textRows();
  std::string all;
  for (const auto& r : rows) all += r + "\n";
  // One sheet: no form feed inside the head.
  EXPECT_EQ(all.find('\f'), std::string::npos);
  auto row = [&rows](double r) { return r < rows.size() ? rows[static_cast<size_t>(r)] : std::string(); };
  EXPECT_NE(row(R + 7).find("Nr.:"), std::string::npos) << row(R + 7);
  EXPECT_NE(row(R + 7).find(number_), std::string::npos);
  EXPECT_NE(row(R + 9).find("12345678-2-42"), std::string::npos) << row(R + 9);
  EXPECT_NE(row(R + 10).find("10400000-00000001"), std::string::npos) << row(R + 10);
  EXPECT_NE(row(R + 12).find("6720 Szeged"), std::string::npos) << row(R + 12);
  EXPECT_NE(row(R + 15).find("Hivatk:REF-1"), std::string::npos) << row(R + 15);
  // The title between its control strings, as the printer reads them: underline off before the
  // number.
  const std::string on = PR_V(5), underline = PR_V(7), underlineOff = PR_V(8);
  const size_t nr = all.find("Nr.:"), title = all.rfind("SZ", nr);
  ASSERT_NE(nr, std::string::npos);
  EXPECT_LT(all.rfind(on + underline, title), title);
  const size_t off = all.find(underlineOff, title);
  EXPECT_LT(off, nr);
}

}  // namespace
}  // namespace vab::testing
