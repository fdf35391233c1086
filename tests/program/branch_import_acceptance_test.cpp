// The head office's "Adat összemásolás" as the clerk meets it, over a data directory made by
// `vab --create-data`: branch 03's archive "03VABDBF.7Z" lies in the data directory (made here
// from the branch's tables: two invoices, one of them deleted, with their lines, and movement
// 1234). The real dialog takes "3" as the branch and "H" as the source; python3-dbf, an outside
// tool, then finds the invoices with their deletion marks and the movement as 301234 in the
// central tables. The same archive again appends nothing and leaves the tables byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "exchange/branch/import.h"
#include "exchange/branch/import_frame.h"
#include "exchange/branch/stopped_merge.h"
#include "platform/gui/testdriver.h"
#include "platform/os/archive.h"
#include "platform/os/process_runner.h"
#include "platform/rt/memvar.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "app/start/startup.h"
#include "other_workstation.h"
#include "program/desk_test.h"
#include "program/branch_desk_test.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;
using Row = std::vector<std::pair<const char*, Value>>;

class BranchImportAcceptance : public testing::BranchDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-branch-import", 2024, 3, 4);
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    openData();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("TelepSzam", Value(1));
    branchArchive();
    desk_.open();
  }

  // A table of the branch in its folder, with the central layout.
  void branchTable(const fs::path& folder, const std::string& file, const std::vector<Row>& recs,
                   std::initializer_list<uint32_t> deleted = {}) {
    std::vector<table::FieldDef> fields;
    for (const auto& f : db::Catalogue::builtin().table(file)->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    const std::string path = (folder / (file + ".DBF")).string();
    table::createTable(path, fields);
    table::OpenSpec os;
    os.file = path;
    os.alias = "BRANCH";
    os.shared = false;
    const int n = table::workAreas().use(os);
    ASSERT_GT(n, 0);
    table::WorkArea& a = *table::workAreas().area(n);
    for (const auto& r : recs) {
      ASSERT_TRUE(a.append());
      for (const auto& [f, v] : r) a.fieldPut(f, v);
    }
    for (uint32_t r : deleted) {
      a.goTo(r);
      a.deleteRecord();
    }
    a.commit();
    table::workAreas().close(n);
  }

  void branchArchive() {
    const fs::path folder = branchFolder("03");
    std::vector<os::PackItem> items;
    for (const auto& e : fs::directory_iterator(folder)) items.push_back({e.path().string(), "tovabbit/" + e.path().filename().string()});
    const auto r = os::pack7z((dir_ / "03VABDBF.7Z").string(), items);
    ASSERT_TRUE(r.ok) << r.message;
    fs::remove_all(folder);
  }

  // The tables of branch `id` in a folder of their own: two invoices, the second deleted, with
  // their lines (`extraLines` more on the first), and movement 1234.
  fs::path branchFolder(const std::string& id, int extraLines = 0, bool movements = true) {
    const fs::path folder = dir_ / ("branch-out-" + id);
    fs::create_directories(folder);
    const Value site(std::stoi(id));
    branchTable(folder, "SZLAFEJ",
                {{{"SZAMLSZAM", Value(id + "00000001")}, {"VEVOKOD", Value(12)}, {"LKESZ", Value(1)}, {"KTELEPKOD", site}},
                 {{"SZAMLSZAM", Value(id + "00000002")}, {"VEVOKOD", Value(13)}, {"LKESZ", Value(1)}, {"KTELEPKOD", site}}},
                {2});
    std::vector<Row> lines{{{"SZAMLSZM", Value(id + "00000001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-1")}},
                           {{"SZAMLSZM", Value(id + "00000002")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("B-1")}}};
    for (int i = 0; i < extraLines; ++i)
      lines.insert(lines.begin() + 1 + i, Row{{"SZAMLSZM", Value(id + "00000001")}, {"TETSZ", Value(2 + i)}, {"CIKKSZAM", Value("A-2")}});
    branchTable(folder, "SZLATET", lines, {static_cast<uint32_t>(lines.size())});
    if (movements) branchTable(folder, "FORG", {{{"FSZAM", Value(1234)}, {"FCIKK", Value("A-1")}, {"FBIZSZAM", Value("A0012")}}});
    return folder;
  }

  // The folder packed as a branch packs it with Debian's arj: "TOVABBIT/NAME" entries, stored,
  // in volumes of `volumeSize` ("10K"; empty: one volume). The volumes' file names.
  std::vector<std::string> packArj(const fs::path& folder, const fs::path& archive, const std::string& volumeSize) {
    const fs::path src = folder.parent_path() / (folder.filename().string() + "-arj");
    fs::create_directories(src / "TOVABBIT");
    std::vector<std::string> argv{os::findProgram("arj"), "a", "-+", "-y", "-e1", "-m0"};
    if (!volumeSize.empty()) argv.push_back("-v" + volumeSize);
    argv.push_back(archive.string());
    argv.push_back(src.string() + "/");
    for (const auto& e : fs::directory_iterator(folder)) {
      fs::copy_file(e.path(), src / "TOVABBIT" / e.path().filename());
      argv.push_back("TOVABBIT/" + e.path().filename().string());
    }
    EXPECT_TRUE(os::runAndWait(argv).ok());
    fs::remove_all(src);
    fs::remove_all(folder);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(archive.parent_path()))
      if (e.path().stem() == archive.stem()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // "Adat összemásolás" of branch 03's archive in a station of its own that dies in the lines,
  // after the first document's lines; whether it died there.
  bool diesInTheLines() {
    int lines = 0;
    return testing::diesAtWrite([&lines](const std::string& section, int64_t) { return section == "SZLATET" && ++lines == 2; },
                                [] { branch::DATAIMPORT(Value(), Value(), Value("03")); });
  }

  std::string centralBytes() {
    return testing::fileBytes(dir_ / "SZLAFEJ.DBF") + testing::fileBytes(dir_ / "SZLATET.DBF") + testing::fileBytes(dir_ / "FORG.DBF");
  }

  // The central records as python3-dbf reads them: "*" before a deleted one.
  std::vector<std::string> outside(const std::string& file, const std::string& fields) {
    const char* script = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
with open(sys.argv[3], 'w') as out:
    for r in t:
        vals = [str(r[f.lower()]).strip() for f in sys.argv[2].split(',')]
        out.write(('*' if dbf.is_deleted(r) else '') + '|'.join(vals) + '\n')
t.close()
)PY";
    const std::string out = (dir_ / "read.txt").string();
    EXPECT_EQ(table::testing::runPython((dir_ / "read.py").string(), script, {(dir_ / (file + ".DBF")).string(), fields, out}), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

TEST_F(BranchImportAcceptance, BranchThreeFromTheDataDirectoryMergedOnceWithItsDeletionMarks) {
  EXPECT_EQ(importFromMenu("3", "H"), std::vector<std::string>{});
  EXPECT_EQ(outside("SZLAFEJ", "SZAMLSZAM,VEVOKOD"), (std::vector<std::string>{"0300000001|12", "*0300000002|13"}));
  EXPECT_EQ(outside("SZLATET", "SZAMLSZM,CIKKSZAM"), (std::vector<std::string>{"0300000001|A-1", "*0300000002|B-1"}));
  EXPECT_EQ(outside("FORG", "FSZAM,FBIZSZAM"), (std::vector<std::string>{"301234|/0012"}));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_FALSE(e.path().filename().string().starts_with(".fogad")) << "the staging folder is removed";

  const std::string before = centralBytes();
  EXPECT_EQ(importFromMenu("3", "H"), std::vector<std::string>{});
  EXPECT_TRUE(before == centralBytes()) << "the same archive again: nothing appended, nothing changed";
}

// An archive that reaches outside its folder, one with a cut table, and the archive of a branch
// whose lines another station holds locked: each said with what it names, the central tables
// byte for byte as they were, nothing written beside the data directory.
TEST_F(BranchImportAcceptance, RefusedArchivesAndAnotherStationsLockWriteNothing) {
  const std::string before = centralBytes();
  const fs::path good = dir_ / "03VABDBF.7Z";
  fs::rename(good, dir_ / "good.7z");
  const fs::path folder = dir_ / "hostile";
  fs::create_directories(folder);
  branchTable(folder, "SZLAFEJ", {{{"SZAMLSZAM", Value("0300000009")}}});
  branchTable(folder, "SZLATET", {{{"SZAMLSZM", Value("0300000009")}}});
  {
    SCOPED_TRACE("an entry reaching outside");
    ASSERT_TRUE(os::pack7z(good.string(), {{(folder / "SZLAFEJ.DBF").string(), "tovabbit/../SZLAFEJ.DBF"}}).ok);
    const auto said = importFromMenu("3", "H");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(testing::hasSqueezed(said[0], "nem bontható ki")) << said[0];
    EXPECT_TRUE(before == centralBytes());
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "SZLAFEJ.DBF"));
  }
  {
    SCOPED_TRACE("a cut table");
    fs::resize_file(folder / "SZLATET.DBF", fs::file_size(folder / "SZLATET.DBF") - 40);
    std::vector<os::PackItem> items;
    for (const auto& e : fs::directory_iterator(folder)) items.push_back({e.path().string(), "tovabbit/" + e.path().filename().string()});
    ASSERT_TRUE(os::pack7z(good.string(), items).ok);
    const auto said = importFromMenu("3", "H");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(testing::hasSqueezed(said[0], "SZLATET.DBF, 1. rekord")) << said[0];
    EXPECT_TRUE(before == centralBytes());
  }
  {
    SCOPED_TRACE("another station's lock");
    fs::rename(dir_ / "good.7z", good);
    testing::OtherWorkstation other(dir_ / "SZLATET.DBF", testing::OtherWorkstation::Holds::File);
    ASSERT_TRUE(other.took());
    const auto said = importFromMenu("3", "H");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(testing::hasSqueezed(said[0], "SZLATET.DBF")) << said[0];
    EXPECT_TRUE(before == centralBytes());
  }
  EXPECT_EQ(importFromMenu("3", "H"), std::vector<std::string>{}) << "once the station lets go";
  EXPECT_EQ(outside("FORG", "FSZAM"), (std::vector<std::string>{"301234"}));
}


// A branch whose archive is not at the source: said with the archive's name, the dialog read
// again; Esc there ends the import with nothing written.
TEST_F(BranchImportAcceptance, ABranchWithoutAnArchiveIsSaidAndTheDialogReadAgain) {
  const std::string before = centralBytes();
  FunctionThreadRef t = desk_.fromMenu("Adat összemásolás");
  ASSERT_TRUE(t);
  auto form = top(t, "Adat összemásolás");
  ASSERT_TRUE(form) << onTop(t);
  for (const std::string& text : {std::string("4"), std::string("H")}) {
    std::shared_ptr<entry::TdcXget> e;
    ASSERT_TRUE(gui::test::pumpUntil([&] { return (e = focused(*form)) && gui::test::readsInput(*t->task()); }, 30000)) << onTop(t);
    gui::test::sendKeys(e, text);
    gui::test::sendKey(e, text == "H" ? key::PgDn : key::Enter);
  }
  auto box = nextReading(t, form);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(testing::allTexts(*box), "A megadott kirendeltség adata nem található !")) << testing::allTexts(*box);
  EXPECT_TRUE(testing::hasSqueezed(testing::allTexts(*box), "04VABDBF.ARJ")) << testing::allTexts(*box);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != box && gui::test::readsInput(*t->task()); }, 20000));
  EXPECT_TRUE(testing::hasSqueezed(testing::allTexts(*gui::Window::topWindowOf(*t->task())), "A kirendeltség azonosítója"));
  gui::test::sendKey(*t, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  table::workAreas().closeAll();
  EXPECT_TRUE(before == centralBytes());
}

