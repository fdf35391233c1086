// Purchase prices in bulk: the closing date file, collection from the supplies delivered after
// it, and deletion up to a date with the pack and the closing date moving only forward.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "master/master_fixture.h"
#include "master/prices/price_collection.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;
using Rec = std::tuple<std::string, int, rt::Date, double>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

class PriceCollectionTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("bszarfeld");
    for (const char* t : {"BSZARAK", "BSZFEJ", "BSZTET"})
      if (!std::filesystem::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
    openDataDir();
    rt::clock::setFixedLocal(2024, 6, 30, 12);
    formatWas_ = rt::currentTask().settings.dateFormat;
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN", "MOZIZ"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [](rt::Args) { return Value(); });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      offered = util_var("dTorlDat");
      if (!upTo.empty()) rt::assignVar("dTorlDat", Value(upTo));
      return Value(key);
    });
  }
  void TearDown() override {
    rt::currentTask().settings.dateFormat = formatWas_;
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  static Value util_var(const char* n) {
    Value v;
    rt::findVar(n, v);
    return v;
  }

  void closingFile(const std::string& text) { std::ofstream(data_ / "BSZARZAR.TXT") << text; }
  std::string closingText() {
    std::ifstream in(data_ / "BSZARZAR.TXT");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void prices(const std::vector<Rec>& rows) {
    std::vector<Row> r;
    for (const auto& [code, supplier, date, price] : rows)
      r.push_back({{"BACIKK", Value(code)}, {"BASZALL", Value(supplier)}, {"BADATUM", Value(date)}, {"BAAR", Value::number(price, 2)}});
    seedTable("BSZARAK", r);
  }

  // Records in the file, deleted ones too.
  uint32_t fileRecords() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("BSZARAK"), Value(false), Value(0)));
    return table::workAreas().currentArea()->lastRec();
  }

  std::vector<Rec> stored(bool withDeleted = false) {
    std::vector<Rec> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("BSZARAK"), Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip())
      if (withDeleted || !w.deleted())
        out.emplace_back(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), static_cast<int>(w.fieldGet(2).numberOr(0)),
                         w.fieldGet(3).asDate(), w.fieldGet(4).numberOr(0));
    return out;
  }

  void supplies() {
    seedTable("bszfej", std::vector<Row>{
                            {{"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(d(3, 1))}, {"BSZALLKOD", Value(5)}},
                            {{"BSZLSZAM", Value(2)}, {"BSZLDAT", Value(d(3, 2))}, {"BSZALLKOD", Value(5)}, {"BDEVSZORZ", Value::number(300, 5)}},
                            {{"BSZLSZAM", Value(3)}, {"BSZLDAT", Value(d(3, 2))}, {"BSZALLKOD", Value(6)}},
                        });
    auto item = [](int id, int n, const char* code, double price) {
      return Row{{"BSZLSZM", Value(id)}, {"BTETSZ", Value(n)}, {"BCIKKSZAM", Value(code)}, {"BEEGYSAR", Value::number(price, 2)}};
    };
    seedTable("bsztet", std::vector<Row>{item(1, 1, "A-1", 100), item(2, 1, "A-1", 10), item(2, 2, "A-1", 12), item(3, 1, "A-1", 50),
                                         item(2, 3, "A-2", 7), item(9, 1, "A-3", 1)});
  }

  std::vector<std::string> boxes;
  Value offered;
  rt::Date upTo;
  int key = 3;
  std::string formatWas_;
};

TEST_F(PriceCollectionTest, ClosingDateFromTheFileInEitherYearForm) {
  const struct {
    const char* text;  // nullptr: no file
    const char* format;
    rt::Date want;
  } cases[] = {{nullptr, "yyyy.mm.dd", rt::Date::fromYmd(2023, 7, 1)},
               {"2024.03.01", "yyyy.mm.dd", d(3, 1)},
               {"24.03.01\r\n", "yyyy.mm.dd", d(3, 1)},
               {"2024.03.01", "dd.mm.yyyy", d(3, 1)},
               {"nem dátum", "yyyy.mm.dd", rt::Date::fromYmd(2023, 7, 1)}};
  for (const auto& c : cases) {
    std::filesystem::remove(data_ / "BSZARZAR.TXT");
    if (c.text) closingFile(c.text);
    rt::currentTask().settings.dateFormat = c.format;
    EXPECT_EQ(rt::callFunction("BSZARVEG").asDate(), c.want) << (c.text ? c.text : "none") << " " << c.format;
  }
}

TEST_F(PriceCollectionTest, OnePricePerArticleSupplierAndDayAfterTheClosingDate) {
  closingFile("2024.03.01");
  supplies();
  prices({{"A-2", 5, d(3, 2), 1999}});  // entered by hand: stays as it is
  rt::callFunction("BSZARFELD");
  const std::vector<Rec> want{{"A-2", 5, d(3, 2), 1999}, {"A-1", 5, d(3, 2), 3000}, {"A-1", 6, d(3, 2), 50}};
  EXPECT_EQ(stored(), want);
  rt::callFunction("BSZARFELD");
  EXPECT_EQ(stored(), want);
  // The closing date a day earlier: the supply of that day comes in too.
  closingFile("2024.02.29");
  rt::callFunction("BSZARFELD");
  EXPECT_EQ(stored().size(), 4u);
  EXPECT_EQ(stored().back(), (Rec{"A-1", 5, d(3, 1), 100}));
}

// Collection holds the table's file lock: while another workstation holds it (collecting too),
// this one stores nothing rather than a key the other may be storing.
TEST_F(PriceCollectionTest, CollectionWaitsForTheTableOfAnotherWorkstation) {
  closingFile("2024.03.01");
  supplies();
  OtherWorkstation other(data_ / "BSZARAK.DBF", OtherWorkstation::Holds::File);
  ASSERT_TRUE(other.took());
  rt::callFunction("BSZARFELD");
  EXPECT_TRUE(stored().empty());
  other.release();
  rt::callFunction("BSZARFELD");
  EXPECT_EQ(stored().size(), 3u);
}

TEST_F(PriceCollectionTest, DeletionUpToADateMovesTheClosingDateOnlyForward) {
  const std::vector<Rec> rows{{"A-1", 5, d(3, 1), 1}, {"A-2", 5, d(3, 5), 2}, {"A-3", 5, d(3, 6), 3}, {"A-1", 6, d(2, 1), 4}};
  const struct {
    const char* closing;
    rt::Date upTo;
    int key;
    uint32_t left;
    const char* written;
  } cases[] = {{"2024.03.01", d(3, 5), 3, 1, "2024.03.05"},
               {"2024.03.01", d(3, 5), 27, 4, "2024.03.01"},
               {"2024.04.01", d(3, 1), 3, 2, "2024.04.01"}};
  for (const auto& c : cases) {
    DB_IO(rt::publics::get("BSZARAK"), DBIO_CLOSE);
    std::filesystem::remove(data_ / "BSZARAK.DBF");
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).starts_with("BSZAR")) std::filesystem::remove(e.path());
    makeCatalogueTable("BSZARAK", (data_ / "BSZARAK.DBF").string());
    prices(rows);
    closingFile(c.closing);
    upTo = c.upTo;
    key = c.key;
    rt::callFunction("BSZARTORL");
    EXPECT_EQ(offered.isDate() ? rt::dtoc(offered.asDate(), "yyyy.mm.dd") : "", c.closing);
    EXPECT_EQ(fileRecords(), c.left) << c.written;  // packed: no deleted record left
    EXPECT_EQ(closingText(), c.written);
  }
  EXPECT_TRUE(boxes.empty());
}

// Another workstation has the table open: the records are deleted, the pack waits for a later
// run and the clerk is told.
TEST_F(PriceCollectionTest, NoPackWhileAnotherWorkstationHasTheTableOpen) {
  prices({{"A-1", 5, d(3, 1), 1}, {"A-2", 5, d(3, 9), 2}});
  OtherWorkstation other(data_ / "BSZARAK.DBF", OtherWorkstation::Holds::Open);
  ASSERT_TRUE(other.took());
  upTo = d(3, 5);
  rt::callFunction("BSZARTORL");
  other.release();
  EXPECT_EQ(fileRecords(), 2u);
  EXPECT_EQ(stored().size(), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("A beszerzési ár tábla más munkahelyen is használatban van")) << boxes[0];
  EXPECT_EQ(closingText(), "2024.03.05");
}

}  // namespace
}  // namespace vab::testing
