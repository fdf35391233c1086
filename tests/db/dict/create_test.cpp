// A new data directory: every table of the catalogue that an installation keeps, opened back
// through the engine with all its indexes and read by an independent DBF reader; the site
// record; refusals and failures that leave nothing behind; the vab command line.
#include "db/dict/create.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/index.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "database_server.h"
#include "test_paths.h"

extern char** environ;

using namespace vab;
using namespace vab::db;
namespace fs = std::filesystem;
using rt::Value;

namespace {

class NewDataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vab_newdata_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    task_ = std::make_unique<rt::Task>("test");
    scope_ = std::make_unique<rt::TaskScope>(*task_);
  }
  void TearDown() override {
    scope_.reset();
    task_.reset();
    fs::remove_all(root_);
  }

  // The names in a folder, sorted.
  static std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(dir)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }

  static std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs a program with arguments, its output into files; returns the exit status (-1: not run).
  // Runs a program (in the folder `in` when one is given).
  int run(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr,
          const fs::path& in = {}) {
    const fs::path o = root_ / "out.txt", e = root_ / "err.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!in.empty()) posix_spawn_file_actions_addchdir_np(&fa, in.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    if (out) *out = readAll(o);
    if (err) *err = readAll(e);
    fs::remove(o);
    fs::remove(e);
    return WEXITSTATUS(status);
  }

  fs::path root_;
  std::unique_ptr<rt::Task> task_;
  std::unique_ptr<rt::TaskScope> scope_;
};

std::vector<const CatalogueTable*> createdTables(const Catalogue& c) {
  std::vector<const CatalogueTable*> r;
  for (const CatalogueTable& t : c.tables())
    if (createdInNewDataDir(t)) r.push_back(&t);
  return r;
}

// Every table with all its indexes, opened through the engine: the structure is the
// catalogue's, the stored key and condition of each index are the catalogue's texts, and every
// key and condition evaluates on a record of the table and keeps it in the order.
void checkTablesThroughEngine(const fs::path& dir, const Catalogue& cat) {
  table::WorkAreas& areas = table::workAreas();
  for (const CatalogueTable* t : createdTables(cat)) {
    SCOPED_TRACE("table " + t->file);
    const table::Engine engine = newDataDirEngine(*t);
    table::OpenSpec os;
    os.file = (dir / (t->file + ".DBF")).string();
    os.alias = "T_" + t->file;
    os.engine = engine;
    const int n = areas.use(os);
    ASSERT_GT(n, 0);
    table::WorkArea& a = *areas.area(n);
    const std::vector<table::FieldDef> st = a.structure();
    ASSERT_EQ(st.size(), t->fields.size());
    for (size_t i = 0; i < st.size(); ++i) {
      EXPECT_EQ(st[i].name, t->fields[i].name);
      EXPECT_EQ(st[i].type, t->fields[i].type) << st[i].name;
      EXPECT_EQ(st[i].len, t->fields[i].width) << st[i].name;
      EXPECT_EQ(st[i].dec, t->fields[i].decimals) << st[i].name;
    }
    std::vector<CatalogueIndex> made;
    for (const CatalogueIndex& ix : t->indexes)
      if (createdInNewDataDir(ix)) made.push_back(ix);
    std::set<std::string> bags;
    for (const CatalogueIndex& ix : made) {
      const std::string bag = (dir / indexFileName(*t, ix, engine)).string();
      if (bags.insert(bag).second) a.addIndexFile(bag);
    }
    ASSERT_EQ(a.orderCount(), static_cast<int>(made.size()));
    for (size_t i = 0; i < made.size(); ++i) {
      const CatalogueIndex& ix = made[i];
      const int o = static_cast<int>(i) + 1;
      EXPECT_EQ(a.orderName(o), ix.name);
      EXPECT_EQ(a.orderKey(o), ix.key) << ix.name;
      EXPECT_EQ(a.orderFor(o), ix.forCondition) << ix.name;
      auto file = table::IndexFile::open(
          (dir / indexFileName(*t, ix, engine)).string(),
          engine == table::Engine::FoxCdx ? table::IndexFormat::Cdx : table::IndexFormat::Ntx);
      table::Order* ord = file->findOrder(ix.name);
      ASSERT_NE(ord, nullptr) << ix.name;
      EXPECT_EQ(ord->unique(), ix.unique) << ix.name;
    }
    // A record in every table: each key and condition evaluates on it, and each order whose
    // condition holds for it finds it.
    const uint32_t before = a.lastRec();
    ASSERT_TRUE(a.append());
    a.commit();
    const uint32_t rec = a.recNo();
    EXPECT_EQ(rec, before + 1);
    for (size_t i = 0; i < made.size(); ++i) {
      const CatalogueIndex& ix = made[i];
      SCOPED_TRACE("index " + ix.name);
      a.goTo(rec);
      const Value key = a.evalHere(table::compileExpression(ix.key));
      EXPECT_TRUE(key.isString() || key.isNumeric() || key.isDate() || key.isLogical());
      bool inOrder = true;
      if (!ix.forCondition.empty()) {
        const Value cond = a.evalHere(table::compileExpression(ix.forCondition));
        ASSERT_TRUE(cond.isLogical());
        inOrder = cond.asLogical();
      }
      ASSERT_TRUE(a.setOrder(static_cast<int>(i) + 1));
      a.goTo(rec);
      EXPECT_EQ(a.seek(a.keyValue(), false), inOrder);
      if (inOrder) {
        EXPECT_EQ(a.recNo(), rec);
      }
    }
    areas.close(n);
  }
}

