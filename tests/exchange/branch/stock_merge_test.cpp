// Stock, machines, worksheets, lots, lot use, the receipt log and the stock-taking files of a
// branch at the head office.
#include <filesystem>

#include "exchange/branch/import_stock.h"
#include "exchange/branch/merge_fixture.h"
#include "platform/rt/clock.h"

namespace vab::testing {
namespace {

namespace br = branch;

class StockMerge : public MergeTest {
 protected:
  static Rec stock(int warehouse, const char* article, double opening, double in, bool deleted = false) {
    return {{Value(warehouse), Value(article), Value(opening, 3), Value(opening * 10, 2), Value(), Value(in, 3)}, deleted};
  }
  void lotTables() {
    rt::publics::set("lEgzaktAr", Value(true));
    centralTable("PTARFEJ", "PTSZAM");
    centralTable("BESZALL", "BSZSORSZ");
    centralTable("KGYKSZL", "KKSZLA+Str(KKSZTET,3)");
    received("PTARFEJ", {});
  }
};

// A received stock record replaces the central figures of its warehouse and article; one
// deleted at the branch deletes its twin and leaves its figures; again: nothing further.
TEST_F(StockMerge, StockIsReplacedNotAdded) {
  central("raktar", {stock(3, "A-1", 5, 1), stock(3, "B-2", 7, 0)});
  received("RAKTAR", {stock(3, "A-1", 9, 4), stock(3, "B-2", 1, 1, true), stock(3, "C-3", 2, 0)});
  ASSERT_TRUE(run({br::kSectionStock}));
  const auto r = rows("raktar");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0][2].asNumber(), 9);
  EXPECT_EQ(r[0][5].asNumber(), 4);
  EXPECT_TRUE(r[1].back().asLogical());
  EXPECT_EQ(r[1][2].asNumber(), 7) << "deleted, its figures as they were";
  EXPECT_EQ(s(r[2][1]), "C-3");
  const auto before = image("raktar");
  ASSERT_TRUE(run({br::kSectionStock}));
  EXPECT_EQ(image("raktar"), before);
}

// The stock a run leaves out: a restricted run takes only the warehouses RAKKELL accepts; the
// per-branch numbering only the branch's own warehouse.
TEST_F(StockMerge, StockARunLeavesOut) {
  rt::registerFunction("RAKKELL", [](rt::Args a) { return Value(a[1].numberOr(0) == 2); });
  struct Case {
    bool restricted, razun;
    std::vector<std::string> kept;
  } const cases[] = {{false, false, {"1/A-1", "2/A-1", "3/A-1"}}, {true, false, {"2/A-1"}}, {false, true, {"3/A-1"}}};
  for (const Case& c : cases) {
    centralTable("RAKTAR", "Str(RAKSZAM,3)+RASZAM");
    rt::publics::set("raktar", rt::publics::get("RAKTAR"));
    frame.restricted = c.restricted;
    frame.lRazun = c.razun;
    received("RAKTAR", {stock(1, "A-1", 1, 0), stock(2, "A-1", 2, 0), stock(3, "A-1", 3, 0)});
    ASSERT_TRUE(run({br::kSectionStock}));
    std::vector<std::string> kept;
    for (const auto& r : rows("raktar")) kept.push_back(std::to_string(r[0].asInt()) + "/" + s(r[1]));
    EXPECT_EQ(kept, c.kept) << c.restricted << c.razun;
  }
}

