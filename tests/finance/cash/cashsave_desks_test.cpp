// Cash desks, number series, closings and the voucher currency.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "finance/cash/desks.h"
#include "finance/cash/voucher_items.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "sales/helpers/box_menu_recorder.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::finance::cash::cashsave_desks_test {

using rt::Value;

class CashsaveDesks : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    desks_detail::resetForTests();
    desks_detail::resetCurrencyForTests();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value(answer_);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
  }
  void TearDown() override {
    desks_detail::resetForTests();
    desks_detail::resetCurrencyForTests();
    HelpersTest::TearDown();
  }
  // PENZTAR rows {code, name, currency, blocked}; a code below 0 is stored deleted.
  void desks(const std::vector<std::tuple<int, std::string, std::string, std::string>>& rows, bool blockField = true) {
    std::vector<table::FieldDef> f = {{"PTKOD", 'N', 2, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0},
                                      {"PTDEV", 'C', 3, 0}, {"PTCIMLET", 'C', 70, 0}, {"PTDEVSZ", 'N', 9, 5}};
    if (blockField) f.push_back({"PTTILT", 'C', 1, 0});
    std::vector<std::vector<Value>> recs;
    for (const auto& [code, name, dev, blocked] : rows)
      recs.push_back({Value(std::abs(code)), Value(name), Value(), Value(dev), Value(), Value(), Value(blocked)});
    if (!blockField) {
      for (auto& r : recs) r.pop_back();
    }
    const Value d = makeTable("PENZTAR", "penztar", f, {});
    append(d, recs);
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (size_t i = 0; i < rows.size(); ++i)
      if (std::get<0>(rows[i]) < 0) {
        w.goTo(static_cast<uint32_t>(i + 1));
        ASSERT_TRUE(w.rlock());
        w.deleteRecord();
        w.unlockAll();
      }
    table::workAreas().close(w.number());
  }
  void file(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }

  std::vector<std::string> messages_;
  std::string answer_ = "I";
};

TEST_F(CashsaveDesks, DeskChoiceOffersTheQualifyingDesks) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int, std::string, std::string, std::string>> rows;
    std::vector<int> choices;  // the menu's answers in turn
    Value forint, all;
    Value want;
    int menus;  // menus shown
  } cases[] = {
      {"one named desk", {{1, "Fő", "", ""}}, {}, Value(), Value(), Value(1), 0},
      {"second desk without a name", {{1, "Fő", "", ""}, {2, "", "", ""}}, {}, Value(), Value(), Value(1), 0},
      {"two named desks, Esc", {{1, "Fő", "", ""}, {2, "Bolt", "", ""}}, {0}, Value(), Value(), Value(0), 1},
      {"codes 1, 3, 4: second entry", {{1, "A", "", ""}, {-2, "B", "", ""}, {3, "C", "", ""}, {4, "D", "", ""}}, {2},
       Value(), Value(), Value(3), 1},
      {"blocked desk refused, then the third", {{1, "A", "", ""}, {2, "B", "", "X"}, {3, "C", "", ""}}, {2, 3}, Value(),
       Value(), Value(3), 2},
      {"all desks", {{1, "A", "", ""}, {2, "B", "", "X"}, {3, "C", "", ""}}, {4}, Value(), Value(true), Value(99), 1},
      {"forint desks only", {{1, "A", "", ""}, {2, "B", "EUR", ""}, {3, "C", "HUF", ""}}, {2}, Value(true), Value(),
       Value(3), 1},
      {"no desk", {}, {}, Value(), Value(), Value(), 0},
      {"every desk deleted", {{-1, "A", "", ""}}, {}, Value(), Value(), Value(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/PENZTAR.DBF");
    desks_detail::resetForTests();
    desks(c.rows);
    messages_.clear();
    size_t next = 0;
    int shown = 0;
    vab::testing::recordBoxMenu([&](const vab::testing::BoxMenuCall&) { ++shown; },
                                [&] { return next < c.choices.size() ? c.choices[next++] : 0; });
    const Value got = PENZTARBE(c.forint, c.all, Value("B"));
    EXPECT_EQ(got.isNil(), c.want.isNil());
    if (!c.want.isNil()) {
      EXPECT_EQ(got.numberOr(-1), c.want.numberOr(-2));
    }
    EXPECT_EQ(shown, c.menus);
    const bool refused = std::string(c.what).find("blocked") != std::string::npos;
    EXPECT_EQ(messages_.size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_EQ(messages_[0], "Az adott pénztár nem jelölhető ki !");
    }
  }
}

TEST_F(CashsaveDesks, DeskChoiceRemembersThePositionAndItsTitleAndBox) {
  desks({{1, "A", "", ""}, {2, "B", "", ""}, {3, "C", "", ""}, {4, "D", "", ""}, {5, "E", "", ""}, {6, "F", "", ""},
         {7, "G", "", ""}, {8, "H", "", ""}, {9, "I", "", ""}});
  std::vector<vab::testing::BoxMenuCall> calls;
  int answer = 3;
  Value spec;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    calls.push_back(vab::testing::boxMenuCall(a));
    spec = a[5];
    return Value(answer);
  });
  EXPECT_EQ(PENZTARBE(Value(), Value(true), Value("B")).numberOr(0), 3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, "Pénztári bevét");
  EXPECT_EQ(calls[0].entries.size(), 10u);
  EXPECT_EQ(calls[0].entries.back(), "Mindegyik");
  // Ten entries: rows 6 to 18.
  EXPECT_EQ(spec.asArray()->at(1).numberOr(0), 6);
  EXPECT_EQ(spec.asArray()->at(3).numberOr(0), 18);
  answer = 0;
  EXPECT_EQ(PENZTARBE(Value(), Value(), Value("K")).numberOr(-1), 0);
  EXPECT_EQ(calls[1].start, 3);
  EXPECT_EQ(calls[1].title, "Pénztári kivét");
  // Esc keeps the position.
  EXPECT_EQ(PENZTARBE().numberOr(-1), 0);
  EXPECT_EQ(calls[2].start, 3);
  EXPECT_EQ(calls[2].title, "Pénztár választás");
}

