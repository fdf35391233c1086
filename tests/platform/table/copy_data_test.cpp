// A data directory copied to a server database and back comes back exactly: every table, every
// record with its deleted mark and memo, both engines' tables; a target that holds a table of
// the copy already is refused before anything is written.
#include <filesystem>

#include "backend_fixture.h"
#include "platform/rt/error.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class CopyData : public BackendTest {
 protected:
  // Every value of every record of the table at `a` and `b` (paths), deleted marks included.
  static void expectSameTable(const std::string& a, const std::string& b) {
    SCOPED_TRACE(a + " / " + b);
    OpenSpec sa, sb;
    sa.file = a;
    sa.alias = "A";
    sb.file = b;
    sb.alias = "B";
    WorkArea& x = *workAreas().area(workAreas().use(sa));
    WorkArea& y = *workAreas().area(workAreas().use(sb));
    ASSERT_EQ(x.structure().size(), y.structure().size());
    ASSERT_EQ(x.lastRec(), y.lastRec());
    for (uint32_t r = 1; r <= x.lastRec(); ++r) {
      x.goTo(r);
      y.goTo(r);
      EXPECT_EQ(x.deleted(), y.deleted()) << r;
      for (int f = 1; f <= x.fieldCount(); ++f) {
        EXPECT_EQ(x.fieldName(f), y.fieldName(f));
        EXPECT_TRUE(rt::valuesEqual(x.fieldGet(f), y.fieldGet(f), true)) << "record " << r << " field " << x.fieldName(f);
      }
    }
    workAreas().closeAll();
  }
};

TEST_P(CopyData, DataDirectoryToServerAndBackIsExact) {
  const std::string dir = (dir_ / "ADAT").string(), back = (dir_ / "VISSZA").string();
  std::filesystem::create_directories(dir);
  const std::string memo = std::string(5000, 'm') + "\nŐsz és tél: árvíztűrő";
  createTable(dir + "/CIKK.DBF",
              {{"KOD", 'C', 13, 0}, {"NEV", 'C', 30, 0}, {"AR", 'N', 12, 2}, {"MENNY", 'N', 10, 3}, {"DATUM", 'D', 8, 0},
               {"AKTIV", 'L', 1, 0}, {"MEGJ", 'M', 10, 0}},
              Engine::DbfNtx);
  createTable(dir + "/PARTNER.DBF", {{"PKOD", 'N', 6, 0}, {"PNEV", 'C', 40, 0}, {"JEGYZET", 'M', 4, 0}}, Engine::FoxCdx);
  createTable(dir + "/URES.DBF", {{"X", 'C', 1, 0}}, Engine::DbfNtx);
  {
    OpenSpec s;
    s.file = dir + "/CIKK.DBF";
    WorkArea& c = *workAreas().area(workAreas().use(s));
    for (int i = 1; i <= 120; ++i)
      add(c, {Value("599" + std::to_string(1000000000 + i)), Value(i % 2 ? "Tükörfúrógép" : "csavar ő"), Value(i * 10.05, 2),
              Value(i / 1000.0, 3), Value(i % 5 ? rt::Date::fromYmd(2026, 1 + i % 12, 1 + i % 28) : rt::Date()),
              Value(i % 3 == 0), Value(i % 7 ? std::string() : memo)},
          i % 11 == 0);
    s.file = dir + "/PARTNER.DBF";
    s.engine = Engine::FoxCdx;
    WorkArea& p = *workAreas().area(workAreas().use(s));
    add(p, {Value(1), Value("Kovács és Társa Kft."), Value(memo)});
    add(p, {Value(2), Value(""), Value("")}, true);
    workAreas().closeAll();
  }
  server::CopyReport to = server::copyData(dir, location_);
  EXPECT_EQ(to.tables, (std::vector<std::string>{"CIKK", "PARTNER", "URES"}));
  EXPECT_EQ(to.records, 122u);
  for (const char* t : {"CIKK", "PARTNER", "URES"}) expectSameTable(dir + "/" + t + ".DBF", path(std::string(t) + ".DBF"));

  // The target already holds those tables: refused, and nothing there changes.
  {
    OpenSpec s;
    s.file = path("PARTNER.DBF");
    WorkArea& p = *workAreas().area(workAreas().use(s));
    ASSERT_TRUE(p.append());
    p.fieldPut("PKOD", Value(3));
    p.unlockAll();
    workAreas().closeAll();
  }
  EXPECT_THROW(server::copyData(dir, location_), rt::RuntimeError);
  {
    OpenSpec s;
    s.file = path("PARTNER.DBF");
    EXPECT_EQ(workAreas().area(workAreas().use(s))->lastRec(), 3u);
    workAreas().closeAll();
  }

  server::CopyReport from = server::copyData(location_, back);
  EXPECT_EQ(from.records, 123u);
  for (const char* t : {"CIKK", "URES"}) expectSameTable(dir + "/" + t + ".DBF", back + "/" + t + ".DBF");
  expectSameTable(path("PARTNER.DBF"), back + "/PARTNER.DBF");
  // The engines come back too: the compound-index table keeps its FPT memos.
  EXPECT_TRUE(std::filesystem::exists(back + "/PARTNER.FPT"));
  EXPECT_TRUE(std::filesystem::exists(back + "/CIKK.DBT"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyData, ::testing::Values(Backend{Engine::DbfNtx, true}), backendName);

}  // namespace
