// Tables and indexes as other engines of the same published layouts write them. No other engine
// runs here: each file is one our engine wrote, with a few bytes patched the way another engine
// lays them out (the comment of each case names the habit). Every variant opens, and its order
// walks in the right sequence with the right memos.
#include <filesystem>
#include <functional>

#include "index_test_util.h"
#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using namespace vab::table::testutil;
using rt::Value;

namespace {

const char* const kNames[] = {"kata", "Bela", "anna", "Dori", "cili", "Emil", "Feri", "gabi", "Hugo", "Ilus"};
// KOD is the record number; the order keeps KOD>2, sorted by UPPER(NEV).
const std::vector<uint32_t> kExpected = {3, 5, 4, 6, 7, 8, 9, 10};

struct Files {
  std::string dbf, memo, index;  // contents as our engine wrote them
};

class ForeignFiles : public TableTest {
 protected:
  // Ten records with memos and one order, written by our engine; returns the files' bytes.
  Files writeOriginals(Engine e) {
    createTable(path("T"), {{"NEV", 'C', 8, 0}, {"KOD", 'N', 5, 0}, {"JEGYZET", 'M', 0, 0}}, e);
    WorkArea& a = open("T", false, e);
    for (int i = 0; i < 10; ++i) add(a, {Value(kNames[i]), Value(i + 1), Value(std::string("memo of ") + kNames[i])});
    WorkArea::IndexCreate c;
    c.bagPath = path(e == Engine::FoxCdx ? "T.CDX" : "T.NTX");
    c.tag = "NEV";
    c.keyText = "UPPER(NEV)";
    c.forText = "KOD>2";
    a.createIndex(c);
    workAreas().closeAll();
    bool fox = e == Engine::FoxCdx;
    return {readFile(path("T.DBF")), readFile(path(fox ? "T.FPT" : "T.DBT")), readFile(path(fox ? "T.CDX" : "T.NTX"))};
  }

  // Opens the table with its index as a user names them and checks the walk and the memos.
  void expectWalk(Engine e, const std::string& table, const std::string& index) {
    WorkArea& a = open(table, true, e);
    a.addIndexFile(path(index));
    ASSERT_TRUE(a.setOrder(1));
    EXPECT_EQ(a.orderKey(), "UPPER(NEV)");
    EXPECT_EQ(a.orderFor(), "KOD>2");
    std::vector<uint32_t> got;
    for (a.goTop(); !a.eof(); a.skip()) {
      got.push_back(a.recNo());
      EXPECT_EQ(a.fieldGet("JEGYZET").asString(), std::string("memo of ") + rtrim(a.fieldGet("NEV").asString()));
    }
    EXPECT_EQ(got, kExpected);
    ASSERT_TRUE(a.seek(Value("EMIL")));
    EXPECT_EQ(a.recNo(), 6u);
    workAreas().closeAll();
    // The order API alone (no key expression at hand) takes the keys for text.
    auto f = IndexFile::open(resolveFileName(path(index), ""), e == Engine::FoxCdx ? IndexFormat::Cdx : IndexFormat::Ntx);
    Order& o = f->order(0);
    EXPECT_EQ(o.keyType().type, 'C');
    VerifyResult v = o.verify();
    EXPECT_EQ(v.keys, kExpected.size());
    EXPECT_TRUE(v.ordered);
  }

  static void putText(std::string& s, size_t off, const std::string& text) { s.replace(off, text.size(), text); }
};

struct Variant {
  const char* habit;
  std::function<void(Files&, size_t tagHeader)> patch;
  const char* table = "T";  // the name the files get on disk
};

void runVariants(const Files& orig, const std::vector<Variant>& variants,
                 const std::function<void(const Variant&, const Files&)>& check) {
  // The tag header lies 512 bytes before its key expression.
  size_t tagHeader = orig.index.find("UPPER(NEV)") - 512;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.habit);
    Files f = orig;
    v.patch(f, tagHeader);
    try {
      check(v, f);
    } catch (const rt::RuntimeError& e) {
      ADD_FAILURE() << e.what();
      workAreas().closeAll();
    }
  }
}

