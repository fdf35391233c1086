// Crediting cash vouchers: the crediting voucher of a receipt of three items (the other kind, a
// new number, today, the same items and amounts, " jóváír." after a short first text), a long
// first text kept, deleted items left out, No writing nothing, two stations crediting at once
// drawing two numbers; the legal-title criterion.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "finance/cash/voucher_window.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "station_process.h"
#include "util/byname.h"
#include "cash_test_tables.h"

namespace vab::finance::cash::cashmore_crediting_test {

using rt::Value;

class CashmoreCredit : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    P_ST_FELTOLT(Value(18), Value(7));
    switches_detail::resetRowCount();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(a[3].stringOr("").starts_with("A jóváíró") ? answer : std::string("N"));
    });
    rt::publics::set("lTobbPenzt", Value(false));
    rt::publics::set("lKulcsDbf", Value(false));
    makeTable("PTARFEJ", "ptarfej",
              test_tables::cashVoucherHeaderFields(),
              {"PTSZAM"});
    makeTable("PTARTET", "ptartet",
              test_tables::cashVoucherItemFields(),
              {"PTTSOR", "PTIND(PTTSOR*100+PTTTETEL)"});
    makeTable("PNAPLO", "pnaplo",
              test_tables::cashClosingFields(),
              {"PNPENZTAR"});
    rt::clock::setFixedLocal(2024, 5, 6, 10);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    switches_detail::resetRowCount();
    HelpersTest::TearDown();
  }
  // Receipt 1 of 2024-04-02 with items {title, text, amount}, the middle one deleted when asked.
  void receipt(const std::vector<std::tuple<const char*, std::string, double>>& items, int deletedItem = 0) {
    const Value day(rt::Date::fromYmd(2024, 4, 2));
    double total = 0;
    for (const auto& [t, x, a] : items) total = rt::money::add(total, a);
    append(rt::publics::get("ptarfej"), {{Value(1), Value("B"), day, Value(7), Value("Vevő Kft."), Value::number(total, 2), Value(2),
                                          Value(12), Value(3), Value(5), Value(7), day, day, Value(1), Value(1), Value(0), Value("HUF"),
                                          Value(0)}});
    int n = 0;
    for (const auto& [t, x, a] : items) {
      ++n;
      append(rt::publics::get("ptartet"), {{Value(1), Value(n), Value(t), Value("311"), Value(x), Value::number(a, 2), Value("")}});
      if (n == deletedItem) {
        EXPECT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0)));
        table::WorkArea* w = table::workAreas().currentArea();
        w->goBottom();
        EXPECT_TRUE(w->rlock());
        w->deleteRecord();
        w->commit();
        w->unlockAll();
      }
    }
    table::workAreas().closeAll();
  }
  void credit(double number = 1) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea* h = table::workAreas().currentArea();
    ASSERT_TRUE(h->seek(Value(number, 0), false));
    const uint32_t rec = h->recNo();
    rt::callFunction("PT_JOVA", {Value(number, 0)});
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec) << "the credited voucher stays current";
    table::workAreas().closeAll();
  }
  struct Row {
    std::vector<Value> v;
  };
  std::vector<Row> rows(const char* desc) {
    std::vector<Row> out;
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->deleted()) continue;
      Row row;
      for (int f = 1; f <= w->fieldCount(); ++f) row.v.push_back(w->fieldGet(f));
      out.push_back(row);
    }
    table::workAreas().closeAll();
    return out;
  }
  static std::string text(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

  std::vector<std::string> messages;
  std::string answer = "I";
};

