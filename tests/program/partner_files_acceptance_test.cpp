// Files that a partner sends, tried as a damaged or hostile file would be, over a data directory
// made as `vab --create-data` makes it, with the real movement import and stock posting: a
// forwarded voucher file and the sent article table are checked whole before anything is
// written. A bad one is refused with a box that names the file and the line, nothing of it is
// posted, it stays for a second try, and no error reaches the error handler (whose box would
// end the program).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/keys/keys.h"
#include "new_data_dir.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/error.h"
#include "platform/rt/strings.h"
#include "stock/movements/movement_import.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class PartnerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-partner-files");
    rt::callFunction("FILESTPH");  // the sites' descriptor, as the start-up makes it
    rt::clock::setFixedLocal(2024, 5, 15, 10);
    // Any error that reaches the handler would have shown its box and ended the program.
    savedErrorBlock_ = rt::setErrorBlock(Value(rt::errorHandlerBlock([this](rt::ErrorInfo& e) {
      handled_.push_back(e.description);
      return Value(false);
    })));
    for (const char* n : {"RMESSAGEBOX", "AGETGEN", "AGETINP", "AGETMEGJR", "ABLAKZAR", "MOZIZ", "FBEMASOL"})
      if (const rt::FunctionInfo* f = rt::findFunction(n)) saved_.push_back(*f);
    // The files wait in the transfer folder already: the copy from the diskette has been made.
    rt::registerFunction("FBEMASOL", [](rt::Args) { return Value(true); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes_.push_back(a[3].stringOr(""));
      return Value("I");
    });
    for (const char* n : {"AGETGEN", "AGETMEGJR", "ABLAKZAR", "MOZIZ"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("AGETINP", [](rt::Args) { return Value(3); });
    testing::seedFields("mozgas", {{{"MOZGKOD", Value(3)}, {"MOZGNEV", Value("Átadás")}, {"MOZGJELL", Value("˝")}}});
    testing::seedFields("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}}, {{"TPSZAM", Value(5)}, {"TPNEV", Value("Raktár")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A")}, {"ANEV", Value("Csavar")}}, {{"ASZAM", Value("B")}, {"ANEV", Value("Anya")}}});
    folder_ = dir_ / "TOVABBIT";
    fs::create_directories(folder_);
    scope_.declare("aGet", Value::array(std::vector<Value>(14)));
    Value get;
    rt::findVar("aGet", get);
    get.asArray()->at(4) = Value(2);
    get.asArray()->at(5) = Value(rt::Date::fromYmd(2024, 5, 15));
    get.asArray()->at(10) = Value(5);
  }
  void TearDown() override {
    for (const auto& f : saved_) rt::registerFunction(f);
    rt::setErrorBlock(savedErrorBlock_);
    testing::leaveDataDir(dir_);
  }

  struct Line {
    std::string article;
    double qty, price;
  };
  // A forwarded voucher file as the issuing site writes it; `widths` of quantity and price.
  fs::path voucherFile(const std::string& name, const std::vector<Line>& lines, int qtyWidth = 10, int priceWidth = 12) {
    const fs::path path = folder_ / (name + ".DBF");
    table::createTable(path.string(), {{"FSZAM", 'N', 6, 0}, {"FMOZGAS", 'N', 2, 0}, {"FKIRAKTAR", 'N', 3, 0}, {"FBERAKTAR", 'N', 3, 0},
                                       {"FDATUM", 'D', 8, 0}, {"FCIKK", 'C', 14, 0}, {"FMENNY", 'N', qtyWidth, 2},
                                       {"FAR", 'N', priceWidth, 2}, {"FBIZSZAM", 'C', 8, 0}, {"FBERAKTART", 'N', 2, 0}});
    const int area = table::workAreas().use({path.string(), "", false, false, {}});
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
    return path;
  }
  // Bytes of a file overwritten at `offset`.
  static void patch(const fs::path& path, std::streamoff offset, std::vector<unsigned char> bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The width of field `pos` of the table behind a public descriptor.
  static int widthOf(const char* desc, int pos) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    return table::workAreas().currentArea()->fieldDef(pos).len;
  }
  // The movement records, and the quantity and value the stock record of warehouse 2 received.
  static size_t movements() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    return table::workAreas().currentArea()->lastRec();
  }
  static std::pair<double, double> received(const char* article) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    if (!wa->seek(db::RAKKULCS(Value(2), Value(article)), false)) return {0, 0};
    return {wa->fieldGet(6).numberOr(0), wa->fieldGet(7).numberOr(0)};
  }
  std::string joinedBoxes() const {
    std::string all;
    for (const auto& b : boxes_) all += b + "\n";
    return all;
  }

  fs::path dir_, folder_;
  rt::PrivateScope scope_;
  std::vector<std::string> boxes_, handled_;
  std::vector<rt::FunctionInfo> saved_;
  Value savedErrorBlock_;
};