// A head-office station switched off in the middle of the merge: the next "Adat összemásolás"
// finishes what it began, and the archive it then merges again appends nothing.
TEST_F(BranchImportAcceptance, AMergeKilledPartWayIsFinishedByTheNextRun) {
  table::workAreas().closeAll();
  ASSERT_TRUE(diesInTheLines()) << "the station stopped in the lines";
  EXPECT_EQ(outside("SZLATET", "CIKKSZAM"), (std::vector<std::string>{"A-1"}));
  EXPECT_EQ(outside("FORG", "FSZAM"), std::vector<std::string>{});

  EXPECT_EQ(importFromMenu("3", "H"), std::vector<std::string>{});
  EXPECT_EQ(outside("SZLAFEJ", "SZAMLSZAM"), (std::vector<std::string>{"0300000001", "*0300000002"}));
  EXPECT_EQ(outside("SZLATET", "CIKKSZAM"), (std::vector<std::string>{"A-1", "*B-1"}));
  EXPECT_EQ(outside("FORG", "FSZAM"), (std::vector<std::string>{"301234"}));
  EXPECT_EQ(branch::import_detail::journalCount(), 0);
}

// A branch that packs with arj sends "03VABDBF.ARJ" in volumes (.A01 …): the head office reads
// the set whole, as it reads the 7z archive.
TEST_F(BranchImportAcceptance, AnArjVolumeSetIsMergedLikeTheSevenZipArchive) {
  if (os::findProgram("arj").empty()) GTEST_SKIP() << "no arj program on this machine";
  fs::remove(dir_ / "03VABDBF.7Z");
  const auto volumes = packArj(branchFolder("03", 60), dir_ / "03VABDBF.ARJ", "10K");
  ASSERT_GE(volumes.size(), 2u) << "the fixture spans volumes";
  EXPECT_EQ(volumes.front(), "03VABDBF.A01");
  EXPECT_EQ(volumes.back(), "03VABDBF.ARJ");
  EXPECT_EQ(importFromMenu("3", "H"), std::vector<std::string>{});
  EXPECT_EQ(outside("SZLAFEJ", "SZAMLSZAM"), (std::vector<std::string>{"0300000001", "*0300000002"}));
  const auto lines = outside("SZLATET", "SZAMLSZM,TETSZ");
  ASSERT_EQ(lines.size(), 62u);
  EXPECT_EQ(lines[60], "0300000001|61") << "the lines in the last volumes came too";
  EXPECT_EQ(lines[61], "*0300000002|1");
  EXPECT_EQ(outside("FORG", "FSZAM,FBIZSZAM"), (std::vector<std::string>{"301234|/0012"}));
}

