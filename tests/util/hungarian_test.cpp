#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/engine/engine.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "util/hungarian.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class HungarianTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    detail::resetHupper();
    table::setDefaultEngine(table::Engine::DbfNtx);
  }
  void TearDown() override {
    detail::resetHupper();
    table::setDefaultEngine(table::Engine::DbfNtx);
    UtilTest::TearDown();
  }
  // The key of code page 852 bytes, as code page 852 bytes.
  std::vector<int> key(std::initializer_list<int> in, bool force = false) {
    return byteList(encode(HUPPER(cp852(in), force)));
  }
};

struct KeyCase {
  const char* what;
  std::vector<int> in;
  std::vector<int> classic;
  std::vector<int> fresh;
};

// Keys are stored in existing index files: these bytes must not change.
const KeyCase kKeys[] = {
    {"empty", {}, {}, {}},
    {"árvíztűrő", {0xA0, 0x72, 0x76, 0xA1, 0x7A, 0x74, 0xFB, 0x72, 0x8B},
     {0x42, 0x55, 0x5A, 0x4B, 0x5E, 0x57, 0x59, 0x55, 0x52}, {0x42, 0x58, 0x5F, 0x4C, 0x63, 0x5A, 0x5E, 0x58, 0x55}},
    {"ÁRVÍZTŰRŐ", {0xB5, 0x52, 0x56, 0xD6, 0x5A, 0x54, 0xEB, 0x52, 0x8A},
     {0x42, 0x55, 0x5A, 0x4B, 0x5E, 0x57, 0x59, 0x55, 0x52}, {0x42, 0x58, 0x5F, 0x4C, 0x63, 0x5A, 0x5E, 0x58, 0x55}},
    {"12 ab", {0x31, 0x32, 0x20, 0x61, 0x62}, {0x31, 0x32, 0x20, 0x41, 0x43}, {0x31, 0x32, 0x20, 0x41, 0x43}},
    {"Jó", {0x4A, 0xA2}, {0x4C, 0x51}, {0x4D, 0x53}},
    {"ő Ő older-ő", {0x8B, 0x8A, 0x93}, {82, 82, 82}, {85, 85, 85}},
    {"ö Ö", {0x94, 0x99}, {82, 82}, {84, 84}},
    {"ß stays", {0xE1}, {0xE1}, {0xE1}},
    {"[ \\ ] ^ _ `", {91, 92, 93, 94, 95, 96}, {95, 96, 97, 98, 99, 100}, {100, 101, 102, 103, 104, 105}},
    {"{ | } ~ DEL 128", {123, 124, 125, 126, 127, 128}, {123, 124, 125, 126, 127, 128},
     {123, 124, 125, 126, 127, 128}},
    {"controls and blanks", {0, 9, 32, 32}, {0, 9, 32, 32}, {0, 9, 32, 32}},
    {"alphabet", {'A', 'b', 'C', 'd', 'E', 'f', 'G', 'h', 'I', 'j', 'K', 'l', 'M',
                  'n', 'O', 'p', 'Q', 'r', 'S', 't', 'U', 'v', 'W', 'x', 'Y', 'z'},
     {65, 67, 68, 69, 70, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 83, 84, 85, 86, 87, 88, 90, 91, 92, 93, 94},
     {65, 67, 68, 69, 70, 72, 73, 74, 75, 77, 78, 79, 80, 81, 82, 86, 87, 88, 89, 90, 91, 95, 96, 97, 98, 99}},
    {"129..165",
     {129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
      148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165},
     {89, 71, 66, 66, 66, 66, 128, 71, 71, 82, 82, 75, 75, 66, 66, 71, 145, 146, 82,
      82, 81, 89, 88, 152, 82, 89, 155, 156, 157, 158, 159, 66, 75, 81, 88, 164, 165},
     {93, 71, 66, 66, 92, 128, 128, 71, 71, 85, 85, 76, 99, 66, 66, 71, 79, 76, 85,
      84, 94, 94, 83, 83, 84, 93, 90, 90, 79, 128, 69, 66, 76, 83, 92, 66, 66}},
    {"six above 165", {0xB5, 0xD6, 0xE0, 0xE9, 0xEB, 0xFB}, {66, 75, 81, 88, 89, 89}, {66, 76, 83, 92, 94, 94}},
};

}  // namespace

