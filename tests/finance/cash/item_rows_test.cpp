// The cash voucher's item rows: the grid's entry rules, the items written back and read again
// with their item numbers and keys, the totals, the change trace of the items, the legal title's
// accounts, and the cash rounding item.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "db/access/access.h"
#include "finance/cash/voucher_items.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "ui/form/form_values.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "other_workstation.h"

namespace vab::testing {
namespace {

using finance::cash::ItemLayout;
using rt::Value;

class CashgridItems : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::publics::clearAll();
    access_detail::resetForTests();
    access_detail::setRetryWait([](int) {});
    static int made = 0;
    dir_ = std::filesystem::temp_directory_path() / ("vab-cashgrid-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    rt::setTaskDataDir(dir_.string());
    rt::setDefaultDataDir(dir_.string());
    finance::cash::items_detail::resetCaches();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value();
    });
    rt::registerFunction("KELLKEREK5", [this](rt::Args) { return Value(rounding); });
    rt::registerFunction("BUBE", [this](rt::Args) { return Value(bube); });
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    access_detail::setRetryWait({});
    access_detail::resetForTests();
    finance::cash::items_detail::resetCaches();
    std::filesystem::remove_all(dir_);
  }

  // PTARTET with numeric (or character) voucher numbers, its two orders.
  void itemTable(bool characterNumbers = false) {
    const std::string path = (dir_ / "PTARTET.DBF").string();
    table::FieldDef number = characterNumbers ? table::FieldDef{"PTTSOR", 'C', 10, 0} : table::FieldDef{"PTTSOR", 'N', 8, 0};
    table::createTable(path, {number, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
                              {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}});
    Value titles = Value::array();
    for (int i = 0; i < 7; ++i) titles.asArray()->items.push_back(Value("t" + std::to_string(i)));
    const std::string key2 = characterNumbers ? "PTTSOR+STR(PTTTETEL,2)" : "STR(PTTSOR*100+PTTTETEL,12)";
    rt::publics::set("cPBAzTip", Value(characterNumbers ? "C" : "N"));
    rt::publics::set("ptartet", makeDescriptor(TableHead{"PTARTET", "Tételek", false, {}}, titles, titles,
                                               {IndexSpec{"PTARTET1", "PTTSOR"}, IndexSpec{"PTARTET2", key2}}));
  }
  // KPJC: {code, name, account, field 4 ... } rows; `bubeColumns` adds fields 4 to 6.
  void titleTable(const std::vector<std::vector<std::string>>& rows, bool bubeColumns = false) {
    table::workAreas().closeAll();
    std::filesystem::remove(dir_ / "KPJC1.NTX");
    const std::string path = (dir_ / "KPJC.DBF").string();
    std::vector<table::FieldDef> f = {{"KPJCKOD", 'C', 3, 0}, {"KPJCNEV", 'C', 25, 0}, {"KPFOK", 'C', 9, 0},
                                      {"KPMFOK", 'C', 9, 0}};
    if (bubeColumns) f.insert(f.end(), {{"KPFOK3", 'C', 9, 0}, {"KPFOK4", 'C', 9, 0}});
    table::createTable(path, f);
    Value titles = Value::array();
    for (size_t i = 0; i < f.size(); ++i) titles.asArray()->items.push_back(Value("k" + std::to_string(i)));
    rt::publics::set("kpjc", makeDescriptor(TableHead{"KPJC", "Jogcímek", false, {}}, titles, titles,
                                            {IndexSpec{"KPJC1", "KPJCKOD"}}));
    ASSERT_TRUE(DBSELECT(rt::publics::get("kpjc")));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const auto& r : rows) {
      ASSERT_TRUE(w->append());
      for (size_t i = 0; i < r.size(); ++i) w->fieldPut(static_cast<int>(i) + 1, Value(r[i]));
      w->commit();
      w->dbrunlock(w->recNo());
    }
  }

  Value form(const ItemLayout& l) {
    Value a = Value::array(std::vector<Value>(static_cast<size_t>(l.size())));
    finance::cash::GETTOR(a, l);
    return a;
  }
  void row(const Value& a, const ItemLayout& l, int r, const std::string& title, double amount,
           const std::string& text = "tétel", const std::string& account = "") {
    auto& it = a.asArray()->items;
    const size_t b = static_cast<size_t>(l.rowStart(r)) - 1;
    it[b] = Value(title);
    it[b + 1] = Value(account);
    it[b + 3] = Value(text);
    it[b + 4] = Value::number(amount, 2);
  }
  static Value at(const Value& a, int n) { return a.asArray()->items[static_cast<size_t>(n) - 1]; }

  // The stored items of voucher `number`: {item number, title, amount} in index order 2.
  std::vector<std::tuple<int, std::string, double>> stored(const Value& number) {
    std::vector<std::tuple<int, std::string, double>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && rt::valuesEqual(w->fieldGet(1), number, true))
        out.emplace_back(static_cast<int>(w->fieldGet(2).numberOr(0)), w->fieldGet(3).stringOr(""),
                         w->fieldGet(6).numberOr(0));
    return out;
  }

  std::filesystem::path dir_;
  std::vector<std::string> messages;
  bool rounding = false, bube = false;
};

