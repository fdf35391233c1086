// The debtor list's browse: the columns and title of the standard and the short list, the
// reminder keys by notice level and by the code argument, what a notice is handed and which rows
// it covers (namesakes apart), the bank amount on a partner's lowest record, and the title
// given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "dados_fixture.h"

namespace vab::testing {
namespace {

class DadosBrowse : public DadosTest {
 protected:
  void SetUp() override {
    DadosTest::SetUp();
    // Record order: Kovács (8) first, then Alfa, Kovács (7) three times, Alfa again.
    owed("K8-1", 8, 40);
    owed("A-1", 5, 30);
    owed("K7-1", 7, 20);
    owed("K7-2", 7, 15);
    owed("K7-3", 7, 12);
    owed("A-2", 5, 5);
    answers = {{"Csak a lejárt", "I"}};
  }
  void mark(const char* number, const std::string& text) {
    table::WorkArea* w = onInvoice(number);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->rlock());
    w->fieldPut(8, Value(text));
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }
  // The rows of partner 7 in the browse's order.
  std::vector<size_t> rowsOf7() const {
    std::vector<size_t> out;
    for (size_t i = 0; i < listed().size(); ++i)
      if (listed()[i].starts_with("K7")) out.push_back(i + 1);
    return out;
  }
};

TEST_F(DadosBrowse, StandardListShowsTheNoticeStateAndKeysByLevel) {
  runList();
  ASSERT_EQ(shown.size(), 1u);
  const DadosShown& s = shown.back();
  // By the paying partner's name, namesakes apart, each partner's invoices together.
  EXPECT_EQ(s.numbers, (std::vector<std::string>{"A-1", "A-2", "K7-1", "K7-2", "K7-3", "K8-1"}));
  EXPECT_EQ(s.headings.size(), 11u);
  EXPECT_EQ(s.headings[4], "Előző f.;dátuma");
  EXPECT_EQ(s.headings[5], "F.;sz");
  EXPECT_EQ(s.headings[6], "Késés;(nap)");
  EXPECT_EQ(s.rows[0][6].numberOr(0), 30);
  EXPECT_EQ(s.title.rfind("Tartozó cégek listája, fizetési felszólítások", 0), 0u) << s.title;
  EXPECT_NE(s.title.find("Jóváírások nélkül"), std::string::npos);
  EXPECT_EQ(s.descTitle, s.title);
  EXPECT_NE(s.help.find("F5:Első felszólítás"), std::string::npos);
  for (int k : {kF2, kF5, kF6, kF7, kF9}) EXPECT_TRUE(s.keys.at(k)) << k;
  // The header table's own title once the list is over.
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title().find("fizetési"), std::string::npos);

  // After a first notice: F5 alone, for the second notice.
  mark("K7-1", "         101");
  shown.clear();
  runList({{"cElso", Value("M")}});
  EXPECT_FALSE(shown.empty());
  const auto& m = shown.back();
  EXPECT_TRUE(m.keys.at(kF5));
  for (int k : {kF2, kF6, kF7, kF9}) EXPECT_FALSE(m.keys.at(k)) << k;
  EXPECT_NE(m.help.find(",F5:Fizetési felszólítás"), std::string::npos);
  ASSERT_EQ(m.numbers, (std::vector<std::string>{"K7-1"}));
  EXPECT_EQ(m.rows[0][5].stringOr(""), "1");

  // A code argument, or not only overdue invoices: no reminder key at all.
  for (const bool withCode : {true, false}) {
    shown.clear();
    answers["Csak a lejárt"] = withCode ? "I" : "N";
    runList({}, withCode ? Value("X") : Value());
    ASSERT_FALSE(shown.empty());
    for (int k : {kF2, kF5, kF6, kF7, kF9}) EXPECT_FALSE(shown.back().keys.at(k)) << withCode << " " << k;
  }
}

TEST_F(DadosBrowse, SecondNoticeKeyOfTheFirstNoticeLevel) {
  for (const char* m : {"K7-1", "K7-2", "K7-3", "A-1"}) mark(m, "         101");
  presses = {{1, kF5}, {1, kF6}, {1, kF7}, {1, kF9}};
  runList({{"cElso", Value("M")}});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].level, "2");
  EXPECT_TRUE(taken.empty());
}