// Machines of branch 03 are kept under 03 + their code in "KIREND\"; a worksheet whose central
// copy belongs to another branch's machine is named and left alone.
TEST_F(StockMerge, MachinesAndWorksheetsOfTheBranches) {
  const std::vector<table::FieldDef> gep{{"GKOD", 'C', 8, 0}, {"GNEV", 'C', 20, 0}};
  const std::vector<table::FieldDef> mlap{{"MLSZAM", 'N', 6, 0}, {"MLGEP", 'C', 8, 0}, {"MLMUNKA", 'C', 20, 0}};
  centralTable("GEP", "GKOD", gep, "KIREND");
  centralTable("MLAP", "MLSZAM", mlap, "KIREND");
  rt::publics::set("GEP", Value());
  rt::publics::set("MLAP", Value());
  // Rows written straight into the sub-folder's tables.
  auto write = [&](const char* file, const std::vector<Rec>& recs) {
    const int a = table::workAreas().use({(data_ / "KIREND" / file).string(), "KFILL", false, false, {}});
    fill(*table::workAreas().area(a), recs);
    table::workAreas().close(a);
  };
  write("GEP.DBF", {{{Value("04M1"), Value("Daráló")}}});
  write("MLAP.DBF", {{{Value(7, 0), Value("04M1"), Value("javítás")}}, {{Value(8, 0), Value("03M1"), Value("régi")}}});
  received("GEP", {{{Value("M1"), Value("Prés")}}}, gep);
  received("MLAP", {{{Value(7, 0), Value("M1"), Value("felülírná")}}, {{Value(8, 0), Value("M1"), Value("új")}},
                    {{Value(9, 0), Value("M1"), Value("harmadik")}}},
           mlap);
  ASSERT_TRUE(run({br::kSectionMachines, br::kSectionWorksheets}));
  EXPECT_EQ(kirend("GEP.DBF"), (std::vector<std::string>{"04M1/Daráló", "03M1/Prés"}));
  EXPECT_EQ(kirend("MLAP.DBF"), (std::vector<std::string>{"7/04M1/javítás", "8/03M1/új", "9/03M1/harmadik"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("7"), std::string::npos) << boxes[0];
  // Another station holding the machines: the archive is refused, nothing written.
  const int held = table::workAreas().use({(data_ / "KIREND" / "GEP.DBF").string(), "HOLD", true, false, {}});
  ASSERT_TRUE(table::workAreas().area(held)->flock());
  received("GEP", {{{Value("M2"), Value("Új gép")}}}, gep);
  br::Refusal refusal;
  std::vector<const br::ImportSection*> secs{br::importSection(br::kSectionMachines)};
  EXPECT_FALSE(br::runSections(frame, secs, &refusal));
  EXPECT_EQ(refusal.file, "KIREND\\GEP.DBF");
  table::workAreas().closeAll();
  EXPECT_EQ(kirend("GEP.DBF").size(), 2u);
}

// Lot serials of branch 03 take 3 times the place value of the serial's first digit; a serial
// already in the branch's range keeps it; lot use follows with the movement numbers moved by the
// movement offset (300000 for six-digit serials), right-aligned in the document number's width.
TEST_F(StockMerge, LotsAndLotUseInTheBranchsRange) {
  lotTables();
  received("BESZALL", {{{Value(125, 0), Value(3), Value("A-1"), Value(10, 3), Value(0, 3), Value(1234, 0)}},
                       {{Value(3000000007.0, 0), Value(3), Value("A-1"), Value(1, 3), Value(0, 3), Value(22222222, 0)}}});
  received("KGYKSZL", {{{Value("      1234"), Value(1), Value(125, 0), Value(2, 3)}},
                       {{Value("      1234"), Value(1), Value(3000000007.0, 0), Value(1, 3)}},
                       {{Value("2026300001"), Value(2), Value(125, 0), Value(1, 3), Value("I")}}});
  ASSERT_TRUE(run({br::kSectionLots, br::kSectionLotUse}));
  const auto lots = rows("BESZALL");
  ASSERT_EQ(lots.size(), 2u);
  EXPECT_EQ(lots[0][0].asNumber(), 3000000007.0);
  EXPECT_EQ(lots[0][5].asNumber(), 22222222) << "no offset at 100000 and above";
  EXPECT_EQ(lots[1][0].asNumber(), 3000000125.0);
  EXPECT_EQ(lots[1][5].asNumber(), 301234);
  const auto use = rows("KGYKSZL", 0);
  ASSERT_EQ(use.size(), 3u);
  EXPECT_EQ(use[0][0].asString(), "    301234");
  EXPECT_EQ(use[0][2].asNumber(), 3000000125.0);
  EXPECT_EQ(use[1][2].asNumber(), 3000000007.0);
  EXPECT_EQ(use[2][0].asString(), "2026300001");
  const auto before = image("KGYKSZL", 0);
  // Again: lots not doubled, the lines of each document line written over in order.
  ASSERT_TRUE(run({br::kSectionLots, br::kSectionLotUse}));
  EXPECT_EQ(rows("BESZALL").size(), 2u);
  EXPECT_EQ(image("KGYKSZL", 0), before);
}

// A serial that would land in another branch's range refuses the archive before anything is
// written, naming file, record and field.
TEST_F(StockMerge, ASerialOfAnotherBranchsRangeRefuses) {
  lotTables();
  struct Case {
    const char* table;
    std::vector<Rec> beszall, kgykszl;
    uint32_t record;
    const char* field;
  } const cases[] = {
      {"BESZALL.DBF", {{{Value(1), Value(3)}}, {{Value(4000000001.0, 0), Value(3)}}}, {}, 2, "BSZSORSZ"},
      {"KGYKSZL.DBF", {{{Value(1), Value(3)}}}, {{{Value("    401234"), Value(1), Value(1, 0)}}}, 1, "KKSZLA"},
      {"KGYKSZL.DBF", {{{Value(1), Value(3)}}}, {{{Value("2026300001"), Value(1), Value(5000000001.0, 0)}}}, 1, "KSORSZ"},
  };
  for (const Case& c : cases) {
    received("BESZALL", c.beszall);
    received("KGYKSZL", c.kgykszl);
    br::Refusal refusal;
    EXPECT_FALSE(run({br::kSectionLots, br::kSectionLotUse}, &refusal)) << c.table;
    EXPECT_EQ(refusal.file, c.table);
    EXPECT_EQ(refusal.record, c.record) << c.table;
    EXPECT_EQ(refusal.field, c.field) << c.table;
    EXPECT_TRUE(rows("BESZALL").empty());
  }
}

// One receipt record per import, with the received ranges and the branch's id "03".
TEST_F(StockMerge, TheReceiptLogRecord) {
  centralTable("PTARFEJ", "PTSZAM");
  centralTable("MFOGAD", "MSORSZ");
  rt::clock::setFixedLocal(2026, 12, 30, 9);
  frame.receipt(br::kRowInvoices, 1) = Value("2026300001");
  frame.receipt(br::kRowInvoices, 2) = Value("2026300009");
  frame.receipt(br::kRowPartners, 1) = Value(12, 0);
  frame.receipt(br::kRowMovements, 2) = Value(1234, 0);
  ASSERT_TRUE(run({br::kSectionReceiptLog}));
  ASSERT_TRUE(run({br::kSectionReceiptLog}));
  // A finish of the second import after its record was appended writes that record again.
  frame.finishing = true;
  frame.appendedFrom["MFOGAD"] = 1;
  ASSERT_TRUE(br::importSection(br::kSectionReceiptLog)->write(frame));
  table::workAreas().closeAll();
  rt::clock::setFixed(std::nullopt);
  const auto r = rows("MFOGAD");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][0].asNumber(), 2);
  EXPECT_EQ(s(r[0][1]), "2026300001");
  EXPECT_EQ(s(r[0][2]), "2026300009");
  EXPECT_EQ(r[0][5].asNumber(), 12);
  EXPECT_EQ(r[0][10].asNumber(), 1234);
  EXPECT_EQ(s(r[0][11]), "03");
  EXPECT_EQ(r[0][12].asDate().dtos(), "20261230");
}

