// The head office's merge of a branch's document tables: what a merge appends, carries over and
// leaves, the same tables merged twice, received tables that are refused before anything is
// written, another station's lock, a merge stopped part way and finished by the next run, and
// the merge of every waiting archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/dict/dict_fixture.h"
#include "exchange/branch/import.h"
#include "exchange/branch/import_documents.h"
#include "exchange/branch/import_frame.h"
#include "exchange/branch/import_masters.h"
#include "exchange/branch/merge_rules.h"
#include "exchange/branch/stopped_merge.h"
#include "other_workstation.h"
#include "platform/os/archive.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "sales/helpers/named_stand_in.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using branch::ImportFrame;
using branch::Refusal;
using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

Value D(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

class BranchImport : public DictTest {
 public:
  void SetUp() override {
    DictTest::SetUp();
    makeFromCatalogue("SZALLFEJ");
    makeFromCatalogue("SZALLTET");
    runAll();
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("I");
    });
    recv_ = root_ + "/RECV/";
    fs::create_directories(recv_);
    frame_.cFogadDir = recv_;
    frame_.cAzon = "03";
    frame_.nKirTelep = frame_.nTelepkod = 3;
  }
  void TearDown() override {
    branch::import_detail::setWriteHook({});
    table::workAreas().closeAll();
    DictTest::TearDown();
  }

  // A received table with the central layout (or `fields`), its records in order.
  void received(const std::string& file, const std::vector<Row>& recs, std::initializer_list<uint32_t> deleted = {},
                std::vector<table::FieldDef> fields = {}) {
    table::createTable(recv_ + file + ".DBF", fields.empty() ? catalogueFields(file) : fields);
    rows(recv_.substr(root_.size() + 1) + file, recs, deleted);  // the received folder lies in the data directory
  }

  // Central records written past the indexes: the indexes go, the access layer builds them anew.
  void centralRows(const std::string& file, const std::vector<Row>& recs) {
    table::workAreas().closeAll();
    rows(file, recs);
    for (const db::CatalogueIndex& ix : db::Catalogue::builtin().table(file)->indexes) fs::remove(root_ + "/" + ix.name + ".NTX");
  }

  bool merge(Refusal* why = nullptr) {
    rt::ShowDeletedScope show(true);
    rt::PrivateScope p;
    p.declare("nTelepkod", Value(frame_.nTelepkod));
    const bool ok = branch::runSections(frame_, branch::documentSections(), why);
    table::workAreas().closeAll();
    return ok;
  }

  // The central records of a table in record order: "*" for a deleted one, then the asked fields.
  std::vector<std::string> central(const std::string& file, std::vector<const char*> fields) {
    table::workAreas().closeAll();
    table::OpenSpec os;
    os.file = root_ + "/" + file + ".DBF";
    os.alias = "LOOK";
    os.readOnly = true;
    const int n = table::workAreas().use(os);
    std::vector<std::string> out;
    if (!n) return out;
    table::WorkArea& a = *table::workAreas().area(n);
    rt::ShowDeletedScope show(true);
    for (uint32_t r = 1; r <= a.lastRec(); ++r) {
      a.goTo(r);
      std::string s = a.deleted() ? "*" : "";
      for (const char* f : fields) {
        const Value v = a.fieldGet(f);
        s += (s.empty() || s == "*" ? "" : "|");
        if (v.isNumeric()) s += std::to_string(static_cast<long long>(v.asNumber()));
        else if (v.isString()) s += std::string(rt::rtrim(v.asString()));
        else if (v.isDate()) s += v.asDate().dtos();
      }
      out.push_back(s);
    }
    table::workAreas().close(n);
    return out;
  }

  std::map<std::string, std::string> tableBytes(std::initializer_list<const char*> files) {
    table::workAreas().closeAll();
    std::map<std::string, std::string> m;
    for (const char* f : files) m[f] = bytes(std::string(f) + ".DBF");
    return m;
  }

  void invoices() {
    received("SZLAFEJ", {{{"SZAMLSZAM", Value("0300000001")}, {"VEVOKOD", Value(12)}, {"LKESZ", Value(1)}, {"KTELEPKOD", Value(3)}},
                         {{"SZAMLSZAM", Value("0300000002")}, {"VEVOKOD", Value(13)}, {"LKESZ", Value(1)}}},
             {2});
    received("SZLATET", {{{"SZAMLSZM", Value("0300000001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-1")}},
                         {{"SZAMLSZM", Value("0300000001")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("A-2")}},
                         {{"SZAMLSZM", Value("0300000002")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("B-1")}}},
             {3});
  }

  std::string recv_;
  ImportFrame frame_;
};

