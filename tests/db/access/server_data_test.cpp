// A station whose settings name a server database: the tables of its data directory and their
// index orders are opened, built and found on the server; every other file stays a file.
#include "access_fixture.h"

#include <memory>

#include "database_server.h"
#include "platform/table/server.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace tb = table;

class ServerDataTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    db_ = std::make_unique<TestDatabase>();
    ASSERT_TRUE(db_->ok()) << db_->error();
    setServerDatabase(db_->location());
    // The test's own window: its sessions to the server end with it.
    task_ = std::make_unique<rt::Task>("station");
    scope_ = std::make_unique<rt::TaskScope>(*task_);
    rt::setTaskDataDir(dir.string());
  }
  void TearDown() override {
    tb::workAreas().closeAll();
    scope_.reset();
    task_.reset();
    setServerDatabase(std::nullopt);
    db_.reset();
    AccessTest::TearDown();
  }
  std::string onDb(const std::string& name) const { return tb::server::pathOf(db_->location(), name); }

  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<rt::Task> task_;
  std::unique_ptr<rt::TaskScope> scope_;
};

TEST_F(ServerDataTest, OnlyTheDataDirectorysTableAndIndexFilesGoToTheServer) {
  std::filesystem::create_directories(dir / "A2025");
  const std::string work = rt::workDir() + "/PARTNER.DBF";
  const struct {
    std::string name;
    std::string want;  // "" : the file in the data directory (or where the name says)
  } cases[] = {
      {"PARTNER.DBF", onDb("PARTNER.DBF")},
      {"partner.dbf", onDb("PARTNER.DBF")},
      {"PKOD.NTX", onDb("PKOD.NTX")},
      {"PARTNER.CDX", onDb("PARTNER.CDX")},
      {"SETPATH.DEF", path("SETPATH.DEF")},
      {"PARTNER.FPT", path("PARTNER.FPT")},
      {"A2025\\PARTNER.DBF", path("A2025/PARTNER.DBF")},
      {work, work},
  };
  for (const auto& c : cases) EXPECT_EQ(realPath(c.name), c.want) << c.name;
  setServerDatabase("");
  EXPECT_EQ(realPath("PARTNER.DBF"), path("PARTNER.DBF"));
}

TEST_F(ServerDataTest, TablesAndTheirOrdersAreBuiltAndFoundOnTheServerForEachEngine) {
  const std::vector<IndexSpec> specs{{"PKOD", "PKOD", Value("Kód"), false, {}, {}},
                                     {"PNEV", "HUPPER(PNEV)", {}, false, {}, {}}};
  for (const char* engine : {"DBFNTX", "FOXCDX"}) {
    SCOPED_TRACE(engine);
    tb::workAreas().closeAll();
    const tb::Engine e = tb::engineByName(engine);
    const std::string bag = e == tb::Engine::FoxCdx ? "PARTNER.CDX" : "PNEV.NTX";
    tb::createTable(realPath("PARTNER.DBF"), {{"PKOD", 'C', 5, 0}, {"PNEV", 'C', 20, 0}}, e);
    {
      tb::OpenSpec s;
      s.file = realPath("PARTNER.DBF");
      s.shared = false;
      s.engine = e;
      const int n = tb::workAreas().use(s);
      ASSERT_NE(n, 0);
      auto* wa = tb::workAreas().area(n);
      int k = 0;
      for (const char* name : {"Öböl", "alma", "Zab"}) {
        ASSERT_TRUE(wa->append());
        wa->fieldPut(1, Value("K" + std::to_string(++k)));
        wa->fieldPut(2, Value(name));
      }
      wa->commit();
      tb::workAreas().closeAll();
    }
    Value d = partnerDesc(specs, Value(engine));
    ASSERT_TRUE(DBSELECT(d, Value(), Value(2)));
    auto* wa = tb::workAreas().currentArea();
    ASSERT_NE(wa, nullptr);
    EXPECT_TRUE(tb::server::isServerPath(wa->file().path()));
    EXPECT_EQ(wa->orderCount(), 2);
    EXPECT_TRUE(tb::server::fileExists(onDb(bag)));
    wa->goTop();
    EXPECT_EQ(wa->fieldGet(2).asString(), "alma" + std::string(16, ' '));
    wa->goBottom();
    EXPECT_EQ(wa->fieldGet(2).asString(), "Zab" + std::string(17, ' '));
    // Opened by another window of the station while this one has it: the orders on the server
    // are judged good and used (a rebuild would need the table alone, which it cannot have).
    {
      rt::Task other("other");
      rt::TaskScope os(other);
      rt::setTaskDataDir(dir.string());
      Value d2 = partnerDesc(specs, Value(engine));
      ASSERT_TRUE(DBSELECT(d2, Value(), Value(1))) << (boxes.empty() ? std::string() : boxes.back().text);
      auto* wb = tb::workAreas().currentArea();
      ASSERT_NE(wb, nullptr);
      EXPECT_EQ(wb->orderCount(), 2);
      EXPECT_TRUE(wb->seek(Value("K3")));
    }
    // Opened again from a fresh descriptor: the orders on the server are found and used.
    tb::workAreas().closeAll();
    Value d2 = partnerDesc(specs, Value(engine));
    ASSERT_TRUE(DBSELECT(d2, Value(), Value(1))) << (boxes.empty() ? std::string() : boxes.back().text);
    auto* wb = tb::workAreas().currentArea();
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(wb->orderCount(), 2);
    EXPECT_TRUE(wb->seek(Value("K3")));
    EXPECT_EQ(wb->fieldGet(2).asString(), "Zab" + std::string(17, ' '));
    EXPECT_TRUE(boxes.empty());
    tb::workAreas().closeAll();
    tb::server::dropTable(onDb("PARTNER.DBF"));
  }
  // Nothing of it went to the data directory.
  for (const auto& f : std::filesystem::directory_iterator(dir)) ADD_FAILURE() << f.path();
}

TEST_F(ServerDataTest, ATableMissingOnTheServerIsToldAsMissing) {
  Value d = partnerDesc();
  EXPECT_FALSE(DBSELECT(d));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("PARTNER"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
