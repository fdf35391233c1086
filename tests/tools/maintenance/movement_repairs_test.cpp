// The repairs of stored values: movement lines from another site priced from their local
// counterpart (2 days apart matches, 3 do not; a line numbered exactly 1000000 is local; another
// site's line is never the counterpart), once only; the transfer lines priced from the other
// site's copy under the right key at the head office and at a branch, the copy used up; the
// invoices' recomputation resumed from its progress file, a malformed one refused unchanged;
// the recomputation and the transfer repair killed at each write end, run again, as one run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/engine/engine.h"
#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "tools/maintenance/killed_run.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

const rt::Date kDay = rt::Date::fromYmd(2025, 5, 10);

Row line(double number, const char* article, double qty, rt::Date day, int toWarehouse, int toSite, double price) {
  return {{"FSZAM", Value(number, 0)}, {"FCIKK", Value(article)}, {"FMENNY", Value::number(qty, 2)}, {"FDATUM", Value(day)},
          {"FBERAKTAR", Value(toWarehouse)}, {"FBERAKTART", Value(toSite)}, {"FAR", Value::number(price, 2)}};
}

class MovementRepairs : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("mrefjav");
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value();
    });
  }
  void TearDown() override { closeDataDir(); }
  // The movement table of an installation with several sites: numbers of 10 digits.
  std::vector<table::FieldDef> multiSite() {
    const Value d = rt::publics::get("forg");
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
    DB_IO(d, DBIO_CLOSE);
    f[0].len = 10;
    EXPECT_TRUE(DBCONV(d, table::structureToArray(f)));
    table::workAreas().closeAll();
    return f;
  }
  std::vector<double> prices() {
    std::vector<double> out;
    table::workAreas().closeAll();
    const Value d = rt::publics::get("forg");
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= a->lastRec(); ++r) {
      a->goTo(r);
      out.push_back(a->fieldGet(8).numberOr(-1));
    }
    table::workAreas().closeAll();
    return out;
  }
  std::string file(const char* name) {
    std::ifstream in(data_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> boxes;
};

TEST_F(MovementRepairs, LinesFromAnotherSiteTakeTheirLocalCounterpartsPriceOnce) {
  multiSite();
  seedTable("forg", std::vector<Row>{
                        line(2000123, "A", 5, kDay, 3, 0, 0), line(123, "A", 5, kDay + 2, 0, 3, 7.5),       // 2 days: matches
                        line(2000124, "B", 1, kDay, 3, 0, 0), line(124, "B", 1, kDay + 3, 0, 3, 9),         // 3 days: no
                        line(1000000, "C", 1, kDay, 3, 0, 0), line(55, "C", 1, kDay, 0, 3, 4),              // local itself
                        line(3000001, "E", 2, kDay, 3, 3, 1), line(3000002, "E", 2, kDay, 3, 3, 6),         // no local line
                    });
  rt::callFunction("MREFORGJAV");
  EXPECT_EQ(prices(), (std::vector<double>{7.5, 7.5, 0, 9, 0, 4, 1, 6}));
  EXPECT_EQ(file("MREFRJAV.TXT"), "Kész");
  // Once only: a second run leaves a new wrong price alone.
  seedTable("forg", std::vector<Row>{line(2000200, "A", 5, kDay, 3, 0, 0)});
  rt::callFunction("MREFORGJAV");
  EXPECT_EQ(prices().back(), 0);
}

TEST_F(MovementRepairs, ALineHeldAtAnotherWorkstationIsLeftForTheNextRun) {
  multiSite();
  seedTable("forg", std::vector<Row>{line(2000123, "A", 5, kDay, 3, 0, 0), line(123, "A", 5, kDay, 0, 3, 7.5),
                                     line(2000124, "B", 1, kDay, 3, 0, 0), line(124, "B", 1, kDay, 0, 3, 9)});
  table::workAreas().closeAll();
  {
    OtherWorkstation other(data_ / "FORG.DBF", OtherWorkstation::Holds::Record, 3);
    ASSERT_TRUE(other.took());
    // The retry question of the lock, declined.
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    rt::callFunction("MREFORGJAV");
    other.release();
  }
  EXPECT_EQ(prices(), (std::vector<double>{7.5, 7.5, 0, 9}));
  EXPECT_FALSE(std::filesystem::exists(data_ / "MREFRJAV.TXT"));
  rt::callFunction("MREFORGJAV");
  EXPECT_EQ(prices(), (std::vector<double>{7.5, 7.5, 9, 9}));
  EXPECT_TRUE(std::filesystem::exists(data_ / "MREFRJAV.TXT"));
}

TEST_F(MovementRepairs, TransferLinesArePricedFromTheOtherSitesCopyUnderTheirKey) {
  const std::vector<table::FieldDef> layout = multiSite();
  rt::callFunction("MREKIRFJAV");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nem elérhető a FORG1.DBF állomány");

  // At the head office 3 x 1000000 + 123 is the branch's 123; a line to no warehouse is left.
  seedTable("forg", std::vector<Row>{line(3000123, "A", 1, kDay, 2, 3, 0), line(3000124, "A", 1, kDay, 0, 3, 0),
                                     line(125, "A", 1, kDay, 2, 1, 0)});
  const auto copyWith = [&](std::vector<Row> rows) {
    table::workAreas().closeAll();
    table::createTable((data_ / "FORG1.DBF").string(), layout);
    table::WorkAreas& areas = table::workAreas();
    const int area = areas.use({(data_ / "FORG1.DBF").string(), "FORG1X", true, false, std::nullopt});
    table::WorkArea* c = areas.area(area);
    for (const Row& r : rows) {
      ASSERT_TRUE(c->append());
      for (const auto& [name, v] : r) c->fieldPut(name, v);
    }
    c->commit();
    areas.close(area);
  };
  copyWith({line(123, "A", 1, kDay, 2, 0, 8), line(124, "A", 1, kDay, 0, 0, 5), line(125, "A", 1, kDay, 0, 0, 3)});
  rt::publics::set("nTphKod", Value(1));
  rt::callFunction("MREKIRFJAV");
  EXPECT_EQ(prices(), (std::vector<double>{8, 0, 0}));
  EXPECT_FALSE(std::filesystem::exists(data_ / "FORG1.DBF"));
  EXPECT_EQ(file("MREFJAV.TXT"), "Kész");

  // At branch 3 the line 125 sent to site 1 is the head office's 3 x 1000000 + 125.
  copyWith({line(3000125, "A", 1, kDay, 2, 0, 11)});
  rt::publics::set("nTphKod", Value(3));
  rt::callFunction("MREKIRFJAV");
  EXPECT_EQ(prices(), (std::vector<double>{8, 0, 11}));
}

TEST_F(MovementRepairs, TheInvoiceRecomputationGoesOnFromItsProgressFile) {
  seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", Value("SZ-1")}}, {{"SZAMLSZAM", Value("SZ-2")}}, {{"SZAMLSZAM", Value("SZ-3")}}});
  seedTable("szlatet", std::vector<Row>{{{"SZAMLSZM", Value("SZ-1")}, {"CIKKSZAM", Value("A")}}});
  std::ofstream(data_ / "GRSZLJV1.TXT", std::ios::binary) << "1\r\n12a";
  rt::callFunction("GRSZLAJAV");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("GRSZLJV1.TXT"), std::string::npos) << boxes[0];
  EXPECT_EQ(file("GRSZLJV1.TXT"), "1\r\n12a") << "a malformed file is left as it was";

  boxes.clear();
  std::ofstream(data_ / "GRSZLJV1.TXT", std::ios::binary) << "         1\r\n";
  rt::callFunction("GRSZLAJAV");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("2 számla"), std::string::npos) << boxes[0];
  EXPECT_EQ(file("GRSZLJV1.TXT"), "         3\r\n         1");
  // Nothing new: nothing is touched and the same numbers are written again.
  boxes.clear();
  rt::callFunction("GRSZLAJAV");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("0 számla"), std::string::npos) << boxes[0];
  EXPECT_EQ(file("GRSZLJV1.TXT"), "         3\r\n         1");
}

