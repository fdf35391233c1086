// Matching bank documents with a partner's chosen invoices: the share-out of a document's
// remainder and its question, the refusals, the partner's list with the document pointed out
// whose remainder equals the one invoice, and a document another station holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "finance/bank_documents/matching.h"
#include "blist_fixture.h"
#include "other_workstation.h"

namespace vab::finance::bank::blist_test {

class BlistMatching : public BlistTest {
 protected:
  void SetUp() override {
    BlistTest::SetUp();
    // The settlement routines, where the settlement part is not there: the link records as
    // KAPOCS mode 1 writes them, and a state recompute that only counts.
    if (!rt::findFunction("KAPOCS"))
      stand("KAPOCS", [this](rt::Args a) {
        const bool sales = a[1].stringOr("") == "+";
        const auto& inv = a[2].asArray()->items;
        const auto& amt = a[4].asArray()->items;
        for (size_t i = 0; i < inv.size(); ++i) {
          if (sales) salesLink(inv[i].stringOr("").c_str(), a[3].numberOr(0), amt[i].numberOr(0));
          else supplierLink(inv[i].numberOr(0), a[3].numberOr(0), amt[i].numberOr(0));
        }
        return Value(true);
      });
    if (!rt::findFunction("SZKESZALL")) stand("SZKESZALL", [](rt::Args) { return Value(true); });
    if (!rt::findFunction("SZAMVISZ")) GTEST_SKIP() << "SZAMVISZ";
    salesInvoice("1002", 7);
    salesInvoice("1003", 7);
    salesInvoice("2001", 9);
  }
  // The sales links of document `serial` as {invoice, value}.
  std::multiset<std::pair<std::string, double>> links(double serial) {
    std::multiset<std::pair<std::string, double>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip(1))
      if (w.fieldGet(2).numberOr(0) == serial) out.emplace(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), w.fieldGet(3).numberOr(0));
    return out;
  }
  Value link(double serial, std::vector<double> pay, std::vector<const char*> invoices, const Value& lVam = {}) {
    std::vector<Value> f, s;
    for (double p : pay) f.push_back(Value::number(p, 2));
    for (const char* i : invoices) s.emplace_back(i);
    const Value aFizFt = Value::array(f);
    table::WorkArea& w = on(serial);
    const uint32_t rec = w.recNo();
    BB_PONT2(Value::number(serial), aFizFt, Value::array(s), Value(), Value("+"), Value("K"), Value(""), lVam);
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
    EXPECT_TRUE(table::workAreas().currentArea()->lockList().empty());
    return aFizFt;
  }
  static std::vector<double> amounts(const Value& a) {
    std::vector<double> out;
    for (const Value& v : a.asArray()->items) out.push_back(v.numberOr(-1));
    return out;
  }
};

