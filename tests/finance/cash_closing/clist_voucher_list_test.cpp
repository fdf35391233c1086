// The cash voucher list over small voucher tables, its browse caught as it is opened: deleted
// vouchers shown and highlighted for modifying and deleting, hidden for viewing, the setting
// back afterwards; the uncoded-voucher criteria (one day, one desk, a date-to alone, Esc, nothing
// found), "KOMPKONT.TXT" leaving posted vouchers out; the posting identifier inserted once into
// the list's own columns; the linked-invoice column; the job-number column; the hook keys off
// while their hooks are absent; the print set-up's menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "finance/cash_closing/voucher_list.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"

#include "closing_fixture.h"

namespace vab::finance::closing::clist_voucher_list_test {

using rt::Value;

// What the browse was opened with and what it would show.
struct ClistSeen {
  std::string help;
  bool startsAtBottom = false;
  bool deletedShown = false;
  std::vector<Value> columns;
  std::vector<double> rows;        // voucher numbers in browse order
  std::vector<double> highlighted;  // rows whose first column is highlighted
  std::vector<double> secondHighlighted;
  std::vector<std::string> linkedTexts;  // mode 6: the fourth column per row
  bool workTable = false;
  std::string workFile;
  Value enter;
  bool f11 = false, f12 = false;
};

class ClistVoucherList : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    finance::ledger_detail::resetSettings();
    rt::publics::set("R_Nyelv", Value(1));
    for (const char* n : {"KODBROWSE", "GENLEV", "RMESSAGEBOX", "BOXMENU", "NYPLDSET", "ABLAKZAR", "MSZMEZOKELL_", "PdfNez", "SzallLst"})
      if (const rt::FunctionInfo* f = rt::findFunction(n)) saved_.push_back(*f);
      else missing_.push_back(n);
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value();
    });
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      ++criteriaWindows;
      criteriaTitle = a[4].stringOr("");
      return criteria;
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      seen.emplace();
      ClistSeen& s = *seen;
      const Value title = a[3];
      s.help = title.asArray()->at(2).stringOr("");
      s.startsAtBottom = title.asArray()->at(3).isBlock();
      s.deletedShown = !rt::currentTask().settings.deleted;
      s.columns = a[4].asArray()->items;
      s.enter = a[12];
      s.f11 = util::callIfExists("SETKEY_R", {Value(-40)}).isBlock();
      s.f12 = util::callIfExists("SETKEY_R", {Value(-41)}).isBlock();
      table::WorkArea* h = table::workAreas().currentArea();
      const int headers = h->number();
      const Value colours = a[8];
      auto take = [&] {
        const double n = h->fieldGet(1).numberOr(0);
        s.rows.push_back(n);
        auto lit = [&](size_t i) {
          if (colours.asArray()->size() < i) return false;
          const Value pair = colours.asArray()->at(i).asBlock()->call({});
          return pair.asArray()->at(1).numberOr(0) == 1;
        };
        if (lit(1)) s.highlighted.push_back(n);
        if (lit(2)) s.secondHighlighted.push_back(n);
        if (s.columns.size() >= 4 && s.columns[3].isArray() && s.columns[3].asArray()->at(2).isBlock())
          s.linkedTexts.push_back(s.columns[3].asArray()->at(2).asBlock()->call({}).stringOr("?"));
      };
      if (a[13].isNumeric()) {
        s.workTable = true;
        table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].asNumber()));
        s.workFile = w->file().path();
        for (w->goTop(); !w->eof(); w->skip(1)) {
          h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
          take();
        }
      } else {
        for (h->goTop(); !h->eof(); h->skip(1)) take();
      }
      table::workAreas().select(headers);
      return Value::array();
    });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      starts.push_back(static_cast<int>(a[4].numberOr(0)));
      const int c = choices.empty() ? 0 : choices.front();
      if (!choices.empty()) choices.erase(choices.begin());
      return Value(c);
    });
    rt::registerFunction("NYPLDSET", [this](rt::Args a) {
      settings.push_back(a[1].stringOr("") + "|" + a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value();
    });
    makeTable("PTARFEJ", "ptarfej", closing_fixture::closingListHeaderFields({"PTKONTELL", 'C', 1, 0}), {"PTSZAM", "PTDATUM"});
    for (const auto& l : closing_fixture::closingInvoiceLinkTables()) makeTable(l.file, l.var, l.fields, l.keys);
    // The task's column set: number, kind, date, partner, receipt, expense, four signatories.
    auto computed = [](const char* heading, const char* src) {
      return Value::array({Value(heading), Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(0); }, src)), Value("N")});
    };
    std::vector<Value> set{Value(1), Value(2), Value(3), Value(5), computed("Bevétel", "{||IIf(FieldGet(2)=='B',FieldGet(6),0)}"),
                           computed("Kiadás", "{||IIf(FieldGet(2)=='K',FieldGet(6),0)}")};
    for (int i = 8; i <= 11; ++i) {
      const std::string src = "{||SZEMKIF(" + std::to_string(i) + ")}";
      set.push_back(Value::array({Value("Aláíró"), Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(""); }, src)), Value("C")}));
    }
    rt::publics::set("PtfLstSp", Value::array(set));
    rt::publics::set("PtfSumSp", Value::array({set[4], set[5]}));
    rt::currentTask().settings.deleted = false;
  }
  void TearDown() override {
    for (const auto& n : missing_) rt::unregisterFunction(n);
    for (const auto& f : saved_) rt::registerFunction(f);
    rt::currentTask().settings.deleted = false;
    finance::ledger_detail::resetSettings();
    HelpersTest::TearDown();
  }

  // Voucher `number` of desk `desk` on 2024-05-`day`; posting identifier and mark, coding mark.
  void voucher(double number, int desk, int day, bool deleted = false, double posted = 0, const char* mark = "", const char* coded = "") {
    append(rt::publics::get("ptarfej"),
           {{Value(number, 0), Value("B"), date(2024, 5, day), Value(7), Value("Vevő Kft."), Value(100.0, 2), Value(), Value(), Value(),
             Value(), Value(), Value(), Value(), Value(), Value(desk), Value(), Value(""), Value(0.0, 5), Value(posted, 0), Value(mark),
             Value(coded)}});
    if (deleted) closing_fixture::closingDeleteLastRecord(rt::publics::get("ptarfej"));
  }
  void run(int mode) {
    seen.reset();
    PTAR_LST(Value(mode));
  }
  static Value range(const Value& from, const Value& to = {}) { return Value::array({from, to}); }
  static bool hasColumn(const std::vector<Value>& cols, double field) {
    for (const Value& c : cols)
      if (c.isNumeric() && c.asNumber() == field) return true;
    return false;
  }

  std::vector<rt::FunctionInfo> saved_;
  std::vector<std::string> missing_;
  std::optional<ClistSeen> seen;
  std::vector<std::string> messages, settings;
  std::string criteriaTitle;
  int criteriaWindows = 0;
  Value criteria = Value::array();
  std::vector<int> choices, starts;
};

