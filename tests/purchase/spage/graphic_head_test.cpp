// The page head on the graphic page and in PDF: the texts as pdftotext reads them, the item
// rows inside the A4 sheet under it, the logo and the order form picture as bitmaps, the
// compressed headings with their widened left column, and the same letter on Enter and F4.
#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <span>
#include <variant>

#include "platform/print/print_job.h"
#include "print/graphic/rprinter.h"
#include "spage_fixture.h"

namespace vab::testing {
namespace {

constexpr int kF4 = -3;

class SupplierGraphicHead : public SpageTest {
 protected:
  void picture(const std::string& name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    ASSERT_TRUE(img.save(QString::fromStdString((data_ / name).string()), "BMP"));
  }
  // The letter on the graphic printer: the texts and the number of pictures of its pages.
  struct Drawn {
    std::string text;
    int images = 0;
    std::vector<QRectF> rects;
  };
  Drawn graphic(double order, bool request = false) {
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(false));
    Drawn d;
    stand("RPREVIEW", [&d](rt::Args) {
      if (auto p = currentRPrinter())
        for (const print::RecordedPage& page : p->document().pages)
          for (const print::DrawCommand& c : page.commands) {
            if (const auto* t = std::get_if<print::cmd::Text>(&c)) d.text += t->text.toStdString() + "\n";
            if (const auto* i = std::get_if<print::cmd::Image>(&c)) ++d.images, d.rects.push_back(i->rect);
          }
      return Value(true);
    });
    letter(order, request);
    return d;
  }
  // The real page head wrapped to note the left column it leaves for the item rows.
  std::vector<double> leftColumns;
  void watchLeftColumn() {
    const rt::FunctionInfo real = *rt::findFunction("SVFEJNYOM");
    stand("SVFEJNYOM", [this, real](rt::Args a) {
      const Value r = real.fn(a);
      leftColumns.push_back(num("K_POS"));
      return r;
    });
  }
};

// The PDF of a two-page order as pdftotext reads it.
TEST_F(SupplierGraphicHead, PdfHeadingsSecondPageAndTaxNumber) {
  longItem(13);
  const std::string t = pdf([this] { letter(13); });
  for (const char* part : {"Megrendelés", "Megrendelő", "Szállító", "Demo Kft.", "Hazai Szállító Kft.", "Tét.Termék megnevezése",
                           "ÁFA-val", "Megrendelésünk száma : 13", "Átutalás", "  2.lap", "Rendelés száma :",
                           "Adóig.szám : 12345678-2-42", "Adóig.szám : 11111111-2-41", "Végösszeg :"})
    EXPECT_TRUE(sletterHas(t, part)) << part << "\n" << t;
}

// Under the real head the item rows and the totals stay on the A4 sheet: the gross column and
// the grand total are there whole.
TEST_F(SupplierGraphicHead, ItemRowsFitTheSheet) {
  item({13, 1, "A27", 2, 1000});
  item({13, 2, "A5", 1, 400});
  const std::string t = pdf([this] { letter(13); });
  for (const char* part : {"Csavar", "2540,00", "27 % ÁFA :", "Végösszeg :", "2.960,-", "Áthárított"})
    EXPECT_TRUE(sletterHas(t, part)) << part << "\n" << t;
  const std::vector<print::test::PdfWord> words = print::test::pdfWords((dir_ / "letter.pdf").string());
  ASSERT_FALSE(words.empty());
  for (const print::test::PdfWord& w : words) EXPECT_LE(w.xMax, 595.3) << w.text.toStdString();  // A4: 595.28 points wide
}

// The logo and the form picture by which files there are; the firm's block and the title as
// they make way for them. A picture that does not load is not drawn.
TEST_F(SupplierGraphicHead, LogoAndFormPicture) {
  struct Case {
    const char* name;
    bool logo, brokenLogo, form, busut;
    int images;
    bool firm, caption, title, bank;
  } cases[] = {
      {"none", false, false, false, false, 0, true, true, true, true},
      {"logo", true, false, false, false, 1, false, false, true, true},
      {"broken logo", false, true, false, false, 0, false, false, true, true},
      {"form", false, false, true, true, 1, false, true, false, false},
      {"form without BUSUT", false, false, true, false, 0, true, true, true, true},
      {"logo and form", true, false, true, true, 2, false, false, true, true},
  };
  for (const Case& c : cases) {
    for (const char* f : {"CEGLOGO.BMP", "SREND.BMP"}) std::filesystem::remove(data_ / f);
    if (c.logo) picture("CEGLOGO.BMP", 80, 40);
    if (c.brokenLogo) marker("CEGLOGO.BMP", "not a picture");
    if (c.form) picture("SREND.BMP", 60, 80);
    Value busut(c.busut);
    NamedStandIn variant("BUSUT", [busut](rt::Args) { return busut; });
    const Drawn d = graphic(11);
    EXPECT_EQ(d.images, c.images) << c.name;
    EXPECT_EQ(sletterHas(d.text, "Demo Kft."), c.firm) << c.name << "\n" << d.text;
    EXPECT_EQ(sletterHas(d.text, "Megrendelő"), c.caption) << c.name;
    EXPECT_EQ(sletterHas(d.text, "Megrendelés\n"), c.title) << c.name << "\n" << d.text;
    EXPECT_EQ(sletterHas(d.text, "Banksz.szám"), c.bank) << c.name;
    EXPECT_TRUE(sletterHas(d.text, "Hazai Szállító Kft.")) << c.name;
    EXPECT_TRUE(sletterHas(d.text, "Adóig.szám : 12345678-2-42")) << c.name;
  }
}

// The request's form picture is its own file; in PDF the logo is placed on the page too.
TEST_F(SupplierGraphicHead, RequestFormAndPdfLogo) {
  picture("SAJANL.BMP", 60, 80);
  picture("SREND.BMP", 60, 80);
  stand("BUSUT", [](rt::Args) { return Value(true); });
  std::filesystem::remove(data_ / "SAJANL.BMP");
  EXPECT_EQ(graphic(70, true).images, 0);
  picture("SAJANL.BMP", 60, 80);
  EXPECT_EQ(graphic(70, true).images, 1);

  stand("BUSUT", [](rt::Args) { return Value(false); });
  picture("CEGLOGO.BMP", 80, 40);
  const std::string t = pdf([this] { letter(11); });
  EXPECT_FALSE(sletterHas(t, "Demo Kft.")) << t;
  EXPECT_TRUE(sletterHas(t, "Megrendelés")) << t;
  const std::string bytes = print::test::readFile((dir_ / "letter.pdf").string());
  EXPECT_NE(bytes.find("/Image"), std::string::npos);
}

// Compressed rows: the compressed headings, and the item rows' left column widened once per page,
// from the job's left column on every page.
TEST_F(SupplierGraphicHead, CompressedHeadingsAndLeftColumn) {
  const auto before = purchase::supplier_orders::setSupplierRowsCompressed([] { return true; });
  struct Back {
    std::function<bool()> fn;
    ~Back() { purchase::supplier_orders::setSupplierRowsCompressed(fn); }
  } back{before};
  longItem(13);
  watchLeftColumn();
  const std::string t = pdf([this] { letter(13); });
  EXPECT_TRUE(sletterHas(t, "Tét.Termék megnevezése (Cikksz:ITJ/SZJ/VT)")) << t;
  EXPECT_TRUE(sletterHas(t, "  2.lap")) << t;
  ASSERT_GE(leftColumns.size(), 2u);
  for (double c : leftColumns) EXPECT_DOUBLE_EQ(c, 4 * 1.405);

  // A text printer keeps the column.
  leftColumns.clear();
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  const std::string text = charText(13);
  ASSERT_GE(leftColumns.size(), 2u);
  for (double c : leftColumns) EXPECT_EQ(c, 4);
  EXPECT_TRUE(sletterHas(text, "Tét.Termék megnevezése (Cikksz:ITJ/SZJ/VT)")) << text;
}

// Enter and F4 of the print list give the same letter, byte for byte, with the real head.
TEST_F(SupplierGraphicHead, EnterAndF4PrintTheSameLetter) {
  item({13, 1, "A27", 2, 1000});
  marker("PRRENDAJ.TXT", "out.prn");
  std::vector<std::string> letters;
  NamedStandIn browse("KODBROWSE", [&](rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && w->fieldGet(2).numberOr(0) != 13; w->skip()) {
    }
    const Value f4 = rt::callFunction("SETKEY_R", {Value(kF4)});
    for (const Value& b : {a[12], f4}) {
      std::filesystem::remove(data_ / "out.prn");
      if (b.isBlock()) b.asBlock()->call(rt::Args());
      letters.push_back(fileText("out.prn"));
    }
    return Value();
  });
  purchase::supplier_orders::SVISSZNYH();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_TRUE(sletterHas(plain(rt::cp852ToUtf8(letters[0])), "Megrendelésünk száma : 13"));
  EXPECT_EQ(letters[0], letters[1]);
}

}  // namespace
}  // namespace vab::testing
