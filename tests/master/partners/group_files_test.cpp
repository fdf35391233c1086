// The group selection files that follow a partner's customer/supplier kind, their rebuild, and
// the shared partner copy in the "PARTNERK" folder (and from there the parent's table).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "db/dict/catalogue.h"
#include "master/partners/group_files.h"
#include "master/partners/partner_fixture.h"
#include "platform/rt/task.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

// A partner table with the kind field, its code field `codeWidth` wide.
void makePartnerTable(const fs::path& path, int codeWidth = 4) {
  for (const auto& t : db::Catalogue::builtin().tables()) {
    if (t.file != "PARTNER") continue;
    std::vector<table::FieldDef> fields;
    for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.name == "PSZAM" ? codeWidth : f.width, f.decimals});
    fields.push_back({"PVEVOSZALL", 'C', 1, 0});
    fs::remove(path);
    table::createTable(path.string(), fields);
  }
}

// A group file's entries: code -> (name, deleted); empty when the file is not there.
using Entries = std::map<long long, std::pair<std::string, bool>>;

class GroupFilesTest : public PartnerTest {
 protected:
  void extraTables() override { makePartnerTable(data_ / "PARTNER.DBF", codeWidth); }
  void SetUp() override {
    PartnerTest::SetUp();
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
  }

  Entries group(const char* kind) {
    Entries out;
    const fs::path file = data_ / (std::string("PARTI") + kind + ".DBF");
    if (!fs::exists(file)) return out;
    auto& areas = table::workAreas();
    const int was = areas.current();
    auto& deleted = rt::currentTask().settings.deleted;
    const bool hid = deleted;
    deleted = false;
    const int a = areas.use({file.string(), std::string("G") + kind, true, true, std::nullopt});
    table::WorkArea& w = *areas.area(a);
    for (w.goTop(); !w.eof(); w.skip())
      out[static_cast<long long>(w.fieldGet("PSZAM").numberOr(0))] = {std::string(rt::rtrim(w.fieldGet("PNEV").stringOr(""))), w.deleted()};
    areas.close(a);
    areas.select(was);
    deleted = hid;
    return out;
  }

  // Partner `code` gets `kind` (and `name`, deleted when asked) and its groups are updated from
  // the kind it had before.
  void change(long long code, const char* kind, const char* name = nullptr, bool remove = false) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea& p = *table::workAreas().currentArea();
    ASSERT_TRUE(p.seek(Value(code), false));
    const Value before = p.fieldGet("PVEVOSZALL");
    const uint32_t rec = p.recNo();
    ASSERT_TRUE(p.rlock());
    p.fieldPut("PVEVOSZALL", Value(kind));
    if (name) p.fieldPut("PNEV", Value(name));
    if (remove) p.deleteRecord();
    p.commit();
    p.unlockAll();
    partners::PARTKIVUPD(before);
    EXPECT_EQ(table::workAreas().currentArea(), &p);
    EXPECT_EQ(p.recNo(), rec);
  }

  int codeWidth = 4;
};

TEST_F(GroupFilesTest, AKindChangeMovesThePartnerBetweenGroups) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Alma Kft.")}, {"PVEVOSZALL", Value(" ")}}});
  const struct {
    const char* kind;
    const char* name;
    bool remove;
    Entries v, s;
  } steps[] = {
      {"V", nullptr, false, {{1, {"Alma Kft.", false}}}, {}},
      {"V", "Körte Bt.", false, {{1, {"Alma Kft.", false}}}, {}},  // same kind: nothing touched
      {"M", nullptr, false, {{1, {"Körte Bt.", false}}}, {{1, {"Körte Bt.", false}}}},
      {"S", nullptr, false, {{1, {"Körte Bt.", true}}}, {{1, {"Körte Bt.", false}}}},
      {"V", nullptr, false, {{1, {"Körte Bt.", false}}}, {{1, {"Körte Bt.", true}}}},
      {"M", nullptr, true, {{1, {"Körte Bt.", true}}}, {{1, {"Körte Bt.", true}}}},  // a deleted partner leaves both
  };
  int n = 0;
  for (const auto& s : steps) {
    change(1, s.kind, s.name, s.remove);
    EXPECT_EQ(group("V"), s.v) << "step " << n;
    EXPECT_EQ(group("S"), s.s) << "step " << n;
    ++n;
  }
}

