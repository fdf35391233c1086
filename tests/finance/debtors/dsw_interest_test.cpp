// Late-payment interest of an invoice header from its bank and cash payments.
#include <gtest/gtest.h>

#include "finance/debtors/late_interest.h"
#include "finance/settlement/slink_fixture.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

namespace dd = finance::debtors;
using rt::Date;

class DswInterestTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    makeCatalogueTable("KKAMAT", (data_ / "KKAMAT.DBF").string());
    rt::publics::set("kkamat", makeDescriptor({"KKAMAT", "Késedelmi kamatok", false, {}}, {}, {},
                                              {ix("KKAMAT", "KKAMATTOL")}));
    add("kkamat", {{"KKAMATTOL", Value(date(2000, 1, 1))}, {"KKAMATSZAZ", Value(10.0, 1)}, {"KKAMATPKOD", Value(0)}});
  }
  // An invoice due Friday 2023.10.20 of the payer 7.
  void due(const char* number, double total, FinMoneyFields more = {}) {
    more.push_back({"FIZHAT", Value(date(2023, 10, 20))});
    more.push_back({"FIZETOKOD", Value(7)});
    salesInvoice(number, total, 2, more);
  }
  // A bank payment settled on its statement's day.
  void bankPaid(const char* invoice, int serial, Date settled, double value) {
    statement(serial, settled);
    bankDoc(serial, serial, "+UT", settled - 3, value);
    salesLink(invoice, serial, value);
  }
  void cashPaid(const char* invoice, int voucher, Date day, double value) {
    if (voucher < 900) cashVoucher(voucher, day, value);
    salesLink(invoice, 0, value, voucher);
  }
  Value interest(const char* number, std::vector<Value> args) {
    table::workAreas().closeAll();
    finance::settle::dropPaidCache();
    if (!onInvoice(number)) return Value("no invoice");
    const int area = table::workAreas().current();
    args.resize(4);
    const Value r = dd::KKAMAT(args[0], args[1], args[2], args[3]);
    EXPECT_EQ(table::workAreas().current(), area) << "the invoice's area stays selected";
    return r;
  }
  // The rows as "yyyymmdd days amount interest periods".
  static std::vector<std::string> rows(const Value& v) {
    std::vector<std::string> out;
    if (!v.isArray()) return {"not an array"};
    for (const Value& r : v.asArray()->items) {
      const auto& e = r.asArray()->items;
      out.push_back(e[0].asDate().dtos() + " " + fill(e[1].numberOr(-1), 0) + " " + fill(e[2].numberOr(-1)) + " " +
                    fill(e[3].numberOr(-1)) + " " + e[4].stringOr("?"));
    }
    return out;
  }
};

TEST_F(DswInterestTest, EachLatePaymentCountsFromTheCorrectedDates) {
  const struct {
    const char* name;
    Date settled;
    double total;
    std::vector<std::string> rows;
  } cases[] = {
      {"settled Tuesday: the Monday holiday counts", date(2023, 10, 24), 82,
       {"20231023 3 100000.00 82.00 2023.10.21-2023.10.23: 10.0 %"}},
      {"settled Saturday: counts from the due Friday, not late", date(2023, 10, 21), 0, {}},
      {"settled Sunday: one day late, nothing yet", date(2023, 10, 22), 0, {"20231021 1 100000.00 0.00 "}},
  };
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "K" + std::to_string(++serial);
    due(number.c_str(), 100000);
    bankPaid(number.c_str(), serial, c.settled, 100000);
    EXPECT_EQ(interest(number.c_str(), {}).numberOr(-1), c.total);
    EXPECT_EQ(rows(interest(number.c_str(), {Value(true)})), c.rows);
  }
}

TEST_F(DswInterestTest, BankAndCashPaymentsOfOneInvoiceBothCount) {
  due("K1", 200000);
  bankPaid("K1", 1, date(2023, 10, 24), 100000);
  cashPaid("K1", 501, date(2023, 10, 24), 100000);
  EXPECT_EQ(interest("K1", {}).numberOr(-1), 164);
  EXPECT_EQ(rows(interest("K1", {Value(true)})),
            (std::vector<std::string>{"20231023 3 100000.00 82.00 2023.10.21-2023.10.23: 10.0 %",
                                      "20231023 3 100000.00 82.00 2023.10.21-2023.10.23: 10.0 %"}));
  // A voucher the cash table does not hold adds nothing and raises nothing.
  due("K2", 200000);
  bankPaid("K2", 2, date(2023, 10, 24), 100000);
  cashPaid("K2", 999, date(2023, 10, 24), 100000);
  EXPECT_EQ(interest("K2", {}).numberOr(-1), 82);
}

