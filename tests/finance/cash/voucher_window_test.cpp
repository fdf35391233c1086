// The cash voucher window: the row count and layout values, the switches and titles, the
// refusals before the window opens (as a second workstation holding the voucher too), a new
// voucher's defaults and provisional number, and what the window gives back to its caller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "sales/helpers/named_stand_in.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace vab::finance::cash;
using CashwinFields = std::vector<std::pair<const char*, Value>>;

// What a window showed its other parts when they ran.
struct CashwinSeen {
  int runs = 0;
  Hook hook = Hook::Entry;
  std::vector<Value> aGet;
  std::vector<double> win;
  std::string tph;
  std::string dev;
  std::string direction;
  bool locked = false;
};

class CashwinWindow : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("cashwin");
    std::ofstream(data_ / "PENZUGY.TXT") << "1";
    openDataDir();
    describeCashTables();
    if (!rt::findFunction("PTIND"))
      rt::registerFunction("PTIND", [](rt::Args a) { return Value(rt::str(a[1].numberOr(0), 12)); }, 1, 1, true);
    switches_detail::resetRowCount();
    switches_detail::resetCachedSwitches();
    P_ST_FELTOLT(Value(18), Value(7));
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("UJKULCS", [this](rt::Args a) {
      takes.push_back(a[2].logicalOr(true));
      return Value(nextKey);
    });
    rt::registerFunction("PZUTDAT", [this](rt::Args) { return Value(lastClosing); });
    rt::registerFunction("RDATELL", [this](rt::Args) { return Value(earlier); });
    rt::registerFunction("GETTOR", [](rt::Args) {
      const Value aGet = util::varValue("aGet");
      for (int r = 1; r <= P_TET_DB(); ++r) {
        aGetPut(aGet, rowStart(r) + kRowTitle, Value("   "));
        aGetPut(aGet, rowStart(r) + kRowAmount, Value(0));
      }
      return Value();
    });
    rt::registerFunction("PTETOSSZ", [](rt::Args) { return Value(0); });
    for (Hook h : {Hook::ItemGrid, Hook::Entry, Hook::Delete, Hook::Browse}) saved[h] = windowHook(h);
    setWindowHook(Hook::ItemGrid, [](VoucherWindow&) { return true; });
    for (Hook h : {Hook::Entry, Hook::Delete, Hook::Browse})
      setWindowHook(h, [this, h](VoucherWindow& w) {
        ++seen.runs;
        seen.hook = h;
        seen.aGet = {Value()};  // 1-based as the window's aGet
        for (const Value& v : w.aGet.asArray()->items) seen.aGet.push_back(v);
        seen.win.clear();
        seen.win = {w.aWin.asArray()->at(1).numberOr(-1), w.aWin.asArray()->at(2).numberOr(-1), w.bottomRow, w.rightColumn};
        seen.tph = util::varValue("cTphKod").stringOr("");
        seen.dev = w.cDev;
        seen.direction = w.cIrany;
        seen.locked = w.locked;
        w.lMentve = saves;
        return true;
      });
  }
  void TearDown() override {
    for (auto& [h, step] : saved) setWindowHook(h, step);
    switches_detail::resetRowCount();
    switches_detail::resetCachedSwitches();
    P_ST_FELTOLT(Value(18), Value(7));
    for (const char* f : {"PTARTTDB.TXT", "PAFAMEGJ.TXT", "PTARSZEM.TXT", "PBNYOM.TXT", "PBF6NSET.TXT", "KESKENYP.TXT"})
      std::filesystem::remove(data_ / f);
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  // The cash tables as the finance set-up describes them (made here when they are missing).
  void describeCashTables(std::vector<table::FieldDef> headerExtra = {}) {
    for (const char* t : {"PTARFEJ", "PTARTET", "PENZTAR", "SZEMELY"}) {
      const auto path = data_ / (std::string(t) + ".DBF");
      if (!std::filesystem::exists(path) || (headerExtra.size() && std::string(t) == "PTARFEJ"))
        makeCatalogueTable(t, path.string(), std::string(t) == "PTARFEJ" ? headerExtra : std::vector<table::FieldDef>{});
    }
    std::vector<Value> titles;
    for (const char* h : {"Bizonylatszám", "Kiadás/Bevétel", "Bizonylat dátuma", "Partner", "Partner", "Összeg",
                          "Mellékletek [db]", "Kiállító", "Ellenőr", "Utalványozó", "Pénztáros", "Teljesítés napja",
                          "Rögz.napja", "R.kód", "Pénztár kód", "Számla kapcsolat", "Dev.nem", "Dev.szorz."})
      titles.emplace_back(Value(h));
    for (const auto& f : headerExtra) titles.emplace_back(Value(f.name));
    rt::publics::set("ptarfej", makeDescriptor({"PTARFEJ", "Pénztárbizonylatok"}, Value::array(titles), Value(),
                                               {{"PTF_SZ", "PTSZAM"}}));
    rt::publics::set("ptartet", makeDescriptor({"PTARTET", "Tételek"}, Value::array(std::vector<Value>(7, Value("T"))), Value(),
                                               {{"PTT_S", "PTTSOR"}}));
    rt::publics::set("penztar", makeDescriptor({"PENZTAR", "Pénztárak"}, Value::array(std::vector<Value>(7, Value("P")))));
    rt::publics::set("szemely", makeDescriptor({"SZEMELY", "Személyek"}, Value::array(std::vector<Value>(3, Value("S")))));
  }
  void voucher(double number, const rt::Date& date, CashwinFields more = {}) {
    CashwinFields f{{"PTSZAM", Value(number, 0)}, {"PTKIBE", Value("B")},          {"PTDATUM", Value(date)},
                    {"PTOSSZEG", Value(100.0, 2)}, {"PTPENZTKOD", Value(1)},       {"PTROGZDAT", Value(date)},
                    {"PTTELJDAT", Value(date)}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord("ptarfej", f);
  }
  void file(const char* name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }
  // The item table made again with an item number `width` digits wide.
  void itemNumberDigits(int width) {
    table::workAreas().closeAll();
    std::vector<table::FieldDef> fields;
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == "PTARTET")
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.name == "PTTTETEL" ? width : f.width, f.decimals});
    ASSERT_FALSE(fields.empty());
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.path().filename().string().rfind("PTARTET", 0) == 0) std::filesystem::remove(e.path());
    table::createTable((data_ / "PTARTET.DBF").string(), fields);
  }

  std::vector<std::string> boxes;
  std::string answer = "N";
  std::vector<bool> takes;
  Value nextKey = Value(7.0, 0);
  rt::Date lastClosing;
  bool earlier = false;
  bool saves = false;
  CashwinSeen seen;
  std::map<Hook, WindowStep> saved;
};

