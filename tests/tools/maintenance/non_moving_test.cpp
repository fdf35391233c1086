// The articles without stock that have not moved since a day: a line on the day itself is a
// movement, stock summed over the warehouses keeps an article off, the earlier lines are told by
// area ("Számla:2,Forgalom:1"), the delivery notes only when their table is there, and the areas
// column is cut at 60 and padded to one width.
#include <gtest/gtest.h>

#include <map>

#include "master/master_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

const rt::Date kSince = rt::Date::fromYmd(2026, 6, 1);
const rt::Date kBefore = kSince - 1;

class NonMoving : public MasterTest {
 protected:
  void open(bool deliveryNotes) {
    makeDataDir("nemmozog");
    if (deliveryNotes) {
      makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
      makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    }
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value();
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      title = a[2].isArray() ? a[2].asArray()->items[0].stringOr("") : "";
      for (const Value& r : a[3].asArray()->items) {
        const auto& it = r.asArray()->items;
        listed[std::string(rt::rtrim(it[0].stringOr("")))] = it[2].stringOr("");
        EXPECT_TRUE(it[3].logicalOr(false)) << "every row starts marked";
      }
      return Value();
    });
  }
  void TearDown() override { closeDataDir(); }
  void articles(std::initializer_list<const char*> codes) {
    std::vector<Row> rows;
    for (const char* c : codes) rows.push_back({{"ASZAM", Value(c)}, {"ANEV", Value(std::string("Áru ") + c)}});
    seedTable("agtor", rows);
  }
  // An invoice with its header dated `day` and one line per article.
  void invoice(const char* number, rt::Date day, std::initializer_list<const char*> items) {
    seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(day)}}});
    std::vector<Row> lines;
    for (const char* a : items) lines.push_back({{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(a)}});
    seedTable("szlatet", lines);
  }
  void movement(const char* article, rt::Date day) {
    seedTable("forg", std::vector<Row>{{{"FCIKK", Value(article)}, {"FDATUM", Value(day)}}});
  }
  void stock(int warehouse, const char* article, double quantity) {
    seedTable("raktar", std::vector<Row>{{{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)},
                                          {"RNYITOKM", Value::number(quantity, 3)}}});
  }
  std::vector<std::string> boxes;
  std::string title;
  std::map<std::string, std::string> listed;
};

TEST_F(NonMoving, TheDayCountsStockIsSummedAndEarlierLinesAreToldByArea) {
  open(false);
  articles({"NAPON", "SOSEM", "REGI", "KESZLET", "NEGATIV", "NULLASUM", "RENDELT", "BESZALL"});
  invoice("1", kSince, {"NAPON"});
  invoice("2", kBefore, {"REGI", "REGI"});
  movement("REGI", kBefore - 30);
  stock(1, "KESZLET", 3);
  stock(1, "NEGATIV", -1);
  stock(1, "NULLASUM", 5);
  stock(2, "NULLASUM", -5);
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(7)}, {"RRENDDAT", Value(kSince + 10)}}});
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(7)}, {"RTCIKKSZAM", Value("RENDELT")}}});
  seedTable("bszfej", std::vector<Row>{{{"BSZLSZAM", Value(9)}, {"BSZLDAT", Value(kBefore)}}});
  seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value(9)}, {"BCIKKSZAM", Value("BESZALL")}}});

  rt::callFunction("NEMMOZOG", {Value(kSince)});

  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(title, rt::dtoc(kSince) + " óta nem mozó áruk listája !");
  const std::string w(19, ' ');  // "Számla:2,Forgalom:1" is the widest text
  EXPECT_EQ(listed, (std::map<std::string, std::string>{{"SOSEM", w},
                                                         {"REGI", "Számla:2,Forgalom:1"},
                                                         {"NULLASUM", w},
                                                         {"BESZALL", rt::padr("Beszáll.:1", 19)}}));
}

