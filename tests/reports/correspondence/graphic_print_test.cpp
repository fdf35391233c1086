// Envelopes, labels and the label printer's address label on the graphic print engine: the pages
// a job hands to its end point, with their texts and pictures.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "correspondence_fixture.h"
#include "platform/rt/types.h"
#include "platform/rt/registry.h"
#include "reports/correspondence/cheques.h"
#include "platform/rt/task.h"
#include "platform/rt/error.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "reports/correspondence/address_labels.h"
#include "reports/correspondence/envelope_print.h"

namespace vab::testing {
namespace {

using namespace correspondence;

class CorrGraphic : public CorrespondenceTest {
 protected:
  struct Job {
    std::vector<std::vector<std::string>> pages;  // texts per page
    int pictures = 0;
    std::string printer;
    Value direct, pdfName;
  };
  void SetUp() override {
    CorrespondenceTest::SetUp();
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(false));
    keptPrinter_ = rt::publics::get("SMPRTIP_G");
    keptProvider_ = printerProvider();
    rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
    rt::registerFunction("RPREVIEW", [this](rt::Args a) {
      Job j;
      j.direct = a[1];
      j.pdfName = a[4];
      j.printer = rt::publics::get("SMPRTIP_G").stringOr("");
      if (auto p = currentRPrinter()) {
        for (const auto& page : p->document().pages) {
          j.pages.emplace_back();
          for (const auto& c : page.commands) {
            auto* t = std::get_if<print::cmd::Text>(&c);
            if (t && !t->text.trimmed().isEmpty()) j.pages.back().push_back(t->text.trimmed().toStdString());
            if (std::holds_alternative<print::cmd::Image>(c)) ++j.pictures;
          }
        }
      }
      jobs.push_back(j);
      return Value(false);
    });
  }
  void TearDown() override {
    setPrinterProvider(keptProvider_);
    rt::publics::set("SMPRTIP_G", keptPrinter_);
    CorrespondenceTest::TearDown();
  }
  // The page's texts joined without blanks (fixed-pitch text is placed letter by letter).
  static bool holds(const std::vector<std::string>& page, std::string text) {
    std::string all;
    for (const auto& t : page) all += t;
    std::erase(all, ' ');
    std::erase(text, ' ');
    return all.find(text) != std::string::npos;
  }
  std::vector<Job> jobs;

 private:
  Value keptPrinter_;
  PrinterProvider keptProvider_;
};

TEST_F(CorrGraphic, AnEnvelopeWithTheLogoInPlaceOfTheSender) {
  seed("partner", {{{"PSZAM", Value(3)}, {"PNEV", Value("Alfa Kft.")}, {"PCIM", Value("Gyor|9021|Ut 2.||")}}});
  marker("PRBORIT3.TXT", "67\r\n1\r\n120\r\n1\r\nLPT1\r\nFELNEM\r\n0\r\n0");
  QImage logo(8, 8, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString((data_ / "CEGLOGO.BMP").string()), "BMP"));
  BORITPR(Value(3), Value(3));
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  for (const char* t : {"Alfa Kft.", "Gyor", "Ut 2.", "9021"}) EXPECT_TRUE(holds(jobs[0].pages[0], t)) << t;
  EXPECT_EQ(jobs[0].pictures, 1);
  EXPECT_TRUE(rt::isEmpty(jobs[0].direct)) << "the engine asks print, view or back";

  // A logo that is no picture: the sender area stays empty, the envelope prints.
  marker("CEGLOGO.BMP", "not a picture");
  BORITPR(Value(3), Value(3));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].pictures, 0);
  EXPECT_TRUE(holds(jobs[1].pages.at(0), "Alfa Kft."));
}

TEST_F(CorrGraphic, LabelRowsThatDoNotFitOpenTheNextPage) {
  marker("PRETIKET.TXT", "1\r\n9\r\n0\r\n0\r\n20");
  partners(5);
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const Value area(table::workAreas().current());
  ETIKETT(area, area);
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].pages.size(), 3u);
  EXPECT_TRUE(holds(jobs[0].pages[0], "Partner 2"));
  EXPECT_FALSE(holds(jobs[0].pages[0], "Partner 3"));
  EXPECT_TRUE(holds(jobs[0].pages[2], "Partner 5"));
  for (const std::string& b : boxes) EXPECT_NE(b, "A nyomtatás hibátlan ?") << "no first-row question on graphic printing";
}

TEST_F(CorrGraphic, TheAddressLabelGoesToTheFirstZDesignerPrinter) {
  marker("CIMKENYP.TXT", "Cimke\r\n");
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Nagyon Hosszu Nevu Partner Kft. Budapest")}, {"PCIM", Value("Vac|2600|Fo u. 1.||")}}});
  PrinterProvider p = printerProvider();
  p.names = [] { return std::vector<std::string>{"Laser", "ZDesigner GK420d", "ZDesigner TLP 2844"}; };
  setPrinterProvider(p);
  rt::publics::set("SMPRTIP_G", Value("Laser"));
  rt::registerFunction("BOXMENU", [](rt::Args a) { return Value(static_cast<int>(a[1].asArray()->size())); });
  BORITPR(Value(1));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].printer, "ZDesigner GK420d");
  EXPECT_EQ(rt::publics::get("SMPRTIP_G").stringOr(""), "Laser") << "the graphic printer given back";
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  EXPECT_EQ(jobs[0].pages[0], (std::vector<std::string>{"Nagyon Hosszu Nevu Partner", "Kft. Budapest", "Vac", "Fo u. 1.", "2600"}));
  EXPECT_FALSE(jobs[0].direct.logicalOr(true)) << "asked unless the marker says print at once";
}