TEST_F(CashwinWindow, RowCountFollowsTheMarkerFiles) {
  struct Case {
    const char* rows;  // "PTARTTDB.TXT" content, nullptr: no file
    bool vat;          // "PAFAMEGJ.TXT"
    int digits;        // width of the item number PTTTETEL
    int expect;
  };
  const std::string tooLong(5000, '9');
  const Case cases[] = {
      {nullptr, false, 1, 8}, {"12", false, 2, 12}, {"5", false, 2, 8},  {"21", false, 2, 8},      {"abc", false, 2, 8},
      {nullptr, true, 1, 9},  {"5", true, 1, 9},    {"12", true, 2, 12}, {"\x01\xff\x00", false, 2, 8}, {"6", false, 1, 6},
      {"20\r\n", false, 2, 20}, {tooLong.c_str(), false, 2, 8},
      // One digit numbers nine items at most.
      {"12", false, 1, 9}, {"12", true, 1, 9}, {"20", false, 1, 9}, {"9", false, 1, 9},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(data_ / "PTARTTDB.TXT");
    std::filesystem::remove(data_ / "PAFAMEGJ.TXT");
    itemNumberDigits(c.digits);
    if (c.rows) file("PTARTTDB.TXT", std::string(c.rows, c.rows[0] == '\x01' ? 3 : std::strlen(c.rows)));
    if (c.vat) file("PAFAMEGJ.TXT", "");
    switches_detail::resetRowCount();
    EXPECT_EQ(P_TET_DB(), c.expect) << (c.rows ? c.rows : "none") << " " << c.vat << " " << c.digits;
  }
  // Kept for the program run: a later file changes nothing.
  file("PTARTTDB.TXT", "7");
  EXPECT_EQ(P_TET_DB(), std::end(cases)[-1].expect);
}

