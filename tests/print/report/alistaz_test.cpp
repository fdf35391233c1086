// The array report ALISTAZ: rows with their marks on a text printer, the row filter, and the
// spreadsheet of the Ctrl+X key with the browse's column order.
#include "print/report/alistaz.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

#include <QApplication>
#include <QImage>

#include <functional>

#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "print/graphic/rprinter.h"
#include "print/pdf/pdf_output.h"
#include "print/report/run_output.h"
#include "report_support.h"

namespace vab::test {
namespace {

using rt::Value;
namespace fs = std::filesystem;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The array browse's state as the report reads it: the data and the column order.
class ArrayState : public rt::Object {
 public:
  ArrayState(Value rows, Value order) : rows_(std::move(rows)), order_(std::move(order)) {}
  std::string className() const override { return "ABROWSEDATA"; }
  Value getMember(std::string_view name) override {
    if (rt::upper(name) == "AARRAY") return rows_;
    if (rt::upper(name) == "AFLDSPECW") return order_;
    return Value();
  }

 private:
  Value rows_, order_;
};

class AlistazTest : public ListRunTest {
 protected:
  void SetUp() override {
    ListRunTest::SetUp();
    rows = arr({arr({Value("Alma"), Value(10, 0)}), arr({Value("Körte"), Value(20, 0)}),
                arr({Value("Szilva"), Value(30, 0)}), arr({Value("Dió"), Value(40, 0)})});
  }
  void alistaz(std::vector<Value> argv) {
    argv.resize(10);
    rt::callFunction("ALISTAZ", rt::Args(std::span<Value>(argv)));
  }
  std::string text() { return rt::toUtf8(raw_ = written(), rt::CodePage::Cp852); }
  Value rows;
  std::string raw_;
};

TEST_F(AlistazTest, RowMarksBoldAndPageBreaks) {
  rt::PrivateScope scope;
  // Mark 2: a new page after the row, not bold; .T.: bold; 1: bold and a new page after it.
  scope.declare("BVPrnVezS", arr({Value(2), Value(true), Value(1), Value()}));
  alistaz({arr({Value("Gyümölcs"), Value("Db")}), rows, Value("Árulista"), Value("Cég Kft."), Value(60)});
  const std::string out = text();
  EXPECT_EQ(count(out, "Cég Kft."), 3u) << out;
  EXPECT_EQ(count(raw_, PR_V(5)), 2u);
  EXPECT_EQ(count(raw_, PR_V(6)), 2u);
  // The bold rows are Körte and Szilva.
  const size_t bold = raw_.find(PR_V(5));
  EXPECT_LT(bold, raw_.find(rt::fromUtf8Subst("Körte", rt::CodePage::Cp852)));
  EXPECT_GT(bold, raw_.find("Alma"));
  EXPECT_LT(out.find("Alma"), out.find("Dió"));
}

TEST_F(AlistazTest, ColumnMarksBoldOnlyTheirColumnAndTheFilterLeavesRowsOut) {
  rt::PrivateScope scope;
  scope.declare("BVPrnVezO", arr({Value(), Value(true)}));
  scope.declare("bFilter", Value(rt::CodeBlock::fromFunction([](rt::Args a) {
    return Value(a[1].asArray()->at(2).numberOr(0) > 15);
  })));
  alistaz({arr({Value("Gyümölcs"), Value("Db")}), rows, Value("Árulista"), Value("Cég Kft."), Value(60)});
  const std::string out = text();
  EXPECT_EQ(out.find("Alma"), std::string::npos);
  EXPECT_NE(out.find("Dió"), std::string::npos);
  EXPECT_EQ(count(raw_, PR_V(5)), 3u);  // the Db column of the three rows shown
  const size_t on = raw_.find(PR_V(5));
  EXPECT_GT(on, raw_.find(rt::fromUtf8Subst("Körte", rt::CodePage::Cp852))) << "the name column is not bold";
}

TEST_F(AlistazTest, CtrlXWritesTheSpreadsheetInThePrintedColumnOrder) {
  const std::string drive = work_ + "/";
  StandIn temp("C_TEMPDIR", [drive](rt::Args) { return Value(drive); });
  ASSERT_EQ(report::workDrive(), drive);
  const Value state(rt::ObjectPtr(std::make_shared<ArrayState>(rows, arr({Value(2), Value(1)}))));
  alistaz({arr({Value("Gyümölcs"), Value("Db")}), state, Value("Árulista"), Value("Cég Kft."), Value(60), Value(), Value(24)});
  std::string made;
  for (const auto& e : fs::directory_iterator(report::workDrive()))
    if (e.path().extension() == ".xlsx") made = e.path().stem().string();
  ASSERT_TRUE(std::regex_match(made, std::regex("IW[0-9]{6}[A-Z]?"))) << made;
  EXPECT_FALSE(fs::exists(report::workDrive() + made + ".DBF"));
  office::SheetData s;
  ASSERT_EQ(office::readFirstSheet(report::workDrive() + made + ".xlsx", s), "");
  EXPECT_EQ(s.at(0, 0).text, "Db");
  EXPECT_EQ(s.at(0, 1).text, "Gyümölcs");
  EXPECT_DOUBLE_EQ(s.at(2, 0).number, 20);
  EXPECT_EQ(s.at(2, 1).text, "Körte");
  EXPECT_EQ(s.rows, 5u);
  EXPECT_EQ(text().find("Alma"), std::string::npos) << "nothing printed";
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 60);
  EXPECT_TRUE(rt::publics::get("SMDbOssz").logicalOr(false));
}

// The output dialog answered with a file name and a kind, as the user types them.
class OutputDialog {
 public:
  OutputDialog(std::string name, std::string kind)
      : help_("HELPCOLLECT", [](rt::Args) { return Value(); }),
        gets_("GETGEN", [](rt::Args a) { return a[8]; }),
        read_("READMODALR", [name, kind](rt::Args a) {
          const auto& gets = a[1].asArray()->items;
          Value n(name), k(kind);
          rt::evalBlock(gets.at(0), std::span<Value>(&n, 1));
          rt::evalBlock(gets.at(1), std::span<Value>(&k, 1));
          return Value(3);
        }) {}

