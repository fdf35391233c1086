// The stock table's partner field and one customer's barcode field: added with every record and
// deletion mark, as an independent reader sees them, and only once.
#include <gtest/gtest.h>

#include <functional>

#include "db/dict/dict_fixture.h"
#include "platform/rt/clock.h"
#include "platform/table/python_reader.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

// The last field's name and the number of records, then "deleted|first field" per record.
const char* kRead = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8')
out.write('%s %d\n' % (t.field_names[-1].upper(), len(t)))
for r in t:
    out.write('%d|%s\n' % (dbf.is_deleted(r), str(r[0]).strip()))
t.close()
)PY";

class UpgradeTest : public testing::DictTest {
 protected:
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    DictTest::TearDown();
  }
};

TEST_F(UpgradeTest, FieldAddedWithEveryRecordOnce) {
  struct Case {
    const char* file;
    const char* field;
    const char* key;  // the first field
    std::function<void()> installation;
    std::vector<Value> firsts;
  } cases[] = {
      {"RAKTAR", "RAPSZAM", "RAKSZAM", [&] { marker("TRAKTKOD.TXT", "12"); }, {Value(1), Value(12), Value(12)}},
      {"AGTOR", "AVONALKOD", "ASZAM",
       [&] {
         firm("NEPO KFT");
         rt::clock::setFixedLocal(2014, 1, 2);
       },
       {Value("A1"), Value("A2"), Value("A3")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<FieldDef> f = catalogueFields(c.file);
    f.erase(std::remove_if(f.begin(), f.end(), [&](const FieldDef& d) { return d.name == c.field; }), f.end());
    remake(c.file, f);
    rows(c.file, {{{c.key, c.firsts[0]}}, {{c.key, c.firsts[1]}}, {{c.key, c.firsts[2]}}}, {2});
    c.installation();
    runAll();
    EXPECT_EQ(boxes, std::vector<std::string>{});
    const std::string out = root_ + "/read.txt";
    ASSERT_EQ(table::testing::runPython(root_ + "/read.py", kRead, {root_ + "/" + c.file + ".DBF", out}), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    auto text = [](const Value& v) { return v.isString() ? v.asString() : std::to_string(v.asInt()); };
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(c.field) + " 3", "0|" + text(c.firsts[0]),
                                               "1|" + text(c.firsts[1]), "0|" + text(c.firsts[2])}));
    const std::string after = bytes(std::string(c.file) + ".DBF");
    runAll();
    EXPECT_EQ(bytes(std::string(c.file) + ".DBF"), after);
  }
}

}  // namespace
}  // namespace vab
