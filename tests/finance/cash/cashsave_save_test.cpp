// Saving and deleting cash vouchers: the new voucher as one unit with its number, items, links
// and signatories; refusals that write nothing; a station stopped before each write; two
// stations saving and linking at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "db/trace/trace.h"
#include "finance/cash/desks.h"
#include "finance/cash/links.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_save.h"
#include "finance/cash/voucher_window.h"
#include "finance/tables/money.h"
#include "platform/rt/money.h"
#include "platform/table/dbf.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "other_workstation.h"
#include "killed_child.h"
#include "station_process.h"
#include "sales/helpers/helpers_fixture.h"
#include "docstore/write_unit.h"
#include "util/workarea_save.h"
#include "cash_test_tables.h"

namespace vab::finance::cash::cashsave_save_test {

using rt::Value;

class CashsaveSave : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    P_ST_FELTOLT(Value(18), Value(7));
    switches_detail::resetRowCount();
    desks_detail::resetCurrencyForTests();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value(answer_);
    });
    rt::publics::set("lTobbPenzt", Value(false));
    rt::publics::set("lKulcsDbf", Value(false));
    makeTable("PTARFEJ", "ptarfej",
              test_tables::cashVoucherHeaderFields(),
              {"PTSZAM", "PTDATUM", "PTPARTNER", "PTPARKOD"});
    makeTable("PTARTET", "ptartet",
              test_tables::cashVoucherItemFields(),
              {"PTTSOR", "PTIND(PTTSOR*100+PTTTETEL)"});
    makeTable("KSZAMBAN", "kszamban",
              test_tables::cashSalesLinkFields(),
              {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("PNAPLO", "pnaplo",
              test_tables::cashClosingFields(),
              {"PNPENZTAR"});
    standInSettlement();
  }
  void TearDown() override {
    docstore::write_unit_detail::setWriteHook({});
    switches_detail::resetRowCount();
    desks_detail::resetCurrencyForTests();
    HelpersTest::TearDown();
  }

  // The settlement routines: KAPOCS appends one link per invoice (mode 1), SZKESZALL counts.
  void standInSettlement() {
    rt::registerFunction("KAPOCS", [this](rt::Args a) {
      const int mode = static_cast<int>(a[5].numberOr(0));
      kapocs_.push_back(a[1].stringOr("") + std::to_string(mode));
      const Value desc = rt::publics::get(a[1].stringOr("+") == "+" ? "kszamban" : "bszamban");
      CurrentAreaBack back;
      if (!DBSELECT(desc, Value(false), Value(1))) return Value(false);
      table::WorkArea& w = *table::workAreas().currentArea();
      if (mode == 2 || mode == 3) {
        bool found = false;
        for (uint32_t r = 1; r <= w.lastRec(); ++r) {
          w.goTo(r);
          if (w.deleted() || w.fieldGet(4).numberOr(0) != a[3].numberOr(-1)) continue;
          found = true;
          if (mode == 3 && w.rlock()) {
            w.deleteRecord();
            w.commit();
            w.unlockAll();
          }
        }
        if (mode == 2 && found) messages_.push_back("A bizonylat számlához kapcsolódik,|a módosításhoz szüntesse meg az összerendelést !");
        return Value(mode == 3 || !found);
      }
      for (size_t i = 1; i <= a[2].asArray()->size(); ++i) {
        if (!w.append()) return Value(false);
        w.fieldPut(1, a[2].asArray()->at(i));
        w.fieldPut(3, a[4].asArray()->at(i));
        w.fieldPut(4, a[3]);
        w.commit();
        w.unlockAll();
      }
      return Value(true);
    });
    rt::registerFunction("SZKESZALL", [this](rt::Args) {
      ++settled_;
      return Value();
    });
  }

  // Voucher 1 as stored (amount 100, items 60 and 40), loaded into a modify or delete window
  // that holds its record.
  VoucherWindow stored1(int nJel) {
    VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 60}, {"  2", "311", "Kettő", 40}});
    EXPECT_TRUE(saveVoucher(w));
    table::workAreas().closeAll();
    w.nJel = nJel;
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& h = *table::workAreas().currentArea();
    h.goTo(1);
    EXPECT_TRUE(h.rlock());
    w.locked = true;
    w.lockedRecord = 1;
    return w;
  }

  // The header table made anew with the currency stock fields PTDKESZL, PTDKESZLFT (19, 20).
  void currencyHeaders() {
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/PTARFEJ.DBF");
    for (int i = 1; i <= 4; ++i) std::filesystem::remove(root_ + "/PTARFEJ" + std::to_string(i) + ".NTX");
    std::vector<table::FieldDef> f = {{"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},
                                      {"PTPARKOD", 'N', 4, 0},   {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},
                                      {"PTMELL", 'N', 3, 0},     {"PTKIALL", 'N', 3, 0},    {"PTELLEN", 'N', 3, 0},
                                      {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0},  {"PTTELJDAT", 'D', 8, 0},
                                      {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 2, 0},
                                      {"PTSZLAKOD", 'N', 1, 0},  {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5},
                                      {"PTDKESZL", 'N', 13, 2},  {"PTDKESZLFT", 'N', 13, 2}};
    makeTable("PTARFEJ", "ptarfej", f, {"PTSZAM"});
  }

  // The window of a new receipt on desk 1 dated `day` with items {title, account, text, amount}.
  VoucherWindow window(const Value& day, const std::vector<std::tuple<const char*, const char*, const char*, double>>& rows,
                       const std::vector<std::pair<std::string, double>>& invoices = {}) {
    VoucherWindow w;
    w.nJel = 1;
    w.cBeKi = "B";
    w.nPenztar = Value(1);
    w.cDev = "HUF";
    w.cIrany = "+";
    w.aGet = Value::array(std::vector<Value>(static_cast<size_t>(aGetSize())));
    rt::publics::set("aGet", w.aGet);
    const ItemLayout l = windowLayout();
    GETTOR(w.aGet, l);
    auto put = [&](int n, const Value& v) { w.aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; };
    put(kNumber, Value(0));
    put(kKind, Value("B"));
    put(kDate, day);
    put(kPartner, Value(1));
    put(kPartnerName, Value("Vevő Kft."));
    put(kIssuer, Value(12));
    put(kChecker, Value(3));
    put(kAuthoriser, Value(5));
    put(kCashier, Value(7));
    put(kFulfilment, day);
    int r = 1;
    for (const auto& [title, account, text, amount] : rows) {
      put(l.rowStart(r) + kRowTitle, Value(title));
      put(l.rowStart(r) + kRowAccount, Value(account));
      put(l.rowStart(r) + kRowText, Value(text));
      put(l.rowStart(r) + kRowAmount, Value::number(amount, 2));
      ++r;
    }
    if (!invoices.empty()) {
      std::vector<Value> inv, amt;
      for (const auto& [n, a] : invoices) {
        inv.emplace_back(n);
        amt.push_back(Value::number(a, 2));
      }
      w.lAtad = true;
      w.aAtad = Value::array({Value("B"), Value(1), Value(), Value::array(amt), Value::array(inv)});
    }
    return w;
  }

  struct Stored {
    std::vector<std::pair<double, double>> headers;           // number, amount (live)
    std::multiset<std::pair<double, int>> items;              // voucher, item number
    std::multiset<std::pair<std::string, double>> links;      // invoice, voucher
  };
  Stored stored() {
    Stored s;
    table::workAreas().closeAll();
    auto walk = [&](const char* desc, const std::function<void(table::WorkArea&)>& f) {
      EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        if (!w.deleted()) f(w);
      }
    };
    walk("ptarfej", [&](table::WorkArea& w) { s.headers.emplace_back(w.fieldGet(1).numberOr(0), w.fieldGet(6).numberOr(0)); });
    walk("ptartet", [&](table::WorkArea& w) { s.items.emplace(w.fieldGet(1).numberOr(0), static_cast<int>(w.fieldGet(2).numberOr(0))); });
    walk("kszamban", [&](table::WorkArea& w) {
      s.links.emplace(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), w.fieldGet(4).numberOr(0));
    });
    table::workAreas().closeAll();
    return s;
  }
  std::string fileText(const std::string& name) {
    std::ifstream f(root_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  void link1(const char* invoice, double value) {
    append(rt::publics::get("kszamban"), {{Value(invoice), Value(0), Value::number(value, 2), Value(1)}});
  }
  // The modify window again on the stored voucher after a refused save, its record held.
  VoucherWindow stored1Again(VoucherWindow w) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& h = *table::workAreas().currentArea();
    h.goTo(1);
    EXPECT_TRUE(h.rlock());
    return w;
  }
  void closeDesk(int desk, const Value& day) {
    append(rt::publics::get("pnaplo"), {{Value(), day, Value(), Value(), Value(), Value(0), Value(desk), Value()}});
  }

  std::vector<std::string> messages_;
  std::string answer_ = "I";
  int settled_ = 0;
  int stopped_ = 0;
  std::vector<std::string> kapocs_;
};

