// The bar renderer: a text in a barcode face is drawn as bars that a scanner reads back as the
// text, on the preview's page and in the PDF; a text the symbology cannot hold stays readable.
#include <gtest/gtest.h>

#include "barcode_scan.h"
#include "platform/rt/strings.h"
#include "print/graphic/barcode.h"
#include "print/print_area_support.h"

namespace vab::test {
namespace {

class BarRenderer : public PrintTest {
 protected:
  // One page holding each text in the face, one above the other.
  print::RecordedDocument drawn(const std::string& face, const std::vector<std::string>& values, double widthFactor = 1) {
    auto p = open();
    double y = 2400;
    for (const std::string& v : values) {
      p->setFace(face);
      p->setFontWidth(p->fontWidth() * widthFactor);
      p->stringAt(100, y, v);
      y -= 300;
    }
    RPAGECLOSE(rt::Value(), rt::Value(""), true);
    return p->document();
  }
};

TEST_F(BarRenderer, TheFontListOffersTheBarcodeFacesAndThePickTakesTheLastMatch) {
  auto p = open();
  const std::vector<std::string> faces = p->fontFaces();
  for (const char* f : {"3 of 9 Barcode", "Code128bWin", "Code 128"})
    EXPECT_NE(std::find(faces.begin(), faces.end(), f), faces.end()) << f;
  EXPECT_EQ(print::bars::lastFaceStartingWith({"Code128bWin", "Code128bWin Wide", "Arial"}, "Code128bWin"), "Code128bWin Wide");
  EXPECT_EQ(print::bars::lastFaceStartingWith({"Arial"}, "3 of 9"), "");
}

TEST_F(BarRenderer, Code39ReadsBackOnThePreviewPageAndInThePdf) {
  // An EAN-13 number whole, a text code with its leading zeros and blanks, every sign of the set.
  const std::vector<std::string> values{"*5991234567895*", "*00120  *", "*AZ-. $/+%09*"};
  const print::RecordedDocument doc = drawn("3 of 9 Barcode", values, 0.5);
  std::vector<std::string> read = testing::scanPage(doc, 0, dir_ / "page.png");
  std::vector<std::string> want{"5991234567895", "00120  ", "AZ-. $/+%09"};
  std::sort(read.begin(), read.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(read, want);
  print::saveAsPdf(doc, file("labels.pdf"));
  const auto pages = testing::scanPdf(file("labels.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> fromPdf = pages[0];
  std::sort(fromPdf.begin(), fromPdf.end());
  EXPECT_EQ(fromPdf, want);
}

TEST_F(BarRenderer, Code128ReadsTheFontStringOfCodeSetB) {
  // "Manatee": check value 30, the character 62; start B 209 and stop 224 in the code page.
  const std::string font = rt::chr(209) + "Manatee" + rt::chr(62) + rt::chr(224);
  const print::RecordedDocument doc = drawn("Code 128", {font});
  EXPECT_EQ(testing::scanPage(doc, 0, dir_ / "page.png"), std::vector<std::string>{"Manatee"});
}

TEST_F(BarRenderer, ATextTheSymbologyCannotHoldStaysReadableAndIsNamed) {
  struct Case {
    const char* face;
    std::string text;
  } cases[] = {{"3 of 9 Barcode", "*abc*"}, {"3 of 9 Barcode", "12345"}, {"3 of 9 Barcode", "*12*3*"},
               {"Code 128", rt::chr(209) + "ő" + rt::chr(224)}};
  for (const auto& c : cases) {
    auto p = open();
    p->setFace(c.face);
    p->stringAt(100, 1000, c.text);
    RPAGECLOSE(rt::Value(), rt::Value(""), true);
    auto page = texts(1);
    std::erase_if(page, [](const TextAt& t) { return t.text.empty(); });  // the empty footer
    ASSERT_EQ(page.size(), 1u) << c.text;
    EXPECT_EQ(page[0].text, c.text);
    EXPECT_EQ(p->unprintableBarcodes(), std::vector<std::string>{c.text});
    EXPECT_TRUE(testing::scanPage(p->document(), 0, dir_ / "page.png").empty()) << c.text;
    RPRINTCLOSE();
  }
}

}  // namespace
}  // namespace vab::test
