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

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/task.h"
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

class BranchExportAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-branch-export", 2026, 3, 14);
    office_ = testing::freshDir("vab-accept-head-office");
    ASSERT_EQ(testing::runVab({"--create-data", office_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "3"}), 0);
    openData();
    auto invoice = [](const char* no, int customer) {
      return testing::FieldValues{{"SZAMLSZAM", Value(no)}, {"SZAMLDAT", Value(rt::Date::fromYmd(2026, 3, 2))},
                                  {"VEVOKOD", Value(customer)}, {"KTELEPKOD", Value(3)}};
    };
    testing::seedFields("partner", {{{"PSZAM", Value(31)}, {"PNEV", Value("Fiók Vevő Kft")}},
                                    {{"PSZAM", Value(32)}, {"PNEV", Value("Második Bt")}}});
    testing::seedFields("szlafej", {invoice("S0301", 31), invoice("S0302", 32)});
    auto line = [](const char* no, int item) {
      return testing::FieldValues{{"SZAMLSZM", Value(no)}, {"TETSZ", Value(item)}, {"ELMENNY", Value::number(1, 2)}};
    };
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
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(3));
    rt::publics::set("TelepSzam", Value(3));
    // The copy window's lines, as the window writer puts them there.
    const rt::FunctionInfo* writer = rt::findFunction("ABLAKIR");
    ASSERT_TRUE(writer);
    standIn("ABLAKIR", [this, fn = writer->fn](rt::Args a) {
      written_.push_back(a[3].stringOr(""));
      const Value shown = fn(a);
      // The clerk's Esc while a table is copied, as the keyboard gives it.
      if (!escWhile_.empty() && written_.back() == escWhile_) gui::postKey(rt::currentTask(), key::Esc);
      return shown;
    });
    desk_.open();
  }
  void restore() override { fs::remove_all(office_); }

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

  fs::path office_;
  std::vector<std::string> written_;
  std::string escWhile_;  // the copy line during which Esc is pressed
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
