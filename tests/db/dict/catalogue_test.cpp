#include "db/dict/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <iostream>
#include <set>
#include <string>
#include "test_paths.h"

using namespace vab::db;

namespace {

const char* kSample = R"(# a comment
table PARTNER
  alias   partner
  field   PKOD     C   6 0  partner code
  field   PNEV     C  40 0  name
  field   PEGYENL  N  14 2
  field   PDATUM   D   8 0
  field   PAKTIV   L   1 0
  field   PMEGJ    M  10 0  remark, free text
  index P_KOD unique
    key   PKOD
  index P_NEV
    key   HUpper(PNEV)+"#"+Str(PEGYENL,14,2)
    for   !Deleted() .AND. PAKTIV

table RMAIL
  alias RMail
  engine FOXCDX
  when  found
  optional
  field RMSZOV  M   4 0
  field RMDAT   D   8 0
)";

TEST(Catalogue, ParsesTablesFieldsAndIndexes) {
  const Catalogue c = Catalogue::parse(kSample);
  ASSERT_EQ(c.tables().size(), 2u);
  EXPECT_EQ(c.fieldCount(), 8u);

  const CatalogueTable* p = c.table("partner");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, c.table("PARTNER"));
  EXPECT_EQ(p->file, "PARTNER");
  EXPECT_EQ(p->engine, CatalogueEngine::Default);
  EXPECT_EQ(p->when, "always");
  EXPECT_EQ(p->line, 2);
  ASSERT_EQ(p->fields.size(), 6u);
  EXPECT_EQ(p->fieldPos("pegyenl"), 3);
  EXPECT_EQ(p->fieldPos("NOSUCH"), 0);
  const CatalogueField* f = p->field("PEGYENL");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type, 'N');
  EXPECT_EQ(f->width, 14);
  EXPECT_EQ(f->decimals, 2);
  EXPECT_EQ(p->fields[0].meaning, "partner code");
  EXPECT_EQ(p->fields[5].meaning, "remark, free text");
  EXPECT_EQ(p->recordLength(), 1 + 6 + 40 + 14 + 8 + 1 + 10);

  ASSERT_EQ(p->indexes.size(), 2u);
  EXPECT_EQ(p->indexes[0].name, "P_KOD");
  EXPECT_TRUE(p->indexes[0].unique);
  EXPECT_EQ(p->indexes[0].key, "PKOD");
  EXPECT_EQ(p->indexes[0].forCondition, "");
  EXPECT_FALSE(p->indexes[1].unique);
  // Keys and conditions are kept verbatim, '#' and quotes included.
  EXPECT_EQ(p->indexes[1].key, "HUpper(PNEV)+\"#\"+Str(PEGYENL,14,2)");
  EXPECT_EQ(p->indexes[1].forCondition, "!Deleted() .AND. PAKTIV");

  const CatalogueTable* m = c.table("RMAIL");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->alias, "RMail");
  EXPECT_EQ(m->engine, CatalogueEngine::FoxCdx);
  EXPECT_EQ(m->when, "found");
  EXPECT_TRUE(m->optional);
  EXPECT_FALSE(p->optional);
  EXPECT_TRUE(m->indexes.empty());
  EXPECT_EQ(c.table("ZT_MAIL"), nullptr);
}

TEST(Catalogue, CarriageReturnsAndMissingFinalNewline) {
  const Catalogue c = Catalogue::parse("table A\r\n  field X C 1 0\r\n  index A1\r\n    key X + 1 \r\n");
  ASSERT_EQ(c.tables().size(), 1u);
  EXPECT_EQ(c.tables()[0].indexes[0].key, "X + 1");
  EXPECT_EQ(Catalogue::parse("table B\nfield Y L 1 0").fieldCount(), 1u);
}

// Each text is refused at the given line, with a message holding the given words.
struct BadCase {
  const char* what;
  const char* text;
  int line;
  const char* message;
};

