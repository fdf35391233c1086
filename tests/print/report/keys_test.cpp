// Group keys, key rows, cell fill and the column search of the report generator.
#include "print/report/keys.h"

#include "platform/rt/strings.h"
#include "print/job/job.h"
#include "report_support.h"

namespace vab::test {
namespace {

using rt::Value;
using namespace report;

class KeysTest : public ReportTest {};

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

TEST_F(KeysTest, KeyLevelsFromTheTableOrTheWorkTableFields) {
  const int base = makeTable("base", {{"CITY", 'C', 8, 0}, {"NAME", 'C', 8, 0}},
                             {{Value("Pécs"), Value("Kiss")}, {Value("Eger"), Value("Nagy")}}, "CITY+NAME");
  ListKeyState& k = ctx().keys;
  k.cKeyExpr = "CITY+NAME";
  // On the table itself every level holds the whole key; texts from the key columns.
  k.nKeyLevels = 2;
  ctx().layout.aFields = arr({Value(2), Value(1)});
  KULCSGEN(base, true);
  EXPECT_EQ(k.xKeyValue.asString(), "Eger    Nagy    ");
  ASSERT_EQ(k.aKeyValues.asArray()->size(), 2u);
  for (int i : {1, 2}) EXPECT_EQ(k.aKeyValues.asArray()->at(i).asString(), "Eger    Nagy    ");
  EXPECT_EQ(k.aKeyTexts.asArray()->at(1).asString(), "Nagy    ");
  EXPECT_EQ(k.aKeyTexts.asArray()->at(2).asString(), "Eger    ");

  // A work table with three sort fields: levels read fields 2, 3 and 4; the listed table stays
  // selected.
  const int work = makeTable("wdx", {{"RECNO", 'N', 7, 0}, {"K1", 'C', 4, 0}, {"K2", 'N', 5, 0}, {"K3", 'C', 2, 0}},
                             {{Value(2), Value("ab"), Value(12), Value("z")}});
  table::workAreas().select(base);
  k.nKeyLevels = 3;
  k.cKeyExpr = "K1";
  KULCSGEN(work, false);
  EXPECT_EQ(table::workAreas().current(), base);
  EXPECT_EQ(k.xKeyValue.asString(), "ab  ");
  EXPECT_EQ(k.aKeyValues.asArray()->at(1).asString(), "ab  ");
  EXPECT_EQ(k.aKeyValues.asArray()->at(2).asNumber(), 12);
  EXPECT_EQ(k.aKeyValues.asArray()->at(3).asString(), "z ");

  // No levels: only the key value.
  k.nKeyLevels = 0;
  k.aKeyValues = Value::array();
  k.cKeyExpr = "K2";
  KULCSGEN(work, true);
  EXPECT_EQ(k.xKeyValue.asNumber(), 12);
  EXPECT_TRUE(k.aKeyValues.asArray()->items.empty());
  // The work table's column block follows its record.
  Value block = WKULCSGEN(work, 3);
  EXPECT_EQ((*block.asBlock())().asNumber(), 12);
}

TEST_F(KeysTest, KeyRowsSplitAtCharacter255AndStayOffTheScreenList) {
  const std::string sep = rt::chr(255);
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {{"Vevo: 12" + sep + "Kiss Bela", {"Vevo: 12", "Kiss Bela"}},
               {"Csak egy" + sep, {"Csak egy"}},
               {"Sima sor", {"Sima sor"}}};
  for (const Case& c : cases) {
    print::PrinterDevice::setPrc(0, 0);
    const int before = static_cast<int>(written().size());
    KULCSVBIR(Value(rt::CodeBlock::fromFunction([&c](rt::Args) { return Value(c.text); })));
    const std::string out = written().substr(before);
    std::string want;
    for (const auto& r : c.rows) want += "\r\n" + r;
    EXPECT_EQ(out, want) << c.text;
  }
  // Bold around the row when asked.
  {
    rt::PrivateScope s;
    s.declare("bKulcsVBkB", Value(false));
    const size_t before = written().size();
    KULCSVBIR(Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value("B"); })));
    const std::string out = written().substr(before);
    EXPECT_NE(out.find("\x1b" "E"), std::string::npos);
    EXPECT_GT(out.find("\x1b" "F"), out.find("B"));
  }
  // Inside the screen list the block runs but nothing is printed.
  int evaluated = 0;
  const size_t before = written().size();
  {
    VAB_PROC("SLIST");
    KULCSVBIR(Value(rt::CodeBlock::fromFunction([&](rt::Args) {
      ++evaluated;
      return Value("x");
    })));
  }
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(written().size(), before);
}