TEST_F(CashwinWindow, LayoutValuesAndPanelRows) {
  P_ST_FELTOLT(Value(18));  // the header count alone keeps the item layout
  EXPECT_EQ(P_FEJ_LEN(), 18);
  EXPECT_EQ(PT_ROVATDB(), 5);
  P_ST_FELTOLT(Value(20), Value(10));  // job number and tariff/weight columns
  EXPECT_EQ(P_FEJ_LEN(), 20);
  EXPECT_EQ(PT_ROVATDB(), 8);
  EXPECT_EQ(jobNumberWidth(), 8);
  EXPECT_EQ(rowStart(1), 21);
  EXPECT_EQ(rowStart(2), 29);
  EXPECT_EQ(tariffOffset(), 6);
  EXPECT_EQ(weightOffset(), 7);
  itemNumberDigits(2);
  file("PTARTTDB.TXT", "12");
  switches_detail::resetRowCount();
  EXPECT_EQ(totalElem(), 20 + 12 * 8 + 1);
  EXPECT_EQ(aGetSize(), totalElem() + 1);
  const auto rows = panelFieldList().asArray()->items;
  ASSERT_EQ(rows.size(), 4u + 1 + 12 + 5);
  EXPECT_EQ(rows[0].numberOr(0), 1);
  EXPECT_EQ(rows[1].numberOr(0), 12);
  EXPECT_EQ(rows[4].asArray()->at(1).stringOr("?"), "");
  EXPECT_EQ(rows[5].asArray()->at(1).stringOr(""), "1.");
  EXPECT_EQ(rows[13].asArray()->at(1).stringOr(""), "9.");
  EXPECT_EQ(rows[14].asArray()->at(1).stringOr(""), "10");
  EXPECT_EQ(rows[17].numberOr(0), 7);
  EXPECT_EQ(rows[21].numberOr(0), 11);
}

TEST_F(CashwinWindow, SwitchesAndTitles) {
  EXPECT_EQ(PBFEJLEC(1, "B"), "Bevételi pénztárbizonylat ");
  EXPECT_EQ(PBFEJLEC(1, "K"), "Kiadási pénztárbizonylat ");
  EXPECT_EQ(PBFEJLEC(2, "K"), "Ausgabekassenschein ");
  EXPECT_EQ(PBFEJLEC(3, "B"), "Cash receipt ");
  EXPECT_EQ(PBFEJLEC(3, "K"), "Cash expense ");
  EXPECT_EQ(PBFEJLEC(4, "B"), "");
  const auto months = HOVEG().asArray()->items;
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[1].numberOr(0), 28);
  EXPECT_EQ(months[11].numberOr(0), 31);
  // No marker files.
  EXPECT_TRUE(F6PBKAPCSOL());
  EXPECT_TRUE(TESZT());
  EXPECT_FALSE(KESKENYPP());
  EXPECT_TRUE(PBNYOM());
  EXPECT_FALSE(LRULAMUZ());
  // The cached two keep their first answer; the others follow the files.
  file("PBF6NSET.TXT", "");
  file("PBIZPROB.TXT", "");
  file("KESKENYP.TXT", "");
  EXPECT_TRUE(F6PBKAPCSOL());
  EXPECT_FALSE(TESZT());
  EXPECT_TRUE(KESKENYPP());
  switches_detail::resetCachedSwitches();
  EXPECT_FALSE(F6PBKAPCSOL());
  std::filesystem::remove(data_ / "PBIZPROB.TXT");
  // The installation's forwarding function decides when it exists.
  rt::registerFunction("RulaMuz", [](rt::Args) { return Value(true); });
  EXPECT_TRUE(LRULAMUZ());
  rt::registerFunction("RulaMuz", [](rt::Args) { return Value("I"); });
  EXPECT_FALSE(LRULAMUZ());
}

TEST_F(CashwinWindow, PrintAfterSaveIsOffUnderACegFolder) {
  const std::filesystem::path ceg = dir_ / "ceg01";
  std::filesystem::create_directories(ceg);
  rt::setTaskDataDir(ceg.string());
  EXPECT_FALSE(PBNYOM());
  std::ofstream(ceg / "PBNYOM.TXT") << "";
  EXPECT_FALSE(PBNYOM());  // kept
  switches_detail::resetCachedSwitches();
  EXPECT_TRUE(PBNYOM());
  rt::setTaskDataDir(data_.string());
}

