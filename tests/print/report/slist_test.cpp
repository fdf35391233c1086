#include "print/report/slist.h"

#include <algorithm>
#include <barrier>
#include <mutex>
#include <thread>

#include "decimal_oracle.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "print/report/slist_table.h"
#include "slist_fixture.h"

namespace vab::test {
namespace {

using report::SLIST;

Value num(double d) { return Value::number(d); }
Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
const Value kWin = arr({num(2), num(2), num(22), num(70)});

double sumOf(int from, int to) {
  double s = 0;
  for (int i = from; i <= to; ++i) s += i * 1.25;
  return s;
}

TEST_F(SlistTest, WithoutSumColumnsNothingIsShownOrMade) {
  makeSource(10, 5, true);
  SLIST(browseData(arr({})), kWin, Value(), Value(), Value());
  EXPECT_EQ(shown.calls, 0);
  EXPECT_EQ(choices, 0);
  EXPECT_TRUE(filesIn(work_).empty());
}

TEST_F(SlistTest, OneLevelSubtotalsOfAThousandRecordsInTwentyKeys) {
  makeSource(1000, 50, true);
  const Value bd = browseData(arr({num(3)}));
  SLIST(bd, kWin, Value(), Value(), arr({Value("Forrás"), Value("Kilép:Esc")}));
  ASSERT_EQ(shown.calls, 1);
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(choiceTitle, "A képernyőn megjelenő lista típusa");
  ASSERT_EQ(shown.rows.size(), 21u);
  double total = 0;
  for (int k = 0; k < 20; ++k) {
    const auto& r = shown.rows[static_cast<size_t>(k)];
    EXPECT_EQ(rt::rtrim(r[0].stringOr("")), std::string("K") + (k < 10 ? "0" : "") + std::to_string(k));
    EXPECT_NEAR(r[1].numberOr(0), sumOf(k * 50 + 1, k * 50 + 50), 1e-6);
    EXPECT_EQ(r[2].numberOr(0), 50);
    total += r[1].numberOr(0);
  }
  // The total row's key sorts after every group's: character 255 before the label, which is
  // short for a six-wide key.
  EXPECT_EQ(shown.rows[20][0].stringOr(""), rt::chr(255) + "Össz:");
  EXPECT_NEAR(shown.rows[20][1].numberOr(0), total, 1e-6);
  EXPECT_EQ(shown.rows[20][2].numberOr(0), 1000);
  EXPECT_EQ(rt::rtrim(workTitle()), "Forrás" + rt::chr(255) + "(Összegek)");
  EXPECT_NE(keyHelp().find(" (20/1000)"), std::string::npos) << keyHelp();
  EXPECT_NE(keyHelp().find(":F5"), std::string::npos);
  EXPECT_NE(keyHelp().find(",Enter:Rész áttekintés"), std::string::npos);
  EXPECT_NE(keyHelp().find(",F9:Főösszegek képzése"), std::string::npos);
  EXPECT_TRUE(shown.rowAction.isBlock());
  EXPECT_EQ(shown.alias.substr(0, 2), "WS");
  // The work table and its index lived in the work directory during the browse only.
  EXPECT_EQ(shown.workFiles, (std::vector<std::string>{shown.alias + ".DBF", shown.alias + ".NTX"}));
  EXPECT_TRUE(filesIn(work_).empty());
  // The caller's table is back on its record; the deleted setting is back too.
  EXPECT_EQ(table::workAreas().currentArea()->alias(), "SRC");
  EXPECT_TRUE(rt::currentTask().settings.deleted);
}

TEST_F(SlistTest, TotalsOnlyWithoutOrderDescendingOrderOrWhenChosen) {
  struct Case {
    const char* name;
    bool indexed;
    std::string key;
    int kind;
    int choicesAsked;
  } cases[] = {
      {"no order", false, "KOD", 0, 0},
      {"descending", true, "DESCEND(KOD)", 0, 0},
      {"chosen", true, "KOD", 2, 1},
  };
  // The descending key uses the runtime's DESCEND.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::workAreas().closeAll();
    fs::remove_all(data_);
    fs::create_directories(data_);
    choices = 0;
    kindChoice = c.kind;
    makeSource(30, 10, c.indexed, c.key);
    SLIST(browseData(arr({num(3)})), kWin, Value(), Value(), Value());
    EXPECT_EQ(choices, c.choicesAsked);
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(shown.rows[0][0].stringOr(""), "MÖ");
    EXPECT_NEAR(shown.rows[0][1].numberOr(0), sumOf(1, 30), 1e-6);
    EXPECT_EQ(shown.rows[0][2].numberOr(0), 30);
    EXPECT_EQ(rt::rtrim(workTitle()), "Forrás" + rt::chr(255) + "(Végösszegek)");
    EXPECT_EQ(keyHelp().find(":F5"), std::string::npos);
    EXPECT_FALSE(shown.rowAction.isBlock());
    // Rows 8 to 14 of the screen, three more at the bottom.
    EXPECT_EQ(shown.window.asArray()->at(1).numberOr(0), 8);
    EXPECT_EQ(shown.window.asArray()->at(3).numberOr(0), 17);
    EXPECT_TRUE(filesIn(work_).empty());
  }
}

TEST_F(SlistTest, EscInTheKindChoiceMakesNothing) {
  makeSource(30, 10, true);
  kindChoice = 0;
  SLIST(browseData(arr({num(3)})), kWin, Value(), Value(), Value());
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(shown.calls, 0);
  EXPECT_TRUE(filesIn(work_).empty());
}

TEST_F(SlistTest, TotalLabelsByLanguage) {
  lang = 3;
  makeSource(30, 10, false);
  SLIST(browseData(arr({num(3)})), kWin, Value(), Value(), Value());
  ASSERT_EQ(shown.rows.size(), 1u);
  EXPECT_EQ(shown.rows[0][0].stringOr(""), "MT");
  EXPECT_EQ(rt::rtrim(workTitle()), "Forrás" + rt::chr(255) + "(Totals)");
}

TEST_F(SlistTest, SumsAddTheValuesAsShown) {
  // 1.005 shown with two decimals is 1.01: three records sum to 3.03, not 3.015 → 3.02.
  makeSource(3, 3, true);
  const Value col = arr({Value("Érték"), block([] { return Value::number(1.005, 2); }), Value("N")});
  SLIST(browseData(arr({col}), arr({num(1), col})), kWin, num(1), Value(), Value());
  ASSERT_EQ(shown.rows.size(), 2u);
  EXPECT_NEAR(shown.rows[0][1].numberOr(0), 3.03, 1e-9);
  EXPECT_NEAR(shown.rows[1][1].numberOr(0), 3.03, 1e-9);
}

// The subtotals of a list such as the debtors' (each partner's open amounts, then the total):
// amounts in thousandths shown at two decimals, many of them at the half fillér, and each
// group's row and the total row the exact sum of the amounts as shown.
TEST_F(SlistTest, SubtotalsAreTheExactSumsOfTheAmountsAsShown) {
  namespace o = vab::testing::oracle;
  constexpr int kRows = 1200, kPerKey = 40;
  o::Gen g;
  o::Tally t;
  std::vector<o::Dec> amounts;
  for (int i = 0; i < kRows; ++i)
    amounts.push_back(i % 3 == 0 ? o::Dec{g.in(-20000, 200000) * 10 + 5, 3} : o::Dec{g.in(-2000000, 200000000), 3});
  makeSource(kRows, kPerKey, true);
  std::vector<double> values;
  for (const o::Dec& a : amounts) values.push_back(o::nearest(a));
  const Value col = arr({Value("Tartozás"), block([&values] {
                           const uint32_t r = table::workAreas().currentArea()->recNo();
                           return Value::number(r >= 1 && r <= values.size() ? values[r - 1] : 0, 2);
                         }),
                         Value("N")});
  SLIST(browseData(arr({col}), arr({num(1), col})), kWin, num(1), Value(), Value());
  ASSERT_EQ(shown.rows.size(), static_cast<size_t>(kRows / kPerKey + 1));
  o::Dec total{0, 2};
  for (int k = 0; k <= kRows / kPerKey; ++k) {
    o::Dec group{0, 2};
    std::string inputs = k < kRows / kPerKey ? "group " + std::to_string(k) + ":" : "total";
    for (int i = k * kPerKey; i < std::min(kRows, (k + 1) * kPerKey); ++i) {
      t.noteTie(amounts[static_cast<size_t>(i)], 2);
      group = o::add(group, o::at(amounts[static_cast<size_t>(i)], 2));
      inputs += " " + o::text(amounts[static_cast<size_t>(i)]);
    }
    if (k == kRows / kPerKey) group = total;
    else total = o::add(total, group);
    t.check("subtotal", inputs, shown.rows[static_cast<size_t>(k)][1].numberOr(-1), group);
  }
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 300);
}

