// The account coding of a cash voucher: the item totals and their check, the item form's new,
// changed and deleted items (defaults, numbers taken under the header's lock, the limit, the "M"
// mark of a posted voucher), the VAT item generation (the split's rounding, its account, both
// items or neither after a kill), the coding list's exit check, and the coded mark.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/trace/trace.h"
#include "finance/cash/vat_items.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/voucher_coding.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/helpers/write_unit.h"
#include "finance/tables/ledger_checks.h"
#include "util/byname.h"
#include "util/workarea_save.h"

#include "closing_fixture.h"

namespace vab::finance::closing::ccode_coding_test {

using rt::Value;
using vab::testing::NamedStandIn;

// An item as the tests look at it.
struct CcodeItem {
  double item;
  std::string account;
  std::string text;
  double amount;
  bool deleted;
};

class CcodeCoding : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    cash::vat_detail::resetForTests();
    ledger_detail::resetSettings();
    stand("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    stand("ABLAKZAR", [](rt::Args) { return Value(); });
    stand("MMG", [this](rt::Args a) {
      questions.push_back(static_cast<int>(a[1].numberOr(0)));
      return Value(answer == "I");
    });
    stand("AGETMEGJR", [](rt::Args) { return Value(); });
    // The form: what it was opened with is kept, the typed values go into aGet.
    stand("AGETINP", [this](rt::Args a) {
      ++forms;
      formTitle = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : a[3].stringOr("");
      shown.clear();
      if (Value* g = rt::varRef("aGet"); g && g->isArray()) {
        shown = g->asArray()->items;
        for (const auto& [n, v] : typed)
          if (n <= g->asArray()->size()) g->asArray()->at(n) = v;
      }
      if (onForm) onForm();
      return Value(formExit);
    });
    // The VAT-rate look-up stands on the rate asked for.
    stand("KODBROWSE", [this](rt::Args a) {
      if (TableDesc::isDescriptor(a[1]) && TableDesc(a[1]).file() == "FADO") {
        table::WorkArea* w = table::workAreas().currentArea();
        if (!pick) return Value::array();
        for (w->goTop(); !w->eof(); w->skip(1))
          if (w->fieldGet(1).stringOr("") == *pick) return Value::array({w->fieldGet(1)});
        return Value::array();
      }
      ++lists;
      listTitle = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : std::string();
      listHelp = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : std::string();
      if (onList) onList();
      return Value::array();
    });
    headerFields = {{"PTSZAM", 'N', 10, 0},   {"PTKIBE", 'C', 1, 0},    {"PTDATUM", 'D', 8, 0},   {"PTPARKOD", 'N', 4, 0},
                    {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2}, {"PTMELL", 'N', 3, 0},    {"PTKIALL", 'N', 3, 0},
                    {"PTELLEN", 'N', 3, 0},    {"PTUTAL", 'N', 3, 0},    {"PTPENZTAR", 'N', 3, 0}, {"PTTELJDAT", 'D', 8, 0},
                    {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0}, {"PTPENZTKOD", 'N', 1, 0}, {"PTSZLAKOD", 'N', 1, 0},
                    {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5},  {"PTFELAZON", 'N', 8, 0}, {"PTFELJEL", 'C', 1, 0}};
    makeTable("PTARTET", "ptartet",
              {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
              {"PTTSOR"});
    makeTable("FADO", "fado", {{"FAKOD", 'C', 2, 0}, {"FAKULCS", 'N', 5, 2}, {"FAVFOK", 'C', 9, 0}, {"FABFOK", 'C', 9, 0}},
              {"FAKOD"},
              {{Value("27"), Value(27), Value("466"), Value("467")},
               {Value("18"), Value(18), Value("4661"), Value("4671")},
               {Value("AM"), Value(0), Value("4663"), Value("4673")}});
  }
  void TearDown() override {
    table::workAreas().closeAll();
    stands.clear();
    cash::vat_detail::resetForTests();
    ledger_detail::resetSettings();
    trace_detail::reset();
    HelpersTest::TearDown();
  }
  void stand(const char* name, rt::NativeFn fn) { stands.push_back(std::make_unique<NamedStandIn>(name, std::move(fn))); }

  // The header table, with the extra fields given.
  void headers(std::vector<table::FieldDef> extra = {}) {
    std::vector<table::FieldDef> f = headerFields;
    for (auto& e : extra) f.push_back(e);
    makeTable("PTARFEJ", "ptarfej", f, {"PTSZAM"});
  }
  void voucher(double number, const char* kind, double amount, const char* currency = "", const char* posted = "") {
    std::vector<Value> row(20);
    row[0] = Value::number(number, 0);
    row[1] = Value(kind);
    row[2] = date(2026, 5, 4);
    row[5] = Value::number(amount, 2);
    row[16] = Value(currency);
    row[19] = Value(posted);
    append(rt::publics::get("ptarfej"), {row});
  }
  void item(double number, double n, const char* account, const char* text, double amount, bool deleted = false) {
    append(rt::publics::get("ptartet"),
           {{Value::number(number, 0), Value::number(n, 0), Value("  1"), Value(account), Value(text), Value::number(amount, 2), Value("")}});
    if (deleted) closing_fixture::closingDeleteLastRecord(rt::publics::get("ptartet"));
  }
  std::vector<CcodeItem> items(double number) {
    std::vector<CcodeItem> out;
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      if (w.fieldGet(1).numberOr(0) != number) continue;
      out.push_back({w.fieldGet(2).numberOr(0), std::string(rt::rtrim(w.fieldGet(4).stringOr(""))),
                     std::string(rt::rtrim(w.fieldGet(5).stringOr(""))), w.fieldGet(6).numberOr(0), w.deleted()});
    }
    table::workAreas().closeAll();
    return out;
  }
  Value headerField(double number, const char* name) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    Value v;
    if (w.seek(Value::number(number, 0), false)) v = w.fieldGet(name);
    table::workAreas().closeAll();
    return v;
  }
  // The item table current on the item `n` of voucher `number`.
  void onItem(double number, double n) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    ASSERT_TRUE(w.seek(Value::number(number, 0), false));
    while (!w.eof() && w.fieldGet(2).numberOr(0) != n) w.skip(1);
    ASSERT_FALSE(w.eof());
  }
  bool newItem(double number, double amount, const char* account = "", const char* text = "", std::optional<double> given = {}) {
    ItemFormArgs a;
    a.number = Value::number(number, 0);
    a.mode = 1;
    a.amount = Value::number(amount, 2);
    if (*account) a.account = Value(account);
    a.text = Value(text);
    if (given) a.itemAmount = Value::number(*given, 2);
    return KKIEG_KARB(a);
  }
  bool itemMode(double number, double n, int mode) {
    onItem(number, n);
    ItemFormArgs a;
    a.number = Value::number(number, 0);
    a.mode = mode;
    a.amount = Value::number(0, 2);
    return KKIEG_KARB(a);
  }
  void markerFile(const char* name) { std::ofstream(std::filesystem::path(root_) / name) << "1"; }
  void traceTables() {
    table::createTable(root_ + "/TRANZF.DBF", {{"TRAZON", 'N', 10, 0}, {"TRFILE", 'C', 8, 0}, {"TRREKORD", 'N', 8, 0},
                                               {"TRKULCS", 'C', 20, 0}, {"TRJELL", 'C', 1, 0}, {"TRSZEMELY", 'N', 4, 0},
                                               {"TRDATUM", 'D', 8, 0}, {"TRIDO", 'C', 5, 0}});
    table::createTable(root_ + "/TRANZT.DBF", {{"TRTAZON", 'N', 10, 0}, {"TRTMEZO", 'N', 3, 0}, {"TRTREGI", 'C', 15, 0},
                                               {"TRTUJ", 'C', 15, 0}, {"TRTFILE", 'C', 8, 0}});
    trace_detail::reset();
    ASSERT_TRUE(TRACEKELL());
  }
  // The trace rows {table, record, kind}.
  std::vector<std::tuple<std::string, double, std::string>> traces() {
    std::vector<std::tuple<std::string, double, std::string>> out;
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("tranzf"), Value(false), Value(0)));
    table::WorkArea& t = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= t.lastRec(); ++r) {
      t.goTo(r);
      out.emplace_back(std::string(rt::rtrim(t.fieldGet(2).stringOr(""))), t.fieldGet(3).numberOr(0), t.fieldGet(5).stringOr(""));
    }
    table::workAreas().closeAll();
    return out;
  }

  std::vector<table::FieldDef> headerFields;
  std::vector<std::unique_ptr<NamedStandIn>> stands;
  std::vector<std::string> messages;
  std::vector<int> questions;
  std::string answer = "I";
  int forms = 0, lists = 0;
  int formExit = 3;
  std::string formTitle, listTitle, listHelp;
  std::vector<Value> shown;
  std::map<size_t, Value> typed;
  std::function<void()> onForm, onList;
  std::optional<std::string> pick;
};

