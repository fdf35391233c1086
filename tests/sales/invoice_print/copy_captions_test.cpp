// The copy counter and its captions: the caption table, the counter stopping at 9 and counted
// under the record lock by two workstations, the recording date stamped once, and the reset of
// the counter with its print-log row (read back by python3-dbf).
#include <sys/wait.h>
#include <unistd.h>

#include "invoice_print_fixture.h"
#include "platform/table/python_reader.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/invoice_print/print_switches.h"

namespace vab::testing {
namespace {

using namespace sales;

class CopyCaptionTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    copy_captions_detail::reset();
    print_switches_detail::reset();
    invoice("K7");
  }
  void TearDown() override {
    copy_captions_detail::reset();
    print_switches_detail::reset();
    InvoicePrintTest::TearDown();
  }
  void counter(double n) {
    table::WorkArea* h = standOn("K7");
    ASSERT_TRUE(h->rlock());
    h->fieldPut("SZLAPLD", Value::number(n));
    h->commit();
    h->unlockAll();
  }
  std::string caption(int type) {
    standOn("K7");
    return SZPLDSZOV(Value(type));
  }
  void clearMarkers() {
    for (const char* f : {"EREDETI.TXT", "SZLATPLD.TXT", "SZPESZOV.TXT", "SZLAOPLD.TXT", "CSZLAPLD.TXT"})
      std::filesystem::remove(data_ / f);
    rt::publics::release("SMPLSzov");
    copy_captions_detail::reset();
  }
  int pldPos() { return standOn("K7")->fieldPos("SZLAPLD"); }
};

TEST_F(CopyCaptionTest, TheCaptionTable) {
  struct Case {
    const char* name;
    std::vector<const char*> markers;  // "3" after SZLAOPLD.TXT is its content
    double counter;
    bool plSzov;
    const char* type2;
    const char* type3;
  } cases[] = {
      {"none", {}, 0, false, "1. példány", "1. példány"},
      {"counter 1", {}, 1, false, "2. példány", "2. példány"},
      {"SMPLSzov", {}, 0, true, "1. eredeti nyomtatás", "1. eredeti nyomtatás"},
      {"EREDETI", {"EREDETI.TXT"}, 0, false, "1. (eredeti) példány", "1. példány"},
      {"EREDETI counter 1", {"EREDETI.TXT"}, 1, false, "2. példány", "2. példány"},
      {"SZLATPLD", {"SZLATPLD.TXT"}, 0, false, "1. példány", "HITELES SZÁMLA MÁSOLAT"},
      {"original/copy", {"SZPESZOV.TXT"}, 0, false, "1. példány (eredeti)", "1. példány (másolati)"},
      {"of 3", {"SZLAOPLD.TXT"}, 0, false, "1/3. példány", "1/3. példány"},
      {"of 3 and EREDETI", {"SZLAOPLD.TXT", "EREDETI.TXT"}, 0, false, "1/3. példány", "1/3. példány"},
      {"counter 9: the tenth copy", {}, 9, false, "10. példány", "10. példány"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearMarkers();
    for (const char* m : c.markers) marker(m, std::string(m) == "SZLAOPLD.TXT" ? "3" : "");
    if (c.plSzov) rt::publics::set("SMPLSzov", Value(true));
    counter(c.counter);
    EXPECT_EQ(caption(2), c.type2);
    EXPECT_EQ(caption(3), c.type3);
    EXPECT_EQ(caption(1), "");
    EXPECT_EQ(caption(0), "");
  }
}

TEST_F(CopyCaptionTest, TheInstallationsOwnCopyText) {
  marker("CSZLAPLD.TXT", "");
  rt::PrivateScope scope;
  scope.declare("cSzlaPld", Value("Egyedi felirat"));
  for (int type : {0, 1, 2, 3}) EXPECT_EQ(caption(type), "Egyedi felirat") << type;
  rt::assignVar("cSzlaPld", Value("3"));
  EXPECT_EQ(caption(2), "3. példány");
  // Without the marker file the variable plays no part.
  std::filesystem::remove(data_ / "CSZLAPLD.TXT");
  EXPECT_EQ(caption(2), "1. példány");
}

TEST_F(CopyCaptionTest, AHeaderWithoutCounter) {
  // A header table of the layout without the counter field, current as the callers leave it.
  std::vector<table::FieldDef> fields;
  for (const auto& f : standOn("K7")->structure())
    if (f.name != "SZLAPLD") fields.push_back(f);
  const std::string path = (data_ / "NOCOUNT.DBF").string();
  table::createTable(path, fields);
  table::OpenSpec how{path, "SZALLNC", true, false, std::nullopt};
  const int area = table::workAreas().use(how);
  ASSERT_GT(area, 0);
  table::WorkArea* h = table::workAreas().area(area);
  ASSERT_TRUE(h->append());
  h->fieldPut("SZAMLSZAM", Value("L1"));
  h->commit();
  h->unlockAll();
  EXPECT_EQ(SZPLDSZOV(Value(3)), "HITELES SZÁMLA MÁSOLAT");
  EXPECT_EQ(SZPLDSZOV(Value(2)), ". példány");
  marker("SZPESZOV.TXT", "");
  copy_captions_detail::reset();
  EXPECT_EQ(SZPLDSZOV(Value(3)), ". példány (másolati)");
  // The reset finds no counter: the log is made, nothing else happens.
  rt::publics::set("nIllKulcs", Value(9));
  SZNYDOK();
  EXPECT_TRUE(std::filesystem::exists(data_ / "SZNYDOK.DBF"));
  EXPECT_TRUE(boxes.empty());
  table::workAreas().close(area);
}

TEST_F(CopyCaptionTest, TheCounterStopsAtNineAndTheRecordingDateIsStampedOnce) {
  const int pos = pldPos();
  ASSERT_GT(pos, 0);
  EXPECT_TRUE(headerField("K7", "ROGZDAT").asDate().empty());
  standOn("K7");
  NYOMPLDOK(Value(pos));
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 1);
  EXPECT_EQ(headerField("K7", "ROGZDAT").asDate(), rt::Date::fromYmd(2025, 3, 10));
  rt::clock::setFixedLocal(2025, 3, 12, 9);
  for (int i = 0; i < 10; ++i) {
    standOn("K7");
    NYOMPLDOK(Value(pos));
  }
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 9);
  EXPECT_EQ(headerField("K7", "ROGZDAT").asDate(), rt::Date::fromYmd(2025, 3, 10));
  // A first print of an invoice recorded earlier keeps its date.
  invoice("K8", {{"ROGZDAT", Value(rt::Date::fromYmd(2025, 1, 2))}});
  standOn("K8");
  NYOMPLDOK(Value(pos));
  EXPECT_EQ(headerField("K8", "SZLAPLD").numberOr(-1), 1);
  EXPECT_EQ(headerField("K8", "ROGZDAT").asDate(), rt::Date::fromYmd(2025, 1, 2));
}