TEST_F(CashsaveSave, SignatoriesFileText) {
  EXPECT_EQ(signatoryText({12, 3, 5, 7}), "12\r\n 3\r\n 5\r\n 7");
  EXPECT_EQ(signatoryText({0, 99, 100, 123}), " 0\r\n99\r\n100\r\n123");
}

TEST_F(CashsaveSave, NewVoucherWithItemsLinksAndSignatories) {
  VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Bevétel", 1000}, {"  2", "466", "Áfa", 234.5}},
                           {{"1002", 1000}, {"1003", 234.5}});
  ASSERT_TRUE(saveVoucher(w)) << (messages_.empty() ? "" : messages_.back());
  const Stored s = stored();
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(s.headers[0].first, 1);
  EXPECT_DOUBLE_EQ(s.headers[0].second, 1234.50);
  EXPECT_EQ(s.items, (std::multiset<std::pair<double, int>>{{1, 1}, {1, 2}}));
  EXPECT_EQ(s.links, (std::multiset<std::pair<std::string, double>>{{"1002", 1}, {"1003", 1}}));
  EXPECT_EQ(settled_, 1);
  EXPECT_EQ(fileText("PTARSZEM.TXT"), "12\r\n 3\r\n 5\r\n 7");
  EXPECT_EQ(w.aGet.asArray()->at(1).numberOr(0), 1);
  EXPECT_TRUE(w.locked);
  // The next voucher takes the next number.
  VoucherWindow w2 = window(date(2024, 4, 3), {{"  1", "311", "Második", 10}});
  ASSERT_TRUE(saveVoucher(w2));
  EXPECT_EQ(stored().headers.size(), 2u);
  EXPECT_EQ(w2.aGet.asArray()->at(1).numberOr(0), 2);
}

// A new voucher whose invoice links cannot be written is not told saved (nor offered for
// printing); the next start writes the links and the voucher is whole.
TEST_F(CashsaveSave, ANewVoucherWhoseLinksFailIsNotToldSavedAndIsFinishedLater) {
  rt::registerFunction("KAPOCS", [](rt::Args) { return Value(false); });
  VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Bevétel", 100}}, {{"1002", 100}});
  w.lNyomtat = true;
  EXPECT_FALSE(saveVoucher(w));
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("félbemaradt"), std::string::npos) << messages_.back();
  messages_.clear();
  afterSave(w, false);
  EXPECT_TRUE(messages_.empty()) << "no print question for a voucher not saved";
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1);
  standInSettlement();
  EXPECT_EQ(docstore::writeUnitsFinish(kCashVoucherKind), 1);
  const Stored s = stored();
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(s.links, (std::multiset<std::pair<std::string, double>>{{"1002", 1}}));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

// The hand-over's legal title goes into PTSZLAKOD where the field holds it.
TEST_F(CashsaveSave, TheHandOversLegalTitleIsWrittenWhereItFits) {
  const struct {
    const char* title;
    double stored;
  } cases[] = {{"3", 3}, {"311", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Bevétel", 100}});
    w.cSzlaKod = c.title;
    ASSERT_TRUE(saveVoucher(w)) << (messages_.empty() ? "" : messages_.back());
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(0)));
    table::WorkArea& h = *table::workAreas().currentArea();
    h.goTo(h.lastRec());
    EXPECT_EQ(h.fieldGet("PTSZLAKOD").numberOr(-1), c.stored);
    table::workAreas().closeAll();
  }
}

