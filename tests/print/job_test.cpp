// The print job protocol and the graphic print object: pages, segments, positions, fonts and the
// stored per-printer settings.
#include <QPrinter>

#include <cmath>
#include <fstream>
#include <thread>

#include "platform/rt/memfile.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "print/graphic/printer_params.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

class JobTest : public PrintTest {};

TEST_F(JobTest, RememberedRowKeepsZeroAndStoresOthers) {
  EXPECT_TRUE(R_P_ROW().isNil());  // nothing printed yet in this task
  RPRINTINIT();
  RPAGEINIT(Value(1));
  EXPECT_EQ(R_P_ROW().asNumber(), 0);
  R_P_ROW(Value(5));
  R_P_ROW(Value(0));
  EXPECT_EQ(R_P_ROW().asNumber(), 5);
  // Character printing answers with the printer device's row, but still stores the value.
  rt::publics::set("SMGrafic", Value(false));
  EXPECT_EQ(R_P_ROW(Value(7)).asNumber(), 0);
  rt::publics::set("SMGrafic", Value(true));
  EXPECT_EQ(R_P_ROW().asNumber(), 7);
}

TEST_F(JobTest, PrintPositionAndMarginBelongToTheTask) {
  RPRINTINIT();
  RPAGEINIT(Value(1));
  R_P_ROW(Value(5));
  SETBALMARGO(Value(10));
  std::thread other([] {
    rt::Task task("thread2");
    rt::TaskScope in(task);
    EXPECT_TRUE(R_P_ROW().isNil());
    R_P_ROW(Value(9));
    SETBALMARGO(Value(25));
    EXPECT_EQ(SETBALMARGO(), 25);
  });
  other.join();
  EXPECT_EQ(R_P_ROW().asNumber(), 5);
  EXPECT_EQ(SETBALMARGO(), 10);
}

TEST_F(JobTest, LandscapeSettingForcesLandscape) {
  rt::publics::set("SMPRLandSc", Value(true));
  RPRINTINIT(Value(true), Value(false));
  auto p = printer();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->landscape());
  EXPECT_GT(p->aSize[0], p->aSize[1]);
}

TEST_F(JobTest, PdfPaperNames) {
  struct Case {
    Value paper;
    bool landscape;
    std::string want;
  } cases[] = {{Value(""), true, "A4 Landscape"},
               {Value(), false, "A4"},
               {Value("A3"), true, "A3 Landscape"},
               {Value("A4 Landscape"), true, "A4 Landscape"},
               {Value("A4"), false, "A4"}};
  for (const auto& c : cases) EXPECT_EQ(pdfPaperName(c.paper, c.landscape), c.want);
}

TEST_F(JobTest, PdfJobOpensThroughTheRegisteredClassOnce) {
  int made = 0;
  std::string paper;
  struct Pdf : rt::Object {
    std::string className() const override { return "QPDF"; }
  };
  StandIn qpdf("QPdfN", [&](rt::Args a) {
    ++made;
    paper = a[1].stringOr("");
    return Value(rt::ObjectPtr(std::make_shared<Pdf>()));
  });
  rt::publics::set("SMPdf", Value(true));
  RPRINTINIT(Value(), Value(true));
  RPRINTINIT();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(paper, "A4 Landscape");
  RPRINTCLOSE();  // the end point releases a PDF object, not this
  EXPECT_TRUE(LPDF(currentPrintObject()));
}

TEST_F(JobTest, PageCounterCaptionPerLanguage) {
  for (auto [lang, want] : std::vector<std::pair<int, std::string>>{{1, "1. lap"}, {2, "1. Seite"}, {3, "1. page"}, {4, "1. page"}}) {
    rt::publics::set("R_Nyelv", Value(lang));
    EXPECT_EQ(pageCaption(1), want) << lang;
  }
}

TEST_F(JobTest, SegmentsOfAPageAndTheFooter) {
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  ZTEGMENTINIT(Value("10.Courier New Bold"));
  RPAGECLOSE();
  auto p = printer();
  ASSERT_EQ(p->aPages.size(), 1u);
  EXPECT_EQ(p->aPages[0].size(), 2u);
  EXPECT_TRUE(rt::isEmpty(p->cargo));
  EXPECT_FALSE(p->aPageSeg.has_value());

  std::ofstream(file("MARVO.TXT")) << "x";
  SETBALMARGO(Value(0));
  RPAGEINIT(Value(2));
  ZTEGMENTINIT(Value("10.Courier New"));
  ZTEGMENTINIT(Value("12.Courier New"));
  RPAGECLOSE();
  ASSERT_EQ(p->aPages.size(), 2u);
  EXPECT_EQ(p->aPages[1].size(), 3u);
  auto t = texts(2);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back().text, "Marvo-T szoftver");
  EXPECT_NEAR(t.back().xTenthMm, 10, 0.01);  // the larger of the margin (0) and 10
  EXPECT_NEAR(t.back().yTenthMm, 10, 0.01);
  EXPECT_TRUE(t.back().font.italic);
}

