// The structure upgrades: the start-up's rules after a version change (each applied once, no
// width below a stored value), the generated article numbers and the supplier orders' currency,
// each also killed during its copy and at the rename.
#include "tools/maintenance/upgrades.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "db/engine/engine.h"
#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "tools/maintenance/killed_run.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;
using table::FieldDef;

class Upgrades : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("ufconv");
    openDataDir();
    for (const char* box : {"RMESSAGEBOX", "MESSAGEBOX"})
      rt::registerFunction(box, [this](rt::Args a) {
        boxes.push_back(a[3].stringOr(""));
        return Value(std::string(rt::alltrim(a[3].stringOr(""))).ends_with("Indítható ?") ? "I" : "N");
      });
    engine_detail::setConvertStepHook([this](int step) { converted += step == 3; });
  }
  void TearDown() override {
    engine_detail::setConvertStepHook({});
    closeDataDir();
  }
  std::vector<FieldDef> structure(const char* var) {
    const Value d = rt::publics::get(var);
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    std::vector<FieldDef> f = table::workAreas().currentArea()->structure();
    DB_IO(d, DBIO_CLOSE);
    return f;
  }
  void restructure(const char* var, const std::function<void(std::vector<FieldDef>&)>& change) {
    std::vector<FieldDef> f = structure(var);
    change(f);
    ASSERT_TRUE(DBCONV(rt::publics::get(var), table::structureToArray(f)));
  }
  static int pos(const std::vector<FieldDef>& f, const char* name) {
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].name == name) return static_cast<int>(i) + 1;
    return 0;
  }
  void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
  }
  // A supply-batch table of 11 fields (no BSZDESIGN) with one batch.
  void testing_detail_addBatches() {
    const std::string path = (data_ / "BESZALL.DBF").string();
    std::filesystem::remove(path);
    table::createTable(path, {{"BSZSORSZ", 'N', 10, 0}, {"BSZRAKTAR", 'N', 3, 0}, {"BSZCIKK", 'C', 14, 0}, {"BSZMENNY", 'N', 12, 3},
                              {"BSZKMENNY", 'N', 12, 3}, {"BSZBSZLA", 'N', 10, 0}, {"BSZBSZTET", 'N', 3, 0}, {"BSZBESZAR", 'N', 12, 2},
                              {"BSZDISPO", 'C', 15, 0}, {"BSZSZAM", 'C', 10, 0}, {"BSZTELADAR", 'N', 12, 2}});
    TableHead head;
    head.file = "BESZALL";
    rt::publics::set("beszall", makeDescriptor(head));
    ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(0)));
    table::WorkArea* b = table::workAreas().currentArea();
    ASSERT_TRUE(b->append());
    b->fieldPut(1, Value(1));
    b->fieldPut(11, Value::number(1234.5, 2));
    b->commit();
    DB_IO(rt::publics::get("beszall"), DBIO_CLOSE);
  }
  int converted = 0;
  std::vector<std::string> boxes;
};