// Stock-taking files: LEL12.DBF of branch 3 becomes LE312.DBF with RA312.DBF beside it; a name
// that is not LEL and digits never travels; a local copy as new as the received one stays; a
// branch above 9 copies nothing and is named.
TEST_F(StockMerge, StockTakingFiles) {
  centralTable("PTARFEJ", "PTSZAM");
  marker("LELTARIS.TXT");
  const std::vector<table::FieldDef> f{{"X", 'C', 1, 0}};
  for (const char* n : {"LEL12", "LEL7", "LELTAR", "RAK12", "LEL1A"}) received(n, {}, f);
  ASSERT_TRUE(run({br::kSectionStockTaking}));
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::exists(data_ / "LE312.DBF"));
  EXPECT_TRUE(fs::exists(data_ / "RA312.DBF"));
  EXPECT_TRUE(fs::exists(data_ / "LE37.DBF"));
  EXPECT_FALSE(fs::exists(data_ / "LE3TAR.DBF"));
  EXPECT_FALSE(fs::exists(data_ / "LE31A.DBF"));
  // A newer local copy is not replaced.
  std::ofstream(data_ / "LE37.DBF") << "local";
  fs::last_write_time(data_ / "LE37.DBF", fs::last_write_time(stage_ / "LEL7.DBF") + std::chrono::seconds(5));
  ASSERT_TRUE(run({br::kSectionStockTaking}));
  EXPECT_EQ(fs::file_size(data_ / "LE37.DBF"), 5u);
  frame.nKirTelep = 12;
  frame.cAzon = "12";
  ASSERT_TRUE(run({br::kSectionStockTaking}));
  EXPECT_FALSE(fs::exists(data_ / "LE1212.DBF"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("LEL12.DBF"), std::string::npos) << boxes.back();
}

}  // namespace
}  // namespace vab::testing
