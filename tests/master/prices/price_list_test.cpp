// The article's price list with today's promotion and gross prices, its window, and the warning
// for an article already on another line of the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "master/master_fixture.h"
#include "master/prices/price_list.h"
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

std::vector<std::string> texts(const Value& list) {
  std::vector<std::string> out;
  for (const Value& e : list.asArray()->items) out.push_back(e.asArray()->at(1).stringOr(""));
  return out;
}

class PriceListTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("pricelist");
    makeCatalogueTable("SPECAR", (data_ / "SPECAR.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2024, 3, 15, 12);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      letters.push_back(a[5].stringOr(""));
      return Value(answer);
    });
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}, {"AAR1", Value::number(1000, 2)},
                            {"AAR2", Value::number(99.99, 2)}, {"AAR3", Value::number(10, 2)}, {"AAR4", Value::number(0, 2)}},
                           {{"ASZAM", Value("B-1")}, {"ANEV", Value("Citrom")}, {"AAFA", Value("5")}, {"AAR1", Value::number(200, 2)}},
                       });
    seedTable("specar", std::vector<Row>{
                            {{"SPARCIKK", Value("A-1")}, {"SPARKEZD", Value(d(3, 1))}, {"SPARVEG", Value(d(3, 31))},
                             {"SPARAR1", Value::number(800, 2)}, {"SPARAR2", Value::number(80, 2)}},
                            {{"SPARCIKK", Value("B-1")}, {"SPARKEZD", Value(d(3, 1))}, {"SPARVEG", Value(d(3, 14))},
                             {"SPARAR1", Value::number(150, 2)}},
                        });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  static void onArticle(const char* code) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(code)));
  }

  std::vector<std::string> boxes, letters;
  std::string answer = "N";
};

TEST_F(PriceListTest, TodaysPromotionReplacesOrFollowsTheSalePrices) {
  const std::string period = "Akció (" + rt::dtoc(d(3, 1)) + "-" + rt::dtoc(d(3, 31)) + ")";
  const std::vector<std::string> sale{"     1000.00", "       99.99", "       10.00", "        0.00"};
  const std::vector<std::string> promo{"    800.00", "     80.00", "      0.00", "      0.00"};
  std::vector<std::string> both = sale;
  both.insert(both.end(), promo.begin(), promo.end());
  both.push_back(period);
  const struct {
    const char* code;
    Value keep, period;
    std::vector<std::string> want;
  } cases[] = {
      {"A-1", Value(), Value(), promo},
      {"A-1", Value(true), Value(true), both},
      {"A-1", Value(true), Value(), {both.begin(), both.begin() + 8}},
      // A promotion that ended yesterday: the sale prices, no period.
      {"B-1", Value(true), Value(true), {"      200.00", "        0.00", "        0.00", "        0.00"}},
  };
  for (const auto& c : cases) {
    onArticle(c.code);
    const Value pos = Value::array({Value(5), Value(30)});
    const int area = table::workAreas().current();
    EXPECT_EQ(texts(rt::callFunction("ARFELTOLT", {pos, c.keep, c.period})), c.want) << c.code;
    EXPECT_EQ(pos.asArray()->at(2).numberOr(0), 30);
    EXPECT_EQ(table::workAreas().current(), area);
  }
}

TEST_F(PriceListTest, GrossPricesBesideTheNetOnesMoveTheWindowLeft) {
  std::ofstream(data_ / "BRELADAR.TXT") << "";
  onArticle("A-1");
  const Value pos = Value::array({Value(5), Value(30)});
  const std::vector<std::string> got = texts(prices::ARFELTOLT(pos, Value(true), Value(true)));
  ASSERT_EQ(got.size(), 9u);
  // 99.99 × 1.27 = 126.9873 is rounded to one decimal first.
  EXPECT_EQ(got[0], "     1000.00 N     1270.00 B");
  EXPECT_EQ(got[1], "       99.99 N      127.00 B");
  EXPECT_EQ(got[4], "    800.00 N     1016.00 B");
  EXPECT_TRUE(got[8].starts_with("Akció (")) << got[8];
  EXPECT_EQ(pos.asArray()->at(2).numberOr(0), 17);
}

