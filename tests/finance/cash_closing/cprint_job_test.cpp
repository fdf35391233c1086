// The print job of a cash voucher: page slots and ejects on the character printer, copies, the
// marker files that steer them (and what they hold when they hold nonsense), the preview of a
// single print, a batch filling its caller's pages, and the customer variant's PDF file under
// PDFDIR with its upload hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>

#include "finance/cash_closing/cprint_fixture.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/pdf/pdf_object.h"
#include "sales/invoice_print/print_switches.h"

namespace vab::finance::closing::cprint_test {
namespace {

namespace fs = std::filesystem;

class CprintJob : public CprintTest {
 protected:
  void SetUp() override {
    CprintTest::SetUp();
    gui::test::app();  // the PDF object measures its fonts
    add(receipt(10, 100));
    CprintVoucherRow longer = receipt(11, 2500);
    longer.items.clear();
    for (int i = 1; i <= 30; ++i) longer.items.push_back(cprintItem("381", "Tétel " + std::to_string(i), 100));
    add(longer);
  }

  void fresh() {
    print::PrinterDevice::close();
    fs::remove(out_);
    print::PrinterDevice::setPrintFile(out_);
  }

  // Rows of the firm's name (the first row of each copy) on each page.
  static std::vector<std::vector<int>> copyRows(const std::vector<CprintPage>& pages) {
    std::vector<std::vector<int>> out;
    for (const CprintPage& p : pages) {
      out.emplace_back();
      for (int r = p.rowOf("Próba Kereskedelmi"); r >= 0; r = p.rowOf("Próba Kereskedelmi", static_cast<size_t>(r) + 1))
        out.back().push_back(r);
    }
    return out;
  }

  // PDF output: the print object the engine makes, and an end point that saves it as `file`.
  void pdfOutput(const std::string& file) {
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    rt::registerFunction("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
    rt::registerFunction("RPREVIEW", [this, file](rt::Args a) {
      previews_.push_back(a[1]);
      Value o;
      rt::findVar("oPrint", o);
      std::vector<Value> args{Value(file)};
      if (o.isObject()) o.asObject()->callMethod("SaveToFile", rt::Args(std::span<Value>(args)));
      return Value(true);
    });
  }

  // The customer variant: its switch on, a job table with projects, and the upload hooks seen.
  void customerVariant() {
    pdfOutput((fs::path(root_) / "preview.pdf").string());
    rt::registerFunction("RulaMuz", [](rt::Args) { return Value(true); });
    makeTable("TEMA", "tema", {{"TEKOD", 'C', 10, 0}, {"TENEV", 'C', 30, 0}, {"TEPROJ", 'C', 10, 0}}, {"TEKOD"},
              {{Value("J1"), Value("Első"), Value("P1")},
               {Value("J2"), Value("Második"), Value("P2")},
               {Value("J3"), Value("Harmadik"), Value("../x")}});
    rt::publics::set("rprojekt", Value(true));
  }

  std::vector<std::string> pdfDir() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(root_) / "PDFDIR", ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<Value> previews_;
};

TEST_F(CprintJob, TwoToAPageOnTheTextPrinterMoveToTheSlotOrEject) {
  marker("PBIZDB_L.TXT", "2");
  // A short voucher ends above row 36: the head moves to row 36, the sheet stays in.
  std::vector<CprintPage> pages = printText(10);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].raw.size(), 37u);
  EXPECT_EQ(bytes_.find('\f'), std::string::npos);
  // A voucher that passes row 36 fills the page: row 65, then the eject.
  fresh();
  pages = printText(11);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].raw.size(), 66u);
  EXPECT_GT(pages[0].rowOf("Tétel 30"), 36);
  EXPECT_TRUE(pages[1].raw.empty());
}