TEST_F(CashsaveSave, RefusedSavesWriteNothingAndDrawNoNumber) {
  closeDesk(1, date(2024, 3, 31));
  std::ofstream(root_ + "/PTARSZEM.TXT", std::ios::binary) << " 1\r\n 1\r\n 1\r\n 1";
  struct Case {
    const char* what;
    Value day;
    bool withoutKapocs;
    const char* message;
  } cases[] = {
      {"closing day", date(2024, 3, 31), false, "A bizonylat lezárt időszakba esik !|Az utolsó zárás : "},
      {"before the closing", date(2024, 1, 5), false, "A bizonylat lezárt időszakba esik !"},
      {"links without the settlement routines", date(2024, 4, 1), true, "KAPOCS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    if (c.withoutKapocs) rt::unregisterFunction("KAPOCS");
    VoucherWindow w = window(c.day, {{"  1", "311", "Bevétel", 100}}, {{"1002", 100}});
    EXPECT_FALSE(saveVoucher(w));
    const Stored s = stored();
    EXPECT_TRUE(s.headers.empty());
    EXPECT_TRUE(s.items.empty());
    EXPECT_TRUE(s.links.empty());
    EXPECT_EQ(fileText("PTARSZEM.TXT"), " 1\r\n 1\r\n 1\r\n 1");
    ASSERT_FALSE(messages_.empty());
    EXPECT_NE(messages_.back().find(c.message), std::string::npos) << messages_.back();
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    if (c.withoutKapocs) standInSettlement();
  }
  // The day after the closing passes, with the first number: the refusals drew none.
  VoucherWindow w = window(date(2024, 4, 1), {{"  1", "311", "Bevétel", 100}});
  ASSERT_TRUE(saveVoucher(w));
  EXPECT_EQ(w.aGet.asArray()->at(1).numberOr(0), 1);
}

TEST_F(CashsaveSave, StationStoppedBeforeEachWriteIsFinishedWholeOnce) {
  int stop = 1;
  for (; stop < 30; ++stop) {
    SCOPED_TRACE(stop);
    table::workAreas().closeAll();
    for (const char* f : {"PTARFEJ", "PTARTET", "KSZAMBAN"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(std::string(f) == "PTARFEJ" ? "ptarfej" : std::string(f) == "PTARTET" ? "ptartet" : "kszamban"),
                           Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      docstore::write_unit_detail::setWriteHook([&](const std::string&, int) {
        if (++n == stop) ::_exit(7);
      });
      VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 60}, {"  2", "311", "Kettő", 40}},
                               {{"1002", 60}, {"1003", 40}});
      ::_exit(saveVoucher(w) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 7) << code;
    docstore::writeUnitsFinish(kCashVoucherKind);
    const Stored s = stored();
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    if (s.headers.empty()) {
      EXPECT_TRUE(s.items.empty());
      EXPECT_TRUE(s.links.empty());
    } else {
      ASSERT_EQ(s.headers.size(), 1u);
      EXPECT_DOUBLE_EQ(s.headers[0].second, 100);
      EXPECT_EQ(s.items, (std::multiset<std::pair<double, int>>{{1, 1}, {1, 2}}));
      EXPECT_EQ(s.links, (std::multiset<std::pair<std::string, double>>{{"1002", 1}, {"1003", 1}}));
    }
    if (code == 0) {
      EXPECT_EQ(s.headers.size(), 1u);
      // Stopped before the lines, the header and the finishing step at least once each.
      EXPECT_GE(stop, 5);
      break;
    }
    ++stopped_;
  }
  EXPECT_LT(stop, 30);
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

class CashsaveLinks : public CashsaveSave {
 protected:
  void SetUp() override {
    CashsaveSave::SetUp();
    makeTable("SZLAFEJ", "szlafej",
              {{"SZSZAM", 'C', 10, 0}, {"SZF2", 'C', 1, 0}, {"SZF3", 'C', 1, 0}, {"SZF4", 'C', 1, 0}, {"SZF5", 'C', 1, 0},
               {"SZFIZETO", 'N', 4, 0}},
              {"SZSZAM"}, {{Value("1002"), Value(), Value(), Value(), Value(), Value(1)},
                           {Value("1003"), Value(), Value(), Value(), Value(), Value(1)},
                           {Value("2001"), Value(), Value(), Value(), Value(), Value(2)}});
    rt::registerFunction("PTKEREKITT", [this](rt::Args a) { return Value::number(a[1].numberOr(0) == 3 ? rounding_ : 0, 2); });
  }
  // Voucher `number`: kind, amount, partner.
  void voucher(double number, const char* kind, double amount, int partner = 1) {
    append(rt::publics::get("ptarfej"), {{Value::number(number), Value(kind), date(2024, 4, 2), Value(partner), Value("P"),
                                          Value::number(amount, 2)}});
  }
  void link(const char* invoice, double voucher, double value) {
    append(rt::publics::get("kszamban"), {{Value(invoice), Value(0), Value::number(value, 2), Value::number(voucher)}});
  }
  // PB_PONT2 on voucher `number` as the current PTARFEJ record.
  Value run(double number, std::vector<double> pay, std::vector<const char*> invoices, const char* cF = "B") {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    EXPECT_TRUE(w.seek(Value::number(number)));
    std::vector<Value> f, s;
    for (double p : pay) f.push_back(Value::number(p, 2));
    for (const char* i : invoices) s.emplace_back(i);
    const Value aFizFt = Value::array(f);
    const uint32_t rec = w.recNo();
    PB_PONT2(Value::number(number), aFizFt, Value::array(s), Value(), Value(cF), Value("K"), Value(""));
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
    EXPECT_TRUE(table::workAreas().currentArea()->lockList().empty());
    return aFizFt;
  }
  static std::vector<double> amounts(const Value& a) {
    std::vector<double> out;
    for (const Value& v : a.asArray()->items) out.push_back(v.numberOr(-1));
    return out;
  }
  double rounding_ = 0;
};

TEST_F(CashsaveLinks, ChecksShareOutAndQuestion) {
  voucher(1, "B", 100);
  voucher(2, "B", 100);
  voucher(3, "B", 105);
  voucher(4, "B", 100, 2);
  link("1003", 3, 100);
  rounding_ = 5;
  struct Case {
    const char* what;
    double number;
    std::vector<double> pay;
    std::vector<const char*> invoices;
    const char* cF;
    std::string answer;
    const char* message;  // the last message shown
    std::vector<double> after;
    std::multiset<std::pair<std::string, double>> newLinks;
  } cases[] = {
      {"nothing to link", 1, {0, 0}, {"1002", "1003"}, "B", "I", "Az összerendelendő érték 0,- !", {0, 0}, {}},
      {"a receipt for a credit note", 1, {60}, {"1002"}, "K", "I", "A pénztárbizonylat nem kiadási !", {60}, {}},
      {"rounding item counts as linked", 3, {10}, {"1002"}, "B", "I", "A pénztárbizonylat már összerendelt !", {10}, {}},
      {"partners differ", 4, {60}, {"1002"}, "B", "I", "A partnerek nem egyeznek meg !", {60}, {}},
      {"declined", 1, {60, 70}, {"1002", "1003"}, "B", "N", "100 Ft összerendelése elvégezhető ?|30 Ft teljesítetlen", {60, 70}, {}},
      {"100 over 60 and 70", 1, {60, 70}, {"1002", "1003"}, "B", "I",
       "100 Ft összerendelése elvégezhető ?|30 Ft teljesítetlen", {0, 30}, {{"1002", 1}, {"1003", 1}}},
      {"what fits is linked whole", 2, {30, 20.5}, {"1002", "1003"}, "B", "J", "50.50 Ft összerendelése elvégezhető ?", {0, 0},
       {{"1002", 2}, {"1003", 2}}},
  };
  std::multiset<std::pair<std::string, double>> links{{"1003", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    answer_ = c.answer;
    const Value after = run(c.number, c.pay, c.invoices, c.cF);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), c.message);
    EXPECT_EQ(amounts(after), c.after);
    links.insert(c.newLinks.begin(), c.newLinks.end());
    EXPECT_EQ(stored().links, links);
  }
  // The linked values: 60 and 40 of the 100.
  EXPECT_DOUBLE_EQ(SZAMVISZ(Value(1), "+", "P"), 100);
}

