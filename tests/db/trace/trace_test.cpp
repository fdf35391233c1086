// The change trace: on only with its tables, suspended for the run, entries written with their
// kind and item rows, the first filling of a record or a document's first line counted as
// created, the value windows, the deletion checksum, the user names of the lists.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "db/data_dir_fixture.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "db/trace/trace.h"
#include "db/trace/trace_lists.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;


class TraceTest : public testing::DataDirTest {
 protected:
  TraceTest() : DataDirTest("trace", "I", [](int) {}) {}
  void resetState() override { trace_detail::reset(); }
  void SetUp() override {
    DataDirTest::SetUp();
    rt::clock::setFixedLocal(2024, 5, 6, 10, 30, 15);
    // Stands in for the form engine's rule: the deletion form, as long as the checksum.
    rt::registerFunction("R_CHKSUMDEL", [](rt::Args a) { std::string s = a[1].stringOr(""); return Value(std::string(s.rbegin(), s.rend())); }, 1, 1);
  }
  void TearDown() override {
    rt::unregisterFunction("R_CHKSUMDEL");
    rt::clock::setFixed(std::nullopt);
    DataDirTest::TearDown();
  }
  void makeTraceTables() {
    table::createTable(root_ + "/TRANZF.DBF", {{"TRAZON", 'N', 10, 0}, {"TRFILE", 'C', 8, 0}, {"TRREKORD", 'N', 8, 0},
                                               {"TRKULCS", 'C', 20, 0}, {"TRJELL", 'C', 1, 0}, {"TRSZEMELY", 'N', 4, 0},
                                               {"TRDATUM", 'D', 8, 0}, {"TRIDO", 'C', 5, 0}});
    table::createTable(root_ + "/TRANZT.DBF", {{"TRTAZON", 'N', 10, 0}, {"TRTMEZO", 'N', 3, 0}, {"TRTREGI", 'C', 15, 0},
                                               {"TRTUJ", 'C', 15, 0}, {"TRTFILE", 'C', 8, 0}});
  }
  // The traced table, current and on its record 1.
  void openTraced() {
    table::createTable(root_ + "/PARTNER.DBF", {{"PKOD", 'C', 6, 0}, {"PNEV", 'C', 30, 0}, {"RCHKSUM", 'C', 6, 0}});
    table::workAreas().use(testing::openSpec(root_ + "/PARTNER.DBF"));
    table::WorkArea& p = table::workAreas().need("test");
    p.append();
    p.fieldPut(1, Value("P1"));
    p.fieldPut(3, Value("123456"));
    p.commit();
  }
  // The rows of a table: the fields' texts joined by "|" (numbers as whole numbers).
  std::vector<std::string> rows(const std::string& file) {
    std::vector<std::string> out;
    const int back = table::workAreas().current();
    table::workAreas().select(0);
    table::workAreas().use(testing::openSpec(root_ + "/" + file, "R_" + file.substr(0, 6)));
    table::WorkArea& w = table::workAreas().need("test");
    for (w.goTop(); !w.eof(); w.skip(1)) {
      std::string r;
      for (int i = 1; i <= w.fieldCount(); ++i) {
        Value v = w.fieldGet(i);
        if (v.isNumeric()) r += std::to_string(static_cast<long long>(v.asNumber()));
        else if (v.isString()) r += std::string(rt::rtrim(v.asString()));
        else if (v.isDate()) r += "d";
        r += i < w.fieldCount() ? "|" : "";
      }
      out.push_back(r);
    }
    table::workAreas().close(w.number());
    table::workAreas().select(back);
    return out;
  }
  static Value change(int field, Value o, Value n) { return Value::array({Value(field), o, n}); }
};

TEST_F(TraceTest, OnlyWithItsTablesAndNotWhileSuspended) {
  EXPECT_FALSE(TRACEKELL());
  EXPECT_FALSE(rt::publics::exists("tranzf"));
  makeTraceTables();
  EXPECT_FALSE(TRACEKELL());  // decided once per run
  trace_detail::reset();
  EXPECT_TRUE(TRACEKELL());
  ASSERT_TRUE(rt::publics::exists("tranzf"));
  EXPECT_EQ(TableDesc(rt::publics::get("tranzf")).indexCount(), 3);
  EXPECT_EQ(rt::publics::get("TRTFoSpec").asArray()->size(), 12u);
  EXPECT_EQ(rt::publics::get("TRFoSpec").asArray()->size(), 8u);
  TRACEKAPCSOL(Value(true));
  EXPECT_FALSE(TRACEKELL());
  TRACEKAPCSOL(Value(false));
  EXPECT_TRUE(TRACEKELL());
}

