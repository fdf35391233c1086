// The account coding of a bank document: the rules of its entries, the window's refusals, what a
// saved coding writes (the accounts, the changed mark, the account memory file, the coded mark),
// the coding list's criteria, and the account memory files as a hostile workstation leaves them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "bpost_fixture.h"
#include "finance/bank_posting/coding.h"
#include "finance/bank_posting/coding_rules.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/task.h"
#include "station_process.h"

namespace vab::finance::bank::bpost_test {

using rt::Value;

class BpostCoding : public BpostTest {
 protected:
  std::string file(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void plant(const std::string& name, const std::string& bytes) { std::ofstream(root_ + "/" + name, std::ios::binary) << bytes; }
};

// The secondary account's class against the debit account's, and the rate checks.
TEST_F(BpostCoding, SecondaryAccountClassAndRates) {
  struct Case {
    const char* debit;
    const char* secondary;
    bool fits;
  } cases[] = {{"611", "511", true}, {"611", "612", false}, {"611", "711", false},
               {"811", "511", true}, {"811", "611", true},  {"811", "711", false},
               {"311", "711", true}, {"311", "611", true},  {"311", "511", false}, {"  711", "611", true}};
  for (const Case& c : cases) EXPECT_EQ(secondaryClassFits(c.debit, c.secondary), c.fits) << c.debit << " / " << c.secondary;
  EXPECT_FALSE(rateValid(Value::number(0, 5), false, false));
  EXPECT_FALSE(rateValid(Value(), false, false));
  EXPECT_FALSE(rateValid(Value::number(-1, 5), false, false));
  EXPECT_TRUE(rateValid(Value::number(390.5, 5), false, false));
  // The rate of the paid invoices' currency and its code open only with an amount in it.
  std::vector<Value> g(31);
  EXPECT_FALSE(secondCurrencyOpen(Value::array(g)));
  g[27] = Value::number(12.5, 2);
  EXPECT_TRUE(secondCurrencyOpen(Value::array(g)));
}

// The currency balance list's order key keeps statement order whatever the date format, and with
// the direction receipts come before payments of a day.
TEST_F(BpostCoding, BalanceOrderKeyKeepsStatementOrder) {
  rt::Task& task = rt::currentTask();
  const std::string was = task.settings.dateFormat;
  task.settings.dateFormat = "dd.mm.yyyy";
  const Value dec = date(2023, 12, 20), jan = date(2024, 1, 15);
  EXPECT_LT(balanceOrderKey(dec, "+AT ", 9, false), balanceOrderKey(jan, "+AT ", 1, false));
  EXPECT_LT(balanceOrderKey(jan, "+AT ", 9, true), balanceOrderKey(jan, "-AT ", 1, true));
  EXPECT_LT(balanceOrderKey(jan, "-AT ", 1, false), balanceOrderKey(jan, "+AT ", 9, false));
  EXPECT_LT(balanceOrderKey(jan, "+AT ", 9, false), balanceOrderKey(jan, "+AT ", 10, false));
  task.settings.dateFormat = was;
}

// The account memory file: two 9-character lines, CR LF between, none after; "K" is line 1, any
// other side (a lower-case "k" too) line 2; the same account again leaves the file untouched.
// A file another station left short, long or binary reads as blanks; a name that leaves the
// data directory is refused.
TEST_F(BpostCoding, AccountMemoryFiles) {
  plant("BBBNKKTG.TXT", "384      \r\n454      ");
  ASSERT_TRUE(writeAccountMemory("BBBNKKTG.TXT", "B", "455"));
  EXPECT_EQ(file("BBBNKKTG.TXT"), "384      \r\n455      ");
  struct stat before {};
  ::stat((root_ + "/BBBNKKTG.TXT").c_str(), &before);
  std::filesystem::last_write_time(root_ + "/BBBNKKTG.TXT", std::filesystem::file_time_type::clock::now() - std::chrono::hours(5));
  const auto stamp = std::filesystem::last_write_time(root_ + "/BBBNKKTG.TXT");
  ASSERT_TRUE(writeAccountMemory("BBBNKKTG.TXT", "B", "455"));
  EXPECT_EQ(std::filesystem::last_write_time(root_ + "/BBBNKKTG.TXT"), stamp) << "unchanged: not written";
  ASSERT_TRUE(writeAccountMemory("BBBNKKTG.TXT", "k", "466"));
  EXPECT_EQ(file("BBBNKKTG.TXT"), "384      \r\n466      ");
  ASSERT_TRUE(writeAccountMemory("BBBNDKTG.TXT", "K", "384"));
  EXPECT_EQ(file("BBBNDKTG.TXT"), "384      \r\n         ");

  struct Case {
    const char* what;
    std::string bytes;
    std::string one, two;
  } cases[] = {{"short", "38", "38       ", "         "},
               {"one line", "384      ", "384      ", "         "},
               {"long lines", "3841234567890\r\n45", "384123456", "45       "},
               {"binary", std::string("\x01\xff\x00" "abc\r\n\x7f", 9), "         ", "         "},
               {"LF only", "384\n455\n", "384      ", "455      "}};
  for (const Case& c : cases) {
    plant("BBBKKKTG.TXT", c.bytes);
    const auto [one, two] = readAccountMemory("BBBKKKTG.TXT");
    EXPECT_EQ(one, c.one) << c.what;
    EXPECT_EQ(two, c.two) << c.what;
  }
  EXPECT_EQ(readAccountMemory("NONE.TXT").first, "         ");
  for (const char* bad : {"../BBBNKKTG.TXT", "/tmp/BBBNKKTG.TXT", "", "a/b.txt"}) EXPECT_FALSE(writeAccountMemory(bad, "K", "384")) << bad;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_).parent_path() / "BBBNKKTG.TXT"));
  // A link planted in the file's place is not written through.
  plant("OUTSIDE.TXT", "keep");
  std::filesystem::create_symlink(root_ + "/OUTSIDE.TXT", root_ + "/BBBKKKTG.TXT.LNK");
  std::filesystem::remove(root_ + "/BBBKKKTG.TXT");
  std::filesystem::rename(root_ + "/BBBKKKTG.TXT.LNK", root_ + "/BBBKKKTG.TXT");
  EXPECT_FALSE(writeAccountMemory("BBBKKKTG.TXT", "K", "384"));
  EXPECT_EQ(file("OUTSIDE.TXT"), "keep");
}