// Every refusal before the window opens, and the view that opens where a change is refused.
TEST_F(CashwinWindow, RefusalsBeforeTheWindowOpens) {
  const rt::Date day = rt::Date::fromYmd(2025, 3, 31);
  voucher(5, day);
  voucher(6, rt::Date::fromYmd(2025, 4, 2));
  struct Case {
    const char* what;
    double number;
    int mode;
    rt::Date closing;
    bool earlier;
    std::string message;  // "" when the window opens
  } cases[] = {
      {"not found, modify", 99, 2, {}, false, "Nincs ilyen bizonylat !"},
      {"not found, delete", 99, 3, {}, false, "Nincs ilyen bizonylat !"},
      {"not found, view", 99, 4, {}, false, "Nincs ilyen bizonylat !"},
      {"closing day, modify", 5, 2, day, false, "A bizonylat lezárt időszakba esik !|Nem módosítható !"},
      {"closing day, delete", 5, 3, day, false, "A bizonylat lezárt időszakba esik !|Nem törölhető !"},
      {"closing day, view", 5, 4, day, false, ""},
      {"after the closing", 6, 2, day, false, ""},
      {"recorded earlier", 6, 2, {}, true, "(RDATELL)"},
      {"recorded earlier, view", 6, 4, {}, true, ""},
  };
  for (const Case& c : cases) {
    boxes.clear();
    seen = {};
    lastClosing = c.closing;
    earlier = c.earlier;
    EXPECT_FALSE(PTAR_KARB(Value(c.number, 0), c.mode)) << c.what;
    if (c.message.empty()) {
      EXPECT_EQ(seen.runs, 1) << c.what;
      EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes[0]);
      EXPECT_EQ(seen.locked, c.mode != 4) << c.what;
    } else {
      EXPECT_EQ(seen.runs, 0) << c.what;
      if (c.message[0] != '(') {
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0], c.message) << c.what;
      }
    }
  }
  // Posted to the ledger: refused with the posting message, when the installation keeps it.
  rt::registerFunction("KOMPKONT", [](rt::Args) { return Value(true); });
  int posted = 0;
  rt::registerFunction("PFELADVOLT", [&](rt::Args) { return ++posted, Value(); });
  seen = {};
  lastClosing = {};
  earlier = false;
  EXPECT_FALSE(PTAR_KARB(Value(6.0, 0), 2));
  // The base table has no posting field: nothing to refuse.
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(seen.runs, 1);
  // With the posting fields the set-up adds (19 and 20) a filled field 20 refuses a change.
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "PTF_SZ.NTX");
  describeCashTables({{"PTFELAZON", 'N', 8, 0}, {"PTFELJEL", 'C', 1, 0}});
  voucher(8, rt::Date::fromYmd(2025, 4, 2), {{"PTFELJEL", Value("M")}});
  voucher(9, rt::Date::fromYmd(2025, 4, 2));
  for (auto [number, mode, opens] : {std::tuple{8.0, 2, false}, {8.0, 3, false}, {8.0, 4, true}, {9.0, 2, true}}) {
    seen = {};
    posted = 0;
    PTAR_KARB(Value(number, 0), mode);
    EXPECT_EQ(seen.runs, opens ? 1 : 0) << number << " " << mode;
    EXPECT_EQ(posted, opens ? 0 : 1) << number << " " << mode;
  }
}

TEST_F(CashwinWindow, AVoucherHeldByAnotherWorkstationOpensOnlyForViewing) {
  voucher(5, rt::Date::fromYmd(2025, 4, 2));
  DB_IO(rt::publics::get("ptarfej"), DBIO_CLOSE);
  OtherWorkstation other(data_ / "PTARFEJ.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  // The retry question of the lock, declined.
  rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value("N");
  });
  for (int mode : {2, 3}) {
    seen = {};
    boxes.clear();
    EXPECT_FALSE(PTAR_KARB(Value(5.0, 0), mode)) << mode;
    EXPECT_EQ(seen.runs, 0) << mode;
    EXPECT_FALSE(boxes.empty()) << mode;  // the retry question, declined
  }
  seen = {};
  PTAR_KARB(Value(5.0, 0), 4);
  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.aGet.at(kAmount).numberOr(0), 100);
}