// ---- item totals ----------------------------------------------------------------------------

TEST_F(CcodeCoding, ItemTotalsAndTheirFit) {
  headers();
  item(1, 1, "311", "a", 60);
  item(1, 2, "311", "b", 39.99);
  item(1, 3, "311", "deleted", 500, true);
  item(2, 1, "311", "other voucher", 7);
  EXPECT_DOUBLE_EQ(PBTTOBBI(Value(1)), 99.99);
  {
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = true;
    EXPECT_DOUBLE_EQ(PTSZUJT(Value(1)), 3) << "deleted items hidden";
    hide = false;
    EXPECT_DOUBLE_EQ(PTSZUJT(Value(1)), 4) << "a deleted item keeps its number while the table shows it";
    hide = was;
  }
  EXPECT_DOUBLE_EQ(PBTTOBBI(Value(9)), 0);
  EXPECT_DOUBLE_EQ(PTSZUJT(Value(9)), 1);
  struct {
    double amount;
    int mode;
    double now, before;
    bool fits;
  } cases[] = {
      {99.99, 2, 0, 0, true},       // equal
      {100.00, 2, 0, 0, false},     // 0.01 short: refused on leaving
      {99.98, 2, 0, 0, false},      // 0.01 over
      {100.00, 1, 0, 0, true},      // below the voucher while one item is entered
      {99.98, 1, 0, 0, false},      // above it
      {100.00, 1, 20.01, 19.99, false},  // the item raised by 0.02: 100.01 is over
      {100.00, 2, 10.01, 10.00, true},   // the new amount makes them equal
      {99.99, 2, 0.004, 0, true},        // a difference below 0.01 passes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.amount << " mode " << c.mode << " new " << c.now << " old " << c.before);
    EXPECT_EQ(KONTSUMEL(Value(1), c.amount, c.mode, c.now, c.before), c.fits);
  }
  EXPECT_FALSE(KONTSUMEL(Value(9), 0, 2, 0, 0)) << "a voucher without items never fits";
  bool wrong = true;
  EXPECT_TRUE(KONTSUMEL(Value(1), 99.99, 2, 0, 0, &wrong));
  EXPECT_TRUE(wrong) << "311 is not in the chart of accounts of this data directory";
}