const BadCase kBad[] = {
    {"unknown keyword", "table A\n  field X C 1 0\n  colour red\n", 3, "unknown keyword 'colour'"},
    {"field before table", "# c\n  field X C 1 0\n", 2, "before the first 'table'"},
    {"lower-case table", "table abc\n", 1, "bad table file name"},
    {"table with no fields", "table A\n\ntable B\n  field X C 1 0\n", 1, "table A has no fields"},
    {"last table with no fields", "table A\n  field X C 1 0\ntable B\n", 3, "table B has no fields"},
    {"duplicate table", "table A\n field X C 1 0\ntable A\n field Y C 1 0\n", 3, "table A twice"},
    {"alias clashes with a file", "table A\n field X C 1 0\ntable B\n alias a\n field Y C 1 0\n", 3,
     "already used by table A"},
    {"duplicate field", "table A\n field X C 1 0\n field Y N 3 0\n field X D 8 0\n", 4, "field X twice"},
    {"long field name", "table A\n field ABCDEFGHIJK C 1 0\n", 2, "bad field name 'ABCDEFGHIJK'"},
    {"lower-case field name", "table A\n field abc C 1 0\n", 2, "bad field name"},
    {"missing parts", "table A\n field X C 1\n", 2, "decimals '' is not a number"},
    {"bad type", "table A\n field X Q 1 0\n", 2, "not one of C N D L M"},
    {"bad width", "table A\n field X C 1x 0\n", 2, "width '1x' is not a number"},
    {"C too wide", "table A\n field X C 255 0\n", 2, "1..254"},
    {"C zero", "table A\n field X C 0 0\n", 2, "1..254"},
    {"C with decimals", "table A\n field X C 5 1\n", 2, "only numeric fields have decimals"},
    {"N too wide", "table A\n field X N 21 0\n", 2, "1..20"},
    {"N decimals fill it", "table A\n field X N 4 3\n", 2, "less than width - 1"},
    {"N negative decimals", "table A\n field X N 4 -1\n", 2, "less than width - 1"},
    {"D not 8", "table A\n field X D 10 0\n", 2, "8 wide"},
    {"L not 1", "table A\n field X L 2 0\n", 2, "1 wide"},
    {"M 4 in DBFNTX", "table A\n engine DBFNTX\n field X M 4 0\n", 3, "10 wide"},
    {"M 4 in default", "table A\n field X M 4 0\n", 2, "10 wide"},
    {"M 10 in FOXCDX", "table A\n engine FOXCDX\n field X M 10 0\n", 3, "4 wide"},
    {"unknown engine", "table A\n engine ADSDBE\n", 2, "unknown engine 'ADSDBE'"},
    {"engine after fields", "table A\n field X C 1 0\n engine FOXCDX\n", 3, "before the fields"},
    {"second alias", "table A\n alias a\n alias b\n", 3, "second 'alias'"},
    {"second optional", "table A\n optional\n optional\n", 3, "second 'optional'"},
    {"optional with text", "table A\n optional yes\n", 2, "unexpected text after 'optional'"},
    {"index without key", "table A\n field X C 1 0\n index I1\n index I2\n  key X\n", 3, "index I1 has no key"},
    {"last index without key", "table A\n field X C 1 0\n index I1\n", 3, "index I1 has no key"},
    {"key outside index", "table A\n field X C 1 0\n key X\n", 3, "outside an 'index'"},
    {"second key", "table A\n field X C 1 0\n index I1\n key X\n key X\n", 5, "second key"},
    {"empty key", "table A\n field X C 1 0\n index I1\n key\n", 4, "empty key"},
    {"second for", "table A\n field X C 1 0\n index I1\n key X\n for X\n for X\n", 6, "second condition"},
    {"duplicate index", "table A\n field X C 1 0\n index I1\n key X\n index I1\n key X\n", 5, "index I1 twice"},
    {"index name of another table", "table A\n field X C 1 0\n index I1\n key X\ntable B\n field Y C 1 0\n index I1\n key Y\n",
     7, "index I1 already used by table A"},
    {"index flag", "table A\n field X C 1 0\n index I1 descend\n", 3, "unexpected text after index I1"},
    {"field after index", "table A\n field X C 1 0\n index I1\n key X\n field Y C 1 0\n", 5,
     "field after the indexes"},
    {"variant of an unknown table", "variant A OTHER\n field X C 1 0\n", 1, "not given before it"},
    {"variant before its table", "variant A OTHER\n field X C 1 0\ntable A\n field X C 1 0\n", 1,
     "not given before it"},
    {"variant twice", "table A\n field X C 1 0\nvariant A V\n field Y C 1 0\nvariant A V\n field Z C 1 0\n", 5,
     "variant A V twice"},
    {"variant with an alias", "table A\n field X C 1 0\nvariant A V\n alias b\n", 4, "its table's alias"},
    {"variant without a name", "table A\n field X C 1 0\nvariant A\n", 3, "bad variant name"},
    {"variant's index of another table", "table A\n field X C 1 0\n index I1\n key X\ntable B\n field Y C 1 0\n"
     "variant B V\n field Y C 1 0\n index I1\n key Y\n", 9, "index I1 already used by table A"},
    {"variant without fields", "table A\n field X C 1 0\nvariant A V\ntable B\n field Y C 1 0\n", 3,
     "table A has no fields"},
};