TEST_F(TraceTest, ValueWindows) {
  const std::string old20 = "ABCDEFGHIJKLMNOPQRST", new20 = "ABCDEFGHIJKLMNOPQRSX";
  EXPECT_EQ(traceWindows(old20, new20), (std::pair<std::string, std::string>{old20.substr(5), new20.substr(5)}));
  const std::string old30 = "123456789012345678901234567890", new30 = "12X456789012345678901234567890";
  EXPECT_EQ(traceWindows(old30, new30), (std::pair<std::string, std::string>{old30.substr(2, 15), new30.substr(2, 15)}));
  EXPECT_EQ(traceWindows(old30, old30).first, old30.substr(15));
  EXPECT_EQ(traceWindows("rövid", "hosszabb szöveg itt"), (std::pair<std::string, std::string>{"rövid", "hosszabb szöveg"}));
  EXPECT_EQ(traceWindows("árvíztűrő tükörfúrógép", "árvíztűrő tükörfúrógéP").first, "rő tükörfúrógép");
}

TEST_F(TraceTest, EntriesWithTheirKindItemsAndChecksum) {
  makeTraceTables();
  ASSERT_TRUE(TRACEKELL());
  rt::publics::set("nRogz", Value(7));
  openTraced();
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value("  P1")}), Value(1));
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value("P1"), change(2, Value(""), Value("Kovács Kft.")),
                       Value::array({Value(3), Value(10), Value(12), Value("PTETEL")})}),
         Value(2));
  // The traced table is current again and on its record.
  EXPECT_EQ(table::workAreas().need("test").alias(), "PARTNER");
  EXPECT_EQ(table::workAreas().need("test").recNo(), 1u);
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value(std::string(25, 'K'))}), Value("T"));
  GTRACE(Value(), Value("M"));
  GTRACE(Value::array(), Value("M"));
  EXPECT_EQ(rows("TRANZF.DBF"), (std::vector<std::string>{"1|PARTNER|1|P1|F|7|d|10:30", "2|PARTNER|1|P1|M|7|d|10:30",
                                                         "3|PARTNER|1|" + std::string(20, 'K') + "|T|7|d|10:30"}));
  EXPECT_EQ(rows("TRANZT.DBF"),
            (std::vector<std::string>{"2|2||Kovács Kft.|", "2|3|        10|        12|PTETEL"}));
  EXPECT_EQ(table::workAreas().need("test").fieldGet(3).stringOr(""), "654321");
}

TEST_F(TraceTest, FirstFillingCountsAsCreated) {
  makeTraceTables();
  ASSERT_TRUE(TRACEKELL());
  auto line = [&](const char* id, int changes) {
    std::vector<Value> e{Value("SZLATET"), Value(1), Value(id)};
    for (int i = 0; i < changes; ++i) e.push_back(change(i + 2, i == 0 ? Value(0) : Value(""), Value("x")));
    return Value::array(std::move(e));
  };
  EXPECT_TRUE(ELSOTET(line("2024001/1", 3)));
  EXPECT_FALSE(ELSOTET(line("2024001/2", 3)));
  EXPECT_FALSE(ELSOTET(line("2024001/1", 2)));
  openTraced();
  GTRACE(line("2024001/1", 3), Value(2));
  GTRACE(line("2024001/2", 3), Value(2));
  const auto heads = rows("TRANZF.DBF");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_NE(heads[0].find("|F|"), std::string::npos);
  EXPECT_NE(heads[1].find("|M|"), std::string::npos);
  EXPECT_EQ(rows("TRANZT.DBF").size(), 3u);  // the second line's items only
}