TEST_F(ClistVoucherList, DeletedVouchersShownForModifyingAndDeletingHiddenForViewing) {
  voucher(1, 1, 2);
  voucher(2, 1, 3, true);
  voucher(3, 1, 4);
  struct Case {
    int mode;
    bool shown;
    bool bottom;
    const char* f2;
    const char* action;
  };
  for (const Case& c : {Case{2, true, true, ",F2:Megnéz", "Módosítás:Enter"}, Case{3, true, true, ",F2:Megnéz", "Törlés:Enter"},
                        Case{4, false, false, ",F2:Módosít", "Áttekintés:Enter"}}) {
    SCOPED_TRACE(c.mode);
    rt::currentTask().settings.deleted = true;  // the caller's setting
    run(c.mode);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->deletedShown, c.shown);
    EXPECT_EQ(seen->rows, c.shown ? (std::vector<double>{1, 2, 3}) : (std::vector<double>{1, 3}));
    EXPECT_EQ(seen->highlighted, c.shown ? std::vector<double>{2} : std::vector<double>{});
    EXPECT_EQ(seen->startsAtBottom, c.bottom);
    EXPECT_NE(seen->help.find(c.action), std::string::npos) << seen->help;
    EXPECT_NE(seen->help.find(c.f2), std::string::npos) << seen->help;
    EXPECT_NE(seen->help.find(",F6:Bizonylat nyomtatása,F7:Nyomtatás beállítás"), std::string::npos) << seen->help;
    EXPECT_FALSE(seen->workTable);
    EXPECT_TRUE(rt::currentTask().settings.deleted) << "the caller's deleted-record setting is back";
  }
  for (int bad : {0, 1, 7}) {
    run(bad);
    EXPECT_FALSE(seen) << bad;
  }
}