// ---- the item form ----------------------------------------------------------------------------

TEST_F(CcodeCoding, NewItemTakesTheNextNumberAndWhatIsMissing) {
  headers();
  voucher(5, "K", 12000);
  item(5, 1, "521", "rent", 9000);
  item(5, 2, "522", "power", 3000);
  struct {
    double voucherAmount;
    std::optional<double> given;
    double shownAmount;
  } cases[] = {{12000, {}, 0}, {12500, {}, 500}, {12000, 250, 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownAmount);
    onItem(5, 2);
    typed.clear();
    formExit = 27;
    EXPECT_FALSE(newItem(5, c.voucherAmount, "522", "power", c.given));
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(shown[1].numberOr(0), 3) << "the next item number";
    EXPECT_EQ(std::string(rt::rtrim(shown[3].stringOr(""))), "522");
    EXPECT_EQ(shown[5].numberOr(-1), c.shownAmount);
    EXPECT_EQ(formTitle.rfind("Kontírozás ", 0), 0u) << formTitle;
    EXPECT_EQ(items(5).size(), 2u) << "Esc writes nothing";
  }
  // Saved: appended with the voucher number and the next item number.
  typed = {{6, Value::number(0, 2)}};
  formExit = 3;
  onItem(5, 1);
  EXPECT_TRUE(newItem(5, 12000, "522", "power"));
  const auto after = items(5);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].item, 3);
  EXPECT_EQ(after[2].account, "522");
  EXPECT_TRUE(messages.empty());
}

