// The invoice line table: optional-field titles, amount width and quantity picture, the line
// column sets, and the VAT-code field with its assignment job run exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "db/dict/dict_fixture.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/python_reader.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class InvoiceLineTest : public testing::DictTest {
 protected:
  void TearDown() override {
    engine_detail::setConvertStepHook({});
    DictTest::TearDown();
  }
  std::vector<FieldDef> lineFields(size_t n) { return catalogueFields("SZLATET", n); }
  std::vector<std::string> titles() {
    std::vector<std::string> r;
    for (const Value& v : db::titlesOf(pub("szlatet")).items) r.push_back(v.asString());
    return r;
  }
  std::string heading(int n) { return db::headingsOf(pub("szlatet"))->at(n).asString(); }
  bool pending() { return std::filesystem::exists(std::filesystem::path(root_) / "AFABEALL.PND"); }
  int jobRuns = 0;
  void withJob() {
    stand("AFABEALLIT", [this](rt::Args) {
      ++jobRuns;
      return Value();
    });
  }
};

TEST_F(InvoiceLineTest, ANewLineTableIsTitledAndMeasured) {
  runAll();
  EXPECT_EQ(pub("Sz_ArLen").asNumber(), 11);
  EXPECT_EQ(pub("Sz_MePic").asString(), "9999999.99");
  const std::vector<std::string> t = titles();
  ASSERT_EQ(t.size(), 14u);
  EXPECT_EQ(t[9], "");
  EXPECT_EQ(t[10], "Megjegyzés");
  EXPECT_EQ(t[11], "Tárolóhely");
  EXPECT_EQ(heading(12), "Tár");
  EXPECT_EQ(t[12], "ÁFA kulcs");  // the VAT code's own title over the common one
  EXPECT_EQ(heading(13), "ÁFA");
  EXPECT_EQ(t[13], "Termelési számok");
  const Value fo = pub("SzlaTFoSp");
  ASSERT_EQ(fo.asArray()->size(), 14u);
  EXPECT_EQ(fo.asArray()->at(13).asNumber(), 11);
  EXPECT_EQ(fo.asArray()->at(9).asArray()->at(3).asString(), "C");  // no total adds the currency text
  EXPECT_EQ(fo.asArray()->at(14).asArray()->at(1).asString(), "Számla;Me./Ért.jóv.");
  EXPECT_EQ(pub("SzlaTLstSp").asArray(), fo.asArray());
  const Value sum = pub("SzlaTSumSp");
  ASSERT_EQ(sum.asArray()->size(), 2u);
  EXPECT_EQ(sum.asArray()->at(1).asArray(), fo.asArray()->at(8).asArray());
  const Value fo1 = pub("SzlaT1FoSp");
  ASSERT_EQ(fo1.asArray()->size(), 9u);
  EXPECT_EQ(fo1.asArray()->at(4).asArray(), fo.asArray()->at(4).asArray());
  EXPECT_EQ(fo1.asArray()->at(3).asArray()->at(1).asArray(), pub("agtor1").asArray());
  EXPECT_EQ(pub("SzlaT1SumSp").asArray()->at(2).asArray(), fo.asArray()->at(9).asArray());
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
}

TEST_F(InvoiceLineTest, ANineFieldTableKeepsNineTitles) {
  remake("SZLATET", lineFields(9));
  runAll();
  EXPECT_EQ(titles().size(), 9u);
  EXPECT_EQ(pub("SzlaTFoSp").asArray()->size(), 13u);
}

TEST_F(InvoiceLineTest, ACustomerLayoutIsTitledByItsFields) {
  const db::CatalogueTable* v = db::Catalogue::builtin().variant("SZLATET", "CUSTOMER");
  ASSERT_NE(v, nullptr);
  std::vector<FieldDef> f;
  for (const auto& c : v->fields) f.push_back({c.name, c.type, c.width, c.decimals});
  remake("SZLATET", f);
  marker("EGZAKTAR.TXT");
  makeFromCatalogue("BESZALL");
  runAll();
  const std::vector<std::string> t = titles();
  ASSERT_EQ(t.size(), 21u);
  EXPECT_EQ(t[10], "Áfa;kulcs");
  EXPECT_EQ(t[11], "Tét.nettó érték");
  EXPECT_EQ(heading(13), "Tétel ÁFA;érték");
  EXPECT_EQ(t[13], "Méret");
  EXPECT_EQ(t[18], "Megjegyzés");
  EXPECT_EQ(t[20], "Rajzszám");
  const Value fo = pub("SzlaTFoSp");
  ASSERT_EQ(fo.asArray()->size(), 16u);  // the settlement value, net and VAT before the kind
  EXPECT_EQ(fo.asArray()->at(13).asArray()->at(1).asString(), "Érték elsz.áron");
  EXPECT_EQ(fo.asArray()->at(14).asNumber(), 12);
  EXPECT_EQ(fo.asArray()->at(15).asNumber(), 13);
  const Value sum = pub("SzlaTSumSp");
  ASSERT_EQ(sum.asArray()->size(), 5u);
  EXPECT_EQ(sum.asArray()->at(3).asArray(), fo.asArray()->at(13).asArray());
}

