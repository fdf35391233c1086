// A branch's data on its way to the head office and into its tables, over two data directories
// made by `vab --create-data`: branch 3, whose "FELADCEL.TXT" names the head office's data
// directory, and the head office. "Adattovábbítás a központba" at the branch sends its invoices,
// lines (one deleted) and partners over the network folder; "Adat összemásolás" at the head
// office merges them. A new invoice at the branch and a second partial transfer carry only it
// and the end records of the first, and the head office's second merge adds only the new
// invoice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/os/archive.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class BranchTransferAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-branch-transfer", 2026, 3, 14);
    office_ = testing::freshDir("vab-accept-transfer-office");
    ASSERT_EQ(testing::runVab({"--create-data", office_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "3"}), 0);
    branch_ = dir_;
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(31)}, {"PNEV", Value("Fiók Vevő Kft")}},
                                    {{"PSZAM", Value(32)}, {"PNEV", Value("Második Bt")}}});
    testing::seedFields("szlafej", {invoice("S0301", 31), invoice("S0302", 32)});
    testing::seedFields("szlatet", {line("S0301", 1), line("S0301", 2), line("S0302", 1)});
    // The second line of the first invoice is deleted: it travels with its mark.
    const Value lines = rt::publics::get("szlatet");
    ASSERT_TRUE(DBSELECT(lines, Value(true)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet("TETSZ").numberOr(0) == 2) w->deleteRecord();
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_CLOSE);
    table::workAreas().closeAll();
    std::ofstream(dir_ / "FELADCEL.TXT", std::ios::binary) << office_.string() << "/\r\n";
    site(3);
    desk_.open();
  }
  void restore() override {
    fs::remove_all(office_);
    dir_ = branch_;  // removed by the desk's end
  }

  static testing::FieldValues invoice(const char* no, int customer) {
    return {{"SZAMLSZAM", Value(no)}, {"SZAMLDAT", Value(rt::Date::fromYmd(2026, 3, 2))}, {"VEVOKOD", Value(customer)},
            {"KTELEPKOD", Value(3)}};
  }
  static testing::FieldValues line(const char* no, int item) {
    return {{"SZAMLSZM", Value(no)}, {"TETSZ", Value(item)}, {"ELMENNY", Value::number(1, 2)}};
  }
  static void site(int n) {
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(n));
    rt::publics::set("TelepSzam", Value(n));
  }

  // The desk of the other station: its data directory opened as the start-up opens it.
  void moveTo(const fs::path& data, int siteNumber) {
    desk_.close();
    table::workAreas().closeAll();
    dir_ = data;
    openData();
    site(siteNumber);
    desk_.open();
  }

  // "Adattovábbítás a központba", "Részleges adattovábbítás", "Hálózaton keresztül".
  void partialTransfer() {
    FunctionThreadRef t = desk_.fromMenu("Adattovábbítás a központba");
    ASSERT_TRUE(t);
    auto modes = top(t, "Adattovábbítás a központba");
    ASSERT_TRUE(modes) << onTop(t);
    ASSERT_TRUE(testing::hasSqueezed(allTexts(*modes), "Részleges adattovábbítás")) << allTexts(*modes);
    gui::test::sendKey(*t, key::Enter);
    auto send = top(t, "Adatok továbbítása", modes);
    ASSERT_TRUE(send) << onTop(t);
    gui::test::sendKey(*t, 'H');
    answer(t, send, "A másolás sikeres volt !", "O");
    leave(t);
    EXPECT_FALSE(t->running()) << onTop(t);
    table::workAreas().closeAll();
  }

  // "Adat összemásolás" for branch 3 from the data directory; the boxes it shows on the way.
  std::vector<std::string> mergeBranchThree() {
    std::vector<std::string> said;
    FunctionThreadRef t = desk_.fromMenu("Adat összemásolás");
    if (!t) {
      ADD_FAILURE() << "no thread";
      return said;
    }
    auto form = top(t, "Adat összemásolás");
    if (!form) {
      ADD_FAILURE() << onTop(t);
      return said;
    }
    for (const std::string& text : {std::string("3"), std::string("H")}) {
      std::shared_ptr<entry::TdcXget> e;
      if (!gui::test::pumpUntil([&] { return (e = focused(*form)) && gui::test::readsInput(*t->task()); }, 30000)) {
        ADD_FAILURE() << onTop(t);
        return said;
      }
      gui::test::sendKeys(e, text);
      gui::test::sendKey(e, text == "H" ? key::PgDn : key::Enter);
    }
    for (int i = 0; i < 4 && t->running(); ++i) {
      std::shared_ptr<gui::Window> box;
      gui::test::pumpUntil([&] {
        box = t->running() && t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
        return !t->running() || (box && box != form && gui::test::readsInput(*t->task()));
      }, 60000);
      if (!t->running() || !box) break;
      said.push_back(allTexts(*box));
      gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != box; }, 20000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 60000)) << onTop(t);
    table::workAreas().closeAll();
    return said;
  }

  // Every record of a table file: the field's value trimmed, "*" before a deleted one.
  static std::vector<std::string> records(const fs::path& file, const char* field) {
    std::vector<std::string> out;
    table::OpenSpec spec;
    spec.file = file.string();
    spec.alias = "PEEK";
    spec.readOnly = true;
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(n);
    for (uint32_t r = 1; w && r <= w->lastRec(); ++r) {
      w->goTo(r);
      const Value v = w->fieldGet(field);
      const std::string text = v.isString() ? std::string(rt::alltrim(v.asString())) : rt::fixedText(v.numberOr(0), 0);
      out.push_back((w->deleted() ? "*" : "") + text);
    }
    table::workAreas().close(n);
    return out;
  }
  std::vector<std::string> office(const char* file, const char* field) { return records(office_ / (std::string(file) + ".DBF"), field); }

  // The invoice numbers the archive waiting at the head office carries.
  std::vector<std::string> sentInvoices() {
    os::UnpackRequest req;
    req.archivePath = (office_ / "03VABDBF.7Z").string();
    const auto got = os::unpackArchive(req);
    EXPECT_TRUE(got.ok) << got.message;
    std::vector<std::string> out{"no SZLAFEJ"};
    for (const auto& f : got.files)
      if (rt::upper(f.name) == "SZLAFEJ.DBF") out = records(f.path, "SZAMLSZAM");
    os::removeFolder(got.stagingDir);
    return out;
  }

  fs::path office_, branch_;
};

