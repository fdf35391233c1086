// The page head of the supplier order and request letters: the first page's blocks and details,
// the later pages' number line, the captions by language, the splitting and condensing of long
// texts, the fax, the country, the text printer's bytes and the PDF page.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/rt/codepage.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/task.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/page_header.h"
#include "spage_fixture.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using purchase::supplier_orders::supplierLogoRect;

class SupplierPageHead : public SpageTest {
 protected:
  // The letter's text, its lines and the line that holds `part`.
  std::string line(double order, const std::string& part, bool request = false) { return sletterLine(headLines(order, request), part); }
  // The letter in UTF-8 with its control codes kept.
  std::string raw(double order, bool request = false) { return rt::cp852ToUtf8(characters(order, request)); }
  // A small picture of the given size as a bitmap file of the data directory.
  void picture(const std::string& name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    ASSERT_TRUE(img.save(QString::fromStdString((data_ / name).string()), "BMP"));
  }
};

// The first page, block by block, at its columns from K_POS 4 (right column 49).
TEST_F(SupplierPageHead, FirstPageBlocksAndDetails) {
  const rt::DateFormatScope format("yy.mm.dd");
  const std::vector<std::string> l = headLines(11);
  const int title = lineIndex(l, "Megrendelés");
  ASSERT_EQ(title, 3) << sletterLines(charText(11)).size();  // K_ROW
  EXPECT_EQ(columnOf(l[3], "Megrendelés"), 42);
  EXPECT_EQ(lineIndex(l, "Rendelés száma"), -1);  // first page: no number line
  EXPECT_EQ(lineIndex(l, ".lap"), -1);
  struct Case {
    const char* text;
    int row, col;
  } cases[] = {
      {"Megrendelő", 5, 4},
      {"Szállító", 5, 49},
      {"Demo Kft.", 7, 4},
      {"Hazai Szállító Kft.", 7, 49},
      {"1111 Budapest, Fő u. 9", 9, 4},
      {"2000 Szentendre Fő út 1.", 9, 49},
      {"1500 Budapest, Pf. 7", 10, 4},
      {"Pest megye", 10, 49},
      {"Tel: 06-1-111-2222", 11, 4},
      {"Banksz.szám : 11700000-12345678", 12, 4},
      {"Tel: 26-300-400", 12, 49},
      {"Adóig.szám : 11111111-2-41", 13, 4},
      {"Adóig.szám : 12345678-2-42", 13, 49},
      {"Ügyintézőnk : Kiss Anna", 14, 4},
      {"Ügyintézőjük : Nagy Péter", 14, 49},
      {"Megrendelésünk száma : 11", 17, 10},
      // The bold codes around the number take no column: the second block lines up with the rows below.
      {"Kért száll.hat.idő : 2025.03.20", 17, 52},
      {"Megrendelésünk kelte : 2025.03.05", 18, 10},
      {"Szállítási mód : Futár", 18, 52},
      {"Átvétel helye : Szentendre raktár", 19, 10},
      {"Fizetési mód  : Átutalás", 19, 52},
      {"Tét.Termék megnevezése  Menny.Mennyiség Egységár      Érték  ÁFA  Áthárított   Érték  Ft", 22, 4},
      {"sz. Cikkszám ITJ/SZJ/VT  egys.          ÁFA nélk.  ÁFA nélk.  %  ÁFA összege     ÁFA-val", 23, 4},
  };
  for (const Case& c : cases) {
    const int at = lineIndex(l, c.text);
    EXPECT_EQ(at, c.row) << c.text;
    if (at >= 0) {
      EXPECT_EQ(columnOf(l[static_cast<size_t>(at)], c.text), c.col) << c.text;
    }
  }
  EXPECT_EQ(l.at(15), "    " + rt::replicate("═", 88));
  EXPECT_EQ(l.at(21), "    " + rt::replicate("═", 88));
  EXPECT_EQ(l.at(24), "    " + rt::replicate("─", 88));
  EXPECT_EQ(lineIndex(l, "Magyarország"), -1);  // no currency: no country
  // The head works in four-digit years; the letter's caller gets its format back.
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "yy.mm.dd");
}

