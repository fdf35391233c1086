// A head-office station switched off at any write of the sections that write in loops of their
// own (voucher items, invoice-voucher links, lots and their use, the receipt record, the
// stock-taking files): the next run finishes the merge from its journal, and the head office
// then holds exactly what an uninterrupted merge leaves.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exchange/branch/merge_fixture.h"
#include "exchange/branch/stopped_merge.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"

namespace vab::testing {
namespace {

namespace br = branch;
namespace fs = std::filesystem;

class MergeKill : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    rt::clock::setFixedLocal(2026, 12, 30, 9);
    rt::publics::set("lEgzaktAr", Value(true));
    auto items = catalogueFields("PTARTET");
    items.push_back({"PTTEMASZAM", 'C', 10, 0});
    centralTable("PTARFEJ", "PTSZAM");
    centralTable("PTARTET", "PTTSOR", items);
    centralTable("KSZAMBAN", "KSZAMSZAM");
    centralTable("BESZALL", "BSZSORSZ");
    centralTable("KGYKSZL", "KKSZLA+Str(KKSZTET,3)");
    centralTable("MFOGAD", "MSORSZ");
    // The job number of a new voucher's lines comes from its number; a voucher held already
    // gains a line.
    frame.lBik = true;
    marker("PTKODJAV.TXT");
    marker("LELTARIS.TXT");
    central("PTARFEJ", {voucher(2026300009)});
    central("PTARTET", {item(2026300009, 1, 10)});
    received("PTARFEJ", {voucher(2026300001), voucher(2026300002), voucher(2026300009)});
    received("PTARTET", {item(2026300001, 1, 1), item(2026300001, 2, 2), item(2026300001, 3, 3),
                         {item(2026300002, 1, 4).values, true}, item(2026300009, 1, 10), item(2026300009, 2, 5),
                         item(2026300009, 3, 6)},
             items);
    received("KSZAMBAN", {{{Value("S-1"), Value(0), Value(1.0, 2), Value(2026300001, 0)}},
                          {{Value("S-1"), Value(0), Value(2.0, 2), Value(2026300002, 0)}},
                          {{Value("S-2"), Value(0), Value(3.0, 2), Value(2026300001, 0)}, true}});
    received("BESZALL", {{{Value(125, 0), Value(3), Value("A-1"), Value(10, 3), Value(0, 3), Value(1234, 0)}},
                         {{Value(126, 0), Value(3), Value("B-1"), Value(4, 3), Value(0, 3), Value(1235, 0)}}});
    central("KGYKSZL", {{{Value("    301234"), Value(1), Value(3000000125.0, 0), Value(7, 3)}}});
    received("KGYKSZL", {{{Value("      1234"), Value(1), Value(125, 0), Value(2, 3)}},
                         {{Value("      1234"), Value(1), Value(126, 0), Value(1, 3)}},
                         {{Value("      1234"), Value(1), Value(127, 0), Value(3, 3)}},
                         {{Value("2026300001"), Value(2), Value(125, 0), Value(1, 3), Value("I")}}});
    const std::vector<table::FieldDef> count{{"X", 'C', 1, 0}};
    for (const char* n : {"LEL12", "RAK12", "LEL7"}) received(n, {{{Value(n)}}}, count);
    table::workAreas().closeAll();
    fs::copy(data_, dir_ / "BEFORE", fs::copy_options::recursive);
    fs::copy(stage_, dir_ / "RECEIVED", fs::copy_options::recursive);
  }
  void TearDown() override {
    br::import_detail::setWriteHook({});
    rt::clock::setFixed(std::nullopt);
    MergeTest::TearDown();
  }

  static Rec voucher(double number) {
    std::vector<Value> v(15);
    v[0] = Value(number, 0);
    v[1] = Value("B");
    return {v};
  }
  static Rec item(double number, int line, double amount) {
    return {{Value(number, 0), Value(line), Value("K01"), Value("311"), Value("tétel"), Value(amount, 2), Value("")}};
  }

