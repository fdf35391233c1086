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

#include "platform/os/archive.h"
#include "program/branch_desk_test.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class BranchTransferAcceptance : public testing::BranchDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-branch-transfer", 2026, 3, 14);
    newBranchAndOffice("vab-accept-transfer-office");
    branch_ = dir_;
    openData();
    seedBranch();
    site(3);
    desk_.open();
  }
  void restore() override {
    fs::remove_all(office_);
    dir_ = branch_;  // removed by the desk's end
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

  fs::path branch_;
};

TEST_F(BranchTransferAcceptance, TwoTransfersFromTheBranchMergedAtTheHeadOffice) {
  partialTransfer();
  EXPECT_EQ(sentInvoices(), (std::vector<std::string>{"S0301", "S0302"}));

  // The head office keeps its cash book and the receipt log of its merges.
  testing::addCatalogueTables(office_, {"PTARFEJ", "PTARTET", "KSZAMBAN", "MFOGAD"});
  moveTo(office_, 1);
  EXPECT_EQ(importFromMenu("3", "H"), std::vector<std::string>{});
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
  EXPECT_EQ(importFromMenu("3", "H"), std::vector<std::string>{});
  EXPECT_EQ(office("SZLAFEJ", "SZAMLSZAM"), (std::vector<std::string>{"S0301", "S0302", "S0303"}));
  EXPECT_EQ(office("SZLATET", "SZAMLSZM"), (std::vector<std::string>{"S0301", "*S0301", "S0302", "S0303"}));
  EXPECT_EQ(office("PARTNER", "PNEV"), (std::vector<std::string>{"Fiók Vevő Kft", "Második Bt"}));
  EXPECT_EQ(office("MFOGAD", "MSZLATOL"), (std::vector<std::string>{"S0301", "S0302"}));
  EXPECT_EQ(office("MFOGAD", "MSZLAIG"), (std::vector<std::string>{"S0302", "S0303"}));
}

}  // namespace
}  // namespace vab
