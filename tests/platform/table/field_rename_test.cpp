// A field renamed in the table's header: only its name's bytes change, under exclusive use, and
// a name the table cannot take is refused.
#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class FieldRename : public TableTest {
 protected:
  int open(bool shared) {
    OpenSpec s;
    s.file = path("T.DBF");
    s.shared = shared;
    return workAreas().use(s);
  }
};

TEST_F(FieldRename, OnlyTheNameChangesAndBadNamesAreRefused) {
  createTable(path("T.DBF"), {{"KOD", 'N', 4, 0}, {"RTSZALLKOD", 'N', 4, 0}, {"NEV", 'C', 10, 0}});
  {
    WorkArea& a = *workAreas().area(open(true));
    ASSERT_TRUE(a.append());
    a.fieldPut(2, Value(7));
    a.fieldPut(3, Value("Alfa"));
    a.commit();
    // Shared: refused.
    EXPECT_THROW(a.renameField(2, "RTSZKOD"), rt::RuntimeError);
    workAreas().closeAll();
  }
  const std::vector<uint8_t> before = readBytes(path("T.DBF"));
  {
    WorkArea& a = *workAreas().area(open(false));
    for (const char* bad : {"", "NEV", "TIZENEGYBETU", "kod"}) EXPECT_THROW(a.renameField(2, bad), rt::RuntimeError) << bad;
    a.renameField(2, "rtszkod");
    EXPECT_EQ(a.fieldPos("RTSZKOD"), 2);
    EXPECT_EQ(a.fieldPos("RTSZALLKOD"), 0);
    workAreas().closeAll();
  }
  const std::vector<uint8_t> after = readBytes(path("T.DBF"));
  ASSERT_EQ(after.size(), before.size());
  const size_t name = 32 + 32;  // the second field's descriptor
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + name), 11), std::string("RTSZKOD\0\0\0\0", 11));
  for (size_t i = 4; i < after.size(); ++i)
    if (i < name || i >= name + 11) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  WorkArea& a = *workAreas().area(open(true));
  a.goTop();
  EXPECT_EQ(a.fieldGet("RTSZKOD").numberOr(0), 7);
  EXPECT_EQ(a.fieldGet(3).stringOr(""), "Alfa      ");
}

}  // namespace
