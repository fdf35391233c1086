// The cost-of-sales error list: its bytes (code page 852, CR LF, the total without a line end),
// its place and life (one file per run and task, gone at the run's end), a file that cannot be
// made, the print question and both ways of printing, and the stock rebuild's list of the same
// routine names beside it.
#include "stock/lots/cost_of_sales/error_list.h"

#include <filesystem>

#include "platform/gui/testdriver.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "stock/lots/cos/source_fixture.h"
#include "stock/regeneration/uncovered_sales.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

namespace cos = stock::cos;
namespace fs = std::filesystem;

class SourceErrorList : public LotSourceTest {
 protected:
  void SetUp() override {
    LotSourceTest::SetUp();
    seed("szlatet", std::vector<FieldValues>{
                        {{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(5, 2)}},
                        {{"SZAMLSZM", Value("SZ2")}, {"TETSZ", Value(12)}, {"CIKKSZAM", Value("Árvíztűrő")}, {"ELMENNY", Value::number(-1.5, 2)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
    lines = table::workAreas().currentArea();
    rt::registerFunction("PRINTTESZT", [this](rt::Args) { return Value(ready); });
  }
  void TearDown() override {
    cos::errorListEnd();
    LotSourceTest::TearDown();
  }
  // The two sold items valued at 120.50 and 3.333, and the list closed.
  void writeBoth() {
    lines->goTo(1);
    cos::HIBADOK(Value::number(120.5, 2));
    lines->goTo(2);
    cos::HIBADOK(Value::number(3.333, 3));
    cos::HIBADOK();
  }
  static std::string bytesOf(const std::string& path) {
    std::string b;
    rt::readFile(path, b);
    return b;
  }
  static std::vector<std::string> listsInWorkDir() {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(rt::workDir()))
      if (e.path().filename().string().starts_with("ELARHIBA")) r.push_back(e.path().string());
    return r;
  }
  table::WorkArea* lines = nullptr;
  bool ready = true;
};

TEST_F(SourceErrorList, BytesEqualTheFixtureAndTheRunTakesItsFileAway) {
  std::string path;
  {
    cos::ErrorListRun run;
    writeBoth();
    path = cos::HIBAFILE();
    const fs::path p(path);
    EXPECT_EQ(p.parent_path(), fs::path(rt::workDir()));
    EXPECT_TRUE(p.filename().string().starts_with("ELARHIBA") && p.extension() == ".PRN") << path;
    EXPECT_EQ(bytesOf(path), bytesOf(std::string(VAB_TEST_SOURCE_DIR) + "/stock/lots/cos/source_elarhiba.prn"));
    EXPECT_TRUE(boxes.empty());
  }
  EXPECT_FALSE(fs::exists(path)) << "the run's end removes its list";
  EXPECT_TRUE(listsInWorkDir().empty());
}

TEST_F(SourceErrorList, NoEstimatedItemNoFileNoQuestion) {
  cos::ErrorListRun run;
  cos::HIBADOK();
  cos::HIBAIR();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(listsInWorkDir().empty());
}

TEST_F(SourceErrorList, ALinkPlantedWhereTheListGoesIsRefusedAndSaidOnce) {
  cos::ErrorListRun run;
  const std::string path = cos::HIBAFILE();
  const std::string target = (dir_ / "victim.txt").string();
  { std::ofstream(target) << "keep"; }
  fs::remove(path);
  fs::create_symlink(target, path);
  lines->goTo(1);
  cos::HIBADOK(Value::number(1, 2));
  cos::HIBADOK(Value::number(2, 2));
  cos::HIBADOK();
  ASSERT_EQ(boxes.size(), 1u) << "said once";
  EXPECT_NE(boxes[0].find(fs::path(path).filename().string()), std::string::npos) << boxes[0];
  EXPECT_EQ(bytesOf(target), "keep");
}

TEST_F(SourceErrorList, TheQuestionAndTextPrinting) {
  rt::publics::set("SMGrafic", Value(false));
  const std::string printed = (dir_ / "printed.txt").string();
  print::PrinterDevice::setPrintFile(printed);
  cos::ErrorListRun run;
  writeBoth();
  const std::string path = cos::HIBAFILE();
  answers = {"N"};
  cos::HIBAIR();
  EXPECT_EQ(boxes, std::vector<std::string>{"Elszámoló ár nélküli tételek találhatók !|A listát ki akarja nyomtatni ?"});
  EXPECT_TRUE(fs::exists(path)) << "kept until the run ends";
  ready = false;
  answers = {"I"};
  cos::HIBAIR();
  EXPECT_TRUE(fs::exists(path)) << "printer not ready: kept";
  ready = true;
  answers = {"I"};
  cos::HIBAIR();
  print::PrinterDevice::close();
  EXPECT_FALSE(fs::exists(path)) << "printed: deleted";
  const std::string out = rt::cp852ToUtf8(bytesOf(printed));
  EXPECT_NE(out.find("SZ2        12 "), std::string::npos) << out;
  EXPECT_NE(out.find("    -1.50       3.33       -5.00"), std::string::npos) << out;
  EXPECT_NE(out.find("sen:       597.50"), std::string::npos) << out;
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
}

TEST_F(SourceErrorList, GraphicPrintingTurnsPagesAtTheRowsOfThePrinter) {
  rt::publics::set("SMGrafic", Value(true));
  struct Printer : rt::Object {
    std::string className() const override { return "RPRINTER"; }
    void setMember(std::string_view n, const Value& v) override {
      if (rt::upper(n) == "LMODBETUMERET") adjusted = v.logicalOr(false);
    }
    bool adjusted = false;
  };
  auto printer = std::make_shared<Printer>();
  double row = 0;
  std::vector<std::string> log;
  rt::registerFunction("RPRINTINIT", [&](rt::Args) {
    rt::assignVar("oPrint", Value(rt::ObjectPtr(printer)));
    return Value();
  });
  rt::registerFunction("G_SOR_LAP", [](rt::Args) { return Value(6); });  // rows 1 to 2 per page
  rt::registerFunction("R_P_ROW", [&](rt::Args) { return Value::number(row); });
  rt::registerFunction("R_SAY", [&](rt::Args a) {
    row = a[1].numberOr(0);
    log.push_back(std::to_string(static_cast<int>(row)) + ":" + std::string(rt::utf8Left(a[3].stringOr(""), 6)));
    return Value();
  });
  rt::registerFunction("RPAGEINIT", [&](rt::Args a) {
    row = 0;
    log.push_back("page " + std::to_string(a[1].asInt()));
    return Value();
  });
  for (const char* n : {"PRNTJELZ", "RSEGMENTINIT", "RPAGECLOSE", "ABLAKZAR", "RPREVIEW", "RPRINTCLOSE"})
    rt::registerFunction(n, [&log, n](rt::Args) {
      log.push_back(n);
      return Value();
    });
  cos::ErrorListRun run;
  writeBoth();
  answers = {"I"};
  cos::HIBAIR();
  EXPECT_TRUE(printer->adjusted) << "columns follow the adjusted character width";
  EXPECT_EQ(log, (std::vector<std::string>{"PRNTJELZ", "page 1", "RSEGMENTINIT", "1:Számla", "2:SZ1   ", "3:SZ2   ", "RPAGECLOSE",
                                           "page 2", "RSEGMENTINIT", "1:      ", "RPAGECLOSE", "ABLAKZAR", "RPREVIEW", "RPRINTCLOSE"}));
  EXPECT_FALSE(fs::exists(cos::HIBAFILE()));
}

TEST_F(SourceErrorList, TwoTasksWriteTwoLists) {
  cos::ErrorListRun run;
  lines->goTo(1);
  cos::HIBADOK(Value::number(120.5, 2));
  std::string other, otherBytes;
  auto t = gui::test::startThread([&] {
    cos::ErrorListRun theirs;
    if (!DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0))) return;
    table::workAreas().currentArea()->goTo(2);
    cos::HIBADOK(Value::number(3.333, 3));
    cos::HIBADOK();
    other = cos::HIBAFILE();
    otherBytes = bytesOf(other);
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000));
  cos::HIBADOK();
  const std::string mine = bytesOf(cos::HIBAFILE());
  EXPECT_NE(other, cos::HIBAFILE());
  EXPECT_NE(mine.find("SZ1"), std::string::npos);
  EXPECT_EQ(mine.find("SZ2"), std::string::npos);
  EXPECT_NE(otherBytes.find("SZ2"), std::string::npos);
  EXPECT_EQ(otherBytes.find("SZ1"), std::string::npos);
  EXPECT_FALSE(fs::exists(other)) << "the other task's run ended with its list";
}

TEST_F(SourceErrorList, TheStockRebuildsListAndThisOneStayApart) {
  cos::ErrorListRun run;
  lines->goTo(1);
  stock::HIBADOK(Value::number(2.5, 3));  // the rebuild's: an uncovered quantity
  cos::HIBADOK(Value::number(120.5, 2));  // the report's: an estimated price
  lines->goTo(2);
  cos::HIBADOK(Value::number(3.333, 3));
  stock::HIBADOK();
  cos::HIBADOK();
  const std::string rebuild = rt::cp852ToUtf8(bytesOf(stock::uncoveredListPath()));
  EXPECT_EQ(bytesOf(cos::HIBAFILE()), bytesOf(std::string(VAB_TEST_SOURCE_DIR) + "/stock/lots/cos/source_elarhiba.prn"));
  EXPECT_NE(rebuild.find("Fedezetlen menny."), std::string::npos);
  EXPECT_NE(rebuild.find("2.500 Fedezetlen áru"), std::string::npos);
  EXPECT_EQ(rebuild.find("SZ2"), std::string::npos);
  EXPECT_EQ(rebuild.find("Becsült"), std::string::npos);
  EXPECT_NE(stock::uncoveredListPath(), cos::HIBAFILE());
  // Each one's print question is its own.
  answers = {"N", "N"};
  stock::HIBAIR();
  cos::HIBAIR();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Készlettel nem lefedett eladások történtek !",
                                            "Elszámoló ár nélküli tételek találhatók !|A listát ki akarja nyomtatni ?"}));
  fs::remove(stock::uncoveredListPath());
}

}  // namespace
}  // namespace vab::testing