// The rules of the grid's fields as one table: which title opens, which amounts pass.
TEST_F(CashgridItems, GridRules) {
  ItemLayout l;
  Value a = form(l);
  const int r2 = l.rowStart(2), r3 = l.rowStart(3);
  EXPECT_EQ(r3, l.fejLen + 11);
  EXPECT_EQ(l.rowStart(8), l.fejLen + 36);
  EXPECT_EQ(l.totalElem(), l.fejLen + 41);
  row(a, l, 1, "101", 100);
  EXPECT_TRUE(finance::cash::titleOpen(a, r2, false, l));
  EXPECT_FALSE(finance::cash::titleOpen(a, r3, false, l)) << "row 3 shut while row 2 is empty";
  row(a, l, 3, "101", 10);
  EXPECT_TRUE(finance::cash::titleOpen(a, r3, false, l)) << "a titled row stays open";
  // Handed over: only row 2, and only while filled.
  EXPECT_FALSE(finance::cash::titleOpen(a, r2, true, l));
  row(a, l, 2, "101", 10);
  EXPECT_TRUE(finance::cash::titleOpen(a, r2, true, l));
  EXPECT_FALSE(finance::cash::titleOpen(a, r3, true, l));

  struct Case {
    const char* account;
    const char* text;
    double amount;
    bool negatives;  // KELLKEREK5
    bool ok;
  } cases[] = {
      {"5110", " 0% ÁFA", 0, false, true},    {"5110", " 0% ÁFA", 5, false, false},
      {"4661", "27% ÁFA", 270, false, true},  {"4661", "27% ÁFA", 0, false, false},
      {"4661", "ÁFA", 0, false, true},        {"4661", "ÁFA", 10, false, false},
      {"4671", "  0%", 3, false, false},      {"5110", "anyag", -10, false, false},
      {"5110", "anyag", -10, true, true},     {"5110", "anyag", 0, true, false},
      {"4661", "27% ÁFA", -27, true, true},   {"4661", "27% ÁFA", -27, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " '" + c.text + "' " + std::to_string(c.amount));
    finance::cash::items_detail::resetCaches();
    rounding = c.negatives;
    row(a, l, 2, "101", c.amount, c.text, c.account);
    EXPECT_EQ(finance::cash::PTTOELL(a, r2 + 4), c.ok);
  }
  // Row 1: 0 never; a negative only where negatives are allowed, "PTMINUSZ.TXT" among them.
  finance::cash::items_detail::resetCaches();
  rounding = false;
  row(a, l, 1, "101", -5);
  EXPECT_FALSE(finance::cash::PTERTELL(a, l.rowStart(1) + 4));
  std::ofstream(dir_ / "PTMINUSZ.TXT") << "1";
  finance::cash::items_detail::resetCaches();
  EXPECT_TRUE(finance::cash::PTERTELL(a, l.rowStart(1) + 4));
  row(a, l, 1, "101", 0);
  EXPECT_FALSE(finance::cash::PTERTELL(a, l.rowStart(1) + 4));

  // "FA%": the amount goes to 0; another text's stale tariff and weight are cleared.
  ItemLayout t;
  t.rovatDb = 7;
  t.pfAdo = true;
  Value b = form(t);
  row(b, t, 2, "101", 50, "FA% fordított adó");
  EXPECT_TRUE(finance::cash::PBFADOKELL(b, t.rowStart(2), t.weightOffset()));
  EXPECT_EQ(at(b, t.rowStart(2) + 4).numberOr(-1), 0);
  b.asArray()->items[static_cast<size_t>(t.rowStart(2) + t.tariffOffset()) - 1] = Value("1234567890");
  b.asArray()->items[static_cast<size_t>(t.rowStart(2) + t.weightOffset()) - 1] = Value::number(12, 0);
  row(b, t, 2, "101", 0, "anyag");
  EXPECT_FALSE(finance::cash::PBFADOKELL(b, t.rowStart(2), t.weightOffset()));
  EXPECT_EQ(at(b, t.rowStart(2) + t.tariffOffset()).stringOr("x"), std::string(10, ' '));
  EXPECT_EQ(at(b, t.rowStart(2) + t.weightOffset()).numberOr(-1), 0);
}