TEST_F(Upgrades, TheStartUpRulesApplyOnceAndKeepWhatAStoredValueNeeds) {
  firm("DEMO KFT.");
  ASSERT_TRUE(tools::UFCONV());
  converted = 0;
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(converted, 0) << "a second start changes nothing";
  const int aitj = pos(structure("agtor"), "AITJ");
  ASSERT_GT(aitj, 0);

  // An article number field of 12 goes to 10, unless a stored number needs more.
  restructure("agtor", [&](auto& f) { f[static_cast<size_t>(aitj - 1)].len = 12; });
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 10);
  restructure("agtor", [&](auto& f) { f[static_cast<size_t>(aitj - 1)].len = 12; });
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(0)));
  table::WorkArea* a = table::workAreas().currentArea();
  ASSERT_TRUE(a->append());
  a->fieldPut(1, Value("HOSSZU"));
  a->fieldPut(aitj, Value("12345678901"));
  a->commit();
  DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  boxes.clear();
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 11);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("AGTOR AITJ"), std::string::npos) << boxes[0];

  // The margin fields of that installation: by count and by name, never twice.
  ASSERT_EQ(structure("agtor").size(), 23u);
  restructure("agtor", [](auto& f) {
    f.push_back({"PLUSZ1", 'C', 1, 0});
    f.push_back({"PLUSZ2", 'C', 1, 0});
  });
  firm("NEPO KFT.");
  converted = 0;
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor").size(), 25u) << "25 fields: none of them, even when missing";
  EXPECT_EQ(pos(structure("agtor"), "AKEREKIT"), 0);
  restructure("agtor", [](auto& f) { f.resize(23); });
  std::vector<FieldDef> shrunk = structure("agtor");
  ASSERT_EQ(shrunk.size(), 23u);
  ASSERT_TRUE(tools::UFCONV());
  std::vector<FieldDef> grown = structure("agtor");
  for (const char* f : {"AHASZON1", "AHASZON2", "AHASZON3", "AHASZON4", "AKEREKIT"}) EXPECT_GT(pos(grown, f), 23) << f;
  const size_t afterNepo = grown.size();
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor").size(), afterNepo);

  // The invoice header's workstation field only below 27 fields, and once.
  const struct {
    const char* firm;
    size_t fields;
    bool added;
  } heads[] = {{"DAVELUK BT.", 26, true}, {"DAVELUK BT.", 27, false}, {"MÁS KFT.", 26, false}};
  for (const auto& h : heads) {
    SCOPED_TRACE(std::string(h.firm) + " " + std::to_string(h.fields));
    firm(h.firm);
    restructure("szlafej", [&](auto& f) {
      f.erase(std::remove_if(f.begin(), f.end(), [](const FieldDef& d) { return d.name == "SZPTARGEP"; }), f.end());
      while (f.size() > h.fields) f.pop_back();
      while (f.size() < h.fields) f.push_back({"PLUSZ" + std::to_string(f.size()), 'C', 1, 0});
    });
    ASSERT_TRUE(tools::UFCONV());
    const std::vector<FieldDef> s = structure("szlafej");
    EXPECT_EQ(pos(s, "SZPTARGEP") > 0, h.added);
    EXPECT_EQ(s.size(), h.fields + (h.added ? 1 : 0));
  }
}

TEST_F(Upgrades, AStartThatCannotHaveATableKeepsTheStoredVersionAndChangesNothing) {
  const int aitj = pos(structure("agtor"), "AITJ");
  restructure("agtor", [&](auto& f) { f[static_cast<size_t>(aitj - 1)].len = 12; });
  rt::publics::set("lVerzValt", Value(true));
  {
    OtherWorkstation other(data_ / "AGTOR.DBF", OtherWorkstation::Holds::Open);
    ASSERT_TRUE(other.took());
    rt::callFunction("UFCONV");
  }
  EXPECT_FALSE(rt::publics::get("lVerzValt").logicalOr(true)) << "the next start tries again";
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 12);
  // Free again: the next start's run finishes it.
  rt::callFunction("UFCONV");
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 10);
}

TEST_F(Upgrades, ArticlesGetTheirNumberByRecordOnce) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* a = table::workAreas().currentArea();
  for (int i = 1; i <= 123; ++i) {
    ASSERT_TRUE(a->append());
    a->fieldPut(1, Value("C" + std::to_string(1000 - i)));
  }
  a->commit();
  a->goTo(40);
  EXPECT_EQ(tools::KATOCIKK(), "R000000040");
  EXPECT_EQ(rt::callFunction("KATOCIKK", {Value(true)}).stringOr(""), "R000000124");
  DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  rt::callFunction("AGRCONV");
  const std::vector<FieldDef> s = structure("agtor");
  ASSERT_EQ(s.back().name, "ARCIKKSZ");
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(0)));
  a = table::workAreas().currentArea();
  a->goTo(123);
  EXPECT_EQ(a->fieldGet(static_cast<int>(s.size())).stringOr(""), "R000000123");
  a->goTo(1);
  EXPECT_EQ(a->fieldGet(static_cast<int>(s.size())).stringOr(""), "R000000001");
  DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  converted = 0;
  rt::callFunction("AGRCONV");
  EXPECT_EQ(converted, 0);
}