TEST_F(BlistMatching, ShareOutChecksAndQuestion) {
  doc(1, "+AT ", 80);
  doc(2, "+AT ", 80);
  salesLink("1003", 2, 90);  // linked beyond its amount
  doc(3, "+AT ", 80);
  salesLink("1003", 3, 80);  // fully linked
  doc(4, "+AT ", 80, [](BlistDoc& b) { b.partner = 8; });
  doc(5, "+AT ", 200);
  struct Case {
    const char* what;
    double serial;
    std::vector<double> pay;
    std::string answer;
    Value lVam;
    const char* message;  // the last message or question shown ("" none)
    std::vector<double> after;
    std::multiset<std::pair<std::string, double>> added;
  } cases[] = {
      {"nothing to link", 1, {0, 0}, "I", Value(), "Az összerendelendő érték 0,- !", {0, 0}, {}},
      {"declined", 1, {60, 50}, "N", Value(), "80.00 Ft összerendelése elvégezhető ?|30.00 Ft teljesítetlen", {60, 50}, {}},
      {"60 + 50 on 80", 1, {60, 50}, "I", Value(), "80.00 Ft összerendelése elvégezhető ?|30.00 Ft teljesítetlen", {0, 30},
       {{"1002", 60}, {"1003", 20}}},
      {"links beyond the amount: no share, no question", 2, {60, 50}, "I", Value(), "", {60, 50}, {}},
      {"fully linked", 3, {60, 50}, "I", Value(), "A bizonylat már összerendelt !", {60, 50}, {}},
      {"partners differ", 4, {60, 50}, "I", Value(), "A partnerek nem egyeznek meg !", {60, 50}, {}},
      {"customs: partners not compared", 4, {60}, "J", Value(true), "60.00 Ft összerendelése elvégezhető ?", {0}, {{"1002", 60}}},
      {"what fits is linked whole", 5, {60, 50}, "Y", Value(), "110.00 Ft összerendelése elvégezhető ?", {0, 0}, {{"1002", 60}, {"1003", 50}}},
  };
  for (const Case& c : cases) {
    messages.clear();
    answers = {c.answer};
    const auto before = links(c.serial);
    const Value got = link(c.serial, c.pay, {"1002", "1003"}, c.lVam);
    EXPECT_EQ(amounts(got), c.after) << c.what;
    EXPECT_EQ(messages.empty() ? std::string() : messages.back(), c.message) << c.what;
    auto now = links(c.serial);
    for (const auto& l : before) now.erase(now.find(l));
    EXPECT_EQ(now, c.added) << c.what;
  }
}

TEST_F(BlistMatching, TheOneWhoseRemainderEqualsTheInvoiceIsPointedOut) {
  doc(12, "+AT ", 150);
  salesLink("1002", 12, 50);  // remainder 100, but linked on the invoice side already
  doc(10, "+AT ", 80);
  doc(11, "+AT ", 100);
  doc(13, "-AT ", 100);                                          // the other direction
  doc(14, "+AT ", 100, [](BlistDoc& b) { b.deleted = true; });  // deleted
  doc(15, "+AT ", 40);
  salesLink("1003", 15, 40);  // nothing left
  doc(16, "+AT ", 30.5);
  salesLink("1003", 16, 30);  // half a forint left
  std::string title;
  std::vector<double> rows, dim;
  double startsOn = 0;
  std::string workFile;
  stand("KODBROWSE", [&](rt::Args a) {
    title = a[3].asArray()->at(1).stringOr("");
    table::WorkArea* bank = table::workAreas().currentArea();
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    if (!work) {
      ADD_FAILURE() << "no work table";
      return Value();
    }
    workFile = work->file().path();
    bank->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
    startsOn = bank->fieldGet(1).numberOr(0);
    const Value colour = a[8].asArray()->at(1);
    for (work->goTop(); !work->eof(); work->skip(1)) {
      bank->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      rows.push_back(bank->fieldGet(1).numberOr(0));
      if (colour.asBlock()->call({}).asArray()->at(1).numberOr(0) == 1) dim.push_back(rows.back());
    }
    table::workAreas().select(bank->number());
    return Value();
  });
  BB_PONT(Value(), Value(7), Value::array({Value::number(100, 2)}), Value::array({Value("1002")}), Value("+"), Value("K"), Value(""),
          Value());
  EXPECT_EQ(title, "Hét Kft. bankbizonylatai EGYEZŐ VAN !!");
  EXPECT_EQ(rows, (std::vector<double>{12, 10, 11, 16}));
  EXPECT_EQ(dim, (std::vector<double>{16}));
  EXPECT_EQ(startsOn, 11);
  EXPECT_FALSE(workFile.empty());
  EXPECT_FALSE(std::filesystem::exists(workFile));
  // Two invoices: nothing is pointed out.
  BB_PONT(Value(), Value(7), Value::array({Value::number(60, 2), Value::number(40, 2)}), Value::array({Value("1002"), Value("1003")}),
          Value("+"), Value("K"), Value(""), Value());
  EXPECT_EQ(title, "Hét Kft. bankbizonylatai");
  EXPECT_EQ(startsOn, 12);
  // A partner without documents, and one whose documents are all of the other direction.
  int noData = 0;
  stand("MMG", [&](rt::Args) { return ++noData, Value(); });
  title.clear();
  BB_PONT(Value(), Value(9), Value::array({Value::number(10, 2)}), Value::array({Value("2001")}), Value("+"), Value("K"), Value(""), Value());
  EXPECT_EQ(messages.back(), "Nincs az adott ügyfél számára kiállított bankbizonylat !");
  doc(20, "-AT ", 10, [](BlistDoc& b) { b.partner = 9; });
  BB_PONT(Value(), Value(9), Value::array({Value::number(10, 2)}), Value::array({Value("2001")}), Value("+"), Value("K"), Value(""), Value());
  EXPECT_EQ(noData, 1);
  EXPECT_TRUE(title.empty());
}