TEST_F(ClistVoucherList, UncodedVouchersByTheirCriteria) {
  voucher(1, 1, 2);
  voucher(2, 2, 3);
  voucher(3, 1, 3);
  voucher(4, 2, 4, true);
  voucher(5, 1, 5, false, 0, "", "I");
  struct Case {
    const char* what;
    Value felt;
    std::optional<std::vector<double>> rows;  // none: no list
    bool workTable;
    std::string message;
  };
  const Value none;
  const std::vector<Case> cases = {
      {"date-from alone: that day", Value::array({range(none), range(date(2024, 5, 3))}), std::vector<double>{2, 3}, true, ""},
      {"a range", Value::array({range(none), range(date(2024, 5, 3), date(2024, 5, 5))}), std::vector<double>{2, 3, 5}, true, ""},
      {"desk alone", Value::array({range(Value(1)), range(none)}), std::vector<double>{1, 3, 5}, true, ""},
      {"desk and day", Value::array({range(Value(2)), range(date(2024, 5, 3))}), std::vector<double>{2}, true, ""},
      {"date-to alone: no date limit", Value::array({range(none), range(none, date(2024, 5, 2))}), std::vector<double>{1, 2, 3, 5}, true, ""},
      {"nothing filled: the whole table", Value::array({range(none), range(none)}), std::vector<double>{1, 2, 3, 5}, false, ""},
      {"nothing matches", Value::array({range(Value(3)), range(none)}), std::nullopt, false,
       "Nincs a kérésnek megfelelő kontírozatlan bizonylat !"},
      {"Esc", Value::array(), std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    criteria = c.felt;
    messages.clear();
    criteriaWindows = 0;
    rt::currentTask().settings.deleted = false;
    run(5);
    EXPECT_EQ(criteriaWindows, 1);
    EXPECT_EQ(criteriaTitle, "Kontírozandó bizonylatok");
    EXPECT_EQ(seen.has_value(), c.rows.has_value());
    if (seen && c.rows) {
      EXPECT_EQ(seen->rows, *c.rows);
      EXPECT_EQ(seen->workTable, c.workTable);
      EXPECT_FALSE(seen->deletedShown);
      EXPECT_NE(seen->help.find(",Enter:Kontírozás,F5:Számla"), std::string::npos) << seen->help;
      if (c.workTable) {
        EXPECT_FALSE(std::filesystem::exists(seen->workFile)) << "the work table is gone: " << seen->workFile;
      }
    }
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_FALSE(rt::currentTask().settings.deleted);
  }
  // No work table is left in the data or work directory.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
    EXPECT_FALSE(e.path().filename().string().starts_with("WD")) << e.path();
}

TEST_F(ClistVoucherList, PostingIdentifierInsertedOnceIntoTheListsOwnColumns) {
  voucher(1, 1, 2);
  voucher(2, 1, 3, false, 55);
  criteria = Value::array({range(Value()), range(Value())});
  const size_t before = rt::publics::get("PtfLstSp").asArray()->size();
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    run(5);
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->columns.size(), before + 1);
    EXPECT_TRUE(seen->columns[3].isNumeric() && seen->columns[3].asNumber() == 19);
    int count = 0;
    for (const Value& c : seen->columns) count += c.isNumeric() && c.asNumber() == 19;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(seen->highlighted, std::vector<double>{2}) << "a posted voucher is highlighted";
    // The task's set, which a second window's list takes, is as it was.
    EXPECT_EQ(rt::publics::get("PtfLstSp").asArray()->size(), before);
    EXPECT_FALSE(hasColumn(rt::publics::get("PtfLstSp").asArray()->items, 19));
  }
  // A set that shows the identifier already gets no second one.
  rt::publics::get("PtfLstSp").asArray()->items.push_back(Value(19));
  run(5);
  ASSERT_TRUE(seen);
  int count = 0;
  for (const Value& c : seen->columns) count += c.isNumeric() && c.asNumber() == 19;
  EXPECT_EQ(count, 1);
}

TEST_F(ClistVoucherList, OffsettingLeavesPostedVouchersOut) {
  voucher(1, 1, 2);
  voucher(2, 1, 2, false, 55);
  voucher(3, 1, 2, false, 0, "M");
  voucher(4, 1, 2);
  criteria = Value::array({range(Value(1)), range(Value())});
  run(5);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->rows, (std::vector<double>{1, 2, 3, 4})) << "without the marker every voucher of the desk";
  std::ofstream(std::filesystem::path(root_) / "KOMPKONT.TXT") << "";
  finance::ledger_detail::resetSettings();
  run(5);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->rows, (std::vector<double>{1, 4}));
  EXPECT_TRUE(seen->secondHighlighted.empty()) << "no coding-confirmation position is taken with the marker";
}

