#include "platform/print/printer_settings.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include "platform/rt/error.h"
#include "print_test_util.h"

namespace vab::print {
namespace {

using rt::Value;

Value stored(std::vector<Value> items) { return Value::array(std::move(items)); }

TEST(PrinterSettingsTest, ReadsTheStoredArray) {
  Value v = stored({stored({Value(8), Value("A3")}), stored({Value(7), Value("Automatikus")}),
                    stored({Value(600), Value(300)}), Value(2), Value(1), Value(false), Value(2), Value(3)});
  auto s = PrinterSettings::fromValue(v);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->form, (PrinterListEntry{8, "A3"}));
  EXPECT_EQ(s->bin, (PrinterListEntry{7, "Automatikus"}));
  EXPECT_EQ(s->resolution, std::make_pair(600, 300));
  EXPECT_EQ(s->copies, 2);
  EXPECT_EQ(s->colorMode, 1);
  EXPECT_EQ(s->printToFile, false);
  EXPECT_EQ(s->orientation, 2);
  EXPECT_TRUE(s->hasDuplex);
  EXPECT_EQ(s->duplex, 3);
  // And back: the same array.
  auto again = PrinterSettings::fromValue(s->toValue());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *s);
  EXPECT_EQ(s->toValue().asArray()->size(), 8u);
}

TEST(PrinterSettingsTest, EmptyElementsAndLengths) {
  auto seven = PrinterSettings::fromValue(stored({Value(), Value(), Value(), Value(3), Value(), Value(), Value()}));
  ASSERT_TRUE(seven);
  EXPECT_FALSE(seven->form);
  EXPECT_FALSE(seven->orientation);
  EXPECT_EQ(seven->copies, 3);
  EXPECT_FALSE(seven->hasDuplex);
  EXPECT_EQ(seven->toValue().asArray()->size(), 7u);
  EXPECT_TRUE(seven->toValue().asArray()->at(1).isNil());
  EXPECT_FALSE(PrinterSettings::fromValue(Value()));
  EXPECT_FALSE(PrinterSettings::fromValue(stored({Value(1), Value(2)})));
  EXPECT_FALSE(PrinterSettings::fromValue(Value("A4")));
}


TEST(PrinterSettingsTest, AppliedToAPrinter) {
  test::app();
  test::TempDir dir;
  PrinterSettings s;
  s.form = PrinterListEntry{8, "A3"};
  s.resolution = {300, 300};
  s.copies = 3;
  s.colorMode = 1;
  s.printToFile = true;
  s.orientation = 2;
  s.hasDuplex = true;
  s.duplex = 2;

  // Without full settings: copies, print file and orientation stay the printer's.
  QPrinter partial(QPrinter::HighResolution);
  partial.setOutputFormat(QPrinter::PdfFormat);
  applySettings(partial, s, false, dir.file("out.pdf"));
  EXPECT_EQ(partial.pageLayout().pageSize().id(), QPageSize::A3);
  EXPECT_EQ(partial.resolution(), 300);
  EXPECT_EQ(partial.colorMode(), QPrinter::GrayScale);
  EXPECT_EQ(partial.copyCount(), 1);
  EXPECT_EQ(partial.pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_TRUE(partial.outputFileName().isEmpty());

  QPrinter full(QPrinter::HighResolution);
  full.setOutputFormat(QPrinter::PdfFormat);
  applySettings(full, s, true, dir.file("out.pdf"));
  EXPECT_EQ(full.copyCount(), 3);
  EXPECT_EQ(full.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(full.outputFileName().toStdString(), dir.file("out.pdf"));

  // Print to file without a name cannot be honoured.
  QPrinter noName(QPrinter::HighResolution);
  EXPECT_THROW(applySettings(noName, s, true), rt::RuntimeError);
}

TEST(PrinterSettingsTest, UnknownPaperCodeFallsBackToTheFormName) {
  test::app();
  PrinterSettings s;
  s.form = PrinterListEntry{9999, "A5"};
  QPrinter p(QPrinter::HighResolution);
  p.setOutputFormat(QPrinter::PdfFormat);
  applySettings(p, s, true);
  EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::A5);
}

TEST(PrinterSettingsTest, PageSetupOfAPrinter) {
  test::app();
  QPrinter p(QPrinter::HighResolution);
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setResolution(300);
  p.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(4, 5, 6, 7),
                              QPageLayout::Millimeter));
  PageSetup s = pageSetupOf(p);
  EXPECT_EQ(s.pageSize.id(), QPageSize::A5);
  EXPECT_EQ(s.orientation, QPageLayout::Landscape);
  EXPECT_NEAR(s.margins.left(), 4, 0.01);
  EXPECT_NEAR(s.margins.bottom(), 7, 0.01);
  EXPECT_EQ(s.resolution, 300);
  // The paper size array of the landscape A5: 210 x 148 mm, printable from (4, 7) to (204, 143).
  auto a = s.paperSizeTenthMm();
  EXPECT_NEAR(a[0], 2100, 0.5);
  EXPECT_NEAR(a[1], 1480, 0.5);
  EXPECT_NEAR(a[4], 2040, 0.5);
  EXPECT_NEAR(a[5], 1430, 0.5);
}

TEST(PrinterSettingsTest, MissingPrinterIsAClearError) {
  test::app();
  std::string name = "vab-nincs-ilyen-nyomtato";
  EXPECT_FALSE(printerExists(name));
  try {
    openPrinter(name);
    FAIL() << "a missing printer opened";
  } catch (const rt::RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
  }
  // Every listed printer opens by its name.
  for (const auto& n : printerNames()) EXPECT_NO_THROW(openPrinter(n)) << n;
}

}  // namespace
}  // namespace vab::print