TEST_F(CcodeCoding, ChangedAndDeletedItems) {
  headers();
  voucher(6, "K", 100);
  item(6, 1, "521", "a", 60);
  item(6, 2, "522", "b", 40);
  typed = {{4, Value("529      ")}, {6, Value::number(45, 2)}};
  EXPECT_TRUE(itemMode(6, 2, 2));
  auto now = items(6);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[1].account, "529");
  EXPECT_EQ(now[1].amount, 45);
  // Left with Esc: nothing written.
  typed = {{6, Value::number(1, 2)}};
  formExit = 27;
  EXPECT_FALSE(itemMode(6, 2, 2));
  EXPECT_EQ(items(6)[1].amount, 45);
  // Deletion asks even when the form is left with Esc; no keeps the item.
  answer = "N";
  EXPECT_FALSE(itemMode(6, 2, 3));
  EXPECT_FALSE(items(6)[1].deleted);
  EXPECT_EQ(questions, std::vector<int>{1}) << "the standard delete question";
  answer = "I";
  EXPECT_TRUE(itemMode(6, 2, 3));
  now = items(6);
  EXPECT_TRUE(now[1].deleted);
  EXPECT_FALSE(now[0].deleted);
}

// A voucher the settlement routines call posted (NAPDELL1 on its date and posting field) is
// changed only after the clerk says yes; without those routines nothing is asked.
TEST_F(CcodeCoding, PostedVoucherIsChangedOnlyAfterTheQuestion) {
  headers();
  voucher(9, "K", 100, "", "X");
  item(9, 1, "521", "a", 100);
  const std::string question = "Az adott bizonylat feladása már megtörtént !|A kontírozást ennek ellenére javítja ?";
  rt::unregisterFunction("NAPDELL1");  // as in a program without the settlement routines
  EXPECT_TRUE(itemMode(9, 1, 2));
  EXPECT_TRUE(messages.empty()) << "no settlement routines: not asked";
  std::vector<Value> seen;
  stand("NAPDELL1", [&seen](rt::Args a) {
    seen = {a[1], a[2]};
    return Value(true);
  });
  answer = "N";
  forms = 0;
  EXPECT_FALSE(itemMode(9, 1, 2));
  EXPECT_EQ(forms, 0);
  EXPECT_EQ(messages, std::vector<std::string>{question});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].isDate());
  EXPECT_EQ(seen[1].stringOr(""), "X");
  answer = "I";
  EXPECT_TRUE(itemMode(9, 1, 2));
  EXPECT_EQ(forms, 1);
}

TEST_F(CcodeCoding, PostedVoucherGetsTheChangedMark) {
  struct {
    const char* what;
    const char* posted;
    int mode;
    const char* mark;
  } cases[] = {
      {"new item, posted", "X", 1, "M"},
      {"deleted item, posted", "X", 3, "M"},
      {"changed item, no FBizValt hook", "X", 2, "X"},
      {"new item, not posted", "", 1, ""},
  };
  headers();
  double number = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++number;
    voucher(number, "B", 100, "", c.posted);
    item(number, 1, "911", "sale", 100);
    messages.clear();
    if (c.mode == 1) {
      onItem(number, 1);
      EXPECT_TRUE(newItem(number, 100, "911", "more"));
    } else {
      EXPECT_TRUE(itemMode(number, 1, c.mode));
    }
    EXPECT_EQ(std::string(rt::rtrim(headerField(number, "PTFELJEL").stringOr("?"))), c.mark);
  }
}

TEST_F(CcodeCoding, NoItemPastTheItemNumberOrTheFormRows) {
  struct {
    const char* what;
    const char* rows;  // "PTARTTDB.TXT"
    int stored;
  } cases[] = {{"eight form rows", nullptr, 8}, {"twelve rows, a one-digit item number", "12", 9}};
  headers();
  double number = 70;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(std::filesystem::path(root_) / "PTARTTDB.TXT");
    if (c.rows) std::ofstream(std::filesystem::path(root_) / "PTARTTDB.TXT") << c.rows;
    cash::switches_detail::resetRowCount();
    ++number;
    voucher(number, "K", 100.0 * c.stored);
    for (int n = 1; n <= c.stored; ++n) item(number, n, "521", "x", 100);
    messages.clear();
    onItem(number, 1);
    EXPECT_FALSE(newItem(number, 100.0 * (c.stored + 1), "521", "one more"));
    EXPECT_EQ(items(number).size(), static_cast<size_t>(c.stored));
    EXPECT_EQ(messages, std::vector<std::string>{"A bizonylat tételeinek száma nem bővíthető tovább !"});
  }
  std::filesystem::remove(std::filesystem::path(root_) / "PTARTTDB.TXT");
  cash::switches_detail::resetRowCount();
}