TEST_F(BranchImport, InvoicesTravelWithTheirDeletionMarksAndTheSameTablesAgainChangeNothing) {
  invoices();
  ASSERT_TRUE(merge());
  EXPECT_EQ(central("SZLAFEJ", {"SZAMLSZAM", "VEVOKOD"}), (std::vector<std::string>{"0300000001|12", "*0300000002|13"}));
  EXPECT_EQ(central("SZLATET", {"SZAMLSZM", "CIKKSZAM"}),
            (std::vector<std::string>{"0300000001|A-1", "0300000001|A-2", "*0300000002|B-1"}));
  EXPECT_EQ(frame_.receipt(1, 1).stringOr(""), "0300000001");
  EXPECT_EQ(frame_.receipt(1, 2).stringOr(""), "0300000002");
  EXPECT_EQ(branch::import_detail::journalCount(), 0);

  const auto before = tableBytes({"SZLAFEJ", "SZLATET"});
  ASSERT_TRUE(merge());
  EXPECT_TRUE(tableBytes({"SZLAFEJ", "SZLATET"}) == before) << "merged again: nothing appended, nothing changed";
}

TEST_F(BranchImport, WhatAMergeKeepsAndWhatItTakes) {
  // The central twins: an invoice already settled, a delivery note further on than the branch's,
  // a document with fewer lines.
  centralRows("SZLAFEJ", {{{"SZAMLSZAM", Value("0300000001")}, {"VEVOKOD", Value(1)}, {"LKESZ", Value(9)}, {"PUTELJDAT", D(2024, 3, 1)}}});
  centralRows("SZLATET", {{{"SZAMLSZM", Value("0300000001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("OLD")}}});
  centralRows("SZALLFEJ", {{{"SZAMLSZAM", Value("0300000007")}, {"LKESZ", Value(1)}}, {{"SZAMLSZAM", Value("0300000008")}, {"LKESZ", Value(2)}}});
  received("SZLAFEJ", {{{"SZAMLSZAM", Value("0300000001")}, {"VEVOKOD", Value(44)}, {"LKESZ", Value(2)}, {"PUTELJDAT", D(2024, 4, 4)}}});
  received("SZLATET", {{{"SZAMLSZM", Value("0300000001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("N-1")}},
                       {{"SZAMLSZM", Value("0300000001")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("N-2")}},
                       {{"SZAMLSZM", Value("0300000001")}, {"TETSZ", Value(3)}, {"CIKKSZAM", Value("N-3")}}});
  received("SZALLFEJ", {{{"SZAMLSZAM", Value("0300000007")}, {"LKESZ", Value(2)}}, {{"SZAMLSZAM", Value("0300000008")}, {"LKESZ", Value(1)}}});
  received("SZALLTET", {});
  received("FORG", {{{"FSZAM", Value(1234)}, {"FBIZSZAM", Value("A0012")}, {"FAR", Value::number(10, 2)}},
                    {{"FSZAM", Value(1235)}, {"FBIZSZAM", Value("")}},
                    {{"FSZAM", Value(301111)}, {"FBIZSZAM", Value("B7")}}});
  received("BSZFEJ", {{{"BSZLSZAM", Value("       123")}, {"BSZALLKOD", Value(5)}}},
           {}, {{"BTELEPKOD", 'N', 3, 0}, {"BSZLSZAM", 'C', 10, 0}, {"BSZLAZON", 'C', 20, 0}, {"BSZLDAT", 'D', 8, 0}, {"BSZALLKOD", 'N', 4, 0}});
  received("BSZTET", {{{"BSZLSZM", Value("       123")}, {"BTETSZ", Value(1)}}}, {}, {{"BSZLSZM", 'C', 10, 0}, {"BTETSZ", 'N', 2, 0}});

  ASSERT_TRUE(merge()) << (boxes.empty() ? "" : boxes.back());
  // Without the re-import answer an existing invoice stays; its lines are written over and the
  // extra ones appended.
  EXPECT_EQ(central("SZLAFEJ", {"VEVOKOD", "LKESZ"}), (std::vector<std::string>{"1|9"}));
  EXPECT_EQ(central("SZLATET", {"CIKKSZAM"}), (std::vector<std::string>{"N-1", "N-2", "N-3"}));
  // A delivery note's status only rises.
  EXPECT_EQ(central("SZALLFEJ", {"SZAMLSZAM", "LKESZ"}), (std::vector<std::string>{"0300000007|2", "0300000008|2"}));
  // Serials move into the branch's range; one already there keeps it; a voucher number gets "/".
  EXPECT_EQ(central("FORG", {"FSZAM", "FBIZSZAM"}), (std::vector<std::string>{"301234|/0012", "301235|", "301111|/7"}));
  EXPECT_EQ(frame_.receipt(3, 1).numberOr(0), 1234);
  EXPECT_EQ(frame_.receipt(3, 2).numberOr(0), 301111);
  // A text identifier of an incoming supply is sought and stored as the central number.
  EXPECT_EQ(central("BSZFEJ", {"BSZLSZAM", "BSZALLKOD"}), (std::vector<std::string>{"123|5"}));
  EXPECT_EQ(central("BSZTET", {"BSZLSZM"}), (std::vector<std::string>{"123"}));

  // With the re-import answer an invoice takes every field but its status and settlement date.
  frame_.lFelulir = true;
  ASSERT_TRUE(merge());
  EXPECT_EQ(central("SZLAFEJ", {"VEVOKOD", "LKESZ", "PUTELJDAT"}), (std::vector<std::string>{"44|9|20240301"}));
  EXPECT_EQ(central("FORG", {"FSZAM"}).size(), 3u);
}

TEST_F(BranchImport, TheBranchNumberComesFromTheFirstInvoiceWhenNoneWasGiven) {
  invoices();
  received("FORG", {{{"FSZAM", Value(7)}}});
  frame_.nKirTelep = 0;
  ASSERT_TRUE(merge());
  EXPECT_EQ(frame_.nKirTelep, 3);
  EXPECT_EQ(central("FORG", {"FSZAM"}), (std::vector<std::string>{"300007"}));
}

// Received tables that are refused: a message naming file, record and field, and the central
// tables byte for byte as they were.
TEST_F(BranchImport, HostileTablesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(BranchImport&)> make;
    std::string file;
    uint32_t record;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"cut table",
       [](BranchImport& t) {
         t.invoices();
         fs::resize_file(t.recv_ + "SZLATET.DBF", fs::file_size(t.recv_ + "SZLATET.DBF") - 40);
       },
       "SZLATET.DBF", 3, ""},
      {"missing memo",
       [](BranchImport& t) {
         t.invoices();
         t.received("FORG", {{{"FSZAM", Value(1)}}});
         fs::remove(t.recv_ + "FORG.DBT");
       },
       "FORG.DBF", 0, "FTERMSZAM"},
      {"text key",
       [](BranchImport& t) {
         t.invoices();
         t.received("BSZFEJ", {{{"BSZLSZAM", Value("12A")}}}, {}, {{"BTELEPKOD", 'N', 3, 0}, {"BSZLSZAM", 'C', 10, 0}});
       },
       "BSZFEJ.DBF", 1, "BSZLSZAM"},
      {"invoice width",
       [](BranchImport& t) {
         t.received("SZLAFEJ", {{{"SZAMLSZAM", Value("03000001")}}}, {}, {{"SZAMLSZAM", 'C', 8, 0}, {"SZALLDAT", 'D', 8, 0}});
       },
       "SZLAFEJ.DBF", 1, "SZAMLSZAM"},
      {"serial of another branch",
       [](BranchImport& t) {
         t.invoices();
         t.received("FORG", {{{"FSZAM", Value(5)}}, {{"FSZAM", Value(412345)}}});
       },
       "FORG.DBF", 2, "FSZAM"},
      {"partner code beyond its field",
       [](BranchImport& t) {
         t.invoices();
         t.frame_.lRazun = true;  // branch 3's partner 12 would be 30012 in a field of 4 digits
       },
       "SZLAFEJ.DBF", 1, "VEVOKOD"},
      {"field of another name",
       [](BranchImport& t) {
         t.received("SZLAFEJ", {{{"SZAMLSZAM", Value("0300000001")}}}, {},
                    {{"SZAMLSZAM", 'C', 10, 0}, {"MASIK", 'D', 8, 0}});
       },
       "SZLAFEJ.DBF", 0, "MASIK"},
  };
  centralRows("SZLAFEJ", {{{"SZAMLSZAM", Value("0100000001")}}});
  centralRows("FORG", {{{"FSZAM", Value(100001)}}});
  const auto before = tableBytes({"SZLAFEJ", "SZLATET", "FORG", "BSZFEJ", "BSZTET"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(recv_);
    fs::create_directories(recv_);
    frame_.lRazun = false;
    c.make(*this);
    Refusal why;
    EXPECT_FALSE(merge(&why));
    EXPECT_EQ(why.file, c.file);
    EXPECT_EQ(why.record, c.record);
    EXPECT_EQ(why.field, c.field) << why.reason;
    EXPECT_NE(why.text().find(c.file), std::string::npos);
    EXPECT_TRUE(tableBytes({"SZLAFEJ", "SZLATET", "FORG", "BSZFEJ", "BSZTET"}) == before) << "the central tables changed";
  }
}

// With both partner conversions on, a document names its partner by the code the partner's own
// record is merged under: the site's offset first, then the branch's ten thousands.
TEST_F(BranchImport, BothPartnerConversionsGiveTheDocumentItsPartnersCentralCode) {
  std::vector<table::FieldDef> wide = catalogueFields("SZLAFEJ");
  for (table::FieldDef& f : wide)
    if (f.name == "VEVOKOD" || f.name == "FIZETOKOD") f.len = 6;
  remake("SZLAFEJ", wide);
  received("SZLAFEJ", {{{"SZAMLSZAM", Value("0300000001")}, {"VEVOKOD", Value(12)}, {"FIZETOKOD", Value(13)}, {"KTELEPKOD", Value(3)}}},
           {}, wide);
  received("SZLATET", {{{"SZAMLSZM", Value("0300000001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-1")}}});
  frame_.lRazun = true;
  testing::NamedStandIn femir("LFEMIR", [](rt::Args) { return Value(true); });
  ASSERT_TRUE(merge());
  rt::PrivateScope p;
  p.declare("nTelepkod", Value(3));
  const double customer = branch::RPARTCSERE(branch::FEMPARTCONV(12, 3)), payer = branch::RPARTCSERE(branch::FEMPARTCONV(13, 3));
  EXPECT_EQ(customer, 34512);
  EXPECT_EQ(branch::partnerKey(frame_, Value(12)).numberOr(0), customer);
  EXPECT_EQ(central("SZLAFEJ", {"SZAMLSZAM", "VEVOKOD", "FIZETOKOD"}),
            (std::vector<std::string>{"0300000001|" + rt::fixedText(customer, 0) + "|" + rt::fixedText(payer, 0)}));
}

TEST_F(BranchImport, AnotherStationsLockWritesNothing) {
  invoices();
  centralRows("SZLATET", {{{"SZAMLSZM", Value("0100000001")}}});
  const auto before = tableBytes({"SZLAFEJ", "SZLATET"});
  {
    OtherWorkstation other(fs::path(root_) / "SZLATET.DBF", OtherWorkstation::Holds::File);
    ASSERT_TRUE(other.took());
    Refusal why;
    EXPECT_FALSE(merge(&why));
    EXPECT_EQ(why.file, "SZLATET.DBF");
    EXPECT_TRUE(tableBytes({"SZLAFEJ", "SZLATET"}) == before) << "the central tables changed";
  }
  EXPECT_TRUE(merge()) << "once it is let go";
}

TEST_F(BranchImport, AMergeStoppedPartWayIsFinishedByTheNextRun) {
  invoices();
  received("FORG", {{{"FSZAM", Value(1)}}, {{"FSZAM", Value(2)}}, {{"FSZAM", Value(3)}}});
  table::workAreas().closeAll();
  // The station dies in the lines, after the first document's lines were written.
  int lines = 0;
  ASSERT_TRUE(diesAtWrite([&lines](const std::string& section, int64_t) { return section == "SZLATET" && ++lines == 2; },
                          [this] { merge(); }));
  EXPECT_EQ(branch::import_detail::journalCount(), 1);
  EXPECT_EQ(central("FORG", {"FSZAM"}).size(), 0u) << "the movements were not reached";

  fs::remove_all(recv_);  // the received folder is gone: the journal kept what it needs
  {
    rt::ShowDeletedScope show(true);
    EXPECT_EQ(branch::finishStoppedImports(), 1);
  }
  EXPECT_EQ(branch::import_detail::journalCount(), 0);
  EXPECT_EQ(central("SZLAFEJ", {"SZAMLSZAM"}), (std::vector<std::string>{"0300000001", "*0300000002"}));
  EXPECT_EQ(central("SZLATET", {"CIKKSZAM"}), (std::vector<std::string>{"A-1", "A-2", "*B-1"}));
  EXPECT_EQ(central("FORG", {"FSZAM"}), (std::vector<std::string>{"300001", "300002", "300003"}));
}

// A reader at another station never meets an invoice header without all of its lines: wherever
// a station stops in the merge, a header in the central table has every line it was sent with.
TEST_F(BranchImport, NoInvoiceHeaderBeforeItsLinesWhereverAStationStops) {
  invoices();
  table::workAreas().closeAll();
  const fs::path data(root_), kept = data.parent_path() / (data.filename().string() + "-before");
  fs::remove_all(kept);
  fs::copy(data, kept, fs::copy_options::recursive);
  int writes = 0;
  branch::import_detail::setWriteHook([&](const std::string&, int64_t) { ++writes; });
  ASSERT_TRUE(merge());
  branch::import_detail::setWriteHook({});
  ASSERT_GE(writes, 4);
  const std::map<std::string, int> sent{{"0300000001", 2}, {"0300000002", 1}};
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("stopped before write " + std::to_string(k));
    table::workAreas().closeAll();
    fs::remove_all(data);
    fs::copy(kept, data, fs::copy_options::recursive);
    ASSERT_TRUE(diesBeforeWrite(static_cast<size_t>(k), [this] { merge(); }));
    std::map<std::string, int> lines;
    for (std::string l : central("SZLATET", {"SZAMLSZM"})) ++lines[l.starts_with("*") ? l.substr(1) : l];
    for (std::string h : central("SZLAFEJ", {"SZAMLSZAM"})) {
      if (h.starts_with("*")) h = h.substr(1);
      EXPECT_EQ(lines[h], sent.at(h)) << h;
    }
  }
  fs::remove_all(kept);
}

// In the supplier-order installation ("LUFUGOZ.TXT") only the supplier orders of an archive are
// taken, even when invoices came too; the frame reads the received folder as it lies.
TEST_F(BranchImport, TheSupplierOrderInstallationTakesOnlySupplierOrders) {
  fs::create_directories(root_ + "/FOGAD");
  recv_ = frame_.cFogadDir = root_ + "/FOGAD/";
  invoices();
  received("SRENDFEJ", {{{"STELEPKOD", Value(3)}, {"SRENDSZAM", Value(77)}}, {{"STELEPKOD", Value(3)}, {"SRENDSZAM", Value(78)}}}, {2});
  received("SRENDTET", {{{"STRENDSZAM", Value(77)}, {"STTETSZ", Value(1)}}, {{"STRENDSZAM", Value(77)}, {"STTETSZ", Value(2)}}});
  marker("LUFUGOZ.TXT");
  EXPECT_TRUE(branch::DATAIMPORT(Value(true), Value(), Value("03"))) << (boxes.empty() ? "" : boxes.back());
  EXPECT_EQ(central("SRENDFEJ", {"SRENDSZAM"}), (std::vector<std::string>{"77", "*78"}));
  EXPECT_EQ(central("SRENDTET", {"STTETSZ"}), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(central("SZLAFEJ", {"SZAMLSZAM"}).empty());
  // The same again: an existing order keeps its fields.
  EXPECT_TRUE(branch::DATAIMPORT(Value(true), Value(), Value("03")));
  EXPECT_EQ(central("SRENDFEJ", {"SRENDSZAM"}), (std::vector<std::string>{"77", "*78"}));
}

TEST(BranchMergeRules, CodeConversions) {
  struct F {
    double code, site, want;
  };
  for (const F& f : std::vector<F>{{3, 2, 4003}, {9899, 6, 18899}, {9900, 6, 9900}, {2, 6, 2}, {500, 7, 7500}, {500, 1, 500}})
    EXPECT_EQ(branch::FEMPARTCONV(f.code, f.site), f.want) << f.code << " " << f.site;
  {
    rt::PrivateScope p;
    p.declare("nTelepkod", Value(1));
    EXPECT_EQ(branch::RPARTCSERE(5), 10005);
    p.declare("nTelepkod", Value(0));
    EXPECT_EQ(branch::RPARTCSERE(5), 5);
  }
  EXPECT_EQ(branch::RCIKKCSERE(""), "");
  EXPECT_EQ(branch::RCIKKCSERE("A-100  "), "A-100  ");
  for (auto [firm, want] : std::vector<std::pair<const char*, bool>>{{"LUFUG KFT", true}, {"lufugoz bt", true}, {"A LUFUG", false}}) {
    rt::publics::set("FelhNev", Value(firm));
    EXPECT_EQ(branch::LUFUGOZBLT(), want) << firm;
  }
  rt::publics::release("FelhNev");
  EXPECT_TRUE(rt::callFunction("SZFCMEZO", {Value(6)}).asLogical());
  EXPECT_FALSE(rt::callFunction("SZFCMEZO", {Value(7)}).asLogical());
  EXPECT_TRUE(rt::callFunction("FORGCMEZO", {Value(1)}).asLogical());
  EXPECT_TRUE(rt::callFunction("PBTCMEZO", {Value(0)}).asLogical());
}

TEST(BranchMergeRules, BranchIdAndSerialRange) {
  for (auto [typed, want] : std::vector<std::pair<const char*, const char*>>{{"3 ", "03"}, {" 3", "03"}, {"12", "12"}, {"  ", "00"}}) {
    EXPECT_EQ(branch::branchId(typed).value_or("-"), want) << typed;
  }
  EXPECT_FALSE(branch::branchId("1a"));
  EXPECT_FALSE(branch::branchId("/1"));
  ImportFrame f;
  f.nKirTelep = 12;
  const auto r = branch::movementSerialRange(f, 6, 6, 0);
  EXPECT_EQ(branch::branchSerial(r, 1234).value_or(-1), 121234);
  EXPECT_EQ(branch::branchSerial(r, 125000).value_or(-1), 125000);
  EXPECT_FALSE(branch::branchSerial(r, 130000));
  EXPECT_FALSE(branch::branchSerial(r, 20000));
}

class CashItemCompare : public BranchImport {};

TEST_F(CashItemCompare, OnlyFieldsBeyondTheLedgerAccountsCount) {
  const std::string path = root_ + "/PTT.DBF";
  table::createTable(path, {{"PTTSOR", 'N', 6, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
                            {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}});
  table::OpenSpec os;
  os.file = path;
  os.shared = false;
  const int n = table::workAreas().use(os);
  table::WorkArea& a = *table::workAreas().area(n);
  ASSERT_TRUE(a.append());
  const std::vector<Value> stored{Value(7), Value(1), Value("KP"), Value("381"), Value("Posta"), Value::number(100, 2), Value("911")};
  for (int i = 0; i < 7; ++i) a.fieldPut(i + 1, stored[static_cast<size_t>(i)]);
  auto row = [&](int at, Value v, bool del = false) {
    std::vector<Value> r = stored;
    if (at) r[static_cast<size_t>(at - 1)] = v;
    r.push_back(Value(del));
    return Value::array(r);
  };
  EXPECT_FALSE(branch::PNEMKONTVALT(row(4, Value("999")), 7));
  EXPECT_FALSE(branch::PNEMKONTVALT(row(7, Value("111")), 7));
  EXPECT_TRUE(branch::PNEMKONTVALT(row(5, Value("Bank")), 7));
  EXPECT_TRUE(branch::PNEMKONTVALT(row(6, Value::number(101, 2)), 7));
  EXPECT_FALSE(branch::PNEMKONTVALT(row(0, Value(), true), 7)) << "the deleted flag alone";
  EXPECT_FALSE(branch::PNEMKONTVALT(row(5, Value("Bank")), 0));
  EXPECT_FALSE(branch::PNEMKONTVALT(Value::array({Value(true)}), 7));

  EXPECT_FALSE(branch::VANVALT(Value::array(), n));
  EXPECT_FALSE(branch::VANVALT(Value::array({Value(1), Value(5)}), n));
  table::workAreas().close(n);
}

// Every waiting archive of branches 01 to 10: merged in turn, erased once merged whole; one
// refused stays, branch 11 is not looked for, and no staging folder is left.
TEST_F(BranchImport, EveryWaitingArchiveIsMergedAndOnlyAMergedOneErased) {
  auto archive = [&](const std::string& id, bool cut) {
    fs::remove_all(recv_);
    fs::create_directories(recv_);
    received("SZLAFEJ", {{{"SZAMLSZAM", Value(id + "00000001")}, {"KTELEPKOD", Value(std::stoi(id))}}});
    received("SZLATET", {{{"SZAMLSZM", Value(id + "00000001")}, {"TETSZ", Value(1)}}});
    if (cut) fs::resize_file(recv_ + "SZLATET.DBF", fs::file_size(recv_ + "SZLATET.DBF") - 20);
    std::vector<os::PackItem> items;
    for (const auto& e : fs::directory_iterator(recv_)) items.push_back({e.path().string(), "tovabbit/" + e.path().filename().string()});
    const auto r = os::pack7z(root_ + "/" + id + "VABDBF.7Z", items);
    ASSERT_TRUE(r.ok) << r.message;
  };
  archive("03", false);
  archive("05", true);
  archive("10", false);
  archive("11", false);
  fs::remove_all(recv_);
  branch::RABEMAS();
  EXPECT_FALSE(fs::exists(root_ + "/03VABDBF.7Z"));
  EXPECT_FALSE(fs::exists(root_ + "/10VABDBF.7Z"));
  EXPECT_TRUE(fs::exists(root_ + "/05VABDBF.7Z")) << "refused: kept";
  EXPECT_TRUE(fs::exists(root_ + "/11VABDBF.7Z"));
  EXPECT_EQ(central("SZLAFEJ", {"SZAMLSZAM"}), (std::vector<std::string>{"0300000001", "1000000001"}));
  ASSERT_EQ(boxes.size(), 1u) << "only the refused archive speaks";
  EXPECT_NE(boxes[0].find("SZLATET.DBF, 1. rekord"), std::string::npos) << boxes[0];
  for (const auto& e : fs::directory_iterator(root_)) EXPECT_NE(e.path().filename().string().rfind(".fogad", 0), 0u);
}

}  // namespace
}  // namespace vab::testing
