// Subtotal and total rows: sum cell texts, the levels that get a row, rules and bold codes of a
// text printer, and the sum records of a list written as a table.
#include "print/report/sums.h"

#include "platform/rt/codepage.h"
#include "platform/rt/strings.h"
#include "print/report/keys.h"
#include "report_support.h"

namespace vab::test {
namespace {

using rt::Value;
using namespace report;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

const std::string kBoldOn = "\x1b" "E", kBoldOff = "\x1b" "F";

class SumsTest : public ReportTest {
 protected:
  // A list of a key column (8 wide) and a sum column {9, 2} with `levels` key levels over a work
  // table whose current record begins the group (K1, K2, ...).
  int setUpList(int levels, std::vector<Value> keysNow, std::vector<Value> keysBefore, std::vector<double> sums) {
    std::vector<table::FieldDef> f{{"RECNO", 'N', 7, 0}};
    std::vector<Value> row{Value(1)};
    for (int i = 1; i <= levels; ++i) {
      f.push_back({"K" + std::to_string(i), 'C', 3, 0});
      row.push_back(keysNow[i - 1]);
    }
    const int work = makeTable("wd", f, {row});
    ListColumnLayout& L = ctx().layout;
    L.aFields = arr({Value(2), Value(1)});
    L.aColWidth = arr({Value(8), arr({Value(9), Value(2)})});
    std::vector<Value> acc;
    for (double s : sums) acc.push_back(Value(s, 2));
    L.aColSums = arr({Value(), arr(acc)});
    L.aColSumFlag = arr({Value(false), Value(false)});
    L.nListWidth = 18;
    ctx().keys.nKeyLevels = levels;
    ctx().keys.aKeyValues = arr(keysBefore);
    ctx().keys.cKeyExpr = "K1";
    return work;
  }
  double acc(int e) { return ctx().layout.aColSums.asArray()->at(2).asArray()->at(e).asNumber(); }
  // Printed bytes since `from`, in text (code page 852).
  std::string since(size_t from) { return rt::toUtf8(written().substr(from), rt::CodePage::Cp852); }
  // The same without the underline codes.
  std::string plain(size_t from) {
    std::string bytes = written().substr(from);
    for (const std::string& code : {std::string("\x1b-\x01", 3), std::string("\x1b-\x00", 3)})
      for (size_t p; (p = bytes.find(code)) != std::string::npos;) bytes.erase(p, 3);
    return rt::toUtf8(bytes, rt::CodePage::Cp852);
  }
  void sumRow(int work, bool final = false) {
    Value page(1);
    LSTSUMIR(work, false, Value(final), arr({Value(0), Value(0)}), true, 0, Value(2), page, Value(false));
  }
};

TEST_F(SumsTest, NumberPictures) {
  struct Case {
    int width, decimals;
    const char* want;
  } cases[] = {{10, 2, "999,999.99"}, {12, 0, "9999,999,999"}, {8, 0, "9999,999"}, {5, 2, "99.99"},
               {15, 3, "999,999,999.999"}, {13, 2, "99,999,999.99"}, {30, 0, "999,999,999,999,999"}};
  for (const Case& c : cases) EXPECT_EQ(T_P_GEN(c.width, c.decimals), c.want) << c.width << "," << c.decimals;
}

TEST_F(SumsTest, SumCellTexts) {
  rt::publics::set("SMTagol", Value(false));
  struct Case {
    double value;
    int width, decimals;
    bool force;
    const char* want;
  } cases[] = {{1234567.5, 13, 2, false, "   1234567.50"}, {1234567.5, 13, 2, true, " 1,234,567.50"},
               {123456, 6, 0, true, "123456"},            {1234567, 6, 0, true, "******"},
               {-4.5, 8, 2, false, "   -4.50"}};
  for (const Case& c : cases) EXPECT_EQ(T_S_GEN(c.value, c.width, c.decimals, c.force), c.want) << c.value;
  rt::publics::set("SMTagol", Value(true));
  EXPECT_EQ(T_S_GEN(1234567.5, 13, 2, false), " 1,234,567.50");
  // A settings file without SMTagol: made with the start-up default, separators on.
  rt::publics::release("SMTagol");
  EXPECT_EQ(T_S_GEN(1234567.5, 13, 2, false), " 1,234,567.50");
  EXPECT_TRUE(rt::publics::get("SMTagol").asLogical());
}

TEST_F(SumsTest, KeyChangeRowsInnermostFirstWithRulesBelow) {
  rt::publics::set("SMAlaHuz", Value(false));
  rt::publics::set("SMTagol", Value(false));
  const int work = setUpList(2, {Value("B"), Value("y")}, {Value("A"), Value("x")}, {30, 30, 10});
  const size_t from = written().size();
  print::PrinterDevice::setPrc(5, 0);
  sumRow(work);
  const std::string out = since(from);
  const std::string want = "\r\n" + kBoldOn + "            10.00" + kBoldOff + "\r\n" + rt::replicate("-", 18) +
                           "\r\n" + kBoldOn + "            30.00" + kBoldOff + "\r\n" + rt::replicate("─", 18);
  EXPECT_EQ(out, want);
  EXPECT_EQ(acc(1), 30);  // the grand total runs on
  EXPECT_EQ(acc(2), 0);
  EXPECT_EQ(acc(3), 0);
  // The key state describes the group that begins.
  EXPECT_EQ(ctx().keys.aKeyValues.asArray()->at(1).asString(), "B  ");
  EXPECT_EQ(ctx().nSumLevel.numberOr(0), 2);
}

TEST_F(SumsTest, EqualInnerLevelIsDroppedAndSumnemHidesTheInnermostSums) {
  rt::publics::set("SMAlaHuz", Value(true));
  rt::publics::set("SMTagol", Value(false));
  {
    const int work = setUpList(2, {Value("B"), Value("y")}, {Value("A"), Value("x")}, {30, 10, 10});
    const size_t from = written().size();
    print::PrinterDevice::setPrc(5, 0);
    sumRow(work);
    // Only the outer row, its rule above it.
    EXPECT_EQ(since(from), "\r\n" + rt::replicate("─", 18) + "\r\n" + kBoldOn + "            10.00" + kBoldOff);
    EXPECT_EQ(acc(2), 0);
    EXPECT_EQ(acc(3), 0);
    table::workAreas().closeAll();
  }
  {
    rt::PrivateScope s;
    s.declare("SUMNEM", Value());
    // Only the inner level ended: its row has the rule and codes but no sums; they are cleared.
    const int work = setUpList(2, {Value("A"), Value("y")}, {Value("A  "), Value("x  ")}, {30, 30, 10});
    const size_t from = written().size();
    print::PrinterDevice::setPrc(5, 0);
    sumRow(work);
    EXPECT_EQ(since(from), "\r\n" + rt::replicate("-", 18) + "\r\n" + kBoldOn + kBoldOff);
    EXPECT_EQ(acc(3), 0);
    EXPECT_EQ(acc(2), 30);
  }
}

TEST_F(SumsTest, GrandTotalRuleBytesByLevelCount) {
  rt::publics::set("SMTagol", Value(false));
  // From four levels the grand total is ruled with byte 240, under either printer code page.
  for (int kod : {852, 437}) {
    for (int levels : {1, 5}) {
      rt::publics::set("SMPrKod", Value(kod));
      std::vector<Value> keys(static_cast<size_t>(levels), Value("A"));
      const int work = setUpList(levels, keys, keys, std::vector<double>(static_cast<size_t>(levels) + 1, 7));
      const size_t from = written().size();
      print::PrinterDevice::setPrc(5, 0);
      sumRow(work, true);
      const std::string raw = written().substr(from);
      const char want = levels == 5 ? '\xF0' : '\xCD';
      EXPECT_NE(raw.find(std::string(18, want)), std::string::npos) << kod << " " << levels;
      EXPECT_NE(raw.find("7.00"), std::string::npos);
      EXPECT_EQ(ctx().nSumLevel.numberOr(0), 1);
      table::workAreas().closeAll();
    }
  }
}

TEST_F(SumsTest, FiveLevelRulesAreTheSameBytesUnderBothCodePages) {
  rt::publics::set("SMTagol", Value(false));
  rt::publics::set("SMAlaHuz", Value(false));
  for (int kod : {852, 437}) {
    rt::publics::set("SMPrKod", Value(kod));
    // Every level ends, with sums that differ from level to level: five rows, innermost first.
    const int work = setUpList(5, {Value("B"), Value("B"), Value("B"), Value("B"), Value("B")},
                               {Value("A"), Value("A"), Value("A"), Value("A"), Value("A")}, {15, 15, 14, 13, 12, 11});
    const size_t from = written().size();
    print::PrinterDevice::setPrc(5, 0);
    sumRow(work);
    const std::string raw = written().substr(from);
    std::vector<char> rules;
    for (size_t p = 0; (p = raw.find("\r\n", p)) != std::string::npos; p += 2)
      if (raw.compare(p + 2, 18, std::string(18, raw[p + 2])) == 0 && raw[p + 2] != '\x1b') rules.push_back(raw[p + 2]);
    // Innermost level blank, then byte 250, "-", 196 and 205 for the outermost.
    EXPECT_EQ(rules, (std::vector<char>{' ', '\xFA', '-', '\xC4', '\xCD'})) << kod;
    table::workAreas().closeAll();
  }
}

TEST_F(SumsTest, OnlySubtotalsRowsShowKeyTexts) {
  rt::publics::set("SMTagol", Value(false));
  // Two key columns and the sum: the inner row repeats the outer one, so the outer row shows
  // the inner key text once.
  const int work = setUpList(2, {Value("B"), Value("y")}, {Value("A"), Value("x")}, {5, 5, 5});
  ListColumnLayout& L = ctx().layout;
  L.aFields = arr({Value(2), Value(3), Value(1)});
  L.aColWidth = arr({Value(3), Value(3), arr({Value(9), Value(2)})});
  L.aColSums = arr({Value(), Value(), arr({Value(5), Value(5), Value(5)})});
  L.aColSumFlag = arr({Value(false), Value(false), Value(false)});
  ctx().keys.aKeyTexts = arr({Value("A  "), Value("x  ")});
  const size_t from = written().size();
  print::PrinterDevice::setPrc(5, 0);
  Value page(1);
  LSTSUMIR(work, true, Value(), arr({Value(0), Value(0), Value(0)}), true, 0, Value(4), page, Value());
  const std::string out = plain(from);
  EXPECT_NE(out.find("A   x       5.00"), std::string::npos) << out;
  // The grand total fills the key columns with double rules.
  const size_t from2 = written().size();
  LSTSUMIR(work, true, Value(true), arr({Value(0), Value(0), Value(0)}), true, 0, Value(4), page, Value());
  EXPECT_NE(plain(from2).find("═══════"), std::string::npos);
}

TEST_F(SumsTest, TableOutputAppendsARecordPerChangeAndTheTotal) {
  const int work = setUpList(1, {Value("B")}, {Value("A")}, {0, 0});
  const int out = makeTable("out", {{"W1", 'C', 9, 0}, {"W2", 'N', 12, 2}}, {});
  table::workAreas().select(work);
  auto add = [&](double v) {
    for (int e : {1, 2}) ctx().layout.aColSums.asArray()->at(2).asArray()->at(e) = Value(acc(e) + v, 2);
  };
  Value page(0);
  add(10);
  LSTSUMIR(work, false, Value(), Value(), false, out, Value(2), page, Value());
  add(5);
  LSTSUMIR(work, false, Value(), Value(), false, out, Value(2), page, Value());
  LSTSUMIR(work, false, Value(true), Value(), false, out, Value(2), page, Value());
  table::WorkArea& t = *table::workAreas().area(out);
  ASSERT_EQ(t.lastRec(), 3u);
  double got[3];
  for (uint32_t r = 1; r <= 3; ++r) {
    t.goTo(r);
    got[r - 1] = t.fieldGet(2).asNumber();
  }
  EXPECT_EQ(got[0], 10);  // the sums since the previous change
  EXPECT_EQ(got[1], 5);
  EXPECT_EQ(got[2], 15);  // the grand total from accumulator 2
}

TEST_F(SumsTest, KeyTextOnceAndRuleSetting) {
  Value flags = arr({Value(true), Value(false)});
  EXPECT_EQ(KALAHUZ(flags, 1, "Kód"), "Kód");
  EXPECT_EQ(KALAHUZ(flags, 1, "Kód"), "   ");
  EXPECT_EQ(KALAHUZ(flags, 2, "ab"), "  ");
  EXPECT_FALSE(S_ALAHUZ());  // missing: made with .F.
  EXPECT_TRUE(rt::publics::exists("SMAlaHuz"));
}

}  // namespace
}  // namespace vab::test