TEST_F(CashwinWindow, ARefusedOpeningLeavesTheFilteredListAsItWas) {
  for (int n = 1; n <= 4; ++n) voucher(n, rt::Date::fromYmd(2025, 4, 2));
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea* list = table::workAreas().currentArea();
  list->setFilter(table::compileExpression("PTSZAM > 1"), "PTSZAM > 1");
  const rt::BlockPtr filter = list->filterBlock();
  list->goTop();
  list->skip(1);
  const uint32_t rec = list->recNo();
  ASSERT_EQ(rec, 3u);
  Value getList = Value::array({Value("kept")});
  rt::PrivateScope scope;
  scope.declare("GetList", getList);
  const std::string tph = rt::publics::get("cTphKod").stringOr("");
  // Not found, then refused for the closing, then a view that opens and closes.
  lastClosing = rt::Date::fromYmd(2025, 4, 30);
  for (auto [number, mode] : {std::pair{9.0, 2}, {2.0, 2}, {1.0, 4}}) {
    PTAR_KARB(Value(number, 0), mode);
    table::WorkArea* now = table::workAreas().currentArea();
    ASSERT_EQ(now, list) << number;
    EXPECT_EQ(list->recNo(), rec) << number;
    EXPECT_EQ(list->filterText(), "PTSZAM > 1") << number;
    EXPECT_EQ(list->filterBlock(), filter) << number;
    EXPECT_EQ(util::varValue("GetList").asArray()->at(1).stringOr(""), "kept") << number;
    EXPECT_EQ(rt::publics::get("cTphKod").stringOr(""), tph) << number;
  }
  // Viewing record 1, hidden by the list's filter, worked through the cleared filter.
  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.aGet.at(kNumber).numberOr(0), 1);
}

// The cash voucher browse a window was opened from, as the window finds it (GETKBROWS): its
// cargo and the refreshes asked of it.
class CashwinBrowse : public rt::Object {
 public:
  Value cargo;
  std::vector<std::string> refreshes;
  std::string className() const override { return "XbpBrowse"; }
  Value getMember(std::string_view n) override { return rt::upper(n) == "CARGO" ? cargo : Value(); }
  Value callMethod(std::string_view n, rt::Args) override {
    refreshes.push_back(std::string(n));
    return {};
  }
};

// After an accepted edit the calling voucher browse shows it: the current row from the header
// table, every row from another cash table; after an abandoned edit, a deletion or from another
// browse nothing is refreshed.
TEST_F(CashwinWindow, AnAcceptedEditRefreshesTheCallingBrowse) {
  voucher(5, rt::Date::fromYmd(2025, 4, 2));
  auto browse = std::make_shared<CashwinBrowse>();
  NamedStandIn kbrows("GETKBROWS", [browse](rt::Args) { return Value(rt::ObjectPtr(browse)); });
  NamedStandIn sure("MMG", [](rt::Args) { return Value(true); });
  int endKey = 3;
  for (Hook h : {Hook::Entry, Hook::Delete})
    setWindowHook(h, [&endKey, h](VoucherWindow& w) {
      if (h == Hook::Entry) w.endKey = endKey;
      return true;
    });
  const struct {
    const char* what;
    int mode, key;
    const char* third;
    const char* caller;  // the caller's table
    std::vector<std::string> refreshed;
  } cases[] = {
      {"new, from the header browse", 1, 3, "PTARFEJ", "ptarfej", {"refreshCurrent"}},
      {"modified, from the item browse", 2, 3, "PTARTET", "ptartet", {"RefreshAll"}},
      {"left with Esc", 2, 27, "PTARFEJ", "ptarfej", {}},
      {"deleted", 3, 0, "PTARFEJ", "ptarfej", {}},
      {"from an invoice browse", 1, 3, "SZLAFEJ", "ptarfej", {}},
  };
  for (const auto& c : cases) {
    browse->cargo = Value::array({Value(), Value(), Value(c.third)});
    browse->refreshes.clear();
    endKey = c.key;
    ASSERT_TRUE(DBSELECT(rt::publics::get(c.caller), Value(false), Value(1))) << c.what;
    PTAR_KARB(c.mode == 1 ? Value(0) : Value(5.0, 0), c.mode, Value("B"));
    EXPECT_EQ(browse->refreshes, c.refreshed) << c.what;
  }
}