// A run killed at a write (a child process, see killed_run.h), then the job run again whole.
class KilledRepairs : public MovementRepairs {
 protected:
  void keep() { kept_.keep(data_, dir_ / "PRISTINE"); }
  void restore() { kept_.restore(); }
  int runChild(const char* job, int killAtWrite, int killAtStep = 0, int killAtFile = 0) {
    return runKilled([job] { rt::callFunction(job); }, {killAtWrite, killAtStep, killAtFile, 0});
  }
  // The records of a table file as stored (the header's date of the last change aside).
  std::string records(const char* name) {
    const std::string bytes = file(name);
    if (bytes.size() < 32) return bytes;
    const size_t head = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    return bytes.substr(4, 4) + bytes.substr(std::min(head, bytes.size()));
  }
  KeptDir kept_;
};

// Three invoices of two lines whose stored line values are wrong, in an installation that keeps
// them: after a run killed anywhere and the rerun, the tables hold what one whole run leaves.
TEST_F(KilledRepairs, TheInvoiceRecomputationKilledAtAnyWriteEndsAsOneWholeRun) {
  const auto grow = [](const char* var, std::vector<table::FieldDef> more) {
    const Value d = rt::publics::get(var);
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
    DB_IO(d, DBIO_CLOSE);
    f.insert(f.end(), more.begin(), more.end());
    ASSERT_TRUE(DBCONV(d, table::structureToArray(f)));
    table::workAreas().closeAll();
  };
  grow("szlatet", {{"TAFAKOD", 'C', 2, 0}, {"TNETTO", 'N', 12, 2}, {"TAFA", 'N', 12, 2}});
  grow("szlafej", {{"SZFNETTO", 'N', 14, 2}, {"SZFNETTOD", 'N', 14, 2}, {"SZFAFABONT", 'C', 200, 0}});
  rt::registerFunction("LRAZUN", [](rt::Args) { return Value(true); }, 0, 0);
  std::vector<Row> heads, lines;
  for (const char* n : {"SZ-1", "SZ-2", "SZ-3"}) {
    heads.push_back({{"SZAMLSZAM", Value(n)}, {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)}});
    for (const double price : {100.4, 200.6})
      lines.push_back({{"SZAMLSZM", Value(n)}, {"CIKKSZAM", Value("A")}, {"ELMENNY", Value::number(1, 2)},
                       {"ELEGYSAR", Value::number(price, 2)}, {"SZTAFA", Value("27")}, {"TNETTO", Value::number(price - 50, 2)},
                       {"TAFA", Value::number(3, 2)}});
  }
  seedTable("szlafej", heads);
  seedTable("szlatet", lines);
  keep();

  const int writes = runChild("GRSZLAJAV", 0);
  ASSERT_GT(writes, 3);
  const std::string heads1 = records("SZLAFEJ.DBF"), lines1 = records("SZLATET.DBF"), progress1 = file("GRSZLJV1.TXT");
  EXPECT_EQ(progress1, "         3\r\n         6");
  // The lines by their items (100.40 and 200.60 at 27%), the totals by the lines.
  {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
    table::WorkArea* l = table::workAreas().currentArea();
    std::string got;
    for (uint32_t r = 1; r <= 2; ++r) {
      l->goTo(r);
      got += rt::str(l->fieldGet("TNETTO").numberOr(-1), 8, 2) + "/" + rt::str(l->fieldGet("TAFA").numberOr(-1), 6, 2) + " ";
    }
    EXPECT_EQ(got, "  100.00/ 27.00   201.00/ 54.00 ");
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
    table::workAreas().currentArea()->goTo(1);
    EXPECT_DOUBLE_EQ(table::workAreas().currentArea()->fieldGet("SZFNETTO").numberOr(0), 301);
    table::workAreas().closeAll();
  }
  ASSERT_NE(lines1, [&] { restore(); return records("SZLATET.DBF"); }()) << "the run changes the stored values";

  const auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    if (std::filesystem::exists(data_ / "GRSZLJV1.TXT")) {
      const std::string p = file("GRSZLJV1.TXT");
      const size_t cut = p.find("\r\n");
      ASSERT_NE(cut, std::string::npos) << p;
      EXPECT_EQ(p.substr(cut + 2), "         6") << p;
      EXPECT_EQ(p.size(), cut + 12) << p;
    }
    boxes.clear();
    rt::callFunction("GRSZLAJAV");
    table::workAreas().closeAll();
    EXPECT_EQ(records("SZLAFEJ.DBF"), heads1);
    EXPECT_EQ(records("SZLATET.DBF"), lines1);
    EXPECT_EQ(file("GRSZLJV1.TXT"), progress1);
  };
  for (int n = 1; n <= writes; ++n) {
    restore();
    ASSERT_EQ(runChild("GRSZLAJAV", n), -1) << n;
    check("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
  }
  for (int step = 1; step <= 3; ++step) {
    restore();
    ASSERT_EQ(runChild("GRSZLAJAV", 0, step), -1) << step;
    check("killed after invoice " + std::to_string(step) + " and its progress");
    restore();
    ASSERT_EQ(runChild("GRSZLAJAV", 0, 0, step), -1) << step;
    check("killed after invoice " + std::to_string(step) + ", before its progress");
  }
}

