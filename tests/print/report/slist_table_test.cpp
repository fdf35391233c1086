#include "print/report/slist_table.h"

#include "platform/rt/strings.h"
#include "print/report/slist.h"
#include "slist_fixture.h"

namespace vab::test {
namespace {

using report::screenListState;

Value num(double d) { return Value::number(d); }
Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

class SlistTableTest : public SlistTest {
 protected:
  // A work table of the given fields, open exclusively and selected; its area.
  int makeWork(const std::string& name, const std::vector<table::FieldDef>& fields) {
    return openNewTable(work_, name, fields);
  }
  void TearDown() override {
    screenListState() = report::ScreenListState();
    SlistTest::TearDown();
  }
};

TEST_F(SlistTableTest, TotalRowKeysAndLabels) {
  struct Case {
    int lang;
    table::FieldDef key;
    bool indexed;
    Value want;
  } cases[] = {
      {1, {"W1", 'C', 9, 0}, true, Value(rt::chr(255) + "Összesen:")},
      {1, {"W1", 'C', 7, 0}, false, Value("Össz:")},
      {1, {"W1", 'C', 4, 0}, false, Value("Ö:")},
      {3, {"W1", 'C', 7, 0}, false, Value("Total:")},
      {2, {"W1", 'C', 5, 0}, false, Value("Tot:")},
      {3, {"W1", 'C', 3, 0}, false, Value("T:")},
      // Longer than the field: stored whole, the field widened.
      {3, {"W1", 'C', 4, 0}, true, Value(rt::chr(255) + "Tot:")},
      {1, {"W1", 'N', 4, 0}, true, num(9999)},
      {1, {"W1", 'N', 8, 2}, true, num(99999)},
      {1, {"W1", 'D', 8, 0}, true, Value(rt::Date::fromYmd(2999, 12, 31))},
      {1, {"W1", 'N', 4, 0}, false, num(0)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    lang = c.lang;
    report::ScreenListState& s = screenListState();
    s = report::ScreenListState();
    s.nKeyLevels = 1;
    s.aSumAcc = arr({arr({num(7.5), num(2.5)}), arr({num(3), num(1)})});
    const int area = makeWork("WT" + std::to_string(n++), {c.key, {"W2", 'N', 8, 2}, {"W3", 'N', 6, 0}});
    report::WDBAPPEND(area, 1, false, c.indexed);
    table::WorkArea& w = *table::workAreas().area(area);
    const Value got = w.fieldGet(1);
    if (c.want.isString()) {
      EXPECT_EQ(std::string(rt::rtrim(got.stringOr(""))), c.want.asString());
    } else if (c.want.isDate()) {
      EXPECT_TRUE(got.isDate() && got.asDate() == c.want.asDate());
    } else {
      EXPECT_EQ(got.numberOr(-1), c.want.asNumber());
    }
    EXPECT_EQ(w.fieldGet(2).numberOr(0), 7.5);
    EXPECT_EQ(w.fieldGet(3).numberOr(0), 3);
    // What a row wrote is cleared.
    EXPECT_EQ(s.aSumAcc.asArray()->at(1).asArray()->at(1).numberOr(-1), 0);
    table::workAreas().closeAll();
  }
}

// A group's row as the run's writer writes it is the row WDBAPPEND writes from the same state:
// the key value or, where the key field does not take it, the key text (or neither); the sums
// and the count; a key or sum too long for its field widens the field first, also part way
// through thousands of rows, and the rows after it still go into the table made again.
TEST_F(SlistTableTest, GroupRowsAsTheOrdinaryRowsWriteThem) {
  struct Row {
    Value value, text;
    double sum, count;
  };
  std::vector<Row> many;
  // The key field is widened at row 1,500 to 13 and the sum field at row 998; keys of 8 after
  // the first fit the field as it is now.
  for (int i = 1; i <= 3000; ++i)
    many.push_back({Value((i == 1500 ? "LONG KEY " : i > 1500 && i % 100 == 0 ? "KEY " : "K") + std::to_string(i)), Value(),
                    i * 100.25, 1.0 * i});
  const Value day(rt::Date::fromYmd(2026, 1, 2));
  struct Case {
    const char* name;
    table::FieldDef key;
    std::vector<Row> rows;
  } cases[] = {
      {"text key", {"W1", 'C', 4, 0}, {{Value("K01"), Value("K01"), 7.5, 3}, {Value("LONG KEY"), Value("x"), 1, 1}, {Value("K02"), Value(), 2.25, 2}}},
      {"number key", {"W1", 'N', 4, 0}, {{num(12), Value("12"), 1, 1}, {num(123456), Value(), 2, 1}, {num(-3), Value(), 0, 1}}},
      {"date key", {"W1", 'D', 8, 0}, {{day, Value("2026.01.02"), 1, 1}}},
      {"the text where the value does not fit", {"W1", 'C', 6, 0}, {{num(42), Value("   42"), 1, 1}, {Value(), Value("  abc"), 1, 1}}},
      {"neither fits", {"W1", 'N', 6, 0}, {{Value("abc"), Value("abc"), 5, 1}, {Value(), Value(), 1, 1}}},
      {"wide sums", {"W1", 'C', 3, 0}, {{Value("A"), Value(), 123456789.25, 9999999}, {Value("B"), Value(), -0.0, 1}}},
      {"thousands of rows", {"W1", 'C', 5, 0}, many},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<table::FieldDef> fields{c.key, {"W2", 'N', 8, 2}, {"W3", 'N', 6, 0}};
    const int ordinary = makeWork("WO" + std::to_string(n), fields);
    const int written = makeWork("WW" + std::to_string(n++), fields);
    report::ScreenListState& s = screenListState();
    s = report::ScreenListState();
    s.nKeyLevels = 1;
    report::GroupRowWriter writer(written);
    for (const Row& r : c.rows) {
      s.aSumAcc = arr({arr({num(0), num(r.sum)}), arr({num(0), num(r.count)})});
      s.aKeyValues = arr({r.value});
      s.aKeyTexts = arr({r.text});
      report::WDBAPPEND(ordinary, 2, false, false);
      // As the screen list writes it: the text left out where the field takes the value.
      const double sums[] = {r.sum, r.count};
      writer.write(r.value, writer.takes(r.value) ? Value() : r.text, sums);
    }
    table::WorkArea& o = *table::workAreas().area(ordinary);
    table::WorkArea& w = *table::workAreas().area(written);
    ASSERT_EQ(w.lastRec(), c.rows.size());
    ASSERT_EQ(o.lastRec(), w.lastRec());
    for (int f = 1; f <= 3; ++f) {
      EXPECT_EQ(w.fieldDef(f).type, o.fieldDef(f).type);
      EXPECT_EQ(w.fieldDef(f).len, o.fieldDef(f).len) << f;
      EXPECT_EQ(w.fieldDef(f).dec, o.fieldDef(f).dec) << f;
    }
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      o.goTo(r);
      w.goTo(r);
      for (int f = 1; f <= 3; ++f) {
        const Value a = o.fieldGet(f), b = w.fieldGet(f);
        ASSERT_TRUE(a.type() == b.type() && rt::valuesEqual(a, b, true)) << "row " << r << " field " << f;
      }
    }
    // Each row's own values, so that two equally wrong tables do not pass.
    w.goTo(1);
    const Row& first = c.rows.front();
    EXPECT_EQ(w.fieldGet(2).numberOr(-1), first.sum);
    EXPECT_EQ(w.fieldGet(3).numberOr(-1), first.count);
    table::workAreas().closeAll();
  }
}

// The run's key block reads a bare field of its area by position and answers as the key text
// would everywhere else: in another area that has the name, for an expression, for a name that
// is no field.
TEST_F(SlistTableTest, KeyBlockAnswersAsTheKeyText) {
  const int src = makeSource(3, 1, false);
  const int other = makeWork("OTHER", {{"KOD", 'C', 6, 0}, {"NEV", 'C', 10, 0}});
  table::WorkArea& o = *table::workAreas().area(other);
  o.append();
  o.fieldPut(1, Value("X1"));
  o.fieldPut(2, Value("másik"));
  table::workAreas().area(src)->goTo(2);
  rt::PrivateScope scope;
  scope.declare("KULCSVAR", Value("memvar"));
  struct Case {
    const char* key;
    int in;  // the area current when the block runs
  } cases[] = {{"KOD", src}, {"kod", src}, {"KOD", other}, {"NEV", other}, {"KOD+NEV", src},
               {"HUpper(NEV)", src}, {"KULCSVAR", src}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.in));
    const rt::BlockPtr b = report::screenListKeyBlock(src, c.key);
    table::AreaScope in(c.in);
    const Value want = table::compileIndexExpression(c.key)->call({});
    const Value got = b->call({});
    ASSERT_EQ(got.type(), want.type());
    EXPECT_EQ(rt::debugString(got), rt::debugString(want));
  }
  table::workAreas().closeAll();
}

