// The small routines beside the card: signed row values, the stock-movement test, the user's
// stop, the work areas put back, the partner text, the year column and the source-document view.
#include <gtest/gtest.h>

#include "master/articles/turnover_fixture.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

class TurnoverUtils : public TurnoverTest {
 protected:
  // A scratch AFWORK-like table with one row.
  table::WorkArea* row(double partner, double qty, double value, double sign, int site = 1) {
    const std::string path = (data_ / "ROWS.DBF").string();
    if (!std::filesystem::exists(path))
      table::createTable(path, {{"DATUM", 'D', 8, 0}, {"TPHELY", 'N', 2, 0}, {"PARTNER", 'N', 4, 0}, {"BIZSZAM", 'C', 11, 0},
                                {"MENNYISEG", 'N', 12, 3}, {"KOD", 'C', 10, 0}, {"EGYSAR", 'N', 12, 2}, {"ERTEK", 'N', 14, 2},
                                {"ELOJEL", 'N', 2, 0}});
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "ROWS";
    if (!table::workAreas().select("ROWS")) table::workAreas().use(spec);
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->append();
    wa->fieldPut(2, Value(site));
    wa->fieldPut(3, Value::number(partner));
    wa->fieldPut(5, Value::number(qty));
    wa->fieldPut(8, Value::number(value));
    wa->fieldPut(9, Value::number(sign));
    return wa;
  }
};

TEST_F(TurnoverUtils, SignedQuantityAndValue) {
  row(0, 3, 360, -1);
  EXPECT_DOUBLE_EQ(articles::METRANS(), -3);
  EXPECT_DOUBLE_EQ(articles::ERTTRANS(), -360);
  row(0, -2, 50, 1);
  EXPECT_DOUBLE_EQ(articles::METRANS(), -2) << "a negative opening stock stays negative";
  EXPECT_DOUBLE_EQ(rt::callFunction("ERTTRANS").numberOr(0), 50);
}

TEST_F(TurnoverUtils, StockMovementTestOfAWarehouse) {
  seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A")}, {"RNYITOKE", Value::number(0.01, 2)}},
                  {{"RAKSZAM", Value(2)}, {"RASZAM", Value("A")}, {"RNYITOKE", Value::number(-0.01, 2)}},
                  {{"RAKSZAM", Value(3)}, {"RASZAM", Value("A")}, {"RNYITODAT", Value(ymd(2024, 1, 1))}},
                  {{"RAKSZAM", Value(4)}, {"RASZAM", Value("A")}},
                  {{"RAKSZAM", Value(5)}, {"RASZAM", Value("A")}, {"RCSOKKM", Value::number(1, 3)}}});
  const Value raktar = rt::publics::get("raktar");
  ASSERT_TRUE(DBSELECT(raktar, Value(false), Value(1)));
  row(0, 0, 0, 1);
  const int here = table::workAreas().current();
  const struct {
    int site;
    const char* article;
    bool any;
  } cases[] = {{1, "A", true}, {2, "A", true}, {3, "A", false}, {4, "A", false}, {5, "A", true}, {6, "A", false}, {1, "B", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(articles::AVANFORG(Value(c.site), Value(c.article)), c.any) << c.site << c.article;
    EXPECT_EQ(table::workAreas().current(), here);
  }
}

TEST_F(TurnoverUtils, UserStopAsksOnlyOnEscAndSwallowsOtherKeys) {
  const struct {
    int key;
    const char* answer;
    int mode;
    bool stop;
    const char* asked;
  } cases[] = {{0, "", 1, false, nullptr},
               {65, "", 1, false, nullptr},
               {27, "K", 1, true, "A feldolgozást megszakítja ?"},
               {27, "F", 1, false, "A feldolgozást megszakítja ?"},
               {27, "K", 0, true, "A nyomtatást megszakítja ?"}};
  for (const auto& c : cases) {
    boxes.clear();
    keys = {c.key, 66};
    answers = {c.answer};
    rt::currentTask().settings.device = "PRINTER";
    EXPECT_EQ(articles::PROCCANCEL(c.mode), c.stop) << c.key << c.answer;
    EXPECT_EQ(keys.size(), 1u) << "exactly one key taken";
    EXPECT_EQ(rt::currentTask().settings.device, "PRINTER");
    if (c.asked) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.asked);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  rt::currentTask().settings.device = "SCREEN";
}