TEST_F(HungarianTest, CollationKeyBytesOfBothTables) {
  for (bool fresh : {false, true}) {
    for (const auto& c : kKeys) {
      SCOPED_TRACE(std::string(c.what) + (fresh ? " new" : " classic"));
      detail::resetHupper();
      markers(fresh ? std::vector<std::string>{"HUPPERUJ.TXT"} : std::vector<std::string>{});
      std::string in;
      for (int b : c.in) in.push_back(static_cast<char>(b));
      std::string k = HUPPER(rt::toUtf8(in, rt::CodePage::Cp852));
      EXPECT_EQ(byteList(encode(k)), fresh ? c.fresh : c.classic);
      EXPECT_EQ(rt::utf8Length(k), c.in.size());
      EXPECT_EQ(HUPPER0(rt::toUtf8(in, rt::CodePage::Cp852)), k);
      EXPECT_EQ(rt::callFunction("HUPPER", {Value(rt::toUtf8(in, rt::CodePage::Cp852))}).asString(), k);
    }
  }
}

TEST_F(HungarianTest, EveryByteOutsideTheTablesIsItsOwnKey) {
  for (int b = 0; b < 256; ++b) {
    const bool listed = (b >= 65 && b <= 165) || b == 0xB5 || b == 0xD6 || b == 0xE0 || b == 0xE9 || b == 0xEB ||
                        b == 0xFB;
    if (!listed) {
      EXPECT_EQ(hupperKeyByte(static_cast<unsigned char>(b), false), b);
      EXPECT_EQ(hupperKeyByte(static_cast<unsigned char>(b), true), b);
    }
  }
}

TEST_F(HungarianTest, TableAndCdxModeAreDecidedAtTheFirstCall) {
  markers({});
  EXPECT_EQ(key({0x4A}), std::vector<int>{76});  // classic J
  markers({"HUPPERUJ.TXT"});
  table::setDefaultEngine(table::Engine::FoxCdx);
  EXPECT_EQ(key({0x4A}), std::vector<int>{76});  // still the first call's choice
  detail::resetHupper();
  // CDX mode: the text unchanged unless forced; the forced key uses the new table.
  EXPECT_EQ(HUPPER("árvíz"), "árvíz");
  EXPECT_EQ(key({0x4A, 0xA2}, true), (std::vector<int>{0x4D, 0x53}));
  EXPECT_EQ(rt::macroEval("HUpper('jó', .T.)").asString(), rt::toUtf8(bytes({0x4D, 0x53}), rt::CodePage::Cp852));
  EXPECT_EQ(rt::macroEval("HUpper('jó', .F.)").asString(), "jó");
  EXPECT_TRUE(LCDX());
  table::setDefaultEngine(table::Engine::DbfNtx);
  EXPECT_FALSE(LCDX());  // evaluated at every call
}

TEST_F(HungarianTest, AStoredTextDecidesNothingForTheRun) {
  // A key read from a shared file, evaluated before the program's first call: it gets the table
  // of the moment, and the program's own first call still decides.
  markers({});
  EXPECT_EQ(rt::macroEval("HUpper('J')", rt::MacroMode::Restricted).asString(), rt::toUtf8(bytes({76}), rt::CodePage::Cp852));
  markers({"HUPPERUJ.TXT"});
  EXPECT_EQ(key({0x4A}), std::vector<int>{77});  // new J
  markers({});
  EXPECT_EQ(key({0x4A}), std::vector<int>{77});  // decided
}

TEST_F(HungarianTest, WithoutTheMarkerTestTheClassicTableIsUsed) {
  EXPECT_EQ(key({0x4A}), std::vector<int>{76});
}

TEST_F(HungarianTest, CharactersOutsideTheCodePagePassThrough) {
  markers({});
  EXPECT_EQ(HUPPER("a€b"), "A€C");
  EXPECT_EQ(H_UPPER("a€"), "A€");
  // Raw code page 852 bytes are read as such and come back as text.
  EXPECT_EQ(byteList(encode(HUPPER(bytes({0xA0, 0x61})))), (std::vector<int>{66, 65}));
}