TEST_F(TraceTest, EntryOfASavedForm) {
  openTraced();
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array({Value("P1"), Value("Régi név"), Value("")}));
  struct State : rt::Object {
    Value original;
    std::string className() const override { return "GETDATA"; }
    Value getMember(std::string_view n) override { return rt::upperName(n) == "AGETORIGINAL" ? original : Value(); }
  };
  auto state = std::make_shared<State>();
  state->original = Value::array({Value("P1"), Value("Régi név"), Value("")});
  const Value form{rt::ObjectPtr(state)};
  const Value specs = Value::array({Value::array({Value(1)}), Value::array({Value(2)}), Value::array({Value(3)})});
  Value mode(2);
  EXPECT_TRUE(GTRACEKEPZ(form, specs, mode).isNil());  // nothing changed
  aGet.asArray()->at(2) = Value("Új név");
  Value e = GTRACEKEPZ(form, specs, mode);
  ASSERT_TRUE(e.isArray());
  ASSERT_EQ(e.asArray()->size(), 4u);
  EXPECT_EQ(e.asArray()->at(3).stringOr(""), "P1");
  EXPECT_EQ(e.asArray()->at(4).asArray()->at(3).stringOr(""), "Új név");
  EXPECT_EQ(mode.numberOr(0), 2);
  // Old values all empty and nothing after the first field: a record filled for the first time.
  state->original = Value::array({Value(""), Value(""), Value("")});
  aGet.asArray()->at(2) = Value("");
  e = GTRACEKEPZ(form, specs, mode);
  ASSERT_TRUE(e.isArray());
  EXPECT_EQ(e.asArray()->size(), 3u);
  EXPECT_EQ(mode.numberOr(0), 1);
}

TEST_F(TraceTest, ARefusedIdentifierWritesNoEntryAndTheLogNamesTheChange) {
  makeTraceTables();
  ASSERT_TRUE(TRACEKELL());
  // The trace counter in ALLOMANY, its row held by another workstation; the user gives up.
  table::createTable(root_ + "/ALLOMANY.DBF", {{"ALLNEV", 'C', 8, 0}, {"ALLSORSZ", 'N', 10, 0}, {"ALLEV", 'N', 4, 0}});
  rt::publics::set("allomany", makeDescriptor({"ALLOMANY", "Counters", false, {}}, {}, {}, {testing::ix("ALL_NEV", "ALLNEV")}));
  counters_detail::resetForTests();
  const Value allomany = rt::publics::get("allomany");
  ASSERT_TRUE(DBSELECT(allomany));
  ASSERT_TRUE(DB_IO(allomany, DBIO_APPEND));
  table::workAreas().need("test").fieldPut(1, Value("TRANZFV"));
  table::workAreas().need("test").fieldPut(2, Value(7));
  DB_IO(allomany, DBIO_COMMIT);
  DB_IO(allomany, DBIO_CLOSE);
  rt::Task other("station2");
  {
    rt::TaskScope in(other);
    table::workAreas().use(testing::openSpec(root_ + "/ALLOMANY.DBF", "HOLDER"));
    table::workAreas().need("test").goTo(1);
    ASSERT_TRUE(table::workAreas().need("test").rlock());
  }
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
  std::vector<std::string> logged;
  rt::registerFunction("ERRORLOG", [&](rt::Args a) {
    rt::ErrorInfo* e = rt::errorFromValue(a[1]);
    logged.push_back(e ? e->description : "?");
    EXPECT_TRUE(a[3].logicalOr(false));  // the tables stay open
    return Value();
  }, 1, 3);
  openTraced();
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value("P1"), change(2, Value("a"), Value("b"))}), Value("M"));
  rt::unregisterFunction("ERRORLOG");
  EXPECT_EQ(rows("TRANZF.DBF"), std::vector<std::string>{});
  EXPECT_EQ(rows("TRANZT.DBF"), std::vector<std::string>{});
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("PARTNER"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find("P1"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find("field 2"), std::string::npos) << logged[0];
  // The traced table is current again and on its record.
  EXPECT_EQ(table::workAreas().need("test").alias(), "PARTNER");
  EXPECT_EQ(table::workAreas().need("test").recNo(), 1u);
  {
    rt::TaskScope in(other);
    table::workAreas().closeAll();
  }
  counters_detail::resetForTests();
}