TEST_F(CopyCaptionTest, TwoWorkstationsCountEveryPrint) {
  const int pos = pldPos();
  // The retry question of a lock held by the other station is answered yes, on both.
  stand("MESSAGEBOX", [](rt::Args) { return Value("I"); });
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    bool ok = true;
    try {
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("I"); });
      // A workstation of its own: its own opens of the tables, so the locks exclude the other.
      table::workAreas().closeAll();
      char c = 'r';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(go[0], &c, 1);
      for (int i = 0; i < 4; ++i) {
        standOn("K7");
        NYOMPLDOK(Value(pos));
      }
    } catch (...) {
      ok = false;
    }
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  for (int i = 0; i < 4; ++i) {
    standOn("K7");
    NYOMPLDOK(Value(pos));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 8);
}

TEST_F(CopyCaptionTest, ThePrintCountedWhileAnotherStationHoldsTheRecordReadsItAgain) {
  const int pos = pldPos();
  stand("MESSAGEBOX", [](rt::Args) { return Value("I"); });
  standOn("K7");  // this station has read the counter: 0
  const pid_t child = counterHeldElsewhere("K7", 5);
  ASSERT_GT(child, 0);
  // The other station counted meanwhile and still holds the record: this print waits for it and
  // counts on from what it wrote.
  NYOMPLDOK(Value(pos));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 6);
}

TEST_F(CopyCaptionTest, TheResetAsksForFullRightsAndIsLogged) {
  counter(3);
  table::WorkArea* h = standOn("K7");
  ASSERT_TRUE(h->rlock());
  h->fieldPut("ROGZDAT", Value(rt::Date::fromYmd(2025, 3, 1)));
  h->commit();
  h->unlockAll();
  rt::publics::set("nRogz", Value(12));

  // Without the unrestricted level: refused, nothing logged.
  rt::publics::set("nIllKulcs", Value(5));
  standOn("K7");
  SZNYDOK();
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 3);
  ASSERT_EQ(boxes.size(), 1u);

  // With it, "no" to the question changes nothing either.
  rt::publics::set("nIllKulcs", Value(9));
  std::string answer = "N";
  stand("RMESSAGEBOX", [&](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(answer); });
  standOn("K7");
  SZNYDOK();
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 3);

  answer = "I";
  standOn("K7");
  SZNYDOK();
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 0);
  // A row written with a mode only logs, its number marked.
  counter(2);
  standOn("K7");
  SZNYDOK(Value("X"));
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 2);

  // The log beside the header table, as another program reads it.
  const std::string out = (dir_ / "log.out").string();
  const int rc = table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
with open(sys.argv[2], 'w') as o:
    o.write(','.join(t.field_names) + '\n')
    for r in t:
        o.write('|'.join(str(v).strip() for v in r) + '\n')
)PY", {(data_ / "SZNYDOK.DBF").string(), out});
  ASSERT_EQ(rc, 0);
  std::ifstream in(out);
  std::string names, row1, row2, rest;
  std::getline(in, names);
  std::getline(in, row1);
  std::getline(in, row2);
  EXPECT_FALSE(std::getline(in, rest));
  EXPECT_EQ(names, "sznydat,sznyido,sznyszla,sznyszem,sznyrdat");
  EXPECT_EQ(row1, "2025-03-10|10:00|K7|12|2025-03-01");
  EXPECT_EQ(row2, "2025-03-10|10:00|S7|12|2025-03-01");
}

TEST_F(CopyCaptionTest, AReportedInvoiceKeepsItsCounter) {
  counter(2);
  rt::publics::set("nIllKulcs", Value(9));
  stand("ONLSZLADAT", [](rt::Args) { return Value(rt::Date::fromYmd(2018, 7, 1)); });
  stand("ONLSZLAVOLT", [](rt::Args) { return Value(true); });
  standOn("K7");
  SZNYDOK();
  EXPECT_EQ(boxes, std::vector<std::string>{"Bejelentett számla !"});
  EXPECT_EQ(headerField("K7", "SZLAPLD").numberOr(-1), 2);
  // The log is made, but holds no row.
  table::workAreas().closeAll();
  const int area = table::workAreas().use({(data_ / "SZNYDOK.DBF").string(), "SZNYDOK", true, true, std::nullopt});
  ASSERT_GT(area, 0);
  EXPECT_EQ(table::workAreas().area(area)->lastRec(), 0u);
  table::workAreas().close(area);
}

}  // namespace
}  // namespace vab::testing