TEST_F(HungarianTest, UpperAndLowerCase) {
  struct Case {
    std::vector<int> in, upper;
  };
  const Case cases[] = {
      {{0xA0, 0x82, 0xA1, 0xA2, 0x94, 0x93, 0x8B, 0xA3, 0x81, 0x96, 0xFB},
       {0xB5, 0x90, 0xD6, 0xE0, 0x99, 0x8A, 0x8A, 0xE9, 0x9A, 0xEB, 0xEB}},
      {{'a', 'z', '{', '|', '}', '~', 'A', '1'}, {'A', 'Z', '{', '|', '}', '~', 'A', '1'}},
      {{0x84, 0xE1}, {0x84, 0xE1}},  // ä and ß have no capital here
  };
  for (const auto& c : cases) {
    std::string in;
    for (int b : c.in) in.push_back(static_cast<char>(b));
    EXPECT_EQ(byteList(encode(H_UPPER(rt::toUtf8(in, rt::CodePage::Cp852)))), c.upper);
  }
  EXPECT_EQ(H_UPPER(""), "");
  EXPECT_EQ(rt::callFunction("H_UPPER", std::vector<Value>{}).asString(), "");
  EXPECT_EQ(H_LOWER("ÁÉÍÓÖŐÚÜŰ ABC xyz"), "áéíóöőúüű abc xyz");
  EXPECT_EQ(H_LOWER(H_UPPER("árvíztűrő tükörfúrógép")), "árvíztűrő tükörfúrógép");
  table::setDefaultEngine(table::Engine::FoxCdx);
  EXPECT_EQ(H_UPPER("ärvíz"), "ÄRVÍZ");  // the runtime's upper case in CDX mode
}

TEST_F(HungarianTest, AccentStripping) {
  const std::string all = cp852({0xB5, 0xA0, 0x90, 0x82, 0xD6, 0xA1, 0x99, 0x94, 0x8A, 0x8B, 0x9A, 0x81, 0xEB,
                                 0xFB, 0xE0, 0xA2, 0xE9, 0xA3});
  EXPECT_EQ(EKTELEN(all), "AaEeIiOoOoUuUuOoUu");
  EXPECT_EQ(EKEZETELT(all), "AaEeIiOoOoUuUuOoUu");
  const std::string older = cp852({0x8F, 0x96, 0x93});
  EXPECT_EQ(EKTELEN(older), "Au" + cp852({0x93}));
  EXPECT_EQ(EKEZETELT(older), older);
  EXPECT_EQ(EKTELEN("Kovács Ödön 12"), "Kovacs Odon 12");
}

namespace {

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The key as an index file stores it: the engine writes the key text in code page 852.
TEST_F(HungarianTest, IndexFileHoldsTheKeyBytes) {
  markers({});
  const std::string file = (dir_ / "PARTNER.DBF").string();
  table::createTable(file, {{"NEV", 'C', 9, 0}}, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = file;
  table::WorkArea& a = *table::workAreas().area(table::workAreas().use(spec));
  for (const char* name : {"árvíztűrő", "ßç"}) {
    ASSERT_TRUE(a.append());
    a.fieldPut("NEV", Value(name));
    a.unlockAll();
  }
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (dir_ / "PARTNEV").string();
  ic.keyText = "HUpper(NEV)";
  a.createIndex(ic);
  a.commit();
  std::string ntx;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().stem() == "PARTNEV") ntx = fileBytes(e.path());
  ASSERT_FALSE(ntx.empty());
  EXPECT_NE(ntx.find(bytes({0x42, 0x55, 0x5A, 0x4B, 0x5E, 0x57, 0x59, 0x55, 0x52})), std::string::npos);
  EXPECT_NE(ntx.find(bytes({0xE1, 0x80, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20})), std::string::npos);
  // A search key built the same way finds the record.
  EXPECT_TRUE(a.seek(Value(HUPPER("ÁRVÍZTŰRŐ"))));
  EXPECT_EQ(a.recNo(), 1u);
}

namespace {

// Fills a table of `dir` whose rows hold every byte but the end-of-text one beside others, and
// words mixed in case; opened exclusive and current.
table::WorkArea& hupperRows(const std::filesystem::path& dir, table::Engine engine) {
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "HK").string();
  table::createTable(file, {{"NEV", 'C', 6, 0}, {"MAS", 'C', 3, 0}, {"SZAM", 'N', 3, 0}}, engine);
  table::OpenSpec spec;
  spec.file = file;
  spec.shared = false;
  spec.engine = engine;
  table::WorkArea& a = *table::workAreas().area(table::workAreas().use(spec));
  auto add = [&a](const std::string& nev, const std::string& mas, int n) {
    a.append();
    a.fieldPut(1, Value(nev));
    a.fieldPut(2, Value(mas));
    a.fieldPut(3, Value(n));
  };
  for (int b = 1; b < 256; ++b) add(cp852({b, 256 - b, 'a'}), cp852({(b * 7) % 255 + 1}), b % 10);
  for (const char* w : {"árvíz", "ÁRVÍZ", "Ödön", "ödön", "őz", "Ű", "űr", "zsák", "Zsák", "ab c", ""}) add(w, "é", 5);
  return a;
}

// The index file `key` makes over the rows, then the file after a change and an append.
std::pair<std::string, std::string> hupperIndex(table::WorkArea& a, const std::filesystem::path& dir,
                                                const std::string& key) {
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (dir / "HUK").string();
  ic.keyText = key;
  a.createIndex(ic);
  a.commit();
  const std::string path = ic.bagPath + a.indexExtension();
  const std::string built = fileBytes(path);
  a.goTo(3);
  a.fieldPut(1, Value("Éva"));
  a.append();
  a.fieldPut(1, Value("ÉVA"));
  a.fieldPut(2, Value("á"));
  a.commit();
  return {built, fileBytes(path)};
}

}  // namespace