TEST(Catalogue, MalformedTextIsRefusedWithItsLine) {
  for (const BadCase& b : kBad) {
    SCOPED_TRACE(b.what);
    try {
      Catalogue::parse(b.text, "t.txt");
      ADD_FAILURE() << "accepted";
    } catch (const CatalogueError& e) {
      EXPECT_EQ(e.line(), b.line);
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind("t.txt:" + std::to_string(b.line) + ": ", 0), 0u) << msg;
      EXPECT_NE(msg.find(b.message), std::string::npos) << msg;
    }
  }
}

TEST(Catalogue, VariantsAreOtherLayoutsOfATablesFile) {
  const Catalogue c = Catalogue::parse(
      "table RATE\n alias Rate\n field CODE C 3 0\n field NAME C 20 0\n"
      "variant RATE DATED\n when found\n field CODE C 3 0\n field DAY D 8 0\n index R_CODE\n  key CODE\n"
      "variant RATE WIDE\n field CODE C 3 0\n field UNIT N 5 0\n field DAY D 8 0\n index R_CODE\n  key CODE\n"
      "table OTHER\n field X C 1 0\n");
  // The table list holds each file once, in its own layout.
  ASSERT_EQ(c.tables().size(), 2u);
  EXPECT_EQ(c.fieldCount(), 3u);
  EXPECT_EQ(c.table("rate")->fields.size(), 2u);
  EXPECT_TRUE(c.table("rate")->variant.empty());
  ASSERT_EQ(c.variants().size(), 2u);
  const CatalogueTable* dated = c.variant("Rate", "dated");
  ASSERT_NE(dated, nullptr);
  EXPECT_EQ(dated->file, "RATE");
  EXPECT_EQ(dated->alias, "Rate");
  EXPECT_EQ(dated->variant, "DATED");
  EXPECT_TRUE(dated->optional);  // never made in a new data directory
  EXPECT_EQ(dated->when, "found");
  EXPECT_EQ(dated->fieldPos("DAY"), 2);
  EXPECT_EQ(c.variant("RATE", "WIDE")->fieldPos("DAY"), 3);
  EXPECT_EQ(c.variant("RATE", "NARROW"), nullptr);
  EXPECT_EQ(c.variant("OTHER", "DATED"), nullptr);
  EXPECT_EQ(c.variant("NOSUCH", "DATED"), nullptr);
}

TEST(Catalogue, WidthLimitsAreInclusive) {
  const Catalogue c = Catalogue::parse(
      "table A\n field C1 C 1 0\n field C254 C 254 0\n field N1 N 1 0\n field N20 N 20 18\n"
      " field N3 N 3 1\ntable B\n engine FOXCDX\n field M M 4 0\n");
  EXPECT_EQ(c.fieldCount(), 6u);
}

// --- The built-in catalogue -------------------------------------------------------------------