TEST_F(PriceListTest, PriceWindowShowsFourOrNineLines) {
  struct Write {
    int row, col;
    std::string text;
    bool operator==(const Write&) const = default;
  };
  for (const char* code : {"A-1", "B-1"}) {
    Value spec;
    std::vector<Write> writes;
    int keys = 0, closed = 0;
    rt::registerFunction("ABLAKNYIT", [&](rt::Args a) { return spec = a[1], Value(); });
    rt::registerFunction("ABLAKIR", [&](rt::Args a) {
      writes.push_back({static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)), a[3].stringOr("")});
      return Value();
    });
    rt::registerFunction("INKEY", [&](rt::Args) { return ++keys, Value(13); });
    rt::registerFunction("ABLAKZAR", [&](rt::Args) { return ++closed, Value(); });
    onArticle(code);
    rt::callFunction("ARDISP1", {Value(code)});
    const bool promo = std::string(code) == "A-1";
    ASSERT_TRUE(spec.isArray()) << code;
    EXPECT_EQ(spec.asArray()->at(1).numberOr(0), promo ? 7 : 10) << code;
    EXPECT_EQ(spec.asArray()->at(3).numberOr(0), promo ? 17 : 15) << code;
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(writes.size(), promo ? 9u : 4u);
    EXPECT_EQ(writes[0], (Write{1, 1, promo ? " 1.     1000.00" : " 1.      200.00"}));
    if (promo) {
      EXPECT_EQ(writes[4].row, 5);
      EXPECT_EQ(writes[4].col, 2);
      EXPECT_TRUE(writes[4].text.starts_with("Akció ("));
      EXPECT_EQ(writes[5], (Write{6, 1, " 1.    800.00"}));
      EXPECT_EQ(writes[8], (Write{9, 1, " 4.      0.00"}));
    }
  }
}

class RepeatWarningTest : public PriceListTest {
 protected:
  void SetUp() override {
    PriceListTest::SetUp();
    const std::string file = (dir_ / "TETEL.DBF").string();
    table::createTable(file, {{"SZAM", 'C', 10, 0}, {"SOR", 'N', 3, 0}, {"CIKK", 'C', 14, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    lines = table::workAreas().use(spec, 0);
    const std::pair<const char*, const char*> rows[] = {{"S1", "A-1"}, {"S1", "A-2"}, {"S1", "A-3"},
                                                         {"S2", "A-1"}, {"S3", "A-5"}, {"S3", "A-10"}};
    table::WorkArea& w = *table::workAreas().area(lines);
    for (const auto& [doc, art] : rows) {
      w.append();
      w.fieldPut(1, Value(doc));
      w.fieldPut(2, Value(static_cast<int>(w.recNo())));
      w.fieldPut(3, Value(art));
    }
    w.unlockAll();
    aGetScope = std::make_unique<rt::PrivateScope>();
    aGetScope->declare("aGet", Value::array({Value(), Value(), Value()}));
    rt::registerFunction("NLASTKEY", [this](rt::Args) { return Value(lastKey); });
  }
  void TearDown() override {
    aGetScope.reset();
    PriceListTest::TearDown();
  }

  // The check on line `rec` with `code` typed into the article field.
  bool enter(uint32_t rec, const char* code) {
    onArticle("B-1");
    const uint32_t artRec = table::workAreas().currentArea()->recNo();
    table::workAreas().select(lines);
    table::WorkArea& w = *table::workAreas().area(lines);
    w.goTo(rec);
    typeCode(code);
    const bool ok = prices::AGNEMVOLTMEG();
    EXPECT_EQ(table::workAreas().current(), lines);
    EXPECT_EQ(w.recNo(), rec);
    EXPECT_EQ(table::workAreas().area(table::workAreas().areaOf("AGTOR"))->recNo(), artRec);
    return ok;
  }
  static void typeCode(const char* code) {
    Value aGet;
    ASSERT_TRUE(rt::findVar("aGet", aGet));
    aGet.asArray()->at(3) = Value(rt::padr(code, 14));
  }

  int lines = 0, lastKey = 13;
  std::unique_ptr<rt::PrivateScope> aGetScope;
};

TEST_F(RepeatWarningTest, AnArticleOnAnotherLineOfTheDocumentIsAskedAbout) {
  const std::string warning = "A korábban rögzített tételek között már volt ez a cikkszám !|Jóváhagyja ?";
  const struct {
    uint32_t rec;
    const char* code;
    bool asked;
  } cases[] = {
      {3, "A-1", true},    // on the first line, found backwards
      {1, "A-3", true},    // on the third line, found forwards
      {2, "A-2", false},   // the line itself does not count
      {4, "A-1", false},   // another document's line does not count
      {5, "A-1", false},   // "A-10" is another article
      {6, "A-5", true},    // the last line of the table, found backwards
      {3, "A-9", false},
  };
  for (const auto& c : cases) {
    for (const char* ans : {"N", "I"}) {
      boxes.clear();
      answer = ans;
      EXPECT_EQ(enter(c.rec, c.code), !c.asked || answer == "I") << c.rec << " " << c.code;
      EXPECT_EQ(boxes, c.asked ? std::vector<std::string>{warning} : std::vector<std::string>{}) << c.rec << " " << c.code;
      if (c.asked) {
        EXPECT_EQ(letters.back(), "IN");
      }
    }
  }
}

TEST_F(RepeatWarningTest, PageDownIsAskedTooAndTheMarkerFileTurnsItOff) {
  lastKey = 3;
  EXPECT_FALSE(enter(3, "A-1"));
  EXPECT_EQ(boxes.size(), 1u);
  std::ofstream(data_ / "CIKKFIGY.TXT") << "";
  EXPECT_TRUE(enter(3, "A-1"));
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
