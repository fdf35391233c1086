// The repairs of stored values: movement lines from another site priced from their local
// counterpart (2 days apart matches, 3 do not; a line numbered exactly 1000000 is local; another
// site's line is never the counterpart), once only; the transfer lines priced from the other
// site's copy under the right key at the head office and at a branch, the copy used up; the
// invoices' recomputation resumed from its progress file, a malformed one refused unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/engine/engine.h"
#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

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

}  // namespace
}  // namespace vab::testing
