// A new data directory holds the saved-lists table with its seven fields and both indexes, so
// that the list save, the saved-list menu and the quick-start bar work from the first start.
#include <fstream>

#include "db/dict/create.h"
#include "print/lists/saved_lists.h"
#include "platform/rt/files.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

const char* const kStructure = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open()
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    for name in t.field_names:
        info = t.field_info(name)
        out.write('%s %s %d\n' % (name.upper(), chr(info[0]), info[1]))
    out.write('rows %d\n' % len(t))
t.close()
)";

class SavedTableCreateTest : public testing::UtilTest {};

TEST_F(SavedTableCreateTest, NewDataDirectoryHasTheSavedListsTable) {
  const std::filesystem::path data = dir_ / "ADAT";
  db::createDataDir({data.string(), "Kis Kft.", 1});
  ASSERT_TRUE(std::filesystem::exists(data / "KIMUTVEZ.DBF"));
  EXPECT_TRUE(std::filesystem::exists(data / "KIMUTPRC.NTX"));
  EXPECT_TRUE(std::filesystem::exists(data / "KIMUTNEV.NTX"));

  const std::string out = (dir_ / "structure.txt").string();
  ASSERT_EQ(table::testing::runPython((dir_ / "structure.py").string(), kStructure, {(data / "KIMUTVEZ.DBF").string(), out}), 0);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"KVPROC C 40", "KVKIMNEV C 50", "KVLEVMEZO C 100", "KVLSTMEZO C 200",
                                             "KVUSER C 4", "KVFELT M 10", "KVBOOKM C 20", "rows 0"}));

  // The program finds it there and opens it with both orders.
  rt::setTaskDataDir(data.string());
  EXPECT_TRUE(VANKIMUT());
  table::OpenSpec s;
  s.file = (data / "KIMUTVEZ").string();
  table::WorkArea& a = *table::workAreas().area(table::workAreas().use(s, 0));
  a.addIndexFile((data / "KIMUTPRC").string());
  a.addIndexFile((data / "KIMUTNEV").string());
  EXPECT_EQ(a.orderKey(1), "KVPROC");
  EXPECT_EQ(a.orderKey(2), "HUpper(KVKIMNEV)");
  table::workAreas().closeAll();
  rt::setTaskDataDir(dir_.string());
}

}  // namespace
}  // namespace vab::test
