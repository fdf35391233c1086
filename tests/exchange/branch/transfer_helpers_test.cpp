// The transfer logs, the archive names and folders, the send menu with its copies and the
// warehouse list of the head office.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "branch_fixture.h"
#include "exchange/branch/send.h"
#include "exchange/branch/transfer_archive.h"
#include "exchange/branch/transfer_log.h"
#include "platform/os/archive.h"
#include "platform/table/python_reader.h"
#include "util/environment.h"

namespace vab::testing {

namespace fs = std::filesystem;
using rt::Value;

class TransferHelpers : public BranchTest {
 protected:
  void SetUp() override {
    BranchTest::SetUp();
    branch::send_detail::reset();
  }
  void TearDown() override {
    branch::send_detail::reset();
    BranchTest::TearDown();
  }

  std::vector<std::string> fieldNames(const std::string& file) {
    table::OpenSpec spec = openSpec(root_ + "/" + file);
    const int n = table::workAreas().use(spec, 0);
    std::vector<std::string> out;
    for (const auto& f : table::workAreas().area(n)->structure()) out.push_back(f.name);
    table::workAreas().close(n);
    return out;
  }
};

TEST_F(TransferHelpers, OlderTransferLogsAreBroughtUpToTheirFields) {
  std::vector<table::FieldDef> twelve{{"MSORSZ", 'N', 6, 0}, {"MSZLATOL", 'C', 10, 0}, {"MSZLAIG", 'C', 10, 0}};
  for (int i = 4; i <= 12; ++i) twelve.push_back({"F" + std::to_string(i), 'N', 6, 0});
  auto with = [&](std::vector<table::FieldDef> extra) {
    auto f = twelve;
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
  };
  struct Case {
    const char* what;
    std::vector<table::FieldDef> fields;
    bool cash;
    std::vector<std::string> tail;  // the names after field 12
  };
  const std::vector<Case> cases = {
      {"12 fields, cash vouchers kept", twelve, true, {"MDATUM", "MPENZTOL", "MPENZIG"}},
      {"12 fields, no cash vouchers", twelve, false, {"MDATUM"}},
      {"13 fields, cash vouchers kept", with({{"MDATUM", 'D', 8, 0}}), true, {"MDATUM", "MPENZTOL", "MPENZIG"}},
      {"13 fields, no cash vouchers", with({{"MDATUM", 'D', 8, 0}}), false, {"MDATUM"}},
      {"15 fields stay", with({{"MDATUM", 'D', 8, 0}, {"MPENZTOL", 'N', 10, 0}, {"MPENZIG", 'N', 10, 0}}), true,
       {"MDATUM", "MPENZTOL", "MPENZIG"}},
      {"16 fields stay", with({{"MDATUM", 'D', 8, 0}, {"MPENZTOL", 'N', 8, 0}, {"MPENZIG", 'N', 8, 0}, {"MSRTOL", 'N', 6, 0}}),
       true, {"MDATUM", "MPENZTOL", "MPENZIG", "MSRTOL"}},
      {"17 fields stay", with({{"MDATUM", 'D', 8, 0}, {"MPENZTOL", 'N', 8, 0}, {"MPENZIG", 'N', 8, 0}, {"MSRTOL", 'N', 6, 0},
                               {"MSRIG", 'N', 6, 0}}),
       false, {"MDATUM", "MPENZTOL", "MPENZIG", "MSRTOL", "MSRIG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(root_)) fs::remove(e.path());
    if (c.cash) makeTable("PTARFEJ", "ptarfej", {{"PTSZAM", 'N', 8, 0}}, {});
    makeTable("MUSZAK", "muszak", c.fields, {"MSORSZ"}, {{Value(7), Value("S0000012")}});
    branch::FILESMUSZ();
    branch::FILESMUSZ();  // a second run changes nothing more
    const auto names = fieldNames("MUSZAK.DBF");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 12, names.end()), c.tail);
    EXPECT_EQ(records(root_ + "/MUSZAK.DBF", 2), (std::vector<std::string>{"S0000012"}));
    EXPECT_EQ(table::workAreas().areaOf("MUSZAK"), 0);  // left closed
    // An outside reader takes the converted file: its fields and the old data.
    const std::string out = root_ + "/py.out";
    ASSERT_EQ(table::testing::runPython(root_ + "/read.py", R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
with open(sys.argv[2], 'w') as o:
    r = t[0]
    o.write(','.join(t.field_names[12:]).upper() + '|' + str(r[1]).strip() + '|' + str(len(t)))
)PY", {root_ + "/MUSZAK.DBF", out}), 0);
    std::ifstream in(out);
    std::string got;
    std::getline(in, got);
    std::string tail;
    for (const auto& n : c.tail) tail += (tail.empty() ? "" : ",") + n;
    EXPECT_EQ(got.substr(0, got.find('|')), tail);
    EXPECT_EQ(got.substr(got.find('|') + 1), "S0000012|1");
  }
  const TableDesc log(rt::publics::get("muszak"));
  EXPECT_EQ(log.file(), "MUSZAK");
  EXPECT_EQ(log.title(), "Továbbítás");
  const rt::Array& titles = *log.array().at(2).asArray();
  ASSERT_EQ(titles.size(), 15u);
  EXPECT_EQ(titles.at(2).asString(), "Értékesít.;Számlától");
  EXPECT_EQ(titles.at(13).asString(), "Továbbítás;dátuma");
  EXPECT_EQ(log.array().at(3).asArray(), log.array().at(2).asArray());  // the headings are the titles
  EXPECT_EQ(log.index(1).key, "MSORSZ");

  const TableDesc received(branch::FILESGGAM());
  EXPECT_EQ(received.file(), "MFOGAD");
  EXPECT_EQ(received.title(), "Fogadott adatok");
  EXPECT_EQ(received.array().at(2).asArray()->at(12).asString(), "Kir.;kód");
}

TEST_F(TransferHelpers, BranchIdsAndArchiveNames) {
  struct Case {
    const char* typed;
    const char* id;
    bool valid;
  } cases[] = {{"3 ", "03", true}, {" 3", "03", true}, {"", "00", true}, {"12", "12", true},
               {"123", "123", false}, {"0a", "0a", false}, {"..", "..", false}, {"-1", "-1", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(branch::typedBranchId(c.typed), c.id) << c.typed;
    EXPECT_EQ(branch::validBranchId(branch::typedBranchId(c.typed)), c.valid) << c.typed;
  }
  EXPECT_EQ(branch::archiveName("03"), "03VABDBF.7Z");
  EXPECT_EQ(branch::archiveName("03", false), "03VABDBF.ARJ");

  write("in/03vabdbf.7z", "7z");
  EXPECT_EQ(fs::path(branch::findBranchArchive(root_ + "/in", "03")).filename(), "03vabdbf.7z");
  write("in/03VabDbf.Arj", "arj");  // the ARJ one is looked for first
  EXPECT_EQ(fs::path(branch::findBranchArchive(root_ + "/in", "03")).filename(), "03VabDbf.Arj");
  EXPECT_EQ(branch::findBranchArchive(root_ + "/in", "04"), "");
  EXPECT_EQ(branch::findBranchArchive(root_ + "/in", "../in/03"), "");
}

TEST_F(TransferHelpers, TheForwardingFolderTravelsWholeAndComesBackIntoStaging) {
  write("tovabbit/03SZLAFEJ.DBF", "headers");
  write("tovabbit/03SZLAFEJ.dbt", "memos");
  write("tovabbit/PARTNER.DBF", "partners");
  write("tovabbit/notes.txt", "not a table");
  const std::string folder = branch::forwardFolderPath();
  EXPECT_EQ(branch::forwardTables(folder), (std::vector<std::string>{"03SZLAFEJ.DBF", "03SZLAFEJ.dbt", "PARTNER.DBF"}));
  const std::string archive = folder + "/03VABDBF.7Z";
  ASSERT_TRUE(branch::packForwardFolder(folder, archive).ok);
  EXPECT_EQ(os::archiveEntryNames(archive),
            (std::vector<std::string>{"tovabbit/03SZLAFEJ.DBF", "tovabbit/03SZLAFEJ.dbt", "tovabbit/PARTNER.DBF"}));

  auto got = branch::unpackTransferArchive(archive, [](const std::string& n) { return n != "PARTNER.DBF"; });
  EXPECT_FALSE(got.ok);  // one name the head office does not take refuses the archive
  EXPECT_NE(got.message.find("PARTNER.DBF"), std::string::npos) << got.message;
  got = branch::unpackTransferArchive(archive);
  ASSERT_TRUE(got.ok) << got.message;
  ASSERT_EQ(got.files.size(), 3u);
  std::ifstream in(got.stagingDir + "/03SZLAFEJ.dbt");
  std::string memo;
  in >> memo;
  EXPECT_EQ(memo, "memos");
  os::removeFolder(got.stagingDir);

  branch::eraseForwardTables(folder);
  EXPECT_TRUE(branch::forwardTables(folder).empty());
  EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
  EXPECT_TRUE(fs::exists(archive));  // the archive is no table
}

TEST_F(TransferHelpers, VerifiedCopyLeavesNoFileWhenItFails) {
  write("a.bin", std::string(100000, 'x'));
  std::string why;
  ASSERT_TRUE(branch::copyVerified(root_ + "/a.bin", root_ + "/b.bin", &why)) << why;
  EXPECT_EQ(fs::file_size(root_ + "/b.bin"), 100000u);
  fs::create_directory(root_ + "/taken");  // the target's name is a folder: the rename fails
  EXPECT_FALSE(branch::copyVerified(root_ + "/a.bin", root_ + "/taken", &why));
  EXPECT_FALSE(branch::copyVerified(root_ + "/missing.bin", root_ + "/c.bin", &why));
  EXPECT_FALSE(fs::exists(root_ + "/c.bin"));
  for (const auto& e : fs::directory_iterator(root_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(TransferHelpers, SendMenuCopiesVerifiesAndErasesOnlyAfterAGoodCopy) {
  const std::string stick = root_ + "/../" + fs::path(root_).filename().string() + "_stick";
  const std::string net = root_ + "/kozpont";
  struct Case {
    const char* what;
    bool feladcel;
    bool removable;
    bool mailModule;
    int choice;
    bool companionFails;
    bool readOnly;
    std::vector<std::string> answers;  // the copy-error question's answers
    bool result;
    bool mail;
    std::string where;  // where the copy lands
    const char* message;
  };
  const std::vector<Case> cases = {
      {"network folder", true, false, false, 3, false, false, {}, true, false, "net", "A másolás sikeres volt !"},
      {"network without FELADCEL.TXT", false, false, false, 3, false, false, {}, false, false, "", "A másolás cél területe nem található !"},
      {"removable stick", false, true, false, 4, false, false, {}, true, false, "stick", "A másolás sikeres volt !"},
      {"left with Esc", true, false, false, 0, false, false, {}, false, false, "", nullptr},
      {"companion fails", true, false, false, 3, true, false, {"N"}, false, false, "", "SZALLKOD.TXT"},
      {"read-only target", true, false, false, 3, false, true, {"N"}, false, false, "", "03VABDBF.7Z"},
      {"internet", true, true, true, 4, false, false, {}, true, true, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    menus.clear();
    fs::remove_all(net);
    fs::remove_all(stick);
    fs::remove(root_ + "/FELADCEL.TXT");
    fs::remove_all(root_ + "/SZALLKOD.TXT");
    fs::create_directories(net);
    fs::create_directories(stick);
    write("TOVABBIT/03VABDBF.7Z", "archive bytes");
    write("SZALLKOD.TXT", "codes");
    if (c.feladcel) write("FELADCEL.TXT", "  " + net + "/ \r\n");
    if (c.companionFails) fs::create_directory(net + "/SZALLKOD.TXT");
    if (c.readOnly) {
      fs::permissions(net, fs::perms::owner_read | fs::perms::owner_exec);
      if (::geteuid() == 0) write("FELADCEL.TXT", "/proc/");  // root writes anywhere but there
    }
    rt::clearDriveRoots();
    if (c.removable) {
      rt::setDriveRoot('E', stick);
      rt::setDriveRemovable('E', true);
    }
    if (c.mailModule) rt::registerFunction("KMAILKULD", [](rt::Args) { return Value(true); });
    else rt::unregisterFunction("KMAILKULD");
    menuAnswers = {c.choice};
    boxAnswers = std::deque<std::string>(c.answers.begin(), c.answers.end());
    bool mail = false;
    EXPECT_EQ(branch::FMASOL("03VABDBF.7Z", "TOVABBIT\\", Value(), mail), c.result);
    EXPECT_EQ(mail, c.mail);
    ASSERT_EQ(menus.size(), 1u);
    const ShownMenu& m = menus[0];
    EXPECT_EQ(m.title, "Adatok továbbítása");
    EXPECT_EQ(m.entries[0], "Az \"A:\" lemezegységre");
    EXPECT_EQ(m.entries[2], "Hálózaton keresztül");
    std::vector<std::string> wantTail;
    if (c.mailModule) wantTail.push_back("Interneten keresztül");
    if (c.removable) wantTail.push_back("\"E:\" USB meghajtóra");
    EXPECT_EQ(std::vector<std::string>(m.entries.begin() + 3, m.entries.end()), wantTail);
    if (c.removable && !c.mailModule) { EXPECT_EQ(m.helps[3], "Adatok kimásolása \"E:\" USB meghajtóra"); }
    if (c.message) { EXPECT_TRUE(shown(c.message)) << (boxes.empty() ? "" : boxes.back().text); }
    const bool sent = !c.where.empty();
    EXPECT_EQ(fs::exists(root_ + "/TOVABBIT/03VABDBF.7Z"), !sent || c.mail);
    if (sent) {
      const std::string dir = c.where == "net" ? net : stick;
      std::ifstream in(dir + "/03VABDBF.7Z");
      std::string copied;
      std::getline(in, copied);
      EXPECT_EQ(copied, "archive bytes");
      EXPECT_TRUE(fs::exists(dir + "/SZALLKOD.TXT"));
    }
    if (c.companionFails || c.readOnly) {
      EXPECT_TRUE(shown("Megkísérli mégegyszer ?"));
      EXPECT_TRUE(shown("A másolás nem volt eredményes, ismételje meg !"));
    }
    fs::permissions(net, fs::perms::owner_all);
  }
  fs::remove_all(stick);
}

TEST_F(TransferHelpers, SendTriesAgainWhenTheClerkSaysSo) {
  const std::string net = root_ + "/kozpont";
  fs::create_directories(net + "/SZALLKOD.TXT");  // the companion's place is taken at first
  write("FELADCEL.TXT", net + "/");
  write("TOVABBIT/03VABDBF.7Z", "archive bytes");
  write("SZALLKOD.TXT", "codes");
  int asked = 0;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back({a[2].stringOr(""), a[3].stringOr("")});
    if (a[3].stringOr("").find("Megkísérli") == std::string::npos) return Value("I");
    ++asked;
    fs::remove(net + "/SZALLKOD.TXT");  // the clerk clears the place and answers yes
    return Value("I");
  });
  menuAnswers = {3};
  bool mail = false;
  EXPECT_TRUE(branch::FMASOL("03VABDBF.7Z", "TOVABBIT\\", Value(), mail));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shown("A másolás sikeres volt !"));
  EXPECT_TRUE(fs::is_regular_file(net + "/SZALLKOD.TXT"));
  EXPECT_TRUE(fs::is_regular_file(net + "/03VABDBF.7Z"));
  EXPECT_FALSE(fs::exists(root_ + "/TOVABBIT/03VABDBF.7Z"));
}

TEST_F(TransferHelpers, SendWithTheMailSwitchAsksNothing) {
  rt::registerFunction("KMAILKULD", [](rt::Args) { return Value(true); });
  rt::registerFunction("LSUD", [](rt::Args) { return Value(true); });
  bool mail = false;
  EXPECT_TRUE(branch::FMASOL("03VABDBF.7Z", "TOVABBIT\\", Value(), mail));
  EXPECT_TRUE(mail);
  EXPECT_TRUE(menus.empty());
}

TEST_F(TransferHelpers, RemovableDrivesAreTheMappedOnesMarkedOrMountedAsSuch) {
  const std::string plain = root_ + "/d", card = root_ + "/f";
  fs::create_directories(plain);
  fs::create_directories(card);
  rt::setDriveRoot('D', plain);
  rt::setDriveRoot('F', card);
  rt::setDriveRemovable('F', true);
  const Value drives = VANUSBDRIVE();
  std::vector<std::string> letters;
  for (const Value& d : drives.asArray()->items) letters.push_back(d.stringOr(""));
  EXPECT_EQ(letters, (std::vector<std::string>{"F"}));
  rt::clearDriveRoots();
  EXPECT_FALSE(rt::driveMarkedRemovable('F'));
}

TEST_F(TransferHelpers, WarehousesTheHeadOfficeTakesOver) {
  struct Case {
    const char* what;
    bool razun;
    const char* list;  // KPRAKKOD.TXT, nullptr: none
    std::vector<int> taken;
  };
  const std::vector<Case> cases = {
      {"switched installation of site 3", true, "7", {1, 2, 4, 5, 6, 7, 8, 9}},
      {"list file", false, "2\r\n0\r\nx\r\n 5 \n", {2, 5}},
      {"no list", false, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    branch::send_detail::reset();
    fs::remove(root_ + "/KPRAKKOD.TXT");
    if (c.list) write("KPRAKKOD.TXT", c.list);
    rt::publics::set("nTphKod", Value(3));
    rt::registerFunction("LRAZUN", [r = c.razun](rt::Args) { return Value(r); });
    std::vector<int> taken;
    for (int w = 0; w <= 11; ++w)
      if (branch::RAKKELL(w)) taken.push_back(w);
    EXPECT_EQ(taken, c.taken);
  }
  // An empty list is looked for again: a file placed meanwhile counts at the next call.
  write("KPRAKKOD.TXT", "4\n");
  EXPECT_TRUE(branch::RAKKELL(4));
}

}  // namespace vab::testing