TEST_F(CashmoreCredit, CreditingAReceiptOfThreeItems) {
  const std::string text26(26, 'a'), text27(27, 'b');
  struct Case {
    std::string first;
    std::string expected;
  };
  for (const Case& c : {Case{text26, text26 + " jóváír."}, Case{text27, text27}, Case{"Befizetés", "Befizetés jóváír."}}) {
    SCOPED_TRACE(c.first);
    for (const char* d : {"ptarfej", "ptartet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    receipt({{"  1", c.first, 100}, {"  2", "Kettő", -20.5}, {"  3", "Három", 30}});
    credit();
    const auto heads = rows("ptarfej");
    ASSERT_EQ(heads.size(), 2u);
    const auto& o = heads[0].v;
    const auto& n = heads[1].v;
    EXPECT_NE(n[0].numberOr(0), 1);
    EXPECT_GT(n[0].numberOr(0), 0);
    EXPECT_EQ(text(n[1]), "K");
    EXPECT_EQ(n[2].asDate(), rt::Date::fromYmd(2024, 5, 6));
    for (int f : {4, 5, 6, 7, 8, 9, 10, 11, 15, 17}) EXPECT_TRUE(rt::valuesEqual(o[f - 1], n[f - 1], true)) << "field " << f;
    std::map<int, std::pair<std::string, double>> items;
    for (const auto& r : rows("ptartet"))
      if (r.v[0].numberOr(0) == n[0].numberOr(0)) items[static_cast<int>(r.v[1].numberOr(0))] = {text(r.v[4]), r.v[5].numberOr(0)};
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].first, c.expected);
    EXPECT_EQ(items[2].first, "Kettő");
    EXPECT_DOUBLE_EQ(items[1].second, 100);
    EXPECT_DOUBLE_EQ(items[2].second, -20.5);
    EXPECT_DOUBLE_EQ(items[3].second, 30);
    EXPECT_DOUBLE_EQ(n[5].numberOr(0), 109.5);
  }
}

TEST_F(CashmoreCredit, DeletedItemsStayOutAndNoWritesNothing) {
  receipt({{"  1", "Egy", 10}, {"  2", "Kettő", 20}, {"  3", "Három", 30}}, 2);
  answer = "N";
  credit();
  EXPECT_EQ(rows("ptarfej").size(), 1u);
  EXPECT_EQ(rows("ptartet").size(), 2u);
  answer = "I";
  credit();
  const auto heads = rows("ptarfej");
  ASSERT_EQ(heads.size(), 2u);
  std::vector<double> amounts;
  for (const auto& r : rows("ptartet"))
    if (r.v[0].numberOr(0) == heads[1].v[0].numberOr(0)) amounts.push_back(r.v[5].numberOr(0));
  EXPECT_EQ(amounts, (std::vector<double>{10, 30}));
  EXPECT_DOUBLE_EQ(heads[1].v[5].numberOr(0), 40);
}

TEST_F(CashmoreCredit, ACreditingInAClosedDayWritesNothing) {
  receipt({{"  1", "Egy", 10}, {"  2", "Kettő", 20}});
  // The desk closed today: the crediting voucher (dated today) is refused whole.
  append(rt::publics::get("pnaplo"), {{Value(), Value(rt::Date::fromYmd(2024, 5, 6)), Value(), Value(), Value(), Value(0), Value(1), Value()}});
  credit();
  EXPECT_EQ(rows("ptarfej").size(), 1u);
  EXPECT_EQ(rows("ptartet").size(), 2u);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_NE(messages[1].find("lezárt"), std::string::npos) << messages[1];
  EXPECT_EQ(std::find(messages.begin(), messages.end(), "Bizonylat nyomtatás indítható ?"), messages.end()) << "no print question";
}

TEST_F(CashmoreCredit, TwoStationsCreditingAtOnceDrawTwoNumbers) {
  receipt({{"  1", "Egy", 10}, {"  2", "Kettő", 20}});
  for (const int code : testing::atOnce(2, [&](int) {
         for (int i = 0; i < 20; ++i) credit();
         return ::testing::Test::HasFailure() ? 2 : 0;
       }))
    EXPECT_EQ(code, 0);
  std::set<double> numbers;
  std::map<double, int> items;
  for (const auto& r : rows("ptarfej")) numbers.insert(r.v[0].numberOr(0));
  for (const auto& r : rows("ptartet")) ++items[r.v[0].numberOr(0)];
  EXPECT_EQ(numbers.size(), 41u);
  for (double n : numbers) EXPECT_EQ(items[n], 2) << n;
}

TEST_F(CashmoreCredit, LegalTitleCriterion) {
  receipt({{"  1", "Egy", 10}, {"  2", "Kettő", 20}}, 2);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  h->goTo(1);
  const auto title = [](const char* t) { return rt::callFunction("VANJOGCIM", {Value(t)}).stringOr(""); };
  EXPECT_EQ(title("  1"), "  1");
  EXPECT_EQ(title("  2"), "ZZZ") << "only on a deleted item";
  EXPECT_EQ(title("  9"), "ZZZ");
  EXPECT_EQ(title("   "), "ZZZ");
  EXPECT_EQ(table::workAreas().currentArea(), h);
  EXPECT_EQ(h->recNo(), 1u);
}

}  // namespace vab::finance::cash::cashmore_crediting_test