TEST_F(CashwinWindow, NewVoucherDefaults) {
  file("PTARSZEM.TXT", "12\r\n 3\r\nxyz\r\n 7");
  itemNumberDigits(2);
  file("PTARTTDB.TXT", "12");
  switches_detail::resetRowCount();
  rt::clock::setFixedLocal(2025, 6, 16, 10);
  PTAR_KARB(Value(0), 1, Value("K"));
  rt::clock::setFixed(std::nullopt);
  ASSERT_EQ(seen.runs, 1);
  const auto& g = seen.aGet;
  ASSERT_EQ(static_cast<int>(g.size()), aGetSize() + 1);
  EXPECT_EQ(g.at(kKind).stringOr(""), "K");
  EXPECT_EQ(g.at(kDate).asDate(), rt::Date::fromYmd(2025, 6, 16));
  EXPECT_EQ(g.at(kFulfilment).asDate(), rt::Date::fromYmd(2025, 6, 16));
  EXPECT_EQ(g.at(kIssuer).numberOr(-1), 12);
  EXPECT_EQ(g.at(kChecker).numberOr(-1), 3);
  EXPECT_EQ(g.at(kAuthoriser).numberOr(-1), 0);  // not a number: left 0
  EXPECT_EQ(g.at(kCashier).numberOr(-1), 7);
  EXPECT_EQ(g.at(kPartnerName).stringOr(""), std::string(30, ' '));
  EXPECT_EQ(g.at(totalElem()).numberOr(-1), 0);
  // The next running key is shown, not taken.
  EXPECT_EQ(g.at(kNumber).numberOr(0), 7);
  EXPECT_EQ(takes, std::vector<bool>{false});
  EXPECT_EQ(seen.direction, "-");
  // Window rows 2 to 29 for 12 item rows; a view of a voucher ends one row higher.
  EXPECT_EQ(seen.win.at(0), 2);
  EXPECT_EQ(seen.win.at(2), 29);
  voucher(5, rt::Date::fromYmd(2025, 4, 2));
  PTAR_KARB(Value(5.0, 0), 4);
  EXPECT_EQ(seen.win.at(2), 28);
}

TEST_F(CashwinWindow, OptionalHeaderFieldsAbsentOrPresent) {
  // The base header has none of them: the window opens and leaves their places alone.
  PTAR_KARB(Value(0), 1, Value("B"));
  ASSERT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.direction, "+");
  // A header with a posting identifier and a business branch: blank and 0 for a new voucher,
  // the stored values when modified.
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "PTF_SZ.NTX");
  describeCashTables({{"PTAZON", 'C', 15, 0}, {"PTUZLAG", 'N', 2, 0}});
  P_ST_FELTOLT(Value(20), Value(7));
  voucher(5, rt::Date::fromYmd(2025, 4, 2), {{"PTAZON", Value("AZ-1")}, {"PTUZLAG", Value(3)}});
  seen = {};
  PTAR_KARB(Value(0), 1, Value("B"));
  ASSERT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.aGet.at(19).stringOr("?"), std::string(15, ' '));
  EXPECT_EQ(seen.aGet.at(20).numberOr(-1), 0);
  PTAR_KARB(Value(5.0, 0), 2);
  EXPECT_EQ(rt::rtrim(seen.aGet.at(19).stringOr("")), "AZ-1");
  EXPECT_EQ(seen.aGet.at(20).numberOr(-1), 3);
}

// With year-bearing numbers and several desks the series is the window's own: the site code
// the rest of the program numbers with stays as it was, and an escaped desk choice opens nothing.
TEST_F(CashwinWindow, DeskSeriesStaysInTheWindow) {
  rt::publics::set("cPBiz_Pic", Value("9999999999"));
  rt::publics::set("lTobbPenzt", Value(true));
  rt::publics::set("cTphKod", Value("T"));
  Value desk = Value(2);
  rt::registerFunction("PENZTARBE", [&](rt::Args) { return desk; });
  rt::registerFunction("SORSZGEN", [](rt::Args a) { return Value(a[1].numberOr(0) == 2 ? "K" : "C"); });
  // The chosen desk's currency is its code alone, never the look-up's "code text" line.
  appendRecord("penztar", CashwinFields{{"PTKOD", Value(1)}, {"PTNEV", Value("Forint")}});
  appendRecord("penztar", CashwinFields{{"PTKOD", Value(2)}, {"PTNEV", Value("Euro")}, {"PTDEV", Value("EUR")}});
  PTAR_KARB(Value(0), 1, Value("B"));
  ASSERT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.tph, "K");
  EXPECT_EQ(seen.dev, "EUR");
  EXPECT_EQ(rt::publics::get("cTphKod").stringOr(""), "T");
  desk = Value(1);
  seen = {};
  PTAR_KARB(Value(0), 1, Value("B"));
  EXPECT_EQ(seen.dev, "HUF");
  desk = Value();
  seen = {};
  EXPECT_FALSE(PTAR_KARB(Value(0), 1, Value("B")));
  EXPECT_EQ(seen.runs, 0);
  EXPECT_EQ(rt::publics::get("cTphKod").stringOr(""), "T");
  rt::publics::release("cPBiz_Pic");
  rt::publics::release("lTobbPenzt");
}

