// The credit of a used advance invoice when its final invoice is saved: the advance marked used,
// a credit invoice with the advance's lines negated, once however often and from however many
// stations the final invoice is saved.
#include "conversions_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "sales/conversions/advance_credit.h"
#include "sales/helpers/variants.h"

namespace vab::testing {
namespace {

using rt::Value;

Value no(const char* n) { return Value(rt::padr(n, 10)); }

class AdvanceCredit : public ConversionTest {
 protected:
  void SetUp() override {
    open("advcredit");
    seedTable("szlafej", std::vector<Row>{
                             {{"SZAMLSZAM", no("2025100001")}, {"SZALLDAT", Value(ymd(2025, 2, 1))}, {"VEVOKOD", Value(1)},
                              {"FIZETOKOD", Value(1)}, {"SZBANK", Value("OTP")}, {"SZBANKSZ", Value("111")},
                              {"FIZETMOD", Value("AT")}, {"SZOSSZEG", Value(1270, 2)}, {"LKESZ", Value(2)}, {"ROGZKOD", Value(5)},
                              {"SZMEGJ", Value("előleg")}, {"KTELEPKOD", Value(3)}, {"SZLAPLD", Value(1)}},
                             {{"SZAMLSZAM", no("2025100002")}, {"VEVOKOD", Value(1)}, {"SZOSSZEG", Value(500, 2)}, {"LKESZ", Value(2)}},
                             {{"SZAMLSZAM", no("2025100010")}, {"VEVOKOD", Value(1)}, {"FIZETMOD", Value("KP")},
                              {"VRENDSZAM", Value("E:2025100001")}, {"LKESZ", Value(2)}}});
    seedTable("szlatet", std::vector<Row>{
                             {{"SZAMLSZM", no("2025100001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("ELOLEG")}, {"ELMENNY", Value(1, 2)},
                              {"ELEGYSAR", Value(800, 2)}, {"SZTAFA", Value("27")}, {"SZTERMSZAM", Value("P1")}},
                             {{"SZAMLSZM", no("2025100001")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("ELOLEG2")}, {"ELMENNY", Value(2, 2)},
                              {"ELEGYSAR", Value(100, 2)}, {"SZTAFA", Value("27")}}});
    printed_ = std::make_unique<NamedStandIn>("SZAMLANYOM", [this](rt::Args a) {
      printed.push_back(std::string(rt::rtrim(a[1].stringOr(""))));
      return Value(0);
    });
  }
  void TearDown() override {
    printed_.reset();
    ConversionTest::TearDown();
  }
  // Saves the final invoice: its header table current, standing on it.
  void save(const char* reference = "E:2025100001") {
    standOn("szlafej", 3);
    sales::ESZLAJOVA(Value(reference));
  }
  std::vector<std::vector<Value>> credits() {
    std::vector<std::vector<Value>> out;
    for (const auto& r : records("szlafej"))
      if (r[12].numberOr(0) == 6) out.push_back(r);
    return out;
  }
  std::string reference(uint32_t rec) {
    standOn("szlafej", rec);
    return std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(7).stringOr("")));
  }

  // The credit taken back and the advance unused again, for the next case.
  void takeBack(const std::string& number) {
    for (const char* d : {"szlafej", "szlatet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(false), Value(0)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip()) {
        if (rt::rtrim(w->fieldGet(1).stringOr("")) != number) continue;
        ASSERT_TRUE(w->rlock());
        w->deleteRecord();
        w->commit();
      }
      w->unlockAll();
    }
    standOn("szlafej", 1);
    table::WorkArea* a = table::workAreas().currentArea();
    ASSERT_TRUE(a->rlock());
    a->fieldPut(7, Value(""));
    a->commit();
    a->unlockAll();
  }

  std::vector<std::string> printed;