// Later pages: the page change, the number top right, the number line at K_ROW, no details;
// the captions of that line and of the details' first row by language and document kind.
TEST_F(SupplierPageHead, LaterPagesAndCaptionsByLanguage) {
  marker("IDNYSZLA.TXT", "");
  header(13, "SDEVIZA", Value("EUR"));
  header(70, "SDEVIZA", Value("EUR"), "srendfja");
  longItem(13);
  longItem(70, "srendtta");
  struct Case {
    double order;
    bool request;
    const char* language;
    const char* title;
    const char* page;
    const char* numberLine;
    const char* details;
  } cases[] = {
      {13, false, "M", "Megrendelés", "  2.lap", "Rendelés száma : ", "Megrendelésünk száma : 13"},
      {70, true, "M", "Ajánlatkérés", "  2.lap", "Ajánlatkérés száma : ", "Ajánlatkérésünk száma : 70"},
      {13, false, "N", "Bestellung", "  2.Seite", "Anfrage-Nr : ", "Unsere Anfrage-Nr : 13"},
      {70, true, "N", "Anfrage", "  2.Seite", "Anfrage-Nr : ", "Unsere Anfrage-Nr : 70"},
      {13, false, "A", "Order", "  2.page", "Number of inquiry : ", "Number of our order: 13"},
      {70, true, "A", "Inquiry", "  2.page", "Number of inquiry : ", "Number of our inquiry: 70"},
  };
  for (const Case& c : cases) {
    language = c.language;
    const std::string t = charText(c.order, c.request);
    const size_t change = t.find('\f');
    ASSERT_NE(change, std::string::npos) << c.language << c.order;
    const std::vector<std::string> first = sletterLines(t.substr(0, change)), later = sletterLines(t.substr(change + 1));
    EXPECT_EQ(lineIndex(first, c.page), -1) << c.page;
    EXPECT_GE(lineIndex(first, c.details), 0) << c.details << "\n" << t;
    // The page number on the sheet's first row, the caption from column K_POS + 84 less its length.
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(columnOf(later[0], c.page), 88 - (static_cast<int>(rt::utf8Length(c.page)) - 3)) << later[0];
    EXPECT_TRUE(later[0].ends_with(c.page)) << later[0];
    const int number = lineIndex(later, c.numberLine);
    EXPECT_EQ(number, 3) << c.numberLine << "\n" << t;
    if (number >= 0) {
      EXPECT_TRUE(sletterHas(later[3], std::string(c.numberLine) + "        " + std::to_string(int(c.order)))) << later[3];
    }
    EXPECT_GE(lineIndex(later, c.title), 3) << c.title;
    EXPECT_EQ(lineIndex(later, c.details), -1) << c.details;
    EXPECT_GE(lineIndex(later, "─"), 0);
  }
}

// A supplier name over 45 characters splits at a word boundary into the next row.
TEST_F(SupplierPageHead, LongSupplierNameSplits) {
  struct Case {
    std::string name, first, second;
  } cases[] = {
      {std::string(36, 'A') + " Kereskedő", std::string(36, 'A'), "Kereskedő"},                   // 46 characters
      {std::string(35, 'A') + " Kereskedő", std::string(35, 'A') + " Kereskedő", ""},             // 45: one line
      {std::string(30, 'B') + " Kereskedő Kft. Budapest", std::string(30, 'B') + " Kereskedő Kft.", "Budapest"},
  };
  for (const Case& c : cases) {
    partnerFields(1, Row{{"PNEV", Value(c.name)}});
    const std::vector<std::string> l = headLines(11);
    ASSERT_GT(l.size(), 8u);
    EXPECT_EQ(l[7].substr(l[7].find(c.first.substr(0, 5))), c.first) << c.name;
    EXPECT_EQ(columnOf(l[7], c.first), 49) << c.name;
    if (c.second.empty()) {
      EXPECT_EQ(l[8], "") << c.name;
    } else {
      EXPECT_EQ(columnOf(l[8], c.second), 49) << c.name;
      EXPECT_EQ(l[8].substr(l[8].find(c.second)), c.second) << c.name;
    }
  }
}

// Long site and seat lines and delivery modes go out condensed; one character less does not.
TEST_F(SupplierPageHead, LongLinesPrintCondensed) {
  const std::string on = PR_V(1) + PR_V(3), off = PR_V(2) + PR_V(4), narrow = PR_V(3), wide = PR_V(4);
  ASSERT_FALSE(PR_V(3).empty());
  struct Case {
    const char* table;
    const char* field;
    std::string text;
    bool condensed;
  } cases[] = {
      {"tphely", "TPCIM", std::string(36, 'x'), true},
      {"tphely", "TPCIM", std::string(35, 'x'), false},
      {"tphely", "TPPOSTCIM", std::string(39, 'y'), true},
      {"tphely", "TPPOSTCIM", std::string(38, 'y'), false},
      {"szallmod", "SZMNEV", std::string(25, 'z'), true},
      {"szallmod", "SZMNEV", std::string(24, 'z'), false},
  };
  int modeCode = 3;
  for (const Case& c : cases) {
    if (std::string(c.table) == "tphely") {
      site(Row{{c.field, Value(c.text)}});
    } else {
      seedTable("szallmod", std::vector<Row>{{{"SZMKOD", Value(modeCode)}, {"SZMNEV", Value(c.text)}}});
      header(11, "SSZALLMOD", Value(modeCode++));
    }
    const std::string t = raw(11);
    const bool mode = std::string(c.table) == "szallmod";
    const std::string wrapped = mode ? narrow + c.text : on + c.text;
    EXPECT_EQ(sletterHas(t, wrapped), c.condensed) << c.field << " " << c.text.size();
    EXPECT_TRUE(sletterHas(t, c.text)) << c.field;
    if (c.condensed) {
      const std::string after = t.substr(t.find(c.text) + c.text.size(), 8);
      EXPECT_TRUE(after.starts_with(mode ? wide : off)) << c.field;
    }
  }
}