// One sort level of a query's work table: a group per value of its sort field, which the group
// row shows as the work table holds it (not as the listed field reads).
TEST_F(SlistTableTest, OneKeyLevelOfAQueryWorkTable) {
  const int src = makeSource(9, 3, false);
  const int wk = makeWork("WDQ", {{"RECNO", 'N', 7, 0}, {"S1", 'C', 10, 0}});
  table::WorkArea& w = *table::workAreas().area(wk);
  table::WorkArea& sw = *table::workAreas().area(src);
  for (uint32_t r = 1; r <= 9; ++r) {
    sw.goTo(r);
    w.append();
    w.fieldPut(1, num(r));
    w.fieldPut(2, Value("Q" + std::string(rt::rtrim(sw.fieldGet(2).stringOr("")))));
  }
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (work_ / "WIQ.NTX").string();
  ic.keyText = "S1";
  w.createIndex(ic);
  w.goTop();
  table::workAreas().select(src);
  rt::PrivateScope scope;
  scope.declare("aSortField", arr({num(2)}));
  report::SLIST(browseData(arr({num(3)}), Value(), num(wk)), arr({num(2), num(2), num(22), num(70)}), num(1), Value(), Value());
  ASSERT_EQ(shown.rows.size(), 3u);
  auto text = [&](size_t r) { return std::string(rt::rtrim(shown.rows[r][0].stringOr("?"))); };
  EXPECT_EQ(text(0), "Qpáratlan");
  EXPECT_NEAR(shown.rows[0][1].numberOr(0), 1.25 * (1 + 3 + 5 + 7 + 9), 1e-9);
  EXPECT_EQ(shown.rows[0][2].numberOr(0), 5);
  EXPECT_EQ(text(1), "Qpáros");
  EXPECT_NEAR(shown.rows[1][1].numberOr(0), 1.25 * (2 + 4 + 6 + 8), 1e-9);
  EXPECT_EQ(shown.rows[1][2].numberOr(0), 4);
  EXPECT_EQ(text(2), "Összesen:");
  EXPECT_NEAR(shown.rows[2][1].numberOr(0), 1.25 * 45, 1e-9);
  EXPECT_EQ(shown.rows[2][2].numberOr(0), 9);
  EXPECT_NE(keyHelp().find(" (2/9)"), std::string::npos) << keyHelp();
  EXPECT_NE(keyHelp().find(":F5"), std::string::npos);
  EXPECT_EQ(w.recNo(), 1u);
}