TEST_F(TurnoverUtils, WorkAreasPutBack) {
  seed("agtor", {{{"ASZAM", Value("B")}}, {{"ASZAM", Value("A")}}, {{"ASZAM", Value("C")}}});
  const Value agtor = rt::publics::get("agtor");
  ASSERT_TRUE(DBSELECT(agtor, Value(false), Value(1)));
  table::WorkArea* art = table::workAreas().currentArea();
  const int area = art->number();
  art->setOrder(0);
  art->goTo(3);
  Value snapshot = Value::array(std::vector<Value>(static_cast<size_t>(area)));
  for (int i = 1; i <= area; ++i) snapshot.asArray()->at(i) = Value::array({Value(0), Value(1)});
  snapshot.asArray()->at(area) = Value::array({Value(1), Value(2)});
  row(0, 0, 0, 1);
  const int other = table::workAreas().current();
  articles::AFILEREST(area, Value::array());
  EXPECT_EQ(table::workAreas().current(), other) << "nothing remembered: nothing changes";
  articles::AFILEREST(area, snapshot);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(art->order(), 1);
  EXPECT_EQ(art->recNo(), 2u);
}

TEST_F(TurnoverUtils, PartnerTextAndYearColumn) {
  seed("partner", {{{"PSZAM", Value(7)}, {"PRNEV", Value("Szállító")}}});
  seed("tphely", {{{"TPSZAM", Value(3)}, {"TPNEV", Value("Harmadik")}}});
  row(7, 1, 1, 1);
  EXPECT_EQ(rt::rtrim(articles::PARTKIF(20)), "Szállító");
  row(-3, 1, 1, 1);
  EXPECT_EQ(articles::PARTKIF(12), "Harmadik    ");
  row(0, 1, 1, 1);
  EXPECT_EQ(articles::PARTKIF(5), "     ");
  EXPECT_EQ(articles::KIMINDEX(Value(ymd(2022, 6, 1)), 2022), 4);
  EXPECT_EQ(articles::KIMINDEX(Value(ymd(2024, 1, 1)), 2022), 6);
}

TEST_F(TurnoverUtils, SourceDocumentOfEachKind) {
  std::vector<std::string> calls;
  auto record = [&](const char* name) {
    rt::registerFunction(name, [&calls, name](rt::Args a) {
      std::string s = name;
      for (size_t i = 1; i <= a.count(); ++i) {
        const Value& v = a[i];
        s += "|" + (v.isString() ? "'" + v.asString() + "'" : v.isNumeric() ? std::to_string(static_cast<long>(v.asNumber())) : v.isLogical() ? (v.asLogical() ? ".T." : ".F.") : "NIL");
      }
      calls.push_back(s);
      return Value(true);
    });
  };
  for (const char* n : {"BSZKARB", "SZAMLAKARB", "RAKT_KARB", "FORG_KARB"}) record(n);
  row(0, 0, 0, 1);
  const int here = table::workAreas().current();
  const struct {
    const char* biz;
    const char* kind;
    const char* call;
  } cases[] = {
      {"12", "Beszerzés ", "BSZKARB|12|4"},  // the supply header keeps a number
      {"SZ-9", "Eladás    ", "SZAMLAKARB|'SZ-9      '|4"},
      {"1234567890S", "Szállító  ", "SZAMLAKARB|'1234567890'|4|NIL|.T."},
      {"ABC12S", "Szállító  ", "SZAMLAKARB|'ABC12     '|4|NIL|.T."},
      {"2024/0001As", "Szállító  ", "SZAMLAKARB|'2024/0001A'|4|NIL|.T."},
      {"", "Nyitókészl", "RAKT_KARB|2|'CSAVAR'|4"},
      {"  42", "Átadás-   ", "FORG_KARB|42|4"},
  };
  for (const auto& c : cases) {
    calls.clear();
    articles::BIZMEGT(Value(c.biz), Value(c.kind), Value(2), Value("CSAVAR"));
    ASSERT_EQ(calls.size(), 1u) << c.biz;
    EXPECT_EQ(calls[0], c.call);
    EXPECT_EQ(table::workAreas().current(), here) << c.kind;
  }
  // A view that is not there says so.
  rt::unregisterFunction("FORG_KARB");
  boxes.clear();
  articles::BIZMEGT(Value("5"), Value("Egyéb     "), Value(1), Value("CSAVAR"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
