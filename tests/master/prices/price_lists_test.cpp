// The views of the partner price table: one partner's list on a day (by product group), the
// entry browse with its keys, the view of one price list, and the consumer price column.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "master/master_fixture.h"
#include "master/prices/price_lists.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

class PriceListsTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("partarlst");
    makeCatalogueTable("PARTAR", (data_ / "PARTAR.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2024, 3, 15, 12);
    std::filesystem::create_directories(dir_ / "WORK");
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    ::setenv("VAB_WORK_DIR", (dir_ / "WORK").c_str(), 1);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "MOZIZ", "SAVSETK", "RESTSETK", "GETGEN"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("SETKEY_R", [this](rt::Args a) { return keys[static_cast<int>(a[1].numberOr(0))] = a[2], Value(); });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      for (const auto& [name, v] : dialog) rt::assignVar(name, v);
      return Value(3);
    });
    rt::registerFunction("SETLIMITED", [this](rt::Args a) { return limited = a[1], Value(); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      title = a[3].asArray()->at(1).stringOr("");
      columns = a[4];
      enter = a[12];
      if (a[3].asArray()->size() >= 4 && a[3].asArray()->at(4).isBlock()) rt::evalBlock(a[3].asArray()->at(4));
      rows.clear();
      // Through a work table: its W1 holds the record numbers of the entries shown.
      if (table::WorkArea* w = a[13].isNumeric() ? table::workAreas().area(static_cast<int>(a[13].asNumber())) : nullptr)
        for (w->goTop(); !w->eof(); w->skip()) rows.push_back(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
      if (inBrowse) inBrowse();
      return Value();
    });
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Más Bt.")}}});
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}, {"ACSOP", Value("1")}},
                           {{"ASZAM", Value("A-2")}, {"ANEV", Value("Banán")}, {"AAFA", Value("AM")}, {"ACSOP", Value("10")}},
                           {{"ASZAM", Value("B-1")}, {"ANEV", Value("Citrom")}, {"AAFA", Value("5")}, {"ACSOP", Value("2")}},
                       });
    std::vector<Row> prices;
    auto entry = [](int p, const char* code, double price, rt::Date from, rt::Date to) {
      return Row{{"PAPARTKOD", Value(p)}, {"PACIKKSZ", Value(code)}, {"PANETAR", Value::number(price, 2)}, {"PAKEZDDAT", Value(from)},
                 {"PAVEGDAT", Value(to)}};
    };
    seedTable("PartAr", std::vector<Row>{entry(1, "A-1", 90, d(3, 1), d(3, 31)), entry(1, "A-2", 80, d(3, 1), d(3, 31)),
                                         entry(1, "B-1", 9, d(3, 1), d(3, 31)), entry(1, "A-1", 95, d(4, 1), d(4, 30)),
                                         entry(2, "A-1", 50, d(3, 1), d(3, 31)), entry(1, "B-1", 8, d(3, 1), d(12, 31))});
  }
  void TearDown() override {
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  std::map<std::string, Value> dialog{{"nPart", Value(1)}, {"dDat", Value(d(3, 15))}};
  std::map<int, Value> keys;
  std::vector<std::string> boxes;
  std::vector<uint32_t> rows;
  Value columns, enter, limited;
  std::string title;
  int browses = 0;
  std::function<void()> inBrowse;
  std::string workDirWas_;
};

TEST_F(PriceListsTest, ConsumerPrice) {
  const struct {
    const char* code;
    double net, gross;
  } cases[] = {{"A-1", 1000, 1270}, {"A-1", 99.99, 127}, {"A-2", 1000, 1000}, {"B-1", 10.05, 10.6}, {"A-1", 1e8, 0}, {"X-9", 50, 50}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(prices::FOGYAR(Value(c.code), c.net), c.gross) << c.code << " " << c.net;
}

TEST_F(PriceListsTest, APartnersListOnADayByProductGroup) {
  const struct {
    const char* group;
    std::vector<uint32_t> rows;
  } cases[] = {{"", {1, 2, 6}}, {"1", {1, 2}}, {"2", {6}}};  // B-1: the entry the look-up answers with
  for (const auto& c : cases) {
    dialog["cACsop"] = Value(c.group);
    rows.clear();
    rt::callFunction("PARTARLIST");
    EXPECT_EQ(rows, c.rows) << c.group;
  }
  EXPECT_EQ(title, "Partner árjegyzék\xC2\xA0Teszt Kft.\xC2\xA0Érvényes:" + rt::dtoc(d(3, 15)));
  EXPECT_EQ(columns.asArray()->size(), 6u);
  // No entry valid on the day: the message and no list.
  dialog = {{"nPart", Value(2)}, {"dDat", Value(d(5, 1))}, {"cACsop", Value("")}};
  const int before = browses;
  rt::callFunction("PARTARLIST");
  EXPECT_EQ(browses, before);
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs az adott partnernek ártáblája !"});
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_ / "WORK")) ADD_FAILURE() << e.path();
}

TEST_F(PriceListsTest, OnePriceListIsTheEntriesOfItsPartnerAndPeriod) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("PartAr"), Value(false), Value(0)));
  table::WorkArea& p = *table::workAreas().currentArea();
  p.goTo(2);
  rt::callFunction("PARTARLST1");
  std::vector<double> recs;
  for (const Value& r : limited.asArray()->items) recs.push_back(r.numberOr(0));
  EXPECT_EQ(recs, (std::vector<double>{1, 2, 3}));  // not B-1 to 31 December, nor April, nor partner 2
  EXPECT_EQ(title, "Teszt Kft. ( " + rt::dtoc(d(3, 1)) + " - " + rt::dtoc(d(3, 31)) + " )");
  EXPECT_EQ(TableDesc(rt::publics::get("PartAr")).title(), "Eladási árak");
}

TEST_F(PriceListsTest, TheEntryBrowseDeletesAListOnlyWhenConfirmed) {
  for (bool yes : {false, true}) {
    rt::registerFunction("MMG", [yes](rt::Args) { return Value(yes); });
    inBrowse = [this] {
      table::WorkArea& p = *table::workAreas().currentArea();
      p.goTo(1);
      rt::evalBlock(keys[-8]);
    };
    rt::callFunction("PARTARLST");
    ASSERT_TRUE(DBSELECT(rt::publics::get("PartAr"), Value(false), Value(0)));
    table::WorkArea& p = *table::workAreas().currentArea();
    std::vector<uint32_t> deleted;
    for (uint32_t r = 1; r <= p.lastRec(); ++r) {
      p.goTo(r);
      if (p.deleted()) deleted.push_back(r);
    }
    // The list of partner 1 from 1 March: every article and last day.
    EXPECT_EQ(deleted, yes ? (std::vector<uint32_t>{1, 2, 3, 6}) : std::vector<uint32_t>{}) << yes;
  }
}

// An installation without the partner price table (the dictionary then describes none): both
// lists say so and open nothing.
TEST_F(PriceListsTest, WithoutThePriceTableTheListsSaySo) {
  rt::publics::set("PartAr", Value());
  rt::callFunction("PARTARLIST");
  rt::callFunction("PARTARLST");
  EXPECT_EQ(browses, 0);
  EXPECT_EQ(boxes, std::vector<std::string>(2, "A partner ártáblák táblája (PARTAR)|ebben a telepítésben nincs."));
}

}  // namespace
}  // namespace vab::testing