TEST_F(BranchTransferAcceptance, TwoTransfersFromTheBranchMergedAtTheHeadOffice) {
  partialTransfer();
  EXPECT_EQ(sentInvoices(), (std::vector<std::string>{"S0301", "S0302"}));

  // The head office keeps its cash book and the receipt log of its merges.
  testing::addCatalogueTables(office_, {"PTARFEJ", "PTARTET", "KSZAMBAN", "MFOGAD"});
  moveTo(office_, 1);
  EXPECT_EQ(mergeBranchThree(), std::vector<std::string>{});
  EXPECT_EQ(office("SZLAFEJ", "SZAMLSZAM"), (std::vector<std::string>{"S0301", "S0302"}));
  EXPECT_EQ(office("SZLATET", "SZAMLSZM"), (std::vector<std::string>{"S0301", "*S0301", "S0302"}));
  EXPECT_EQ(office("PARTNER", "PNEV"), (std::vector<std::string>{"Fiók Vevő Kft", "Második Bt"}));
  EXPECT_EQ(office("MFOGAD", "MSZLATOL"), (std::vector<std::string>{"S0301"}));

  // A new invoice at the branch; the second partial transfer starts at the end of the first.
  moveTo(branch_, 3);
  testing::seedFields("szlafej", {invoice("S0303", 31)});
  testing::seedFields("szlatet", {line("S0303", 1)});
  table::workAreas().closeAll();
  partialTransfer();
  EXPECT_EQ(sentInvoices(), (std::vector<std::string>{"S0302", "S0303"})) << "only the new invoice and the end record";
  EXPECT_EQ(records(branch_ / "MUSZAK.DBF", "MSZLAIG"), (std::vector<std::string>{"S0302", "S0303"}));

  moveTo(office_, 1);
  EXPECT_EQ(mergeBranchThree(), std::vector<std::string>{});
  EXPECT_EQ(office("SZLAFEJ", "SZAMLSZAM"), (std::vector<std::string>{"S0301", "S0302", "S0303"}));
  EXPECT_EQ(office("SZLATET", "SZAMLSZM"), (std::vector<std::string>{"S0301", "*S0301", "S0302", "S0303"}));
  EXPECT_EQ(office("PARTNER", "PNEV"), (std::vector<std::string>{"Fiók Vevő Kft", "Második Bt"}));
  EXPECT_EQ(office("MFOGAD", "MSZLATOL"), (std::vector<std::string>{"S0301", "S0302"}));
  EXPECT_EQ(office("MFOGAD", "MSZLAIG"), (std::vector<std::string>{"S0302", "S0303"}));
}

}  // namespace
}  // namespace vab
