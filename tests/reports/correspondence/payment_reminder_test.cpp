// The payment notice: which invoices a level lists, the marks written once the output is made,
// the table, the totals by currency and the templates by level and language.
#include <gtest/gtest.h>

#include <sstream>

#include "other_workstation.h"
#include "platform/rt/utf8.h"
#include "reports/correspondence/letter_template.h"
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

TEST_F(LettersNoticeTest, MarksWaitForTheOutput) {
  struct Case {
    const char* what;
    int output;               // 2 screen, 3 PDF
    bool printed;             // RPREVIEW's answer
    bool saved;               // the save dialog gives a name
    bool marked;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {"preview left", 2, false, false, false, {}},
      {"printed from the preview", 2, true, false, true, {}},
      {"save cancelled", 3, true, false, false, {}},
      {"PDF written", 3, true, true, true, {"notice.pdf"}},
  };
  bill("A", date(2019, 3, 1), 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setMark("A", "");
    for (const auto& f : pdfFiles()) std::filesystem::remove(data_ / f);
    direct = pdf = dir = Value();
    output = c.output;
    previewAnswer = c.printed;
    saveAs.reset();
    if (c.saved) saveAs = (data_ / "notice.pdf").string();
    workOf({"A"});
    notice("1");
    EXPECT_EQ(rt::rtrim(markOf("A")).empty(), !c.marked);
    EXPECT_EQ(pdfFiles(), c.files);
    EXPECT_EQ(rt::upper(util::varValue("SMPdf").isLogical() && util::varValue("SMPdf").asLogical() ? "on" : "off"), "OFF")
        << "the letter's PDF switch ends with the letter";
  }
}

TEST_F(LettersNoticeTest, AnInvoiceThatAnotherStationKeepsIsNamedAndTheOthersAreMarkedOnce) {
  bill("A", date(2019, 3, 1), 1000);
  bill("B", date(2019, 3, 1), 2000);
  bill("C", date(2019, 3, 1), 3000);
  table::WorkArea* b = onInvoice("B");
  ASSERT_TRUE(b);
  const uint32_t held = b->recNo();
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::Record, held);
  ASSERT_TRUE(other.took());
  access_detail::setRetryWait([](int) {});
  characterPrinting();
  workOf({"A", "B", "C"});
  notice("1");
  access_detail::setRetryWait(nullptr);
  other.release();
  EXPECT_EQ(std::string(rt::utf8Mid(markOf("A"), 5, 7)), "    101");
  EXPECT_EQ(std::string(rt::rtrim(markOf("B"))), "");
  EXPECT_EQ(std::string(rt::utf8Mid(markOf("C"), 5, 7)), "    101");
  int named = 0;
  for (const auto& q : asked) named += q.find("B") != std::string::npos && q.find("felszólítási jele") != std::string::npos;
  EXPECT_EQ(named, 1);
  // The next notice of the day lists B alone: A and C carry today's mark once.
  asked.clear();
  characterPrinting();
  workOf({"A", "B", "C"});
  answers = {{"megismétli", "N"}};
  notice("1");
  EXPECT_EQ(std::string(rt::utf8Mid(markOf("B"), 5, 7)), "    101");
  EXPECT_EQ(std::string(rt::utf8Mid(markOf("A"), 5, 7)), "    101");
}

// The caption at column 31 (L + 26), the amount in the amount column 55.
std::string totalLine(const std::string& caption, const std::string& amount) {
  return rt::padr(caption, 24) + rt::padl(amount, 14);
}

TEST_F(LettersNoticeTest, TheTotalsFollowTheCurrencyOfTheLastListedInvoice) {
  struct Case {
    std::vector<const char*> currencies;
    std::string totalLine;  // the line holding the total, trimmed; "" for none
  };
  const std::vector<Case> cases{
      {{"", "HUF"}, totalLine("Hátralék összesen", "1,500.00")},
      {{"EUR", "USD"}, ""},
      {{"EUR", ""}, totalLine("To be paid total", "750.00")},
      {{"EUR", "EUR"}, totalLine("To be paid total", "500.00") + "  EUR"},
  };
  language = 1;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::vector<std::string> numbers;
    for (const char* cur : c.currencies) {
      numbers.push_back("T" + std::to_string(++n));
      FinMoneyFields more;
      const bool foreign = *cur != 0 && std::string(cur) != "HUF";
      if (!foreign) more = {{"DEVNEM", Value(cur)}};
      if (foreign) more = {{"DEVNEM", Value(cur)}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(250.0, 2)}};
      bill(numbers.back().c_str(), date(2019, 3, 1), foreign ? 100000 : (cur == c.currencies.front() ? 1000 : 500), "", more);
    }
    characterPrinting();
    std::vector<const char*> ptrs;
    for (const auto& s : numbers) ptrs.push_back(s.c_str());
    workOf(ptrs);
    notice("1");
    std::string found;
    std::istringstream lines(printed());
    for (std::string line; std::getline(lines, line);)
      if (line.find("összesen") != std::string::npos || line.find("paid total") != std::string::npos)
        found = std::string(rt::alltrim(rt::strtran(line, "\r", "")));
    EXPECT_EQ(found, c.totalLine);
  }
}