TEST_F(SlistTableTest, TwoKeyLevelsOfAQueryWorkTable) {
  const int src = makeSource(8, 4, false);
  // The query's work table: the source record number, then one field per sort level.
  const int wk = makeWork("WDQ", {{"RECNO", 'N', 7, 0}, {"S1", 'C', 6, 0}, {"S2", 'C', 10, 0}});
  table::WorkArea& w = *table::workAreas().area(wk);
  table::WorkArea& sw = *table::workAreas().area(src);
  for (uint32_t r = 1; r <= 8; ++r) {
    sw.goTo(r);
    w.append();
    w.fieldPut(1, num(r));
    w.fieldPut(2, sw.fieldGet(1));
    w.fieldPut(3, sw.fieldGet(2));
  }
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (work_ / "WIQ.NTX").string();
  ic.keyText = "S1+S2";
  w.createIndex(ic);
  w.goTop();
  table::workAreas().select(src);
  rt::PrivateScope scope;
  scope.declare("aSortField", arr({num(1), num(2)}));
  report::SLIST(browseData(arr({num(3)}), Value(), num(wk)), arr({num(2), num(2), num(22), num(70)}), num(1), Value(), Value());
  ASSERT_EQ(shown.rows.size(), 7u);
  auto text = [&](size_t r, size_t f) { return std::string(rt::rtrim(shown.rows[r][f].stringOr("?"))); };
  const double p1 = 1.25 + 3 * 1.25, p2 = 2 * 1.25 + 4 * 1.25;
  EXPECT_EQ(text(0, 0), "  K00");
  EXPECT_EQ(text(0, 1), "páratlan");
  EXPECT_NEAR(shown.rows[0][2].numberOr(0), p1, 1e-9);
  EXPECT_EQ(text(1, 0), "  K00");
  EXPECT_EQ(text(1, 1), "páros");
  EXPECT_NEAR(shown.rows[1][2].numberOr(0), p2, 1e-9);
  EXPECT_EQ(text(2, 0), "K00");
  EXPECT_EQ(text(2, 1), "");
  EXPECT_NEAR(shown.rows[2][2].numberOr(0), p1 + p2, 1e-9);
  EXPECT_EQ(shown.rows[2][3].numberOr(0), 4);
  EXPECT_EQ(text(5, 0), "K01");
  // The first key field is widened by two per further level: the total row's label is the
  // short one for eight characters.
  EXPECT_EQ(text(6, 0), "Össz:");
  EXPECT_EQ(text(6, 1), "");
  EXPECT_NEAR(shown.rows[6][2].numberOr(0), 45, 1e-9);
  EXPECT_EQ(shown.rows[6][3].numberOr(0), 8);
  // Groups: the changes of the whole key, plus one.
  EXPECT_NE(keyHelp().find(" (4/8)"), std::string::npos) << keyHelp();
  // Not a one-level list: no sorting, percentages or drill-down.
  EXPECT_EQ(keyHelp().find(":F5"), std::string::npos);
  EXPECT_FALSE(shown.rowAction.isBlock());
  // The work area and the listed table are back where they were.
  EXPECT_EQ(w.recNo(), 1u);
}