// A desk past the last series character (desk 18 paying out under separate series) opens no
// window: the series is said to be refused, whether the desk is chosen or handed over.
TEST_F(CashwinWindow, ADeskWithoutASeriesOpensNoWindow) {
  rt::publics::set("cPBiz_Pic", Value("9999999999"));
  rt::publics::set("lTobbPenzt", Value(true));
  rt::registerFunction("PENZTARBE", [](rt::Args) { return Value(18); });
  rt::registerFunction("SORSZGEN", [](rt::Args a) { return Value(a[1].numberOr(0) == 18 ? "" : "C"); });
  for (const Value& handed : {Value(), Value(18)}) {
    seen = {};
    boxes.clear();
    EXPECT_FALSE(PTAR_KARB(Value(0), 1, Value("K"), Value(), handed)) << handed.numberOr(0);
    EXPECT_EQ(seen.runs, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("(18)"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("nem képezhető"), std::string::npos) << boxes[0];
  }
  rt::publics::release("cPBiz_Pic");
  rt::publics::release("lTobbPenzt");
}

TEST_F(CashwinWindow, AMissingPartOfTheWindowIsNamed) {
  setWindowHook(Hook::Entry, {});
  boxes.clear();
  EXPECT_FALSE(PTAR_KARB(Value(0), 1, Value("B")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos);
  rt::unregisterFunction("UJKULCS");
  boxes.clear();
  setWindowHook(Hook::Entry, [](VoucherWindow&) { return true; });
  EXPECT_FALSE(PTAR_KARB(Value(0), 1, Value("B")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("UJKULCS"), std::string::npos);
}

// The entry form's fields in cursor order, each knowing its element; the totals enter the
// change trace as totals. Optional fields join only where the header has them.
TEST_F(CashwinWindow, EntryFormFieldsCarryTheirElements) {
  std::vector<int> subscripts, traced;
  setWindowHook(Hook::Entry, [&](VoucherWindow&) {
    subscripts.clear();
    traced.clear();
    for (const Value& g : util::varValue("GetList").asArray()->items) {
      const Value sub = g.asObject()->getMember("Subscript");
      subscripts.push_back(sub.isArray() ? static_cast<int>(sub.asArray()->at(1).numberOr(0)) : 0);
    }
    for (const Value& t : util::varValue("aTrFldVez").asArray()->items) {
      const Value e = t.asArray()->at(1);
      traced.push_back(e.isArray() ? static_cast<int>(e.asArray()->at(2).numberOr(0)) : static_cast<int>(e.numberOr(0)));
    }
    return true;
  });
  PTAR_KARB(Value(0), 1, Value("B"));
  const int total = totalElem();
  EXPECT_EQ(subscripts, (std::vector<int>{1, 12, 3, 4, 5, 7, 8, 9, 10, 11, total}));
  EXPECT_EQ(traced, (std::vector<int>{1, 12, 3, 4, 5, 7, 8, 9, 10, 11, -total}));
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "PTF_SZ.NTX");
  describeCashTables({{"PTAZON", 'C', 15, 0}, {"PTUZLAG", 'N', 2, 0}});
  P_ST_FELTOLT(Value(20), Value(7));
  PTAR_KARB(Value(0), 1, Value("B"));
  EXPECT_EQ(subscripts, (std::vector<int>{1, 12, 3, 4, 5, 7, 19, 20, 8, 9, 10, 11, totalElem()}));
}

// ---- the menu entries ----

TEST_F(CashwinWindow, MenuEntriesWithoutADeskSayItAndOpenNothing) {
  int selections = 0;
  rt::registerFunction("SZLASEL", [&](rt::Args) { return ++selections, Value(); });
  rt::registerFunction("PTAR_LST", [&](rt::Args) { return ++selections, Value(); });
  rt::registerFunction("BOXMENU", [&](rt::Args) { return ++selections, Value(1); });
  for (const char* call : {"PTAR_FELV('B')", "PTAR_FELV('K')", "PTAR_MOD(2)", "PTAR_MOD(5)", "PPK('B')", "PPK('K')"}) {
    boxes.clear();
    seen = {};
    rt::macroEval(call);
    EXPECT_EQ(seen.runs, 0) << call;
    ASSERT_EQ(boxes.size(), 1u) << call;
    EXPECT_EQ(boxes[0], "Nincs pénztár megadva !") << call;
  }
  EXPECT_EQ(selections, 0);
  for (const char* name : {"PTAR_FELV", "PTAR_MOD", "PPK"}) EXPECT_TRUE(rt::isEntryPoint(name)) << name;
}

TEST_F(CashwinWindow, NewVouchersFollowOneAnotherUntilOneIsLeft) {
  appendRecord("penztar", CashwinFields{{"PTKOD", Value(1)}, {"PTNEV", Value("Forint")}});
  std::vector<std::string> kinds;
  int toSave = 2;
  setWindowHook(Hook::Entry, [&](VoucherWindow& w) {
    kinds.push_back(w.kind());
    w.lMentve = toSave-- > 0;
    return true;
  });
  PTAR_FELV(Value("K"));
  EXPECT_EQ(kinds, (std::vector<std::string>{"K", "K", "K"}));
  // With the marker file a box asks each time and opens on the kind chosen last; an escaped
  // box is a receipt.
  file("PTARBFEL.TXT", "");
  std::vector<int> answers{2, 0, 2}, starts;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    starts.push_back(static_cast<int>(a[4].numberOr(0)));
    const int c = answers.front();
    answers.erase(answers.begin());
    return Value(c);
  });
  kinds.clear();
  toSave = 2;
  PTAR_FELV(Value("B"));
  EXPECT_EQ(kinds, (std::vector<std::string>{"K", "B", "K"}));
  EXPECT_EQ(starts, (std::vector<int>{1, 2, 2}));
  std::filesystem::remove(data_ / "PTARBFEL.TXT");
}