TEST_F(TraceTest, UserNamesOfTheLists) {
  table::createTable(root_ + "/ILLETEK.DBF", {{"FKOD", 'N', 3, 0}, {"FNEV", 'C', 12, 0}});
  {
    table::workAreas().use(testing::openSpec(root_ + "/ILLETEK.DBF"));
    table::WorkArea& w = table::workAreas().need("test");
    for (auto [code, name] : {std::pair{3, "Anna"}, std::pair{7, "Béla"}}) {
      w.append();
      w.fieldPut(1, Value(code));
      w.fieldPut(2, Value(name));
    }
    w.commit();
    table::workAreas().close(w.number());
  }
  rt::publics::set("illetek", makeDescriptor({"ILLETEK", "Jogok", false, {}}, {}, {}, {testing::ix("ILL_KOD", "FKOD")}));
  EXPECT_EQ(TRFELHNEV(Value(7)).stringOr(""), "Béla        ");
  EXPECT_EQ(TRFELHNEV(Value(5)).stringOr("?"), std::string(12, ' '));
  EXPECT_EQ(TRFELHNEV(Value(99)).stringOr("?"), std::string(12, ' '));
  EXPECT_EQ(TRFELHNEV(Value("kovacs")).stringOr(""), "kovacs");
}

// Two function threads on one OS thread: the first waits for the user table (another station
// has it alone), its wait lets the second run, and the second asks for a name too. Holding a
// lock across the wait would freeze both (and the whole program): the run happens in a child
// process whose alarm turns such a freeze into a failure instead of a hang.
TEST_F(TraceTest, TwoFunctionThreadsAskForANameWhileTheUserTableIsHeld) {
  table::createTable(root_ + "/ILLETEK.DBF", {{"FKOD", 'N', 3, 0}, {"FNEV", 'C', 12, 0}});
  {
    table::workAreas().use(testing::openSpec(root_ + "/ILLETEK.DBF"));
    table::WorkArea& w = table::workAreas().need("test");
    w.append();
    w.fieldPut(1, Value(7));
    w.fieldPut(2, Value("Béla"));
    w.commit();
    table::workAreas().close(w.number());
  }
  rt::publics::set("illetek", makeDescriptor({"ILLETEK", "Jogok", false, {}}, {}, {}, {testing::ix("ILL_KOD", "FKOD")}));
  ASSERT_TRUE(DBSELECT(rt::publics::get("illetek")));  // its index
  DB_IO(rt::publics::get("illetek"), DBIO_CLOSE);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(60);
    rt::Task station2("station2"), second("thread2");
    {
      rt::TaskScope in(station2);
      table::OpenSpec alone = testing::openSpec(root_ + "/ILLETEK.DBF", "HOLDER");
      alone.shared = false;
      if (table::workAreas().use(alone) == 0) ::_exit(2);
    }
    int waits = 0;
    std::string secondGot;
    access_detail::setRetryWait([&](int) {
      if (++waits == 1) {
        // The first thread's wait: the second function thread runs now.
        rt::TaskScope in(second);
        rt::setTaskDataDir(root_);
        secondGot = TRFELHNEV(Value(7)).stringOr("");
        table::workAreas().closeAll();
      } else if (waits == 2) {
        rt::TaskScope in(station2);  // the other station lets the table go
        table::workAreas().closeAll();
      }
    });
    const std::string firstGot = TRFELHNEV(Value(7)).stringOr("");
    table::workAreas().closeAll();
    ::_exit(firstGot == "Béla        " && secondGot == firstGot && waits >= 2 ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(st)) << "froze: signal " << WTERMSIG(st);
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace
}  // namespace vab

// ---- the lists -------------------------------------------------------------------------------