TEST_F(CashsaveLinks, TwoStationsShareOneRemainder) {
  voucher(1, "B", 100);
  table::workAreas().closeAll();
  const char* const invoices[] = {"1002", "1003"};
  for (const int code : testing::atOnce(2, [&](int k) {
         // The question is answered after a while: the other station tries meanwhile.
         rt::registerFunction("RMESSAGEBOX", [](rt::Args) {
           ::usleep(100000);
           return Value("I");
         });
         run(1, {100}, {invoices[k]});
         return ::testing::Test::HasFailure() ? 1 : 0;
       }))
    EXPECT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(SZAMVISZ(Value(1), "+", "P"), 100);
  EXPECT_EQ(stored().links.size(), 1u);
}

TEST_F(CashsaveSave, TwoStationsSavingAtOnceDrawDistinctNumbers) {
  constexpr int kSaves = 200;
  for (const bool yearBearing : {false, true}) {
    SCOPED_TRACE(yearBearing ? "year and series" : "running key");
    table::workAreas().closeAll();
    for (const char* d : {"ptarfej", "ptartet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    for (const int code : testing::atOnce(2, [&](int k) {
           if (yearBearing) {
             rt::publics::set("lTobbPenzt", Value(true));
             rt::publics::set("cTphKod", Value("1"));
           }
           for (int i = 0; i < kSaves; ++i) {
             VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 10.0 + k}, {"  2", "311", "Kettő", i * 0.01}});
             w.lAzonEves = yearBearing;
             if (!saveVoucher(w)) return 2;
             w.locked = false;
             table::workAreas().closeAll();
           }
           return 0;
         }))
      EXPECT_EQ(code, 0);
    // Every number once; each header's amount is its own items' sum.
    table::workAreas().closeAll();
    std::map<double, double> sums;
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0)));
    for (table::WorkArea* t = table::workAreas().currentArea(); t;) {
      for (uint32_t r = 1; r <= t->lastRec(); ++r) {
        t->goTo(r);
        sums[t->fieldGet(1).numberOr(0)] = rt::money::add(sums[t->fieldGet(1).numberOr(0)], t->fieldGet(6).numberOr(0));
      }
      break;
    }
    const Stored s = stored();
    std::set<double> numbers;
    for (const auto& [n, amount] : s.headers) {
      numbers.insert(n);
      EXPECT_TRUE(rt::money::same(sums[n], amount)) << n;
    }
    EXPECT_EQ(s.headers.size(), 2u * kSaves);
    EXPECT_EQ(numbers.size(), 2u * kSaves);
    EXPECT_EQ(s.items.size(), 4u * kSaves);
  }
}

TEST_F(CashsaveSave, VoucherSavedWhileTheDeskClosesIsInTheClosingOrRefused) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    table::workAreas().closeAll();
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const Value day = date(2024, 5, 10 + round);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A closing as the cash-desk closing runs one: the register locked while it totals the
      // desk's receipts up to the day and appends its record.
      table::workAreas().closeAll();
      if (!DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1))) ::_exit(2);
      table::WorkArea& log = *table::workAreas().currentArea();
      if (!log.flock()) ::_exit(3);
      (void)!::write(held[1], "x", 1);
      ::usleep(300000);
      double total = 0;
      if (!DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(0))) ::_exit(4);
      table::WorkArea& h = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= h.lastRec(); ++r) {
        h.goTo(r);
        if (!h.deleted() && !(day.asDate() < h.fieldGet(3).asDate())) total = rt::money::add(total, h.fieldGet(6).numberOr(0));
      }
      table::workAreas().select(log.number());
      if (!log.append()) ::_exit(5);
      log.fieldPut(2, day);
      log.fieldPut(4, Value::number(total, 2));
      log.fieldPut(7, Value(1));
      log.commit();
      log.unlockAll();
      ::_exit(0);
    }
    char x;
    ASSERT_EQ(::read(held[0], &x, 1), 1);
    messages_.clear();
    VoucherWindow w = window(day, {{"  1", "311", "Bevétel", 100}});
    const bool saved = saveVoucher(w);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(held[0]);
    ::close(held[1]);
    // The closing totals every voucher stored up to its day: this one is in it, or was refused.
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(0)));
    table::WorkArea& log = *table::workAreas().currentArea();
    log.goBottom();
    const double closed = log.fieldGet(4).numberOr(0);
    const Stored s = stored();
    double all = 0;
    for (const auto& [n, amount] : s.headers) all = rt::money::add(all, amount);
    EXPECT_TRUE(rt::money::same(closed, all)) << closed << " " << all;
    if (!saved) {
      ASSERT_FALSE(messages_.empty());
      EXPECT_NE(messages_.back().find("lezárt időszakba"), std::string::npos);
    }
  }
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

TEST_F(CashsaveSave, ModifyingALinkedVoucher) {
  VoucherWindow w = stored1(2);
  link1("1002", 100);
  const ItemLayout l = windowLayout();
  auto put = [&](int n, const Value& v) { w.aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; };
  // A new amount is refused while links stand: nothing written.
  put(l.rowStart(2) + kRowAmount, Value::number(50, 2));
  messages_.clear();
  EXPECT_FALSE(saveVoucher(w));
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "A bizonylat számlához kapcsolódik,|a módosításhoz szüntesse meg az összerendelést !");
  Stored s = stored();
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_DOUBLE_EQ(s.headers[0].second, 100);
  // Another partner likewise; a changed text with the same amount is saved.
  w = stored1Again(w);
  put(l.rowStart(2) + kRowAmount, Value::number(40, 2));
  put(kPartner, Value(2));
  EXPECT_FALSE(saveVoucher(w));
  w = stored1Again(w);
  put(kPartner, Value(1));
  put(l.rowStart(2) + kRowText, Value("Javított"));
  EXPECT_TRUE(saveVoucher(w)) << (messages_.empty() ? "" : messages_.back());
  s = stored();
  EXPECT_DOUBLE_EQ(s.headers[0].second, 100);
  EXPECT_EQ(s.items.size(), 2u);
}