// A phone text with "FAX" in any case prints from that word on the site-phone row and leaves
// the bank row's right column empty; without it the whole text goes on the bank row.
TEST_F(SupplierPageHead, FaxPartOfThePhoneText) {
  struct Case {
    const char* phone;
    const char* siteRow;  // right column of the site-phone row, "" for none
    const char* bankRow;  // right column of the bank row
  } cases[] = {
      {"Tel: 26-300-400 FAX: 26-301", "FAX: 26-301", ""},
      {"Tel: 26-300-400 fax 401", "fax 401", ""},
      {"Tel: 26-300-400 Fax:401", "Fax:401", ""},
      {"faX 26-300-401", "faX 26-300-401", ""},
      {"Tel: 26-300-400", "", "Tel: 26-300-400"},
  };
  for (const Case& c : cases) {
    partnerFields(1, Row{{"PTEL", Value(c.phone)}});
    const std::vector<std::string> l = headLines(11);
    ASSERT_GT(l.size(), 12u);
    const auto rightOf = [](const std::string& s) { return s.size() > 49 ? s.substr(s.find_first_not_of(' ', 45)) : std::string(); };
    ASSERT_TRUE(sletterHas(l[11], "Tel: 06-1-111-2222")) << l[11];
    ASSERT_TRUE(sletterHas(l[12], "Banksz.szám")) << l[12];
    EXPECT_EQ(rightOf(l[11]), c.siteRow) << c.phone;
    EXPECT_EQ(rightOf(l[12]), c.bankRow) << c.phone;
    if (*c.siteRow) {
      EXPECT_EQ(columnOf(l[11], c.siteRow), 49) << c.phone;
    }
  }
}

// The country follows the third address line for any currency code, none without one.
TEST_F(SupplierPageHead, CountryOnlyWithACurrencyCode) {
  struct Case {
    const char* currency;
    const char* address;
    const char* third;
  } cases[] = {
      {"", "Fő út 1.|2000 Szentendre|Pest megye", "Pest megye"},
      {"HUF", "Fő út 1.|2000 Szentendre|Pest megye", "Pest megye Magyarország"},
      {"EUR", "Fő út 1.|2000 Szentendre|Pest megye", "Pest megye Magyarország"},
      {"HUF", "Fő út 1.|2000 Szentendre", "Magyarország"},
  };
  for (const Case& c : cases) {
    header(11, "SDEVIZA", Value(c.currency));
    partnerFields(1, Row{{"PCIM", Value(c.address)}});
    const std::vector<std::string> l = headLines(11);
    ASSERT_GT(l.size(), 10u);
    EXPECT_EQ(l[10].substr(std::min(l[10].size(), size_t(49))), c.third) << c.currency << " " << c.address;
  }
}

// The order date and the delivery date: an empty order date prints today; a requested date held
// as text takes the shorter caption.
TEST_F(SupplierPageHead, OrderAndDeliveryDates) {
  header(11, "SRENDDAT", Value(rt::Date()));
  EXPECT_TRUE(sletterHas(line(11, "kelte"), "Megrendelésünk kelte : 2025.03.10")) << line(11, "kelte");

  // A request table whose delivery date is a text field.
  table::workAreas().closeAll();
  std::vector<table::FieldDef> fields;
  for (const auto& t : db::Catalogue::builtin().tables())
    if (t.file == "SRENDFJA")
      for (const auto& f : t.fields) fields.push_back({f.name, f.name == "SSZALLDAT" ? 'C' : f.type, f.name == "SSZALLDAT" ? 20 : f.width,
                                                       f.name == "SSZALLDAT" ? 0 : f.decimals});
  ASSERT_FALSE(fields.empty());
  fields.push_back({"SDEVIZA", 'C', 3, 0});
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (const std::string stem = rt::upper(e.path().stem().string()); stem == "SRENDFJA" || stem.starts_with("SRFEJA"))
      std::filesystem::remove(e.path());
  table::createTable((data_ / "SRENDFJA.DBF").string(), fields);
  appendRecord("srendfja", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(71)}, {"SRENDDAT", Value(rt::Date::fromYmd(2025, 3, 5))},
                               {"SSZALLKOD", Value(1)}, {"SSZALLDAT", Value("április eleje")}});
  table::workAreas().closeAll();
  const std::string deadline = line(71, "hat.idő", true);
  EXPECT_TRUE(sletterHas(deadline, "Kért hat.idő : április eleje")) << deadline;
  EXPECT_FALSE(sletterHas(deadline, "száll.")) << deadline;
}