// The coding window with its form answered by a stand-in that types into aGet.
class BpostCodingWindow : public BpostCoding {
 protected:
  struct Typed {
    int key = 3;
    std::string debit = "455";
  };
  // Runs BBIZ_KONT on record 1 with the form answered as `typed`; the fields it was given.
  Value code(const CodingArgs& args, const Typed& typed, bool* ran = nullptr) {
    Value fields;
    BpostReplace form("AGETINP", [&](rt::Args a) {
      if (ran) *ran = true;
      fields = a[4];
      if (Value* g = rt::varRef("aGet"); g && g->isArray()) g->asArray()->items[8] = Value(rt::padr(typed.debit, 9));
      return Value(typed.key);
    });
    BpostReplace close("ABLAKZAR", [](rt::Args) { return Value(); });
    table::WorkArea& t = open();
    t.goTo(1);
    BBIZ_KONT(args);
    return fields;
  }
  static const Value* entryOf(const Value& fields, int field) {
    if (!fields.isArray()) return nullptr;
    for (const Value& e : fields.asArray()->items)
      if (e.isArray() && e.asArray()->at(1).numberOr(0) == field) return &e;
    return nullptr;
  }
  static bool shown(const Value& fields, int field) {
    const Value* e = entryOf(fields, field);
    return e && e->asArray()->size() >= 7 && e->asArray()->at(7).logicalOr(false);
  }
};