// Two workstations add an item to one voucher at once: both forms show the same next number, the
// numbers are taken under the header's lock when saved, so the items get two numbers.
TEST_F(CcodeCoding, TwoStationsTakeTwoItemNumbers) {
  headers();
  voucher(8, "K", 300);
  item(8, 1, "521", "a", 100);
  table::workAreas().closeAll();
  int opened[2], go[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    onForm = [&] {
      char c = 'o';
      (void)!::write(opened[1], &c, 1);
      (void)!::read(go[0], &c, 1);
    };
    onItem(8, 1);
    const bool ok = newItem(8, 300, "521", "child");
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(opened[0], &c, 1), 1);
  onItem(8, 1);
  EXPECT_TRUE(newItem(8, 300, "521", "parent"));
  EXPECT_EQ(shown[1].numberOr(0), 2) << "the form showed the same next number as the other station's";
  (void)!::write(go[1], &c, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {opened[0], opened[1], go[0], go[1]}) ::close(fd);
  std::vector<double> numbers;
  for (const auto& i : items(8)) numbers.push_back(i.item);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3}));
}

// ---- VAT item generation --------------------------------------------------------------------

TEST_F(CcodeCoding, VatItemSplitsTheGrossAmount) {
  struct {
    const char* kind;
    const char* currency;
    double gross;
    const char* code;
    double base, vat;
    const char* account;
    const char* text;
  } cases[] = {
      {"B", "", 12700, "27", 10000, 2700, "466", "27% ÁFA, Alap:10000.00"},
      {"K", "", 12700, "27", 10000, 2700, "467", "27% ÁFA, Alap:10000.00"},
      {"K", "", 100, "27", 79, 21, "467", "27% ÁFA, Alap:79.00"},
      {"K", "EUR", 100, "27", 78.74, 21.26, "467", "27% ÁFA, Alap:78.74"},
      {"K", "HUF", 12.39, "18", 11, 1.39, "4671", "18% ÁFA, Alap:11.00"},
      {"B", "", 5000, "AM", 5000, 0, "4663", "AM% ÁFA, Alap:5000.00"},
  };
  headers();
  double number = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " " << c.currency << " " << c.gross << " at " << c.code);
    ++number;
    voucher(number, c.kind, c.gross, c.currency);
    item(number, 1, "521", "gross", c.gross);
    // The cash window's split rounds the same way.
    EXPECT_DOUBLE_EQ(cash::vatBase(c.gross, c.code, *c.currency && std::string(c.currency) != "HUF" ? 2 : 0), c.base);
    pick = c.code;
    typed.clear();
    onItem(number, 1);
    PAFAGEN(Value::number(number, 0), Value::number(c.gross, 2));
    const auto now = items(number);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_DOUBLE_EQ(now[0].amount, c.base);
    EXPECT_EQ(now[1].item, 2);
    EXPECT_DOUBLE_EQ(now[1].amount, c.vat);
    EXPECT_EQ(now[1].account, c.account);
    EXPECT_EQ(now[1].text, c.text);
  }
}

TEST_F(CcodeCoding, VatItemNotSavedOrNoRateLeavesTheItem) {
  headers();
  voucher(30, "K", 12700);
  item(30, 1, "521", "gross", 12700);
  pick.reset();
  onItem(30, 1);
  PAFAGEN(Value(30), Value(12700));
  EXPECT_EQ(forms, 0) << "no rate chosen: no form";
  pick = "27";
  formExit = 27;
  onItem(30, 1);
  PAFAGEN(Value(30), Value(12700));
  EXPECT_EQ(forms, 1);
  const auto now = items(30);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].amount, 12700);
}

