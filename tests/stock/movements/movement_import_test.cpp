// The import of forwarded movement files: every year's files, oldest first; a voucher posted
// once; receipts with their stock increase; the century of short voucher numbers; malformed
// records skipped; and the sent article master merged, with its changes listed.
#include <fstream>
#include <optional>

#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_import.h"
#include "platform/rt/safe_write.h"
#include "platform/table/python_reader.h"

namespace vab::testing {
namespace {

class MovementImport : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    // The changed-price list where the switch puts it.
    rt::registerFunction("ARVALTFILE", [](rt::Args) { return Value("ARVALT.TXT"); });
    folder_ = data_ / "TOVABBIT";
    std::filesystem::create_directories(folder_);
    scope_.declare("aGet", Value::array(std::vector<Value>(14)));
    Value get = util::varValue("aGet");
    get.asArray()->at(4) = Value(2);
    get.asArray()->at(5) = Value(rt::Date::fromYmd(2024, 5, 15));
    get.asArray()->at(10) = Value(5);
    if (const rt::FunctionInfo* f = rt::findFunction("FBEMASOL")) savedCopy_ = *f;
    // The files wait in the transfer folder already: the copy from the diskette has been made.
    rt::registerFunction("FBEMASOL", [this](rt::Args a) {
      copyAsked_.push_back(a[1]);
      return Value(true);
    });
  }
  void TearDown() override {
    if (savedCopy_) rt::registerFunction(*savedCopy_);
    else rt::unregisterFunction("FBEMASOL");
    MovementTest::TearDown();
  }
  std::optional<rt::FunctionInfo> savedCopy_;
  std::vector<Value> copyAsked_;
  struct Line {
    const char* article;
    double qty, price;
  };
  // A forwarded voucher file as the issuing site writes it, its voucher numbers `width` wide.
  void voucherFile(const std::string& name, const std::vector<Line>& lines, int width = 8) {
    const std::string path = (folder_ / (name + ".DBF")).string();
    table::createTable(path, {{"FSZAM", 'N', 6, 0}, {"FMOZGAS", 'N', 2, 0}, {"FKIRAKTAR", 'N', 3, 0}, {"FBERAKTAR", 'N', 3, 0},
                              {"FDATUM", 'D', 8, 0}, {"FCIKK", 'C', 14, 0}, {"FMENNY", 'N', 10, 2}, {"FAR", 'N', 12, 2},
                              {"FBIZSZAM", 'C', width, 0}, {"FBERAKTART", 'N', 2, 0}});
    const int area = table::workAreas().use({path, "", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    int n = 0;
    for (const Line& l : lines) {
      EXPECT_TRUE(w->append());
      w->fieldPut(1, Value(++n));
      w->fieldPut(6, Value(l.article));
      w->fieldPut(7, Value::number(l.qty, 2));
      w->fieldPut(8, Value::number(l.price, 2));
      w->fieldPut(9, Value(name));
    }
    w->commit();
    table::workAreas().close(area);
  }
  std::vector<std::string> vouchers() {
    std::vector<std::string> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) r.push_back(std::string(rt::rtrim(wa->fieldGet(9).stringOr(""))));
    return r;
  }
  rt::PrivateScope scope_;
  std::filesystem::path folder_;
};

TEST_F(MovementImport, EveryYearsFilesOldestFirst) {
  for (const char* n : {"24000001", "99000005", "05000002", "K_AGTOR", "XX000001"}) voucherFile(n, {});
  EXPECT_EQ(stock::waitingFiles(folder_.string()), (std::vector<std::string>{"99000005.DBF", "05000002.DBF", "24000001.DBF"}));
}

TEST_F(MovementImport, AVoucherIsPostedOnce) {
  voucherFile("24000001", {{"A-100", 10, 100}, {"", 0, 0}, {"B-200", 1, 5}});
  int skipped = 0;
  EXPECT_EQ(stock::FORGFELD("24000001.DBF", &skipped), stock::FileImport::Posted);
  EXPECT_EQ(skipped, 1) << "the line without an article";
  EXPECT_EQ(vouchers(), (std::vector<std::string>{"2024000001", "2024000001"}));
  EXPECT_DOUBLE_EQ(balance(2, "A-100").qty, 10);
  EXPECT_DOUBLE_EQ(balance(2, "A-100").value, 1000);
  EXPECT_EQ(postings[0], (Posting{2, "A-100", 10, 100, "+", "u"}));
  // The same voucher again: refused with its message, nothing posted.
  EXPECT_EQ(stock::FORGFELD("24000001.DBF"), stock::FileImport::AlreadyPosted);
  EXPECT_EQ(boxes.back(), "Feldolgozott bizonylat !|A feldolgozás nem ismételhető !");
  EXPECT_EQ(vouchers().size(), 2u);
  // A voucher of 1999 gets its century.
  voucherFile("99000005", {{"A-100", 1, 100}});
  EXPECT_EQ(stock::FORGFELD("99000005.DBF"), stock::FileImport::Posted);
  EXPECT_EQ(vouchers().back(), "1999000005");
}

// A voucher file of 2012 as another program writes it (python3-dbf, code page 852): its lines
// posted as receipts, the line without an article skipped and counted, the century found.
TEST_F(MovementImport, AFileOf2012WrittenByAnotherProgram) {
  const char* script = R"PY(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'FSZAM N(6,0); FMOZGAS N(2,0); FKIRAKTAR N(3,0); FBERAKTAR N(3,0); FDATUM D; FCIKK C(14); '
              'FMENNY N(10,2); FAR N(12,2); FBIZSZAM C(8); FBERAKTART N(2,0)', codepage='cp852', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append((1, 2, 1, 0, datetime.date(2012, 5, 2), 'A-100', 10, 100, '12000007', 5))
t.append((2, 2, 1, 0, datetime.date(2012, 5, 2), '', 3, 7, '12000007', 5))
t.append((3, 2, 1, 0, datetime.date(2012, 5, 2), 'B-200', 2.5, 4.2, '12000007', 5))
t.close()
)PY";
  ASSERT_EQ(table::testing::runPython((data_ / "write.py").string(), script, {(folder_ / "12000007.dbf").string()}), 0);
  int skipped = 0;
  EXPECT_EQ(stock::FORGFELD("12000007.DBF", &skipped), stock::FileImport::Posted) << (boxes.empty() ? "" : boxes.back());
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(vouchers(), (std::vector<std::string>{"2012000007", "2012000007"}));
  EXPECT_DOUBLE_EQ(balance(2, "A-100").qty, 10);
  EXPECT_DOUBLE_EQ(balance(2, "A-100").value, 1000);
  EXPECT_DOUBLE_EQ(balance(2, "B-200").qty, 2.5);
  EXPECT_DOUBLE_EQ(balance(2, "B-200").value, 10.5);
}