// Where the window refuses, nothing is written and no form opens (or the form is left).
TEST_F(BpostCodingWindow, Refusals) {
  struct Case {
    const char* what;
    bool posted;        // NAPDELL1 says the document is posted
    const char* answer;  // to the posted question and the lock question
    bool lockedElsewhere;
    int key;
    bool formRan;
  } cases[] = {{"posted, answered no", true, "N", false, 3, false},
               {"locked by another station, given up", false, "N", true, 3, false},
               {"form left with Esc", false, "I", false, 27, true},
               {"posted, answered yes, saved", true, "I", false, 3, true}};
  for (const Case& c : cases) {
    // Without the hand-over mark the closing date and posting mark decide whether it was posted.
    docs({{1, 1, "-AT ", 1000, 0, 0, "", "HUF1", ""}}, 31);
    BpostReplace napdell("NAPDELL1", [&](rt::Args) { return Value(c.posted); });
    BpostReplace box("RMESSAGEBOX", [&](rt::Args) { return Value(c.answer); });
    BpostReplace lockBox("MESSAGEBOX", [&](rt::Args) { return Value(c.answer); });
    pid_t holder = 0;
    const std::string held = root_ + "/bpost_held", done = root_ + "/bpost_done";
    std::filesystem::remove(held);
    std::filesystem::remove(done);
    if (c.lockedElsewhere) {
      table::workAreas().closeAll();
      holder = vab::testing::elsewhere([&] {
        table::WorkArea& t = open();
        t.goTo(1);
        if (!t.rlock()) return 2;
        vab::testing::touch(held);
        return vab::testing::waitFor(done) ? 0 : 3;
      });
      ASSERT_TRUE(vab::testing::waitFor(held));
    }
    bool ran = false;
    code(CodingArgs{}, Typed{c.key, "455"}, &ran);
    if (holder) {
      vab::testing::touch(done);
      EXPECT_EQ(vab::testing::reap(holder), 0);
    }
    EXPECT_EQ(ran, c.formRan) << c.what;
    table::WorkArea& t = open();
    t.goTo(1);
    EXPECT_EQ(std::string(rt::rtrim(t.fieldGet(9).stringOr(""))), c.formRan && c.key == 3 ? "455" : "") << c.what;
    EXPECT_FALSE(t.isLocked(1)) << c.what << ": left unlocked";
    table::workAreas().closeAll();
  }
}

// A saved coding: the debit account goes into the document and the account memory file of the
// generated line's side; a handed-over document becomes "changed since" unless the installation's
// test says the change does not matter to the ledger.
TEST_F(BpostCodingWindow, SavedCodingMarksAndRemembers) {
  struct Case {
    const char* what;
    std::optional<bool> fbizvalt;  // none: the installation has no such test
    const char* mark;
  } cases[] = {{"no test: every change counts", std::nullopt, "M"}, {"test says changed", true, "M"}, {"test says not", false, "X"}};
  for (const Case& c : cases) {
    docs({{1, 1, "-ABK", 2000, 0, 0, "", "HUF1", "", 0, 0, "X"}});
    plant("BBBNKKTG.TXT", "384      \r\n454      ");
    std::optional<BpostReplace> test;
    if (c.fbizvalt) test.emplace("FBizValt", [v = *c.fbizvalt](rt::Args) { return Value(v); });
    else if (rt::functionExists("FBizValt")) FAIL() << "FBizValt is registered";
    CodingArgs args;
    args.partnerEditable = Value(true);
    args.side = Value("B");
    args.memoryFile = Value("BBBNKKTG.TXT");
    args.generated = Value(true);
    code(args, Typed{3, "455"});
    table::WorkArea& t = open();
    t.goTo(1);
    EXPECT_EQ(std::string(rt::rtrim(t.fieldGet(9).stringOr(""))), "455") << c.what;
    EXPECT_EQ(t.fieldGet(kMark).stringOr(""), c.mark) << c.what;
    EXPECT_EQ(file("BBBNKKTG.TXT"), "384      \r\n455      ") << c.what;
    table::workAreas().closeAll();
  }
}

