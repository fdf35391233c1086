// The stock export, the marks on unused articles, the same-barcode list, the master-data
// hand-over and the movement number conversion as the clerk meets them in the "Adatcsere" menu,
// over a data directory made by `vab --create-data`: "Készlet XML állományba" writes RAKTAR.XML
// that xmllint accepts; "Nem használt áruk jelölése" marks what no document of this or the last
// two years names and names the article whose name fills its field; "Azonos vonalkódú áruk"
// shows the pairs in the real picker; "Törzsadatok átadása a társrendszernek" fills the sibling's
// MSATAD; "Egyéb forgalom sorszám átalakítás" refuses the date field it finds there.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

extern char** environ;

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

// xmllint's verdict on a file: 0 well formed, -1 when xmllint is not installed.
int xmllint(const std::string& file) {
  pid_t pid = 0;
  std::string prog = "xmllint", opt = "--noout", f = file;
  char* argv[] = {prog.data(), opt.data(), f.data(), nullptr};
  if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

class StockXmlArchiveAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-stock-xml", 2026, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    auto article = [](const char* code, const char* name, double barcode) {
      return testing::FieldValues{{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AVONALKOD", Value(barcode, 0)}};
    };
    testing::seedFields("agtor", {article("CSAVAR", "Csavar M6", 5990000000017),
                                  article("ANYA", "Anya M6 <horganyzott> & társa", 5990000000017),
                                  article("ALATET", "Alátét", 599123456789),
                                  article("ALATET2", "Alátét rugós", 599123456789),
                                  article("REGI", "Régi cikk", 0),
                                  article("TAVALYI", "Tavalyi cikk", 0),
                                  article("HOSSZU", std::string(40, 'H').c_str(), 0)});
    auto stock = [](int warehouse, const char* code, double q, double v) {
      return testing::FieldValues{{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(code)}, {"RNYITOKM", Value(q, 3)},
                                  {"RNYITOKE", Value(v, 2)}};
    };
    testing::seedFields("raktar", {stock(1, "CSAVAR", 100, 1500), stock(15, "ALATET2", 7, 70), stock(1, "REGI", 0, 50),
                                   stock(2, "ANYA", -3, -45)});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value("S0001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("CSAVAR")}}});
    testing::seedFields("forg", {{{"FSZAM", Value(1)}, {"FCIKK", Value("ANYA")}, {"FDATUM", Value(rt::Date::fromYmd(2026, 2, 1))}}});
    // Last year's archive names one more article; the one before that has no archive.
    fs::create_directories(dir_ / "A2025");
    testing::addCatalogueTables(dir_ / "A2025", {"SZLATET"});
    {
      table::OpenSpec spec;
      spec.file = (dir_ / "A2025" / "SZLATET.DBF").string();
      const int n = table::workAreas().use(spec, 0);
      ASSERT_NE(n, 0);
      table::WorkArea* w = table::workAreas().area(n);
      ASSERT_TRUE(w->append());
      w->fieldPut("SZAMLSZM", Value("S9001"));
      w->fieldPut("CIKKSZAM", Value("TAVALYI"));
      w->commit();
      table::workAreas().close(n);
    }
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    desk_.open();
  }

  // The names of the articles by code.
  std::map<std::string, std::string> names() {
    std::map<std::string, std::string> out;
    for (const std::string& r : testing::readBack(dir_, "AGTOR", "ASZAM,ANEV")) {
      const size_t bar = r.find('|');
      out[std::string(rt::alltrim(r.substr(0, bar)))] = std::string(rt::alltrim(r.substr(bar + 1)));
    }
    return out;
  }
};

TEST_F(StockXmlArchiveAcceptance, StockToXml) {
  FunctionThreadRef t = desk_.fromMenu("Készlet XML állományba");
  ASSERT_TRUE(t);
  answer(t, nullptr, "A készlet a RAKTAR.XML állományba került: 3 tétel.", "O");
  leave(t);
  const std::string xml = testing::fileBytes(dir_ / "RAKTAR.XML");
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RAKTAR>\r\n")) << xml;
  EXPECT_NE(xml.find("<TETEL><RAKSZAM>1</RAKSZAM><RASZAM>CSAVAR</RASZAM><RKESZLME>100.000</RKESZLME>"
                     "<RKESZLERT>1500.00</RKESZLERT></TETEL>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<RASZAM>ANYA</RASZAM><RKESZLME>-3.000</RKESZLME>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("REGI"), std::string::npos) << xml;  // no quantity, whatever its value
  const int lint = xmllint((dir_ / "RAKTAR.XML").string());
  if (lint >= 0) {
    EXPECT_EQ(lint, 0);
  }
}

TEST_F(StockXmlArchiveAcceptance, UnusedArticlesMarked) {
  FunctionThreadRef t = desk_.fromMenu("Nem használt áruk jelölése");
  ASSERT_TRUE(t);
  answer(t, nullptr, "HOSSZU " + std::string(40, 'H'), "O");
  leave(t);
  const std::map<std::string, std::string> want{
      {"CSAVAR", "Csavar M6"},         {"ANYA", "Anya M6 <horganyzott> & társa"}, {"ALATET", "~Alátét"},
      {"ALATET2", "~Alátét rugós"},    {"REGI", "~Régi cikk"},                    {"TAVALYI", "Tavalyi cikk"},
      {"HOSSZU", std::string(40, 'H')}};
  EXPECT_EQ(names(), want);
  for (const auto& e : fs::directory_iterator(dir_ / "WORK"))
    EXPECT_FALSE(rt::upper(e.path().filename().string()).starts_with("CARCH")) << e.path();
}

TEST_F(StockXmlArchiveAcceptance, SameBarcodeList) {
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = listFromMenu("Azonos vonalkódú áruk", "Azonos vonalkódú áruk", list, grid);
  ASSERT_TRUE(t && grid) << onTop(t);
  gui::Browse& b = grid->browse();
  std::vector<std::string> rows;
  for (int r = 1; r <= 4; ++r) rows.push_back(std::string(rt::alltrim(b.cellText(r, 1))) + "|" + std::string(rt::alltrim(b.cellText(r, 4))));
  EXPECT_EQ(rows, (std::vector<std::string>{"ALATET|0", "ALATET2|7", "CSAVAR|0", "ANYA|0"})) << allTexts(*list);
  leave(t);
}

TEST_F(StockXmlArchiveAcceptance, MasterDataToTheSibling) {
  fs::create_directories(dir_ / "KVAB");
  testing::addCatalogueTables(dir_ / "KVAB", {"SZALLFEJ"});
  fs::create_directories(dir_ / "MSATAD");
  FunctionThreadRef t = desk_.fromMenu("Törzsadatok átadása a társrendszernek");
  ASSERT_TRUE(t);
  // The demo firm keeps no barcode table: said, and the others still go.
  answer(t, nullptr, "Az EAN állomány nincs meg", "O");
  answer(t, nullptr, "A törzsadatok átadása kész", "O");
  leave(t);
  for (const char* f : {"AGTOR.DBF", "RAKTAR.DBF", "PARTNER.DBF"}) EXPECT_TRUE(fs::exists(dir_ / "MSATAD" / f)) << f;
  EXPECT_EQ(testing::readBack(dir_ / "MSATAD", "RAKTAR", "RASZAM").size(), 4u);
}

TEST_F(StockXmlArchiveAcceptance, MovementNumberConversionRefusesADate) {
  FunctionThreadRef t = desk_.fromMenu("Egyéb forgalom sorszám átalakítás");
  ASSERT_TRUE(t);
  answer(t, nullptr, "FROGZDAT", "O");
  leave(t);
  EXPECT_EQ(testing::readBack(dir_, "FORG", "FSZAM"), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace vab