TEST_F(CashsaveSave, CurrencyStockAfterTheVoucher) {
  currencyHeaders();
  // The stock walk stands in here; the real one is put back for the rest of the program.
  const rt::FunctionInfo* real = rt::findFunction("PTDEVKESZL");
  struct Restore {
    std::optional<rt::FunctionInfo> info;
    ~Restore() {
      if (info) rt::registerFunction(*info);
      else rt::unregisterFunction("PTDEVKESZL");
    }
  } restore{real ? std::optional<rt::FunctionInfo>(*real) : std::nullopt};
  rt::registerFunction("PTDEVKESZL", [](rt::Args) { return Value::array({Value(500), Value(200000), Value(400)}); });
  struct Case {
    const char* kind;
    double stock, forint;
  } cases[] = {{"B", 600, 240000}, {"K", 400, 160000}};
  double number = 0;
  for (const auto& c : cases) {
    VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Deviza", 100}});
    w.cBeKi = c.kind;
    w.cDev = "EUR";
    w.lFt = false;
    w.nDKeszlPos = 19;
    auto put = [&](int n, const Value& v) { w.aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; };
    put(kKind, Value(c.kind));
    put(kCurrency, Value("EUR"));
    put(kRate, Value(400));
    put(totalElem(), Value(100));
    put(forintTotalElem(), Value(40000));
    ASSERT_TRUE(saveVoucher(w));
    ++number;
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& h = *table::workAreas().currentArea();
    ASSERT_TRUE(h.seek(Value::number(number)));
    EXPECT_DOUBLE_EQ(h.fieldGet(19).numberOr(0), c.stock) << c.kind;
    EXPECT_DOUBLE_EQ(h.fieldGet(20).numberOr(0), c.forint) << c.kind;
    EXPECT_EQ(h.fieldGet(17).stringOr(""), "EUR");
    EXPECT_DOUBLE_EQ(h.fieldGet(18).numberOr(0), 400);
    table::workAreas().closeAll();
  }
  // A forint voucher writes no rate and no stock.
  VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Forint", 100}});
  w.nDKeszlPos = 19;
  w.aGet.asArray()->items[static_cast<size_t>(kRate - 1)] = Value(400);
  ASSERT_TRUE(saveVoucher(w));
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea& h = *table::workAreas().currentArea();
  ASSERT_TRUE(h.seek(Value(3)));
  EXPECT_DOUBLE_EQ(h.fieldGet(18).numberOr(-1), 0);
  EXPECT_DOUBLE_EQ(h.fieldGet(19).numberOr(-1), 0);
}

// The real stock walk behind the save: two receipts add up, and a changed voucher's stock is the
// one before it plus itself (never itself twice), the later voucher rewritten after it.
TEST_F(CashsaveSave, CurrencyStockOfSavesAndAChange) {
  currencyHeaders();
  ASSERT_TRUE(rt::functionExists("PTDEVKESZL"));
  auto receipt = [&](double rate) {
    VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Deviza", 100}});
    w.cDev = "EUR";
    w.lFt = false;
    w.nDKeszlPos = 19;
    auto put = [&](int n, const Value& v) { w.aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; };
    put(kCurrency, Value("EUR"));
    put(kRate, Value::number(rate, 5));
    put(totalElem(), Value::number(100, 2));
    put(forintTotalElem(), Value::number(100 * rate, 2));
    return w;
  };
  auto stockOf = [&](uint32_t r) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& h = *table::workAreas().currentArea();
    h.goTo(r);
    const std::pair<double, double> out{h.fieldGet(19).numberOr(0), h.fieldGet(20).numberOr(0)};
    table::workAreas().closeAll();
    return out;
  };
  VoucherWindow first = receipt(400);
  ASSERT_TRUE(saveVoucher(first));
  VoucherWindow second = receipt(420);
  ASSERT_TRUE(saveVoucher(second));
  EXPECT_EQ(stockOf(1), std::make_pair(100.0, 40000.0));
  EXPECT_EQ(stockOf(2), std::make_pair(200.0, 82000.0));
  // The first voucher's rate changed to 410.
  VoucherWindow w = receipt(410);
  w.nJel = 2;
  w.aGet.asArray()->items[static_cast<size_t>(kNumber - 1)] = Value::number(1);
  w.savedRate = Value::number(400, 5);
  w.savedTotal = Value::number(100, 2);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea& h = *table::workAreas().currentArea();
  h.goTo(1);
  ASSERT_TRUE(h.rlock());
  w.locked = true;
  w.lockedRecord = 1;
  ASSERT_TRUE(saveVoucher(w)) << (messages_.empty() ? "" : messages_.back());
  EXPECT_EQ(stockOf(1), std::make_pair(100.0, 41000.0));
  EXPECT_EQ(stockOf(2), std::make_pair(200.0, 83000.0));
}

TEST_F(CashsaveSave, QuestionsAfterSaving) {
  std::string printAnswer, forwardAnswer;
  int asked = 0;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    const std::string text = a[3].stringOr("");
    ++asked;
    if (text == "Bizonylat nyomtatás indítható ?") return Value(printAnswer);
    if (text == "Továbbítás a workmanagerbe indítható ?") return Value(forwardAnswer);
    return Value("N");
  });
  int printed = 0, forwarded = 0;
  rt::registerFunction("PTARBNY", [&](rt::Args) {
    ++printed;
    return Value();
  });
  rt::registerFunction("PBizNyomRulaPdf", [&](rt::Args) {
    ++forwarded;
    return Value();
  });
  rt::registerFunction("RulaMuz", [](rt::Args) { return Value(true); });
  rt::registerFunction("VANKULDES", [](rt::Args) { return Value(true); });
  switches_detail::resetCachedSwitches();
  struct Case {
    const char* answer;
    bool yesPrint, yesForward;
  } cases[] = {{"I", true, true}, {"J", true, false}, {"Y", true, false}, {"N", false, false}};
  for (const auto& c : cases) {
    printed = forwarded = asked = 0;
    printAnswer = forwardAnswer = c.answer;
    VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 1}});
    w.lNyomtat = true;
    afterSave(w, true);
    EXPECT_EQ(printed, c.yesPrint ? 1 : 0) << c.answer;
    EXPECT_EQ(forwarded, c.yesForward ? 1 : 0) << c.answer;
    EXPECT_EQ(asked, 2);
  }
  // Without the print switch no print question.
  printed = asked = 0;
  printAnswer = "I";
  VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 1}});
  w.lNyomtat = false;
  afterSave(w, true);
  EXPECT_EQ(printed, 0);
  switches_detail::resetCachedSwitches();
}

TEST_F(CashsaveSave, DeletingRemovesItemsHeaderAndLinksOfEitherDirection) {
  makeTable("BSZAMBAN", "bszamban",
            {{"BSZAMSZAM", 'C', 10, 0}, {"BBIZSZAM", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'N', 10, 0}},
            {"BSZAMSZAM", "BBIZSZAM", "BPENZTSZ"});
  VoucherWindow w = stored1(3);
  append(rt::publics::get("bszamban"), {{Value("B-77"), Value(0), Value::number(100, 2), Value(1)}});
  // The deletion question answers as MMG(1) does: a logical.
  rt::registerFunction("MMG", [](rt::Args) { return Value(true); });
  ASSERT_TRUE(deleteVoucher(w)) << (messages_.empty() ? "" : messages_.back());
  const Stored s = stored();
  EXPECT_TRUE(s.headers.empty());
  EXPECT_TRUE(s.items.empty());
  EXPECT_EQ(std::count(kapocs_.begin(), kapocs_.end(), "-3"), 1);
  EXPECT_EQ(settled_, 1);
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("bszamban"), Value(false), Value(0)));
  table::WorkArea& b = *table::workAreas().currentArea();
  b.goTo(1);
  EXPECT_TRUE(b.deleted());
}