// The transfer lines priced from the other site's copy, killed at each price written, at the
// done file and at the removal of the copy: the copy stays until the end, and the rerun leaves
// what one whole run leaves.
TEST_F(KilledRepairs, TheTransferRepairKilledAtAnyWriteEndsAsOneWholeRunAndUsesTheCopyUpLast) {
  const std::vector<table::FieldDef> layout = multiSite();
  seedTable("forg", std::vector<Row>{line(3000121, "A", 1, kDay, 2, 3, 0), line(3000122, "B", 1, kDay, 2, 3, 4),
                                     line(3000123, "C", 1, kDay, 2, 3, 0), line(3000124, "D", 1, kDay, 2, 3, 1)});
  table::workAreas().closeAll();
  table::createTable((data_ / "FORG1.DBF").string(), layout);
  {
    table::WorkAreas& areas = table::workAreas();
    const int area = areas.use({(data_ / "FORG1.DBF").string(), "FORG1X", true, false, std::nullopt});
    table::WorkArea* c = areas.area(area);
    for (const Row& r : {line(121, "A", 1, kDay, 2, 0, 8), line(122, "B", 1, kDay, 2, 0, 4), line(123, "C", 1, kDay, 2, 0, 9.5),
                         line(124, "D", 1, kDay, 2, 0, 2)}) {
      ASSERT_TRUE(c->append());
      for (const auto& [name, v] : r) c->fieldPut(name, v);
    }
    c->commit();
    areas.close(area);
  }
  std::ofstream(data_ / "FORG1.NTX", std::ios::binary) << "index";
  rt::publics::set("nTphKod", Value(1));
  keep();

  const int writes = runChild("MREKIRFJAV", 0);
  ASSERT_GE(writes, 3);
  EXPECT_EQ(prices(), (std::vector<double>{8, 4, 9.5, 2}));
  const std::string moves1 = records("FORG.DBF");
  const auto check = [&](const std::string& what, bool indexLeft) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(std::filesystem::exists(data_ / "FORG1.DBF")) << "the copy goes last";
    EXPECT_EQ(std::filesystem::exists(data_ / "FORG1.NTX"), indexLeft);
    boxes.clear();
    rt::callFunction("MREKIRFJAV");
    table::workAreas().closeAll();
    EXPECT_EQ(records("FORG.DBF"), moves1);
    EXPECT_EQ(file("MREFJAV.TXT"), "Kész");
    EXPECT_FALSE(std::filesystem::exists(data_ / "FORG1.DBF"));
    EXPECT_FALSE(std::filesystem::exists(data_ / "FORG1.NTX"));
  };
  for (int n = 1; n <= writes; ++n) {
    restore();
    ASSERT_EQ(runChild("MREKIRFJAV", n), -1) << n;
    check("killed before write " + std::to_string(n) + " of " + std::to_string(writes), true);
  }
  // Before the done file, before the index's removal, before the copy's.
  for (int step = 1; step <= 3; ++step) {
    restore();
    ASSERT_EQ(runChild("MREKIRFJAV", 0, 0, step), -1) << step;
    check("killed before file step " + std::to_string(step), step < 3);
  }
}

}  // namespace
}  // namespace vab::testing
