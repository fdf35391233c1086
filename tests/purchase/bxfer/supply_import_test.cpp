// Forwarded voucher files taken in as incoming supplies: a file written by the sending side
// comes back as a supply with its header and items and posts its stock once; a second run of
// the same file is refused and posts nothing; a file that cannot be taken in (damaged, not a
// voucher, an unknown article, no lines, no supplier) stays in TOVABBIT, named; the supplier
// code sent along; two workstations importing at once take each file once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/rt/numbers.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "killed_child.h"
#include "purchase/supplies/forwarding.h"
#include "purchase/supplies/supply_import.h"
#include "purchase/supplies/supply_store.h"
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_import.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
namespace sup = purchase::supplies;

class SupplyImport : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    rt::publics::set("nTphKod", Value(1));
    seed("partner", {{{"PSZAM", Value(123)}, {"PNEV", Value("Szállító Kft.")}}, {{"PSZAM", Value(9)}, {"PNEV", Value("Kilences Bt.")}}});
    seed("raktar", {opening(1, "A-100", 10, 100), opening(1, "B-200", 10, 100)});
    fs::create_directories(folder());
    rt::registerFunction("FBEMASOL", [](rt::Args) { return Value(true); });
  }
  fs::path folder() const { return data_ / "TOVABBIT"; }
  void supplierCode(const std::string& text, bool inFolder = true) {
    std::ofstream(inFolder ? folder() / "SZALLKOD.TXT" : data_ / "SZALLKOD.TXT", std::ios::binary) << text;
  }
  struct Line {
    const char* article;
    double qty, price;
  };
  // A voucher file as the sending side writes it: the movement table's structure, or its first
  // `fields` fields.
  void voucherFile(const std::string& name, const std::vector<Line>& lines, int site = 5, int fields = 0) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    std::vector<table::FieldDef> defs = table::workAreas().currentArea()->structure();
    if (fields > 0) defs.resize(static_cast<size_t>(fields));
    const std::string path = (folder() / name).string();
    table::createTable(path, defs);
    const int area = table::workAreas().use({path, "VOUCHER", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    int n = 0;
    for (const Line& l : lines) {
      ASSERT_TRUE(w->append());
      w->fieldPut(1, Value(++n));
      w->fieldPut(2, Value(1));
      w->fieldPut(5, Value(rt::Date::fromYmd(2024, 5, 2)));
      w->fieldPut(6, Value(l.article));
      w->fieldPut(7, Value::number(l.qty, 2));
      w->fieldPut(8, Value::number(l.price, 2));
      w->fieldPut(9, Value(name.substr(0, name.find('.'))));
      if (fields == 0 || fields >= 10) w->fieldPut(10, Value(site));
    }
    w->commit();
    table::workAreas().close(area);
  }
  // Every live record of a table, each field as text.
  static std::vector<std::vector<std::string>> rows(const char* desc) {
    std::vector<std::vector<std::string>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      std::vector<std::string> r;
      for (int f = 1; f <= w->fieldCount(); ++f) {
        const Value v = w->fieldGet(f);
        r.push_back(v.isNumeric() ? rt::fixedText(v.asNumber(), 2)
                    : v.isDate()  ? v.asDate().dtos()
                                  : std::string(rt::rtrim(v.stringOr(""))));
      }
      out.push_back(r);
    }
    return out;
  }
  bool saidAbout(const std::string& file) const {
    for (const auto& b : boxes)
      if (b.find(file) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SupplyImport, TheSupplierCodeSentAlong) {
  const struct {
    const char* inFolder;  // nullptr: no file
    const char* inData;
    int code;
  } cases[] = {{"123", nullptr, 123}, {" 42\r\n", "7", 42}, {"", "77", 77},     {nullptr, "77", 77}, {"0", "0", 0},
               {"12.5", nullptr, 0},  {"abc", nullptr, 0},   {nullptr, nullptr, 0}, {"-3", nullptr, 0}, {"99999", nullptr, 0}};
  for (const auto& c : cases) {
    fs::remove(folder() / "SZALLKOD.TXT");
    fs::remove(data_ / "SZALLKOD.TXT");
    if (c.inFolder) supplierCode(c.inFolder);
    if (c.inData) supplierCode(c.inData, false);
    EXPECT_EQ(sup::forwardedSupplier(), c.code) << (c.inFolder ? c.inFolder : "-") << " / " << (c.inData ? c.inData : "-");
  }
}

// One rule for every import of the folder: voucher files of every year, oldest first; not the
// article file, a name without a leading digit, a file half-written beside its target, a link.
TEST_F(SupplyImport, TheFilesThatWait) {
  for (const char* n : {"24000001.DBF", "99000005.dbf", "05000002.DBF", "19000003.DBF", "K_AGTOR.DBF", "XX000001.DBF", "~12_24000009.DBF",
                        "24000004.TXT"})
    std::ofstream(folder() / n) << "x";
  fs::create_symlink(folder() / "24000001.DBF", folder() / "24000008.DBF");
  fs::create_directory(folder() / "24000007.DBF");
  EXPECT_EQ(stock::waitingFiles(folder().string()),
            (std::vector<std::string>{"99000005.dbf", "05000002.DBF", "19000003.DBF", "24000001.DBF"}));
}

TEST_F(SupplyImport, ARoundTripPostsOnceAndASecondRunIsRefused) {
  // The sending side: an issue voucher to remote site 5, written into its folder and carried over.
  seed("forg", {{{"FSZAM", Value(1)}, {"FMOZGAS", Value(1)}, {"FKIRAKTAR", Value(1)}, {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 2))},
                 {"FCIKK", Value("A-100")}, {"FMENNY", Value::number(4, 2)}, {"FAR", Value::number(12.5, 2)},
                 {"FBIZSZAM", Value("2405000001")}, {"FBERAKTART", Value(5)}},
                {{"FSZAM", Value(2)}, {"FMOZGAS", Value(1)}, {"FKIRAKTAR", Value(1)}, {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 2))},
                 {"FCIKK", Value("B-200")}, {"FMENNY", Value::number(1.5, 2)}, {"FAR", Value::number(3, 2)},
                 {"FBIZSZAM", Value("2405000001")}, {"FBERAKTART", Value(5)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  answers = {"N"};
  sup::FORGTOV(Value("2405000001"));
  for (const char* ext : {".DBF", ".DBT"})
    if (fs::exists(data_ / "TOVABB05" / (std::string("05000001") + ext)))
      fs::copy_file(data_ / "TOVABB05" / (std::string("05000001") + ext), folder() / (std::string("05000001") + ext));
  ASSERT_TRUE(fs::exists(folder() / "05000001.DBF"));
  // Kept, with its memo file, to be brought again.
  fs::create_directories(dir_ / "kept");
  for (const auto& e : fs::directory_iterator(folder())) fs::copy_file(e.path(), dir_ / "kept" / e.path().filename());
  supplierCode("123");
  const double a = balance(1, "A-100").qty, b = balance(1, "B-200").qty;

  // The receiving side.
  boxes.clear();
  answers.clear();
  sup::BSZDBFFELD();
  const auto heads = rows("bszfej");
  ASSERT_EQ(heads.size(), 1u) << (boxes.empty() ? "" : boxes.back());
  const auto& h = heads[0];
  EXPECT_EQ(h[0], "1.00");
  EXPECT_NE(h[1], "0.00") << "a number drawn";
  EXPECT_EQ(h[2], "05000001.DBF");
  EXPECT_EQ(h[3], "20240502");
  EXPECT_EQ(h[4], "123.00");
  EXPECT_EQ(h[5], "HUF");
  EXPECT_EQ(h[6], "1.00");
  EXPECT_EQ(h[9], " 5 raktárból");
  const auto items = rows("bsztet");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0][0], h[1]);
  EXPECT_EQ((std::vector<std::string>{items[0][1], items[0][2], items[0][3], items[0][4]}),
            (std::vector<std::string>{"1.00", "A-100", "4.00", "12.50"}));
  EXPECT_EQ((std::vector<std::string>{items[1][1], items[1][2], items[1][3], items[1][4]}),
            (std::vector<std::string>{"2.00", "B-200", "1.50", "3.00"}));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, a + 4);
  EXPECT_DOUBLE_EQ(balance(1, "B-200").qty, b + 1.5);
  EXPECT_FALSE(fs::exists(folder() / "05000001.DBF")) << "taken in, erased";
  EXPECT_FALSE(fs::exists(folder() / "SZALLKOD.TXT")) << "the batch is done";

  // The same file again: refused, naming the supply; nothing posted, the file stays.
  for (const auto& e : fs::directory_iterator(dir_ / "kept")) fs::copy_file(e.path(), folder() / e.path().filename());
  supplierCode("123");
  boxes.clear();
  sup::BSZDBFFELD();
  EXPECT_EQ(rows("bszfej").size(), 1u);
  EXPECT_EQ(rows("bsztet").size(), 2u);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, a + 4);
  EXPECT_TRUE(fs::exists(folder() / "05000001.DBF"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("már feldolgozásra került: " + std::string(rt::alltrim(h[1].substr(0, h[1].find('.'))))), std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes.back().find("05000001.DBF"), std::string::npos) << "the run lists what stays";
}

