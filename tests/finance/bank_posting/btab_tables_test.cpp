// The bank tables: their descriptors in the three languages, the presence test, the statement key
// function in restricted mode, the one field map of an open bank document table whatever its
// field list, and the tables made by two stations at once.
#include "finance/bank_posting/bank_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "finance/tables/structures.h"
#include "master/master_fixture.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace bank = finance::bank;
namespace pub = rt::publics;

class BtabTablesTest : public MasterTest {
 protected:
  // A data directory; with `bankTables` the bank tables made in it before the start-up's
  // dictionary run describes everything.
  void open(bool bankTables, bool devizas = true, bool stock = false) {
    makeDataDir("btab");
    rt::setTaskDataDir(data_.string());
    rt::setDefaultDataDir(data_.string());
    pub::create("DEVIZAS", Value(devizas));
    if (bankTables) {
      ASSERT_TRUE(bank::createBankTables(stock));
    }
    openDataDir();
  }
  void TearDown() override {
    pub::create("R_Nyelv", Value(1));
    closeDataDir();
  }
  std::vector<std::string> texts(const Value& desc, int element) {
    std::vector<std::string> out;
    const Value e = TableDesc(desc).array().at(element);
    for (const Value& v : e.asArray()->items) out.push_back(v.stringOr("?"));
    return out;
  }
  // The open BANKBIZ with a table made from `fields` in its place.
  table::WorkArea& bankTable(const std::vector<table::FieldDef>& fields) {
    table::workAreas().closeAll();
    table::createTable((data_ / "BANKBIZ.DBF").string(), fields);
    for (const char* ntx : {"BB_SSZ.NTX", "BB_KIV.NTX", "BB_PAR.NTX"}) std::filesystem::remove(data_ / ntx);
    EXPECT_TRUE(DBSELECT(bank::bankbiz(), Value(false), Value(1)));
    return *table::workAreas().currentArea();
  }
};

TEST_F(BtabTablesTest, WithoutTheBankTableNothingIsDescribedAndTheModuleIsAbsent) {
  open(false);
  EXPECT_FALSE(bank::VANBANKBIZ());
  EXPECT_FALSE(rt::callFunction("VANBANKBIZ").logicalOr(true));
  for (const char* v : {"bankbiz", "kivonat", "bbiztip", "sbank", "lBbMasDev"}) EXPECT_FALSE(rt::varExists(v)) << v;
}