TEST_F(Upgrades, SupplierOrdersGetTheirCurrencyWithTheTableOpenInTheWindow) {
  restructure("srendfej", [](auto& f) { f.resize(11); });
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  rt::callFunction("SRENDELL");
  std::vector<FieldDef> s = structure("srendfej");
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[11].name, "SDEVIZA");
  EXPECT_EQ(s[11].len, 3);
  // Below 13 fields still, but with the field: nothing more.
  converted = 0;
  rt::callFunction("SRENDELL");
  EXPECT_EQ(structure("srendfej").size(), 12u);
  EXPECT_EQ(converted, 0);
}

TEST_F(Upgrades, TradeTablesGetTheirMissingFieldsOnceWithTheirValuesInPlace) {
  firm("RAZUN KFT.");
  rt::publics::set("lEv2000", Value(true));
  // Movements of 9 fields (their indexes need the voucher number), invoice headers with an 8-wide order number, invoice lines with the
  // remark as text at field 10 and 12 fields, batches of 11 fields.
  restructure("forg", [](auto& f) { f.resize(9); });
  restructure("szlafej", [](auto& f) { f[21].len = 8; });
  restructure("szlatet", [](auto& f) {
    f.resize(9);
    f.push_back({"TMEGJ", 'C', 20, 0});
    f.push_back({"STRAKTAR", 'N', 3, 0});
    f.push_back({"SZTAFA", 'C', 2, 0});
  });
  testing_detail_addBatches();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
  table::WorkArea* l = table::workAreas().currentArea();
  ASSERT_TRUE(l->append());
  l->fieldPut(1, Value("S1"));
  l->fieldPut(10, Value("a sor megjegyzése"));
  l->commit();
  DB_IO(rt::publics::get("szlatet"), DBIO_CLOSE);
  rt::callFunction("VAB_S_CONV");
  std::vector<FieldDef> forg = structure("forg");
  ASSERT_EQ(forg.size(), 11u);
  EXPECT_EQ(forg[8].name, "FBIZSZAM");
  EXPECT_EQ(forg[9].name, "FBERAKTART");
  EXPECT_EQ(forg[10].name, "FBEPART");
  EXPECT_EQ(structure("szlafej")[21].len, 10);
  const std::vector<FieldDef> lines = structure("szlatet");
  EXPECT_EQ(lines[9].name, "TAFAKOD");
  EXPECT_EQ(lines.back().name, "TMEGJ");
  EXPECT_EQ(lines.back().type, 'M');
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
  l = table::workAreas().currentArea();
  l->goTop();
  EXPECT_EQ(rt::rtrim(l->fieldGet("TMEGJ").stringOr("")), "a sor megjegyzése") << "the remark in the memo";
  DB_IO(rt::publics::get("szlatet"), DBIO_CLOSE);
  const std::vector<FieldDef> batches = structure("beszall");
  ASSERT_EQ(batches.size(), 12u);
  EXPECT_EQ(batches[10].name, "BSZDESIGN");
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(0)));
  table::workAreas().currentArea()->goTop();
  EXPECT_DOUBLE_EQ(table::workAreas().currentArea()->fieldGet(11).numberOr(0), 0) << "the new field is empty";
  EXPECT_DOUBLE_EQ(table::workAreas().currentArea()->fieldGet(12).numberOr(0), 1234.5) << "the selling price moved along";
  DB_IO(rt::publics::get("beszall"), DBIO_CLOSE);
  // A second run finds nothing to do.
  converted = 0;
  rt::callFunction("VAB_S_CONV");
  EXPECT_EQ(converted, 0);
  // Two-digit years would narrow the order number, but a stored one needs 10: kept and named.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  table::WorkArea* h = table::workAreas().currentArea();
  ASSERT_TRUE(h->append());
  h->fieldPut(22, Value::number(2025000123, 0));
  h->commit();
  DB_IO(rt::publics::get("szlafej"), DBIO_CLOSE);
  rt::publics::set("lEv2000", Value(false));
  boxes.clear();
  rt::callFunction("VAB_S_CONV");
  EXPECT_EQ(structure("szlafej")[21].len, 10);
  std::string said;
  for (const auto& b : boxes) said += b + "\n";
  EXPECT_NE(said.find("SZLAFEJ RENDSZAM"), std::string::npos) << said;
}

