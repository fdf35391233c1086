// The order and offer item tables' supplier-code field under its own name, renamed in a table
// made with the old one at start-up, and the code tables of the header form's variants.
#include <gtest/gtest.h>

#include <fstream>

#include "db/dict/dict_fixture.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/python_reader.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class OrderItemsDictTest : public testing::DictTest {
 protected:
  // The table made with field 9 under its old name, one item with supplier code 7 in it.
  void oldTable(const std::string& file) {
    std::vector<FieldDef> f = catalogueFields(file);
    ASSERT_EQ(f[8].name, "RTSZKOD");
    f[8].name = "RTSZALLKOD";
    remake(file, f);
    table::OpenSpec os;
    os.file = root_ + "/" + file + ".DBF";
    os.alias = "OLD";
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(os));
    ASSERT_TRUE(a.append());
    a.fieldPut(1, Value(5));
    a.fieldPut(2, Value(1));
    a.fieldPut(9, Value(7));
    a.commit();
    table::workAreas().closeAll();
  }
  std::string field9(const char* desc) {
    EXPECT_TRUE(DBSELECT(pub(desc), Value(false), Value(1)));
    table::WorkArea& a = table::workAreas().need("t");
    const std::string n = a.fieldName(9) + " " + rt::fixedText(a.fieldGet(9).numberOr(-1), 0);
    table::workAreas().closeAll();
    return n;
  }
};

const char* kNames = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w')
out.write('%s %s %d\n' % (t.field_names[8].upper(), t[0]['rtszkod'], len(t)))
t.close()
)PY";

TEST_F(OrderItemsDictTest, SupplierCodeFieldRenamedAtStartUpDataKept) {
  struct Case {
    const char* file;
    const char* desc;
  } cases[] = {{"RENDTET", "rendtet"}, {"RENDTETA", "rendteta"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    oldTable(c.file);
    const std::string before = bytes(std::string(c.file) + ".DBF");
    boxes.clear();
    runAll();
    EXPECT_EQ(boxes.size(), 0u);
    EXPECT_EQ(field9(c.desc), "RTSZKOD 7");
    // Only the name's bytes (and the header date) differ.
    const std::string after = bytes(std::string(c.file) + ".DBF");
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
      if (i >= 4 && (i < 32 + 32 * 8 || i >= 32 + 32 * 8 + 11)) {
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
      }
    const std::string out = root_ + "/names.txt";
    ASSERT_EQ(table::testing::runPython(root_ + "/names.py", kNames, {root_ + "/" + c.file + ".DBF", out}), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "RTSZKOD 7 1");
    // A second start finds nothing to do.
    runAll();
    EXPECT_EQ(bytes(std::string(c.file) + ".DBF"), after);
  }
}

TEST_F(OrderItemsDictTest, HeldElsewhereTheTableKeepsTheOldNameUntilTheNextStart) {
  oldTable("RENDTET");
  runAll();  // the index files; the table renamed
  oldTable("RENDTET");
  {
    OtherStation other(root_, pub("rendtet"));
    ASSERT_TRUE(other.opened);
    boxes.clear();
    runAll();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("RTSZKOD"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("RENDTET"), std::string::npos) << boxes[0];
  }
  EXPECT_EQ(field9("rendtet"), "RTSZALLKOD 7");
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  boxes.clear();
  runAll();
  EXPECT_EQ(boxes.size(), 0u);
  EXPECT_EQ(field9("rendtet"), "RTSZKOD 7");
}

TEST_F(OrderItemsDictTest, CodeTablesOfTheHeaderVariantsDescribedWhereTheirFileIs) {
  const char* files[] = {"DOLGOZO", "JARAT", "RSTATUSZ", "RSPECJEL", "UGYL_TIP", "SZKHELY", "BOKOK", "SZALLIDO"};
  runAll();
  for (const char* f : files) EXPECT_FALSE(TableDesc::isDescriptor(pub(rt::lower(f).c_str()))) << f;
  for (const char* f : files) makeFromCatalogue(f);
  runAll();
  for (const char* f : files) {
    SCOPED_TRACE(f);
    const Value d = pub(rt::lower(f).c_str());
    ASSERT_TRUE(TableDesc::isDescriptor(d));
    EXPECT_EQ(db::titlesOf(d).size(), 2u);
    // A code and its name, looked up by the code.
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
    table::WorkArea& a = table::workAreas().need("t");
    EXPECT_EQ(a.fieldCount(), 2);
    ASSERT_TRUE(a.append());
    const Value code = a.fieldDef(1).type == 'N' ? Value(3) : Value(std::string(static_cast<size_t>(a.fieldDef(1).len), 'A'));
    a.fieldPut(1, code);
    a.fieldPut(2, Value("Név"));
    a.commit();
    a.goTop();
    EXPECT_TRUE(a.seek(code, false));
    table::workAreas().closeAll();
  }
}

}  // namespace
}  // namespace vab