TEST_F(GroupFilesTest, TheRebuildAddsRefreshesAndWithTheEraseFlagStartsAnew) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Alma")}, {"PVEVOSZALL", Value("V")}},
                   {{"PSZAM", Value(2)}, {"PNEV", Value("Banán")}, {"PVEVOSZALL", Value("M")}},
                   {{"PSZAM", Value(3)}, {"PNEV", Value("Citrom")}, {"PVEVOSZALL", Value("X")}}});
  seedTable("partner", std::vector<FieldValues>{{{"PSZAM", Value(4)}, {"PNEV", Value("Dió")}, {"PVEVOSZALL", Value("V")}}}, true);
  partners::PARTKIVGEN();
  EXPECT_EQ(group("V"), (Entries{{1, {"Alma", false}}, {2, {"Banán", false}}}));
  EXPECT_EQ(group("S"), (Entries{{2, {"Banán", false}}}));
  EXPECT_EQ(group("X"), (Entries{{3, {"Citrom", false}}}));
  // Partner 1 becomes a supplier behind the groups' back: without the erase flag its customer
  // entry stays; with it the groups are made from the partner table alone.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea& p = *table::workAreas().currentArea();
  ASSERT_TRUE(p.seek(Value(1), false));
  ASSERT_TRUE(p.rlock());
  p.fieldPut("PVEVOSZALL", Value("S"));
  p.fieldPut("PNEV", Value("Alma Zrt."));
  p.commit();
  p.unlockAll();
  partners::PARTKIVGEN();
  EXPECT_EQ(group("V"), (Entries{{1, {"Alma", false}}, {2, {"Banán", false}}}));
  EXPECT_EQ(group("S"), (Entries{{1, {"Alma Zrt.", false}}, {2, {"Banán", false}}}));
  partners::PARTKIVGEN(Value(true));
  EXPECT_EQ(group("V"), (Entries{{2, {"Banán", false}}}));
  EXPECT_EQ(group("S"), (Entries{{1, {"Alma Zrt.", false}}, {2, {"Banán", false}}}));
}

class WideCodesTest : public GroupFilesTest {
 protected:
  void extraTables() override {
    codeWidth = 6;
    GroupFilesTest::extraTables();
  }
};

TEST_F(WideCodesTest, ACodeOverFourDigitsIsStoredWhole) {
  seed("partner", {{{"PSZAM", Value(123456)}, {"PNEV", Value("Széles")}, {"PVEVOSZALL", Value(" ")}}});
  change(123456, "V");
  EXPECT_EQ(group("V"), (Entries{{123456, {"Széles", false}}}));
}

TEST_F(GroupFilesTest, TwoWorkstationsAddToOneGroupFile) {
  std::vector<FieldValues> rows;
  for (int i = 1; i <= 40; ++i) rows.push_back({{"PSZAM", Value(i)}, {"PNEV", Value("P" + std::to_string(i))}, {"PVEVOSZALL", Value(" ")}});
  seed("partner", rows);
  change(40, "V");  // the group file exists before the two start
  table::workAreas().closeAll();
  std::vector<pid_t> kids;
  for (int half = 0; half < 2; ++half) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 1 + half; i < 40; i += 2) {
        change(i, "V");
        ok = ok && !::testing::Test::HasFailure();
      }
      table::workAreas().closeAll();
      ::_exit(ok ? 0 : 1);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(group("V").size(), 40u);
}