TEST_F(KeysTest, FillCharactersAndSeparators) {
  struct Case {
    int direction;
    Value width, noSep;
    std::string want;
  } cases[] = {{1, Value(3), Value(), "***"},       {-1, Value(-3), Value(), "****"},
               {-1, Value(-3), Value(true), "***"}, {-1, Value(2), Value(), "*"},
               {1, Value(-2), Value(), ""},         {1, Value("10"), Value(), ""},
               {-1, Value("10"), Value(), ""}};
  for (const Case& c : cases) {
    const size_t before = written().size();
    print::PrinterDevice::setPrc(0, 5);
    SPCGEN(c.direction, c.width, c.noSep, Value(), Value("*"));
    const int col = print::PrinterDevice::pcol();
    const std::string out = written().substr(before);
    EXPECT_EQ(out.find_first_not_of(' ') == std::string::npos ? "" : out.substr(out.find_first_not_of(' ')), c.want)
        << c.direction << " " << rt::debugString(c.width);
    EXPECT_EQ(col, 5 + static_cast<int>(c.want.size()));
  }
  // Underline codes only with more than one key level, and they take no column.
  for (int levels : {1, 2}) {
    ctx().keys.nKeyLevels = levels;
    const size_t before = written().size();
    print::PrinterDevice::setPrc(0, 0);
    SPCGEN(1, Value(2), Value(), Value(true));
    SPCGEN(-1, Value(2), Value(), Value(true));
    const int col = print::PrinterDevice::pcol();
    const std::string out = written().substr(before);
    EXPECT_EQ(out.find(std::string("\x1b-\x01", 3)) != std::string::npos, levels > 1) << levels;
    EXPECT_EQ(out.find(std::string("\x1b-\x00", 3)) != std::string::npos, levels > 1) << levels;
    EXPECT_EQ(col, 3) << levels;
  }
}

TEST_F(KeysTest, ColumnSearch) {
  const Value desc = arr({arr({Value("CIKK")})});
  const Value lookup = arr({desc, Value(5), Value(2)});
  Value block1 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(1); }));
  Value block2 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(2); }));
  struct Case {
    Value x, y;
    bool want;
  } cases[] = {
      {Value(3), Value(3), true},
      {Value(3), Value(4), false},
      {lookup, Value(5), true},                                   // found by its key field
      {lookup, Value(2), false},
      {lookup, arr({desc, Value(5), Value(2)}), true},            // same descriptor, key, shown field
      {lookup, arr({desc, Value(5), Value(3)}), false},
      {lookup, arr({arr({Value("CIKK")}), Value(5), Value(2)}), false},  // another descriptor array
      {arr({Value("Érték"), block1}), arr({Value("Érték"), block2}), true},
      {arr({Value("Érték"), block1}), arr({Value("Érték"), Value(2)}), false},
      {arr({Value("Érték"), block1}), arr({Value("Ár"), block1}), false},
      {Value("x"), Value("x"), false},
      {Value(5), lookup, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FKERES(c.x, c.y), c.want) << rt::debugString(c.x) << " / " << rt::debugString(c.y);
}

}  // namespace
}  // namespace vab::test
