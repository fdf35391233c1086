// The kind of an invoice from its note, its branch marker and short codes, and the state printing
// raises an invoice to, beside another station.
#include <sys/wait.h>

#include <filesystem>

#include "finance/tables/finmoney_fixture.h"
#include "other_workstation.h"
#include "platform/rt/macro.h"
#include "station_process.h"

namespace vab::testing {
namespace {

class FinMoneyKindTest : public FinMoneyTest {
 protected:
  // The state (field 13) of the invoice as a fresh open of the file reads it.
  int storedState(const char* number) {
    table::OpenSpec spec;
    spec.file = (data_ / "SZLAFEJ.DBF").string();
    spec.alias = "PROBE";
    table::WorkAreas& a = table::workAreas();
    const int before = a.currentArea() ? a.currentArea()->number() : 0;
    EXPECT_TRUE(a.use(spec));
    table::WorkArea* p = a.currentArea();
    int state = -1;
    for (p->goTop(); !p->eof(); p->skip(1))
      if (rt::rtrim(p->fieldGet(1).stringOr("")) == number) state = static_cast<int>(p->fieldGet(13).numberOr(-1));
    a.close(p->number());
    if (before > 0) a.select(before);
    return state;
  }
};

TEST_F(FinMoneyKindTest, TheNoteTellsTheKindAndTheFlagsTheRest) {
  struct Case {
    const char* note;
    const char* cheque;
    const char* reference;
    bool funkcio;
    int kind;
    bool special, second;
  } cases[] = {
      {"H:2024000123", "", "", false, 1, true, false},
      {"xH:2024000123", "", "", false, 1, true, false},
      {"  H:2024000123", "", "", false, 0, false, false},
      {"Helyesbítő számla", "", "", false, 1, true, false},
      {"helyesBÍTŐ", "", "", false, 1, true, false},
      {"_", "", "", false, 1, true, false},
      {"h:2024000123", "", "", false, 0, false, false},
      {"S:2024000077", "", "", false, 2, true, false},
      {"Sztornó számla", "", "", false, 2, true, false},
      {"storno", "", "", false, 2, true, false},
      {"H:2024000123 S:2024000077", "", "", false, 1, true, false},
      {"", ".", "", false, 0, true, true},
      {"S:2024000077", ".", "", false, 2, true, false},
      {"", "  ", "", false, 0, false, false},
      {"", "", "Jóváírás 2024000123", false, 0, false, false},
      {"", "", "Jóváírás 2024000123", true, 0, true, true},
      {"H:1", "", "Jóváírás 2024000123", true, 1, true, true},
  };
  for (const Case& c : cases) {
    rt::unregisterFunction("FUNKCIO");
    if (c.funkcio) rt::registerFunction("FUNKCIO", [](rt::Args) { return Value(true); }, 0, 0, true);
    invoice("K1", {{"SZMEGJ", Value(c.note)}, {"CSEKK", Value(c.cheque)}, {"VRENDSZAM", Value(c.reference)}});
    bool special = !c.special, second = !c.second;
    EXPECT_EQ(finance::SPECSZLA(&special, &second), c.kind) << c.note << "/" << c.cheque << "/" << c.reference;
    EXPECT_EQ(special, c.special) << c.note << "/" << c.cheque << "/" << c.reference;
    EXPECT_EQ(second, c.second) << c.note << "/" << c.cheque << "/" << c.reference;
    // As the print layouts call it: by reference.
    rt::publics::set("lSpec", Value(!c.special));
    EXPECT_EQ(rt::macroEval("SPECSZLA(@lSpec)").numberOr(-1), c.kind);
    EXPECT_EQ(rt::publics::get("lSpec").logicalOr(!c.special), c.special);
  }
  // A table without a note gives 0 and both flags false.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  bool special = true, second = true;
  EXPECT_EQ(finance::SPECSZLA(&special, &second), 0);
  EXPECT_FALSE(special);
  EXPECT_FALSE(second);
}

TEST_F(FinMoneyKindTest, BranchMarkersAndShortCodes) {
  invoice("12345", {{"SZFUZLAG", Value("7")}});
  EXPECT_EQ(finance::SZKIREND(Value("12345     ")), "7");
  EXPECT_EQ(finance::SZKIREND(Value("202430001")), "3");
  EXPECT_EQ(finance::SZKIREND(Value("  202430001")), "3");
  EXPECT_EQ(finance::SZKIREND(Value("123")), " ");
  EXPECT_EQ(finance::SZSZKIREND(Value("  202430001")), "2");
  EXPECT_EQ(finance::SZSZKIREND(Value("202430001")), "3");
  EXPECT_EQ(rt::macroEval("SZKIREND(FieldGet(1))").stringOr("?"), "7");
  // Without the branch field a five-character number has no marker: a blank.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
  EXPECT_EQ(finance::SZKIREND(Value("12345")), " ");
  for (auto [mode, shortForm] : {std::pair{"ATUTALÁS", "AT "}, {"ÁTUTALÁS", "ÁT "}, {"KP", "KP"}, {"K", "K"}, {"", ""}})
    EXPECT_EQ(finance::SLEFT(Value(mode)), shortForm) << mode;
  EXPECT_EQ(rt::macroEval("KSZLKESZ()").numberOr(0), 2);
}

TEST_F(FinMoneyKindTest, PrintingRaisesTheStateAndNeverLowersIt) {
  invoice("P0", {{"LKESZ", Value(0)}});
  finance::KSZLKESZALL(2);
  EXPECT_EQ(storedState("P0"), 2);
  EXPECT_TRUE(table::workAreas().currentArea()->lockList().empty());
  invoice("P6", {{"LKESZ", Value(6)}});
  finance::KSZLKESZALL(2);
  EXPECT_EQ(storedState("P6"), 6);
  // A delivery note through a call text.
  add("szallfej", {{"SZAMLSZAM", Value("D1")}, {"LKESZ", Value(0)}});
  rt::macroEval("KSZLKESZALL(1)");
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet(13).numberOr(-1), 1);
}

// The other station's own open of the invoice headers, with every index of the table kept up
// to date as a station's writes keep them (a write beside a stale index would corrupt it).
bool openAsAnotherStation(const std::string& file, const std::string& dir) {
  rt::setTaskDataDir(dir);
  table::OpenSpec spec;
  spec.file = file;
  if (!table::workAreas().use(spec)) return false;
  const TableDesc d(rt::publics::get("szlafej"));
  for (int k = 1; k <= d.indexCount(); ++k) {
    const std::string path = dir + "/" + rt::upper(std::string(rt::alltrim(d.index(k).name))) + ".NTX";
    if (std::filesystem::exists(path)) table::workAreas().currentArea()->addIndexFile(path);
  }
  return true;
}

TEST_F(FinMoneyKindTest, AStateAnotherStationRaisedMeanwhileStays) {
  invoice("P1", {{"LKESZ", Value(0)}});
  table::WorkArea* w = table::workAreas().currentArea();
  const uint32_t rec = w->recNo();
  ASSERT_EQ(w->fieldGet(13).numberOr(-1), 0);  // this station read it in state 0
  const std::string file = (data_ / "SZLAFEJ.DBF").string();
  const std::string dir = data_.string();
  // The other station prints it in state 6 while this one still holds the old record.
  const pid_t other = elsewhere([file, dir, rec] {
    if (!openAsAnotherStation(file, dir)) return 1;
    table::workAreas().currentArea()->goTo(rec);
    finance::KSZLKESZALL(6);
    return 0;
  });
  ASSERT_EQ(reap(other), 0);
  finance::KSZLKESZALL(2);
  EXPECT_EQ(storedState("P1"), 6);
  // Both stations raising at once: whichever order, the higher state is what stays.
  for (int round = 0; round < 5; ++round) {
    invoice("P2", {{"LKESZ", Value(0)}});
    const uint32_t r = table::workAreas().currentArea()->recNo();
    const pid_t high = elsewhere([file, dir, r] {
      if (!openAsAnotherStation(file, dir)) return 1;
      table::workAreas().currentArea()->goTo(r);
      finance::KSZLKESZALL(6);
      return 0;
    });
    finance::KSZLKESZALL(2);
    ASSERT_EQ(reap(high), 0);
    EXPECT_EQ(storedState("P2"), 6) << round;
  }
}

TEST_F(FinMoneyKindTest, ARecordHeldElsewhereLeavesTheStateAndALogLine) {
  invoice("P3", {{"LKESZ", Value(0)}});
  const uint32_t rec = table::workAreas().currentArea()->recNo();
  OtherWorkstation holder(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::Record, rec);
  ASSERT_TRUE(holder.took());
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
  finance::KSZLKESZALL(2);
  holder.release();
  EXPECT_EQ(storedState("P3"), 0);
}

}  // namespace
}  // namespace vab::testing