TEST_F(SlistTest, StopAnswers) {
  struct Case {
    std::string answer;
    size_t rows;  // 0: no list
    double count;
  } cases[] = {{"L", 3, 10}, {"K", 0, 0}, {"F", 4, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    table::workAreas().closeAll();
    fs::remove_all(data_);
    fs::create_directories(data_);
    shown = Shown();
    stopAt = 10;
    stopAnswer = c.answer;
    makeSource(30, 5, true);
    SLIST(browseData(arr({num(3)})), kWin, num(1), Value(), Value());
    if (c.rows == 0) {
      EXPECT_EQ(shown.calls, 0);
    } else {
      ASSERT_EQ(shown.rows.size(), c.rows + (c.answer == "F" ? 3 : 0));
      EXPECT_EQ(shown.rows.back()[2].numberOr(0), c.count);
      EXPECT_NEAR(shown.rows.back()[1].numberOr(0), sumOf(1, static_cast<int>(c.count)), 1e-6);
    }
    EXPECT_TRUE(filesIn(work_).empty());
    EXPECT_EQ(progress.back(), "U");
  }
}

// A large list: a row for each of 2,000 groups with its sum and count, and the total; the
// progress window is told the position at least every hundred records, and a stop it reports
// ends the summing within the next hundred, with the rows of what was summed.
TEST_F(SlistTest, TwoThousandGroupsAndAStopPartWay) {
  constexpr int kRecords = 12'000, kPerKey = 6, kGroups = kRecords / kPerKey;
  makeSource(kRecords, kPerKey, true);
  const Value bd = browseData(arr({num(3)}));
  SLIST(bd, kWin, num(1), Value(), Value());
  ASSERT_EQ(shown.rows.size(), static_cast<size_t>(kGroups + 1));
  // The groups in the order of their keys' texts: K00 ... K09, K10, K100, K1000, K1001, ...
  auto keyOf = [](int k) { return rt::padr(std::string("K") + (k < 10 ? "0" : "") + std::to_string(k), 6); };
  std::vector<int> order(kGroups);
  for (int k = 0; k < kGroups; ++k) order[static_cast<size_t>(k)] = k;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return keyOf(a) < keyOf(b); });
  for (int i = 0; i < kGroups; ++i) {
    SCOPED_TRACE(i);
    const int k = order[static_cast<size_t>(i)];
    const auto& r = shown.rows[static_cast<size_t>(i)];
    ASSERT_EQ(r[0].stringOr(""), keyOf(k));
    EXPECT_NEAR(r[1].numberOr(0), sumOf(k * kPerKey + 1, (k + 1) * kPerKey), 1e-6);
    ASSERT_EQ(r[2].numberOr(0), kPerKey);
  }
  EXPECT_EQ(shown.rows.back()[0].stringOr(""), rt::chr(255) + "Össz:");
  EXPECT_NEAR(shown.rows.back()[1].numberOr(0), sumOf(1, kRecords), 1e-6);
  EXPECT_EQ(shown.rows.back()[2].numberOr(0), kRecords);
  EXPECT_NE(keyHelp().find(" (2000/12000)"), std::string::npos) << keyHelp();
  ASSERT_FALSE(reported.empty());
  double last = 0;
  for (double p : reported) {
    EXPECT_GE(p, last);
    EXPECT_LE(p - last, 100);
    last = p;
  }
  EXPECT_EQ(last, kRecords);

  // Stopped at the first report from record 5,000 on, "L": the list of what was summed.
  reported.clear();
  stopAt = 5000;
  stopAnswer = "L";
  SLIST(bd, kWin, num(1), Value(), Value());
  const double count = shown.rows.back()[2].numberOr(0);
  EXPECT_GE(count, 5000);
  EXPECT_LT(count, 5100);
  // Whole groups in key order, then the one the stop cut short (if any), then the total.
  double summed = 0, rowsCount = 0;
  int left = static_cast<int>(count);
  size_t i = 0;
  for (; left > 0; ++i) {
    ASSERT_LT(i + 1, shown.rows.size());
    const int k = order[i], n = std::min(left, kPerKey);
    const auto& r = shown.rows[i];
    EXPECT_EQ(r[0].stringOr(""), keyOf(k));
    EXPECT_NEAR(r[1].numberOr(0), sumOf(k * kPerKey + 1, k * kPerKey + n), 1e-6);
    EXPECT_EQ(r[2].numberOr(0), n);
    summed += r[1].numberOr(0);
    rowsCount += n;
    left -= n;
  }
  ASSERT_EQ(shown.rows.size(), i + 1);
  EXPECT_NEAR(shown.rows.back()[1].numberOr(0), summed, 1e-6);
  EXPECT_EQ(rowsCount, count);
  EXPECT_TRUE(filesIn(work_).empty());
}