// The entries the window offers: the partner of a document with linked invoices and the own
// account stay shown; a document without own account gets it editable; on a foreign-currency
// account the rate is entered, the currency amount and currency shown, the amount never entered.
TEST_F(BpostCodingWindow, EntriesOfTheDocument) {
  struct Case {
    const char* what;
    BpostDoc doc;
    double linked;
    bool partnerShown, accountShown, rateEntry, amountOpen;
  } cases[] = {{"forint, linked", {1, 1, "-AT ", 1000, 0, 0, "", "HUF1", ""}, 1000, true, true, false, false},
               {"forint, no own account", {1, 1, "-AT ", 1000, 0, 0, "", "", ""}, 0, false, false, false, false},
               {"euro account", {1, 1, "-AT ", 4000, 10, 400, "", "EUR1", "EUR"}, 0, false, true, true, false}};
  for (const Case& c : cases) {
    docs({c.doc});
    table::workAreas().closeAll();
    for (int i = 1; i <= 3; ++i) std::filesystem::remove(root_ + "/BSZAMBAN" + std::to_string(i) + ".NTX");
    std::vector<std::vector<Value>> links;
    if (c.linked != 0) links.push_back({Value(rt::padr("B-1", 10)), Value::number(1), Value::number(c.linked, 2), Value::number(0)});
    makeTable("BSZAMBAN", "bszamban", {{"BSSZAM", 'C', 10, 0}, {"BSBSOR", 'N', 5, 0}, {"BSERTEK", 'N', 13, 2}, {"BSPSZAM", 'N', 10, 0}},
              {"BSSZAM", "BSBSOR", "BSPSZAM"}, links);
    CodingArgs args;
    args.partnerEditable = Value(true);
    const Value fields = code(args, Typed{27, ""});
    ASSERT_TRUE(fields.isArray()) << c.what;
    EXPECT_EQ(shown(fields, 6), c.partnerShown) << c.what;
    EXPECT_EQ(shown(fields, 12), c.accountShown) << c.what;
    EXPECT_EQ(entryOf(fields, 25) != nullptr && !shown(fields, 25), c.rateEntry) << c.what;
    if (c.rateEntry) {
      EXPECT_TRUE(shown(fields, 24)) << c.what;
      EXPECT_TRUE(shown(fields, 23)) << c.what;
      const Value* amount = entryOf(fields, 15);
      ASSERT_NE(amount, nullptr);
      EXPECT_FALSE(rt::evalBlock(amount->asArray()->at(2)).logicalOr(true)) << c.what << ": the amount is never entered";
    } else {
      EXPECT_TRUE(shown(fields, 15)) << c.what;
    }
    table::workAreas().closeAll();
  }
}

