// The bytes the engine writes: headers, field descriptors, records, memo blocks; and the
// refusal of damaged files and of values that do not fit.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
std::string str(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

const std::vector<FieldDef> kFields = {
    {"NEV", 'C', 10, 0}, {"OSSZEG", 'N', 9, 2}, {"DATUM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}, {"MEGJ", 'M', 10, 0}};

class DbfLayout : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    rt::clock::setFixedLocal(2026, 3, 14, 10, 0, 0);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    TableTest::TearDown();
  }

  void writeTwo(Engine e, const std::string& file) {
    createTable(path(file), kFields, e);
    WorkArea& a = open(file, true, e);
    add(a, {Value("Árvíztűrő"), Value(-12.5, 2), Value(rt::Date::fromYmd(2025, 12, 31)), Value(true),
             Value("első\r\nmásodik sor")});
    add(a, {Value("b"), Value(7.0, 2), Value(rt::Date()), Value(false), Value("")}, true);
    workAreas().closeAll();
  }
};

TEST_F(DbfLayout, DbaseHeaderDescriptorsAndRecords) {
  writeTwo(Engine::DbfNtx, "T.DBF");
  auto b = readBytes(path("T.DBF"));
  ASSERT_GE(b.size(), 200u);
  EXPECT_EQ(b[0], 0x83);  // dBASE III with DBT memo
  EXPECT_EQ(b[1], 126);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[3], 14);
  EXPECT_EQ(le32(b, 4), 2u);
  const size_t header = 32 + 5 * 32 + 1;
  EXPECT_EQ(le16(b, 8), header);
  EXPECT_EQ(le16(b, 10), 1 + 10 + 9 + 8 + 1 + 10);
  EXPECT_EQ(b[29], 0x64);  // code page 852
  // Descriptors: name (zero-padded), type, length, decimals.
  EXPECT_EQ(str(b, 32, 11), std::string("NEV\0\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[32 + 16], 10);
  EXPECT_EQ(b[64 + 11], 'N');
  EXPECT_EQ(b[64 + 16], 9);
  EXPECT_EQ(b[64 + 17], 2);
  EXPECT_EQ(b[160 + 11], 'M');
  EXPECT_EQ(b[160 + 16], 10);
  EXPECT_EQ(b[header - 1], 0x0D);
  // Records: deletion flag, fields in place, code page 852 text, right-aligned numbers.
  std::string r1 = str(b, header, 39);
  EXPECT_EQ(r1[0], ' ');
  EXPECT_EQ(r1.substr(1, 10), std::string("\xB5rv\xA1zt\xFBr\x8B ", 10));
  EXPECT_EQ(r1.substr(11, 9), "   -12.50");
  EXPECT_EQ(r1.substr(20, 8), "20251231");
  EXPECT_EQ(r1.substr(28, 1), "T");
  EXPECT_EQ(r1.substr(29, 10), "         1");  // first memo block
  std::string r2 = str(b, header + 39, 39);
  EXPECT_EQ(r2[0], '*');
  EXPECT_EQ(r2.substr(11, 9), "     7.00");
  EXPECT_EQ(r2.substr(20, 8), "        ");
  EXPECT_EQ(r2.substr(28, 1), "F");
  EXPECT_EQ(r2.substr(29, 10), "          ");
  ASSERT_EQ(b.size(), header + 2 * 39 + 1);
  EXPECT_EQ(b.back(), 0x1A);

  // DBT: next free block in the header, text ended by 0x1A 0x1A in 512-byte blocks.
  auto m = readBytes(path("T.DBT"));
  ASSERT_EQ(m.size(), 1024u);
  EXPECT_EQ(le32(m, 0), 2u);
  EXPECT_EQ(str(m, 512, 19), std::string("els\x8B\r\nm\xA0sodik sor\x1A\x1A", 19));
}

TEST_F(DbfLayout, FoxHeaderBacklinkAndFptBlocks) {
  writeTwo(Engine::FoxCdx, "F.DBF");
  auto b = readBytes(path("F.DBF"));
  EXPECT_EQ(b[0], 0x30);
  EXPECT_EQ(b[28] & 0x02, 0x02);  // has a memo file
  const size_t header = 32 + 5 * 32 + 1 + 263;
  EXPECT_EQ(le16(b, 8), header);
  EXPECT_EQ(le16(b, 10), 1 + 10 + 9 + 8 + 1 + 4);
  EXPECT_EQ(b[32 + 5 * 32], 0x0D);
  // Field displacement in the record and the 4-byte binary memo pointer.
  EXPECT_EQ(le32(b, 64 + 12), 11u);
  EXPECT_EQ(b[160 + 11], 'M');
  EXPECT_EQ(b[160 + 16], 4);
  uint32_t block = le32(b, header + 29);
  EXPECT_EQ(block, 8u);  // 512-byte header / 64-byte blocks
  EXPECT_EQ(le32(b, header + 33 + 29), 0u);

  auto m = readBytes(path("F.FPT"));
  EXPECT_EQ(m[6] * 256 + m[7], 64);
  EXPECT_EQ(be32(m, 0), 9u);
  EXPECT_EQ(be32(m, 512), 1u);   // text
  EXPECT_EQ(be32(m, 516), 17u);  // length
  EXPECT_EQ(str(m, 520, 17), std::string("els\x8B\r\nm\xA0sodik sor", 17));
}

TEST_F(DbfLayout, ValuesReadBackThroughTheEngine) {
  for (Engine e : {Engine::DbfNtx, Engine::FoxCdx}) {
    std::string file = std::string(engineName(e)) + ".DBF";
    writeTwo(e, file);
    WorkArea& a = open(file, true, e);
    rt::currentTask().settings.deleted = false;
    a.goTop();
    EXPECT_EQ(a.fieldGet("NEV").asString(), "Árvíztűrő ");
    EXPECT_EQ(a.fieldGet("OSSZEG").asNumber(), -12.5);
    EXPECT_EQ(a.fieldGet("OSSZEG").decimals(), 2);
    EXPECT_EQ(a.fieldGet("DATUM").asDate(), rt::Date::fromYmd(2025, 12, 31));
    EXPECT_TRUE(a.fieldGet("AKTIV").asLogical());
    EXPECT_EQ(a.fieldGet("MEGJ").asString(), "első\r\nmásodik sor");
    a.skip();
    EXPECT_TRUE(a.deleted());
    EXPECT_TRUE(a.fieldGet("DATUM").asDate().empty());
    EXPECT_EQ(a.fieldGet("MEGJ").asString(), "");
    EXPECT_EQ(a.file().lastUpdate(), rt::Date::fromYmd(2026, 3, 14));
    workAreas().closeAll();
  }
}

TEST_F(DbfLayout, NumbersTextsAndWidthRefusal) {
  createTable(path("N.DBF"), {{"N", 'N', 6, 2}, {"I", 'N', 3, 0}, {"C", 'C', 4, 0}}, Engine::DbfNtx);
  WorkArea& a = open("N.DBF");
  ASSERT_TRUE(a.append());
  struct Case {
    const char* field;
    Value in;
    const char* stored;  // nullptr: refused with EG_DATAWIDTH
  };
  const Case cases[] = {
      {"N", Value(2.675, 3), "  2.68"},  // half away from zero on the decimal value
      {"N", Value(-2.675, 3), " -2.68"},
      {"N", Value(999.99, 2), "999.99"},
      {"N", Value(-99.99, 2), "-99.99"},
      {"N", Value(1000.0, 0), nullptr},
      {"N", Value(-100.0, 0), nullptr},
      {"N", Value(-0.001, 3), "  0.00"},
      {"I", Value(999), "999"},
      {"I", Value(-99), "-99"},
      {"I", Value(1000), nullptr},
      {"I", Value(12.5, 1), " 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + rt::debugString(c.in));
    a.fieldPut(c.field, Value(0));
    if (!c.stored) {
      try {
        a.fieldPut(c.field, c.in);
        ADD_FAILURE() << "accepted";
      } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().genCode, rt::EG_DATAWIDTH);
      }
      EXPECT_EQ(a.fieldGet(c.field).asNumber(), 0);  // the refused value left the field alone
      continue;
    }
    a.fieldPut(c.field, c.in);
    a.commit();
    auto b = readBytes(path("N.DBF"));
    size_t at = 32 + 3 * 32 + 1 + 1 + (c.field[0] == 'N' ? 0 : 6);
    EXPECT_EQ(str(b, at, std::strlen(c.stored)), c.stored);
  }
  // Wide fields keep every digit the double holds, rounded half away from zero as above.
  createTable(path("W.DBF"), {{"W", 'N', 20, 0}, {"D", 'N', 20, 2}}, Engine::DbfNtx);
  WorkArea& w = open("W.DBF");
  ASSERT_TRUE(w.append());
  const Case wide[] = {
      {"W", Value(1234567890123456.0, 0), "    1234567890123456"},
      {"W", Value(-1234567890123456.0, 0), "   -1234567890123456"},
      {"W", Value(4006381333931.0, 0), "       4006381333931"},
      {"W", Value(999999999999999.0, 0), "     999999999999999"},
      {"W", Value(9007199254740992.0, 0), "    9007199254740992"},
      {"W", Value(1234567890123456.5, 1), "    1234567890123457"},  // halves are still exact here
      {"D", Value(12345678901234.56, 2), "   12345678901234.56"},
      {"D", Value(1.005, 3), "                1.01"},
  };
  for (const Case& c : wide) {
    SCOPED_TRACE(std::string(c.field) + " " + rt::debugString(c.in));
    w.fieldPut(c.field, c.in);
    w.commit();
    auto b = readBytes(path("W.DBF"));
    size_t at = 32 + 2 * 32 + 1 + 1 + (c.field[0] == 'W' ? 0 : 20);
    EXPECT_EQ(str(b, at, 20), c.stored);
    EXPECT_EQ(w.fieldGet(c.field).asNumber(), std::strtod(c.stored, nullptr));
  }
  // Texts are cut to the width in characters, not bytes.
  a.fieldPut("C", Value("őőőőő"));
  EXPECT_EQ(a.fieldGet("C").asString(), "őőőő");
  a.fieldPut("C", Value("ab"));
  EXPECT_EQ(a.fieldGet("C").asString(), "ab  ");
  // Wrong types are refused.
  EXPECT_THROW(a.fieldPut("C", Value(1)), rt::RuntimeError);
  EXPECT_THROW(a.fieldPut("N", Value("1")), rt::RuntimeError);
}

TEST_F(DbfLayout, DamagedHeadersGiveClearErrors) {
  createTable(path("G.DBF"), kFields, Engine::DbfNtx);
  auto good = readBytes(path("G.DBF"));
  struct Damage {
    const char* what;
    size_t at;
    uint8_t value;
    size_t cut;  // nonzero: file cut to this size
  };
  const Damage damages[] = {
      {"version byte", 0, 0x42, 0},
      {"header length", 9, 0x7F, 0},
      {"record length", 10, 0x05, 0},
      {"field type", 32 + 11, 'Z', 0},
      // Binary fields have fixed widths; a 10-wide one would be read past the record's end.
      {"integer field of another width", 32 + 11, 'I', 0},
      {"double field of another width", 32 + 11, 'B', 0},
      {"datetime field of another width", 32 + 11, 'T', 0},
      {"field length", 32 + 16, 0, 0},
      {"cut header", 0, 0, 20},
      {"empty name", 32, 0, 0},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    auto b = good;
    if (d.cut) {
      b.resize(d.cut);
    } else {
      b[d.at] = d.value;
    }
    std::string p = path("BAD.DBF");
    {
      std::ofstream out(p, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    try {
      OpenSpec s;
      s.file = p;
      workAreas().use(s);
      ADD_FAILURE() << "opened";
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.info().genCode, rt::EG_CORRUPTION);
      EXPECT_NE(e.info().description.find("Corruption"), std::string::npos);
    }
  }
  // A missing file and a missing memo file are open errors.
  std::filesystem::copy_file(path("G.DBF"), path("H.DBF"));
  for (const char* f : {"NOPE.DBF", "H.DBF"}) {
    try {
      open(f);
      ADD_FAILURE() << f;
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.info().genCode, rt::EG_OPEN) << f;
    }
  }
}

// Random damage to the header, descriptors and memo pointers: every open either fails with a
// runtime error or gives a table whose records all read (ASan watches the reads).
TEST_F(DbfLayout, RandomDamageNeverCrashes) {
  for (Engine e : {Engine::DbfNtx, Engine::FoxCdx}) {
    workAreas().closeAll();
    std::string file = std::string("M") + engineName(e) + ".DBF";
    writeTwo(e, file);
    auto good = readBytes(path(file));
    uint32_t seed = 12345;
    auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
      auto b = good;
      int hits = 1 + static_cast<int>(rnd() % 3);
      for (int h = 0; h < hits; ++h) b[rnd() % b.size()] = static_cast<uint8_t>(rnd());
      {
        std::ofstream out(path(file), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
      }
      try {
        WorkArea& a = open(file, true, e);
        ++opened;
        rt::currentTask().settings.deleted = false;
        for (a.goTop(); !a.eof(); a.skip())
          for (int i = 1; i <= a.fieldCount(); ++i) a.fieldGet(i);
        workAreas().closeAll();
      } catch (const rt::RuntimeError&) {
        workAreas().closeAll();
      }
    }
    EXPECT_GT(opened, 0);  // damage to record bytes still opens
  }
}

TEST_F(DbfLayout, HeaderCountBeyondFileIsTrimmedAndCaseIsIgnored) {
  createTable(path("c.dbf"), {{"A", 'C', 3, 0}}, Engine::DbfNtx);
  {
    WorkArea& a = open("C");  // upper-case name finds the lower-case file
    add(a, {Value("x")});
    add(a, {Value("y")});
    workAreas().closeAll();
  }
  // A header that claims more records than the file holds (a writer died before the data).
  int fd = ::open(path("c.dbf").c_str(), O_RDWR);
  uint8_t count[4] = {9, 0, 0, 0};
  ASSERT_EQ(::pwrite(fd, count, 4, 4), 4);
  ::close(fd);
  WorkArea& a = open("C.DBF");
  EXPECT_EQ(a.lastRec(), 2u);
  a.goBottom();
  EXPECT_EQ(rtrim(a.fieldGet(1).asString()), "y");
}

TEST(DbfEngines, NamesAndUnavailableEngines) {
  EXPECT_EQ(engineByName("dbfntx"), Engine::DbfNtx);
  EXPECT_EQ(engineByName("FOXCDX"), Engine::FoxCdx);
  for (const char* name : {"ODBCDBE", "ADSDBE", ""}) {
    try {
      engineByName(name);
      ADD_FAILURE() << name;
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.info().genCode, rt::EG_UNSUPPORTED);
      EXPECT_NE(e.info().description.find(name), std::string::npos);
    }
  }
}

TEST_F(DbfLayout, BadStructuresAreRefused) {
  const std::vector<std::vector<FieldDef>> bad = {
      {},
      {{"", 'C', 5, 0}},
      {{"TOOLONGNAME1", 'C', 5, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 5, 4}},
      {{"A", 'X', 5, 0}},
      {{"A", 'C', 5, 0}, {"a", 'N', 5, 0}},
  };
  for (const auto& s : bad) EXPECT_THROW(createTable(path("S.DBF"), s), rt::RuntimeError);
}

}  // namespace