// A deletion killed before each of its table writes, then the window started on another station:
// the voucher stands whole (header, items, link) or is gone with all of them, no journal left.
TEST_F(CashsaveSave, DeletionKilledBeforeEachWriteIsWholeAfterTheNextStart) {
  rt::registerFunction("MMG", [](rt::Args) { return Value(true); });
  int killAt = 1;
  for (; killAt < 60; ++killAt) {
    SCOPED_TRACE(killAt);
    table::workAreas().closeAll();
    for (const char* d : {"ptarfej", "ptartet", "kszamban"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    VoucherWindow w = stored1(3);
    link1("1002", 100);
    const int writes = vab::testing::runKilledChild(killAt, [&w] {
      if (!DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1))) return false;
      table::WorkArea& h = *table::workAreas().currentArea();
      h.goTo(1);
      if (!h.rlock()) return false;
      return deleteVoucher(w);
    });
    docstore::changeUnitsFinish(kCashDeleteKind);  // as the window's start on this station does
    const Stored s = stored();
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
    if (s.headers.empty()) {
      EXPECT_TRUE(s.items.empty());
      EXPECT_TRUE(s.links.empty());
    } else {
      EXPECT_EQ(s.headers.size(), 1u);
      EXPECT_EQ(s.items.size(), 2u);
      EXPECT_EQ(s.links.size(), 1u);
    }
    if (writes >= 0) {
      EXPECT_TRUE(s.headers.empty());
      break;
    }
  }
  EXPECT_GT(killAt, 4) << "killed before the items, the header and the link at least";
  EXPECT_LT(killAt, 60);
}

TEST_F(CashsaveSave, DeleteRefusedChangesNothing) {
  VoucherWindow w = stored1(3);
  link1("1002", 100);
  rt::registerFunction("MMG", [](rt::Args) { return Value(false); });
  EXPECT_FALSE(deleteVoucher(w));
  // An item held by another station: the deletion is refused whole.
  rt::registerFunction("MMG", [](rt::Args) { return Value(true); });
  {
    const std::string dir = root_;
    vab::testing::OtherWorkstation other([dir] {
      rt::setTaskDataDir(dir);
      table::workAreas().closeAll();
      if (!DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0))) return false;
      table::workAreas().currentArea()->goTo(2);
      return table::workAreas().currentArea()->rlock();
    });
    ASSERT_TRUE(other.took());
    messages_.clear();
    EXPECT_FALSE(deleteVoucher(w));
    EXPECT_FALSE(messages_.empty());
  }
  const Stored s = stored();
  EXPECT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.links.size(), 1u);
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

TEST_F(CashsaveLinks, VoucherListOfThePartner) {
  voucher(1, "B", 100);
  voucher(2, "B", 50);
  voucher(3, "K", 80);
  voucher(4, "B", 70, 2);
  link("1003", 2, 50);  // voucher 2 fully linked
  int browsed = 0, noData = 0;
  std::string title;
  Value enter;
  rt::registerFunction("MMG", [&](rt::Args a) {
    if (a[1].numberOr(-1) == 0) ++noData;
    return Value();
  });
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    ++browsed;
    title = a[3].asArray()->at(1).stringOr("");
    enter = a[12];
    // Enter on voucher 1.
    EXPECT_TRUE(table::workAreas().currentArea()->seek(Value(1)));
    rt::evalBlock(enter);
    return Value();
  });
  answer_ = "I";
  const Value aFizFt = Value::array({Value::number(30, 2)});
  const Value titleBefore = rt::publics::get("ptarfej").asArray()->at(1).asArray()->at(2);
  PB_PONT(Value(), Value(), aFizFt, Value::array({Value("1002")}), Value("B"), Value("K"), Value("HUF"));
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(title, "pénztárbizonylatai");
  EXPECT_DOUBLE_EQ(aFizFt.asArray()->at(1).numberOr(-1), 0);
  EXPECT_EQ(stored().links.count({"1002", 1}), 1u);
  EXPECT_TRUE(rt::valuesEqual(rt::publics::get("ptarfej").asArray()->at(1).asArray()->at(2), titleBefore, true));
  // Expenses of the partner: none has a remainder once voucher 3 is linked; a partner without
  // vouchers is told so.
  link("1002", 3, 80);
  messages_.clear();
  PB_PONT(Value(), Value(), aFizFt, Value::array({Value("1002")}), Value("K"), Value("K"), Value(""));
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(browsed, 1);
  append(rt::publics::get("szlafej"), {{Value("3001"), Value(), Value(), Value(), Value(), Value(9)}});
  PB_PONT(Value(), Value(), aFizFt, Value::array({Value("3001")}), Value("B"), Value("K"), Value(""));
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "Nincs az adott ügyfél számára kiállított pénztárbizonylat !");
  EXPECT_EQ(browsed, 1);
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

// The partner's list holds the chosen vouchers only (the kind, the partner, a remainder): the
// browse gets the work table's area as its rows, and the work table is gone afterwards. A browse
// handed no work area walks its whole table, as the window does.
TEST_F(CashsaveLinks, ThePartnerListHoldsOnlyTheChosenVouchers) {
  voucher(1, "B", 100);
  voucher(2, "B", 50);
  voucher(3, "K", 80);
  voucher(4, "B", 70, 2);
  voucher(5, "B", 40);
  link("1003", 2, 50);  // fully linked
  link("1003", 5, 20);  // 20 left
  std::vector<double> listed;
  Value rows;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    rows = a[13];
    table::WorkArea* head = table::workAreas().currentArea();
    table::WorkArea* work = rows.isNumeric() ? table::workAreas().area(static_cast<int>(rows.asNumber())) : nullptr;
    if (rows.isNumeric() && rows.asNumber() != 0 && !work) ADD_FAILURE() << "no work area " << rows.asNumber();
    if (work) {
      for (work->goTop(); !work->eof(); work->skip(1)) {
        head->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
        listed.push_back(head->fieldGet(1).numberOr(0));
      }
    } else {
      for (head->goTop(); !head->eof(); head->skip(1)) listed.push_back(head->fieldGet(1).numberOr(0));
    }
    return Value();
  });
  PB_PONT(Value(), Value(), Value::array({Value::number(30, 2)}), Value::array({Value("1002")}), Value("B"), Value("K"),
          Value("HUF"));
  EXPECT_TRUE(rows.isNumeric());
  EXPECT_EQ(listed, (std::vector<double>{1, 5}));
  if (rows.isNumeric()) {
    EXPECT_EQ(table::workAreas().area(static_cast<int>(rows.asNumber())), nullptr);
  }
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

