// Crate tickets and crate address labels from the open order form's arrays: the tickets per crate
// type, their content lines with the best-before days, and the address label on the job's own
// label printer.
#include <gtest/gtest.h>

#include "labels_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class Crates : public LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    makeTable("PARTNER", "partner", {{"PSZAM", 'N', 6, 0}, {"PNEV", 'C', 40, 0}, {"PRNEV", 'C', 20, 0}, {"F4", 'C', 1, 0},
                                      {"F5", 'C', 1, 0}, {"PCIM", 'C', 60, 0}},
              {"PSZAM"}, {{Value(42), Value("Kis  Nagy Kft"), Value("Kis-Nagy"), Value(), Value(), Value("Szeged|Fő tér 1.")}});
    makeTable("DOLGOZO", "dolgozo", {{"DKOD", 'N', 3, 0}, {"DNEV", 'C', 30, 0}}, {"DKOD"},
              {{Value(1), Value("Mérő Ede")}, {Value(3), Value("Súly Béla")}});
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 31; ++i) f.push_back({"F" + std::to_string(i), 'C', 1, 0});
    f[0] = {"ASZAM", 'C', 14, 0}, f[1] = {"ANEV", 'C', 40, 0}, f[24] = {"ANAP", 'N', 3, 0}, f[30] = {"AFAJTA", 'C', 1, 0};
    const auto art = [&](const char* code, const char* name, int days, const char* kind) {
      std::vector<Value> r(f.size());
      r[0] = Value(code), r[1] = Value(name), r[24] = Value(days), r[30] = Value(kind);
      return r;
    };
    makeTable("AGTOR", "agtor", f, {"ASZAM"}, {art("T1", "Túró", 10, "T"), art("K1", "Kifli", 2, "K"), art("T2", "Tejföl", 0, "T")});
    makeTable("FRENDTET", "frendtet", {{"RSZAM", 'N', 6, 0}, {"RCIKK", 'C', 14, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0},
                                        {"RMEGJ", 'C', 20, 0}, {"F6", 'C', 1, 0}, {"F7", 'C', 1, 0}, {"RAZON", 'N', 8, 0}},
              {"RSZAM"},
              {{Value(500), Value("T1"), Value(), Value(), Value("00032001|x"), Value(), Value(), Value(30001)},
               {Value(500), Value("K1"), Value(), Value(), Value("00040001|"), Value(), Value(), Value(30002)},
               {Value(500), Value("T2"), Value(), Value(), Value(), Value(), Value(), Value(30003)},
               {Value(501), Value("T1"), Value(), Value(), Value(), Value(), Value(), Value(30001)}});
    // The production days are days of 2025.
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    scope_ = std::make_unique<rt::PrivateScope>();
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    scope_.reset();
    LabelsTest::TearDown();
  }
  // The order form's values: number, partner, remark at 5, then the ten crate counts.
  void form(std::vector<double> counts, const std::string& remark = "") {
    std::vector<Value> get{Value(500), Value(42), Value(), Value(), Value(remark)};
    for (double c : counts) get.push_back(Value::number(c));
    scope_->declare("aGet", Value::array(std::move(get)));
    scope_->declare("aGetFej", Value::array({Value(rt::Date::fromYmd(2025, 3, 10)), Value(), Value(7), Value(1), Value(0), Value(3)}));
  }
  std::vector<std::string> pageTexts(const Job& j) {
    std::vector<std::string> out;
    for (const auto& t : texts(j.doc, 0)) out.push_back(t.text);
    return out;
  }
  std::string lastLine(const Job& j) { return pageTexts(j).back(); }
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(Crates, TheContentLinesCarryTheBestBeforeDays) {
  // Production day 30 + 10 days keeping: 9 February; the second identifier's day 32: 11 February.
  EXPECT_EQ(labels::FFOGYKERES(Value(500)),
            (std::vector<std::string>{"           LÁDAJEGY           ", "Term.azon Terméknév Fogyaszth.NN.HH",
                                      "   30001 Túró                 09.02", "   30001 Túró                 11.02"}));
  EXPECT_EQ(labels::FFOGYKERES(Value(999)).size(), 1u) << "only the title";
}

TEST_F(Crates, ADayNumberIsADayOfTheCurrentYear) {
  const rt::Date none;
  struct Case {
    int year;
    double n;
    rt::Date want;
  } cases[] = {{2025, 1, rt::Date::fromYmd(2025, 1, 1)},    {2025, 32, rt::Date::fromYmd(2025, 2, 1)},
               {2025, 365, rt::Date::fromYmd(2025, 12, 31)}, {2025, 366, none},
               {2024, 366, rt::Date::fromYmd(2024, 12, 31)}, {2025, 0, none},
               {2025, -3, none},                             {2025, 2.5, none}};
  for (const Case& c : cases) {
    rt::clock::setFixedLocal(c.year, 6, 1, 10);
    const Value d = labels::DayOfYear(Value::number(c.n), Value(true));
    ASSERT_TRUE(d.isDate()) << c.n;
    EXPECT_EQ(d.asDate(), c.want) << c.year << " day " << c.n;
  }
  EXPECT_EQ(labels::DayOfYear(Value(rt::Date::fromYmd(2024, 3, 1)), Value()).numberOr(0), 61);
  EXPECT_EQ(labels::DayOfYear(Value(rt::Date()), Value()).numberOr(-1), 0);
}