 private:
  std::unique_ptr<NamedStandIn> printed_;
};

TEST_F(AdvanceCredit, TheAdvanceIsMarkedUsedAndCreditedWithItsLinesNegated) {
  answers = {"I"};
  save("e:2025100001,2025100002");
  // The header table stays current, on the final invoice.
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 3u);
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "SZLAFEJ");
  EXPECT_EQ(reference(1), "Felhasznált");
  EXPECT_EQ(reference(2), "");  // only the first advance of the reference
  const auto c = credits();
  ASSERT_EQ(c.size(), 1u);
  const auto& h = c[0];
  const std::string number(rt::rtrim(h[0].stringOr("")));
  EXPECT_EQ(number.substr(0, 5), "20253");  // the counter of the advance invoice's site
  for (int k : {1, 2, 3}) EXPECT_TRUE(h[k].isDate() && h[k].asDate() == rt::clock::today()) << k;
  EXPECT_EQ(std::string(rt::rtrim(h[6].stringOr(""))), "Jóváírás");
  EXPECT_EQ(std::string(rt::rtrim(h[7].stringOr(""))), "OTP");
  EXPECT_EQ(std::string(rt::rtrim(h[9].stringOr(""))), "KP");  // the final invoice's payment mode
  EXPECT_DOUBLE_EQ(h[11].numberOr(0), 1270);
  EXPECT_EQ(h[13].numberOr(0), 5);
  EXPECT_EQ(std::string(rt::rtrim(h[16].stringOr(""))), "2025100001 sz. előleg számla jóváírása");
  EXPECT_EQ(h[22].numberOr(0), 3);
  EXPECT_EQ(recordsByName("szlafej", {"SZLAPLD"}).back()[0].numberOr(-1), 0);
  std::vector<std::string> lines;
  for (const auto& l : records("szlatet"))
    if (rt::rtrim(l[0].stringOr("")) == number)
      lines.push_back(std::string(rt::rtrim(l[2].stringOr(""))) + " " + rt::str(l[3].numberOr(0), 5, 2) + " " +
                      rt::str(l[4].numberOr(0), 6, 2) + " [" + std::string(rt::rtrim(l[13].stringOr(""))) + "]");
  EXPECT_EQ(lines, (std::vector<std::string>{"ELOLEG -1.00 800.00 []", "ELOLEG2 -2.00 100.00 []"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az előleg jóváíró számlát is kinyomtatja ?");
  EXPECT_EQ(printed, (std::vector<std::string>{number}));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);

  // Saved again: the advance is used, nothing more is written or asked.
  save();
  EXPECT_EQ(credits().size(), 1u);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(AdvanceCredit, WhatIsNotCredited) {
  struct Case {
    const char* reference;
  } cases[] = {{"R:2025100001"}, {"Jóváírás"}, {"E: 2025100001"}, {"E:2025199999"}};
  for (const auto& c : cases) {
    save(c.reference);
    EXPECT_EQ(reference(1), "") << c.reference;
  }
  EXPECT_TRUE(credits().empty());
  EXPECT_TRUE(boxes.empty());
  // An advance without lines is used up, with no credit and no question.
  save("E:2025100002");
  EXPECT_EQ(reference(2), "Felhasznált");
  EXPECT_TRUE(credits().empty());
  EXPECT_TRUE(boxes.empty());
  // Not printed unless asked to.
  answers = {"N"};
  save();
  EXPECT_EQ(credits().size(), 1u);
  EXPECT_TRUE(printed.empty());
}

TEST_F(AdvanceCredit, TameruCreditsSiteThreeFromSiteTwosCounter) {
  const Value firm = rt::publics::get("FelhNev");
  rt::publics::set("FelhNev", Value("TAMERU Kft"));
  sales::variants_detail::reset();
  answers = {"N"};
  save();
  rt::publics::set("FelhNev", firm);
  sales::variants_detail::reset();
  const auto c = credits();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(std::string(rt::rtrim(c[0][0].stringOr(""))).substr(0, 5), "20252");
  EXPECT_EQ(c[0][22].numberOr(0), 3);
  EXPECT_EQ(rt::publics::get("nTphKod").numberOr(0), 1);  // the station's own site stays
}

TEST_F(AdvanceCredit, TwoStationsSavingAtOnceCreditOnce) {
  // The first station waits at the credit's first line, its number drawn and the advance marked.
  Paused first = pausedStation([this] {
    answers = {"N"};
    save();
  }, "line", 1);
  ASSERT_GT(first.pid, 0);
  // The second station saves the same final invoice meanwhile: it waits for the first's save
  // of the invoice table (whichever order they then take, one credit comes of it).
  const pid_t second = ::fork();
  if (second == 0) {
    answers = {"N"};
    save();
    ::_exit(0);
  }
  ::usleep(100 * 1000);
  EXPECT_EQ(resume(first), 0);
  int status = 0;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(credits().size(), 1u);
  EXPECT_EQ(reference(1), "Felhasznált");
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(AdvanceCredit, AStationStoppedHalfwayIsFinishedByTheNextSave) {
  for (const auto& [step, n] : std::vector<std::pair<std::string, int>>{{"header", 0}, {"line", 2}}) {
    SCOPED_TRACE(step);
    EXPECT_EQ(station([this] { save(); }, step, n), 3);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1);
    // Already marked: the mark went with the lock, before anything of the credit.
    EXPECT_EQ(reference(1), "Felhasznált");
    answers = {"N"};
    save();
    const auto c = credits();
    ASSERT_EQ(c.size(), 1u);
    const std::string number(rt::rtrim(c[0][0].stringOr("")));
    int lines = 0;
    for (const auto& l : records("szlatet")) lines += rt::rtrim(l[0].stringOr("")) == number;
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    takeBack(number);
  }
}

}  // namespace
}  // namespace vab::testing