TEST_F(CprintJob, MarkerFilesOfVouchersPerPageAndCopies) {
  rt::publics::set("nPbnysz", Value(1));
  struct Case {
    const char* name;
    const char* perPageFile;  // "PBIZDB_L.TXT", nullptr: none
    const char* copiesFile;   // "PBIZDB_P.TXT", nullptr: none
    std::vector<std::vector<int>> rows;  // per page, the first rows of the copies
    int partnerRow;                      // the partner's row in the first copy
  } cases[] = {
      {"defaults", nullptr, nullptr, {{0}, {}}, 4},
      {"three copies", nullptr, "3", {{0, 22, 43}, {}}, 4},
      {"two copies", nullptr, "2\r\n", {{0, 34}, {}}, 4},
      {"no copies", nullptr, "0", {{0}, {}}, 4},
      {"seven copies", nullptr, "7", {{0}, {}}, 4},
      {"copies no number", nullptr, "sok", {{0}, {}}, 4},
      {"copies binary", nullptr, "BINARY", {{0}, {}}, 4},
      {"copies too long", nullptr, "2                                                                                    ", {{0}, {}}, 4},
      {"copies a fraction", nullptr, "2.5", {{0}, {}}, 4},
      // Three to a page: the blocks are one row apart, and the page stays in for the next.
      {"three per page", "3", nullptr, {{0}}, 3},
      {"seven per page", "7", nullptr, {{0}, {}}, 4},
      {"per page no number", "x", nullptr, {{0}, {}}, 4},
      {"per page zero", "0", nullptr, {{0}, {}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(fs::path(root_) / "PBIZDB_L.TXT");
    fs::remove(fs::path(root_) / "PBIZDB_P.TXT");
    if (c.perPageFile) marker("PBIZDB_L.TXT", c.perPageFile);
    if (c.copiesFile)
      marker("PBIZDB_P.TXT", std::string_view(c.copiesFile) == "BINARY" ? std::string("\x02\x00\xff", 3) : std::string(c.copiesFile));
    fresh();
    const std::vector<CprintPage> pages = printText(10);
    EXPECT_EQ(copyRows(pages), c.rows);
    EXPECT_EQ(pages[0].rowOf("Minta Bt."), c.partnerRow);
  }
}

TEST_F(CprintJob, ThePerPageArgumentAndTheSettingSlotLikeThreeWhenOutOfRange) {
  // Without "PBIZDB_L.TXT" the text printer ejects after every single voucher, after its slot.
  struct Case {
    Value perPage;  // argument 3
    double setting;  // nPbnysz
    size_t lastRow;  // the slot row the head moved to
    double given;    // argument 3 afterwards
  } cases[] = {{Value(), 2, 36, 2}, {Value(), 3, 24, 3}, {Value(), 0, 24, 0}, {Value(), 5, 24, 5}, {Value(1), 3, 0, 1}, {Value(2), 3, 36, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    rt::publics::set("nPbnysz", Value::number(c.setting, 0));
    fresh();
    Value perPage = c.perPage;
    PTARBNY(Value(10), Value(), perPage);
    const std::vector<CprintPage> pages = received();
    ASSERT_EQ(pages.size(), 2u);
    if (c.lastRow) EXPECT_EQ(pages[0].raw.size(), c.lastRow + 1);
    else EXPECT_LT(pages[0].raw.size(), 24u);
    EXPECT_EQ(perPage.numberOr(-1), c.given);
  }
}

TEST_F(CprintJob, PageLengthSwitchAroundTheVoucher) {
  marker("PBFELLAP.TXT", "");
  marker("P_FELLAP.TXT", "70\r\n66\r\n");
  printText(10);
  const size_t before = bytes_.find("\x1b" "C" "\x46");
  const size_t text = bytes_.find("Minta Bt.");
  const size_t after = bytes_.find("\x1b" "C" "\x42");
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_LT(before, text);
  EXPECT_GT(after, text);
}

TEST_F(CprintJob, AVoucherNotFoundIsSaidAndNothingIsPrinted) {
  const std::vector<CprintPage> pages = printText(999);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("999"), std::string::npos);
  EXPECT_NE(messages_[0].find("nem található"), std::string::npos);
  EXPECT_EQ(bytes_.find('\f'), std::string::npos);
  EXPECT_EQ(pages[0].rowOf("Próba"), -1);
}

TEST_F(CprintJob, ASinglePrintEndsInThePreview) {
  const std::string file = (fs::path(root_) / "preview.pdf").string();
  pdfOutput(file);
  marker("PBIZDB_L.TXT", "2");
  marker("PBIZDB_P.TXT", "2");
  Value perPage;
  PTARBNY(Value(10), Value(), perPage);
  ASSERT_EQ(previews_.size(), 1u);
  EXPECT_TRUE(previews_[0].logicalOr(false));  // modal: "PBIZPROB.TXT" is missing
  EXPECT_EQ(perPage.numberOr(0), 2);
  const std::string text = print::test::pdfText(file).toStdString();
  EXPECT_NE(text.find("10 számú bevételi pénztárbizonylat"), std::string::npos);
  EXPECT_NE(text.find("Összesen :"), std::string::npos);
  EXPECT_EQ(print::test::pdfPageCount(file), 1);
  EXPECT_FALSE(fs::exists(fs::path(root_) / "PDFDIR"));

  marker("PBIZPROB.TXT", "");
  PTARBNY(Value(10), Value(), perPage);
  ASSERT_EQ(previews_.size(), 2u);
  EXPECT_FALSE(previews_[1].logicalOr(true));
}

TEST_F(CprintJob, ABatchFillsItsCallersPagesAndNeverPreviews) {
  pdfOutput((fs::path(root_) / "unused.pdf").string());
  rt::registerFunction("RulaMuz", [](rt::Args) { return Value(true); });
  marker("PBIZDB_L.TXT", "1");  // single prints only
  add(receipt(12, 300));
  rt::PrivateScope job;
  job.declare("oPrint");
  job.declare("oWin");
  job.declare("oLapTxt");
  RPRINTINIT();
  RPAGEINIT(Value(1));
  Value perPage;
  PTARBNY(Value(10), Value(false), perPage);
  EXPECT_EQ(perPage.numberOr(0), 2);  // nPbnysz, given back
  PTARBNY(Value(12), Value(true), perPage);
  EXPECT_TRUE(previews_.empty());
  EXPECT_FALSE(fs::exists(fs::path(root_) / "PDFDIR"));
  // Both vouchers on the caller's one page, the second in the slot at row 36.
  const std::string file = (fs::path(root_) / "batch.pdf").string();
  Value o;
  ASSERT_TRUE(rt::findVar("oPrint", o));
  ASSERT_TRUE(o.isObject());
  std::vector<Value> args{Value(file)};
  o.asObject()->callMethod("SaveToFile", rt::Args(std::span<Value>(args)));
  const std::string text = print::test::pdfText(file).toStdString();
  EXPECT_NE(text.find("10 számú bevételi"), std::string::npos);
  EXPECT_NE(text.find("12 számú bevételi"), std::string::npos);
  EXPECT_EQ(print::test::pdfPageCount(file), 1);
}

TEST_F(CprintJob, TheCustomerVariantSavesOneFilePerVoucherUnderPdfdir) {
  customerVariant();
  CprintVoucherRow v = receipt(123, 30);
  v.items = {cprintItem("381", "A", 10, "", "J1"), cprintItem("381", "B", 10, "", "J2"), cprintItem("381", "C", 10, "", "J1")};
  add(v);
  std::vector<std::vector<Value>> uploads;
  rt::registerFunction("FtpKuld", [&](rt::Args a) {
    uploads.push_back({a[1], a[2], a[3], a[4]});
    return Value();
  });
  std::vector<Value> exports;
  rt::registerFunction("PBizToCsv", [&](rt::Args a) {
    EXPECT_EQ(uploads.size(), exports.size() + 1);  // right after the upload
    exports.push_back(a[1]);
    return Value();
  });
  Value perPage;
  PTARBNY(Value(123), Value(), perPage);
  EXPECT_TRUE(previews_.empty());
  EXPECT_EQ(pdfDir(), std::vector<std::string>{"Penztar123_P1_P2.pdf"});
  const fs::path file = fs::path(root_) / "PDFDIR" / "Penztar123_P1_P2.pdf";
  EXPECT_NE(print::test::pdfText(file.string()).toStdString().find("123 számú bevételi"), std::string::npos);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0][0].stringOr(""), "Penztar123_P1_P2.pdf");
  EXPECT_EQ(fs::weakly_canonical(uploads[0][1].stringOr("")), fs::weakly_canonical(fs::path(root_) / "PDFDIR"));
  EXPECT_EQ(uploads[0][2].stringOr("?"), "");
  EXPECT_EQ(uploads[0][3].stringOr(""), "Penztar123_P1_P2.pdf");
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_TRUE(exports[0].logicalOr(false));
}