TEST_F(SupplyImport, AFileThatCannotBeTakenInStaysNamed) {
  supplierCode("123");
  voucherFile("24000001.DBF", {{"A-100", 1, 1}});
  // Cut off half-way, as a broken copy leaves it.
  fs::resize_file(folder() / "24000001.DBF", fs::file_size(folder() / "24000001.DBF") / 2);
  voucherFile("24000002.DBF", {{"A-100", 1, 1}}, 5, 9);     // not the voucher's first ten fields
  voucherFile("24000004.DBF", {});                          // no lines
  voucherFile("24000005.DBF", {{"A-100", -1, 1}});          // a negative quantity
  voucherFile("24000006.DBF", {{"A-100", 1, 123456789}});   // a price the item cannot hold
  std::ofstream(folder() / "24000007.DBF", std::ios::binary) << "not a table at all";
  const double a = balance(1, "A-100").qty;
  sup::BSZDBFFELD();
  for (const char* f : {"24000001.DBF", "24000002.DBF", "24000004.DBF", "24000005.DBF", "24000006.DBF", "24000007.DBF"}) {
    EXPECT_TRUE(fs::exists(folder() / f)) << f;
    EXPECT_TRUE(saidAbout(f)) << f;
  }
  EXPECT_TRUE(rows("bszfej").empty());
  EXPECT_TRUE(rows("bsztet").empty());
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, a);
  EXPECT_TRUE(fs::exists(folder() / "SZALLKOD.TXT")) << "kept for the files that wait";
}