TEST_F(JobTest, SegmentOpenedByTheCallersNameSetsItsFont) {
  // Memo and list printing open their segments as RSEGMENTINIT, by name.
  RPRINTINIT();
  RPAGEINIT(Value(1));
  rt::callFunction("RSEGMENTINIT", {Value("10.Courier New Bold")});
  R_SAY(1, 1, Value("félkövér"));
  rt::callFunction("RSEGMENTCLOSE");
  RPAGECLOSE(Value(), Value(), false);
  EXPECT_EQ(printer()->aPages.at(0).size(), 1u);
  auto t = texts(1);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.front().text, "félkövér");
  EXPECT_TRUE(t.front().font.bold);
  EXPECT_EQ(t.front().font.pointSize, 10);
}

TEST_F(JobTest, EmptyFooterTextStillTakesItsSegment) {
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  RPAGECLOSE(Value(), Value(""), true);
  EXPECT_EQ(printer()->aPages[0].size(), 2u);
}

TEST_F(JobTest, ColumnsAndRowsToPositions) {
  SETBALMARGO(Value(10));
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  auto p = printer();
  EXPECT_EQ(TR_X(-3), 100);
  EXPECT_EQ(TR_X(0), 100);
  EXPECT_DOUBLE_EQ(TR_X(4), 100 + 4 * p->nFontMeretX);
  EXPECT_EQ(TR_Y(p->nSor_lap), 0);
  EXPECT_EQ(G_SOR_LAP(), p->nSor_lap);
  // The presentation space is the printable width less the margin.
  EXPECT_DOUBLE_EQ(p->aPSize[0], p->aSize[4] - p->aSize[2] - 100);
  EXPECT_EQ(p->nSor_lap, std::trunc(p->aPSize[1] / p->nFontMeretY));
}

TEST_F(JobTest, PitchAndCondensedWidths) {
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  auto p = printer();
  EXPECT_EQ(p->nFontMeretXMod, p->nFontMeretX0);  // 10 per inch: the face's own width
  p->nFontMeretX0 = 25;
  struct Case {
    double cpi;
    bool condensed;
    double want;
  } cases[] = {{12, false, 21}, {10, true, 15}, {12, true, 13}, {13.5, false, 19}, {13, false, 19}};
  for (const auto& c : cases) {
    p->nCPI = c.cpi;
    VARYFONT(*p, c.condensed ? 3 : 4);
    EXPECT_EQ(p->nFontMeretXMod, c.want) << c.cpi << " " << c.condensed;
  }
}

TEST_F(JobTest, SecondFontKeepsTheNominalGrid) {
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  auto p = printer();
  const double rows = p->nSor_lap, y = p->nFontMeretY;
  ZTEGMENTINIT(Value("14.Courier New Bold"));
  EXPECT_EQ(p->nSor_lap, rows);
  EXPECT_EQ(p->nFontMeretY, y);
  EXPECT_EQ(p->nNominalFontSize, 10);
  EXPECT_TRUE(p->font().bold);
  VARYFONT(*p, 6);
  EXPECT_FALSE(p->font().bold);  // code 6 drops the " Bold" of the font text
}

TEST_F(JobTest, StoredSettingsAreSharedByNameSafeVariants) {
  Value arr = Value::array({Value(), Value(), Value(), Value(3), Value(2), Value(false), Value(2)});
  SMPRINTSAV("Office Printer 2-B", arr);
  EXPECT_TRUE(rt::publics::exists("SMOFFICEPRINTER2B"));
  EXPECT_TRUE(SMPRINTPAR("officeprinter2b").isArray());
  EXPECT_TRUE(SMPRINTPAR("Other").isNil());
}

TEST_F(JobTest, StoredSettingsSurviveARestart) {
  const std::string mem = file("MENT.XPF");
  StandIn parsav("PARSAV", [&](rt::Args) {
    rt::saveMemFile(mem, "SM*");
    return Value();
  });
  SMPRINTSAV("Office Printer 2-B", Value::array({Value(), Value(), Value(), Value(1), Value(1), Value(false), Value(1)}));
  rt::publics::clearAll();
  rt::restoreMemFile(mem);
  Value back = SMPRINTPAR("officeprinter2b");
  ASSERT_TRUE(back.isArray());
  EXPECT_EQ(back.asArray()->size(), 7u);
}