TEST_F(CprintJob, CustomerFileNamesStayInsidePdfdirAndAMissingVoucherMakesNoFile) {
  customerVariant();
  CprintVoucherRow v = receipt(124, 20);
  v.items = {cprintItem("381", "A", 10, "", "J1"), cprintItem("381", "B", 10, "", "J3")};
  add(v);
  Value perPage;
  PTARBNY(Value(124), Value(), perPage);
  EXPECT_EQ(pdfDir(), std::vector<std::string>{"Penztar124_P1___x.pdf"});
  EXPECT_FALSE(fs::exists(fs::path(root_) / "x"));
  EXPECT_TRUE(messages_.empty());  // no upload hook: the step is off, silently

  PTARBNY(Value(125), Value(), perPage);
  EXPECT_EQ(pdfDir(), std::vector<std::string>{"Penztar124_P1___x.pdf"});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("125"), std::string::npos);
  EXPECT_TRUE(previews_.empty());
}

TEST_F(CprintJob, PdfNamesNeverLeaveTheirFolder) {
  struct Case {
    Value number;
    const char* suffix;
    bool customer;
    const char* name;
  } cases[] = {
      {Value(123), "", false, "P123.pdf"},
      {Value(123), "_P1_P2", true, "Penztar123_P1_P2.pdf"},
      {Value("../x"), "", true, "Penztar__x.pdf"},
      {Value("..\\..\\y "), "", false, "P____y.pdf"},
      {Value("7"), "_a/b_c:d", true, "Penztar7_a_b_c_d.pdf"},
      {Value("...."), "_..", true, "Penztar____.pdf"},
  };
  for (const Case& c : cases) {
    const std::string name = voucherPdfName(c.number, c.suffix, c.customer);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos);
    EXPECT_EQ(name.substr(0, name.size() - 4).find(".."), std::string::npos);
  }
}