// A line whose article this firm lacks is taken with an empty settlement price, and the clerk
// is told which lines those were; the known article's line gets its own.
TEST_F(SupplyImport, AnArticleThisFirmLacksIsTakenWithoutSettlementPrice) {
  supplierCode("123");
  {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(rt::padr("A-100", static_cast<size_t>(w->fieldDef(1).len))), false));
    ASSERT_TRUE(w->rlock());
    w->fieldPut("AELSZAR", Value::number(9.5, 2));
    w->commit();
    w->unlockAll();
  }
  voucherFile("24000003.DBF", {{"A-100", 2, 10}, {"X-999", 3, 4}, {"Y-1", 1, 1}});
  sup::BSZDBFFELD();
  const auto heads = rows("bszfej");
  ASSERT_EQ(heads.size(), 1u) << (boxes.empty() ? "" : boxes.back());
  const auto items = rows("bsztet");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{items[0][2], items[0][3], items[0][4], items[0][5]}),
            (std::vector<std::string>{"A-100", "2.00", "10.00", "9.50"}));
  EXPECT_EQ((std::vector<std::string>{items[1][2], items[1][3], items[1][4], items[1][5]}),
            (std::vector<std::string>{"X-999", "3.00", "4.00", "0.00"}));
  EXPECT_EQ(items[2][2], "Y-1");
  EXPECT_FALSE(fs::exists(folder() / "24000003.DBF")) << "taken in, erased";
  const std::string number = heads[0][1].substr(0, heads[0][1].find('.'));
  EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                      "A 24000003.DBF állomány " + number +
                          ". számú beszállításként feldolgozásra került.|Az árutörzsben nem szereplő áruk, elszámoló ár nélkül:|"
                          "2. tétel: X-999, 3. tétel: Y-1"),
            boxes.end())
      << (boxes.empty() ? "" : boxes.back());
}