TEST_F(DswInterestTest, ACurrencyInvoicesLinkInterestInForintsByItsMultiplier) {
  // 3650 euros three days late at 10 %: 3 euros.
  FinMoneyFields f{{"FIZHAT", Value(date(2023, 10, 20))}, {"FIZETOKOD", Value(7)}};
  euroInvoice("E1", 3650, 385.5, 2, f);
  bankPaid("E1", 1, date(2023, 10, 24), 3650);
  EXPECT_EQ(fill(interest("E1", {}).numberOr(-1)), "3.00");
  EXPECT_EQ(fill(interest("E1", {Value(), Value(true)}).numberOr(-1)), "1156.50");
  EXPECT_EQ(rows(interest("E1", {Value(true), Value(true)})),
            (std::vector<std::string>{"20231023 3 3650.00 1156.50 2023.10.21-2023.10.23: 10.0 %"}));
  // A forint invoice is never multiplied.
  due("F1", 100000, {{"DEVNEM", Value("HUF")}, {"DEVSZORZ", Value(1.0, 5)}});
  bankPaid("F1", 2, date(2023, 10, 24), 100000);
  EXPECT_EQ(interest("F1", {Value(), Value(true)}).numberOr(-1), 82);
}

TEST_F(DswInterestTest, WithoutLinksTheSettlementDateOrTodayCounts) {
  rt::clock::setFixedLocal(2023, 11, 20);
  // No link, no settlement date: nothing, unless asked to today.
  due("N1", 100000);
  EXPECT_EQ(interest("N1", {}).numberOr(-1), 0);
  EXPECT_EQ(rows(interest("N1", {Value(true)})), std::vector<std::string>{});
  // 2023.10.21 to 2023.11.20: 31 days.
  EXPECT_EQ(interest("N1", {Value(), Value(true), Value(true)}).numberOr(-1), 849);
  // The settlement date as it stands (not moved back a day): four days.
  due("N2", 100000, {{"PUTELJDAT", Value(date(2023, 10, 24))}});
  EXPECT_EQ(rows(interest("N2", {Value(true)})),
            (std::vector<std::string>{"20231024 4 100000.00 110.00 2023.10.21-2023.10.24: 10.0 %"}));
  // Paid in part: to today on what is still open, whatever the payment bore.
  due("P1", 100000);
  bankPaid("P1", 1, date(2023, 10, 24), 50000);
  EXPECT_EQ(interest("P1", {}).numberOr(-1), 41);
  EXPECT_EQ(interest("P1", {Value(), Value(true), Value(true)}).numberOr(-1), 425);
  // No due date: never late.
  salesInvoice("D1", 100000, 2, {{"PUTELJDAT", Value(date(2023, 10, 24))}});
  EXPECT_EQ(interest("D1", {}).numberOr(-1), 0);
  // By name, as the list columns call it.
  table::workAreas().closeAll();
  ASSERT_TRUE(onInvoice("N2"));
  EXPECT_EQ(rt::macroEval("Val(Str(KKamat(, .T.), 13, 2))").numberOr(-1), 110);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(DswInterestTest, ASupplierInvoiceReadsItsOwnLayoutAndLinks) {
  const struct {
    const char* name;
    double number;
    FinMoneyFields more;
    double link;  // a bank payment settled on Tuesday 2023.10.24, 0: none
    const char* want;
  } cases[] = {
      {"paid by bank", 77, {}, 100000, "82.00"},
      {"settled without links", 78, {{"BPUTELJDAT", Value(date(2023, 10, 24))}}, 0, "110.00"},
      {"in euros", 79, {{"BDEVNEM", Value("EUR")}, {"BDEVSZORZ", Value(385.5, 5)}}, 3650, "1156.50"},
  };
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FinMoneyFields f{{"BSZLASZAM", Value(c.number, 0)}, {"BHATIDO", Value(date(2023, 10, 20))}, {"BSZALLKOD", Value(7)},
                     {"BSZOSSZEG", Value(c.link == 3650 ? 3650 * 385.5 : 100000.0, 2)}, {"BKESZ", Value(2)}};
    f.insert(f.end(), c.more.begin(), c.more.end());
    add("bszlafej", f);
    if (c.link != 0) {
      ++serial;
      statement(serial, date(2023, 10, 24));
      bankDoc(serial, serial, "-UT", date(2023, 10, 20), c.link);
      add("bszamban", {{"BSZAMSZAM", Value(c.number, 0)}, {"BBIZSZAM", Value(serial)}, {"BERTEK", Value(c.link, 2)}});
    }
    table::workAreas().closeAll();
    finance::settle::dropPaidCache();
    ASSERT_TRUE(onInvoice(rt::fixedText(c.number, 0).c_str(), false));
    EXPECT_EQ(fill(dd::KKAMAT(Value(), Value(true), Value(), Value(true)).numberOr(-1)), c.want);
  }
}

}  // namespace
}  // namespace vab::testing