  bool merge() {
    return run({br::kSectionCash, br::kSectionLots, br::kSectionLotUse, br::kSectionReceiptLog, br::kSectionStockTaking});
  }
  // The data directory and the received tables as the test began.
  void restore() {
    table::workAreas().closeAll();
    for (const auto& [to, from] : {std::pair{data_, dir_ / "BEFORE"}, std::pair{stage_, dir_ / "RECEIVED"}}) {
      fs::remove_all(to);
      fs::copy(from, to, fs::copy_options::recursive);
    }
  }
  // What the merge writes, in record order, with the stock-taking files' contents.
  std::string headOffice() {
    std::string all;
    for (const char* t : {"PTARFEJ", "PTARTET", "KSZAMBAN", "BESZALL", "KGYKSZL", "MFOGAD"}) {
      all += std::string("== ") + t + "\n";
      for (const std::string& line : image(t, 0)) all += line + "\n";
    }
    for (const char* f : {"LE312.DBF", "RA312.DBF", "LE37.DBF"}) {
      std::ifstream in(data_ / f, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      all += std::string("== ") + f + (in ? " " + std::to_string(bytes.str().size()) : " none") + "\n";
    }
    return all;
  }

  // The writes of a whole merge (each as "table record") and the head office it leaves.
  std::vector<std::string> wholeMerge(std::string* after) {
    std::vector<std::string> writes;
    br::import_detail::setWriteHook([&](const std::string& section, int64_t record) {
      writes.push_back(section + " " + std::to_string(record));
    });
    EXPECT_TRUE(merge());
    br::import_detail::setWriteHook({});
    *after = headOffice();
    return writes;
  }
  // A station stopped before each of the writes in turn, its merge then finished: the head
  // office is what the whole merge left.
  void everyStopFinishes(const std::vector<std::string>& writes, const std::string& after) {
    for (size_t k = 1; k <= writes.size(); ++k) {
      SCOPED_TRACE("killed before " + writes[k - 1]);
      restore();
      ASSERT_TRUE(diesBeforeWrite(k, [this] { merge(); }));
      ASSERT_EQ(br::import_detail::journalCount(), 1);
      fs::remove_all(stage_);  // the journal keeps what the finish reads
      {
        rt::ShowDeletedScope all(true);
        EXPECT_EQ(br::finishStoppedImports(), 1);
      }
      table::workAreas().closeAll();
      EXPECT_EQ(br::import_detail::journalCount(), 0);
      EXPECT_EQ(headOffice(), after);
    }
  }
};

TEST_F(MergeKill, AKillAtEveryWriteIsFinishedToWhatAWholeMergeLeaves) {
  const std::string before = headOffice();
  std::string after;
  const std::vector<std::string> writes = wholeMerge(&after);
  ASSERT_NE(after, before);
  for (const char* section : {"PTARTET", "KSZAMBAN", "KGYKSZL", "MFOGAD", "LELTAR"})
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [&](const std::string& w) { return w.starts_with(section); }))
        << section << " writes in a loop of its own without the hook";
  // Every line of a new voucher takes its job number, an existing voucher's new lines none; a
  // voucher or a lot-use line held already gains each received line beyond its own.
  std::vector<std::string> items;
  for (const auto& line : rows("PTARTET", 0))
    items.push_back(DATATOSTR(line[0]) + "/" + DATATOSTR(line[1]) + " " + s(line[line.size() - 2]));
  EXPECT_EQ(items, (std::vector<std::string>{"2026300009/1 ", "2026300001/1 3000", "2026300001/2 3000", "2026300001/3 3000",
                                             "2026300002/1 3000", "2026300009/2 ", "2026300009/3 "}));
  std::vector<std::string> use;
  for (const auto& line : rows("KGYKSZL", 0)) use.push_back(std::string(rt::alltrim(line[0].stringOr(""))) + " " + DATATOSTR(line[2]));
  EXPECT_EQ(use, (std::vector<std::string>{"301234 3000000125", "301234 3000000126", "301234 3000000127",
                                           "2026300001 3000000125"}));
  everyStopFinishes(writes, after);
}