// The coding list's criteria on one document: an empty upper date bound is the lower one, the
// kind is compared by its beginning, a document without statement fails a statement criterion,
// and without the statement bank the kind is the fourth criterion.
TEST_F(BpostCoding, ListCriteria) {
  table::workAreas().closeAll();
  makeTable("KIVONAT", "kivonat",
            {{"KSORSZAM", 'N', 4, 0}, {"KIVONATS", 'C', 10, 0}, {"KDATUM", 'D', 8, 0}, {"KCSEKK", 'C', 26, 0}},
            {"KSORSZAM"}, {{Value::number(1), Value("K-17"), date(2024, 5, 31), Value("HUF1")}});
  docs({{1, 1, "-AT ", 1000, 0, 0, "", "HUF1", ""}, {2, 0, "+ABK", 1000, 0, 0, "", "HUF1", ""}});
  auto row = [](Value a, Value b = {}) { return Value::array({std::move(a), std::move(b)}); };
  const Value none = row(Value());
  struct Case {
    const char* what;
    uint32_t record;
    std::vector<Value> criteria;
    bool passes;
  } cases[] = {
      {"kind -AT", 1, {none, none, none, row(Value("-AT"))}, true},
      {"kind -AT on +ABK", 2, {none, none, none, row(Value("-AT"))}, false},
      {"date of that day", 1, {row(date(2024, 5, 2)), none, none, none}, true},
      {"date of another day", 1, {row(date(2024, 5, 3)), none, none, none}, false},
      {"date range", 1, {row(date(2024, 5, 1), date(2024, 5, 9)), none, none, none}, true},
      {"statement date", 1, {none, row(date(2024, 5, 31)), none, none}, true},
      {"statement date, no statement", 2, {none, row(date(2024, 5, 31)), none, none}, false},
      {"statement number", 1, {none, none, row(Value(rt::padr("K-17", 10))), none}, true},
      {"statement number, other", 1, {none, none, row(Value(rt::padr("K-18", 10))), none}, false},
      {"nothing given", 2, {none, none, none, none}, true},
  };
  for (const Case& c : cases) {
    std::vector<Value> rows;
    for (const Value& r : c.criteria) rows.push_back(Value::array(r.asArray()->items));
    const Value aFelt = Value::array(rows);
    table::WorkArea& t = open();
    t.goTo(c.record);
    EXPECT_EQ(BBKKELL(aFelt, false), c.passes) << c.what;
    if (std::string(c.what) == "date of that day") {
      EXPECT_EQ(aFelt.asArray()->at(1).asArray()->at(2).asDate(), date(2024, 5, 2).asDate()) << "the upper bound set";
    }
  }
}

}  // namespace vab::finance::bank::bpost_test

namespace vab::finance::bank::bpost_test {

// From the coding list: the credit account comes from the own account's ledger account, and the
// installation's confirmation marks the document coded whether or not the form was saved; a
// missing or refusing confirmation marks nothing.
TEST_F(BpostCodingWindow, FromTheCodingList) {
  struct Case {
    const char* what;
    int key;
    std::optional<bool> confirm;
    const char* credit;
    const char* coded;
  } cases[] = {{"saved, confirmed", 3, true, "384", "I"},
               {"left, confirmed", 27, true, "", "I"},
               {"saved, refused", 3, false, "384", ""},
               {"saved, no confirmation routine", 3, std::nullopt, "384", ""}};
  for (const Case& c : cases) {
    table::workAreas().closeAll();
    for (int i = 1; i <= 3; ++i) std::filesystem::remove(root_ + "/BANKBIZ" + std::to_string(i) + ".NTX");
    std::vector<table::FieldDef> fields = bankFields();
    fields.push_back({"BBKONTELL", 'C', 1, 0});
    makeTable("BANKBIZ", "bankbiz", fields, {"BBSORSZAM", "BBKIVONAT", "BBPARNER"}, {docValues({1, 1, "-AT ", 1000, 0, 0, "", "HUF1", ""})});
    std::optional<BpostReplace> confirm;
    if (c.confirm) confirm.emplace("KontOkMsg", [v = *c.confirm](rt::Args) { return Value(v); });
    else ASSERT_FALSE(rt::functionExists("KontOkMsg"));
    CodingArgs args;
    args.fromList = Value(true);
    code(args, Typed{c.key, "455"});
    table::WorkArea& t = open();
    t.goTo(1);
    EXPECT_EQ(std::string(rt::rtrim(t.fieldGet(19).stringOr(""))), c.credit) << c.what;
    EXPECT_EQ(std::string(rt::rtrim(t.fieldGet(36).stringOr(""))), c.coded) << c.what;
    EXPECT_FALSE(t.isLocked(1)) << c.what;
    table::workAreas().closeAll();
  }
}

}  // namespace vab::finance::bank::bpost_test

