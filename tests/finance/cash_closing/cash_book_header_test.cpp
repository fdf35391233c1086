// The head of a cash book page: firm, date and page, title, period, desk, and the column
// headings between two double rules, in the three languages and for a currency desk.
#include "cbook_fixture.h"
#include "platform/rt/settings_scope.h"
#include "print/job/job.h"

namespace vab::finance::closing::cash_book_header_test {

using rt::Value;
using namespace cbook_fixture;

class CbookHeader : public CbookTest {
 protected:
  void SetUp() override {
    CbookTest::SetUp();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
  }
  void TearDown() override {
    scope_.reset();
    rt::publics::set("R_Nyelv", Value(1));
    CbookTest::TearDown();
  }
  // One header on a new page of a recording PDF.
  void header(int page, const Value& from, const Value& to, const char* desk, const char* currency, const Value& noHeadings) {
    pdf = std::make_shared<CbookPdf>();
    rt::assignVar("oPrint", Value(rt::ObjectPtr(pdf)));
    printState() = PrintTaskState{};
    RPAGEINIT(Value(page));
    rt::DateFormatScope format("yyyy.mm.dd");
    ZARASFEJ(Value(page), from, to, Value(desk), Value(currency), noHeadings, date(2025, 1, 20));
  }

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(CbookHeader, Layouts) {
  struct Case {
    const char* what;
    int language, page;
    Value from, to;
    const char* desk;
    const char* currency;
    Value noHeadings;
    std::vector<std::string> grid;
    std::vector<vab::testing::GridLine> rules;
  } cases[] = {
      {"EUR desk in German: 128 columns, shifted",
       2, 1, date(2025, 1, 1), date(2025, 1, 5), "Valuta", "EUR", Value(),
       {"1:2*:Demo Kft", "1:104*:Datum : 2025.01.20   1.Seite", "3:54*:Cassenausweis", "4:54*:2025.01.01 - 2025.01.05",
        "5:57*:Valuta", "8:2:Datum", "8:14:Bizonyl. Jog- Főkönyvi", "8:75:EUR           EUR            Ft            Ft",
        "9:16:szám   cím    szám", "9:39:Szöveg", "9:71:Bevétel", "9:86:Kiadás", "9:99:Bevétel", "9:114:Kiadás    Szorzó"},
       {{8, 2, 8, 130}, {8.2, 2, 8.2, 130}, {11, 2, 11, 130}, {11.2, 2, 11.2, 130}}},
      {"forint desk, one day, a summary page: no rules, no headings",
       1, 12, date(2025, 1, 3), date(2025, 1, 3), "Fő pénztár", " Ft", Value(true),
       {"1:2*:Demo Kft", "1:66*:Dátum : 2025.01.20  12.lap", "3:35*:Időszaki pénztárjelentés", "4:41*:2025.01.03",
        "5:38*:Fő pénztár"},
       {}},
      {"English, voucher numbers, no desk",
       3, 2, Value(17), Value(1234), "", " Ft", Value(),
       {"1:2*:Demo Kft", "1:66*:Date : 2025.01.20   2.Page", "3:35*:Cash report", "4:35*:17 -       1234",
        "7:2:Date", "7:13:Bizonyl. Jog- Főkönyvi", "8:16:szám   cím    szám", "8:39:Szöveg", "8:71:Bevétel",
        "8:86:Kiadás"},
       {{7, 2, 7, 92}, {7.2, 2, 7.2, 92}, {10, 2, 10, 92}, {10.2, 2, 10.2, 92}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("R_Nyelv", Value(c.language));
    header(c.page, c.from, c.to, c.desk, c.currency, c.noHeadings);
    EXPECT_EQ(grid(), c.grid);
    EXPECT_EQ(pdf->lines, c.rules);
  }
}

}  // namespace vab::finance::closing::cash_book_header_test