// Titles in rows 1 and 3 are items 1 and 2; reopened they stand in rows 1 and 2; a voucher of
// five items saved with three loses two; Esc (no write) leaves the table as it was.
TEST_F(CashgridItems, WrittenReadAndRenumbered) {
  itemTable();
  ItemLayout l;
  Value a = form(l);
  a.asArray()->items[0] = Value::number(7, 0);
  row(a, l, 1, "101", 1000);
  row(a, l, 3, "102", 234.5);
  // A new voucher's lines for the write unit.
  const Value lines = finance::cash::itemLines(a, l);
  ASSERT_EQ(lines.asArray()->size(), 2u);
  EXPECT_EQ(elem(lines.asArray()->at(2), 2).numberOr(0), 2);
  EXPECT_EQ(elem(lines.asArray()->at(2), 3).stringOr(""), "102");
  EXPECT_TRUE(stored(Value::number(7, 0)).empty()) << "the lines write nothing themselves";

  ASSERT_TRUE(finance::cash::TETIRO(a, l));
  using Item = std::tuple<int, std::string, double>;
  EXPECT_EQ(stored(Value::number(7, 0)), (std::vector<Item>{{1, "101", 1000}, {2, "102", 234.5}}));
  Value b = form(l);
  b.asArray()->items[0] = Value::number(7, 0);
  EXPECT_EQ(finance::cash::TETOLVASO(b, l), 2);
  EXPECT_EQ(at(b, l.rowStart(2)).stringOr(""), "102");
  EXPECT_EQ(finance::cash::PTETOSSZ(b, l), 1234.5);
  EXPECT_EQ(finance::cash::PBTOSSZIR(b, l.rowStart(2) + 4), "       234.50");
  b.asArray()->items[static_cast<size_t>(l.rowStart(3) + 4) - 1] = Value::number(1234.5, 2);
  EXPECT_EQ(finance::cash::PBTOSSZIR(b, l.rowStart(3) + 4), "     1,234.50");
  EXPECT_EQ(finance::cash::PBTOSSZIR(b, l.rowStart(4) + 4), std::string(13, ' '));

  // Five items, then three rows kept (row 2 emptied): items 1..3, the rest gone.
  Value c = form(l);
  c.asArray()->items[0] = Value::number(8, 0);
  for (int r = 1; r <= 5; ++r) row(c, l, r, "10" + std::to_string(r), r * 10.0);
  ASSERT_TRUE(finance::cash::TETIRO(c, l));
  Value d = form(l);
  d.asArray()->items[0] = Value::number(8, 0);
  ASSERT_EQ(finance::cash::TETOLVASO(d, l), 5);
  const Value original = Value::array(d.asArray()->items);
  row(d, l, 2, "", 0, "");
  row(d, l, 5, "", 0, "");
  ASSERT_TRUE(finance::cash::TETIRO(d, l));
  EXPECT_EQ(stored(Value::number(8, 0)), (std::vector<Item>{{1, "101", 10}, {2, "103", 30}, {3, "104", 40}}));
  EXPECT_EQ(stored(Value::number(7, 0)).size(), 2u) << "another voucher's items untouched";

  // The trace: each changed element under its own field, nothing for unchanged ones.
  Value e = Value::array(original.asArray()->items);
  e.asArray()->items[static_cast<size_t>(l.rowStart(3) + 4) - 1] = Value::number(35, 2);
  const auto changes = finance::cash::itemTraceChanges(e, original, l);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(elem(changes[0], 1).numberOr(0), 6);
  EXPECT_EQ(elem(changes[0], 2).numberOr(0), 30);
  EXPECT_EQ(elem(changes[0], 3).numberOr(0), 35);
  EXPECT_EQ(elem(changes[0], 4).stringOr(""), "PTARTET");
  EXPECT_TRUE(finance::cash::itemTraceChanges(original, original, l).empty());

  // Deleted whole.
  ASSERT_TRUE(finance::cash::TETTOR(Value::number(8, 0)));
  EXPECT_TRUE(stored(Value::number(8, 0)).empty());
  EXPECT_TRUE(messages.empty());
}