// The character letter byte for byte: the printer's control codes, the double and single rules
// in code page 852 and the form feed at the end.
TEST_F(SupplierPageHead, CharacterHeadEqualsTheFixture) {
  const std::string bytes = characters(11);
  const std::string fixture = std::string(VAB_TEST_SOURCE_DIR) + "/purchase/spage/fixtures/order_11.prn";
  if (std::getenv("VAB_WRITE_FIXTURES")) std::ofstream(fixture, std::ios::binary) << bytes;
  std::ifstream in(fixture, std::ios::binary);
  ASSERT_TRUE(in) << fixture;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(bytes, want.str());
  EXPECT_NE(bytes.find(std::string(88, '\xCD')), std::string::npos);
  EXPECT_NE(bytes.find(std::string(88, '\xC4')), std::string::npos);
  EXPECT_NE(bytes.find('\x1b'), std::string::npos);
  EXPECT_EQ(bytes.back(), '\f');
}

// On a text printer a logo or a form picture changes nothing: no bitmap, the firm's block and
// the title printed, the rules as characters.
TEST_F(SupplierPageHead, TextPrintingDrawsNoPictures) {
  const std::string plainHead = charText(11);
  picture("CEGLOGO.BMP", 40, 20);
  picture("SREND.BMP", 40, 60);
  stand("BUSUT", [](rt::Args) { return Value(true); });
  EXPECT_EQ(charText(11), plainHead);
  EXPECT_TRUE(sletterHas(plainHead, "Demo Kft."));
  EXPECT_TRUE(sletterHas(plainHead, "Megrendelő"));
}

// The earlier orders' title closes every head called for them, also after a page break.
TEST_F(SupplierPageHead, EarlierOrdersTitleOnEveryHead) {
  rt::publics::set("FelhNev", Value("FOFA Kft."));
  sales::variants_detail::reset();
  for (int i = 1; i <= 70; ++i) item({10, i, "A27", 5, 100});
  item({13, 1, "A27", 1, 100});
  answers = {"I"};
  const std::string t = charText(13);
  const std::string title = "Korábbi rendelések teljesítetlen tételei";
  size_t count = 0;
  for (size_t at = t.find(title); at != std::string::npos; at = t.find(title, at + 1)) ++count;
  EXPECT_GE(count, 2u) << t;
  const size_t firstTitle = t.find(title);
  EXPECT_GT(firstTitle, t.find("Végösszeg")) << t;
  // The installation's own headings and site captions.
  EXPECT_TRUE(sletterHas(t, "Tét.Cikkszám         Termék megnevezése                 Mennyiség Menny. Egységár Ft Eng.")) << t;
  EXPECT_TRUE(sletterHas(t, "Telephely:1111 Budapest, Fő u. 9")) << t;
  EXPECT_TRUE(sletterHas(t, "Székhely :1500 Budapest, Pf. 7")) << t;
}

// The logo's rectangle by the picture's shape and the firm.
TEST(SupplierLogoRect, ByRatioAndFirm) {
  struct Case {
    double ratio;
    bool li;
    double left, top, right, bottom;
  } cases[] = {
      {2, false, 9, 6.5, 29, 10.5},  {3.99, false, 9, 6.5, 29, 10.5}, {4, false, 7, 6.5, 31, 10.5},
      {6, false, 4, 6.5, 35, 10.5},  {2, true, 5, 5.5, 35, 10.5},     {6, true, 5, 5.5, 35, 10.5},
  };
  for (const Case& c : cases) {
    const auto r = supplierLogoRect(c.ratio, c.li, 3, 4);
    EXPECT_EQ(r.left, c.left) << c.ratio << c.li;
    EXPECT_EQ(r.top, c.top) << c.ratio << c.li;
    EXPECT_EQ(r.right, c.right) << c.ratio << c.li;
    EXPECT_EQ(r.bottom, c.bottom) << c.ratio << c.li;
  }
}

}  // namespace
}  // namespace vab::testing
