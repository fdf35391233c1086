// The payment notice: which invoices a level lists, the marks written once the output is made,
// the table, the totals by currency and the templates by level and language.
#include <gtest/gtest.h>

#include "other_workstation.h"
#include "platform/rt/utf8.h"
#include "reports/correspondence/letters_fixture.h"

namespace vab::testing {
namespace {

class LettersNoticeTest : public LettersTest {
 protected:
  void setMark(const char* number, const std::string& text) {
    CurrentAreaBack back;
    table::WorkArea* w = onInvoice(number);
    ASSERT_TRUE(w && w->rlock());
    w->fieldPut(8, Value(text));
    w->commit();
    w->unlockAll();
  }
};

TEST_F(LettersNoticeTest, ASecondNoticeToPdfPrintsTheTableAndMarksTheInvoiceWithItsDayAndLevel) {
  // Reminded first on 2019.03.05 (day 4 from the invoice date), second notice on 2019.03.11.
  bill("S1", date(2019, 3, 1), 12345.5, "AB123     41");
  bill("S2", date(2019, 2, 1), 1000, "");
  workOf({"S1", "S2"});
  file("FIZFELS5.TXT", "Tisztelt @cPartner@ !\r\n@cPartCim@\r\n");
  file("FIZFELA.TXT", "Üdvözlettel\r\n");
  pdfTo("level.pdf");
  notice("2");

  EXPECT_EQ(std::string(rt::utf8Mid(markOf("S1"), 5, 7)), "    102");
  EXPECT_EQ(std::string(rt::utf8Left(markOf("S1"), 5)), "AB123");
  EXPECT_EQ(std::string(rt::rtrim(markOf("S2"))), "") << "a second notice lists only reminded invoices";
  ASSERT_EQ(pdfs.size(), 1u);
  const GridPdf& p = page();
  const GridText* number = p.find("S1");
  ASSERT_TRUE(number);
  EXPECT_DOUBLE_EQ(number->col, 5);
  EXPECT_EQ(p.at(number->row, 18), "2019.03.01");
  EXPECT_EQ(p.at(number->row, 31), "2019.03.11");
  EXPECT_TRUE(p.anywhere("Tisztelt Alfa Kereskedelmi Kft."));
  EXPECT_TRUE(p.find("Budapest / 1111 / Fő u. 1."));
  const GridText* total = p.find("Hátralék összesen");
  ASSERT_TRUE(total);
  EXPECT_DOUBLE_EQ(total->col, 31);
  EXPECT_DOUBLE_EQ(total->row, number->row + 2);
  // The open amount's column carries the total.
  EXPECT_EQ(p.at(number->row, 55), "     12,345.50");
  EXPECT_EQ(p.at(total->row, 55), "     12,345.50");
  EXPECT_TRUE(p.find("Budapest, 2019.03.11"));
  EXPECT_TRUE(p.find("Üdvözlettel"));
  EXPECT_EQ(pdfFiles(), (std::vector<std::string>{"level.pdf"}));
  EXPECT_EQ(proposed, (std::vector<std::string>{"20190311F_5_Alfa_Kft.pdf"}));
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "yy.mm.dd");
}

// A mark of `level` given `days` after the invoice date of 2019.03.01 (10 is today).
std::string mark(char level, int days) { return "     " + rt::padl(std::to_string(days), 6) + std::string(1, level); }

TEST_F(LettersNoticeTest, EachLevelListsTheInvoicesDueForItAndMarksOnlyThose) {
  struct Case {
    const char* what;
    const char* level;
    std::vector<std::string> marks;  // of invoices A, B, C
    const char* repeat;              // the answer to the repeat question
    const char* firm;
    uint32_t start;
    std::string after;  // the level each invoice carries afterwards, "." unchanged
    int questions;
  };
  const std::string y1 = mark('1', 9), y2 = mark('2', 9), t1 = mark('2', 10);
  const std::vector<Case> cases{
      {"first notice: unmarked only", "1", {"", y1, ""}, "N", "Demo Kft.", 1, "1.1", 0},
      {"first notice again today, no repeat", "1", {t1, t1, y1}, "N", "Demo Kft.", 1, "...", 2},
      {"repeat from the one reminded today on", "1", {y1, t1, y2}, "I", "Demo Kft.", 1, ".11", 1},
      {"second notice: reminded before today", "2", {y1, "", t1}, "N", "Demo Kft.", 1, "2..", 1},
      {"third notice after a second", "3", {y2, y1, ""}, "N", "Demo Kft.", 1, "33.", 0},
      {"every invoice in the VOZOVE installation", "3", {"", t1, y1}, "N", "VOZOVE Bt.", 1, "333", 1},
      {"the letter begins at the list's row", "1", {"", "", ""}, "N", "Demo Kft.", 3, "..1", 0},
  };
  characterPrinting();
  const char* names[] = {"A", "B", "C"};
  for (const char* n : names) bill(n, date(2019, 3, 1), 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) setMark(names[i], c.marks[static_cast<size_t>(i)]);
    rt::publics::set("FelhNev", Value(c.firm));
    answers = {{"megismétli", c.repeat}};
    asked.clear();
    workOf({"A", "B", "C"}, c.start);
    notice(c.level);
    std::string after;
    for (int i = 0; i < 3; ++i) {
      const std::string now = markOf(names[i]);
      if (rt::rtrim(now) == rt::rtrim(c.marks[static_cast<size_t>(i)])) {
        after += '.';
      } else {
        after += std::string(rt::utf8Mid(now, 11, 1));
        EXPECT_EQ(std::string(rt::utf8Mid(now, 5, 6)), "    10") << names[i];
      }
    }
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(static_cast<int>(asked.size()), c.questions);
  }
}

TEST_F(LettersNoticeTest, AnInvoiceOfTodayWithoutAMarkAsksNothing) {
  bill("A", today, 1000);
  characterPrinting();
  workOf({"A"});
  notice("1");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(std::string(rt::utf8Mid(markOf("A"), 5, 7)), "     01");
}

}  // namespace
}  // namespace vab::testing