namespace vab {
namespace {

// A browse state as the table browse keeps it: the members the lists read.
struct BrowseData : rt::Object {
  Value aDataBase, bKeyBlock, cWBFileNev, oBrowse;
  std::string className() const override { return "BROWSEDATA"; }
  Value getMember(std::string_view n) override {
    const std::string u = rt::upperName(n);
    if (u == "ADATABASE") return aDataBase;
    if (u == "BKEYBLOCK") return bKeyBlock;
    if (u == "CWBFILENEV") return cWBFileNev;
    if (u == "OBROWSE") return oBrowse;
    return Value();
  }
  void setMember(std::string_view n, const Value& v) override {
    const std::string u = rt::upperName(n);
    if (u == "BKEYBLOCK") bKeyBlock = v;
  }
};

class TraceListTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    makeTraceTables();
    ASSERT_TRUE(TRACEKELL());
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      heading = a[3];
      top = a[10];
      bottom = a[11];
      return Value();
    }, 0, 17);
    rt::registerFunction("SETLIMITED", [this](rt::Args a) {
      limited = a[1];
      return Value();
    }, 0, 1);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      message = a[3].stringOr("");
      return Value("O");
    }, 0, 8);
  }
  void TearDown() override {
    for (const char* f : {"KODBROWSE", "SETLIMITED", "RMESSAGEBOX"}) rt::unregisterFunction(f);
    TraceTest::TearDown();
  }
  // The TRKULCS of each record of an array of TRANZF record numbers.
  std::vector<std::string> keysOf(const Value& recnos) {
    std::vector<std::string> out;
    const int back = table::workAreas().current();
    table::workAreas().select(0);
    table::workAreas().use(testing::openSpec(root_ + "/TRANZF.DBF", "KEYS"));
    table::WorkArea& w = table::workAreas().need("test");
    for (const Value& r : recnos.asArray()->items) {
      w.goTo(static_cast<uint32_t>(r.asNumber()));
      out.emplace_back(rt::rtrim(w.fieldGet(4).stringOr("")));
    }
    table::workAreas().close(w.number());
    table::workAreas().select(back);
    return out;
  }
  std::string title() const { return heading.asArray()->at(1).stringOr(""); }
  int browses = 0;
  Value heading, top, bottom, limited;
  std::string message;
};

TEST_F(TraceListTest, FieldNameColumn) {
  rt::publics::set("partner", makeDescriptor({"PARTNER", "Partnerek", false, {}},
                                             Value::array({Value("Partnerkód"), Value("Partner teljes megnevezése"), Value("Ch")})));
  openTraced();
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value("P1"), change(1, Value("a"), Value("b")), change(2, Value("a"), Value("b")),
                       change(9, Value("a"), Value("b")), Value::array({Value(1), Value("a"), Value("b"), Value("NINCS")}),
                       Value::array({Value(1), Value("a"), Value("b"), Value("1+1")})}),
         Value("M"));
  table::workAreas().use(testing::openSpec(root_ + "/TRANZT.DBF", "T"));
  table::WorkArea& t = table::workAreas().need("test");
  std::vector<std::string> names;
  for (t.goTop(); !t.eof(); t.skip(1)) names.push_back(TRFMEZONEV());
  EXPECT_EQ(names, (std::vector<std::string>{"Partnerkód     ", "Partner teljes ", std::string(15, ' '), std::string(15, ' '),
                                             std::string(15, ' ')}));
}

TEST_F(TraceListTest, ItemsOfOneEntry) {
  openTraced();
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value("P1"), change(2, Value("a"), Value("b"))}), Value("M"));
  TRTLIST(Value(1));
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(title(), "1 bejegyzései tételesen");
  EXPECT_EQ(TableDesc(rt::publics::get("tranzt")).title(), "Módosított adatok");
  TRTLIST(Value(123));  // no item rows: nothing opens, nothing is said
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(message, "");
}

