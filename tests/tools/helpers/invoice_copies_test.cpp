// The advance-adjusted totals of an invoice for the evaluations, and the start-up clean-up of the
// workstations' stale work copies.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "platform/rt/value.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class InvoiceHelpers : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("szlae");
    openDataDir();
  }
  void TearDown() override { closeDataDir(); }
};

TEST_F(InvoiceHelpers, AdvanceTotalsSubtractTheSettledAdvanceOnlyWhenItIsThere) {
  // Gross and net of each invoice as SZLAOSSZ gives them (credit notes negative).
  const std::map<std::string, std::pair<double, double>> totals = {
      {"V1", {1270, 1000}}, {"E1", {-254, -200}}, {"V2", {635, 500}}, {"V3", {127, 100}}};
  int asked = 0;
  Value dateSeen;
  rt::registerFunction("SZLAOSSZ", [&](rt::Args a) {
    ++asked;
    rt::findVar("dTeljDatV", dateSeen);
    const auto it = totals.find(std::string(rt::alltrim(a[1].stringOr(""))));
    if (it == totals.end()) return Value::number(0, 2);
    return Value::number(a[2].logicalOr(false) ? it->second.second : it->second.first, 2);
  });
  bool rateChange = false;
  rt::registerFunction("AFAVALT2006", [&](rt::Args) { return Value(rateChange); });
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  const struct {
    const char* number;
    const char* ref;
  } rows[] = {{"V1", "E:E1"}, {"E1", ""}, {"V2", "R:E1"}, {"V3", "E:NINCS"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(h->append());
    h->fieldPut(1, Value(r.number));
    h->fieldPut(2, Value(rt::Date::fromYmd(2025, 3, 1)));
    h->fieldPut(7, Value(r.ref));
  }
  h->commit();
  const struct {
    uint32_t rec;
    double gross, net;
  } cases[] = {{1, 1270 - 254, 1000 - 200}, {3, 635, 500}, {4, 127, 100}, {2, 254, 200}};
  h->setOrder(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(rows[c.rec - 1].number);
    h->goTo(c.rec);
    asked = 0;
    EXPECT_DOUBLE_EQ(rt::callFunction("SZLAOSSZ_E", {Value(1)}).numberOr(0), c.gross);
    const int computing = asked;
    EXPECT_DOUBLE_EQ(rt::callFunction("SZLAOSSZ_E", {Value(2)}).numberOr(0), c.net);
    EXPECT_DOUBLE_EQ(rt::callFunction("SZLAOSSZ_E", {Value(3)}).numberOr(0), c.gross - c.net);
    EXPECT_EQ(asked, computing) << "the second and third ask the kept totals";
    EXPECT_EQ(h->recNo(), c.rec);
    EXPECT_EQ(h->order(), 0);
  }
  // A rate change between the two dates values the advance at the final invoice's date.
  rateChange = true;
  h->goTo(3);
  rt::callFunction("SZLAOSSZ_E", {Value(1)});
  h->goTo(1);
  dateSeen = Value();
  rt::callFunction("SZLAOSSZ_E", {Value(1)});
  EXPECT_EQ(dateSeen.isDate() ? dateSeen.asDate().dtos() : "", "20250301");
  EXPECT_FALSE(rt::varExists("dTeljDatV")) << "the variable lives only for the call";
}

class StaleCopies : public InvoiceHelpers {
 protected:
  fs::path put(const std::string& name, bool yesterday) {
    const fs::path p = data_ / name;
    std::ofstream(p) << "x";
    if (yesterday) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(30));
    return p;
  }
};

TEST_F(StaleCopies, OnlyAnEarlierDaysLetteredCopyThatNobodyHoldsGoesWithItsLinesAndMemos) {
  for (const char* n : {"SZLAFEJB.DBF", "SZLATETB.DBF", "SZLAFEJB.DBT", "SZLATETB.DBT",  // yesterday's, B
                        "SZLAFEJ1.DBF", "SZLATET1.DBF",                                    // a digit
                        "SZALLFXC.DBF", "SZALLTXC.DBF", "SZALLFXC.DBT"})                   // delivery note, C
    put(n, true);
  put("SZLAFEJD.DBF", false);
  put("SZLATETD.DBF", false);
  // Workstation E's editor still has its copy open.
  const fs::path held = data_ / "SZLAFEJE.DBF";
  table::createTable(held.string(), {{"SZAMLSZAM", 'C', 10, 0}});
  fs::last_write_time(held, fs::file_time_type::clock::now() - std::chrono::hours(30));
  const int area = table::workAreas().use({held.string(), "SZLAFEJE", true, false, {}});
  ASSERT_GT(area, 0);
  rt::callFunction("SZLAWDEL");
  for (const char* gone : {"SZLAFEJB.DBF", "SZLATETB.DBF", "SZLAFEJB.DBT", "SZLATETB.DBT", "SZALLFXC.DBF", "SZALLTXC.DBF",
                           "SZALLFXC.DBT"})
    EXPECT_FALSE(fs::exists(data_ / gone)) << gone;
  for (const char* kept : {"SZLAFEJ1.DBF", "SZLATET1.DBF", "SZLAFEJ.DBF", "SZLAFEJD.DBF", "SZLATETD.DBF", "SZLAFEJE.DBF"})
    EXPECT_TRUE(fs::exists(data_ / kept)) << kept;
  table::workAreas().close(area);
}

}  // namespace
}  // namespace vab::testing