namespace vab::finance::bank::bpost_test {

// A compensation installation ("KOMPKONT.TXT"): a currency document on a forint account gets the
// currency entries right after the amount, shown only, and the amount entered; a bank cost on a
// "HITEL" account the currency, amount and rate entered before the amount. A generated line is
// neither asked about nor marked coded.
TEST_F(BpostCodingWindow, CompensationInstallationEntries) {
  std::ofstream(root_ + "/KOMPKONT.TXT") << "";
  ledger_detail::resetSettings();
  // The kept installation switch is forgotten again however the test ends.
  struct SwitchBack {
    ~SwitchBack() { ledger_detail::resetSettings(); }
  } switchBack;
  accounts({{"EUR1", "EUR", 0}, {"HUF1", "", 0}, {"HITEL1", "", 0}});
  struct Case {
    const char* what;
    BpostDoc doc;
    std::vector<int> order;  // the fields from the amount's neighbourhood on, as the form has them
    bool currencyShown;
  } cases[] = {{"EUR on a forint account", {1, 1, "-AT ", 4000, 10, 400, "", "HUF1", "EUR"}, {15, 24, 23, 25, 28, 27, 29}, true},
               {"bank cost on a credit account", {1, 1, "-ABK", 4000, 0, 0, "", "HITEL1", ""}, {24, 23, 25, 15}, false}};
  for (const Case& c : cases) {
    docs({c.doc});
    std::vector<std::string> asked;
    BpostReplace box("RMESSAGEBOX", [&](rt::Args a) {
      asked.push_back(a[3].stringOr(""));
      return Value("I");
    });
    BpostReplace good("FOKSZJO", [](rt::Args) { return Value(true); });
    CodingArgs args;
    args.generated = Value(true);
    const Value fields = code(args, Typed{3, "455"});
    ASSERT_TRUE(fields.isArray()) << c.what;
    std::vector<int> got;
    bool from = false;
    for (const Value& e : fields.asArray()->items) {
      const int f = static_cast<int>(e.asArray()->at(1).numberOr(0));
      if (f == c.order.front()) from = true;
      if (from && got.size() < c.order.size()) got.push_back(f);
    }
    EXPECT_EQ(got, c.order) << c.what;
    EXPECT_FALSE(shown(fields, 15)) << c.what << ": the amount is entered";
    EXPECT_EQ(shown(fields, 24), c.currencyShown) << c.what;
    EXPECT_EQ(shown(fields, 25), c.currencyShown) << c.what;
    EXPECT_TRUE(asked.empty()) << c.what << ": " << (asked.empty() ? "" : asked.front());
    table::workAreas().closeAll();
  }
  std::filesystem::remove(root_ + "/KOMPKONT.TXT");
}

}  // namespace vab::finance::bank::bpost_test

namespace vab::finance::bank::bpost_test {

// Two stations coding generated lines at once rewrite one account memory file: a reader beside
// them only ever finds two whole lines, each one of the accounts written.
TEST_F(BpostCoding, AccountMemoryFileBesideTwoWriters) {
  ASSERT_TRUE(writeAccountMemory("BBBNKKTG.TXT", "K", "384"));
  auto writer = [&](const char* side, const char* a, const char* b) {
    return vab::testing::elsewhere([=] {
      for (int i = 0; i < 200; ++i)
        if (!writeAccountMemory("BBBNKKTG.TXT", side, i % 2 ? a : b)) return 2;
      return 0;
    });
  };
  const pid_t one = writer("K", "384", "385"), two = writer("B", "454", "455");
  int torn = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string bytes = file("BBBNKKTG.TXT");
    const bool whole = bytes.size() == 20 && bytes.substr(9, 2) == "\r\n" &&
                       (bytes.starts_with("384      ") || bytes.starts_with("385      ")) &&
                       (bytes.substr(11) == "         " || bytes.substr(11) == "454      " || bytes.substr(11) == "455      ");
    if (!whole) ++torn;
  }
  EXPECT_EQ(vab::testing::reap(one), 0);
  EXPECT_EQ(vab::testing::reap(two), 0);
  EXPECT_EQ(torn, 0);
}

}  // namespace vab::finance::bank::bpost_test