TEST_F(Upgrades, OrderNumbersBecomeNumericAgainOrTheRecordIsNamed) {
  restructure("szlafej", [](auto& f) { f[21] = {"RENDSZAM", 'C', 10, 0}; });
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  table::WorkArea* h = table::workAreas().currentArea();
  for (const char* v : {"123", "A12"}) {
    ASSERT_TRUE(h->append());
    h->fieldPut(22, Value(v));
  }
  h->commit();
  DB_IO(rt::publics::get("szlafej"), DBIO_CLOSE);
  boxes.clear();
  rt::callFunction("SZLAJAV");
  EXPECT_EQ(structure("szlafej")[21].type, 'C') << "A12 is no number: the table stays";
  std::string said;
  for (const auto& b : boxes) said += b + "\n";
  EXPECT_NE(said.find("RENDSZAM in record 2"), std::string::npos) << said;
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  h = table::workAreas().currentArea();
  h->goTo(2);
  ASSERT_TRUE(h->dbrlock(2));
  h->fieldPut(22, Value("12"));
  h->commit();
  DB_IO(rt::publics::get("szlafej"), DBIO_CLOSE);
  rt::callFunction("SZLAJAV");
  EXPECT_EQ(structure("szlafej")[21].type, 'N');
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  h = table::workAreas().currentArea();
  h->goTo(1);
  EXPECT_DOUBLE_EQ(h->fieldGet(22).numberOr(0), 123);
  DB_IO(rt::publics::get("szlafej"), DBIO_CLOSE);
  converted = 0;
  rt::callFunction("SZLAJAV");
  EXPECT_EQ(converted, 0) << "numeric already: nothing rewritten";
}

TEST_F(Upgrades, TheInvoiceOrderNumberFollowsTheSupplierOrdersTypeWithItsValuesAsText) {
  rt::publics::set("lEv2000", Value(true));
  // The supplier orders' number field's type, then what the invoice header's order number
  // (numeric, 123 stored) becomes.
  const struct {
    char supplierOrder;
    char type;
    const char* stored;
  } cases[] = {{'N', 'N', "123"}, {'C', 'C', "       123"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.supplierOrder));
    restructure("srendfej", [&](auto& f) { f[1] = {"SRENDSZAM", c.supplierOrder, 10, 0}; });
    restructure("szlafej", [](auto& f) { f[21] = {"RENDSZAM", 'N', 10, 0}; });
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
    table::WorkArea* h = table::workAreas().currentArea();
    ASSERT_TRUE(h->append());
    h->fieldPut(1, Value("SZ-1"));
    h->fieldPut(22, Value(123));
    h->commit();
    DB_IO(rt::publics::get("szlafej"), DBIO_CLOSE);
    boxes.clear();
    rt::callFunction("VAB_S_CONV");
    const std::vector<FieldDef> s = structure("szlafej");
    EXPECT_EQ(s[21].type, c.type);
    EXPECT_EQ(s[21].len, 10);
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
    h = table::workAreas().currentArea();
    h->goTo(h->lastRec());
    const Value v = h->fieldGet(22);
    EXPECT_EQ(v.isNumeric() ? rt::str(v.asNumber(), 3, 0) : v.stringOr(""), c.stored);
    table::workAreas().closeAll();
    std::string said;
    for (const auto& b : boxes) said += b + "\n";
    EXPECT_EQ(said.find("nem készült el"), std::string::npos) << said;
  }
}