TEST_F(Crates, TicketsPerCrateTypeAsAskedOrAtOnce) {
  form({0, 0, 0, 2, 0, 0, 0, 0, 1, 0}, "Hátsó bejárat");
  reads = {{Value(3), Value("N")}};
  labels::LADANYOM(Value(""));
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(lastLine(jobs[0]), "Raklap : 1/3");
  EXPECT_EQ(lastLine(jobs[2]), "Raklap : 3/3");
  const auto page = pageTexts(jobs[0]);
  for (const char* t : {"Kimérés: 2025.03.10", "Mérő Ede", "Súly Béla", "Kis-Nagy", "Szeged Fő tér 1.", "Hátsó bejárat", "Rend.sz:   500",
                        "Járat: 7"})
    EXPECT_NE(std::find(page.begin(), page.end(), t), page.end()) << t;
  // Fourteen lines bottom-aligned on row 11: the title and the heading fall above the ticket.
  for (const auto& t : page) {
    EXPECT_EQ(t.find("LÁDAJEGY"), std::string::npos);
    EXPECT_EQ(t.find("Term.azon"), std::string::npos);
  }
  // The day and month printed apart (in bold) after each product line.
  EXPECT_EQ(std::vector<std::string>(page.begin(), page.begin() + 4), (std::vector<std::string>{"30001 Túró", "09.02", "30001 Túró", "11.02"}));

  jobs.clear();
  form({4, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  labels::LADANYOM(Value("F"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(lastLine(jobs[0]), "Láda (fehér) : 4");

  jobs.clear();
  form(std::vector<double>(10, 0));
  labels::LADANYOM(Value(""));
  EXPECT_TRUE(jobs.empty());
}

TEST_F(Crates, TheAddressLabelGoesToTheLabelPrinterOfItsOwnJob) {
  printers = {"Irodai", "Cimke sato-4 CL"};
  rt::publics::set("SMPRTIP_G", Value("Irodai"));
  marker("LCIMPOS.TXT", "12\r\n");
  form(std::vector<double>(10, 0));
  std::string during;
  rt::registerFunction("RPREVIEW", [&](rt::Args) {
    during = rt::publics::get("SMPRTIP_G").stringOr("");
    if (auto p = currentRPrinter()) jobs.push_back({p->document(), Value(), Value(), ""});
    return Value(true);
  });
  labels::LADACIM1(Value(1), Value(1), Value("Raklap"));
  EXPECT_EQ(opened, std::vector<std::string>{"Cimke sato-4 CL"});
  EXPECT_EQ(during, "Irodai");
  ASSERT_EQ(jobs.size(), 1u);
  // The code, a word a line (two blanks give an empty line), three address lines.
  const auto t = texts(jobs[0].doc, 0);
  std::vector<std::string> shown;
  for (const auto& x : t) shown.push_back(x.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"42", "Kis", "Nagy", "Kft", "Szeged", "Fő tér 1."}));
  for (const auto& x : t) EXPECT_NEAR(x.x, t[0].x, 0.5) << "one column";
}

// From the menu, with no order form open: the order and its crates asked, then the tickets as
// the order form would print them, weighed today; Esc at the crates prints nothing.
TEST_F(Crates, TheMenuRowAsksTheOrderAndItsCrates) {
  makeTable("RENDFEJ", "rendfej", {{"RTELEPKOD", 'N', 3, 0}, {"RRENDSZAM", 'N', 10, 0}, {"RRENDDAT", 'D', 8, 0}, {"RVUGYINT", 'C', 30, 0},
                                    {"RVRENDSZAM", 'C', 20, 0}, {"RVEVOKOD", 'N', 4, 0}},
            {"RRENDSZAM"}, {{Value(1), Value(500), Value(rt::Date::fromYmd(2025, 3, 1)), Value(), Value(), Value(42)}});
  reads = {{Value(500)}, {Value(0), Value(0), Value(0), Value(2), Value(0)}, {Value(2), Value("N")}, {Value(500)}, {}};
  rt::callFunction("LADANYOM");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(lastLine(jobs[0]), "Raklap : 1/2");
  EXPECT_EQ(lastLine(jobs[1]), "Raklap : 2/2");
  const auto page = pageTexts(jobs[0]);
  for (const char* t : {"30001 Túró", "Kimérés: 2025.03.10", "Kis-Nagy", "Szeged Fő tér 1.", "Rend.sz:   500"})
    EXPECT_NE(std::find(page.begin(), page.end(), t), page.end()) << t;
  jobs.clear();
  rt::callFunction("LADANYOM");
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(reads.empty());
  EXPECT_FALSE(rt::varExists("aGet"));
}

// From the menu, with no order form open: the order asked, its customer's label printed; an
// order that is not there is said and prints nothing; Esc leaves.
TEST_F(Crates, TheMenuRowAsksTheOrderWhoseCustomerTheLabelIsFor) {
  makeTable("RENDFEJ", "rendfej", {{"RTELEPKOD", 'N', 3, 0}, {"RRENDSZAM", 'N', 10, 0}, {"RRENDDAT", 'D', 8, 0}, {"RVUGYINT", 'C', 30, 0},
                                    {"RVRENDSZAM", 'C', 20, 0}, {"RVEVOKOD", 'N', 4, 0}},
            {"RRENDSZAM"}, {{Value(1), Value(500), Value(rt::Date::fromYmd(2025, 3, 1)), Value(), Value(), Value(42)}});
  printers = {"Cimke SATO-4"};
  reads = {{Value(999)}, {Value(500)}, {}};
  for (int run = 0; run < 3; ++run) rt::callFunction("LADACIM1");
  EXPECT_EQ(said, std::vector<std::string>{"Nincs ilyen rendelés !"});
  ASSERT_EQ(jobs.size(), 1u);
  std::vector<std::string> shown;
  for (const auto& x : texts(jobs[0].doc, 0)) shown.push_back(x.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"42", "Kis", "Nagy", "Kft", "Szeged", "Fő tér 1."}));
  EXPECT_FALSE(rt::varExists("aGet")) << "the order stands in for the form only while the label prints";
}

}  // namespace
}  // namespace vab::testing
