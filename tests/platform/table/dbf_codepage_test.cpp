// Tables made by other programs in other code pages: the header's language driver byte says the
// page of the texts; they are read and written in it, and a page the system does not know is
// refused. python3-dbf reads back what the engine wrote.
#include <cstring>
#include <fstream>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "python_reader.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

// A dBASE III table with one 30-character field NEV, its header's language driver byte
// `driver`, holding the records given as page bytes (as another program writes it).
void writeForeignTable(const std::string& file, uint8_t driver, const std::vector<std::string>& records) {
  std::vector<uint8_t> t(65, 0);
  t[0] = 0x03;
  t[1] = 124;
  t[2] = 5;
  t[3] = 17;
  t[4] = static_cast<uint8_t>(records.size());
  t[8] = 65;
  t[10] = 31;
  t[29] = driver;
  std::memcpy(&t[32], "NEV", 3);
  t[43] = 'C';
  t[48] = 30;
  t[64] = 0x0D;
  for (const std::string& r : records) {
    t.push_back(' ');
    std::string f = r;
    f.resize(30, ' ');
    t.insert(t.end(), f.begin(), f.end());
  }
  t.push_back(0x1A);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(t.data()), static_cast<std::streamsize>(t.size()));
}

const char* kDumpScript = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8', newline='')
out.write(t.codepage.name + '\n')
for rec in t:
    out.write(rec['nev'].rstrip(' ') + '\n')
t.close()
)PY";

class DbfCodePage : public TableTest {};

TEST_F(DbfCodePage, TextsAreReadAndWrittenInTheTablesOwnPage) {
  struct Case {
    uint8_t driver;
    rt::CodePage cp;
    const char* stored;   // the record another program wrote
    const char* written;  // what the engine writes over it and appends
    const char* pythonPage;
  };
  const Case cases[] = {
      {0xC8, rt::CodePage::Cp1250, "Árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "cp1250"},
      {0x01, rt::CodePage::Cp437, "Ünnepi öröm: Ébredés", "ÜNNEPI ÖRÖM á é í ó ú ü", "cp437"},
      {0x22, rt::CodePage::Cp852, "Árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "cp852"},
      {0x00, rt::CodePage::Cp852, "Árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.driver));
    const std::string file = "foreign" + std::to_string(c.driver) + ".dbf";
    writeForeignTable(path(file), c.driver, {rt::fromUtf8Subst(c.stored, c.cp)});
    {
      WorkArea& a = open(file);
      a.goTo(1);
      EXPECT_EQ(rtrim(a.fieldGet("NEV").asString()), c.stored);
      ASSERT_TRUE(a.rlock());
      a.fieldPut("NEV", Value(c.written));
      a.unlockAll();
      add(a, {Value(c.stored)});
      workAreas().closeAll();
    }
    // On disk: the table's own page bytes, nothing else.
    const std::vector<uint8_t> bytes = readBytes(path(file));
    ASSERT_EQ(bytes.size(), 65u + 2 * 31 + 1);
    EXPECT_EQ(bytes[29], c.driver);
    std::string first(bytes.begin() + 66, bytes.begin() + 96), second(bytes.begin() + 97, bytes.begin() + 127);
    EXPECT_EQ(rtrim(first), rt::fromUtf8Subst(c.written, c.cp));
    EXPECT_EQ(rtrim(second), rt::fromUtf8Subst(c.stored, c.cp));
    // And read back the same.
    WorkArea& b = open(file);
    b.goTo(1);
    EXPECT_EQ(rtrim(b.fieldGet("NEV").asString()), c.written);
    b.goTo(2);
    EXPECT_EQ(rtrim(b.fieldGet("NEV").asString()), c.stored);
    workAreas().closeAll();

    if (!c.pythonPage || ::access(kPython, X_OK) != 0) continue;
    ASSERT_EQ(runPython(path("dump.py"), kDumpScript, {path(file), path("dump.txt")}), 0);
    std::ifstream in(path("dump.txt"));
    std::vector<std::string> got;
    for (std::string l; std::getline(in, l);) got.push_back(l);
    EXPECT_EQ(got, (std::vector<std::string>{c.pythonPage, c.written, c.stored}));
  }
}

TEST_F(DbfCodePage, UnknownLanguageDriverIsRefused) {
  writeForeignTable(path("ansi.dbf"), 0x57, {"abc"});
  try {
    open("ansi.dbf");
    ADD_FAILURE() << "a table in an unknown code page was opened";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_OPEN);
    EXPECT_NE(e.info().description.find("language driver 57"), std::string::npos) << e.info().description;
  }
  EXPECT_EQ(workAreas().currentArea(), nullptr);
}

// What the table's page cannot hold is stored as "?" and counted; a decomposed letter is stored
// as its letter.
TEST_F(DbfCodePage, UnstorableCharactersAreCountedAndDecomposedLettersStored) {
  createTable(path("t.dbf"), {{"NEV", 'C', 10, 0}});
  WorkArea& a = open("t.dbf");
  add(a, {Value("5€ o\xCC\x8B")});
  EXPECT_EQ(a.file().substituted(), 1u);
  EXPECT_EQ(rtrim(a.fieldGet("NEV").asString()), "5? ő");
  workAreas().closeAll();
}

}  // namespace