// Item numbers fit PTTTETEL's one digit: nine rows are items 1..9; a tenth filled row is refused
// whole, by the lines of a new voucher and by the rewrite, with nothing written.
TEST_F(CashgridItems, ItemNumbersFitTheirField) {
  itemTable();
  ItemLayout l;
  l.rows = 10;
  Value a = form(l);
  a.asArray()->items[0] = Value::number(9, 0);
  for (int r = 1; r <= 9; ++r) row(a, l, r, "101", r);
  ASSERT_TRUE(finance::cash::TETIRO(a, l));
  EXPECT_EQ(std::get<0>(stored(Value::number(9, 0)).back()), 9);
  EXPECT_EQ(finance::cash::itemLines(a, l).asArray()->size(), 9u);
  row(a, l, 10, "101", 10);
  EXPECT_TRUE(finance::cash::itemLines(a, l).isNil());
  EXPECT_FALSE(finance::cash::TETIRO(a, l));
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(stored(Value::number(9, 0)).size(), 9u);
}

// A second workstation holds one item: the rewrite and the deletion say so and change nothing,
// not even the rows before it.
TEST_F(CashgridItems, ItemHeldElsewhereChangesNothing) {
  itemTable();
  ItemLayout l;
  Value a = form(l);
  a.asArray()->items[0] = Value::number(5, 0);
  for (int r = 1; r <= 3; ++r) row(a, l, r, "10" + std::to_string(r), r * 100.0);
  ASSERT_TRUE(finance::cash::TETIRO(a, l));
  using Item = std::tuple<int, std::string, double>;
  const std::vector<Item> before{{1, "101", 100}, {2, "102", 200}, {3, "103", 300}};
  OtherWorkstation other(dir_ / "PTARTET.DBF", OtherWorkstation::Holds::Record, 3);
  ASSERT_TRUE(other.took());
  row(a, l, 1, "101", 150);
  row(a, l, 3, "", 0, "");
  row(a, l, 4, "104", 400);  // a new item: its record appended, then taken back
  EXPECT_FALSE(finance::cash::TETIRO(a, l));
  EXPECT_EQ(stored(Value::number(0, 0)).size(), 0u) << "no blank item record left";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("más munkahely"), std::string::npos) << messages[0];
  EXPECT_EQ(stored(Value::number(5, 0)), before);
  EXPECT_FALSE(finance::cash::TETTOR(Value::number(5, 0)));
  EXPECT_EQ(stored(Value::number(5, 0)), before);
  other.release();
  EXPECT_TRUE(finance::cash::TETTOR(Value::number(5, 0)));
  EXPECT_TRUE(stored(Value::number(5, 0)).empty());
}

// Character voucher numbers: the key of row 3 is the number followed by " 3".
TEST_F(CashgridItems, CharacterNumbersKeys) {
  itemTable(true);
  EXPECT_EQ(finance::cash::itemKey(Value("B0001     "), 3).stringOr(""), "B0001      3");
  rt::publics::set("cPBAzTip", Value("N"));
  EXPECT_EQ(finance::cash::itemKey(Value::number(12, 0), 3).stringOr(""), "        1203");
  rt::publics::set("cPBAzTip", Value("C"));
  ItemLayout l;
  Value a = form(l);
  a.asArray()->items[0] = Value("B0001     ");
  row(a, l, 1, "101", 5);
  row(a, l, 2, "102", 6);
  row(a, l, 3, "103", 7);
  ASSERT_TRUE(finance::cash::TETIRO(a, l));
  row(a, l, 2, "", 0, "");
  ASSERT_TRUE(finance::cash::TETIRO(a, l));
  using Item = std::tuple<int, std::string, double>;
  EXPECT_EQ(stored(Value("B0001     ")), (std::vector<Item>{{1, "101", 5}, {2, "103", 7}}));
}