TEST_F(CashsaveDesks, FixedDeskFileAnswersAtOnce) {
  desks({{1, "A", "", ""}, {2, "B", "", ""}});
  int shown = 0;
  vab::testing::recordBoxMenu([&](const vab::testing::BoxMenuCall&) { ++shown; }, [] { return 1; });
  const struct {
    std::string text;
    double want;
  } cases[] = {{"2", 2}, {"", 0}, {"  3\r\n", 3}, {"abc", 0}, {std::string("\x01\xff\x00\x07", 4), 0}, {std::string(5000, '9'), 0}};
  for (const auto& c : cases) {
    file("TERITO_J.TXT", c.text);
    EXPECT_EQ(PENZTARBE(Value(), Value(true)).numberOr(-1), c.want) << c.text.substr(0, 10);
  }
  EXPECT_EQ(shown, 0);
}

TEST_F(CashsaveDesks, SeriesCodes) {
  struct Case {
    bool apart;
    int desk;
    const char* kind;
    const char* want;
  } cases[] = {
      {false, 1, "B", "1"}, {false, 9, "K", "9"}, {false, 10, "B", "A"}, {false, 12, "K", "C"}, {false, 35, "B", "Z"},
      {false, 36, "B", ""}, {true, 1, "B", "1"},  {true, 1, "K", "2"},   {true, 2, "B", "3"},   {true, 5, "B", "9"},
      {true, 5, "K", "A"},  {true, 18, "B", "Z"}, {true, 18, "K", ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(root_ + "/PTSORSZK.TXT");
    if (c.apart) file("PTSORSZK.TXT", "");
    EXPECT_EQ(BEKIKULON(), c.apart);
    EXPECT_EQ(SORSZGEN(Value(c.desk), Value(c.kind)), c.want) << c.desk << c.kind << c.apart;
  }
  // A series past "Z" is named, never "[".
  EXPECT_NE(seriesRefusedText(Value(18)).find("(18)"), std::string::npos);
}

class CashsaveClosings : public CashsaveDesks {
 protected:
  // PNAPLO with its closings {desk, closing}; the closing field of the given type.
  void closings(const std::vector<std::pair<int, Value>>& rows, char type = 'D') {
    const int width = type == 'D' ? 8 : 10;
    const Value d = makeTable("PNAPLO", "pnaplo",
                              {{"PNDATUM", type, width, 0}, {"PNZDATUM", type, width, 0}, {"PNNY", 'N', 13, 2},
                               {"PNBE", 'N', 13, 2}, {"PNKI", 'N', 13, 2}, {"PNE", 'N', 13, 2}, {"PNPENZTAR", 'N', 1, 0},
                               {"PNDEVNEM", 'C', 3, 0}},
                              {"PNPENZTAR"});
    std::vector<std::vector<Value>> recs;
    double balance = 100;
    for (const auto& [desk, close] : rows)
      recs.push_back({Value(), close, Value(), Value(), Value(), Value::number(balance++), Value(desk), Value()});
    append(d, recs);
  }
  static Value form(const Value& number, const Value& date) {
    std::vector<Value> items(20);
    items[0] = number;
    items[2] = date;
    return Value::array(items);
  }
};

TEST_F(CashsaveClosings, LastClosingOfTheDeskRefusesItsDays) {
  // Several desks: each closing carries its desk.
  rt::publics::set("lTobbPenzt", Value(true));
  closings({{1, date(2024, 5, 31)}, {2, date(2024, 2, 29)}, {2, date(2024, 3, 31)}, {3, date(2024, 6, 30)}});
  Value balance(-1);
  EXPECT_EQ(PZUTDAT(Value(2), &balance).asDate(), rt::Date::fromYmd(2024, 3, 31));
  EXPECT_EQ(balance.numberOr(0), 102);
  EXPECT_EQ(PZUTDAT(Value(3)).asDate(), rt::Date::fromYmd(2024, 6, 30));
  Value untouched(7);
  EXPECT_TRUE(PZUTDAT(Value(4), &untouched).asDate().empty());
  EXPECT_EQ(untouched.numberOr(0), 7);
  // Without a desk: the last record of the register's order.
  EXPECT_EQ(PZUTDAT(Value(0)).asDate(), rt::Date::fromYmd(2024, 6, 30));

  struct Case {
    int desk;
    Value date;
    bool passes;
  } cases[] = {{2, date(2024, 3, 31), false}, {2, date(2024, 4, 1), true}, {2, date(2024, 1, 10), false},
               {1, date(2024, 4, 1), false},  {4, date(2000, 1, 1), true}};
  for (const auto& c : cases) {
    messages_.clear();
    EXPECT_EQ(PDATELL(Value(c.desk), form(Value(1), c.date)), c.passes) << c.desk;
    EXPECT_EQ(messages_.size(), c.passes ? 0u : 1u);
  }
  messages_.clear();
  PDATELL(Value(2), form(Value(1), date(2024, 3, 31)));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("A bizonylat lezárt időszakba esik !|Az utolsó zárás : ", 0), 0u);
  EXPECT_NE(messages_[0].find(rt::dtoc(rt::Date::fromYmd(2024, 3, 31))), std::string::npos);
  // A single desk: its closings carry no desk code, the register's last record closes the
  // window's desk whatever its code.
  rt::publics::set("lTobbPenzt", Value(false));
  EXPECT_EQ(PZUTDAT(Value(1)).asDate(), rt::Date::fromYmd(2024, 6, 30));
  EXPECT_FALSE(PDATELL(Value(1), form(Value(1), date(2024, 6, 30))));
  EXPECT_TRUE(PDATELL(Value(1), form(Value(1), date(2024, 7, 1))));
}