TEST_F(SlistTest, ARecordListSumsExactlyItsRecordsAndAFilterTheOnesItLets) {
  makeSource(30, 10, true);
  const Value bd = browseData(arr({num(3)}));
  (*data)[browse::BrowseData::cWBFileNev] = arr({num(2), num(12), num(25)});
  SLIST(bd, kWin, num(1), Value(), Value());
  ASSERT_EQ(shown.rows.size(), 4u);
  EXPECT_NEAR(shown.rows[3][1].numberOr(0), (2 + 12 + 25) * 1.25, 1e-9);
  EXPECT_EQ(shown.rows[3][2].numberOr(0), 3);

  // A filter is tested after each skip: the first record is summed whatever it is.
  (*data)[browse::BrowseData::cWBFileNev] = Value();
  (*data)[browse::BrowseData::bFilter] = block([] {
    return Value(table::workAreas().currentArea()->fieldGet(3).numberOr(0) > 30);
  });
  SLIST(bd, kWin, num(1), Value(), Value());
  EXPECT_NEAR(shown.rows.back()[1].numberOr(0), 1.25 + sumOf(25, 30), 1e-9);
}

TEST_F(SlistTest, ExtraColumnsAndPictures) {
  makeSource(20, 10, true);
  rt::PrivateScope scope;
  const Value extra = arr({Value("Plusz"), block([] { return Value("x"); }), Value("C"), Value("@!")});
  const Value far = arr({Value("Vég"), block([] { return Value("y"); }), Value("C")});
  scope.declare("SLFldKieg", arr({arr({num(2), extra}), arr({num(99), far})}));
  SLIST(browseData(arr({num(3)}), Value(), Value()), kWin, num(1), arr({Value(), Value(), Value("999.99")}), Value());
  ASSERT_EQ(shown.columns.asArray()->size(), 5u);
  EXPECT_EQ(shown.columns.asArray()->at(1).numberOr(0), 1);
  EXPECT_TRUE(shown.columns.asArray()->at(2).isArray());
  EXPECT_EQ(shown.columns.asArray()->at(3).numberOr(0), 2);
  EXPECT_EQ(shown.columns.asArray()->at(5).asArray()->at(1).stringOr(""), "Vég");
  // The sum column keeps the caller's picture; the inserted column brings its own.
  EXPECT_EQ(shown.pictures.asArray()->at(2).stringOr(""), "@!");
  EXPECT_EQ(shown.pictures.asArray()->at(3).stringOr(""), "999.99");
}