// A runtime error part way through a print (the preview of a graphic job, an address read for a
// character printer's row) ends the cheques, envelopes and labels with the output back on the
// screen and the run's graphic job closed.
TEST_F(CorrGraphic, ARuntimeErrorMidPrintLeavesTheScreenAndNoJobOpen) {
  partners(3);
  marker("PRETIKET.TXT", "1\r\n9\r\n0\r\n0\r\n20");
  marker("PRBORIT3.TXT", "67\r\n1\r\n120\r\n1\r\nLPT1\r\nFELNEM\r\n0\r\n0");
  const auto fail = [](const char* where) { throw rt::RuntimeError(rt::makeError(rt::EG_ARG, where, "Argument error")); };
  std::shared_ptr<RPrinter> job;
  rt::registerFunction("RPREVIEW", [&](rt::Args) -> Value {
    job = currentRPrinter();
    fail("RPREVIEW");
    return Value();
  });
  const auto labels = [] {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    const Value area(table::workAreas().current());
    ETIKETT(area, area);
  };
  struct Case {
    const char* what;
    bool graphic;
    const char* failing;  // the routine that raises the error part way (besides the preview)
    std::function<void()> run;
  } cases[] = {
      {"cheques, graphic", true, nullptr, [] { reports::CSEKKNYOM(); }},
      {"envelope, graphic", true, nullptr, [] { BORITPR(Value(3), Value(3)); }},
      {"labels, graphic", true, nullptr, labels},
      // The failing routines stay failing for the cases after them.
      {"cheques, character printer", false, "PARTCIM", [] { reports::CSEKKNYOM(); }},
      {"labels, character printer", false, "LVOGAP", labels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("SMGrafic", Value(c.graphic));
    job.reset();
    if (c.failing) {
      const std::string name = c.failing;
      rt::registerFunction(name, [&fail, name](rt::Args) -> Value {
        fail(name.c_str());
        return Value();
      });
    }
    rt::currentTask().settings.device = "SCREEN";
    std::string error;
    try {
      c.run();
    } catch (const rt::RuntimeError& e) {
      error = e.what();
    }
    EXPECT_FALSE(error.empty()) << "the print ran to its end: the error was not raised part way";
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
    if (c.graphic) {
      ASSERT_TRUE(job);
      EXPECT_TRUE(job->destroyed()) << "the job was left open";
    }
    EXPECT_FALSE(currentRPrinter());
    table::workAreas().closeAll();
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// Read back from a PDF file (pdftotext -layout); "" when none was written.
std::string pdfText(const std::filesystem::path& pdf) {
  if (!std::filesystem::exists(pdf)) return {};
  const std::filesystem::path txt = pdf.string() + ".txt";
  const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  return readWhole(txt.string());
}

class CorrPdf : public CorrespondenceTest {
 protected:
  void SetUp() override {
    CorrespondenceTest::SetUp();
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
  }
  void TearDown() override {
    printState().pdfPresetFile.clear();
    CorrespondenceTest::TearDown();
  }
};

TEST_F(CorrPdf, AnEnvelopeAndTheLabelsReachTheirPdfFiles) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Alfa Kereskedelmi Kft.")}, {"PCIM", Value("Gyor|9021|Ut 2.||")}},
                   {{"PSZAM", Value(2)}, {"PNEV", Value("Beta Bt.")}, {"PCIM", Value("Pecs|7600|Ut 3.||")}},
                   {{"PSZAM", Value(3)}, {"PNEV", Value("Gamma Zrt.")}, {"PCIM", Value("Vac|2600|Ut 4.||")}}});
  const std::filesystem::path envelope = dir_ / "boritek.pdf", labels = dir_ / "cimkek.pdf";
  printState().pdfPresetFile = envelope.string();
  BORITPR(Value(1), Value(2));
  const std::string e = pdfText(envelope);
  for (const char* t : {"Alfa Kereskedelmi Kft.", "Gyor", "Ut 2.", "9021"}) EXPECT_NE(e.find(t), std::string::npos) << t << "\n" << e;
  EXPECT_EQ(e.find("Beta"), std::string::npos);

  printState().pdfPresetFile = labels.string();
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const Value area(table::workAreas().current());
  ETIKETT(area, area);
  const std::string l = pdfText(labels);
  for (const char* t : {"Alfa Kereskedelmi Kft.", "Beta Bt.", "Gamma Zrt.", "Pecs", "2600"}) EXPECT_NE(l.find(t), std::string::npos) << t << "\n" << l;
}

}  // namespace
}  // namespace vab::testing