TEST_F(SlistTableTest, ColumnMatchAndLookUpChains) {
  const Value t1 = arr({Value("T1")}), t2 = arr({Value("T2")});
  const Value b1 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
  const Value b2 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
  struct Case {
    const char* name;
    Value x, y;
    bool match;
    Value kulcs;
  } cases[] = {
      {"same field", num(5), num(5), true, Value()},
      {"other field", num(5), num(6), false, Value()},
      {"look-up over the field", arr({t1, num(5), num(2)}), num(5), true, num(5)},
      {"look-up over another field", arr({t1, num(4), num(2)}), num(5), false, Value()},
      {"computed, same heading", arr({Value("Érték"), b1}), arr({Value("Érték"), b2}), true, Value()},
      {"computed, other heading", arr({Value("Érték"), b1}), arr({Value("Ár"), b2}), false, Value()},
      {"same look-up", arr({t1, num(5), num(2)}), arr({t1, num(5), num(2)}), true, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value k = Value("stale");
    EXPECT_EQ(report::FKERES1(c.x, c.y, k), c.match);
    EXPECT_EQ(k.type(), c.kulcs.type());
    if (c.kulcs.isNumeric()) {
      EXPECT_EQ(k.asNumber(), c.kulcs.asNumber());
    }
  }
  // A chain whose inner key is the field the other look-up shows.
  const Value chain = arr({t1, num(5), arr({t2, num(3), num(2)})});
  const Value y = arr({t1, num(5), num(3)});
  Value k;
  EXPECT_TRUE(report::FKERES1(chain, y, k));
  EXPECT_TRUE(k.isArray() && k.asArray() == y.asArray());

  EXPECT_EQ(report::KIFMEZO(num(4)).numberOr(0), 4);
  EXPECT_EQ(report::KIFMEZO(chain).numberOr(0), 2);
  EXPECT_EQ(report::KIFFILE(chain).asArray(), t2.asArray());
  Value inner;
  EXPECT_EQ(report::KIFFILE(chain, arr({t1}), &inner).asArray(), t1.asArray());
  EXPECT_TRUE(inner.isArray() && inner.asArray()->size() == 3);
  EXPECT_FALSE(report::VANRESZBR());
}

}  // namespace
}  // namespace vab::test