TEST_F(ClistVoucherList, WithoutMarkerOrConfirmationFieldAllVouchersAtOnce) {
  makeTable("PTARFEJ", "ptarfej",
            {{"PTSZAM", 'N', 10, 0}, {"PTKIBE", 'C', 1, 0}, {"PTDATUM", 'D', 8, 0}, {"PTPARKOD", 'N', 4, 0},
             {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2}},
            {"PTSZAM", "PTDATUM"},
            {{Value(2.0, 0), Value("B"), date(2024, 5, 2)}, {Value(1.0, 0), Value("K"), date(2024, 5, 3)}});
  run(5);
  ASSERT_TRUE(seen);
  EXPECT_EQ(criteriaWindows, 0);
  EXPECT_EQ(seen->rows, (std::vector<double>{1, 2}));
  EXPECT_FALSE(seen->workTable);
  EXPECT_FALSE(hasColumn(seen->columns, 19));
}

TEST_F(ClistVoucherList, LinkedInvoiceColumn) {
  voucher(1, 1, 2);
  voucher(2, 1, 2);
  voucher(3, 1, 2);
  append(rt::publics::get("kszamban"), {{Value("SZ-0001"), Value(0), Value(10.0, 2), Value(1.0, 0)},
                                        {Value("SZ-0002"), Value(0), Value(20.0, 2), Value(1.0, 0)},
                                        {Value("SZ-0003"), Value(0), Value(30.0, 2), Value(2.0, 0)}});
  run(6);
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->columns.size(), 6u);
  EXPECT_EQ(seen->columns[3].asArray()->at(1).stringOr(""), "Kapcsolódó;számlaszám");
  EXPECT_EQ(seen->linkedTexts, (std::vector<std::string>{"SZ-0001   +", "SZ-0003    ", std::string(11, ' ')}));
  EXPECT_NE(seen->help.find(",Enter:Összerendelt értékek,F5:Számla"), std::string::npos) << seen->help;
  EXPECT_EQ(rt::publics::get("PtfLstSp").asArray()->size(), 10u) << "mode 6 makes a set of its own";
}

TEST_F(ClistVoucherList, JobNumberInPlaceOfTheSignatoriesOnlyWhenAsked) {
  voucher(1, 1, 2);
  run(4);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->columns.size(), 10u) << "without the job-number switch the signatories stay";
  rt::registerFunction("MSZMEZOKELL_", [](rt::Args) { return Value(true); }, 0, 0);
  run(4);
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->columns.size(), 7u);
  EXPECT_EQ(seen->columns[6].asArray()->at(1).stringOr(""), "Munkaszám");
  EXPECT_EQ(rt::publics::get("PtfLstSp").asArray()->size(), 10u);
}

TEST_F(ClistVoucherList, HookKeysOnlyWithTheirHooks) {
  voucher(123, 1, 2);
  std::filesystem::create_directory(std::filesystem::path(root_) / "pdfdirp");
  std::filesystem::create_directory(std::filesystem::path(root_) / "pdfdirs");
  rt::publics::set("lFelad", Value(true));
  run(4);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(seen->f11);
  EXPECT_FALSE(seen->f12);
  EXPECT_EQ(seen->help.find("F11"), std::string::npos) << seen->help;
  EXPECT_EQ(seen->help.find("F12"), std::string::npos) << seen->help;
  std::string opened;
  rt::registerFunction("PdfNez", [&opened](rt::Args a) { return opened = a[1].stringOr(""), Value(); }, 1, 1);
  rt::registerFunction("SzallLst", [](rt::Args) { return Value(); }, 2, 2);
  run(4);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->f11);
  EXPECT_TRUE(seen->f12);
  EXPECT_NE(seen->help.find(",F11:Bizonylat pdf megtekintése"), std::string::npos) << seen->help;
  EXPECT_NE(seen->help.find(",F12:Szállítók megtekintése"), std::string::npos) << seen->help;
  // The keys go back to the caller's after the list.
  EXPECT_FALSE(util::callIfExists("SETKEY_R", {Value(-40)}).isBlock());
  EXPECT_FALSE(util::callIfExists("SETKEY_R", {Value(-41)}).isBlock());
}