// Functions that index keys and conditions may call.
const std::set<std::string> kKeyFunctions = {
    "ALLTRIM", "CTOD",  "DELETED", "DESCEND", "DTOC",  "DTOS",   "EMPTY", "HUPPER",  "IIF",
    "LEFT",    "LOWER", "LTRIM",   "PADL",    "PADR",  "RAKKULCS", "RIGHT", "RTRIM", "STR",
    "STRZERO", "SUBSTR", "TRIM",   "UPPER",   "VAL",   "YEAR",   "MONTH", "DAY",     "RAKSTR",
    "TRANSFORM", "SPACE", "REPLICATE", "CHR",  "ASC",   "INT",    "ABS",   "ROUND",   "LEN",
    "AT",      "IF",
    // the system's own key functions
    "RAKKULCSP", "BSZT", "BSZM", "IND_KIF", "MC", "ANEV", "ANK", "DATATOSTR", "KIVK", "PTIND",
    "DEV_IND",
};

// Program-wide variables that conditions may read.
const std::set<std::string> kKeyVariables = {"NTAROLORAK"};

std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Names in an expression that are neither fields of the table nor known functions. Literals
// and the dotted operators (.AND., .T.) are skipped.
std::vector<std::string> unknownNames(const std::string& expr, const CatalogueTable& t) {
  std::vector<std::string> bad;
  for (std::size_t i = 0; i < expr.size();) {
    const char ch = expr[i];
    if (ch == '"' || ch == '\'') {
      const std::size_t end = expr.find(ch, i + 1);
      i = end == std::string::npos ? expr.size() : end + 1;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
      std::size_t j = i;
      while (j < expr.size() && (std::isalnum(static_cast<unsigned char>(expr[j])) || expr[j] == '_')) ++j;
      const std::string name = upper(expr.substr(i, j - i));
      const bool dotted = i > 0 && expr[i - 1] == '.' && j < expr.size() && expr[j] == '.';
      std::size_t k = j;
      while (k < expr.size() && expr[k] == ' ') ++k;
      const bool call = k < expr.size() && expr[k] == '(';
      if (!dotted && (call ? !kKeyFunctions.count(name) : !t.fieldPos(name) && !kKeyVariables.count(name))) bad.push_back(name);
      i = j;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      while (i < expr.size() && (std::isalnum(static_cast<unsigned char>(expr[i])) || expr[i] == '.')) ++i;
      continue;
    }
    ++i;
  }
  return bad;
}

TEST(Catalogue, KeyScanCatchesStrangers) {
  const Catalogue c = Catalogue::parse("table A\n field RAKSZAM N 3 0\n field ANEV C 9 0\n");
  const CatalogueTable& t = c.tables()[0];
  EXPECT_TRUE(unknownNames("Str(RAKSZAM,3)+HUpper(ANEV)", t).empty());
  EXPECT_TRUE(unknownNames("!Deleted() .AND. ANEV='X.Y' .OR. RAKSZAM>1.5", t).empty());
  EXPECT_EQ(unknownNames("Str(RAKSZ,3)+Foo(ANEV)", t), (std::vector<std::string>{"RAKSZ", "FOO"}));
}

TEST(Catalogue, BuiltinParsesAndIsConsistent) {
  // Parsing already refuses tables without fields, long or repeated field names and bad widths;
  // what is left to check is that every key and condition names only fields of its own table.
  const Catalogue& c = Catalogue::builtin();
  std::cout << "catalogue: " << c.tables().size() << " tables, " << c.fieldCount() << " fields\n";
  ASSERT_FALSE(c.tables().empty());
  std::vector<const CatalogueTable*> all;
  for (const CatalogueTable& t : c.tables()) all.push_back(&t);
  for (const CatalogueTable& t : c.variants()) all.push_back(&t);
  for (const CatalogueTable* tp : all) {
    const CatalogueTable& t = *tp;
    SCOPED_TRACE(t.file + " " + t.variant);
    for (const CatalogueIndex& ix : t.indexes) {
      EXPECT_EQ(unknownNames(ix.key, t), std::vector<std::string>{}) << ix.name << ": " << ix.key;
      EXPECT_EQ(unknownNames(ix.forCondition, t), std::vector<std::string>{}) << ix.name << ": " << ix.forCondition;
    }
  }
}