const char* kPython = "/usr/bin/python3";

// Lists each table as python3-dbf reads it: "FILE|records|NAME:T:len:dec,..." per line, and the
// site table's first record.
const char* kListScript = R"PY(
import sys, os, dbf
out = open(sys.argv[1], 'w', encoding='utf-8')
for path in sys.argv[2:]:
    t = dbf.Table(path)
    t.open(dbf.READ_ONLY)
    specs = []
    for name in t.field_names:
        info = t.field_info(name)
        ft = chr(info.field_type) if isinstance(info.field_type, int) else str(info.field_type)
        specs.append('%s:%s:%d:%d' % (name.upper(), ft[-1], info.length, info.decimal))
    out.write('%s|%d|%s\n' % (os.path.basename(path)[:-4].upper(), len(t), ','.join(specs)))
    if os.path.basename(path).upper() == 'TPHELY.DBF':
        r = t[0]
        out.write('SITE|%d|%s\n' % (r[t.field_names[0]], r[t.field_names[2]].rstrip()))
    t.close()
)PY";

const Catalogue& builtin() { return Catalogue::builtin(); }

TEST_F(NewDataDirTest, HoldsEveryTableWithItsIndexesTheSiteRecordAndTheMarker) {
  const fs::path dir = root_ / "data";
  NewDataDir spec{dir.string(), "  Próba Őrség Kft. ", 7};
  const NewDataDirReport r = createDataDir(spec);

  const auto tables = createdTables(builtin());
  int indexes = 0;
  for (const CatalogueTable* t : tables)
    for (const CatalogueIndex& ix : t->indexes) indexes += createdInNewDataDir(ix) ? 1 : 0;
  EXPECT_EQ(r.dir, dir.string());
  EXPECT_EQ(r.tables, static_cast<int>(tables.size()));
  EXPECT_EQ(r.indexes, indexes);
  EXPECT_GT(r.tables, 40);
  EXPECT_EQ(entries(root_), std::vector<std::string>{"data"});  // no temporary folder left

  // Exactly the tables an installation keeps, their index files and the markers.
  std::set<std::string> expected;
  for (const CatalogueTable* t : tables) {
    expected.insert(t->file + ".DBF");
    const bool memo = std::any_of(t->fields.begin(), t->fields.end(), [](auto& f) { return f.type == 'M'; });
    const table::Engine e = newDataDirEngine(*t);
    if (memo) expected.insert(t->file + (e == table::Engine::FoxCdx ? ".FPT" : ".DBT"));
    for (const CatalogueIndex& ix : t->indexes)
      if (createdInNewDataDir(ix)) expected.insert(indexFileName(*t, ix, e));
  }
  expected.insert("AGAFAOK3.TXT");
  expected.insert("OSZLA30.TXT");
  // No two tables share a file: tables, memos, index files (one per NTX index, one per CDX
  // table) and the two markers, each once.
  size_t files = 2;
  for (const CatalogueTable* t : tables) {
    const bool memo = std::any_of(t->fields.begin(), t->fields.end(), [](auto& f) { return f.type == 'M'; });
    const bool cdx = newDataDirEngine(*t) == table::Engine::FoxCdx;
    const size_t made = std::count_if(t->indexes.begin(), t->indexes.end(),
                                      [](const CatalogueIndex& ix) { return createdInNewDataDir(ix); });
    files += 1 + memo + (cdx ? made > 0 : made);
  }
  EXPECT_EQ(expected.size(), files);
  const auto got = entries(dir);
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
  for (const CatalogueTable& t : builtin().tables())
    if (t.optional) {
      EXPECT_FALSE(fs::exists(dir / (t.file + ".DBF"))) << t.file;
    }

  std::string marker;
  ASSERT_TRUE(rt::fromUtf8("Áfakulcs konverzió kész (25 -> 27 %)", rt::CodePage::Cp852, marker));
  EXPECT_EQ(readAll(dir / "AGAFAOK3.TXT"), marker);
  // A new firm reports its invoices through the online invoice interface in force.
  ASSERT_TRUE(rt::fromUtf8("Online számla interfész 3.0", rt::CodePage::Cp852, marker));
  EXPECT_EQ(readAll(dir / "OSZLA30.TXT"), marker);

  // The site record, found by the site number through the site index.
  {
    table::WorkAreas& areas = table::workAreas();
    table::OpenSpec os;
    os.file = (dir / "TPHELY").string();
    const int n = areas.use(os);
    ASSERT_GT(n, 0);
    table::WorkArea& a = *areas.area(n);
    EXPECT_EQ(a.lastRec(), 1u);
    a.addIndexFile((dir / "TP_SORSZ").string());
    EXPECT_TRUE(a.seek(Value(7)));
    EXPECT_EQ(a.fieldGet(1).asNumber(), 7);
    std::string firm = a.fieldGet("TPCEGNEV").asString();
    EXPECT_EQ(firm.erase(firm.find_last_not_of(' ') + 1), "Próba Őrség Kft.");
    for (int f = 2; f <= a.fieldCount(); ++f)
      if (f != 3) {
        const Value v = a.fieldGet(f);
        EXPECT_TRUE(v.isString() ? v.asString().find_first_not_of(' ') == std::string::npos : v.numberOr(0) == 0)
            << a.fieldName(f);
      }
    areas.close(n);
  }

  checkTablesThroughEngine(dir, builtin());
}