TEST_F(CashwinWindow, InvoiceVoucherEntryHandsTheChoiceToTheSelection) {
  appendRecord("penztar", CashwinFields{{"PTKOD", Value(1)}, {"PTNEV", Value("Forint")}});
  int choice = 0;
  std::vector<std::string> got;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    got.push_back(a[1].asArray()->at(2).stringOr("") + "|" + a[2].asArray()->at(1).stringOr(""));
    return Value(choice);
  });
  rt::registerFunction("SZLASEL", [&](rt::Args a) {
    got.push_back(std::string("SZLASEL ") + a[2].stringOr("") + (a[5].logicalOr(false) ? " credit" : " invoice") + " " + a[6].stringOr(""));
    rt::assignVar("cIds", Value("W1"));
    rt::assignVar("nWorks", Value(3));
    return Value();
  });
  rt::registerFunction("BSZLASEL", [&](rt::Args a) { return got.push_back(std::string("BSZLASEL ") + a[2].stringOr("")), Value(); });
  rt::registerFunction("WORKDEL", [&](rt::Args a) { return got.push_back("WORKDEL " + a[1].stringOr("")), Value(); });
  PPK(Value("B"));  // Esc: no selection
  choice = 2;
  PPK(Value("B"));
  choice = 1;
  PPK(Value("K"));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Értékesítési jóváíráshoz|Értékesítési számlához bevételi pénztárbizonylat",
                     "Értékesítési jóváíráshoz|Értékesítési számlához bevételi pénztárbizonylat",
                     "SZLASEL B credit P", "WORKDEL W1",
                     "Beérkező jóváíráshoz|Beérkező számlához kiadási pénztárbizonylat", "BSZLASEL K"}));
  EXPECT_FALSE(rt::varExists("cIds"));
}

}  // namespace
}  // namespace vab::testing