TEST_F(TraceListTest, ItemsOfOneEntryUnderATextIdentifier) {
  // TRAZON and TRTAZON as text: the view of entry 1 ends where entry 10's rows begin.
  table::createTable(root_ + "/TRANZF.DBF", {{"TRAZON", 'C', 10, 0}, {"TRFILE", 'C', 8, 0}, {"TRREKORD", 'N', 8, 0},
                                             {"TRKULCS", 'C', 20, 0}, {"TRJELL", 'C', 1, 0}, {"TRSZEMELY", 'N', 4, 0},
                                             {"TRDATUM", 'D', 8, 0}, {"TRIDO", 'C', 5, 0}});
  table::createTable(root_ + "/TRANZT.DBF", {{"TRTAZON", 'C', 10, 0}, {"TRTMEZO", 'N', 3, 0}, {"TRTREGI", 'C', 15, 0},
                                             {"TRTUJ", 'C', 15, 0}, {"TRTFILE", 'C', 8, 0}});
  openTraced();
  for (int i = 1; i <= 10; ++i)
    GTRACE(Value::array({Value("PARTNER"), Value(1), Value("P1"), change(2, Value("a"), Value("b")), change(3, Value("c"), Value("d"))}),
           Value("M"));
  TRTLIST(Value("1         "));
  ASSERT_EQ(browses, 1);
  ASSERT_TRUE(top.isBlock() && bottom.isBlock());
  table::workAreas().select(table::workAreas().areaOf("TRANZT"));
  table::WorkArea& t = table::workAreas().need("test");
  std::vector<std::string> seen;
  for (t.setOrder(1), t.goTop(); !t.eof(); t.skip(1)) {
    const bool in = !rt::evalBlock(top).asLogical() && !rt::evalBlock(bottom).asLogical();
    seen.push_back(std::string(rt::rtrim(t.fieldGet(1).asString())) + (in ? "+" : "-"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1+", "1+", "10-", "10-", "2-", "2-", "3-", "3-", "4-", "4-", "5-", "5-", "6-",
                                            "6-", "7-", "7-", "8-", "8-", "9-", "9-"}));
}

TEST_F(TraceListTest, TraceOfTheRecordUnderTheCursor) {
  openTraced();
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value("P1")}), Value(1));
  GTRACE(Value::array({Value("PARTNER"), Value(2), Value("P2")}), Value(1));
  GTRACE(Value::array({Value("PARTNER"), Value(1), Value("P1"), change(2, Value("a"), Value("b"))}), Value(2));
  auto data = std::make_shared<BrowseData>();
  data->aDataBase = makeDescriptor({"PARTNER", "Partnerek", false, {}});
  TRLIST1(Value(rt::ObjectPtr(data)));
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(title(), "Partnerek P1 bejegyzése");
  EXPECT_EQ(TableDesc(rt::publics::get("tranzf")).title(), "Módosítások");
  ASSERT_TRUE(top.isBlock() && bottom.isBlock());
  EXPECT_EQ(table::workAreas().need("test").alias(), "PARTNER");

  // A document header: its own entries first, then its lines', not another document's.
  table::createTable(root_ + "/SZLAFEJ.DBF", {{"SZAMLSZM", 'C', 10, 0}});
  table::workAreas().use(testing::openSpec(root_ + "/SZLAFEJ.DBF"));
  table::WorkArea& h = table::workAreas().need("test");
  h.append();
  h.fieldPut(1, Value("2024001"));
  GTRACE(Value::array({Value("SZLATET"), Value(1), Value("2024001/2")}), Value(1));
  GTRACE(Value::array({Value("SZLATET"), Value(2), Value("20240011/1")}), Value(1));
  GTRACE(Value::array({Value("SZLAFEJ"), Value(1), Value("2024001")}), Value(1));
  GTRACE(Value::array({Value("SZLATET"), Value(3), Value("2024001/1")}), Value(1));
  data->aDataBase = makeDescriptor({"SZLAFEJ", "Számlák", false, {}});
  TRLIST1(Value(rt::ObjectPtr(data)));
  ASSERT_EQ(browses, 2);
  ASSERT_TRUE(heading.asArray()->at(4).isBlock());
  rt::evalBlock(heading.asArray()->at(4));
  EXPECT_EQ(keysOf(limited), (std::vector<std::string>{"2024001", "2024001/1", "2024001/2"}));

  // No entry at all.
  h.append();
  h.fieldPut(1, Value("2024009"));
  ASSERT_EQ(table::workAreas().need("test").alias(), "SZLAFEJ");
  EXPECT_EQ(table::workAreas().need("test").fieldGet(1).stringOr(""), "2024009   ");
  TRLIST1(Value(rt::ObjectPtr(data)));
  EXPECT_EQ(browses, 2);
  EXPECT_EQ(message, "Nincs bejegyzés");
}