TEST_F(SlistTest, TwoListsInOneSecondGetTwoNamesAndTheInnerLeavesTheOuterState) {
  makeSource(20, 10, true);
  std::vector<std::string> names;
  std::vector<size_t> rowCounts;
  int depth = 0;
  inBrowse = [&] {
    names.push_back(shown.alias);
    rowCounts.push_back(shown.rows.size());
    if (depth++ == 0) {
      table::workAreas().select("SRC");
      SLIST(data ? Value(rt::ObjectPtr(data)) : Value(), kWin, num(2), Value(), Value());
      EXPECT_EQ(report::screenListState().nKeyLevels, 1);  // the outer list's state is back
    }
  };
  SLIST(browseData(arr({num(3)})), kWin, num(1), Value(), Value());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(rowCounts[1], 1u);
  EXPECT_TRUE(filesIn(work_).empty());
}

TEST_F(SlistTest, EnterOpensTheGroupsRecordsAndCtrlOThereListsWithoutAsking) {
  makeSource(30, 10, true);
  int depth = 0;
  std::vector<std::string> titles, helps;
  std::vector<size_t> rows;
  inBrowse = [&] {
    titles.push_back(shown.title.isArray() ? shown.title.asArray()->at(1).stringOr("") : std::string());
    helps.push_back(keyHelp());
    rows.push_back(shown.rows.size());
    const int d = depth++;
    if (d == 0) {
      table::workAreas().currentArea()->goTo(2);
      ASSERT_TRUE(shown.rowAction.isBlock());
      shown.rowAction.asBlock()->call({});
    } else if (d == 1) {
      // Ctrl+O in the drill-down: the browse state there is the same object.
      table::workAreas().select("SRC");
      SLIST(Value(rt::ObjectPtr(data)), kWin, Value(), Value(), Value());
    }
  };
  SLIST(browseData(arr({num(3)})), kWin, Value(), Value(), arr({Value("Forrás"), Value("Kilép:Esc")}));
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(choices, 1);  // asked once, by the outer list only
  EXPECT_EQ(titles[1], "Forrás részlista" + rt::chr(255) + "K01");
  EXPECT_EQ(helps[2].find(":F5"), std::string::npos) << helps[2];
  EXPECT_EQ(helps[2].find("Enter:"), std::string::npos);
  EXPECT_NE(helps[2].find(",F9:"), std::string::npos);
  EXPECT_TRUE(filesIn(work_).empty());
}