TEST_F(MovementImport, AFailedLineTakesTheFileBack) {
  voucherFile("24000003", {{"A-100", 2, 10}, {"B-200", 3, 10}});
  refuseAt = 2;
  EXPECT_EQ(stock::FORGFELD("24000003.DBF"), stock::FileImport::Failed);
  EXPECT_DOUBLE_EQ(balance(2, "A-100").qty, 0);
  EXPECT_TRUE(vouchers().empty());
  refuseAt = 0;
  EXPECT_EQ(stock::FORGFELD("24000003.DBF"), stock::FileImport::Posted) << "it can be taken again";
}

TEST_F(MovementImport, TheRunLeavesWhatWasNotPostedAndMergesArticles) {
  voucherFile("24000001", {{"A-100", 1, 10}});
  voucherFile("23000009", {{"A-100", 1, 10}});
  seed("forg", {{{"FSZAM", Value(1)}, {"FBIZSZAM", Value("2023000009")}}});
  makeCatalogueTable("AGTOR", (folder_ / "K_AGTOR.DBF").string());
  {
    const int area = table::workAreas().use({(folder_ / "K_AGTOR.DBF").string(), "", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    for (const char* code : {"A-100", "N-900"}) {
      ASSERT_TRUE(w->append());
      w->fieldPut(1, Value(code));
      w->fieldPut("AAR1", Value::number(99));
    }
    w->commit();
    table::workAreas().close(area);
  }
  marker("ARUPDATE.TXT");
  typing = {{3, {}}};
  answers = {"", "", "I", ""};  // already posted, what stayed, the articles: yes
  stock::ATADFELD();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "24000001.DBF"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "23000009.DBF")) << "already posted: it stays, named";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "K_AGTOR.DBF"));
  std::string joined;
  for (const auto& b : boxes) joined += b + "\n";
  EXPECT_NE(joined.find("23000009.DBF"), std::string::npos) << joined;
  ASSERT_EQ(copyAsked_.size(), 1u);
  EXPECT_TRUE(copyAsked_[0].logicalOr(false)) << "the copy brings the article master along";
  std::ifstream changed(data_ / "ARVALT.TXT");
  std::string list((std::istreambuf_iterator<char>(changed)), std::istreambuf_iterator<char>());
  EXPECT_EQ(list, "N-900\r\nA-100\r\n");
}

// A copy that did not arrive ends the run before anything is posted: the waiting file stays.
TEST_F(MovementImport, NothingIsPostedWhenTheCopyFails) {
  voucherFile("24000001", {{"A-100", 1, 10}});
  rt::registerFunction("FBEMASOL", [](rt::Args) { return Value(false); });
  typing = {{3, {}}};
  stock::ATADFELD();
  EXPECT_TRUE(std::filesystem::exists(folder_ / "24000001.DBF"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 0u);
}

// The changed-price list is appended to: a link planted in its place (a clerk's start-up
// script) is refused and named, and what it points to gets none of the partner's codes.
TEST_F(MovementImport, APlantedLinkAtTheChangedPriceListIsRefused) {
  const std::filesystem::path target = data_.parent_path() / (data_.filename().string() + "-bashrc");
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, data_ / "ARVALT.TXT");
  voucherFile("24000001", {{"A-100", 1, 10}});
  makeCatalogueTable("AGTOR", (folder_ / "K_AGTOR.DBF").string());
  {
    const int area = table::workAreas().use({(folder_ / "K_AGTOR.DBF").string(), "", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    ASSERT_TRUE(w->append());
    w->fieldPut(1, Value("touch P.txt #"));
    w->commit();
    table::workAreas().close(area);
  }
  marker("ARUPDATE.TXT");
  typing = {{3, {}}};
  answers = {"I"};  // the articles: yes
  stock::ATADFELD();
  std::ifstream in(target);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(data_ / "ARVALT.TXT"));
  std::string joined;
  for (const auto& b : boxes) joined += b + "\n";
  EXPECT_NE(joined.find(rt::linkRefusedText((data_ / "ARVALT.TXT").string())), std::string::npos) << joined;
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace vab::testing