TEST_F(BlistMatching, ADocumentAnotherStationHoldsIsNotLinked) {
  doc(1, "+AT ", 80);
  table::WorkArea& w = on(1);
  const uint32_t rec = w.recNo();
  const std::string file = w.file().path();
  table::workAreas().closeAll();
  testing::OtherWorkstation other(file, testing::OtherWorkstation::Holds::Record, rec);
  ASSERT_TRUE(other.took());
  answers = {"I"};
  const Value got = link(1, {60, 50}, {"1002", "1003"});
  EXPECT_EQ(amounts(got), (std::vector<double>{60, 50}));
  EXPECT_EQ(messages.back(), "A bankbizonylatot más munkahely használja, most nem rendelhető össze !");
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(links(1).empty());
}

TEST_F(BlistMatching, BankCostReceiptsOfTheCostPartnerCountAgainstItsPayments) {
  supplierInvoice(30, "SZ-30", 2779);
  doc(1, "-AT ", 100, [](BlistDoc& b) { b.partner = 2779; });
  doc(2, "+ABK", -5, [](BlistDoc& b) { b.partner = 2779; });
  doc(3, "+IN ", 50, [](BlistDoc& b) { b.partner = 2779; });
  std::vector<double> rows, remainders;
  stand("KODBROWSE", [&](rt::Args a) {
    rows.clear();
    remainders.clear();
    table::WorkArea* bank = table::workAreas().currentArea();
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    const Value remainder = a[4].asArray()->at(5).asArray()->at(2);
    for (work->goTop(); !work->eof(); work->skip(1)) {
      bank->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      rows.push_back(bank->fieldGet(1).numberOr(0));
      remainders.push_back(remainder.asBlock()->call({}).numberOr(-1));
    }
    table::workAreas().select(bank->number());
    return Value();
  });
  const auto run = [&](double partner) {
    BB_PONT(Value(), Value::number(partner), Value::array({Value::number(5, 2)}), Value::array({Value::number(30)}), Value("-"), Value("B"),
            Value(""), Value());
  };
  struct Case {
    bool lvogap;
    double partner;
    std::vector<double> rows, remainders;
  } cases[] = {{false, 2779, {1}, {100}}, {true, 2779, {1, 2}, {100, 5}}, {true, 2780, {1}, {100}}};
  for (const Case& c : cases) {
    stand("LVOGAP", [&c](rt::Args) { return Value(c.lvogap); });
    run(c.partner);
    EXPECT_EQ(rows, c.rows) << c.lvogap << " " << c.partner;
    EXPECT_EQ(remainders, c.remainders) << c.lvogap << " " << c.partner;
  }
}

TEST_F(BlistMatching, CurrencyAmountText) {
  doc(1, "-AT ", 0, [](BlistDoc& b) {
    b.currency = "EUR";
    b.currencyValue = 1234.5;
    b.rate = 400;
  });
  on(1);
  EXPECT_EQ(BBIZDOSSZ(), "      1234.50 EUR");
}

}  // namespace vab::finance::bank::blist_test
