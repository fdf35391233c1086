// What the online reporting tests share: a new data directory with the report log (9 fields, or
// the older 8) and the technical-user table, the message boxes caught, the station key formed
// afresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "tax/online/log_tables.h"
#include "tax/online/station_key.h"

namespace vab::testing {

class TaxLogTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("tax");
    // These tests stand on interface 1.1, as the older data directories have it (the 3.0 tests
    // put the setting back).
    std::filesystem::remove(data_ / "OSZLA30.TXT");
    tax::station_key_detail::reset();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return rt::Value("");
    });
    // A box no test answers would wait for ever: every box is heard and answered at once.
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return rt::Value("");
    });
    station("MENTWS01");
  }
  void TearDown() override {
    tax::station_key_detail::reset();
    closeDataDir();
  }
  // The settings file name the station key is formed from.
  void station(const std::string& file) {
    rt::registerFunction("SETMEMFILE", [file](rt::Args) { return rt::Value(file); }, 0, 0);
  }
  // The log with its dictionary layout, or without the station key field.
  void makeLog(bool withStationKey = true) {
    std::vector<table::FieldDef> fields;
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == "OSSZAMLA")
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    ASSERT_EQ(fields.size(), 9u);
    if (!withStationKey) fields.pop_back();
    table::createTable((data_ / "OSSZAMLA.DBF").string(), fields);
  }
  // Workstations side by side wait between their tries as the program does.
  static void realRetries() { access_detail::setRetryWait({}); }
  void makeUsers() { makeCatalogueTable("OSUGYINT", (data_ / "OSUGYINT.DBF").string()); }
  // The site record (number 1) the documents take the supplier from: the company's name, its
  // address and tax number.
  void seedSite(const std::string& companyName) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), rt::Value(false), rt::Value(1)));
    table::WorkArea* site = table::workAreas().currentArea();
    if (site->lastRec() == 0) {
      ASSERT_TRUE(site->append());
    } else {
      site->goTo(1);
      ASSERT_TRUE(site->rlock());
    }
    site->fieldPut("TPSZAM", rt::Value(1));
    site->fieldPut("TPCEGNEV", rt::Value(companyName));
    site->fieldPut("TPCIM", rt::Value("1111 Budapest, Kő utca 3"));
    site->fieldPut("TPADOSZAM", rt::Value(11223344243.0, 0));
    site->commit();
    site->unlockAll();
  }

  std::vector<std::string> messages;
};

}  // namespace vab::testing