TEST_F(InvoiceLineTest, CreditLinesAndHomeCurrencyLines) {
  marker("ACIKKSOR.TXT");
  runAll();
  const Value fo = pub("SzlaTFoSp");
  EXPECT_TRUE(fo.asArray()->at(3).isNumeric());  // the article code itself
  stand("KODKIF", [](rt::Args a) { return a[3].asNumber() == 20 ? Value(0) : Value("EUR"); });
  stand("SZLATTIP", [](rt::Args) { return Value("ÉJ"); });
  ASSERT_TRUE(DBSELECT(pub("szlatet"), Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("t");
  ASSERT_TRUE(a.append());
  a.fieldPut("ELMENNY", Value(3));
  a.fieldPut("ELEGYSAR", Value(-250, 2));
  a.commit();
  auto eval = [&](int col) { return (*fo.asArray()->at(col).asArray()->at(2).asBlock())(); };
  EXPECT_EQ(eval(4).asNumber(), 0);  // a value credit has no quantity
  EXPECT_EQ(eval(9).asString(), std::string(16, ' '));
  EXPECT_EQ(eval(14).asString(), "ÉJ");
  a.fieldPut("ELEGYSAR", Value(250, 2));
  a.fieldPut("ELMENNY", Value(-3));
  EXPECT_EQ(eval(4).asNumber(), -3);
  table::workAreas().closeAll();
}

const char* kRead = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w')
out.write('%s %d %s\n' % (t.field_names[-1].upper(), len(t), ','.join(r['szamlszm'].strip() for r in t)))
t.close()
)PY";

TEST_F(InvoiceLineTest, TheVatCodeFieldIsAddedAndTheJobRunsOnce) {
  remake("SZLATET", lineFields(12));
  {
    table::OpenSpec os;
    os.file = root_ + "/SZLATET.DBF";
    os.alias = "L";
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(os));
    for (const char* n : {"S1", "S2"}) {
      ASSERT_TRUE(a.append());
      a.fieldPut(1, Value(n));
      a.fieldPut("TMEGJ", Value(std::string("megjegyzés ") + n));
    }
    a.commit();
    table::workAreas().closeAll();
  }
  marker("SZTAFA.TXT");
  withJob();
  runAll();
  EXPECT_EQ(jobRuns, 1);
  EXPECT_FALSE(pending());
  EXPECT_EQ(titles().size(), 13u);
  EXPECT_EQ(titles()[12], "ÁFA kulcs");
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  const std::string out = root_ + "/read.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/read.py", kRead, {root_ + "/SZLATET.DBF", out}), 0);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "SZTAFA 2 S1,S2");
  runAll();
  EXPECT_EQ(jobRuns, 1);  // the next start neither converts nor runs the job
}

TEST_F(InvoiceLineTest, AStartCutOffAfterTheSwapRunsTheJobNextTime) {
  remake("SZLATET", lineFields(12));
  marker("SZTAFA.TXT");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    engine_detail::setConvertStepHook([](int s) {
      if (s == 3) ::raise(SIGKILL);
    });
    runAll();
    ::_exit(3);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(st));
  EXPECT_TRUE(pending());
  // A start without the job keeps the debt.
  runAll();
  EXPECT_TRUE(pending());
  EXPECT_EQ(titles()[12], "ÁFA kulcs");  // the field is there now
  withJob();
  runAll();
  EXPECT_EQ(jobRuns, 1);
  EXPECT_FALSE(pending());
  runAll();
  EXPECT_EQ(jobRuns, 1);
}

TEST_F(InvoiceLineTest, ALineTableHeldElsewhereIsNotConvertedAndNotTitled) {
  remake("SZLATET", lineFields(12));
  runAll();  // its index files
  table::workAreas().closeAll();
  marker("SZTAFA.TXT");
  withJob();
  OtherStation other(root_, pub("szlatet"));
  ASSERT_TRUE(other.opened);
  runAll();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(titles().size(), 12u);
  EXPECT_EQ(jobRuns, 0);
  EXPECT_FALSE(pending());
}

}  // namespace
}  // namespace vab