TEST_F(DadosBrowse, NoticeCoversTheRowAndTheFollowingRowsOfThePartnerOnly) {
  runList();
  const std::vector<size_t> rows = rowsOf7();
  ASSERT_EQ(rows.size(), 3u);
  const auto& s = shown.back();
  // F5 on the second of partner 7's three rows, then F6 on its first, F7 on Kovács (8).
  presses = {{static_cast<int>(rows[1]), kF5}, {static_cast<int>(rows[0]), kF6}, {6, kF7}, {2, kF9}};
  shown.clear();
  runList();
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].level, "1");
  EXPECT_EQ(notices[0].partner, 7);
  EXPECT_EQ(notices[0].covered, (std::vector<std::string>{"K7-2", "K7-3"}));
  EXPECT_EQ(notices[1].level, "2");
  EXPECT_EQ(notices[1].covered, (std::vector<std::string>{"K7-1", "K7-2", "K7-3"}));
  // The namesake's notice covers its own invoice alone.
  EXPECT_EQ(notices[2].level, "3");
  EXPECT_EQ(notices[2].partner, 8);
  EXPECT_EQ(notices[2].covered, (std::vector<std::string>{"K8-1"}));
  // The print choices of the first notice are handed to the next ones.
  EXPECT_EQ(notices[0].workArea, notices[1].workArea);
  // F9 takes back the notice of the row's own invoice.
  EXPECT_EQ(taken, (std::vector<std::string>{s.numbers[1]}));
}

TEST_F(DadosBrowse, BankItemsGiveTheShortListWithTheBankAmountOnTheLowestRecord) {
  bankAmounts = {{7, 250.5}, {5, -40}, {8, 0}};
  answers["banki tételeket"] = "I";
  // Another workstation's work tables of the same second stay as they are.
  const std::string planted = "another station's table";
  for (const char* n : {"WD100000.DBF", "WD100001.DBF"}) std::ofstream(data_ / n, std::ios::binary) << planted;
  runList({{"dFelsD", Value(today - 1)}});
  for (const char* n : {"WD100000.DBF", "WD100001.DBF"}) {
    std::ifstream in(data_ / n, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), planted) << n;
    std::filesystem::remove(data_ / n);
  }
  ASSERT_EQ(shown.size(), 1u);
  const auto& s = shown.back();
  ASSERT_EQ(s.headings.size(), 8u);
  EXPECT_EQ(s.headings[0], "look-up");
  EXPECT_EQ(s.headings[4], "Késés;(nap)");
  EXPECT_EQ(s.headings[7], "E.banki forg.");
  for (int k : {kF2, kF5, kF6, kF7, kF9}) EXPECT_FALSE(s.keys.at(k)) << k;
  // Once per partner, in record order.
  EXPECT_EQ(bankAsked, (std::vector<double>{8, 5, 7}));
  ASSERT_EQ(s.bank.size(), s.numbers.size());
  for (size_t i = 0; i < s.numbers.size(); ++i) {
    const double want = s.numbers[i] == "K7-1" ? 250.5 : 0;
    EXPECT_EQ(s.bank[i], want) << s.numbers[i];
    EXPECT_EQ(s.rows[i][7].numberOr(0), want) << s.numbers[i];
  }
  EXPECT_TRUE(workFilesLeft().empty());
}

TEST_F(DadosBrowse, ColumnsAndKeysOfTheVariants) {
  auto has = [](const std::vector<std::string>& h, const std::string& x) { return std::find(h.begin(), h.end(), x) != h.end(); };
  // The interest columns with only overdue invoices, never in the short list.
  interest = true;
  runList();
  EXPECT_TRUE(has(shown.back().headings, "Kamat;összege"));
  EXPECT_TRUE(has(shown.back().headings, "Várható kamat;összege"));
  answers["banki tételeket"] = "I";
  runList();
  EXPECT_FALSE(has(shown.back().headings, "Kamat;összege"));
  answers.erase("banki tételeket");
  answers["Csak a lejárt"] = "N";
  runList();
  EXPECT_FALSE(has(shown.back().headings, "Kamat;összege"));
  interest = false;
  // Foreign-currency invoices: the currency, its value and what is paid and open in it.
  answers["Csak a lejárt"] = "I";
  euroInvoice("EUR-1", 10, 390);
  {
    table::WorkArea* w = onInvoice("EUR-1");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->rlock());
    w->fieldPut(4, Value(today - 3));
    w->fieldPut(6, Value(9));
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }
  shown.clear();
  runList({{"lForint", Value(false)}});
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(listed(), (std::vector<std::string>{"EUR-1"}));
  for (const char* c : {"field 19", "field 21", "Fizetve;devizában", "Hátralék;devizában"}) EXPECT_TRUE(has(shown.back().headings, c)) << c;
  // The lawyer instead of the third notice.
  rt::publics::set("FelhNev", Value("TAVERODI Kft."));
  shown.clear();
  presses = {{3, kF7}};
  runList();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().help.find("F7:Ügyvédnél"), std::string::npos) << shown.back().help;
  EXPECT_EQ(shown.back().help.find("Harmadik"), std::string::npos);
  EXPECT_TRUE(notices.empty());
  ASSERT_EQ(lawyer.size(), 1u);
  EXPECT_EQ(lawyer[0][2], 7);  // the row's paying partner
}

}  // namespace
}  // namespace vab::testing