// The title brings its name and account; under BUBE desk 2 takes the account of field 4; an
// unchanged title fills only empty elements; an emptied grid title clears its row.
TEST_F(CashgridItems, TitleFillsAccounts) {
  titleTable({{"101", "Áruértékesítés", "911", "912", "913", "914"}}, true);
  ItemLayout l;
  Value a = form(l);
  for (bool withBube : {false, true}) {
    SCOPED_TRACE(withBube);
    bube = withBube;
    a.asArray()->items[14] = Value::number(2, 0);  // PTPENZTKOD
    row(a, l, 2, "101", 0, "", "");
    bool has = false;
    finance::cash::KPJBEIR(a, l.rowStart(2), &has, false, l);
    EXPECT_TRUE(has);
    EXPECT_EQ(rt::rtrim(at(a, l.rowStart(2) + 1).stringOr("")), withBube ? "912" : "911");
    EXPECT_EQ(rt::rtrim(at(a, l.rowStart(2) + 3).stringOr("")), "Áruértékesítés");
  }
  // An account already typed stays while the title is not changed.
  row(a, l, 3, "101", 5, "saját szöveg", "5110");
  finance::cash::KPJBEIR(a, l.rowStart(3), nullptr, false, l);
  EXPECT_EQ(at(a, l.rowStart(3) + 1).stringOr(""), "5110");
  EXPECT_EQ(at(a, l.rowStart(3) + 3).stringOr(""), "saját szöveg");
  // The title emptied: the row cleared and the total recomputed.
  row(a, l, 3, "", 5, "saját szöveg", "5110");
  bool has = true;
  finance::cash::KPJBEIR(a, l.rowStart(3), &has, false, l);
  EXPECT_FALSE(has);
  EXPECT_EQ(at(a, l.rowStart(3) + 4).numberOr(-1), 0);
  EXPECT_EQ(rt::rtrim(at(a, l.rowStart(3) + 3).stringOr("x")), "");
  // The picture: digits only "999"; one code with a letter makes it "@!".
  EXPECT_TRUE(!finance::cash::VANCHAR());
}

// The secondary account against its ledger account, for accounts under secondary posting (KHKN
// covers 5, 6, 8 and 3 here; 7 is not covered).
TEST_F(CashgridItems, SecondaryAccountRules) {
  rt::registerFunction("VAN_KK", [](rt::Args a) {
    const std::string acc = a[1].stringOr("");
    return !acc.empty() && acc[0] != '7' ? Value::array({Value("x")}) : Value::array();
  });
  struct Case {
    const char* account;
    const char* secondary;
    bool ok;
    const char* ending;
  } cases[] = {
      {"5110", "611", true, ""},
      {"5110", "711", true, ""},
      {"5110", "511", false, "ben csak 6-os, 7-es állhat !"},
      {"5110", "", false, " nem lehet üres !"},
      {"6110", "511", true, ""},
      {"6110", "611", false, "ben csak költségnem (5-ös) állhat !"},
      {"8110", "611", true, ""},
      {"7110", "", true, ""},  // not covered by KHKN: anything
      {"3110", "511", false, " csak üres lehet !"},
      {"3110", "", true, ""},
  };
  ItemLayout l;
  Value a = form(l);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.secondary);
    messages.clear();
    a.asArray()->items[3] = Value(c.account);
    EXPECT_EQ(finance::cash::OTOSE(a, Value(4), Value(c.secondary)), c.ok);
    if (c.ok) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], std::string("A másodlagos főkönyvi szám mező") + c.ending);
    }
  }
  // With the check flag false an empty secondary account always passes.
  a.asArray()->items[3] = Value("5110");
  EXPECT_TRUE(finance::cash::OTOSE(a, Value(4), Value(""), Value(false)));
}