// An index key of HUPPER() is read from the record bytes through a byte map: the index must
// hold exactly what evaluating the key gives, for every byte, in both engines and both tables
// (in CDX mode the key is the text itself), built and kept up to date. The evaluated files come
// from HUPPER replaced by a wrapper of itself, which the byte map does not stand for.
TEST_F(HungarianTest, AnIndexOfHupperReadFromTheRecordHasTheEvaluatedKeys) {
  const char* keys[] = {"HUpper(NEV)", "hupper( NEV + MAS )", "HUPPER0(MAS)", "HUpper(NEV)+Str(SZAM,3)"};
  int n = 0;
  for (table::Engine engine : {table::Engine::DbfNtx, table::Engine::FoxCdx}) {
    for (bool fresh : {false, true}) {
      table::setDefaultEngine(engine);
      detail::resetHupper();
      markers(fresh ? std::vector<std::string>{"HUPPERUJ.TXT"} : std::vector<std::string>{});
      HUPPER("a");  // the program's first calls settle the table and the mode
      HUPPER0("a");
      for (const char* key : keys) {
        SCOPED_TRACE(std::string(engine == table::Engine::FoxCdx ? "CDX " : "NTX ") + (fresh ? "new " : "classic ") + key);
        const std::filesystem::path d = dir_ / ("d" + std::to_string(n)), e = dir_ / ("e" + std::to_string(n));
        ++n;
        const auto direct = hupperIndex(hupperRows(d, engine), d, key);
        table::workAreas().closeAll();
        const rt::FunctionInfo hupper = *rt::findFunction("HUPPER"), hupper0 = *rt::findFunction("HUPPER0");
        rt::registerFunction("HUPPER", [f = hupper.fn](rt::Args x) { return f(x); }, 1, 2, true);
        rt::registerFunction("HUPPER0", [f = hupper0.fn](rt::Args x) { return f(x); }, 1, 2, true);
        const auto evaluated = hupperIndex(hupperRows(e, engine), e, key);
        table::workAreas().closeAll();
        rt::registerFunction(hupper);
        rt::registerFunction(hupper0);
        EXPECT_FALSE(direct.first.empty());
        EXPECT_TRUE(direct.first == evaluated.first) << "the built files differ";
        EXPECT_TRUE(direct.second == evaluated.second) << "the updated files differ";
      }
    }
  }
  // A function put in HUPPER's place is what the key calls: the byte map stands down.
  table::setDefaultEngine(table::Engine::DbfNtx);
  detail::resetHupper();
  markers({});
  HUPPER("a");
  table::WorkArea& a = hupperRows(dir_ / "r", table::Engine::DbfNtx);
  rt::registerFunction("HUPPER", [](rt::Args x) { return Value(rt::lower(x[1].stringOr(""))); }, 1, 2, true);
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (dir_ / "r" / "HUK").string();
  ic.keyText = "HUpper(NEV)";
  a.createIndex(ic);
  EXPECT_TRUE(a.seek(Value("ödön")));
  EXPECT_EQ(a.fieldGet(1).asString(), "Ödön  ");
  table::workAreas().closeAll();
}