// The graphic printer (none installed: the pages are only recorded).
class CprintGraphic : public CprintJob {
 protected:
  void SetUp() override {
    CprintJob::SetUp();
    // Whether invoices go into PDF is kept for the run: this directory's answer, not an earlier one's.
    sales::print_switches_detail::reset();
    rt::publics::set("SMGrafic", Value(true));
    PrinterProvider none;
    none.names = [] { return std::vector<std::string>{}; };
    none.defaultName = [] { return std::string(); };
    none.open = [](const std::string&) { return std::unique_ptr<QPrinter>(); };
    setPrinterProvider(none);
  }
  void TearDown() override {
    setPrinterProvider({});
    CprintJob::TearDown();
  }
};

TEST_F(CprintGraphic, ASinglePrintClosesItsPageBeforeThePreview) {
  marker("PBIZDB_L.TXT", "2");
  size_t pages = 0;
  bool open = true;
  rt::registerFunction("RPREVIEW", [&](rt::Args) {
    if (auto p = currentRPrinter()) {
      pages = p->aPages.size();
      open = p->aPageSeg.has_value();
    }
    return Value(true);
  });
  Value perPage;
  PTARBNY(Value(10), Value(), perPage);
  EXPECT_EQ(pages, 1u);
  EXPECT_FALSE(open);
  EXPECT_EQ(perPage.numberOr(0), 2);
}

TEST_F(CprintGraphic, ABatchOfOneToAPageStartsEachVoucherOnANewPage) {
  add(receipt(12, 300));
  rt::registerFunction("RPREVIEW", [](rt::Args) {
    ADD_FAILURE() << "a batch never previews";
    return Value(true);
  });
  rt::PrivateScope job;
  job.declare("oPrint");
  job.declare("oWin");
  job.declare("oLapTxt");
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("12.Courier New CE"));
  Value perPage(1);
  PTARBNY(Value(10), Value(false), perPage);
  PTARBNY(Value(12), Value(false), perPage);
  PTARBNY(Value(10), Value(true), perPage);
  auto printer = currentRPrinter();
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->aPages.size(), 3u);
  EXPECT_FALSE(printer->aPageSeg.has_value());
  RPRINTCLOSE();
}

TEST_F(CprintJob, ATextBatchEjectsOnlyFullPagesAndTheLast) {
  add(receipt(12, 300));
  add(receipt(13, 400));
  Value perPage;
  PTARBNY(Value(10), Value(false), perPage);
  PTARBNY(Value(12), Value(false), perPage);
  PTARBNY(Value(13), Value(true), perPage);
  const std::vector<CprintPage> pages = received();
  // Two to a page: 10 and 12 fill the first sheet, 13 is the last of the batch.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(copyRows(pages), (std::vector<std::vector<int>>{{0, 36}, {0}, {}}));
  EXPECT_GE(pages[0].rowOf("12 számú"), 36);
  EXPECT_GE(pages[1].rowOf("13 számú"), 0);
}

}  // namespace
}  // namespace vab::finance::closing::cprint_test