TEST_F(PartnerFiles, ADamagedOrHostileVoucherFileIsRefusedWholeAndStays) {
  const int qtyWidth = widthOf("forg", 7), valueWidth = widthOf("raktar", 7);
  const double tooWide = std::pow(10.0, qtyWidth);  // one digit more than the field holds
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::function<void(const fs::path&)> damage;
    const char* where;  // the line the box names
    int qtyWidth = 10, priceWidth = 12;
  };
  const std::vector<Case> cases = {
      {"header length past the file", {{"A", 1, 10}}, [](const fs::path& p) { patch(p, 8, {0xFF, 0x7F}); }, "az állomány"},
      {"record length not the fields'", {{"A", 1, 10}}, [](const fs::path& p) { patch(p, 10, {0x02, 0x00}); }, "az állomány"},
      {"field of length 0", {{"A", 1, 10}}, [](const fs::path& p) { patch(p, 32 + 5 * 32 + 16, {0x00}); }, "az állomány"},
      {"quantity wider than its field", {{"A", 1, 10}, {"B", tooWide, 1}}, {}, "2. sor", qtyWidth + 6},
      {"value wider than the stock's", {{"A", 1, 10}, {"B", 9999999.99, 999999999.99}}, {}, "2. sor", 10, 12},
      {"negative quantity", {{"A", 1, 10}, {"B", -5, 10}}, {}, "2. sor"},
      {"negative price", {{"A", 1, 10}, {"B", 5, -10}}, {}, "2. sor"},
      {"control characters in the code", {{"A", 1, 10}, {"A\r\nB", 1, 10}}, {}, "2. sor"},
      {"a path in the code", {{"A", 1, 10}, {"../../etc", 1, 10}}, {}, "2. sor"},
      {"an article that does not exist", {{"A", 1, 10}, {"NINCS", 1, 10}}, {}, "2. sor"},
  };
  ASSERT_LT(std::pow(10.0, valueWidth), 9999999.99 * 999999999.99) << "the value case must not fit";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    const fs::path file = voucherFile("24000001", c.lines, c.qtyWidth, c.priceWidth);
    if (c.damage) c.damage(file);
    EXPECT_EQ(stock::FORGFELD("24000001.DBF"), stock::FileImport::Failed);
    EXPECT_TRUE(fs::exists(file)) << "the file stays for a second try";
    EXPECT_EQ(movements(), 0u);
    EXPECT_EQ(received("A"), (std::pair<double, double>{0, 0})) << "nothing of the file is posted";
    EXPECT_EQ(received("B"), (std::pair<double, double>{0, 0}));
    ASSERT_EQ(boxes_.size(), 1u) << joinedBoxes();
    EXPECT_NE(boxes_[0].find("24000001.DBF"), std::string::npos) << boxes_[0];
    EXPECT_NE(boxes_[0].find(c.where), std::string::npos) << boxes_[0];
    EXPECT_TRUE(handled_.empty()) << handled_.front();
    handled_.clear();
    table::workAreas().closeAll();
    fs::remove(file);
  }
  // The partner sends it again, mended: it is posted.
  voucherFile("24000001", {{"A", 1, 10}, {"B", 2, 5}});
  EXPECT_EQ(stock::FORGFELD("24000001.DBF"), stock::FileImport::Posted) << joinedBoxes();
  EXPECT_EQ(received("A"), (std::pair<double, double>{1, 10}));
  EXPECT_EQ(received("B"), (std::pair<double, double>{2, 10}));
  EXPECT_TRUE(handled_.empty());
}

TEST_F(PartnerFiles, ADamagedOrHostileArticleTableIsRefusedWholeAndStays) {
  const fs::path file = folder_ / "K_AGTOR.DBF";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, double>> rows;  // code, AAR1
    std::function<void(const fs::path&)> damage;
    const char* where;
    int priceWidth = 0;  // 0: as the article table has it
  };
  const std::vector<Case> cases = {
      {"header length past the file", {{"N-1", 5}}, [](const fs::path& p) { patch(p, 8, {0xFF, 0x7F}); }, "az állomány"},
      {"field of length 0", {{"N-1", 5}}, [](const fs::path& p) { patch(p, 32 + 16, {0x00}); }, "az állomány"},
      {"control characters in the code", {{"N-1", 5}, {"N\r\n2", 5}}, {}, "2. sor"},
      {"a path in the code", {{"N-1", 5}, {"..\\..\\x", 5}}, {}, "2. sor"},
      {"negative price", {{"N-1", 5}, {"N-2", -5}}, {}, "2. sor"},
      {"price wider than its field", {{"N-1", 5}, {"N-2", 1e15}}, {}, "2. sor", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    const db::CatalogueTable* t = db::Catalogue::builtin().table("AGTOR");
    ASSERT_NE(t, nullptr);
    std::vector<table::FieldDef> fields;
    for (const db::CatalogueField& f : t->fields)
      fields.push_back({f.name, f.type, f.name == "AAR1" && c.priceWidth ? c.priceWidth : f.width, f.decimals});
    table::createTable(file.string(), fields);
    {
      const int area = table::workAreas().use({file.string(), "", false, false, {}});
      table::WorkArea* w = table::workAreas().area(area);
      for (const auto& [code, price] : c.rows) {
        ASSERT_TRUE(w->append());
        w->fieldPut(1, Value(code));
        w->fieldPut("AAR1", Value::number(price, 2));
      }
      w->commit();
      table::workAreas().close(area);
    }
    if (c.damage) c.damage(file);
    stock::ATADFELD();
    EXPECT_TRUE(fs::exists(file)) << "the file stays for a second try";
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 2u) << "no article added";
    EXPECT_FALSE(fs::exists(dir_ / "ARVALT.TXT"));
    const std::string all = joinedBoxes();
    EXPECT_NE(all.find("K_AGTOR.DBF: " + std::string(c.where)), std::string::npos) << all;
    EXPECT_TRUE(handled_.empty()) << handled_.front();
    handled_.clear();
    table::workAreas().closeAll();
    fs::remove(file);
  }
}

}  // namespace
}  // namespace vab