TEST_F(BtabTablesTest, DescriptorsInEachLanguage) {
  open(true);
  ASSERT_TRUE(bank::VANBANKBIZ());
  const struct {
    int language;
    const char* title;
    const char* title5;
    const char* heading1;
    const char* heading5;  // not given: the title itself
    const char* title24;
    const char* kivHeading4;
    const char* sbank9;
  } cases[] = {
      {1, "Bankbizonylat", "Dátum", "Biz.;sorsz", "Dátum", "Deviza érték  ", "Saját pénzf.jelzőszám", "Típus;Bev.+Utal"},
      {2, "Bankscheine", "Datum", "Schein;nr.", "Datum", "Devisenwert", "Eigene Bankkontonr.", "Típus;Bev.+Utal"},
      {3, "Bank records", "Date", "Vouch.;nr.", "Date", "Currency value ", "Own bank account nr.", "Típus;Bev.+Utal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    pub::set("R_Nyelv", Value(c.language));
    bank::FILESBANKBIZ();
    const Value bb = bank::bankbiz();
    EXPECT_EQ(TableDesc(bb).title(), c.title);
    const auto titles = texts(bb, 2), heads = texts(bb, 3);
    ASSERT_EQ(titles.size(), 31u);
    ASSERT_EQ(heads.size(), 31u);
    EXPECT_EQ(titles[4], c.title5);
    EXPECT_EQ(heads[0], c.heading1);
    EXPECT_EQ(heads[4], c.heading5);
    EXPECT_EQ(titles[23], c.title24);
    // The orders are titled by fields 1, 2 and 6; the partner order carries the partner picker.
    EXPECT_EQ(TableDesc(bb).index(1).title.stringOr(""), titles[0]);
    EXPECT_EQ(TableDesc(bb).index(2).title.stringOr(""), titles[1]);
    EXPECT_EQ(TableDesc(bb).index(3).title.stringOr(""), titles[5]);
    EXPECT_EQ(texts(bank::kivonat(), 3)[3], c.kivHeading4);
    EXPECT_EQ(texts(bank::sbank(), 3)[8], c.sbank9);
  }
  // The small tables' headings are the very list of their titles.
  for (const Value& d : {bank::bbiztip(), bank::sbank(), bank::szamlal()})
    EXPECT_EQ(TableDesc(d).array().at(2).asArray(), TableDesc(d).array().at(3).asArray());
  EXPECT_EQ(TableDesc(bank::kivonat()).index(3).key, "KivK(KKESZ)");
  EXPECT_EQ(TableDesc(bank::kivonat()).index(3).title.stringOr(""), "Készültség");
  EXPECT_FALSE(pub::get("lMunkaszam").logicalOr(true));
}

TEST_F(BtabTablesTest, SecondCurrencyMarkerIsItsPresenceWhateverItHolds) {
  open(true);
  const struct {
    const char* name;
    const char* bytes;  // nullptr: no file
    size_t size;
    bool expected;
  } cases[] = {
      {"missing", nullptr, 0, false},
      {"empty", "", 0, true},
      {"short", "1", 1, true},
      {"binary", "\x00\xff\x1a\r\n\x80", 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data_ / "BBMASDEV.TXT");
    if (c.bytes) std::ofstream(data_ / "BBMASDEV.TXT", std::ios::binary).write(c.bytes, static_cast<std::streamsize>(c.size));
    bank::FILESBANKBIZ();
    EXPECT_EQ(bank::masDev(), c.expected);
  }
  {
    std::ofstream big(data_ / "BBMASDEV.TXT", std::ios::binary);
    big << std::string(1 << 20, 'x');
  }
  bank::FILESBANKBIZ();
  EXPECT_TRUE(bank::masDev());
}

TEST_F(BtabTablesTest, StatementKeyCompilesRestrictedAndPutsClosedStatementsFirst) {
  open(true);
  EXPECT_EQ(rt::macroEval("KivK(.T.)", rt::MacroMode::Restricted).stringOr(""), "I");
  EXPECT_EQ(rt::macroEval("KivK(.F.)", rt::MacroMode::Restricted).stringOr(""), "N");
  EXPECT_EQ(rt::macroEval("KivK(0)", rt::MacroMode::Restricted).stringOr(""), "N");
  EXPECT_EQ(bank::KIVK(Value(true)), "I");
  for (auto [serial, closed] : {std::pair{1, false}, {2, true}, {3, false}, {4, true}})
    appendRecord("kivonat", std::vector<std::pair<const char*, Value>>{{"KSORSZAM", Value(serial)}, {"KKESZ", Value(closed)}});
  ASSERT_TRUE(DBSELECT(bank::kivonat(), Value(false), Value(3)));
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<bool> order;
  for (w->goTop(); !w->eof(); w->skip(1)) order.push_back(w->fieldGet("KKESZ").logicalOr(false));
  EXPECT_EQ(order, (std::vector<bool>{true, true, false, false}));
}

TEST_F(BtabTablesTest, FieldMapFollowsTheOpenTable) {
  open(true);
  using finance::BANKBSTRU;
  pub::set("DEVIZAS", Value(false));
  const auto base = BANKBSTRU(false);
  pub::set("DEVIZAS", Value(true));
  const auto plain = BANKBSTRU(false), second = BANKBSTRU(true);
  auto withPosting = second;
  withPosting.push_back({"BBFELAZON", 'N', 8, 0});
  withPosting.push_back({"BBFELJEL", 'C', 1, 0});
  auto withStock = plain;
  withStock.push_back({"BBDKESZL", 'N', 14, 2});
  withStock.push_back({"BBDKESZLFT", 'N', 14, 2});
  auto compensation = second;
  for (const char* n : {"BBFAJ", "BBKONTJ", "BBFELAD", "BBKROGZ", "BBK36", "BBK37", "BBKDAT"}) compensation.push_back({n, 'C', 8, 0});
  auto postingAndStock = withPosting;
  postingAndStock.push_back({"BBDKESZL", 'N', 14, 2});
  postingAndStock.push_back({"BBDKESZLFT", 'N', 14, 2});
  auto stockAlone = plain;
  stockAlone.push_back({"BBDKESZL", 'N', 14, 2});  // without its forint field the stock is not kept
  const struct {
    const char* name;
    std::vector<table::FieldDef> fields;
    int count, at26, at27, at30, at31, feljel, keszl, keszlFt, at32, at34, at38;
  } cases[] = {
      {"base", base, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"currency", plain, 28, 26, 0, 27, 28, 0, 0, 0, 0, 0, 0},
      {"second currency", second, 31, 26, 27, 30, 31, 0, 0, 0, 0, 0, 0},
      {"posting", withPosting, 33, 26, 27, 30, 31, 33, 0, 0, 0, 0, 0},
      {"posting and stock", postingAndStock, 35, 26, 27, 30, 31, 33, 34, 35, 0, 0, 0},
      {"compensation", compensation, 38, 26, 27, 30, 31, 0, 0, 0, 32, 34, 38},
      {"stock", withStock, 30, 26, 0, 27, 28, 0, 29, 30, 0, 0, 0},
      {"stock without its value", stockAlone, 29, 26, 0, 27, 28, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table::WorkArea& w = bankTable(c.fields);
    const bank::BankFields f = bank::fieldsOf(w);
    EXPECT_EQ(f.count, c.count);
    EXPECT_EQ(f.field(bank::kSorszam), 1);
    EXPECT_EQ(f.field(bank::kDevszorz), 25);
    EXPECT_EQ(f.field(bank::kDbankktg), c.at26);
    EXPECT_EQ(f.field(bank::kSzdeviza), c.at27);
    EXPECT_EQ(f.field(bank::kDdbnkktg), c.at30);
    EXPECT_EQ(f.field(bank::kDkerelt), c.at31);
    EXPECT_EQ(f.feljel, c.feljel);
    EXPECT_EQ(f.keszl, c.keszl);
    EXPECT_EQ(f.keszlFt, c.keszlFt);
    EXPECT_EQ(f.keepsStock(), c.keszl > 0);
    EXPECT_EQ(f.field(bank::kFaj), c.at32);
    EXPECT_EQ(f.field(bank::kFeladJel), c.at34);
    EXPECT_EQ(f.field(bank::kKontDat), c.at38);
    // The table open under its own alias gives the same map.
    EXPECT_EQ(bank::fieldsOf().at, f.at);
  }
}

TEST_F(BtabTablesTest, TableWithoutSecondCurrencyKeepsItsFieldsThroughLoadAndStore) {
  open(true);
  table::WorkArea& w = bankTable(finance::BANKBSTRU(false));  // 28 fields
  const bank::BankFields f = bank::fieldsOf(w);
  ASSERT_TRUE(w.append());
  Value aGet = Value::array(std::vector<Value>(31));
  rt::Array& a = *aGet.asArray();
  a.at(bank::kSorszam) = Value(7);
  a.at(bank::kTipus) = Value("-AT ");
  a.at(bank::kDatum) = Value(rt::Date::fromYmd(2024, 5, 6));
  a.at(bank::kOsszeg) = Value::number(12000, 2);
  a.at(bank::kDeviza) = Value("EUR");
  a.at(bank::kSzdeviza) = Value("USD");   // no field for it here
  a.at(bank::kSzdevert) = Value::number(99, 2);
  a.at(bank::kDdbnkktg) = Value::number(5, 2);
  a.at(bank::kDkerelt) = Value::number(0.25, 2);
  f.store(w, aGet);
  w.commit();
  EXPECT_EQ(w.fieldGet(27).numberOr(-1), 5);
  EXPECT_EQ(w.fieldGet(28).numberOr(-1), 0.25);
  // A value of the wrong type for its field is refused, the field unchanged.
  EXPECT_FALSE(f.put(w, bank::kDdbnkktg, Value("EUR")));
  EXPECT_FALSE(f.put(w, bank::kSzdeviza, Value("EUR")));
  EXPECT_EQ(w.fieldGet(27).numberOr(-1), 5);
  const Value back = f.load(w);
  ASSERT_EQ(back.asArray()->size(), 31u);
  EXPECT_TRUE(back.asArray()->at(bank::kSzdeviza).isNil());
  EXPECT_EQ(back.asArray()->at(bank::kDdbnkktg).numberOr(-1), 5);
  EXPECT_EQ(back.asArray()->at(bank::kTipus).stringOr(""), "-AT ");
  EXPECT_TRUE(f.blank(w, bank::kSzdeviza).isNil());
  EXPECT_EQ(f.blank(w, bank::kTipus).stringOr(""), "    ");
  // A resave keeps the serial when asked.
  a.at(bank::kSorszam) = Value(8);
  f.store(w, aGet, true);
  EXPECT_EQ(w.fieldGet(1).numberOr(0), 7);
  w.commit();
  w.unlockAll();
  table::workAreas().closeAll();

  // Another reader of the file sees the fields where the table has them.
  const std::string out = (dir_ / "py.out").string();
  const int rc = table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
r = t[0]
with open(sys.argv[2], 'w') as o:
    o.write('%d|%s|%s|%s|%.2f|%.2f|%d' % (r.bbsorszam, r.bbtipus, r.bbdatum.isoformat(), r.bbdeviza, r.bbddbnkktg, r.bbdkerelt, len(t.field_names)))
)PY", {(data_ / "BANKBIZ.DBF").string(), out});
  ASSERT_EQ(rc, 0);
  std::ifstream in(out);
  std::string s;
  std::getline(in, s);
  EXPECT_EQ(s, "7|-AT |2024-05-06|EUR|5.00|0.25|28");
}

TEST_F(BtabTablesTest, TwoStationsMakingTheTablesAtOnceEndWithOneSet) {
  makeDataDir("btab");
  rt::setTaskDataDir(data_.string());
  rt::setDefaultDataDir(data_.string());
  pub::create("DEVIZAS", Value(true));
  const std::filesystem::path go = dir_ / "go";
  std::vector<pid_t> stations;
  for (int i = 0; i < 2; ++i)
    stations.push_back(elsewhere([&] {
      if (!waitFor(go)) return 2;
      return bank::createBankTables(true) ? 0 : 1;
    }));
  touch(go);
  for (pid_t p : stations) EXPECT_EQ(reap(p), 0);
  // One table of each name, nothing left of the making, and a third call keeps them.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(data_)) names.push_back(e.path().filename().string());
  for (const char* t : {"BANKBIZ.DBF", "KIVONAT.DBF", "BBIZTIP.DBF", "SBANK.DBF", "SZAMLAL.DBF"})
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(t)), 1) << t;
  for (const std::string& n : names) EXPECT_EQ(n.find(".banktables"), std::string::npos) << n;
  openDataDir();
  ASSERT_TRUE(bank::VANBANKBIZ());
  appendRecord("sbank", std::vector<std::pair<const char*, Value>>{{"SCSEKK", Value("11700000-1")}});
  table::workAreas().closeAll();
  ASSERT_TRUE(bank::createBankTables(true));
  ASSERT_TRUE(DBSELECT(bank::sbank(), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 1u);
  ASSERT_TRUE(DBSELECT(bank::bankbiz(), Value(false), Value(1)));
  EXPECT_TRUE(bank::fieldsOf(*table::workAreas().currentArea()).keepsStock());
}

}  // namespace
}  // namespace vab::testing
