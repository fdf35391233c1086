// The branch's transfer to the head office as the clerk meets it, over two data directories made
// by `vab --create-data`: a branch of site 3 holding invoices with lines (one deleted) and
// partners, and a head office whose data directory "FELADCEL.TXT" names. "Adattovábbítás a
// központba" from the menu, "Részleges adattovábbítás" in its real choice box, the tables copied
// with their "… állomány másolása" lines, "Hálózaton keresztül" in the real send menu: the
// archive 03VABDBF.7Z lands in the head office's directory, "A másolás sikeres volt !" is shown,
// the branch's copy is gone and the transfer log holds one record with the ranges sent.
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

class BranchExportAcceptance : public testing::BranchDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-branch-export", 2026, 3, 14);
    newBranchAndOffice("vab-accept-head-office");
    openData();
    seedBranch();
    site(3);
    recordCopyLines();
    desk_.open();
  }
  void restore() override { fs::remove_all(office_); }
};

TEST_F(BranchExportAcceptance, PartialTransferOverTheNetworkFolder) {
  FunctionThreadRef t = desk_.fromMenu("Adattovábbítás a központba");
  ASSERT_TRUE(t);
  auto modes = top(t, "Adattovábbítás a központba");
  ASSERT_TRUE(modes) << onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(allTexts(*modes), "Részleges adattovábbítás")) << allTexts(*modes);
  gui::test::sendKey(*t, key::Enter);  // the first entry, preselected

  auto send = top(t, "Adatok továbbítása", modes);
  ASSERT_TRUE(send) << onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(allTexts(*send), "Hálózaton keresztül")) << allTexts(*send);
  gui::test::sendKey(*t, 'H');
  answer(t, send, "A másolás sikeres volt !", "O");
  leave(t);

  EXPECT_NE(std::find(written_.begin(), written_.end(), "Számla fejléc adatok állomány másolása"), written_.end())
      << ::testing::PrintToString(written_);
  const fs::path archive = office_ / "03VABDBF.7Z";
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(dir_ / "TOVABBIT" / "03VABDBF.7Z"));
  os::UnpackRequest req;
  req.archivePath = archive.string();
  const auto got = os::unpackArchive(req);
  ASSERT_TRUE(got.ok) << got.message;
  std::vector<std::string> names;
  for (const auto& f : got.files) names.push_back(rt::upper(f.name));
  EXPECT_NE(std::find(names.begin(), names.end(), "SZLAFEJ.DBF"), names.end()) << ::testing::PrintToString(names);
  EXPECT_EQ(records(fs::path(got.stagingDir) / "SZLATET.DBF", "TETSZ"), (std::vector<std::string>{"1", "*2", "1"}));
  os::removeFolder(got.stagingDir);

  const fs::path log = dir_ / "MUSZAK.DBF";
  EXPECT_EQ(records(log, "MSORSZ"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(records(log, "MSZLAIG"), (std::vector<std::string>{"S0302"}));
  EXPECT_EQ(records(log, "MPARTIG"), (std::vector<std::string>{"32"}));
  EXPECT_EQ(records(log, "MTOVJEL"), (std::vector<std::string>{"1"}));
}

// Esc pressed while the invoices are copied: the transfer stops after that table, before the
// lines; no archive is made or sent and the log gets no record.
TEST_F(BranchExportAcceptance, EscDuringTheCopyStopsTheTransfer) {
  escWhile_ = "Számla fejléc adatok állomány másolása";
  FunctionThreadRef t = desk_.fromMenu("Adattovábbítás a központba");
  ASSERT_TRUE(t);
  auto modes = top(t, "Adattovábbítás a központba");
  ASSERT_TRUE(modes) << onTop(t);
  gui::test::sendKey(*t, key::Enter);  // "Részleges adattovábbítás"
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << "the transfer ends by itself: " << onTop(t);

  EXPECT_NE(std::find(written_.begin(), written_.end(), escWhile_), written_.end()) << ::testing::PrintToString(written_);
  EXPECT_EQ(written_.back(), escWhile_) << "no table copied after the Esc: " << ::testing::PrintToString(written_);
  EXPECT_TRUE(fs::exists(dir_ / "TOVABBIT" / "SZLAFEJ.DBF"));
  EXPECT_FALSE(fs::exists(dir_ / "TOVABBIT" / "SZLATET.DBF"));
  EXPECT_FALSE(fs::exists(dir_ / "TOVABBIT" / "03VABDBF.7Z"));
  EXPECT_FALSE(fs::exists(office_ / "03VABDBF.7Z"));
  EXPECT_EQ(records(dir_ / "MUSZAK.DBF", "MSORSZ"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vab