 private:
  StandIn help_, gets_, read_;
};

TEST_F(AlistazTest, ProcessedFileHasNoPageBreaksInTextModeAndTheSettingsComeBack) {
  rt::publics::set("SMGrafic", Value(true));
  std::vector<Value> many;
  for (int i = 1; i <= 70; ++i) many.push_back(arr({Value("Sor " + std::to_string(i)), Value(i)}));
  Value seenRows, seenGrafic;
  rt::PrivateScope scope;
  scope.declare("FuSpPrintK", Value(rt::CodeBlock::fromFunction([&](rt::Args) {
    seenRows = rt::publics::get("SMSor_Lap");
    seenGrafic = rt::publics::get("SMGrafic");
    return Value();
  })));
  {
    OutputDialog dialog("KIMENET", "F");
    alistaz({arr({Value("Sor"), Value("Szám")}), Value::array(std::move(many)), Value("Hosszú lista"), Value("Cég Kft."),
             Value(60), Value(), Value(17)});
  }
  EXPECT_EQ(seenRows.numberOr(0), 1000000) << "one endless page while it runs";
  EXPECT_FALSE(seenGrafic.logicalOr(true)) << "a processed file is text";
  std::string bytes;
  ASSERT_TRUE(rt::readFile(file("KIMENET.PRN"), bytes));
  const std::string out = rt::toUtf8(bytes, rt::CodePage::Cp852);
  EXPECT_EQ(count(out, "Cég Kft."), 1u);
  EXPECT_NE(out.find("Sor 70"), std::string::npos);
  EXPECT_EQ(out.find('\f'), std::string::npos);
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 60);
  EXPECT_TRUE(rt::publics::get("SMDbOssz").logicalOr(false));
  EXPECT_TRUE(rt::publics::get("SMGrafic").logicalOr(false));
  EXPECT_EQ(print::PrinterDevice::printFile(), "LPT1");
}