TEST_F(TraceListTest, SelectionHelpers) {
  for (const char* ok : {"", " ", "M", "T"}) EXPECT_TRUE(kindAccepted(ok)) << ok;
  for (const char* bad : {"F", "MT", "x"}) EXPECT_FALSE(kindAccepted(bad)) << bad;
  const std::string a = traceWorkTableName(), b = traceWorkTableName();
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(a.substr(0, 6), "103015");
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

// A browse object that records the moves made on it.
struct FakeBrowse : rt::Object {
  std::vector<std::string> calls;
  std::string className() const override { return "XbpBrowse"; }
  Value callMethod(std::string_view n, rt::Args) override {
    calls.emplace_back(n);
    return Value();
  }
};

TEST_F(TraceListTest, StepsQueuedOnTheListThatStaysOpen) {
  auto outer = std::make_shared<FakeBrowse>(), current = std::make_shared<FakeBrowse>();
  auto callerData = std::make_shared<BrowseData>();
  callerData->oBrowse = Value(rt::ObjectPtr(outer));
  auto currentData = std::make_shared<BrowseData>();
  currentData->oBrowse = Value(rt::ObjectPtr(current));
  std::vector<std::pair<int, rt::Object*>> posted;
  rt::registerFunction("POSTAPPEVENT", [&](rt::Args a) {
    posted.emplace_back(static_cast<int>(a[2].numberOr(0)), a[4].isObject() ? a[4].asObject().get() : nullptr);
    return Value(true);
  }, 0, 4);
  rt::registerFunction("GETKBROWS", [&](rt::Args) { return Value(rt::ObjectPtr(current)); }, 0, 0);
  rt::registerFunction("GETKBROWSDATA", [&](rt::Args) { return Value(rt::ObjectPtr(currentData)); }, 0, 0);

  // Ctrl+Down in the per-record list: it closes, the document list moves down and gets Alt+T.
  TRLIST1MOVE(Value(rt::ObjectPtr(callerData)), 65576);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], (std::pair<int, rt::Object*>{27, current.get()}));
  ASSERT_TRUE(callerData->bKeyBlock.isArray());
  for (const Value& step : callerData->bKeyBlock.asArray()->items) rt::evalBlock(step);
  EXPECT_EQ(outer->calls, (std::vector<std::string>{"down", "forceStable"}));
  EXPECT_EQ(posted.back(), (std::pair<int, rt::Object*>{327764, outer.get()}));

  // Ctrl+Up in the all-entries view: two lists close, and the next list opens its own F4 view.
  posted.clear();
  outer->calls.clear();
  auto docData = std::make_shared<BrowseData>();
  docData->oBrowse = Value(rt::ObjectPtr(outer));
  Value spec;
  TRMOVEF4(Value(rt::ObjectPtr(callerData)), 65574, Value(rt::ObjectPtr(docData)), &spec);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1], (std::pair<int, rt::Object*>{27, outer.get()}));
  for (const Value& step : docData->bKeyBlock.asArray()->items) rt::evalBlock(step);
  EXPECT_EQ(outer->calls.front(), "up");
  ASSERT_TRUE(spec.isBlock());
  rt::evalBlock(spec);  // run by the list that opens next
  ASSERT_TRUE(currentData->bKeyBlock.isBlock());
  rt::evalBlock(currentData->bKeyBlock);
  EXPECT_EQ(posted.back(), (std::pair<int, rt::Object*>{65651, current.get()}));
  for (const char* f : {"POSTAPPEVENT", "GETKBROWS", "GETKBROWSDATA"}) rt::unregisterFunction(f);
}

// Without the trace tables the three trace lists open nothing and say that the installation does
// not keep the trace.
TEST_F(TraceTest, TheListsSayWhenTheInstallationKeepsNoTrace) {
  std::vector<std::string> boxes;
  bool listed = false;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value("O");
  }, 0, 8);
  for (const char* f : {"GENLEV", "KODBROWSE"})
    rt::registerFunction(f, [&](rt::Args) {
      listed = true;
      return Value();
    }, 0, 17);
  TRFEJLEV();
  TRTETLEV();
  TRANZDISP();
  EXPECT_FALSE(listed);
  EXPECT_EQ(boxes, std::vector<std::string>(3, "Az adatmódosítások nyilvántartása (TRANZF, TRANZT)|ebben a telepítésben nincs."));
}

}  // namespace
}  // namespace vab
