// The data dictionary as the start-up runs it, on a data directory made as `vab --create-data`
// makes it and then given older tables: a partner table without the EU tax number beside the EU
// country table, invoice headers without the printed copies holding a credit note, invoice lines
// without the VAT code with its marker. The site table step and the run are called by name, as
// the start-up calls them, in the offscreen GUI; Hungarian and German.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "db/dict/dictionary.h"
#include "db/engine/engine.h"
#include "db/keys/keys.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "ui/ui_test_support.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using table::FieldDef;

// Field names, then per record "deleted|first field|memo of the named field" as python3-dbf reads.
const char* kRead = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
memo = sys.argv[3].lower()
out = open(sys.argv[2], 'w', encoding='utf-8')
out.write(','.join(n.upper() for n in t.field_names) + '\n')
for r in t:
    m = r[memo].strip() if memo in t.field_names else '-'
    out.write('%d|%s|%s\n' % (dbf.is_deleted(r), str(r[0]).strip(), m))
t.close()
)PY";

class DictionaryAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = fs::temp_directory_path() / ("vab-accept12-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    rt::setTaskDataDir(dir_.string());
    rt::setDefaultDataDir(dir_.string());
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes_.push_back(a[3].stringOr(""));
      return Value("O");
    });
    olderTables();
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::unregisterFunction("MESSAGEBOX");
    db::keys_detail::resetForTests();
    engine_detail::resetForTests();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  // The catalogue's fields of a table without the named ones.
  static std::vector<FieldDef> fieldsWithout(const char* file, std::initializer_list<const char*> drop) {
    std::vector<FieldDef> f;
    for (const db::CatalogueField& c : db::Catalogue::builtin().table(file)->fields)
      if (std::find(drop.begin(), drop.end(), c.name) == drop.end()) f.push_back({c.name, c.type, c.width, c.decimals});
    return f;
  }
  // A table made anew with these fields and records ({field name, value} each); the first record
  // marked deleted when asked.
  void make(const char* file, const std::vector<FieldDef>& fields,
            const std::vector<std::vector<std::pair<const char*, Value>>>& recs, bool deleteFirst = false) {
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().stem().string();
      if (n == file && e.path().extension() != ".TXT") fs::remove(e.path());
    }
    for (const db::CatalogueIndex& ix : db::Catalogue::builtin().table(file)->indexes) fs::remove(dir_ / (ix.name + ".NTX"));
    table::createTable((dir_ / (std::string(file) + ".DBF")).string(), fields);
    table::OpenSpec os;
    os.file = (dir_ / (std::string(file) + ".DBF")).string();
    os.alias = "MAKE";
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(os));
    for (const auto& r : recs) {
      ASSERT_TRUE(a.append());
      for (const auto& [f, v] : r) a.fieldPut(f, v);
    }
    if (deleteFirst) {
      a.goTo(1);
      ASSERT_TRUE(a.dbrlock());
      a.deleteRecord();
    }
    a.commit();
    table::workAreas().closeAll();
  }
  void olderTables() {
    make("PARTNER", fieldsWithout("PARTNER", {"PEUADO"}),
         {{{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}},
          {{"PSZAM", Value(2)}, {"PNEV", Value("Második Bt.")}},
          {{"PSZAM", Value(3)}, {"PNEV", Value("Harmadik Zrt.")}}},
         true);
    make("EUORSZAG", fieldsWithout("EUORSZAG", {}), {});
    make("SZLAFEJ", fieldsWithout("SZLAFEJ", {"SZLAPLD", "SZSZALLMOD"}),
         {{{"SZAMLSZAM", Value("S1")}, {"SZOSSZEG", Value(1270.0, 2)}},
          {{"SZAMLSZAM", Value("S2")}, {"VRENDSZAM", Value("Jóváírás S1")}, {"SZOSSZEG", Value(1270.0, 2)}}});
    make("SZLATET", fieldsWithout("SZLATET", {"SZTAFA", "SZTERMSZAM"}),
         {{{"SZAMLSZM", Value("S1")}, {"TMEGJ", Value("első sor")}},
          {{"SZAMLSZM", Value("S2")}, {"TMEGJ", Value("jóváírt sor")}}},
         true);
    std::ofstream(dir_ / "SZTAFA.TXT") << "";
  }

  // The start-up's two calls.
  void start() {
    db::keys_detail::resetForTests();
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
  }

  // Every file of the data directory, byte for byte.
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::ifstream in(e.path(), std::ios::binary);
      m[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return m;
  }

  std::vector<std::string> read(const char* file, const char* memo) {
    const std::string out = (dir_ / "read.txt").string();
    EXPECT_EQ(table::testing::runPython((dir_ / "read.py").string(), kRead,
                                        {(dir_ / (std::string(file) + ".DBF")).string(), out, memo}),
              0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    fs::remove(out);
    return lines;
  }

  // The texts of every descriptor and column set, one a line.
  std::string dump() {
    std::ostringstream o;
    auto texts = [&](const Value& list) {
      if (!list.isArray()) return;
      for (const Value& v : list.asArray()->items) {
        if (v.isString()) o << v.asString() << "\n";
        else if (v.isArray() && !v.asArray()->items.empty() && v.asArray()->at(1).isString())
          o << v.asArray()->at(1).asString() << "\n";  // a computed column's heading
      }
    };
    for (const db::CatalogueTable& t : db::Catalogue::builtin().tables()) {
      if (!rt::publics::exists(t.alias)) continue;
      const Value d = rt::publics::get(t.alias);
      if (!TableDesc::isDescriptor(d)) continue;
      o << "[" << t.alias << "] " << TableDesc(d).title() << "\n";
      texts(d.asArray()->at(2));
      texts(d.asArray()->at(3));
      for (const char* suffix : {"FoSp", "LstSp", "SumSp", "KimSp"}) {
        const std::string name = std::string(t.alias) + suffix;
        if (rt::publics::exists(name)) texts(rt::publics::get(name));
      }
    }
    for (const char* set : {"SzlafLstSp", "PartFoSp"}) texts(rt::publics::get(set));
    return o.str();
  }

  void acceptance(int lang, const char* partnerTitle, const char* totalHeading) {
    rt::publics::set("R_Nyelv", Value(lang));
    rt::publics::set("lHun", Value(lang == 1));
    start();
    EXPECT_EQ(boxes_, std::vector<std::string>{});

    // Every described table that is there opens with its indexes.
    int opened = 0;
    for (const db::CatalogueTable& t : db::Catalogue::builtin().tables()) {
      if (!rt::publics::exists(t.alias) || !VANDBFILE(t.file)) continue;
      const Value d = rt::publics::get(t.alias);
      if (!TableDesc::isDescriptor(d)) continue;
      SCOPED_TRACE(t.file);
      ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
      EXPECT_EQ(table::workAreas().currentArea()->orderCount(), TableDesc(d).indexCount());
      DB_IO(d, DBIO_CLOSE);
      ++opened;
    }
    EXPECT_GT(opened, 30);  // the loop saw the tables
    EXPECT_EQ(boxes_, std::vector<std::string>{});

    // The new fields, with every record, deletion mark and memo.
    std::vector<std::string> p = read("PARTNER", "-");
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NE(p[0].find(",PEUADO"), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(p.begin() + 1, p.end()),
              (std::vector<std::string>{"1|1|-", "0|2|-", "0|3|-"}));
    std::vector<std::string> h = read("SZLAFEJ", "-");
    ASSERT_EQ(h.size(), 3u);
    EXPECT_NE(h[0].find(",SZLAPLD"), std::string::npos);
    std::vector<std::string> l = read("SZLATET", "TMEGJ");
    ASSERT_EQ(l.size(), 3u);
    EXPECT_NE(l[0].find(",SZTAFA"), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()),
              (std::vector<std::string>{"1|S1|első sor", "0|S2|jóváírt sor"}));

    // The texts the lists show.
    const std::string texts = dump();
    EXPECT_NE(texts.find(std::string("\n") + partnerTitle + "\n"), std::string::npos);
    EXPECT_NE(texts.find(std::string("\n") + totalHeading + "\n"), std::string::npos);

    // The credit note lists a negative total.
    const Value set = rt::publics::get("SzlafLstSp");
    Value total;
    for (const Value& c : set.asArray()->items)
      if (c.isArray() && c.asArray()->at(1).stringOr("") == totalHeading) total = c;
    ASSERT_TRUE(total.isArray());
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea& a = *table::workAreas().currentArea();
    a.goTop();
    EXPECT_DOUBLE_EQ((*total.asArray()->at(2).asBlock())().asNumber(), 1270);
    a.skip();
    EXPECT_DOUBLE_EQ((*total.asArray()->at(2).asBlock())().asNumber(), -1270);
    table::workAreas().closeAll();

    // A restart changes no file.
    const std::map<std::string, std::string> before = files();
    rt::publics::clearAll();
    rt::publics::set("R_Nyelv", Value(lang));
    rt::publics::set("lHun", Value(lang == 1));
    start();
    table::workAreas().closeAll();
    const std::map<std::string, std::string> after = files();
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(boxes_, std::vector<std::string>{});
  }

  fs::path dir_;
  std::vector<std::string> boxes_;
};

TEST_F(DictionaryAcceptance, Hungarian) { acceptance(1, "Partner teljes név", "Számla;összege"); }

TEST_F(DictionaryAcceptance, German) { acceptance(2, "Volle Kundenname", "Bez. Summe"); }

}  // namespace
}  // namespace vab