TEST_F(AlistazTest, TheBrowsesCallsReachTheRegisteredReports) {
  for (const char* name : {"LISTAZ", "ALISTAZ", "AFEJLECGEN", "AVDATJAV"}) {
    const rt::FunctionInfo* f = rt::findFunction(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_FALSE(f->entry) << name << " writes files: no menu row may start it";
  }
  EXPECT_GE(rt::findFunction("LISTAZ")->maxArgs, 17);
  EXPECT_GE(rt::findFunction("ALISTAZ")->maxArgs, 10);
}

// PDF files named by the caller: nothing is asked, and marked rows get the row picture behind them.
class ArrayPdfTest : public AlistazTest {
 protected:
  void SetUp() override {
    AlistazTest::SetUp();
    setSaveDialog([this](const SaveDialogRequest&) {
      ++asked;
      return std::optional<std::string>();
    });
  }
  void TearDown() override {
    setSaveDialog({});
    AlistazTest::TearDown();
  }
  int imagesIn(const std::string& pdf) {
    const QString list = print::test::runTool("pdfimages", {"-list", QString::fromStdString(pdf)});
    return static_cast<int>(list.split('\n', Qt::SkipEmptyParts).size()) - 2;  // two heading lines
  }
  int asked = 0;
};

TEST_F(ArrayPdfTest, MarkedRowsGetTheRowPictureInANamedPdf) {
  QImage picture(40, 10, QImage::Format_RGB32);
  picture.fill(QColor(230, 230, 250));
  ASSERT_TRUE(picture.save(QString::fromStdString(file("SORMINTA.BMP")), "BMP"));
  for (const auto& [marks, images] : std::vector<std::pair<Value, int>>{{Value(), 0}, {arr({Value(true), Value(), Value(true)}), 2}}) {
    const std::string pdf = file(marks.isNil() ? "plain.pdf" : "marked.pdf");
    rt::PrivateScope scope;
    scope.declare("aPrFilePar", arr({Value(pdf), Value(true)}));
    scope.declare("lPdfNNemKPT", Value(true));
    if (!marks.isNil()) scope.declare("BVPrnVezS", marks);
    alistaz({arr({Value("Gyümölcs"), Value("Db")}), rows, Value("Árulista"), Value("Cég Kft."), Value(60)});
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    EXPECT_EQ(imagesIn(pdf), images) << pdf;
    EXPECT_NE(print::test::pdfText(pdf).toStdString().find("Szilva"), std::string::npos);
  }
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_FALSE(rt::publics::get("SMGrafic").logicalOr(true));
}

TEST_F(AlistazTest, MarkedRowsGetTheRowPictureOnAGraphicPrinterToo) {
  QImage picture(40, 10, QImage::Format_RGB32);
  picture.fill(QColor(230, 230, 250));
  ASSERT_TRUE(picture.save(QString::fromStdString(file("SORMINTA.BMP")), "BMP"));
  rt::publics::set("SMGrafic", Value(true));
  for (const auto& [marks, images] : std::vector<std::pair<Value, int>>{{Value(), 0}, {arr({Value(true), Value(), Value(true), Value(2)}), 2}}) {
    SCOPED_TRACE(images);
    rt::PrivateScope scope;
    if (!marks.isNil()) scope.declare("BVPrnVezS", marks);
    // A job handed back (xJob true) ends with its page closed, not in the preview.
    std::vector<Value> argv = {arr({Value("Gyümölcs"), Value("Db")}), rows, Value("Árulista"), Value("Cég Kft."), Value(60),
                               Value(), Value(), Value(), Value(true)};
    argv.resize(10);
    rt::callFunction("ALISTAZ", rt::Args(std::span<Value>(argv)));
    ASSERT_TRUE(argv[8].isArray());
    const auto job = *argv[8].asArray();
    auto printer = job.at(1).isObject() ? std::dynamic_pointer_cast<RPrinter>(job.at(1).asObject()) : nullptr;
    ASSERT_TRUE(printer);
    std::vector<QRectF> drawn;
    for (const auto& page : printer->document().pages)
      for (const auto& c : page.commands)
        if (const auto* i = std::get_if<print::cmd::Image>(&c)) drawn.push_back(i->rect);
    EXPECT_EQ(static_cast<int>(drawn.size()), images);
    // Behind the row: as wide as the list, a row high, each row lower on the page.
    for (const QRectF& r : drawn) {
      EXPECT_GT(r.width(), 3 * r.height());
      EXPECT_GT(r.height(), 0);
    }
    if (drawn.size() == 2) {
      EXPECT_NE(drawn[0].top(), drawn[1].top());
    }
    printer->destroy();
    if (job.at(2).isObject()) job.at(2).asObject()->callMethod("Destroy", {});
  }
}

TEST_F(AlistazTest, BothListRunsGiveTheFocusBackToTheFieldThatHadIt) {
  auto w = gui::Window::createDialog("Űrlap", {0, 0}, {300, 120});
  auto first = gui::makeControl<gui::EntryField>(*w, {10, 10}, {200, 24});
  auto second = gui::makeControl<gui::EntryField>(*w, {10, 50}, {200, 24});
  w->show();
  w->widget()->activateWindow();
  QApplication::setActiveWindow(w->widget());
  const int area = makeTable("VEVO", {{"NEV", 'C', 10, 0}}, {{Value("Kiss")}});
  const std::vector<std::pair<const char*, std::function<void()>>> runs = {
      {"ALISTAZ", [&] { alistaz({arr({Value("Gyümölcs"), Value("Db")}), rows, Value("Árulista"), Value("Cég Kft."), Value(60)}); }},
      {"LISTAZ",
       [&] {
         std::vector<Value> argv = {arr({arr({Value("VEVO"), Value("Vevők")})}), Value(area), Value("Cég Kft."), arr({Value(1)})};
         argv.resize(17);
         argv[8] = Value(1);  // without subtotals: nothing asked
         rt::callFunction("LISTAZ", rt::Args(std::span<Value>(argv)));
       }},
  };
  for (const auto& [what, run] : runs) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(first->setFocus());
    ASSERT_TRUE(gui::test::pumpUntil([&] { return first->hasFocus(); }, 2000));
    const Value now = rt::callFunction("SETAPPFOCUS");
    EXPECT_EQ(now.isObject() ? now.asObject().get() : nullptr, first.get());
    // The run's own work takes the focus elsewhere.
    rt::PrivateScope scope;
    scope.declare("FuSpPrintK", Value(rt::CodeBlock::fromFunction([&](rt::Args) {
      second->setFocus();
      return Value();
    })));
    run();
    EXPECT_TRUE(gui::test::pumpUntil([&] { return first->hasFocus(); }, 2000));
  }
  // Asked for, then given: the control that had it is the answer.
  std::vector<Value> to = {Value(rt::ObjectPtr(second))};
  const Value before = rt::callFunction("SETAPPFOCUS", rt::Args(std::span<Value>(to)));
  EXPECT_EQ(before.isObject() ? before.asObject().get() : nullptr, first.get());
  EXPECT_TRUE(gui::test::pumpUntil([&] { return second->hasFocus(); }, 2000));
  w->destroy();
}

}  // namespace
}  // namespace vab::test