// "Kirendeltségek adatainak összemásolása" takes the waiting archives of branches 01 to 10 in
// turn: 01 as an arj volume set and 10 as 7z are merged and erased (the set with every volume);
// 02, whose lines were cut on the way, is said with file and record and waits for the clerk; 11
// is never looked for.
TEST_F(BranchImportAcceptance, WaitingArchivesAreMergedAndErasedOrSaidAndKept) {
  if (os::findProgram("arj").empty()) GTEST_SKIP() << "no arj program on this machine";
  fs::remove(dir_ / "03VABDBF.7Z");
  ASSERT_GE(packArj(branchFolder("01", 60), dir_ / "01VABDBF.ARJ", "10K").size(), 2u);
  auto sevenZip = [&](const std::string& id, bool cut) {
    const fs::path folder = branchFolder(id, 0, id == "01" || id == "02");
    if (cut) fs::resize_file(folder / "SZLATET.DBF", fs::file_size(folder / "SZLATET.DBF") - 40);
    std::vector<os::PackItem> items;
    for (const auto& e : fs::directory_iterator(folder)) items.push_back({e.path().string(), "tovabbit/" + e.path().filename().string()});
    ASSERT_TRUE(os::pack7z((dir_ / (id + "VABDBF.7Z")).string(), items).ok);
    fs::remove_all(folder);
  };
  sevenZip("02", true);
  sevenZip("10", false);
  sevenZip("11", false);

  FunctionThreadRef t = desk_.fromMenu("Kirendeltségek adatainak összemásolása");
  ASSERT_TRUE(t);
  const auto said = boxesUntilTheEnd(t, nullptr);
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
  EXPECT_TRUE(testing::hasSqueezed(said[0], "SZLATET.DBF, 2. rekord")) << said[0];

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    if (name.find("VABDBF.") != std::string::npos) left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"02VABDBF.7Z", "11VABDBF.7Z"}));
  EXPECT_EQ(outside("SZLAFEJ", "SZAMLSZAM"), (std::vector<std::string>{"0100000001", "*0100000002", "1000000001", "*1000000002"}));
  EXPECT_EQ(outside("SZLATET", "SZAMLSZM").size(), 62u + 2u);
  EXPECT_EQ(outside("FORG", "FSZAM"), (std::vector<std::string>{"101234"}));
}

// A station switched off in the middle of the merge: the program's next start, on any station,
// finishes it before anyone works on the tables.
TEST_F(BranchImportAcceptance, AMergeKilledPartWayIsFinishedByTheProgramsStart) {
  table::workAreas().closeAll();
  ASSERT_TRUE(diesInTheLines()) << "the station stopped in the lines";
  ASSERT_EQ(branch::import_detail::journalCount(), 1);
  finishStoppedDocuments();
  EXPECT_EQ(branch::import_detail::journalCount(), 0);
  EXPECT_EQ(outside("SZLAFEJ", "SZAMLSZAM"), (std::vector<std::string>{"0300000001", "*0300000002"}));
  EXPECT_EQ(outside("SZLATET", "CIKKSZAM"), (std::vector<std::string>{"A-1", "*B-1"}));
  EXPECT_EQ(outside("FORG", "FSZAM"), (std::vector<std::string>{"301234"}));
}

}  // namespace
}  // namespace vab
