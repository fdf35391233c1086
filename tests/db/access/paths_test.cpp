#include <cstdlib>

#include "access_fixture.h"
#include "platform/rt/thread_object.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace tb = table;

class PathsTest : public AccessTest {
 protected:
  void touch(const std::string& rel) {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(path(rel)) << "x";
  }
};

TEST_F(PathsTest, WithoutPathListOnlyTheCurrentDirectory) {
  EXPECT_EQ(FILEPATH("PARTNER.DBF"), "");
  EXPECT_FALSE(VANFILE("PARTNER.DBF"));
  touch("partner.dbf");  // found whatever the case on disk
  EXPECT_EQ(FILEPATH("PARTNER.DBF"), "PARTNER.DBF");
  EXPECT_TRUE(VANDBFILE("partner"));
  ASSERT_TRUE(GETPATH().isArray());
  EXPECT_EQ(GETPATH().asArray()->size(), 1u);
  EXPECT_TRUE(rt::publics::get("lNetwork").asLogical());
}

TEST_F(PathsTest, WindowsPathsOfThePathListThroughTheDriveMap) {
  std::filesystem::create_directories(dir / "srv" / "Adat");
  rt::setDriveRoot('F', path("srv"));
  std::ofstream(path("setpath.def")) << "  F:\\ADAT\\  \r\n\r\nF:\\ADAT\r\n";
  touch("srv/Adat/Partner.Dbf");
  EXPECT_EQ(FILEPATH("PARTNER.DBF"), "F:\\ADAT\\PARTNER.DBF");
  Value list = GETPATH();
  ASSERT_EQ(list.asArray()->size(), 3u);
  EXPECT_EQ(list.asArray()->at(2).asString(), "F:\\ADAT\\");
  EXPECT_EQ(list.asArray()->at(3).asString(), "F:\\ADAT");  // put in front as written
  touch("srv/ADATCIKK.DBF");
  EXPECT_EQ(FILEPATH("CIKK.DBF"), "F:\\ADATCIKK.DBF");
  // The current directory comes first.
  touch("PARTNER.DBF");
  EXPECT_EQ(FILEPATH("PARTNER.DBF"), "PARTNER.DBF");
  rt::clearDriveRoots();
}

TEST_F(PathsTest, TableOpenedFromAWindowsPathDirectory) {
  std::filesystem::create_directories(dir / "srv");
  rt::setDriveRoot('F', path("srv"));
  makeTable("PARTNER.DBF", 2, "srv/adat");
  std::ofstream(path("SETPATH.DEF")) << "F:\\ADAT\\\r\n";
  Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}});
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_EQ(AKTPATH(), "F:\\ADAT\\");
  EXPECT_TRUE(std::filesystem::exists(dir / "srv" / "adat" / "PKOD.NTX"));
  rt::clearDriveRoots();
}

TEST_F(PathsTest, LongLinesWrapAtSeventyNine) {
  std::string a(60, 'a'), b(30, 'b');
  std::string c(85, 'c');
  std::ofstream(path("SETPATH.DEF")) << a << " " << b << "\n" << c << "\n";
  PATHGEN();
  Value list = GETPATH();
  ASSERT_EQ(list.asArray()->size(), 5u);
  EXPECT_EQ(list.asArray()->at(2).asString(), a);
  EXPECT_EQ(list.asArray()->at(3).asString(), b);
  EXPECT_EQ(list.asArray()->at(4).asString(), std::string(79, 'c'));
  EXPECT_EQ(list.asArray()->at(5).asString(), std::string(6, 'c'));
}

TEST_F(PathsTest, WideSearchEnvironmentPathAndProgramDirectory) {
  std::filesystem::create_directories(dir / "bin");
  touch("bin/TOOL.DLL");
  const char* old = std::getenv("PATH");
  std::string saved = old ? old : "";
  ::setenv("PATH", (path("nothere") + ":" + path("bin")).c_str(), 1);
  SETPATH(Value());  // rebuild both lists
  EXPECT_EQ(FILEPATH("TOOL.DLL"), "");
  EXPECT_EQ(FILEPATH("tool.dll", Value(true)), path("bin") + "\\tool.dll");
  EXPECT_EQ(FILEPATH("NOWHERE.DLL", Value(true)), "");
  // A text also searches the program's own directory; a logical does not.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string exe = std::filesystem::path(self).filename().string();
  EXPECT_EQ(FILEPATH(exe, Value(true)), "");
  EXPECT_EQ(FILEPATH(exe, Value("W")), self);
  ::setenv("PATH", saved.c_str(), 1);
}