// A station killed before each write of the split: the next start of the form makes the change
// whole: the split item holds the base and the VAT item is there once.
TEST_F(CcodeCoding, SplitKilledBeforeEachWriteEndsWhole) {
  headers();
  voucher(40, "K", 12700, "", "X");
  item(40, 1, "521", "gross", 12700);
  table::workAreas().closeAll();
  const std::filesystem::path data(root_), pristine = data / "PRISTINE";
  std::filesystem::create_directories(pristine);
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.is_regular_file()) std::filesystem::copy_file(e.path(), pristine / e.path().filename());
  pick = "27";
  int killAt = 1, killed = 0;
  for (;; ++killAt) {
    SCOPED_TRACE(killAt);
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const auto& e : std::filesystem::directory_iterator(pristine)) std::filesystem::copy_file(e.path(), data / e.path().filename());
    const pid_t child = ::fork();
    if (child == 0) {
      auto writes = std::make_shared<int>(0);
      table::DbfFile::setWriteHook([writes, killAt] {
        if (++*writes == killAt) ::kill(::getpid(), SIGKILL);
      });
      onItem(40, 1);
      PAFAGEN(Value(40), Value(12700));
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool wasKilled = WIFSIGNALED(status);
    table::workAreas().closeAll();
    // The next start: the form of another item finishes the stopped change first.
    sales::changeUnitsFinish();
    const auto now = items(40);
    std::vector<CcodeItem> live;
    for (const auto& i : now)
      if (!i.deleted) live.push_back(i);
    ASSERT_EQ(live.size(), 2u) << "both items or the kill came before the journal";
    EXPECT_EQ(live[0].amount, 10000);
    EXPECT_EQ(live[1].amount, 2700);
    EXPECT_EQ(live[1].item, 2);
    EXPECT_EQ(std::string(rt::rtrim(headerField(40, "PTFELJEL").stringOr(""))), "M");
    EXPECT_EQ(sales::write_unit_detail::changeJournalCount(), 0);
    if (wasKilled) ++killed;
    if (HasFatalFailure() || !wasKilled || killAt > 100) break;
  }
  EXPECT_GT(killed, 2);
  EXPECT_LE(killAt, 100);
}

// ---- the coding list --------------------------------------------------------------------------

TEST_F(CcodeCoding, ListIsLeftOnlyWhenTheItemsAddUp) {
  headers();
  voucher(50, "K", 100);
  item(50, 1, "521", "a", 60);
  item(50, 2, "522", "b", 39.99);
  // The second time the list is shown the clerk has corrected the amount.
  onList = [this] {
    if (lists != 2) return;
    CurrentAreaBack back;
    table::WorkArea* w = table::workAreas().currentArea();
    AreaPlaceBack place(*w);
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(2).numberOr(0) == 2) {
        ASSERT_TRUE(w->rlock());
        w->fieldPut(6, Value::number(40, 2));
        w->commit();
        w->unlockAll();
      }
  };
  answer = "I";  // leave with the wrongly coded items
  const bool hidden = rt::currentTask().settings.deleted;
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  ASSERT_TRUE(h->seek(Value(50), false));
  const int headArea = h->number();
  KONT_LST(Value(50), Value(100));
  EXPECT_EQ(lists, 2);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0], "A tételek összege eltér a bizonylat összegétől !|Javítsa !");
  EXPECT_EQ(messages[1], "A hibásan kontírozott tétel(ek) van(nak) !|Javítsa !|Ennek ellenére kilép ?");
  EXPECT_EQ(table::workAreas().current(), headArea) << "the header table is current again";
  EXPECT_EQ(rt::currentTask().settings.deleted, hidden);
}

// F4 in the list of a voucher whose items add up to its amount: a new item with the next number,
// the row's title, account and text, and amount 0. The keys are the list's only with many items
// (an item number wider than one digit, or "PBTETBOV.TXT") and come back afterwards.
TEST_F(CcodeCoding, ListKeysWithManyItems) {
  struct {
    const char* what;
    bool marker;
    bool keys;
  } cases[] = {{"one-digit item numbers", false, false}, {"PBTETBOV.TXT", true, true}};
  headers();
  voucher(52, "K", 12000);
  item(52, 1, "521", "rent", 9000);
  item(52, 2, "522", "power", 3000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(std::filesystem::path(root_) / "PBTETBOV.TXT");
    if (c.marker) markerFile("PBTETBOV.TXT");
    const Value before = rt::CodeBlock::fromFunction([](rt::Args) { return Value(); });
    util::callIfExists("SETKEY_R", {Value(-3), before});
    bool hadKey = false;
    forms = 0;
    formExit = 27;
    onList = [&] {
      const Value f4 = util::callIfExists("SETKEY_R", {Value(-3)});
      hadKey = f4.isBlock() && f4.asBlock().get() != before.asBlock().get();
      if (hadKey) rt::evalBlock(f4);
    };
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(52), false));
    KONT_LST(Value(52), Value(12000));
    EXPECT_EQ(listTitle, "A(z) 52 számú bizonylat újrakontírozása");
    EXPECT_EQ(hadKey, c.keys);
    EXPECT_EQ(listHelp.find("F4:Uj tétel,F9:Töröl,F6:ÁFA tétel gen.") != std::string::npos, c.keys) << listHelp;
    if (c.keys) {
      EXPECT_EQ(forms, 1);
      ASSERT_GE(shown.size(), 6u);
      EXPECT_EQ(shown[1].numberOr(0), 3);
      EXPECT_EQ(std::string(rt::rtrim(shown[3].stringOr(""))), "521");
      EXPECT_EQ(std::string(rt::rtrim(shown[4].stringOr(""))), "rent");
      EXPECT_EQ(shown[5].numberOr(-1), 0);
    }
    const Value after = util::callIfExists("SETKEY_R", {Value(-3)});
    EXPECT_TRUE(after.isBlock() && after.asBlock().get() == before.asBlock().get()) << "F4 as it was";
    util::callIfExists("SETKEY_R", {Value(-3), Value()});
    table::workAreas().closeAll();
  }
}