// Index names and keys, by index order, that the system opens and seeks by; existing data
// directories hold index files of exactly these names.
struct IndexCase {
  const char* table;
  const char* variant;
  int order;
  const char* name;
  const char* key;
};

const IndexCase kIndexes[] = {
    {"SZERZKOD", "", 1, "SZKOD", "SZMODKOD"},
    {"SRENDFJA", "", 1, "SRFEJASZ", "SRENDSZAM"},
    {"SRENDFJA", "", 2, "SRFEJA_V", "SSZALLKOD"},
    {"SRENDTTA", "", 1, "SRTETASZ", "STRENDSZAM"},
    {"SRENDTTA", "", 2, "SRTETAFT", "Ind_Kif(STRENDSZAM,STTETSZ)"},
    {"SRENDTTA", "", 3, "SRTETACK", "STCIKKSZAM"},
    {"VBANK", "", 1, "VB_KOD", "VBKOD"},
    {"FOKSZM", "", 2, "FOKM_KOD", "FMSZAM"},
    {"KULCSOK", "", 1, "KUL_NEV", "KNEV"},
    {"KULCSOK", "", 2, "KUL_NEVS", "KNEV+STR(KEV,4)"},
    {"AJANDEK", "", 1, "AJANDEK", "AJCIKK"},
    {"DEVIZA", "DATED4", 1, "DEV_KOD", "DEVKOD"},
    {"DEVIZA", "DATED4", 2, "DEV_KDAT", "Dev_Ind(DEVKOD,DEVDAT)"},
    {"DEVIZA", "DATED4", 3, "DEV_DAT", "DEVDAT"},
    {"DEVIZA", "DATED5", 1, "DEV_KOD", "DEVKOD"},
    {"DEVIZA", "DATED5", 2, "DEV_KDAT", "Dev_Ind(DEVKOD,DEVDAT)"},
    {"DEVIZA", "DATED5", 3, "DEV_DAT", "DEVDAT"},
};

// Fields by position: name (empty: any), type and width.
struct FieldCase {
  const char* table;
  const char* variant;
  int pos;
  const char* name;
  char type;
  int width;
};

const FieldCase kFields[] = {
    {"SZERZKOD", "", 1, "SZMODKOD", 'N', 2},
    {"VBANK", "", 1, "VBKOD", 'C', 5},
    {"BESZALL", "", 9, "BSZDISPO", 'C', 15},
    {"KGYKSZL", "", 5, "KSZALL", 'C', 1},
    {"BSZTET", "", 8, "BTRAKTAR", 'N', 3},
    {"BSZTET", "", 9, "BTGYSZAM", 'C', 20},
    {"FOKSZM", "", 1, "FMSZAM", 'C', 9},
    {"FOKSZM", "", 3, "", 'L', 1},
    {"OSSZAMLA", "", 5, "", 'C', 48},
    {"KULCSOK", "", 1, "", 'C', 8},
    {"KULCSOK", "", 2, "", 'N', 4},
    {"KULCSOK", "", 3, "", 'N', 10},
    {"START", "", 1, "", 'C', 60},
    {"START", "", 3, "", 'L', 1},
    {"START", "", 4, "", 'C', 60},
    {"AJANDEK", "", 1, "", 'C', 14},
    {"AJANDEK", "", 2, "", 'N', 14},
    {"AJANDEK", "", 3, "", 'C', 14},
    {"AJANDEK", "", 4, "", 'C', 14},
    {"DEVIZA", "DATED4", 1, "DEVKOD", 'C', 3},
    {"DEVIZA", "DATED4", 2, "DEVDAT", 'D', 8},
    {"DEVIZA", "DATED5", 1, "DEVKOD", 'C', 3},
    {"DEVIZA", "DATED5", 5, "DEVDAT", 'D', 8},
    {"PARTNER", "", 23, "PFIZMOD", 'C', 2},
    {"PARTNER", "", 24, "PEUADO", 'C', 15},
    // Read by position as well as by name: the currency as the 13th header field, the cost
    // centre and multiplier as item fields 9 and 10, the maker's number after the base fields.
    {"SRENDFEJ", "CURRENCY", 13, "SDEVIZA", 'C', 3},
    {"SRENDFJA", "CURRENCY", 13, "SDEVIZA", 'C', 3},
    {"RENDTET", "COSTS", 9, "RTKTGHELY", 'C', 6},
    {"RENDTET", "COSTS", 10, "RTSZORZO", 'N', 6},
    {"RENDTETA", "COSTS", 9, "RTKTGHELY", 'C', 6},
    {"RENDTETA", "COSTS", 10, "RTSZORZO", 'N', 6},
    {"AGTOR", "MAKERCODE", 24, "ARCIKKSZ", 'C', 10},
};