TEST_F(SlistTest, CodesQuestionWhenTheKeyColumnIsACodeLookUp) {
  // The browse shows the key field through a look-up of its description (field 2 of table CT).
  const Value lookupTable = arr({arr({Value("CT"), Value("Kódtábla"), Value(false)})});
  const Value lookUp = arr({lookupTable, num(1), num(2)});
  struct Case {
    std::string answer;
    size_t columns;
    bool keyReplaced;
  } cases[] = {{"I", 4, false}, {"N", 3, true}};
  makeSource(20, 10, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    codesAnswer = c.answer;
    questions.clear();
    SLIST(browseData(arr({num(3)}), arr({lookUp, num(3)})), kWin, num(1), Value(), Value());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "A kódokat is listázza ?");
    ASSERT_EQ(shown.columns.asArray()->size(), c.columns);
    const Value first = shown.columns.asArray()->at(1);
    if (c.keyReplaced) {
      // Only the description, in the key column's place, over the work table's key field.
      ASSERT_TRUE(first.isArray());
      EXPECT_EQ(first.asArray()->at(1).asArray(), lookupTable.asArray());
      EXPECT_EQ(first.asArray()->at(2).numberOr(0), 1);
      EXPECT_EQ(first.asArray()->at(3).numberOr(0), 2);
    } else {
      // The code, then its description.
      EXPECT_EQ(first.numberOr(0), 1);
      const Value second = shown.columns.asArray()->at(2);
      ASSERT_TRUE(second.isArray());
      EXPECT_EQ(second.asArray()->at(1).asArray(), lookupTable.asArray());
      EXPECT_EQ(second.asArray()->at(3).numberOr(0), 2);
    }
    // The rows keep the bare codes.
    EXPECT_EQ(std::string(rt::rtrim(shown.rows[0][0].stringOr(""))), "K00");
  }
}