TEST_F(LettersNoticeTest, WithNothingListedTheLetterStillPrintsItsTotalAtTheColumnFortyRightOfTheForm) {
  bill("A", date(2019, 3, 1), 1000, "     9     1");
  file("FIZFELSZ.TXT", "Fej\r\n");
  file("FIZFELA.TXT", "Vég\r\n");
  pdfTo("none.pdf");
  workOf({"A"});
  notice("1");
  const GridPdf& p = page();
  const GridText* caption = p.find("Hátralék összesen");
  ASSERT_TRUE(caption);
  EXPECT_EQ(p.at(caption->row, 45), "          0.00");
  EXPECT_TRUE(p.find("Fej") && p.find("Vég") && p.find("Budapest, 2019.03.11"));
}

TEST_F(LettersNoticeTest, ALongNumberPrintsCondensedAtHalfTheLeftColumn) {
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (rt::upper(e.path().filename().string()).starts_with("SZLAF")) std::filesystem::remove(e.path());
  makeCatalogueTable("SZLAFEJ", (data_ / "SZLAFEJ.DBF").string(),
                     {{"CSEKK", 'C', 26, 0}, {"SZFUZLAG", 'C', 1, 0}, {"SZESZLASZ", 'C', 10, 0}});
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(true); });
  file("FIZFELSP.TXT", "2\r\n12\r\n");
  bill("A", date(2019, 3, 1), 1000, "", {{"SZESZLASZ", Value("EXT-123456")}});
  bill("B", date(2019, 3, 1), 1000);
  pdfTo("long.pdf");
  workOf({"A", "B"});
  notice("1");
  const GridPdf& p = page();
  const GridText* a = p.find("A  EXT-123456");
  ASSERT_TRUE(a);
  EXPECT_DOUBLE_EQ(a->col, 6);
  const GridText* b = p.find("B");
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->col, 12);
  EXPECT_DOUBLE_EQ(b->row, a->row + 2);
}

TEST_F(LettersNoticeTest, TheTemplatesFollowTheLevelAndTheLetterLanguage) {
  struct Case {
    const char* level;
    int language;  // 0: a forint invoice, nothing asked
    std::vector<std::string> templates;
  };
  const std::vector<Case> cases{
      {"1", 0, {"FIZFELSZ.TXT", "FIZFELA.TXT"}}, {"2", 0, {"FIZFELS5.TXT", "FIZFELA.TXT"}},
      {"3", 0, {"FIZFELSA.TXT", "FIZFELA.TXT"}}, {"", 0, {"FIZFELSZ.TXT", "FIZFELA.TXT"}},
      {"1", 2, {"FIZFELS2.TXT", "FIZFELA2.TXT"}}, {"2", 2, {"FIZFELS7.TXT", "FIZFELA2.TXT"}},
      {"3", 2, {"FIZFELSC.TXT", "FIZFELA2.TXT"}}, {"3", 4, {"FIZFELSE.TXT", "FIZFELA4.TXT"}},
      {"2", 1, {"FIZFELS6.TXT", "FIZFELA1.TXT"}},
  };
  for (const char* f : {"FIZFELSZ", "FIZFELS5", "FIZFELSA", "FIZFELS2", "FIZFELS6", "FIZFELS7", "FIZFELSC", "FIZFELSE", "FIZFELA",
                        "FIZFELA1", "FIZFELA2", "FIZFELA4"})
    file(std::string(f) + ".TXT", std::string(f) + "\r\n");
  file("FIZFELS3.TXT", "");  // an empty template is passed over
  bill("H", date(2019, 3, 1), 1000);
  bill("E", date(2019, 3, 1), 400, "", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(1.0, 2)}});
  characterPrinting();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + "/" + std::to_string(c.language));
    templates.clear();
    language = c.language;
    workOf({c.language ? "E" : "H"});
    notice(c.level);
    EXPECT_EQ(templateNames(), c.templates);
    for (const auto& t : templates) EXPECT_TRUE(t.onWorkTable) << t.name;
    EXPECT_EQ(templates.front().formFeed, false);
    EXPECT_EQ(templates.back().formFeed, true);
    EXPECT_DOUBLE_EQ(templates.back().left, 5);
  }
  templates.clear();
  language = 3;
  workOf({"E"});
  notice("1");
  EXPECT_EQ(templateNames(), (std::vector<std::string>{})) << "FIZFELS3 is empty and FIZFELA3 missing";
  EXPECT_EQ(languageTitles.back(), "Alfa Kereskedelmi Kft.");
}