TEST_F(SupplyImport, TheSupplierMustExist) {
  voucherFile("24000011.DBF", {{"A-100", 1, 1}});
  const struct {
    const char* code;  // SZALLKOD.TXT in TOVABBIT, nullptr none
    std::deque<std::string> answers;
    bool picks;        // the picker chooses partner 9
    const char* supplier;  // nullptr: the file stays
  } cases[] = {{"555", {"N"}, false, nullptr}, {nullptr, {"N"}, false, nullptr}, {"0", {"I"}, false, nullptr},
               {"555", {"I"}, true, "9.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code ? c.code : "none");
    fs::remove(folder() / "SZALLKOD.TXT");
    if (c.code) supplierCode(c.code);
    rt::registerFunction("VEVOEDIT", [&c](rt::Args) {
      if (!c.picks) return Value(false);
      return Value(table::workAreas().currentArea()->seek(Value(9), false));
    });
    answers = c.answers;
    boxes.clear();
    const sup::FileTaken r = sup::BSZFELD("24000011.DBF", true);
    if (!c.supplier) {
      EXPECT_EQ(r, sup::FileTaken::Stays);
      EXPECT_TRUE(rows("bszfej").empty()) << "never partner 1";
      EXPECT_TRUE(fs::exists(folder() / "24000011.DBF"));
      EXPECT_TRUE(saidAbout("24000011.DBF"));
    } else {
      EXPECT_EQ(r, sup::FileTaken::Stored) << (boxes.empty() ? "" : boxes.back());
      ASSERT_EQ(rows("bszfej").size(), 1u);
      EXPECT_EQ(rows("bszfej")[0][4], c.supplier);
    }
  }
}

// Two workstations run the import over the same waiting files at once: every file becomes one
// supply, posted once.
TEST_F(SupplyImport, TwoStationsAtOnceTakeEachFileOnce) {
  supplierCode("123");
  const int files = 6;
  for (int i = 1; i <= files; ++i) voucherFile("240001" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DBF", {{"A-100", 1, 2}});
  const double a = balance(1, "A-100").qty;
  rt::publics::set("lNetwork", Value(true));  // the tables shared, as between workstations
  // Their indexes made once, as an installation has them, before the stations start.
  for (const char* t : {"bszfej", "bsztet", "agtor", "partner", "raktar", "forg"}) ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1)));
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  table::workAreas().closeAll();
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      char c;
      ::close(go[1]);
      (void)!::read(go[0], &c, 1);
      sup::BSZDBFFELD();
      table::workAreas().closeAll();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);  // both start together
  for (pid_t p : kids) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto heads = rows("bszfej");
  std::map<std::string, int> waybills;
  for (const auto& h : heads) ++waybills[h[2]];
  EXPECT_EQ(waybills.size(), static_cast<size_t>(files));
  for (const auto& [w, n] : waybills) EXPECT_EQ(n, 1) << w;
  EXPECT_EQ(rows("bsztet").size(), static_cast<size_t>(files));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, a + files);
  EXPECT_TRUE(sup::BSZFELD("24000101.DBF", false) == sup::FileTaken::Gone);
}

// A station killed before any write of an import, then the broken supplies finished and the
// import run again: the file ends as one supply, its stock posted once.
TEST_F(SupplyImport, KilledBeforeEachWriteTheFileIsPostedOnce) {
  supplierCode("123");
  voucherFile("24000021.DBF", {{"A-100", 2, 5}, {"B-200", 1, 3}});
  const double a = balance(1, "A-100").qty, b = balance(1, "B-200").qty;
  for (const char* t : {"bszfej", "bsztet", "agtor", "partner", "raktar"}) ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1)));
  table::workAreas().closeAll();
  const fs::path keep = dir_ / "PRISTINE";
  fs::remove_all(keep);
  fs::copy(data_, keep, fs::copy_options::recursive);
  const auto restore = [&] {
    table::workAreas().closeAll();
    fs::remove_all(data_);
    fs::copy(keep, data_, fs::copy_options::recursive);
  };
  // The import run in a child, killed before its `killAt`-th write.
  const auto child = [](int killAt) {
    return runKilledChild(killAt, [] { return sup::BSZFELD("24000021.DBF", true) == sup::FileTaken::Stored; });
  };
  const int writes = child(0);
  ASSERT_GT(writes, 3);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
    restore();
    ASSERT_EQ(child(n), -1);
    sup::finishBrokenSupplies();
    table::workAreas().closeAll();
    boxes.clear();
    const sup::FileTaken again = sup::BSZFELD("24000021.DBF", true);
    EXPECT_EQ(rows("bszfej").size(), 1u);
    EXPECT_EQ(rows("bsztet").size(), 2u);
    EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, a + 2);
    EXPECT_DOUBLE_EQ(balance(1, "B-200").qty, b + 1);
    // Finished from its journal: the file is refused as taken in and stays; absent: taken now;
    // killed after the file was erased: nothing waits.
    if (again == sup::FileTaken::Stays) EXPECT_TRUE(saidAbout("már feldolgozásra került")) << (boxes.empty() ? "" : boxes.back());
    else EXPECT_TRUE(again == sup::FileTaken::Stored || again == sup::FileTaken::Gone);
  }
}

TEST_F(SupplyImport, WithoutTheReceivingCopyTheFolderIsTaken) {
  rt::unregisterFunction("FBEMASOL");
  sup::BSZDBFFELD();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "A beszállító állományok másolása nem érhető el ebben a változatban:|a TOVABBIT mappában várakozó állományok kerülnek feldolgozásra.");
  EXPECT_EQ(boxes[1], "Nincs feldolgozásra váró beszállító állomány !");
  // The receiving copy cancelled: nothing more.
  rt::registerFunction("FBEMASOL", [](rt::Args) { return Value(false); });
  boxes.clear();
  sup::BSZDBFFELD();
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::testing