// The one-off repair of the central vouchers is still due ("PTKODJAV.TXT" not there): the job
// number of a central voucher's line the archive does not carry is filled in, and a finish
// repairs as the run would have, though the run left its mark that the desk codes are done.
TEST_F(MergeKill, TheVoucherRepairsDueAreFinishedToo) {
  fs::remove(data_ / "PTKODJAV.TXT");
  central("PTARTET", {item(2026300008, 1, 7)});
  fs::remove_all(dir_ / "BEFORE");
  fs::copy(data_, dir_ / "BEFORE", fs::copy_options::recursive);
  std::string after;
  const std::vector<std::string> writes = wholeMerge(&after);
  const auto held = rows("PTARTET", 0)[1];
  EXPECT_EQ(held[0].asNumber(), 2026300008);
  EXPECT_EQ(s(held.end()[-2]), "3000") << "the held voucher's line repaired";
  EXPECT_TRUE(fs::exists(data_ / "PTKODJAV.TXT"));
  everyStopFinishes(writes, after);
}

// The machines and worksheets of "KIREND\" stopped part way: the finish, in a process that has
// neither their descriptors nor the lock the check took, holds their file locks before it writes
// (another station's lock leaves the journal for later) and then writes them whole.
class KirendKill : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    centralTable("GEP", "GKOD", gep_, "KIREND");
    centralTable("MLAP", "MLSZAM", mlap_, "KIREND");
    rt::publics::set("GEP", Value());
    rt::publics::set("MLAP", Value());
    received("GEP", {{{Value("M1"), Value("Prés")}}, {{Value("M2"), Value("Daráló")}}}, gep_);
    received("MLAP", {{{Value(8, 0), Value("M1"), Value("új")}}, {{Value(9, 0), Value("M2"), Value("második")}}}, mlap_);
    table::workAreas().closeAll();
  }
  void TearDown() override {
    br::import_detail::setWriteHook({});
    MergeTest::TearDown();
  }
  const std::vector<table::FieldDef> gep_{{"GKOD", 'C', 8, 0}, {"GNEV", 'C', 20, 0}};
  const std::vector<table::FieldDef> mlap_{{"MLSZAM", 'N', 6, 0}, {"MLGEP", 'C', 8, 0}, {"MLMUNKA", 'C', 20, 0}};
};

TEST_F(KirendKill, AStoppedMergeOfMachinesIsFinishedUnderTheirLocks) {
  ASSERT_TRUE(diesAtWrite([](const std::string& section, int64_t record) { return section == "MLAP" && record == 2; },
                          [this] { run({br::kSectionMachines, br::kSectionWorksheets}); }));
  EXPECT_EQ(kirend("MLAP.DBF"), (std::vector<std::string>{"8/03M1/új"}));
  // A fresh process: the descriptors the check made are not there.
  rt::publics::set("GEP", Value());
  rt::publics::set("MLAP", Value());
  rt::ShowDeletedScope all(true);
  {
    OtherWorkstation other(data_ / "KIREND" / "MLAP.DBF", OtherWorkstation::Holds::File);
    ASSERT_TRUE(other.took());
    EXPECT_EQ(br::finishStoppedImports(), 0) << "another station holds the worksheets";
    table::workAreas().closeAll();
    EXPECT_EQ(br::import_detail::journalCount(), 1);
    EXPECT_EQ(kirend("MLAP.DBF"), (std::vector<std::string>{"8/03M1/új"}));
  }
  EXPECT_EQ(br::finishStoppedImports(), 1);
  table::workAreas().closeAll();
  EXPECT_EQ(br::import_detail::journalCount(), 0);
  EXPECT_EQ(kirend("GEP.DBF"), (std::vector<std::string>{"03M1/Prés", "03M2/Daráló"}));
  EXPECT_EQ(kirend("MLAP.DBF"), (std::vector<std::string>{"8/03M1/új", "9/03M2/második"}));
}

}  // namespace
}  // namespace vab::testing