TEST_F(ForeignFiles, CompoundIndexVariantsOpenAndWalk) {
  const Files orig = writeOriginals(Engine::FoxCdx);
  const std::vector<Variant> variants = {
      {"as our engine writes them", [](Files&, size_t) {}},
      {"0 for no free page in the file header and the tag header",
       [](Files& f, size_t tag) {
         put32(f.index, 4, 0);
         put32(f.index, tag + 4, 0);
       }},
      {"0 for no neighbour in the leaf pages' sibling pointers",
       [](Files& f, size_t tag) {
         uint32_t root = le32(f.index, tag);  // ten keys: the root is the one leaf
         put32(f.index, root + 4, 0);
         put32(f.index, root + 8, 0);
       }},
      {"reserved words left 0: expression positions and our key type note",
       [](Files& f, size_t tag) {
         for (size_t h : {size_t(0), tag}) {
           put16(f.index, h + 504, 0);
           put16(f.index, h + 508, 0);
           f.index[h + 500] = 0;
         }
       }},
      {"a collating-sequence name repeated over the reserved bytes (an 'N' where our type note sits)",
       [](Files& f, size_t tag) {
         for (size_t h : {size_t(0), tag})
           for (size_t i = h + 18; i < h + 502; ++i) f.index[i] = "GENERAL"[(i - h - 18) % 8];
       }},
      {"signature byte 0 instead of 1", [](Files& f, size_t tag) { f.index[15] = f.index[tag + 15] = 0; }},
      {"lower-case file names", [](Files&, size_t) {}, "t"},
  };
  runVariants(orig, variants, [&](const Variant& v, const Files& f) {
    for (const char* n : {"T.DBF", "T.FPT", "T.CDX", "t.dbf", "t.fpt", "t.cdx"}) std::filesystem::remove(path(n));
    bool lower = std::string(v.table) == "t";
    writeFile(path(lower ? "t.dbf" : "T.DBF"), f.dbf);
    writeFile(path(lower ? "t.fpt" : "T.FPT"), f.memo);
    writeFile(path(lower ? "t.cdx" : "T.CDX"), f.index);
    expectWalk(Engine::FoxCdx, "T", "T.CDX");  // the user names them in capitals
  });
}

TEST_F(ForeignFiles, NtxAndTableVariantsOpenAndWalk) {
  const Files orig = writeOriginals(Engine::DbfNtx);
  const std::vector<Variant> variants = {
      {"-1 for no free page", [](Files& f, size_t) { put32(f.index, 8, 0xFFFFFFFFu); }},
      {"no key type note, junk in the unused end of the header",
       [](Files& f, size_t) {
         for (size_t i = 540; i < 1024; ++i) f.index[i] = char(0xA5);
       }},
      {"table header: code page byte, reserved bytes and descriptor reserved bytes left 0, "
       "a record count beyond the file",
       [](Files& f, size_t) {
         for (size_t i = 12; i < 32; ++i) f.dbf[i] = 0;
         for (size_t d = 32; uint8_t(f.dbf[d]) != 0x0D; d += 32)
           for (size_t i = 18; i < 32; ++i) f.dbf[d + i] = 0;
         put32(f.dbf, 4, 25);
       }},
      {"memo header without the version byte, entries ended by one 0x1A",
       [](Files& f, size_t) {
         f.memo[16] = 0;
         for (size_t i = 512; i + 1 < f.memo.size(); ++i)
           if (f.memo[i] == 0x1A && f.memo[i + 1] == 0x1A) f.memo[i + 1] = 0;
       }},
  };
  runVariants(orig, variants, [&](const Variant&, const Files& f) {
    writeFile(path("T.DBF"), f.dbf);
    writeFile(path("T.DBT"), f.memo);
    writeFile(path("T.NTX"), f.index);
    expectWalk(Engine::DbfNtx, "T", "T.NTX");
  });
}

// A FoxPro table whose field descriptors give no offsets (the dBASE habit) still reads by the
// lengths; the FPT's block size is taken from its header.
TEST_F(ForeignFiles, FoxTableWithoutFieldOffsets) {
  Files orig = writeOriginals(Engine::FoxCdx);
  for (size_t d = 32; uint8_t(orig.dbf[d]) != 0x0D; d += 32) put32(orig.dbf, d + 12, 0);
  writeFile(path("T.DBF"), orig.dbf);
  expectWalk(Engine::FoxCdx, "T", "T.CDX");
}

}  // namespace

namespace {

// Errors name the engine of the file they come from: the table's, the index format's.
TEST_F(ForeignFiles, ErrorsNameTheEngineOfTheirFile) {
  for (Engine e : {Engine::DbfNtx, Engine::FoxCdx}) {
    SCOPED_TRACE(engineName(e));
    writeOriginals(e);
    rt::ErrorInfo typeErr = errorInfo([&] {
      WorkArea& a = open("T", false, e);
      a.goTo(1);
      a.fieldPut("KOD", Value("text"));
    });
    workAreas().closeAll();
    EXPECT_EQ(typeErr.genCode, rt::EG_DATATYPE);
    EXPECT_EQ(typeErr.subSystem, engineName(e));
    std::string cut = readFile(path("T.DBF")).substr(0, 20);
    writeFile(path("T.DBF"), cut);
    rt::ErrorInfo damaged = errorInfo([&] { open("T", true, e); });
    EXPECT_EQ(damaged.genCode, rt::EG_CORRUPTION);
    EXPECT_EQ(damaged.subSystem, engineName(e));
    for (const char* f : {"T.DBF", "T.DBT", "T.FPT", "T.NTX", "T.CDX"}) std::filesystem::remove(path(f));
  }
}

}  // namespace