TEST_F(ClistVoucherList, PrintSetUpAsksUntilEsc) {
  choices = {1, 2, 2, 0};
  PTARBNYSET();
  EXPECT_EQ(starts, (std::vector<int>{1, 1, 2, 2})) << "the previous choice preselected";
  EXPECT_EQ(settings, (std::vector<std::string>{"Pénztárbizonylat példányszáma|PBIZDB_P.TXT|",
                                                "Bizonylat db egy lapon|PBIZDB_L.TXT|Egy lapra nyomt.biz.db",
                                                "Bizonylat db egy lapon|PBIZDB_L.TXT|Egy lapra nyomt.biz.db"}));
}

TEST_F(ClistVoucherList, WithoutTheVoucherTableItSaysSoAndOpensNothing) {
  rt::publics::set("ptarfej", Value());
  run(4);
  EXPECT_FALSE(seen);
  EXPECT_EQ(messages, (std::vector<std::string>{"A pénztárbizonylatok ebben a telepítésben nincsenek meg !"}));
}

TEST_F(ClistVoucherList, RecordTestOfTheCriteria) {
  voucher(1, 2, 10);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  const Value none;
  struct Case {
    Value felt;
    bool expected;
  };
  for (const Case& c : {Case{Value::array({range(none), range(none)}), true}, Case{Value::array({range(Value(2)), range(none)}), true},
                        Case{Value::array({range(Value(1)), range(none)}), false},
                        Case{Value::array({range(none), range(date(2024, 5, 10))}), true},
                        Case{Value::array({range(none), range(date(2024, 5, 9))}), false},
                        Case{Value::array({range(none), range(date(2024, 5, 1), date(2024, 5, 10))}), true},
                        Case{Value::array({range(none), range(none, date(2024, 5, 1))}), true}}) {
    EXPECT_EQ(PBKKELL(c.felt), c.expected);
  }
  // An empty date-to becomes the date-from in the criteria themselves.
  const Value felt = Value::array({range(none), range(date(2024, 5, 9))});
  PBKKELL(felt);
  EXPECT_EQ(felt.asArray()->at(2).asArray()->at(2).asDate(), rt::Date::fromYmd(2024, 5, 9));
}

}  // namespace vab::finance::closing::clist_voucher_list_test

namespace vab::finance::closing::clist_voucher_list_test {

// The print set-up through the copies dialog itself: what the clerk types goes into the files
// the voucher print reads; Esc in the dialog leaves its file as it was.
class ClistPrintSetUpFiles : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    for (const char* n : {"BOXMENU", "ABLAKNYIT", "ABLAKZAR", "GETGEN", "READMODALR", "WMG", "SAYGEN"})
      if (const rt::FunctionInfo* f = rt::findFunction(n)) saved_.push_back(*f);
      else missing_.push_back(n);
    for (const char* f : {"WMG", "SAYGEN", "ABLAKNYIT", "ABLAKZAR"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("BOXMENU", [this](rt::Args) {
      const int c = choices.empty() ? 0 : choices.front();
      if (!choices.empty()) choices.erase(choices.begin());
      return Value(c);
    });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      if (a[4].numberOr(0) == 1) binds.clear();
      binds.push_back(a[8]);
      return Value();
    });
    // Each read: the number typed into the one entry and the key that ends it.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto [typed, key] = script.at(reads++);
      if (!binds.empty()) {
        Value v(typed);
        rt::evalBlock(binds.front(), std::span<Value>(&v, 1));
      }
      return Value(key);
    });
  }
  void TearDown() override {
    for (const auto& n : missing_) rt::unregisterFunction(n);
    for (const auto& f : saved_) rt::registerFunction(f);
    HelpersTest::TearDown();
  }
  std::string fileText(const char* name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string("<none>");
  }

  std::vector<rt::FunctionInfo> saved_;
  std::vector<std::string> missing_;
  std::vector<int> choices;
  std::vector<Value> binds;
  std::vector<std::pair<int, int>> script;
  size_t reads = 0;
};

TEST_F(ClistPrintSetUpFiles, CopiesAndVouchersPerPageWrittenEscKeepsTheFile) {
  std::ofstream(root_ + "/PBIZDB_L.TXT", std::ios::binary) << "2";
  choices = {1, 2, 2, 0};
  script = {{2, 3}, {3, 3}, {7, 27}};
  PTARBNYSET();
  EXPECT_EQ(reads, 3u);
  EXPECT_EQ(fileText("PBIZDB_P.TXT"), "2");
  EXPECT_EQ(fileText("PBIZDB_L.TXT"), "3") << "the second setting left with Esc keeps the first one's 3";
}

}  // namespace vab::finance::closing::clist_voucher_list_test