TEST_F(PathsTest, SetpathReplacesTheListUntilNil) {
  touch("x/A.TXT");
  SETPATH(Value::array({Value("x/")}));
  EXPECT_EQ(FILEPATH("A.TXT"), "x/A.TXT");
  SETPATH(Value());
  EXPECT_EQ(FILEPATH("A.TXT"), "");
}

TEST_F(PathsTest, ArchiveDirectoryAndSuffix) {
  makeTable("PARTNER.DBF", 2, "A2019");
  SETARCHIV(Value("A2019\\"), Value("_"));
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  EXPECT_EQ(tb::workAreas().currentArea()->alias(), "PARTNER_");
  EXPECT_EQ(GETARCHIV(), "A2019\\");
  ASSERT_TRUE(DB_IO(d, DBIO_CLOSE));
  EXPECT_EQ(tb::workAreas().areaOf("PARTNER_"), 0);
  SETARCHIV();
  EXPECT_EQ(archiveSuffix(), "");
  EXPECT_FALSE(DBSELECT(d));  // no current table outside the archive
}

TEST_F(PathsTest, ArchivnemAsksOnlyInAnArchivedYear) {
  EXPECT_FALSE(ARCHIVNEM(1));
  EXPECT_TRUE(boxes.empty());
  SETPATH(Value::array({Value("A2019\\")}));
  EXPECT_FALSE(ARCHIVNEM(4));
  EXPECT_TRUE(boxes.empty());
  answers = {"N", "I"};
  EXPECT_TRUE(ARCHIVNEM(2));
  EXPECT_EQ(boxes.back().text, "Az archívált rendszerben dolgozik !|Folytatni kívánja ?");
  EXPECT_FALSE(ARCHIVNEM(2));
}

TEST_F(PathsTest, DirvanAndDirmake) {
  std::filesystem::create_directories(dir / "Munka");
  EXPECT_TRUE(DIRVAN("MUNKA"));
  EXPECT_FALSE(DIRVAN("MUNKA\\"));
  EXPECT_FALSE(DIRVAN("NINCS"));
  EXPECT_TRUE(DIRMAKE("UJ"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "UJ"));
}

TEST_F(PathsTest, AktpathIsPerTask) {
  AKTPATH(Value("F:\\ADAT\\"));
  {
    rt::Task t("window");
    rt::TaskScope s(t);
    EXPECT_EQ(AKTPATH(), "");
    AKTPATH(Value("G:\\"));
    EXPECT_EQ(GETAKTPATH(), "G:\\");
  }
  EXPECT_EQ(AKTPATH(), "F:\\ADAT\\");
}

// A thread object with the one member read here.
class ThreadObject : public rt::Object {
 public:
  std::string className() const override { return "THREAD_R"; }
  Value getMember(std::string_view name) override {
    return rt::upperName(name) == "CAKTPATH" ? cAktPath : rt::Object::getMember(name);
  }
  void setMember(std::string_view name, const Value& v) override {
    if (rt::upperName(name) == "CAKTPATH") cAktPath = v;
    else rt::Object::setMember(name, v);
  }
  Value cAktPath;
};

TEST_F(PathsTest, AktpathOfAFunctionThreadLivesInItsThreadObject) {
  auto self = std::make_shared<ThreadObject>();
  AKTPATH(Value("F:\\ADAT\\"));
  {
    rt::Task t("window");
    rt::setThreadObject(t, self);  // as the GUI layer does for a function thread's fiber
    rt::TaskScope s(t);
    EXPECT_EQ(AKTPATH(), "");  // a fresh thread object holds nothing
    AKTPATH(Value("G:\\"));
    EXPECT_EQ(self->cAktPath.stringOr("?"), "G:\\");
    // The menu system clears the member when it reuses the object for the next function.
    self->cAktPath = Value();
    EXPECT_EQ(GETAKTPATH(), "");
    self->cAktPath = Value("H:\\");
    EXPECT_EQ(AKTPATH(), "H:\\");
  }
  EXPECT_EQ(AKTPATH(), "F:\\ADAT\\");  // the main thread keeps its own
}


TEST_F(PathsTest, PathListInCodePage852) {
  touch("Számla/PARTNER.DBF");
  // "Számla\" with á as byte 0xA0 of code page 852.
  std::ofstream(path("SETPATH.DEF"), std::ios::binary) << "Sz\xA0mla\\\r\n";
  EXPECT_EQ(FILEPATH("PARTNER.DBF"), "Számla\\PARTNER.DBF");
}

}  // namespace
}  // namespace vab::testing