// With job numbers, tariff and weight in the rows, each element is traced under its own field.
TEST_F(CashgridItems, TraceOfTheWideRows) {
  ItemLayout l;
  l.rovatDb = 8;
  l.temaSzam = true;
  l.pfAdo = true;
  Value a = form(l);
  const Value original = Value::array(a.asArray()->items);
  auto& it = a.asArray()->items;
  const size_t b = static_cast<size_t>(l.rowStart(2)) - 1;
  it[b + 5] = Value("M-12");
  it[b + static_cast<size_t>(l.tariffOffset())] = Value("0101");
  it[b + static_cast<size_t>(l.weightOffset())] = Value::number(30, 0);
  const auto changes = finance::cash::itemTraceChanges(a, original, l);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(elem(changes[0], 1).numberOr(0), 8);
  EXPECT_EQ(elem(changes[1], 1).numberOr(0), 9);
  EXPECT_EQ(elem(changes[2], 1).numberOr(0), 10);
  EXPECT_EQ(elem(changes[2], 3).numberOr(0), 30);
}

TEST_F(CashgridItems, TitlePictureWithLetters) {
  itemTable();
  titleTable({{"101", "Áru", "911"}, {"A1", "Egyéb", "912"}});
  EXPECT_EQ(finance::cash::JOGCPIC(), "@!");
  finance::cash::items_detail::resetCaches();
  titleTable({{"101", "Áru", "911"}});
  EXPECT_EQ(finance::cash::JOGCPIC(), "999");
}

// F7: the rounding item in the first row without a title, on the title of its sign.
TEST_F(CashgridItems, RoundingItem) {
  if (!rt::functionExists("KEREKIT5"))
    rt::registerFunction("KEREKIT5", [](rt::Args a) {
      const double x = a[1].numberOr(0);
      const double m = std::fabs(std::fmod(x, 10.0));
      const double tens = std::trunc(x / 10) * 10;
      if (m < 2.5) return Value::number(tens, 2);
      if (m >= 7.5) return Value::number(tens + (x < 0 ? -10 : 10), 2);
      return Value::number(tens + (x < 0 ? -5 : 5), 2);
    });
  titleTable({{"101", "Áru", "911"},
              {"868", "Kerekedés", "868"},
              {"969", "Kerekítési veszteség", "969"},
              {"869", "kerekítési nyereség", "869"}});
  ItemLayout l;
  struct Case {
    std::vector<double> amounts;  // rows from 1; 0 with a title: a titled zero row
    const char* kind;
    int row;         // the row that receives it, 0 none
    double item;
    const char* code;
  } cases[] = {
      {{1000, 233}, "B", 3, 2, "869"},
      {{1000, 232}, "B", 3, -2, "969"},
      {{1000, 237.5}, "B", 3, 2.5, "869"},
      {{1000, 232}, "K", 3, -2, "869"},
      {{1000, 233}, "K", 3, 2, "969"},
      {{1000, 235}, "B", 0, 0, ""},
      {{1000, 0, 233}, "B", 4, 2, "869"},  // a titled row of 0 (" 0%") is passed over
      {{100, 100, 100, 100, 100, 100, 100, 103}, "B", 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.amounts.back()) + c.kind);
    Value a = form(l);
    a.asArray()->items[1] = Value(c.kind);
    for (size_t i = 0; i < c.amounts.size(); ++i)
      row(a, l, static_cast<int>(i) + 1, "101", c.amounts[i], c.amounts[i] == 0 ? " 0% ÁFA" : "tétel");
    bool done = false;
    finance::cash::PBKEREKIT(a, done, l);
    EXPECT_EQ(done, c.row != 0);
    if (!c.row) continue;
    const int b = l.rowStart(c.row);
    EXPECT_EQ(at(a, b).stringOr(""), c.code);
    EXPECT_EQ(at(a, b + 4).numberOr(0), c.item);
    EXPECT_EQ(at(a, l.totalElem()).numberOr(0), finance::cash::PTETOSSZ(a, l));
    EXPECT_EQ(rt::utf8Length(at(a, b + 3).stringOr("")), 35u);
    EXPECT_EQ(at(a, l.rowStart(2) + 3).stringOr("").substr(0, 1), c.amounts[1] == 0 ? " " : "t") << "row 2 kept";
  }
  // No rounding title: the default for both signs.
  finance::cash::items_detail::resetCaches();
  titleTable({{"101", "Áru", "911"}, {"868", "Kerekedés", "868"}});
  const Value t = finance::cash::KERJCKERES("B", 2);
  EXPECT_EQ(elem(t, 1).stringOr(""), "000");
  EXPECT_EQ(elem(t, 3).stringOr(""), "Kerekítési különbözet");
}

}  // namespace
}  // namespace vab::testing