TEST(SharedCopyDir, FromTheDataDirectoryOrTheTablesFolder) {
  const struct {
    const char* path;
    const char* dataDir;
    const char* dir;
  } cases[] = {
      {"PARTNER.DBF", "/srv/ceg/ADAT", "PARTNERK\\"},
      {"F:\\ADAT\\PARTNER.DBF", "/srv/ceg/ADAT", "F:\\ADAT\\PARTNERK\\"},
      {"PARTNER.DBF", "/srv/ceg/ADAT/partnerk", "..\\"},
      {"F:\\ADAT\\PARTNERK\\PARTNER.DBF", "/srv/ceg/ADAT", "..\\"},
      {"PARTNER.DBF", "/srv/PARTNERKFT/ADAT", "PARTNERK\\"},  // only the folder itself counts
  };
  for (const auto& c : cases) EXPECT_EQ(partners::sharedCopyDir(c.path, c.dataDir), c.dir) << c.path << " " << c.dataDir;
}

class SharedCopyTest : public GroupFilesTest {
 protected:
  void extraTables() override {
    codeWidth = 5;  // room for the codes kept out of the copy
    GroupFilesTest::extraTables();
    fs::create_directories(data_ / "PARTNERK");
    makePartnerTable(data_ / "PARTNERK" / "PARTNER.DBF", codeWidth);
  }

  // The other table's partners: code -> name, deleted ones left out.
  std::map<long long, std::string> copy(const fs::path& file) {
    std::map<long long, std::string> out;
    auto& areas = table::workAreas();
    const int was = areas.current();
    const int a = areas.use({file.string(), "COPY", true, true, std::nullopt});
    table::WorkArea& w = *areas.area(a);
    for (w.goTop(); !w.eof(); w.skip())
      if (!w.deleted()) out[static_cast<long long>(w.fieldGet(1).numberOr(0))] = std::string(rt::rtrim(w.fieldGet(2).stringOr("")));
    areas.close(a);
    areas.select(was);
    return out;
  }

  void update(long long code, int mode, const char* name = nullptr) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea& p = *table::workAreas().currentArea();
    ASSERT_TRUE(p.seek(Value(code), false));
    if (name) {
      ASSERT_TRUE(p.rlock());
      p.fieldPut("PNEV", Value(name));
      p.commit();
      p.unlockAll();
    }
    const uint32_t rec = p.recNo();
    partners::ZAPARTUPDATE(Value(mode));
    EXPECT_EQ(table::workAreas().currentArea(), &p);
    EXPECT_EQ(p.recNo(), rec);
    EXPECT_EQ(table::workAreas().areaOf("PARTNER_K"), 0);
  }
};

TEST_F(SharedCopyTest, NewChangedAndRemovedPartnersReachTheCopy) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Alma")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Banán")}},
                   {{"PSZAM", Value(99000)}, {"PNEV", Value("Belső")}}});
  const fs::path other = data_ / "PARTNERK" / "PARTNER.DBF";
  update(1, 1);
  update(99000, 1);
  update(2, 2, "Banán Kft.");  // changed, but not in the copy: not added
  EXPECT_EQ(copy(other), (std::map<long long, std::string>{{1, "Alma"}}));
  update(1, 2, "Alma Zrt.");
  EXPECT_EQ(copy(other), (std::map<long long, std::string>{{1, "Alma Zrt."}}));
  update(1, 3);
  EXPECT_TRUE(copy(other).empty());
}

TEST_F(SharedCopyTest, FromTheSharedFolderTheCopyIsTheParentsTable) {
  seedTable("partner", std::vector<FieldValues>{{{"PSZAM", Value(7)}, {"PNEV", Value("Szülő")}}});
  table::workAreas().closeAll();
  rt::setTaskDataDir((data_ / "PARTNERK").string());
  seedTable("partner", std::vector<FieldValues>{{{"PSZAM", Value(8)}, {"PNEV", Value("Gyerek")}}});
  update(8, 1);
  table::workAreas().closeAll();
  rt::setTaskDataDir(data_.string());
  EXPECT_EQ(copy(data_ / "PARTNER.DBF"), (std::map<long long, std::string>{{7, "Szülő"}, {8, "Gyerek"}}));
}

}  // namespace
}  // namespace vab::testing