TEST_F(SlistTest, TwoThreadsBuildingAtOnceEachGetTheirOwnList) {
  // Both builds stop at their first progress report until the other has got there too, so
  // their states and work tables exist at the same time.
  std::barrier sync(2);
  std::mutex m;
  thread_local int me = -1;
  thread_local bool waited = false;
  std::vector<std::vector<double>> sums(2);
  std::vector<std::string> names(2);
  rt::registerFunction("MOZIZ", [&](rt::Args a) {
    if (a[1].isNumeric() && !waited) {
      waited = true;
      sync.arrive_and_wait();
    }
    return Value(false);
  });
  rt::registerFunction("KODBROWSE", [&](rt::Args) {
    table::WorkArea* w = table::workAreas().currentArea();
    std::lock_guard lock(m);
    names[static_cast<size_t>(me)] = w->alias();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      sums[static_cast<size_t>(me)].push_back(w->fieldGet(2).numberOr(0));
    }
    return Value::array();
  });
  auto run = [&](int i) {
    me = i;
    rt::setTaskDataDir(data_.string() + "/");
    const std::string name = "SRC" + std::to_string(i);
    const int area = openNewTable(data_, name, {{"KOD", 'C', 6, 0}, {"AR", 'N', 10, 2}});
    table::WorkArea& w = *table::workAreas().area(area);
    const int n = 30 + 10 * i;
    for (int r = 1; r <= n; ++r) {
      w.append();
      w.fieldPut(1, Value("K" + std::to_string((r - 1) / 10)));
      w.fieldPut(2, Value::number(r * (i + 1), 2));
    }
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (data_ / (name + ".NTX")).string();
    ic.keyText = "KOD";
    w.createIndex(ic);
    w.goTop();
    auto d = std::make_shared<browse::BrowseData>();
    (*d)[browse::BrowseData::aDataBase] =
        makeDescriptor(TableHead{name, "Forrás", false, Value()}, arr({Value("Kód"), Value("Ár")}), Value(),
                       {IndexSpec{name, "KOD", Value(), false, Value(), Value()}});
    (*d)[browse::BrowseData::aFldSpecW] = arr({num(1), num(2)});
    (*d)[browse::BrowseData::aSumSpecW] = arr({num(2)});
    SLIST(Value(rt::ObjectPtr(d)), kWin, num(1), Value(), Value());
    table::workAreas().closeAll();
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  ASSERT_EQ(sums[0].size(), 4u);
  ASSERT_EQ(sums[1].size(), 5u);
  EXPECT_EQ(sums[0][0], 55);       // 1 + ... + 10
  EXPECT_EQ(sums[0][3], 465);      // 1 + ... + 30
  EXPECT_EQ(sums[1][0], 110);      // 2 * (1 + ... + 10)
  EXPECT_EQ(sums[1][4], 2 * 820);  // 2 * (1 + ... + 40)
  EXPECT_NE(names[0], names[1]);
  EXPECT_TRUE(filesIn(work_).empty());
}

}  // namespace
}  // namespace vab::test
