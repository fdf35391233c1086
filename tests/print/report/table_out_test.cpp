// Lists written as table files: the structure from a table list's columns and from an array.
#include "print/report/table_out.h"

#include <filesystem>

#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "platform/table/python_reader.h"
#include "report_support.h"

namespace vab::test {
namespace {

using rt::Value;
using namespace report;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

class TableOutTest : public ReportTest {
 protected:
  // The structure of the table open in `area`, as {name, type, len, dec} texts.
  std::vector<std::string> structure(const Value& area) {
    std::vector<std::string> out;
    EXPECT_TRUE(area.isNumeric());
    if (!area.isNumeric()) return out;
    for (const auto& f : table::workAreas().area(static_cast<int>(area.asInt()))->structure())
      out.push_back(f.name + " " + f.type + std::to_string(f.len) + "." + std::to_string(f.dec));
    return out;
  }
};

TEST_F(TableOutTest, TableListFieldsFromTheColumns) {
  const int base = makeTable("cikk", {{"NEV", 'C', 30, 0}, {"AR", 'N', 11, 2}, {"MEGJ", 'M', 10, 0},
                                      {"DATUM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}},
                             {{Value("Csavar"), Value(12.5, 2), Value("hosszú megjegyzés"),
                               Value(rt::Date::fromYmd(2026, 3, 14)), Value(true)}});
  const Value empty = arr({Value("Üres"), Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(""); })),
                           Value("C")});
  const Value fields = arr({Value(1), Value(2), Value(2), Value(3), Value(4), Value(5), empty});
  // The second price column is the summed one (the same element of the columns).
  const Value sums = arr({Value(2)});
  const Value area = DBFGEN("lista", fields, sums, "D");
  EXPECT_EQ(table::workAreas().current(), base);  // the listed table stays selected
  EXPECT_EQ(structure(area), (std::vector<std::string>{"W1 C31.0", "W2 N17.2", "W3 N17.2", "W4 C46.0", "W5 D8.0",
                                                       "W6 L1.0", "W7 C2.0"}));
  // Kind "D" is the user's own file; it is open exclusively.
  EXPECT_TRUE(rt::findInDir(dir_.string(), "lista.dbf").has_value());
  table::OpenSpec again;
  again.file = file("lista.dbf");
  again.alias = "MASIK";
  EXPECT_EQ(table::workAreas().use(again, 0), 0);
  table::workAreas().select(base);
  // A table that is not summed: a number column one wider than its field.
  const Value plain = DBFGEN("lista2", arr({Value(2)}), Value::array(), "D");
  EXPECT_EQ(structure(plain), (std::vector<std::string>{"W1 N12.2"}));
}

TEST_F(TableOutTest, AComputedTextColumnIsAsWideAsItsWidestValue) {
  const int base = makeTable("vevo", {{"NEV", 'C', 20, 0}},
                             {{Value("Kiss")}, {Value("Kovács Ödön")}, {Value("Nagy")}, {Value("")}});
  const Value trimmed = arr({Value("Név"), Value(rt::CodeBlock::fromFunction([](rt::Args) {
                               return Value(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr(""))));
                             })),
                             Value("C")});
  table::WorkArea& w = *table::workAreas().area(base);
  // Wherever the list stands, the widths are the same, and it stands there again afterwards.
  for (const uint32_t at : {1u, 3u, 4u, 5u}) {
    SCOPED_TRACE(at);
    w.goTo(at);
    const Value area = DBFGEN("szeles" + std::to_string(at), arr({Value(1), trimmed}), Value::array(), "D");
    EXPECT_EQ(structure(area), (std::vector<std::string>{"W1 C21.0", "W2 C12.0"}));
    EXPECT_EQ(table::workAreas().current(), base);
    EXPECT_EQ(w.recNo(), at);
    EXPECT_EQ(w.eof(), at == 5u);
  }
}

// Another program reads the list's table: its structure and a row the list wrote.
const char* kReadBack = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open()
spec = '|'.join(s.replace(' ', '').upper() for s in t.structure())
r = t[0]
ok = spec == sys.argv[2] and r[0].strip() == 'Csavar' and abs(r[1] - 12.5) < 1e-9 and r[2] is True

sys.exit(0 if ok else 1)
)";