TEST_F(NewDataDirTest, AnotherReaderOpensEveryTable) {
  const fs::path dir = root_ / "data";
  createDataDir({dir.string(), "Kovács és Társa Bt.", 12});
  std::vector<std::string> args{kPython, (root_ / "list.py").string(), (root_ / "list.txt").string()};
  {
    std::ofstream(root_ / "list.py") << kListScript;
  }
  std::map<std::string, std::string> want;  // FILE -> "records|specs"
  for (const CatalogueTable* t : createdTables(builtin())) {
    args.push_back((dir / (t->file + ".DBF")).string());
    std::string specs;
    for (const CatalogueField& f : t->fields)
      specs += (specs.empty() ? "" : ",") + f.name + ":" + f.type + ":" + std::to_string(f.width) + ":" +
               std::to_string(f.decimals);
    want[t->file] = (t->file == "TPHELY" ? "1|" : "0|") + specs;
  }
  ASSERT_EQ(run(args), 0) << "python3-dbf could not read the tables";
  std::istringstream in(readAll(root_ / "list.txt"));
  std::map<std::string, std::string> got;
  std::string line, site;
  while (std::getline(in, line)) {
    const auto bar = line.find('|');
    if (line.compare(0, bar, "SITE") == 0) site = line.substr(bar + 1);
    else got[line.substr(0, bar)] = line.substr(bar + 1);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(site, "12|Kovács és Társa Bt.");
}

// The functions an expression calls (names followed by "("), upper case.
std::set<std::string> calledFunctions(const std::string& expr) {
  std::set<std::string> r;
  for (size_t i = 0; i < expr.size();) {
    if (expr[i] == '"' || expr[i] == '\'') {
      const size_t end = expr.find(expr[i], i + 1);
      i = end == std::string::npos ? expr.size() : end + 1;
    } else if (std::isalpha(static_cast<unsigned char>(expr[i])) || expr[i] == '_') {
      size_t j = i;
      while (j < expr.size() && (std::isalnum(static_cast<unsigned char>(expr[j])) || expr[j] == '_')) ++j;
      size_t k = j;
      while (k < expr.size() && expr[k] == ' ') ++k;
      if (k < expr.size() && expr[k] == '(') {
        std::string name = expr.substr(i, j - i);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        r.insert(name);
      }
      i = j;
    } else {
      ++i;
    }
  }
  return r;
}

TEST_F(NewDataDirTest, OptionalTablesOpenWithTheirIndexesToo) {
  // The tables a feature switches on are made later by the system from the same catalogue: make
  // them here as well, all but those whose keys call functions of subsystems not built yet.
  std::set<std::string> skipped;
  std::map<std::string, std::set<std::string>> waiting;  // function -> tables
  for (const CatalogueTable& t : builtin().tables()) {
    for (const CatalogueIndex& ix : t.indexes)
      for (const std::string& expr : {ix.key, ix.forCondition})
        for (const std::string& f : calledFunctions(expr))
          if (f != "IF" && f != "IIF" && !rt::findFunction(f)) {  // IF: the compiler's own
            skipped.insert(t.file);
            waiting[f].insert(t.file);
          }
  }
  std::istringstream in{std::string(Catalogue::builtinText())};
  std::string text, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kw, name;
    words >> kw >> name;
    if (kw == "optional") continue;
    text += line + "\n";
    if (kw == "table" && skipped.count(name)) text += "  optional\n";
  }
  const Catalogue all = Catalogue::parse(text);
  size_t made = 0;
  for (const CatalogueTable& t : all.tables()) made += createdInNewDataDir(t);
  EXPECT_EQ(made + skipped.size(), builtin().tables().size());
  for (const auto& [f, tables] : waiting) {
    std::string names;
    for (const std::string& t : tables) names += " " + t;
    std::cout << "not made, " << f << " is not built yet:" << names << "\n";
  }
  const fs::path dir = root_ / "all";
  const NewDataDirReport r = createDataDir({dir.string(), "Kis Kft.", 1}, all);
  EXPECT_EQ(r.tables, static_cast<int>(made));
  checkTablesThroughEngine(dir, all);
}