TEST_F(CashsaveSave, ChangeTraceOfAModification) {
  VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 60}, {"  2", "311", "Kettő", 40}});
  const Value original = Value::array(w.aGet.asArray()->items);
  EXPECT_TRUE(PTRACEKEPZ(w.aGet, original, 2, 5, "PTARFEJ").isNil());
  // A new voucher: alias, record and number only.
  const Value fresh = PTRACEKEPZ(w.aGet, original, 1, 5, "PTARFEJ");
  ASSERT_TRUE(fresh.isArray());
  EXPECT_EQ(fresh.asArray()->size(), 3u);
  EXPECT_EQ(fresh.asArray()->at(3).stringOr(""), "0");
  const ItemLayout l = windowLayout();
  w.aGet.asArray()->items[static_cast<size_t>(l.rowStart(2) + kRowAmount - 1)] = Value::number(50, 2);
  w.aGet.asArray()->items[static_cast<size_t>(kPartnerName - 1)] = Value("Más Kft.");
  const Value e = PTRACEKEPZ(w.aGet, original, 2, 5, "PTARFEJ");
  ASSERT_TRUE(e.isArray());
  ASSERT_EQ(e.asArray()->size(), 5u);
  EXPECT_EQ(e.asArray()->at(1).stringOr(""), "PTARFEJ");
  EXPECT_EQ(e.asArray()->at(2).numberOr(0), 5);
  const rt::Array& head = *e.asArray()->at(4).asArray();
  EXPECT_EQ(head.at(1).numberOr(0), kPartnerName);
  EXPECT_EQ(head.at(3).stringOr(""), "Más Kft.");
  const rt::Array& item = *e.asArray()->at(5).asArray();
  EXPECT_EQ(item.at(1).numberOr(0), 6);
  EXPECT_DOUBLE_EQ(item.at(2).numberOr(0), 40);
  EXPECT_DOUBLE_EQ(item.at(3).numberOr(0), 50);
  EXPECT_EQ(item.at(4).stringOr(""), "PTARTET");
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

TEST_F(CashsaveSave, ModificationWithAnItemHeldElsewhereWritesNothing) {
  VoucherWindow w = stored1(2);
  const ItemLayout l = windowLayout();
  w.aGet.asArray()->items[static_cast<size_t>(kPartnerName - 1)] = Value("Más Kft.");
  w.aGet.asArray()->items[static_cast<size_t>(l.rowStart(1) + kRowText - 1)] = Value("Más szöveg");
  const std::string dir = root_;
  vab::testing::OtherWorkstation other([dir] {
    rt::setTaskDataDir(dir);
    table::workAreas().closeAll();
    if (!DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0))) return false;
    table::workAreas().currentArea()->goTo(2);
    return table::workAreas().currentArea()->rlock();
  });
  ASSERT_TRUE(other.took());
  messages_.clear();
  EXPECT_FALSE(saveVoucher(w));
  ASSERT_FALSE(messages_.empty());
  other.release();
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(1);
  EXPECT_EQ(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(kPartnerName).stringOr(""))), "Vevő Kft.");
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

TEST_F(CashsaveSave, TheReadEndsWithEscOrAcceptance) {
  const WindowStep entry = windowHook(Hook::Entry);
  ASSERT_TRUE(entry);
  std::ofstream(root_ + "/PTARSZEM.TXT", std::ios::binary) << " 1\r\n 1\r\n 1\r\n 1";
  // The window's controls: this test reads the form without a screen.
  for (const char* name : {"PBGENR", "BUTTONGEN", "BUTTONGEN1", "SETGETKEY", "HELPCLOSE", "R_TOOL"})
    rt::registerFunction(name, [](rt::Args) { return Value(); });
  std::vector<int> keys;
  rt::registerFunction("READMODALR", [&](rt::Args) {
    const int k = keys.front();
    keys.erase(keys.begin());
    return Value(k);
  });
  struct Case {
    std::vector<int> keys;
    bool saved;
  } cases[] = {{{27}, false}, {{65570, 27}, false}, {{65570, 3}, true}};
  for (const auto& c : cases) {
    keys = c.keys;
    VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 10}});
    EXPECT_EQ(entry(w), c.saved);
    EXPECT_EQ(w.lMentve, c.saved);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(stored().headers.size(), c.saved ? 1u : 0u);
    EXPECT_EQ(fileText("PTARSZEM.TXT"), c.saved ? "12\r\n 3\r\n 5\r\n 7" : " 1\r\n 1\r\n 1\r\n 1");
  }
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

// A modification that adds an item holds every item of the voucher from before its first write
// to its last: a second workstation trying each item record at every table write gets none
// (an append lets go the record locks held before it, so the appends come first).
TEST_F(CashsaveSave, ModificationKeepsEveryItemLockedToTheLastWrite) {
  VoucherWindow w = stored1(2);
  const ItemLayout l = windowLayout();
  auto put = [&](int n, const Value& v) { w.aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; };
  put(l.rowStart(1) + kRowText, Value("Más szöveg"));
  put(l.rowStart(3) + kRowTitle, Value("  1"));
  put(l.rowStart(3) + kRowAccount, Value("311"));
  put(l.rowStart(3) + kRowText, Value("Három"));
  put(l.rowStart(3) + kRowAmount, Value::number(5, 2));
  // The other station, its item table open before the save: asked at every table write after
  // the header on disk shows the new total (read as bytes, past every lock), it tries to lock
  // item 1 or 2 (records 1, 2) and answers "1" when it got one (a fault), else "0".
  const std::string dir = root_;
  int ask[2], answer[2];
  ASSERT_EQ(::pipe(ask), 0);
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);
    ::close(ask[1]);
    ::close(answer[0]);
    table::WorkArea* items = nullptr;
    try {
      table::OpenSpec spec;
      spec.file = dir + "/PTARTET.DBF";
      spec.alias = "OTHER";
      if (table::workAreas().use(spec)) items = table::workAreas().currentArea();
    } catch (...) {
    }
    char c = 0;
    while (items && ::read(ask[0], &c, 1) == 1 && c == '?') {
      bool free = false;
      for (uint32_t r = 1; r <= 2; ++r)
        if (items->dbrlock(r)) {
          free = true;
          items->dbrunlock(r);
        }
      c = free ? '1' : '0';
      if (::write(answer[1], &c, 1) != 1) break;
    }
    ::_exit(0);
  }
  ::close(ask[0]);
  ::close(answer[1]);
  bool probing = false;
  int probes = 0, afterHeader = 0;
  std::vector<int> stolen;
  table::DbfFile::setWriteHook([&] {
    if (probing) return;
    probing = true;
    ++probes;
    std::ifstream f(dir + "/PTARFEJ.DBF", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.find("105.00") == std::string::npos) {
      probing = false;
      return;
    }
    ++afterHeader;
    char c = '?';
    if (::write(ask[1], &c, 1) != 1 || ::read(answer[0], &c, 1) != 1) c = 'x';
    if (c != '0') stolen.push_back(c == '1' ? probes : -probes);
    probing = false;
  });
  const bool saved = saveVoucher(w);
  table::DbfFile::setWriteHook({});
  ::close(ask[1]);
  ::close(answer[0]);
  vab::testing::reap(pid);
  EXPECT_TRUE(saved) << (messages_.empty() ? "" : messages_.back());
  EXPECT_GE(afterHeader, 2);
  std::string where;
  for (int p : stolen) where += " " + std::to_string(p);
  EXPECT_TRUE(stolen.empty()) << "writes (of " << probes << ") with an item free after the header (negative: no answer):" << where;
  Stored s = stored();
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_DOUBLE_EQ(s.headers[0].second, 105);
  EXPECT_EQ(s.items, (std::multiset<std::pair<double, int>>{{1, 1}, {1, 2}, {1, 3}}));
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