TEST_F(TableOutTest, AnotherProgramReadsTheTable) {
  makeTable("cikk", {{"NEV", 'C', 30, 0}, {"AR", 'N', 11, 2}, {"AKTIV", 'L', 1, 0}},
            {{Value("Csavar"), Value(12.5, 2), Value(true)}});
  const Value area = DBFGEN("kimenet", arr({Value(1), Value(2), Value(3)}), arr({Value(2)}), "D");
  ASSERT_TRUE(area.isNumeric());
  table::WorkArea& t = *table::workAreas().area(static_cast<int>(area.asInt()));
  ASSERT_TRUE(t.append());
  t.fieldPut(1, Value("Csavar"));
  t.fieldPut(2, Value(12.5, 2));
  t.fieldPut(3, Value(true));
  table::workAreas().close(static_cast<int>(area.asInt()));
  const std::string path = dir_.string() + "/" + *rt::findInDir(dir_.string(), "kimenet.dbf");
  EXPECT_EQ(table::testing::runPython(file("read.py"), kReadBack, {path, "W1C(31)|W2N(17,2)|W3L"}), 0);
}

TEST_F(TableOutTest, OtherKindsGoToTheWorkFolder) {
  const std::string work = file("work") + "/";
  std::filesystem::create_directories(work);
  StandIn rdrive("RDRIVE", [work](rt::Args) { return Value(work); });
  makeTable("t", {{"A", 'C', 4, 0}}, {{Value("abcd")}});
  // Only the file name counts: the table cannot be put outside the work folder.
  const Value area = DBFGEN("../IW120000", arr({Value(1)}), Value::array(), "X");
  ASSERT_TRUE(area.isNumeric());
  EXPECT_TRUE(rt::findInDir(work, "IW120000.DBF").has_value());
  EXPECT_FALSE(rt::findInDir(dir_.string(), "IW120000.DBF").has_value());
  EXPECT_EQ(structure(area), (std::vector<std::string>{"W1 C5.0"}));
}

TEST_F(TableOutTest, ArrayListFieldsFromTheValues) {
  const Value day = Value(rt::Date::fromYmd(2026, 1, 2));
  const Value data = arr({arr({Value("12.50"), Value("abc"), Value(5), day, Value(true), Value("123456789012345678901"),
                               Value("1.00")}),
                          arr({Value("3.00"), Value("abcdefgh"), Value(123456.75, 2), day, Value(false),
                               Value("1"), Value("x1")})});
  const Value index = arr({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
  const Value area = ADBFGEN(" tomb ", arr({}), data, index, "D");
  EXPECT_EQ(structure(area),
            (std::vector<std::string>{"W1 N5.2",       // number texts become numbers
                                      "W2 C8.0",       // as wide as the longest value
                                      "W3 N12.0",      // no browse: 12 wide
                                      "W4 D8.0", "W5 L1.0",
                                      "W6 C21.0",      // too long for a number
                                      "W7 C4.0"}));    // not a number in every row
  // Columns picked and reordered by the index.
  const Value two = ADBFGEN("tomb2", arr({}), data, arr({Value(2), Value(1)}), "D");
  EXPECT_EQ(structure(two), (std::vector<std::string>{"W1 C8.0", "W2 N5.2"}));
  // A given structure of the right length is used as it is; a wrong one is ignored.
  rt::PrivateScope s;
  Value& given = s.declare("aAVStru", arr({arr({Value("A"), Value("C"), Value(3), Value(0)})}));
  const Value wrong = ADBFGEN("tomb3", arr({}), data, arr({Value(2)}), "D");
  EXPECT_EQ(structure(wrong), (std::vector<std::string>{"W1 C8.0"}));
  given = Value::array();
  for (int i = 0; i < 7; ++i)
    given.asArray()->items.push_back(arr({Value("F" + std::to_string(i)), Value("C"), Value(3), Value(0)}));
  const Value right = ADBFGEN("tomb4", arr({}), data, arr({Value(2)}), "D");
  EXPECT_EQ(structure(right).size(), 7u);
}

TEST_F(TableOutTest, DecimalsOfAnArrayColumn) {
  const Value data = arr({arr({Value("x"), Value(4)}), arr({Value(1), Value(2.25, 2)}), arr({Value(1), Value(1.5, 1)})});
  EXPECT_EQ(RDECKERES(data, 2), 2);
  EXPECT_EQ(RDECKERES(data, 1), 0);
  EXPECT_EQ(RDECKERES(Value::array(), 1), 0);
}

}  // namespace
}  // namespace vab::test