TEST_F(NonMoving, TheDayAsTextOrAskedAndNothingToList) {
  open(false);
  articles({"MOZGO"});
  movement("MOZGO", kSince + 1);
  rt::callFunction("NEMMOZOG", {Value(rt::dtoc(kSince))});
  EXPECT_TRUE(listed.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nincs"), std::string::npos) << boxes[0];

  boxes.clear();
  table::workAreas().closeAll();
  rt::callFunction("NEMMOZOG", {Value("32.13.99")});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("32.13.99"), std::string::npos) << "a text that is no date is named";

  boxes.clear();
  table::workAreas().closeAll();
  rt::registerFunction("DATBEKER", [](rt::Args) { return Value(kSince + 2); });
  rt::callFunction("NEMMOZOG");
  EXPECT_EQ(listed, (std::map<std::string, std::string>{{"MOZGO", "Forgalom:1"}}));
}

TEST_F(NonMoving, EveryAreaAndTheAreasColumnCutAtSixty) {
  open(true);
  articles({"MIND", "EGY"});
  invoice("1", kBefore, {"MIND"});
  seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", Value("3")}, {"SZALLDAT", Value(kBefore)}}});
  seedTable("szalltet", std::vector<Row>{{{"SZAMLSZM", Value("3")}, {"CIKKSZAM", Value("MIND")}}});
  seedTable("bszfej", std::vector<Row>{{{"BSZLSZAM", Value(9)}, {"BSZLDAT", Value(kBefore)}}});
  seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value(9)}, {"BCIKKSZAM", Value("MIND")}}});
  movement("MIND", kBefore);
  movement("EGY", kBefore);
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(7)}, {"RRENDDAT", Value(kBefore)}}});
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(7)}, {"RTCIKKSZAM", Value("MIND")}}});
  seedTable("srendfej", std::vector<Row>{{{"SRENDSZAM", Value(8)}, {"SRENDDAT", Value(kBefore)}}});
  seedTable("srendtet", std::vector<Row>{{{"STRENDSZAM", Value(8)}, {"STCIKKSZAM", Value("MIND")}}});

  rt::callFunction("NEMMOZOG", {Value(kSince)});

  const std::string all = "Számla:1,Szállító:1,Beszáll.:1,Forgalom:1,Rendelés:1,Saj.rend.:1";  // 64 characters
  EXPECT_EQ(listed["MIND"], rt::padr(all, 60));
  EXPECT_EQ(listed["EGY"], rt::padr("Forgalom:1", 60));
}

TEST_F(NonMoving, OneNumberInTwoAreasIsTwoDocumentsWithTheirOwnDays) {
  open(false);
  articles({"ABESZ", "BREND", "CSZLA"});
  // Supply 7 is old, customer order 7 is new; invoice "1" is old for both its lines.
  seedTable("bszfej", std::vector<Row>{{{"BSZLSZAM", Value(7)}, {"BSZLDAT", Value(kBefore)}}});
  seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value(7)}, {"BCIKKSZAM", Value("ABESZ")}}});
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(7)}, {"RRENDDAT", Value(kSince)}}});
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(7)}, {"RTCIKKSZAM", Value("BREND")}}});
  invoice("1", kBefore, {"ABESZ", "CSZLA"});

  rt::callFunction("NEMMOZOG", {Value(kSince)});

  EXPECT_EQ(listed, (std::map<std::string, std::string>{{"ABESZ", "Számla:1,Beszáll.:1"}, {"CSZLA", rt::padr("Számla:1", 19)}}));
}

TEST(NonMovingAreas, RunsOfOneAreaAreCountedTogether) {
  auto pairs = [](std::initializer_list<int> areas) {
    std::vector<Value> out;
    int rec = 0;
    for (int a : areas) out.push_back(Value::array({Value(a), Value(++rec)}));
    return Value::array(std::move(out));
  };
  const struct {
    std::initializer_list<int> areas;
    const char* text;
  } cases[] = {{{}, ""},
               {{1, 1, 4}, "Számla:2,Forgalom:1"},
               {{3}, "Beszáll.:1"},
               {{1, 4, 1}, "Számla:1,Forgalom:1,Számla:1"},
               {{2, 5, 5, 6}, "Szállító:1,Rendelés:2,Saj.rend.:1"}};
  for (const auto& c : cases) EXPECT_EQ(rt::callFunction("TERFELD", {pairs(c.areas)}).stringOr("?"), c.text);
}

}  // namespace
}  // namespace vab::testing