TEST_F(CashsaveClosings, VoucherRangeRegisterClosesUpToANumber) {
  closings({{1, Value(2400041)}, {1, Value(2400120)}}, 'N');
  EXPECT_EQ(PZUTDAT(Value(1)).numberOr(0), 2400120);
  EXPECT_FALSE(PDATELL(Value(1), form(Value(2400120), date(2030, 1, 1))));
  EXPECT_FALSE(PDATELL(Value(1), form(Value("2400100"), date(2030, 1, 1))));
  EXPECT_TRUE(PDATELL(Value(1), form(Value(2400121), date(2000, 1, 1))));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[0].find("Az utolsó zárás : 2400120"), std::string::npos);
}

TEST_F(CashsaveDesks, FulfilmentDateCarriedIntoTheVoucherDate) {
  struct Case {
    const char* what;
    bool lAtad;
    bool marker;
    Value date;
    bool carried;
  } cases[] = {
      {"own voucher, other date", false, false, date(2024, 1, 1), true},
      {"own voucher, empty date", false, false, Value(rt::Date()), true},
      {"hand-over keeps its date", true, false, date(2024, 1, 1), false},
      {"hand-over with PBTDAT.TXT", true, true, date(2024, 1, 1), true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(root_ + "/PBTDAT.TXT");
    if (c.marker) file("PBTDAT.TXT", "");
    std::vector<Value> items(20);
    items[2] = c.date;
    items[11] = date(2024, 2, 2);
    const Value aGet = Value::array(items);
    rt::publics::set("aGet", aGet);
    EXPECT_TRUE(PDATATTESZ(aGet, c.lAtad)) << c.what;
    const Value now = aGet.asArray()->at(3);
    EXPECT_EQ(now.isDate() && now.asDate() == rt::Date::fromYmd(2024, 2, 2), c.carried) << c.what;
  }
}

TEST_F(CashsaveDesks, CurrencyDesksAndCodes) {
  desks({{1, "Fő", "", ""}, {2, "Euro", "EUR", ""}, {3, "Dollár", "USD", ""}});
  rt::publics::set("lTobbPenzt", Value(true));
  Value desk(0);
  EXPECT_TRUE(VANDEVPENZ(Value("USD"), &desk));
  EXPECT_EQ(desk.numberOr(0), 3);
  desk = Value(7);
  EXPECT_TRUE(VANDEVPENZ(Value(""), &desk));
  EXPECT_EQ(desk.numberOr(0), 7);
  EXPECT_FALSE(VANDEVPENZ(Value("CHF"), &desk));
  EXPECT_EQ(desk.numberOr(0), 7);
  rt::publics::set("lTobbPenzt", Value(false));
  EXPECT_FALSE(VANDEVPENZ(Value("EUR"), &desk));

  EXPECT_EQ(DEVSET(Value("")), "HUF");
  EXPECT_EQ(DEVSET(Value("   ")), "HUF");
  EXPECT_EQ(DEVSET(Value(5)), "HUF");
  EXPECT_EQ(DEVSET(Value("EUR")), "EUR");
  EXPECT_TRUE(PTFT(Value("HUF")));
  EXPECT_TRUE(PTFT(Value("")));
  EXPECT_TRUE(PTFT(Value()));
  EXPECT_FALSE(PTFT(Value("EUR")));
}

TEST_F(CashsaveDesks, ForintValueOfACurrencyAmount) {
  struct Case {
    const char* marker;  // PTDKEREK.TXT, nullptr: none
    double rate, amount;
    bool flag;
    double want;
  } cases[] = {
      {nullptr, 380.12345, 10.50, false, 3991.30}, {"0", 380.12345, 10.50, false, 3991},
      {"5", 380.12345, 10.50, false, 3991.30},     {"x\x01", 380.12345, 10.50, false, 3991.30},
      {nullptr, 0, 250, true, 250},                {nullptr, 0, 250, false, 0},
      {nullptr, 400, -2.5, false, -1000},          {"1", 3.05, 1.5, false, 4.6},
  };
  for (const auto& c : cases) {
    desks_detail::resetCurrencyForTests();
    std::filesystem::remove(root_ + "/PTDKEREK.TXT");
    if (c.marker) file("PTDKEREK.TXT", c.marker);
    EXPECT_DOUBLE_EQ(PTDEVTOFT(c.rate, c.amount, c.flag), c.want) << (c.marker ? c.marker : "-") << " " << c.rate;
  }
  // Fixed for the run at the first conversion.
  desks_detail::resetCurrencyForTests();
  std::filesystem::remove(root_ + "/PTDKEREK.TXT");
  EXPECT_DOUBLE_EQ(PTDEVTOFT(380.12345, 10.5), 3991.30);
  file("PTDKEREK.TXT", "0");
  EXPECT_DOUBLE_EQ(PTDEVTOFT(380.12345, 10.5), 3991.30);
  // By name with the list callers' flag.
  EXPECT_DOUBLE_EQ(rt::callFunction("PTDEVTOFT", {Value(0), Value(250), Value(1)}).numberOr(0), 250);
}

TEST_F(CashsaveDesks, InvoiceTotalConvertedIntoTheDeskCurrency) {
  rt::publics::set("DEVIZAS", Value(true));
  ItemLayout l;  // 18 header elements, 8 rows of 5
  std::vector<Value> items(static_cast<size_t>(l.size()));
  items[17] = Value::number(400.0);
  const Value aGet = Value::array(items);
  rt::registerFunction("PTETOSSZ", [&](rt::Args) { return aGet.asArray()->at(static_cast<size_t>(l.rowStart(1) + 4)); });
  EXPECT_TRUE(PTDEVIR(aGet, l, Value(true), Value(100000)));
  EXPECT_DOUBLE_EQ(aGet.asArray()->at(static_cast<size_t>(l.rowStart(1) + 4)).numberOr(0), 250.00);
  EXPECT_DOUBLE_EQ(aGet.asArray()->at(static_cast<size_t>(l.totalElem())).numberOr(0), 250.00);
  EXPECT_DOUBLE_EQ(aGet.asArray()->at(static_cast<size_t>(l.totalElem() + 1)).numberOr(0), 100000);
  // Without the conversion only the forint value follows the items.
  aGet.asArray()->items[static_cast<size_t>(l.rowStart(1) + 3)] = Value::number(10.5);
  aGet.asArray()->items[17] = Value::number(380.12345);
  EXPECT_TRUE(PTDEVIR(aGet, l));
  EXPECT_DOUBLE_EQ(aGet.asArray()->at(static_cast<size_t>(l.totalElem())).numberOr(0), 250.00);
  EXPECT_DOUBLE_EQ(aGet.asArray()->at(static_cast<size_t>(l.totalElem() + 1)).numberOr(0), 3991.30);
}

TEST_F(CashsaveDesks, RateFromTheRateTablesKeepsATypedRate) {
  rt::publics::set("deviza0", Value::array({Value("EUR")}));
  std::vector<Value> items(20);
  items[1] = Value("B");
  items[2] = date(2024, 3, 1);
  const Value aGet = Value::array(items);
  double tableRate = 390.123456;
  rt::registerFunction("DEVARF", [&](rt::Args) { return Value::number(tableRate); });
  rt::registerFunction("DEVTIP", [](rt::Args) { return Value(1); });
  auto rate = [&] { return aGet.asArray()->at(18).numberOr(0); };
  EXPECT_TRUE(PDEVFELT(aGet, Value("EUR"), 1));
  EXPECT_DOUBLE_EQ(rate(), 390.12346);
  // The same date: the rate it set stays; another date: the rate of that date.
  tableRate = 391;
  PDEVFELT(aGet, Value("EUR"), 1);
  EXPECT_DOUBLE_EQ(rate(), 390.12346);
  aGet.asArray()->items[2] = date(2024, 3, 2);
  PDEVFELT(aGet, Value("EUR"), 1);
  EXPECT_DOUBLE_EQ(rate(), 391);
  // A typed rate stays whatever the date.
  aGet.asArray()->items[17] = Value::number(388.5);
  aGet.asArray()->items[2] = date(2024, 3, 5);
  PDEVFELT(aGet, Value("EUR"), 1);
  EXPECT_DOUBLE_EQ(rate(), 388.5);
  // An expense is never filled here.
  aGet.asArray()->items[17] = Value(0);
  aGet.asArray()->items[1] = Value("K");
  PDEVFELT(aGet, Value("EUR"), 1);
  EXPECT_DOUBLE_EQ(rate(), 0);
}

}  // namespace vab::finance::cash::cashsave_desks_test