// A table as python3-dbf reads it: its field names, then one line per record, the values
// trimmed and joined by "|".
const char* kReadTable = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8')
out.write(','.join(n.upper() for n in t.field_names) + '\n')
for r in t:
    out.write('|'.join(str(v).strip() for v in r) + '\n')
t.close()
)PY";

// An upgrade killed during its copy and at the rename (a child process, see killed_run.h): the
// table stands as before or after, whole in python3-dbf and in the engine, and the rerun ends
// as one whole run.
class KilledUpgrades : public Upgrades {
 protected:
  std::string read(const char* file) {
    EXPECT_EQ(table::testing::runPython((dir_ / "read.py").string(), kReadTable,
                                        {(data_ / file).string(), (dir_ / "read.txt").string()}),
              0);
    std::ifstream in(dir_ / "read.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every record of the table through its indexes in the engine.
  int indexed(const char* var) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(1)));
    int n = 0;
    for (table::WorkArea* a = table::workAreas().currentArea(); a && !a->eof(); a->skip(1)) ++n;
    table::workAreas().closeAll();
    return n;
  }
  // The job killed before each write and at each step of its conversion, then run again.
  void sweep(const char* job, const char* file, const char* var, const std::function<void()>& before = {}) {
    KeptDir kept;
    kept.keep(data_, dir_ / "PRISTINE");
    const std::string old = read(file);
    const auto run = [&] {
      if (before) before();
      rt::callFunction(job);
    };
    const int writes = runKilled(run, {});
    ASSERT_GT(writes, 2);
    const std::string now = read(file);
    ASSERT_NE(now, old);
    const int records = indexed(var);
    const auto check = [&](const std::string& what) {
      SCOPED_TRACE(what);
      const std::string got = read(file);
      EXPECT_TRUE(got == old || got == now) << got;
      run();
      table::workAreas().closeAll();
      EXPECT_EQ(read(file), now);
      EXPECT_EQ(indexed(var), records);
    };
    for (int n = 1; n <= writes; ++n) {
      kept.restore();
      ASSERT_EQ(runKilled(run, {.write = n}), -1) << n;
      check("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
    }
    for (int step = 1; step <= 4; ++step) {
      kept.restore();
      ASSERT_EQ(runKilled(run, {.convert = step}), -1) << step;
      check("killed at step " + std::to_string(step) + " of the conversion");
    }
  }
};

TEST_F(KilledUpgrades, ArticleNumbersKilledDuringTheCopyOrAtTheRenameAreGivenOnce) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* a = table::workAreas().currentArea();
  for (const char* code : {"C3", "C1", "C2", "C5", "C4"}) {
    ASSERT_TRUE(a->append());
    a->fieldPut(1, Value(code));
  }
  a->commit();
  table::workAreas().closeAll();
  sweep("AGRCONV", "AGTOR.DBF", "agtor");
  const std::string got = read("AGTOR.DBF");
  EXPECT_NE(got.find("ARCIKKSZ\n"), std::string::npos) << got;
  for (const char* row : {"\nC3|", "|R000000001\n", "\nC4|", "|R000000005\n"}) EXPECT_NE(got.find(row), std::string::npos) << row;
}

TEST_F(KilledUpgrades, SupplierOrdersKilledDuringTheCopyOrAtTheRenameGetTheirCurrencyOnce) {
  restructure("srendfej", [](auto& f) { f.resize(11); });
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(h->append());
    h->fieldPut(2, Value(100 + i));
    h->fieldPut(11, Value("megjegyzés " + std::to_string(i)));
  }
  h->commit();
  table::workAreas().closeAll();
  // As from the menu, with the table open in the window.
  sweep("SRENDELL", "SRENDFEJ.DBF", "srendfej", [] { DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)); });
  const std::string got = read("SRENDFEJ.DBF");
  EXPECT_NE(got.find(",SMEGJ,SDEVIZA\n"), std::string::npos) << got;
  EXPECT_NE(got.find("|102|"), std::string::npos) << got;
  EXPECT_NE(got.find("megjegyzés 3"), std::string::npos) << got;
}

}  // namespace
}  // namespace vab::testing