// A small catalogue: a site table, a table in each engine with indexes, conditions and memos.
const char* kSmall = R"(
table TPHELY
  field TPSZAM   N  2 0
  field TPNEV    C 10 0
  field TPCEGNEV C 12 0
  index TP_SORSZ
    key TPSZAM
table CIKK
  field CKOD     C  6 0
  field CNEV     C 20 0
  field CAR      N 10 2
  field CMEGJ    M 10 0
  index CIKK_K unique
    key CKOD
  index CIKK_A
    key Str(CAR,10,2)+Upper(CNEV)
    for CAR > 0
table NAPLOF
  engine FOXCDX
  field NDAT     D  8 0
  field NSZOV    M  4 0
  field NOK      L  1 0
  index NAPLO_D
    key DtoS(NDAT)
  index NAPLO_OK
    key NDAT
    for NOK
  index NAPLO_T
    key Iif(NOK,'I','N')+DtoC(NDAT)
table EXTRA
  optional
  field X        C  1 0
  index EXTRA_X
    key X
)";

TEST_F(NewDataDirTest, BothEnginesAndOptionalTablesLeftOut) {
  const Catalogue cat = Catalogue::parse(kSmall);
  const fs::path dir = root_ / "small";
  // The caller's two-digit years do not shorten the dates in keys.
  rt::setDateFormat(task_->settings, "yy.mm.dd");
  const NewDataDirReport r = createDataDir({dir.string(), "Kis Kft.", 99}, cat);
  EXPECT_EQ(r.tables, 3);
  EXPECT_EQ(r.indexes, 6);
  auto cdx = table::IndexFile::open((dir / "NAPLOF.CDX").string(), table::IndexFormat::Cdx);
  ASSERT_NE(cdx->findOrder("NAPLO_T"), nullptr);
  EXPECT_EQ(cdx->findOrder("NAPLO_T")->keyType().length, 11);
  rt::setDateFormat(task_->settings, "yyyy.mm.dd");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"AGAFAOK3.TXT", "CIKK.DBF", "CIKK.DBT", "CIKK_A.NTX", "CIKK_K.NTX",
                                                    "NAPLOF.CDX", "NAPLOF.DBF", "NAPLOF.FPT", "OSZLA30.TXT", "TPHELY.DBF",
                                                    "TP_SORSZ.NTX"}));
  checkTablesThroughEngine(dir, cat);
}