TEST_F(JobTest, DuplexForcesSpoolUntilTheObjectGoesAndOnlyOnce) {
  setPrinterProvider(filePrinters({"Office Printer 2-B"}));
  rt::publics::set("SMPRTIP_G", Value("Office Printer 2-B"));
  std::vector<Value> seven{Value(), Value(), Value(), Value(1), Value(1), Value(false), Value(1)};
  SMPRINTSAV("Office Printer 2-B", Value::array(seven));
  RPRINTINIT();
  EXPECT_FALSE(rt::publics::get("SMSpool").asLogical());
  RPRINTCLOSE();

  std::vector<Value> eight = seven;
  eight.push_back(Value(2));
  SMPRINTSAV("Office Printer 2-B", Value::array(eight));
  RPRINTINIT();
  EXPECT_TRUE(rt::publics::get("SMSpool").asLogical());
  RPRINTCLOSE();
  EXPECT_FALSE(rt::publics::get("SMSpool").asLogical());
  // Later jobs without duplex leave the user's later choice alone.
  SMPRINTSAV("Office Printer 2-B", Value::array(seven));
  rt::publics::set("SMSpool", Value(true));
  RPRINTINIT();
  RPRINTCLOSE();
  EXPECT_TRUE(rt::publics::get("SMSpool").asLogical());
}

TEST_F(JobTest, FullSettingsDecideCopiesAndExactPlacement) {
  setPrinterProvider(filePrinters({"P1"}));
  rt::publics::set("SMPRTIP_G", Value("P1"));
  SMPRINTSAV("P1", Value::array({Value(), Value(), Value(), Value(3), Value(1), Value(false), Value(2)}));
  RPRINTINIT(Value(false));
  auto p = printer();
  EXPECT_EQ(p->printer()->copyCount(), 1);
  EXPECT_FALSE(p->landscape());
  EXPECT_TRUE(p->lEgzaktIras.asLogical());  // the cache says no, but fixed layouts place exactly
  RPRINTCLOSE();
  RPRINTINIT(Value(true));
  p = printer();
  EXPECT_EQ(p->printer()->copyCount(), 3);
  EXPECT_TRUE(p->landscape());
  EXPECT_FALSE(p->lEgzaktIras.asLogical());
}

TEST_F(JobTest, MissingPrinterIsNamedAndTheDefaultUsed) {
  setPrinterProvider(filePrinters({"P1", "P2"}));
  rt::publics::set("SMPRTIP_G", Value("Gone"));
  RPRINTINIT();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Gone"), std::string::npos);
  EXPECT_NE(messages[0].find("P1"), std::string::npos);
  EXPECT_EQ(printer()->devName(), "P1");
}

TEST_F(JobTest, NoPrinterAtAllRecordsOnA4) {
  RPRINTINIT();
  auto p = printer();
  EXPECT_EQ(p->printer(), nullptr);
  EXPECT_NEAR(p->aSize[0], 2100, 1);
  EXPECT_NEAR(p->aSize[1], 2970, 1);
  EXPECT_TRUE(messages.empty());  // nothing was set up, nothing is missing
}

TEST_F(JobTest, ExactPlacementDecisionIsCached) {
  detail::resetExactCache();
  std::ofstream(file("EGZ_IRAS.TXT")) << "x";
  EXPECT_FALSE(EGZAKTIRKELL(Value(false)));
  EXPECT_FALSE(EGZAKTIRKELL(Value(true)));
  EXPECT_FALSE(EGZAKTIRKELL());
}

TEST_F(JobTest, MarginInFreePresentationSpaceAndReadBack) {
  SETBALMARGO(Value(10));
  EXPECT_EQ(SETBALMARGO(Value("x")), 10);
  EXPECT_EQ(SETBALMARGO(), 10);
}

TEST_F(JobTest, FormFeedOptions) {
  struct Case {
    Value options;
    Value want;
    bool flag;
  } cases[] = {{Value::array({Value(0)}), Value(false), true},
               {Value::array({Value(2)}), Value(true), true},
               {Value::array({Value(false)}), Value(false), false},
               {Value::array(), Value(true), false},
               {Value(), Value(true), false}};
  for (const auto& c : cases) {
    Value flag(false);
    EXPECT_EQ(LAPDOB(c.options, Value(1), &flag).asLogical(), c.want.asLogical());
    EXPECT_EQ(flag.asLogical(), c.flag);
  }
}

TEST_F(JobTest, SettingReadersMakeMissingSettings) {
  EXPECT_EQ(S_SOR_LAP().asNumber(), 0);
  EXPECT_TRUE(rt::publics::exists("SMSor_Lap"));
  EXPECT_TRUE(S_DBOSSZ().asLogical());
}

TEST_F(JobTest, RowsAvailablePerPage) {
  rt::publics::set("SMSor_Lap", Value(0));
  rt::publics::set("SMGrafic", Value(false));
  EXPECT_EQ(RPMAXROW(), 60);
  rt::publics::set("SMGrafic", Value(true));
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("10.Courier New"));
  EXPECT_EQ(RPMAXROW(), printer()->nSor_lap - 4);
}

}  // namespace
}  // namespace vab::test