TEST_F(LettersNoticeTest, EscInTheLanguageBoxPrintsNothingAndGivesTheCallerItsStateBack) {
  bill("H", date(2019, 3, 1), 1000);
  bill("E", date(2019, 3, 1), 400, "", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(1.0, 2)}});
  file("FIZFELS1.TXT", "x\r\n");
  workOf({"H", "E"}, 2);
  table::WorkArea* h = table::workAreas().area(head);
  h->setOrder(0);
  h->goTo(1);
  table::workAreas().select(work);
  table::workAreas().area(work)->goTo(2);
  language = 0;
  std::vector<Value> args{Value(work), Value(2), Value(5), Value("1"), direct, expected, pdf, dir};
  // The list's current invoice decides the language: E.
  table::workAreas().select(head);
  h->goTo(table::workAreas().area(work)->fieldGet(1).numberOr(0));
  const uint32_t rec = h->recNo();
  rt::callFunction("FIZFEL", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(languageTitles.size(), 1u);
  EXPECT_TRUE(templates.empty());
  EXPECT_EQ(outputBoxes, 0);
  EXPECT_EQ(table::workAreas().current(), head);
  EXPECT_EQ(h->recNo(), rec);
  EXPECT_EQ(h->order(), 0);
  EXPECT_EQ(table::workAreas().area(work)->recNo(), 2u);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "yy.mm.dd");
  EXPECT_EQ(std::string(rt::rtrim(markOf("E"))), "");
}

TEST_F(LettersNoticeTest, APrinterThatStaysOffEndsEveryLetterBeforeAnythingIsPrintedOrMarked) {
  bill("A", date(2019, 3, 1), 1000);
  file("FIZFELSZ.TXT", "x\r\n");
  file("SZEGYENL.TXT", "x\r\n");
  rt::publics::set("SMGrafic", Value(false));
  rt::registerFunction("ISPRINTER", [](rt::Args) { return Value(false); });
  answers = {{"Kapcsolja be", "K"}};
  workOf({"A"});
  for (const char* name : {"FIZFEL", "KAMATTER", "SZEGYENL"}) {
    SCOPED_TRACE(name);
    asked.clear();
    if (std::string(name) == "FIZFEL") notice("1");
    else letter(name);
    EXPECT_EQ(asked, (std::vector<std::string>{"Kapcsolja be a nyomtatót !"}));
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
    EXPECT_EQ(rt::currentTask().settings.dateFormat, "yy.mm.dd");
    EXPECT_EQ(table::workAreas().current(), head);
  }
  EXPECT_TRUE(templates.empty());
  EXPECT_EQ(std::string(rt::rtrim(markOf("A"))), "");
}

// A template that sets its own date format with two year digits: the letter ends with the
// caller's format and its century setting both back.
TEST_F(LettersNoticeTest, ATemplatesOwnDateFormatEndsWithItsLetter) {
  bill("A", date(2019, 3, 1), 1000);
  file("FIZFELA.TXT", "x\r\n");
  file("SZEGYENL.TXT", "x\r\n");
  workOf({"A"});
  int read = 0;
  rt::registerFunction("MEMKIIR", [&read](rt::Args) {
    ++read;
    reports::RDF(Value("mm/dd/yy"));
    return Value();
  });
  for (const char* name : {"FIZFEL", "KAMATTER", "SZEGYENL"}) {
    SCOPED_TRACE(name);
    read = 0;
    rt::currentTask().settings.century = true;
    pdfTo("level.pdf");
    if (std::string(name) == "FIZFEL") notice("1");
    else letter(name);
    EXPECT_GT(read, 0) << "no template was read";
    EXPECT_EQ(rt::currentTask().settings.dateFormat, "yy.mm.dd");
    EXPECT_TRUE(rt::currentTask().settings.century);
  }
}

TEST_F(LettersNoticeTest, TheExpectedInterestIsAskedOnceARunAndPrintedUnderTheTotal) {
  int askedInterest = 0;
  rt::registerFunction("KKAMATIS", [&](rt::Args) { return ++askedInterest, Value(true); });
  rt::registerFunction("KKAMAT", [](rt::Args a) {
    return Value::number(a[3].logicalOr(false) && a[2].logicalOr(false) ? 12.5 : -1, 2);
  });
  bill("A", date(2019, 3, 1), 1000);
  bill("B", date(2019, 3, 1), 1000);
  pdfTo("run.pdf");
  workOf({"A"});
  notice("1");
  workOf({"B"});
  notice("1");
  EXPECT_EQ(askedInterest, 1);
  EXPECT_EQ(outputBoxes, 2) << "the output box answers once, then returns";
  ASSERT_EQ(pdfs.size(), 2u);
  for (const auto& p : pdfs) {
    const GridText* line = p->find("Várható kés.kamat min.");
    ASSERT_TRUE(line);
    EXPECT_EQ(p->at(line->row, 55), "         12.50");
  }
  EXPECT_EQ(pdfFiles(), (std::vector<std::string>{"20190311F_5_Alfa_Kft.pdf", "run.pdf"}))
      << "the run's second letter goes into the folder chosen at the first";
}

}  // namespace
}  // namespace vab::testing