// The legal-title picker's order from "JCINDEX.TXT": a number, else 0 (planted content changes
// nothing).
TEST_F(CcodeCoding, LegalTitleOrderFromItsMarkerFile) {
  struct {
    std::string content;
    int order;
  } cases[] = {{"2", 2}, {" 3\r\n", 3}, {"abc", 0}, {std::string("\x01\x00\xff", 3), 0}, {std::string(5000, '9'), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 10));
    std::ofstream(std::filesystem::path(root_) / "JCINDEX.TXT", std::ios::binary) << c.content;
    ledger_detail::resetSettings();
    EXPECT_EQ(JCINDEX(), c.order);
  }
}

TEST_F(CcodeCoding, PostedVoucherInACompensatingInstallationIsNotListed) {
  markerFile("KOMPKONT.TXT");
  ledger_detail::resetSettings();
  headers();
  voucher(51, "K", 100, "", "X");
  item(51, 1, "521", "a", 100);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(51), false));
  KONT_LST(Value(51), Value(100));
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(messages, std::vector<std::string>{"A bizonylat főkönyvi feladása már megtörtént,|nem javítható !"});
}

// Enter on the list of vouchers to code while it is empty: no voucher under the cursor, nothing
// listed, asked or changed, and no runtime error.
TEST_F(CcodeCoding, EmptyListHasNoVoucherToCode) {
  headers();
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  const int headArea = table::workAreas().current();
  EXPECT_NO_THROW(KONT_LST(Value(), Value()));
  EXPECT_EQ(lists, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(table::workAreas().current(), headArea);
}

// ---- the coded mark ----------------------------------------------------------------------------

TEST_F(CcodeCoding, CodedMarkGoesOnlyIntoAOneCharacterField) {
  struct {
    const char* what;
    std::vector<table::FieldDef> extra;
    bool kompkont;
    const char* field;
    const char* expected;
    bool written;
  } cases[] = {
      {"PTKONTELL by name", {{"PTKONTELL", 'C', 1, 0}}, false, "PTKONTELL", "I", true},
      {"numeric posting identifier: never", {}, true, "PTFELJEL", "", false},
      {"no field", {}, false, "PTFELJEL", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    std::filesystem::remove(std::filesystem::path(root_) / "KOMPKONT.TXT");
    if (c.kompkont) markerFile("KOMPKONT.TXT");
    ledger_detail::resetSettings();
    std::filesystem::remove(std::filesystem::path(root_) / "PTARFEJ.DBF");
    headers(c.extra);
    voucher(60, "K", 100, "", "");
    traceTables();
    messages.clear();
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea* h = table::workAreas().currentArea();
    ASSERT_TRUE(h->seek(Value(60), false));
    EXPECT_EQ(PFKONTOK(h->number()), c.written);
    EXPECT_EQ(std::string(rt::rtrim(headerField(60, c.field).stringOr(""))), c.expected);
    EXPECT_EQ(headerField(60, "PTFELAZON").numberOr(-1), 0) << "the posting identifier is untouched";
    EXPECT_EQ(messages.empty(), c.written);
    const auto t = traces();
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const auto& r) { return std::get<0>(r) == "PTARFEJ" && std::get<2>(r) == "K"; }),
              c.written ? 1 : 0);
    std::filesystem::remove(std::filesystem::path(root_) / "TRANZF.DBF");
    std::filesystem::remove(std::filesystem::path(root_) / "TRANZT.DBF");
  }
}

}  // namespace vab::finance::closing::ccode_coding_test