const CatalogueTable* tableOf(const Catalogue& c, const char* file, const char* variant) {
  return *variant ? c.variant(file, variant) : c.table(file);
}

TEST(Catalogue, BuiltinHoldsTheIndexesAndFieldsTheSystemReadsBy) {
  const Catalogue& c = Catalogue::builtin();
  for (const IndexCase& x : kIndexes) {
    SCOPED_TRACE(std::string(x.table) + " " + x.variant + " order " + std::to_string(x.order));
    const CatalogueTable* t = tableOf(c, x.table, x.variant);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->indexes.size(), static_cast<size_t>(x.order));
    EXPECT_EQ(t->indexes[x.order - 1].name, x.name);
    EXPECT_EQ(t->indexes[x.order - 1].key, x.key);
  }
  for (const FieldCase& x : kFields) {
    SCOPED_TRACE(std::string(x.table) + " " + x.variant + " field " + std::to_string(x.pos));
    const CatalogueTable* t = tableOf(c, x.table, x.variant);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->fields.size(), static_cast<size_t>(x.pos));
    const CatalogueField& f = t->fields[x.pos - 1];
    if (*x.name) {
      EXPECT_EQ(f.name, x.name);
    }
    EXPECT_EQ(f.type, x.type);
    EXPECT_EQ(f.width, x.width);
  }
  EXPECT_EQ(c.table("BSZTET")->fields.size(), 9u);
  EXPECT_EQ(c.table("KGYKSZL")->fields.size(), 5u);
  EXPECT_EQ(c.variant("DEVIZA", "DATED4")->fields.size(), 4u);
  EXPECT_EQ(c.variant("DEVIZA", "DATED5")->fields.size(), 5u);
  // The data dictionary's own currency list keeps the file's own layout.
  EXPECT_EQ(c.table("DEVIZA")->fieldPos("DEVARF"), 4);
  // Tables that switch a feature on by their presence stay out of a new data directory.
  for (const char* opt : {"KULCSOK", "START", "AJANDEK", "DEVIZA0", "VBANK", "FOKSZM"}) {
    ASSERT_NE(c.table(opt), nullptr) << opt;
    EXPECT_TRUE(c.table(opt)->optional) << opt;
  }
  // The marker-dependent order-number index: the invoice header's and the delivery note's alike.
  for (const auto& [file, tag] : {std::pair{"SZLAFEJ", "SZLAF_RS"}, std::pair{"SZALLFEJ", "SZALF_RS"}}) {
    std::vector<std::string> keys;
    for (const CatalogueIndex& ix : c.table(file)->indexes)
      if (ix.name == tag) keys.push_back(ix.name + " " + ix.key + " " + ix.when);
    EXPECT_EQ(keys, (std::vector<std::string>{std::string(tag) + " RENDSZAM SZLAFRSZ.TXT",
                                              std::string(tag) + " Str(KTELEPKOD,2)+RENDSZAM SZLAF_RS.TXT (and no SZLAFRSZ.TXT)"}))
        << file;
  }
}

TEST(Catalogue, BuiltinTextIsTheSourceFile) {
  // A stale build would carry an old catalogue into the program.
  std::ifstream in(std::string(VAB_TEST_SOURCE_DIR) + "/../src/db/dict/tables.txt", std::ios::binary);
  ASSERT_TRUE(in) << "source catalogue not found";
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(source == Catalogue::builtinText()) << "embedded catalogue differs from tables.txt";
}

}  // namespace