// "PTARTTDB.TXT" 12 gives 9 rows where the item number is one digit wide and 12 where it is two;
// the save numbers the items against the item table as it stands: ten items are refused before
// anything is written (no header, no items, no number, no journal, signatories kept) when the
// table has one digit since the rows were counted, and stored as items 1 to 10 with two digits.
TEST_F(CashsaveSave, ItemRowsAndNumbersFollowTheItemNumberWidth) {
  auto itemTable = [&](int width) {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(root_))
      if (e.path().filename().string().rfind("PTARTET", 0) == 0) std::filesystem::remove(e.path());
    makeTable("PTARTET", "ptartet",
              {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', width, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
              {"PTTSOR", "PTIND(PTTSOR*100+PTTTETEL)"});
  };
  std::ofstream(root_ + "/PTARTTDB.TXT", std::ios::binary) << "12";
  std::ofstream(root_ + "/PTARSZEM.TXT", std::ios::binary) << " 1\r\n 1\r\n 1\r\n 1";
  switches_detail::resetRowCount();
  EXPECT_EQ(P_TET_DB(), 9);
  itemTable(2);
  switches_detail::resetRowCount();
  ASSERT_EQ(P_TET_DB(), 12);
  itemTable(1);  // narrowed while the rows stay counted
  std::vector<std::tuple<const char*, const char*, const char*, double>> rows(10, {"  1", "311", "Tétel", 10});
  VoucherWindow w = window(date(2024, 4, 2), rows);
  messages_.clear();
  EXPECT_FALSE(saveVoucher(w));
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("legfeljebb 9 tételt"), std::string::npos) << messages_.back();
  Stored s = stored();
  EXPECT_TRUE(s.headers.empty());
  EXPECT_TRUE(s.items.empty());
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  EXPECT_EQ(fileText("PTARSZEM.TXT"), " 1\r\n 1\r\n 1\r\n 1");
  // Two digits: the ten items pass, with the first number (the refusal drew none).
  itemTable(2);
  w = window(date(2024, 4, 2), rows);
  EXPECT_TRUE(saveVoucher(w)) << (messages_.empty() ? "" : messages_.back());
  EXPECT_EQ(w.aGet.asArray()->at(1).numberOr(0), 1);
  s = stored();
  std::multiset<std::pair<double, int>> ten;
  for (int i = 1; i <= 10; ++i) ten.emplace(1, i);
  EXPECT_EQ(s.items, ten);
  std::filesystem::remove(root_ + "/PTARTTDB.TXT");
  switches_detail::resetRowCount();
}

}  // namespace vab::finance::cash::cashsave_save_test

namespace vab::finance::cash::cashsave_save_test {

// A new voucher's change trace is written with the voucher as one save: a station stopped before
// any write of it, or inside the finishing step after the trace, leaves the voucher with exactly
// one trace row ("F", its record and number, the saving station's user), or neither.
TEST_F(CashsaveSave, NewVoucherTraceIsWrittenOnceWithTheVoucher) {
  table::createTable(root_ + "/TRANZF.DBF", {{"TRAZON", 'N', 10, 0}, {"TRFILE", 'C', 8, 0}, {"TRREKORD", 'N', 8, 0},
                                             {"TRKULCS", 'C', 20, 0}, {"TRJELL", 'C', 1, 0}, {"TRSZEMELY", 'N', 4, 0},
                                             {"TRDATUM", 'D', 8, 0}, {"TRIDO", 'C', 5, 0}});
  table::createTable(root_ + "/TRANZT.DBF", {{"TRTAZON", 'N', 10, 0}, {"TRTMEZO", 'N', 3, 0}, {"TRTREGI", 'C', 15, 0},
                                             {"TRTUJ", 'C', 15, 0}, {"TRTFILE", 'C', 8, 0}});
  const Value userBefore = rt::publics::get("nRogz");
  trace_detail::reset();
  ASSERT_TRUE(TRACEKELL());
  rt::publics::set("nRogz", Value(9));  // the finishing station's user
  auto zap = [](const char* desc) {
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(true), Value(1)));
    table::workAreas().currentArea()->zap();
    table::workAreas().closeAll();
  };
  // The trace rows: {record, number, kind, user}.
  auto traces = [] {
    std::vector<std::tuple<double, std::string, std::string, double>> out;
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("tranzf"), Value(false), Value(0)));
    table::WorkArea& t = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= t.lastRec(); ++r) {
      t.goTo(r);
      if (t.deleted() || rt::rtrim(t.fieldGet(2).stringOr("")) != "PTARFEJ") continue;
      out.emplace_back(t.fieldGet(3).numberOr(0), std::string(rt::rtrim(t.fieldGet(4).stringOr(""))),
                       t.fieldGet(5).stringOr(""), t.fieldGet(6).numberOr(0));
    }
    table::workAreas().closeAll();
    return out;
  };
  constexpr int kInsideFinish = 100;  // stopped in the finishing step, after the trace
  std::vector<int> stops;
  for (int i = 1; i < 30; ++i) stops.push_back(i);
  stops.insert(stops.begin(), kInsideFinish);
  bool whole = false;
  for (const int stop : stops) {
    SCOPED_TRACE(stop);
    for (const char* d : {"ptarfej", "ptartet", "kszamban", "tranzf", "tranzt"}) zap(d);
    const pid_t pid = ::fork();
    if (pid == 0) {
      rt::publics::set("nRogz", Value(7));
      int n = 0;
      docstore::write_unit_detail::setWriteHook([&](const std::string&, int) {
        if (++n == stop) ::_exit(7);
      });
      if (stop == kInsideFinish) rt::registerFunction("KAPOCS", [](rt::Args) -> Value { ::_exit(7); });
      VoucherWindow w = window(date(2024, 4, 2), {{"  1", "311", "Egy", 60}, {"  2", "311", "Kettő", 40}},
                               {{"1002", 60}, {"1003", 40}});
      ::_exit(saveVoucher(w) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 7) << code;
    if (stop == kInsideFinish) {
      ASSERT_EQ(code, 7);
    }
    docstore::writeUnitsFinish(kCashVoucherKind);
    const Stored s = stored();
    const auto t = traces();
    if (s.headers.empty()) {
      EXPECT_TRUE(t.empty());
    } else {
      ASSERT_EQ(s.headers.size(), 1u);
      EXPECT_EQ(t, (std::vector<std::tuple<double, std::string, std::string, double>>{{1, "1", "F", 7}}));
    }
    if (code == 0) {
      whole = true;
      break;
    }
  }
  EXPECT_TRUE(whole);
  rt::publics::set("nRogz", userBefore);
  table::workAreas().closeAll();
  std::filesystem::remove(root_ + "/TRANZF.DBF");
  std::filesystem::remove(root_ + "/TRANZT.DBF");
  trace_detail::reset();
}

}  // namespace vab::finance::cash::cashsave_save_test