TEST_F(NewDataDirTest, RefusesWhatCannotBeANewDataDirectory) {
  const Catalogue cat = Catalogue::parse(kSmall);
  struct Case {
    const char* name;
    std::vector<std::string> present;  // files in the target folder before ("" : the target is a file)
    NewDataDir spec;
  };
  const std::vector<Case> cases{
      {"table in lower case", {"x.dbf"}, {"", "Kis Kft.", 1}},
      {"table among other files", {"readme.txt", "Partner.Dbf"}, {"", "Kis Kft.", 1}},
      {"target is a file", {""}, {"", "Kis Kft.", 1}},
      {"empty firm", {}, {"", "   ", 1}},
      {"firm too long", {}, {"", "Tizenhárom ch", 1}},
      {"firm not in the code page", {}, {"", "Kis Kft. €", 1}},
      {"site 0", {}, {"", "Kis Kft.", 0}},
      {"site too wide", {}, {"", "Kis Kft.", 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root_ / "d";
    fs::remove_all(dir);
    if (c.present == std::vector<std::string>{""}) {
      std::ofstream(dir) << "x";
    } else if (!c.present.empty()) {
      fs::create_directory(dir);
      for (const std::string& f : c.present) std::ofstream(dir / f) << "keep";
    }
    const bool existed = fs::exists(dir);
    const auto before = fs::is_directory(dir) ? entries(dir) : std::vector<std::string>{};
    NewDataDir spec = c.spec;
    spec.dir = dir.string();
    try {
      createDataDir(spec, cat);
      ADD_FAILURE() << "not refused";
    } catch (const DataDirError& e) {
      EXPECT_EQ(e.kind(), DataDirError::Kind::Refused) << e.what();
    }
    EXPECT_EQ(fs::exists(dir), existed);
    if (fs::is_directory(dir)) {
      EXPECT_EQ(entries(dir), before);
    }
    EXPECT_EQ(entries(root_), existed ? std::vector<std::string>{"d"} : std::vector<std::string>{});
  }
  // The refusal names the table found.
  fs::create_directory(root_ / "t");
  std::ofstream(root_ / "t" / "Agtor.DBF") << "x";
  try {
    createDataDir({(root_ / "t").string(), "Kis Kft.", 1}, cat);
    ADD_FAILURE() << "not refused";
  } catch (const DataDirError& e) {
    EXPECT_NE(std::string(e.what()).find("already holds tables (Agtor.DBF)"), std::string::npos) << e.what();
  }
}

TEST_F(NewDataDirTest, AnExistingFolderWithoutTablesIsFilledAndKeepsItsFiles) {
  const Catalogue cat = Catalogue::parse(kSmall);
  const fs::path dir = root_ / "d";
  fs::create_directory(dir);
  std::ofstream(dir / "SETPATH.DEF") << "F:\\ADAT\\\n";
  createDataDir({dir.string() + "/", "Kis Kft.", 1}, cat);
  const auto got = entries(dir);
  EXPECT_EQ(got.size(), 12u);
  EXPECT_TRUE(std::count(got.begin(), got.end(), "SETPATH.DEF"));
  EXPECT_EQ(readAll(dir / "SETPATH.DEF"), "F:\\ADAT\\\n");
  EXPECT_EQ(entries(root_), std::vector<std::string>{"d"});

  // A file of the new directory already there: nothing is moved in, nothing replaced.
  const fs::path dir2 = root_ / "e";
  fs::create_directory(dir2);
  std::ofstream(dir2 / "AGAFAOK3.TXT") << "own";
  std::ofstream(dir2 / "NOTES.TXT") << "n";
  try {
    createDataDir({dir2.string(), "Kis Kft.", 1}, cat);
    ADD_FAILURE() << "not failed";
  } catch (const DataDirError& e) {
    EXPECT_EQ(e.kind(), DataDirError::Kind::Failed) << e.what();
  }
  EXPECT_EQ(entries(dir2), (std::vector<std::string>{"AGAFAOK3.TXT", "NOTES.TXT"}));
  EXPECT_EQ(readAll(dir2 / "AGAFAOK3.TXT"), "own");
  EXPECT_EQ(entries(root_), (std::vector<std::string>{"d", "e"}));
}

TEST_F(NewDataDirTest, AFaultInTheCatalogueLeavesNothingBehind) {
  const std::string good(kSmall);
  struct Case {
    const char* name;
    std::string catalogue;
    const char* message;  // part of the error text
  };
  const std::vector<Case> cases{
      {"unknown key function", good + "table LAST\n  field A C 2 0\n  index LAST_A\n    key NincsIlyen(A)\n",
       "LAST_A"},
      {"key naming a missing field", good + "table LAST\n  field A C 2 0\n  index LAST_A\n    key A+B\n", "LAST_A"},
      {"condition not logical", good + "table LAST\n  field A C 2 0\n  index LAST_A\n    key A\n    for A\n",
       "logical"},
      {"no site table", "table LAST\n  field A C 2 0\n", "TPHELY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Catalogue cat = Catalogue::parse(c.catalogue);
    try {
      createDataDir({(root_ / "d").string(), "Kis Kft.", 1}, cat);
      ADD_FAILURE() << "not failed";
    } catch (const DataDirError& e) {
      EXPECT_EQ(e.kind(), DataDirError::Kind::Failed) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(entries(root_), std::vector<std::string>{});
  }
}

TEST(KeyFunctions, IndKifJoinsOrderAndItemAtTheOrderTablesWidth) {
  ASSERT_NE(rt::findFunction("IND_KIF"), nullptr);
  // Ten places for a numeric order number, whatever width or decimals the value carries.
  EXPECT_EQ(rt::callFunction("IND_KIF", {Value(123), Value(5)}).asString(), "       123 5");
  EXPECT_EQ(rt::callFunction("IND_KIF", {Value(7), Value(12)}).asString(), "         712");
  EXPECT_EQ(rt::callFunction("IND_KIF", {Value(1234567890), Value(1)}).asString(), "1234567890 1");
  EXPECT_EQ(rt::callFunction("IND_KIF", {Value(123.5, 2), Value(5)}).asString(), "       123 5");
  EXPECT_EQ(rt::callFunction("IND_KIF", {Value("A-17"), Value(3)}).asString(), "A-17 3");
  EXPECT_THROW(rt::callFunction("IND_KIF", {Value(1), Value("2")}), rt::RuntimeError);
}

TEST_F(NewDataDirTest, CommandLine) {
  const std::string vab = std::string(VAB_BINARY_DIR) + "/vab";
  ASSERT_TRUE(fs::exists(vab)) << vab;
  std::string out, err;
  // Without options vab starts its window on the directory it runs in; the options below do not.
  EXPECT_EQ(run({vab, "--version"}, &out), 0);
  EXPECT_EQ(out.rfind("vab ", 0), 0u) << out;
  EXPECT_EQ(run({vab, "--help"}, &out), 0);
  EXPECT_NE(out.find("--create-data DIR --firm NAME --site N"), std::string::npos) << out;

  const std::string dir = (root_ / "demo").string();
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {vab, "--create-data", dir},
           {vab, "--create-data", dir, "--firm", "Demo Kft."},
           {vab, "--create-data", dir, "--firm", "Demo Kft.", "--site", "x"},
           {vab, "--create-data", dir, "--firm", "Demo Kft.", "--site", "0"},
           {vab, "--firm", "Demo Kft.", "--site", "1"},
           {vab, "--frim", "Demo Kft."},
       }) {
    EXPECT_EQ(run(bad, nullptr, &err), 2) << bad.back();
    EXPECT_FALSE(err.empty());
  }
  EXPECT_FALSE(fs::exists(dir));

  ASSERT_EQ(run({vab, "--create-data", dir, "--firm", "Demo Kft.", "--site", "1"}, &out, &err), 0) << err;
  EXPECT_NE(out.find("tables"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(fs::path(dir) / "TPHELY.DBF"));
  const auto made = entries(dir);

  // A second time: refused with exit code 2, the directory untouched.
  EXPECT_EQ(run({vab, "--create-data", dir, "--firm", "Demo Kft.", "--site", "1"}, &out, &err), 2);
  EXPECT_NE(err.find("already holds tables"), std::string::npos) << err;
  EXPECT_EQ(entries(dir), made);
}

TEST_F(NewDataDirTest, TheDemoFirmIsMadeOnADatabaseServer) {
  vab::testing::TestDatabase db;
  ASSERT_TRUE(db.ok()) << db.error();
  const std::string vab = std::string(VAB_BINARY_DIR) + "/vab";
  const fs::path station = root_ / "station";
  fs::create_directories(station);
  std::string out, err;
  ASSERT_EQ(run({vab, "--create-data", db.location(), "--demo"}, &out, &err, station), 0) << err;
  const std::vector<std::string> tables = table::server::tableNames(db.location());
  EXPECT_NE(std::find(tables.begin(), tables.end(), "TPHELY"), tables.end());
  EXPECT_GT(tables.size(), 20u);
  // The data directory's other files are the station's; no table file is among them.
  const auto made = entries(station);
  EXPECT_NE(std::find(made.begin(), made.end(), "AGAFAOK3.TXT"), made.end());
  for (const std::string& f : made) EXPECT_EQ(f.find(".DBF"), std::string::npos) << f;
  {
    rt::Task t("reader");
    rt::TaskScope scope(t);
    table::OpenSpec s;
    s.file = table::server::pathOf(db.location(), "TPHELY.DBF");
    const int n = table::workAreas().use(s);
    ASSERT_NE(n, 0);
    EXPECT_EQ(std::string(rt::rtrim(table::workAreas().area(n)->fieldGet(3).asString())), "Demo Kft.");
  }
  // A second firm on the same database is refused, the station's folder as it was; an address
  // with a password is refused before anything is made.
  EXPECT_NE(run({vab, "--create-data", db.location(), "--firm", "Masik Kft.", "--site", "1"}, &out, &err,
                root_ / "station"),
            0);
  EXPECT_EQ(entries(station), made);
  fs::create_directories(root_ / "other");
  EXPECT_EQ(run({vab, "--create-data", "postgresql://u:titok@localhost/x", "--firm", "X", "--site", "1"}, &out, &err,
                root_ / "other"),
            2);
  EXPECT_EQ(err.find("titok"), std::string::npos) << err;
  EXPECT_TRUE(entries(root_ / "other").empty());
}

// Every table of a folder as python3-dbf reads it, into one text: per table its name, its field
// specifications and its records, each with its deleted mark and every value (memos whole); then
// a last line with how many records were marked deleted and how many memos held text.
const char* kDumpScript = R"PY(
import sys, os, dbf
folder = sys.argv[1]
out = open(sys.argv[2], 'w', encoding='utf-8')
deleted = memos = 0
for name in sorted(n for n in os.listdir(folder) if n.upper().endswith('.DBF')):
    t = dbf.Table(os.path.join(folder, name), codepage='cp852')
    t.open(dbf.READ_ONLY)
    specs = []
    memo = []
    for f in t.field_names:
        info = t.field_info(f)
        ft = chr(info.field_type) if isinstance(info.field_type, int) else str(info.field_type)
        specs.append('%s:%s:%d:%d' % (f.upper(), ft[-1], info.length, info.decimal))
        if ft[-1] == 'M':
            memo.append(f)
    out.write('%s %d %s\n' % (name.upper(), len(t), ','.join(specs)))
    for r in t:
        d = dbf.is_deleted(r)
        deleted += 1 if d else 0
        memos += sum(1 for f in memo if r[f] and str(r[f]).strip())
        out.write(('* ' if d else '  ') + repr([r[f] for f in t.field_names]) + '\n')
    t.close()
out.write('deleted %d memos %d\n' % (deleted, memos))
)PY";

// The demo firm copied by `vab --copy-data` from its data directory to a server database and
// from there into a new folder comes back exactly: the same tables, each of the same engine and
// layout, record by record with deleted marks and memos, as an outside reader sees them. One
// record is marked deleted and a memo of a table of each engine is written first, so that there
// are some.
TEST_F(NewDataDirTest, TheDemoFirmCopiedToAServerAndBackIsTheSame) {
  vab::testing::TestDatabase db;
  ASSERT_TRUE(db.ok()) << db.error();
  const std::string vab = std::string(VAB_BINARY_DIR) + "/vab";
  const fs::path demo = root_ / "demo", back = root_ / "back";
  std::string out, err;
  ASSERT_EQ(run({vab, "--create-data", demo.string(), "--demo"}, &out, &err), 0) << err;
  {
    const std::string memo = std::string(3000, 'x') + "\r\nŐszi árvíztűrő tükörfúrógép";
    std::set<table::Engine> written;
    bool marked = false;
    for (const std::string& name : entries(demo)) {
      if (name.size() < 5 || name.substr(name.size() - 4) != ".DBF") continue;
      const fs::path stem = demo / name.substr(0, name.size() - 4);
      table::OpenSpec s;
      s.file = (demo / name).string();
      s.engine = fs::exists(stem.string() + ".FPT") ? table::Engine::FoxCdx : table::Engine::DbfNtx;
      s.shared = false;
      table::WorkArea& w = *table::workAreas().area(table::workAreas().use(s));
      if (w.lastRec() >= 2 && !marked) {
        w.goTo(w.lastRec());
        w.deleteRecord();
        marked = true;
      }
      if (w.lastRec() >= 1 && !written.count(*s.engine))
        for (int f = 1; f <= w.fieldCount(); ++f)
          if (w.structure()[static_cast<size_t>(f - 1)].type == 'M') {
            w.goTo(1);
            w.fieldPut(f, Value(memo));
            written.insert(*s.engine);
            break;
          }
      w.commit();
      table::workAreas().closeAll();
    }
    EXPECT_TRUE(marked);
    EXPECT_FALSE(written.empty()) << "no table with a memo field and a record";
  }
  ASSERT_EQ(run({vab, "--copy-data", demo.string(), db.location()}, &out, &err), 0) << err;
  EXPECT_NE(out.find("each checked against its source"), std::string::npos) << out;
  ASSERT_EQ(run({vab, "--copy-data", db.location(), back.string()}, &out, &err), 0) << err;

  // The same tables with the same memo files, each table file of the same kind (its first byte).
  const auto tableFiles = [](const fs::path& dir) {
    std::map<std::string, int> files;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
      if (ext == ".DBF") files[name] = std::ifstream(e.path(), std::ios::binary).get();
      else if (ext == ".DBT" || ext == ".FPT") files[name] = 0;
    }
    return files;
  };
  const std::map<std::string, int> made = tableFiles(demo);
  EXPECT_GT(made.size(), 40u);
  EXPECT_EQ(tableFiles(back), made);
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path dump = root_ / ("dump" + std::to_string(i) + ".txt");
    ASSERT_EQ(run({kPython, "-c", kDumpScript, (i == 0 ? demo : back).string(), dump.string()}, &out, &err), 0) << err;
    dumps[i] = readAll(dump);
  }
  ASSERT_FALSE(dumps[0].empty());
  if (dumps[0] != dumps[1]) {
    const auto at = std::mismatch(dumps[0].begin(), dumps[0].end(), dumps[1].begin(), dumps[1].end());
    const size_t from = dumps[0].rfind('\n', static_cast<size_t>(at.first - dumps[0].begin()));
    const size_t start = from == std::string::npos ? 0 : from + 1;
    ADD_FAILURE() << "the copy differs from the demo firm at:\n" << dumps[0].substr(start, 300) << "\n  copy:\n"
                  << dumps[1].substr(start, 300);
  }
  // The check saw the deleted mark and the memos written.
  const std::string last = dumps[0].substr(dumps[0].rfind("deleted "));
  EXPECT_EQ(last.rfind("deleted 0 ", 0), std::string::npos) << last;
  EXPECT_EQ(last.find("memos 0\n"), std::string::npos) << last;
}

}  // namespace
