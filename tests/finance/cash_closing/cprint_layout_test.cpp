// The body of a printed cash voucher on a character printer: totals in forint and in a foreign
// currency, the amount in words on its row or the next, cancelled vouchers, signatory lines, the
// narrow layout, the item lines with their job numbers and the projects they collect.
#include <gtest/gtest.h>

#include <cmath>

#include "finance/cash_closing/cprint_fixture.h"
#include "finance/cash_closing/job_tables.h"
#include "other_workstation.h"
#include "platform/rt/picture.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/utf8.h"
#include "sales/helpers/amount_width.h"
#include "util/words.h"

namespace vab::finance::closing::cprint_test {
namespace {

using CprintLayout = CprintTest;

TEST_F(CprintLayout, TotalsInForintAndInAForeignCurrency) {
  struct Case {
    const char* name;
    double amount;
    const char* currency;
    double rate;
    const char* amountText;  // the amount in figures before ", azaz "
    const char* total;       // the total caption and its column
    int totalCol;
    const char* rateLine;    // "" when no rate line
    const char* forint;      // the forint total after "Összesen (HUF) :"
  } cases[] = {
      {"forint", 12700, "", 0, "12.700,00 Ft", "Összesen :", 50, "", ""},
      {"forint code", 5, "HUF", 0, "5,00 Ft", "Összesen :", 50, "", ""},
      {"EUR with rate", 0.30, "EUR", 389.15, "0,30EUR", "Összesen (EUR) :", 44, "( 389.15000 EUR/HUF )", "        116.75"},
      {"EUR with rate, thousands", 1234.5, "EUR", 400, "1.234,50EUR", "Összesen (EUR) :", 44, "( 400.00000 EUR/HUF )",
       "    493,800.00"},
      {"EUR without rate", 100, "EUR", 0, "100,00EUR", "Összesen :", 50, "", ""},
  };
  double number = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CprintVoucherRow v = receipt(++number, c.amount);
    v.currency = c.currency;
    v.rate = c.rate;
    add(v);
    std::filesystem::remove(out_);
    print::PrinterDevice::setPrintFile(out_);
    const std::vector<CprintPage> pages = printText(number);
    ASSERT_GE(pages.size(), 1u);
    const CprintPage& p = pages[0];
    const int amountRow = p.rowOf(std::string(c.amountText) + ", azaz ");
    ASSERT_GE(amountRow, 0) << p.line(5);
    EXPECT_EQ(p.column(static_cast<size_t>(amountRow), c.amountText), 2);
    const int totalRow = p.rowOf(c.total);
    ASSERT_GT(totalRow, amountRow);
    EXPECT_EQ(p.column(static_cast<size_t>(totalRow), c.total), c.totalCol);
    // The amount ends in column 73, in Hungarian separators.
    const std::string inFigures = std::string(c.amountText).substr(0, std::string(c.amountText).find_first_of(" E"));
    EXPECT_EQ(p.column(static_cast<size_t>(totalRow), inFigures) + static_cast<int>(inFigures.size()), 74) << p.line(totalRow);
    if (*c.rateLine) {
      EXPECT_EQ(p.column(static_cast<size_t>(totalRow) + 1, c.rateLine), 2) << p.line(totalRow + 1);
      EXPECT_EQ(p.column(static_cast<size_t>(totalRow) + 1, std::string("Összesen (HUF) :") + c.forint), 44)
          << p.line(totalRow + 1);
    } else {
      EXPECT_EQ(p.rowOf("/HUF )"), -1);
      EXPECT_EQ(p.rowOf("Összesen (HUF)"), -1);
    }
    EXPECT_EQ(p.column(0, "Próba Kereskedelmi Kft."), 2);
    EXPECT_EQ(p.column(0, "Dátum : 2026.05.04"), 56);
    EXPECT_EQ(p.column(1, "1111 Budapest, Fő utca 1."), 2);
    EXPECT_GE(p.column(1, "Adószám : "), 51);
    EXPECT_EQ(p.column(2, std::to_string(static_cast<int>(number)) + " számú bevételi pénztárbizonylat"), 19);
  }
}

TEST_F(CprintLayout, TheAmountInWordsWrapsPastColumnEighty) {
  // Receipts whose words, started one column after ", azaz ", would end with 4 to spare at
  // column 79 to 82: up to 80 they stay on the amount's row, from 81 they start the next row.
  int found80 = 0, found81 = 0;
  double number = 200;
  for (double amount = 1000; amount < 2000000 && (found80 < 1 || found81 < 1); amount += 3701.13) {
    const std::string words = BETUVEL(amount, Value(""));
    // Only amounts near the edge are printed.
    const std::string figures(rt::ltrim(sales::SZAMLENELL(Value(rt::transform(Value::number(amount, 2), "999,999,999.99")),
                                                          Value(14), Value(), Value(true))));
    const int guess = 2 + static_cast<int>(rt::utf8Length(figures)) + 3 + 7 + 1 + 4 + static_cast<int>(rt::utf8Length(words));
    if (guess < 79 || guess > 82) continue;
    CprintVoucherRow v = receipt(++number, std::round(amount * 100) / 100);
    add(v);
    std::filesystem::remove(out_);
    print::PrinterDevice::setPrintFile(out_);
    const CprintPage p = printText(number)[0];
    const int row = p.rowOf(", azaz ");
    ASSERT_GE(row, 0);
    const int start = p.column(static_cast<size_t>(row), ", azaz ") + 7 + 1;
    const int reach = start + 4 + static_cast<int>(rt::utf8Length(words));
    if (reach != 80 && reach != 81) continue;
    (reach == 80 ? found80 : found81)++;
    SCOPED_TRACE(std::to_string(amount) + " reaches " + std::to_string(reach));
    if (reach == 80) {
      EXPECT_EQ(p.column(static_cast<size_t>(row), words), start);
    } else {
      EXPECT_EQ(p.column(static_cast<size_t>(row) + 1, words), 2);
      EXPECT_EQ(p.column(static_cast<size_t>(row), words), -1);
    }
    EXPECT_EQ(p.column(static_cast<size_t>(p.rowOf(words)) + 1,
                       "átvételét igazoljuk. Az összeget bevételeztük az alábbiak szerint:"),
              2);
  }
  EXPECT_GE(found80, 1);
  EXPECT_GE(found81, 1);
}

TEST_F(CprintLayout, ExpenseTextsAndTheCancelledVoucherWithItsDeletedItems) {
  CprintVoucherRow live;
  live.number = 301;
  live.kind = "K";
  live.amount = 300;
  live.partner = "Szállító Kft.";
  live.items = {cprintItem("521", "Posta", 100), cprintItem("522", "Törölt tétel", 50, "", "", true), cprintItem("523", "Irodaszer", 200)};
  add(live);
  CprintVoucherRow cancelled = live;
  cancelled.number = 302;
  cancelled.deleted = true;
  add(cancelled);

  const CprintPage p = printText(301)[0];
  const int r = p.rowOf("Pénztár fizessen az alábbiak szerint");
  ASSERT_GT(r, 2);
  EXPECT_EQ(p.line(static_cast<size_t>(r)), "  Pénztár fizessen az alábbiak szerint Szállító Kft.-nak");
  EXPECT_EQ(p.rowOf("STORNIROZOTT"), -1);
  EXPECT_EQ(p.rowOf("Törölt tétel"), -1);
  EXPECT_EQ(p.column(2, "301 számú kiadási pénztárbizonylat"), 19);
  const int posta = p.rowOf("Posta");
  ASSERT_GT(posta, r);
  EXPECT_EQ(p.line(static_cast<size_t>(posta)), "  521      Posta" + std::string(30, ' ') + std::string(14, ' ') + "        100,00");
  EXPECT_EQ(p.rowOf("Irodaszer"), posta + 1);
  EXPECT_GE(p.rowOf("-ot"), 0);
  EXPECT_GE(p.rowOf("Az összeg átvevőjének aláírása: ____________"), 0);

  // The cancelled voucher, shown by a list that shows deleted records.
  rt::ShowDeletedScope show(true);
  std::filesystem::remove(out_);
  print::PrinterDevice::setPrintFile(out_);
  const CprintPage q = printText(302)[0];
  EXPECT_EQ(q.column(0, "STORNIROZOTT"), 33);
  EXPECT_EQ(q.rowOf("Irodaszer") - q.rowOf("Posta"), 2);
  EXPECT_EQ(q.rowOf("Törölt tétel"), q.rowOf("Posta") + 1);
}

TEST_F(CprintLayout, SignatoriesShareLinesAsTheyFit) {
  struct Case {
    std::vector<int> people;
    std::vector<std::string> lines;
  } cases[] = {
      {{1, 2, 3, 4}, {"Kiállító   : Dolgozó 1" + std::string(26, ' ') + "Ellenőr    : Dolgozó 2",
                      "Utalványozó: Dolgozó 3" + std::string(26, ' ') + "Pénztáros  : Dolgozó 4"}},
      {{1, 0, 3, 4}, {"Kiállító   : Dolgozó 1" + std::string(26, ' ') + "Utalványozó: Dolgozó 3", "Pénztáros  : Dolgozó 4"}},
      {{1, 0, 0, 4}, {"Kiállító   : Dolgozó 1" + std::string(26, ' ') + "Pénztáros  : Dolgozó 4"}},
      {{0, 0, 0, 4}, {"Pénztáros  : Dolgozó 4"}},
  };
  double number = 400;
  for (const Case& c : cases) {
    CprintVoucherRow v = receipt(++number, 10);
    v.people = c.people;
    add(v);
    std::filesystem::remove(out_);
    print::PrinterDevice::setPrintFile(out_);
    const CprintPage p = printText(number)[0];
    const int first = p.rowOf(c.lines[0]);
    ASSERT_GT(first, 0) << c.lines[0];
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(p.line(static_cast<size_t>(first) + i), "     " + c.lines[i]);
    // An empty line stands for the missing attachments; the signature lines follow two rows on.
    EXPECT_EQ(p.line(static_cast<size_t>(first) - 1), "");
    const size_t sign = static_cast<size_t>(first) + c.lines.size() + 1;
    EXPECT_EQ(p.line(sign), "  Az összeg befizetőjének aláírása: ____________" + std::string(3, ' ') + "Pénztáros: ____________");
  }
}

TEST_F(CprintLayout, AttachmentsTakeTheEmptyLine) {
  CprintVoucherRow v = receipt(501, 10);
  v.attachments = 3;
  v.people = {1, 0, 0, 0};
  add(v);
  const CprintPage p = printText(501)[0];
  const int r = p.rowOf("Mellékletek:   3 db");
  ASSERT_GT(r, 0);
  EXPECT_EQ(p.column(static_cast<size_t>(r), "Mellékletek"), 5);
  EXPECT_EQ(p.rowOf("Kiállító   : Dolgozó 1"), r + 1);
  EXPECT_EQ(p.rowOf("Összesen :"), r - 1);
}

TEST_F(CprintLayout, TheNarrowLayout) {
  marker("KESKENYP.TXT", "");
  CprintVoucherRow small;
  small.number = 601;
  small.kind = "K";
  small.amount = 12;
  small.partner = "Futár";
  small.items = {cprintItem("529", "Díj", 12)};
  small.people = {1, 0, 0, 4};
  add(small);
  CprintVoucherRow large = small;
  large.number = 602;
  large.amount = 777777.77;
  large.items = {cprintItem("529", "Díj", 777777.77)};
  add(large);
  const std::string shortWords = BETUVEL(12, Value("")) + "-ot";
  const std::string longWords = BETUVEL(777777.77, Value("")) + "-ot";
  ASSERT_LT(rt::utf8Length(shortWords), 50u);
  ASSERT_GE(rt::utf8Length(longWords), 50u);

  std::vector<CprintPage> pages = printText(601);
  ASSERT_EQ(pages.size(), 1u);  // no eject
  CprintPage p = pages[0];
  EXPECT_EQ(p.line(2), "Próba Kereskedelmi Kft.");
  EXPECT_EQ(p.line(3), "Dátum : 2026.05.04");
  EXPECT_EQ(p.line(4), "601 sz.kiadási pénztárbizonylat");
  EXPECT_EQ(p.line(6), "Pénztár fizessen az alábbiak szerint");
  EXPECT_EQ(p.line(7), "Futár-nak");
  EXPECT_EQ(p.line(8), "12.00 Ft, azaz " + std::string(rt::rtrim(shortWords)));
  EXPECT_EQ(p.line(10), "Szöveg" + std::string(26, ' ') + "Összeg");
  EXPECT_EQ(p.line(11), std::string(39, '-'));
  EXPECT_EQ(p.line(12), "Díj" + std::string(22, ' ') + "         12.00");
  EXPECT_EQ(p.line(14), std::string(15, ' ') + "Összesen :         12.00");
  EXPECT_EQ(p.line(16), "Kiállító   : Dolgozó 1");
  EXPECT_EQ(p.line(17), "Pénztáros  : Dolgozó 4");
  EXPECT_EQ(p.line(19), "átvevőjének aláírása: ____________");
  EXPECT_EQ(p.line(20), "Pénztáros: ____________");
  EXPECT_EQ(p.rowOf("Adószám"), -1);

  std::filesystem::remove(out_);
  print::PrinterDevice::setPrintFile(out_);
  p = printText(602)[0];
  EXPECT_EQ(p.line(8), "777,777.77 Ft, azaz");
  EXPECT_EQ(p.line(9), std::string(rt::rtrim(longWords)));
}

TEST_F(CprintLayout, ItemLinesWithJobNumbersAndProjectsLeaveTheWorkAreaAsItWas) {
  CprintVoucherRow v = receipt(710, 30);
  v.items = {cprintItem("381", "Egy", 10, "M1", "J1"), cprintItem("381", "Kettő", 10, "", "J2"), cprintItem("381", "Három", 10, "M3", "J1")};
  add(v);
  // The job table and the project table memvar of an installation that keeps them.
  const Value tema = makeTable("TEMA", "tema", {{"TEKOD", 'C', 10, 0}, {"TENEV", 'C', 30, 0}, {"TEPROJ", 'C', 10, 0}}, {"TEKOD"},
                               {{Value("J1"), Value("Első munka"), Value("P1  ")}, {Value("J2"), Value("Második"), Value("P2")}});
  rt::publics::set("rprojekt", Value(true));
  makeTable("FOKSZM", "fokszm", {{"FSZAM", 'C', 9, 0}}, {"FSZAM"});

  struct Case {
    bool jobFile;
    int jobLines;
  } cases[] = {{false, 0}, {true, 2}};
  for (const Case& c : cases) {
    if (c.jobFile) marker("PBMSZPR.TXT", "");
    // The caller stands in the header table on another record and order.
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(2)));
    table::WorkArea* h = table::workAreas().currentArea();
    h->goTop();
    const int area = h->number();
    const uint32_t rec = h->recNo();
    std::string suffix = "_P0";
    std::filesystem::remove(out_);
    print::PrinterDevice::setPrintFile(out_);
    rt::currentTask().settings.device = "PRINTER";
    TETNYOMT(Value(710), "999,999,999.99", false, suffix);
    rt::currentTask().settings.device = "SCREEN";
    EXPECT_EQ(suffix, "_P0_P1_P2");
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(h->recNo(), rec);
    EXPECT_EQ(h->order(), 2);
    const CprintPage p = received()[0];
    EXPECT_EQ(p.count("Munkaszám : "), c.jobLines);
    if (c.jobLines) {
      EXPECT_EQ(p.rowOf("Munkaszám : M1"), p.rowOf("Egy") + 1);
      EXPECT_EQ(p.column(static_cast<size_t>(p.rowOf("Munkaszám : M3")), "Munkaszám"), 2);
    }
    table::workAreas().close(area);
  }
  (void)tema;
}

TEST_F(CprintLayout, JobTablesAreReadOnlyWhereTheInstallationKeepsThem) {
  EXPECT_TRUE(jobTable().isNil());
  EXPECT_FALSE(projectTableExists());
  EXPECT_EQ(jobProject(Value("J1")), "");
  rt::publics::set("tema", Value("no descriptor"));
  EXPECT_TRUE(jobTable().isNil());
  makeTable("TEMA", "tema", {{"TEKOD", 'C', 10, 0}, {"TENEV", 'C', 30, 0}, {"TEPROJ", 'C', 10, 0}}, {"TEKOD"},
            {{Value("J1"), Value("Első munka"), Value("  P1  ")}});
  EXPECT_EQ(jobProject(Value("J1")), "P1");
  EXPECT_EQ(jobProject(Value("J9")), "");
  EXPECT_EQ(jobProject(Value("")), "");
  rt::publics::set("rprojekt", Value());
  EXPECT_TRUE(projectTableExists());
}


TEST_F(CprintLayout, TheRazunTitleAndTheCallersStateComeBack) {
  rt::publics::set("FelhNev", Value("Razun Kft."));
  add(receipt(801, 10));
  CprintVoucherRow out = receipt(802, 10);
  out.kind = "K";
  add(out);
  // The caller stands in the item table, on its last record, with a date format of its own.
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
  table::WorkArea* items = table::workAreas().currentArea();
  items->goBottom();
  const uint32_t rec = items->recNo();
  rt::currentTask().settings.dateFormat = "mm/dd/yyyy";
  CprintPage p = printText(801)[0];
  EXPECT_EQ(p.column(2, "BE801 számú bevételi pénztárbizonylat"), 19);
  EXPECT_EQ(p.column(0, "Dátum : 2026.05.04"), 56);
  EXPECT_EQ(table::workAreas().currentArea(), items);
  EXPECT_EQ(items->recNo(), rec);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "mm/dd/yyyy");
  std::filesystem::remove(out_);
  print::PrinterDevice::setPrintFile(out_);
  p = printText(802)[0];
  EXPECT_EQ(p.column(2, "KI802 számú kiadási pénztárbizonylat"), 19);
}


TEST_F(CprintLayout, PrintsWhileAnotherWorkstationHoldsTheVoucherTables) {
  add(receipt(811, 10));
  // The other workstation edits the voucher: it holds the header table and the item table locked.
  vab::testing::OtherWorkstation headers(std::filesystem::path(root_) / "PTARFEJ.DBF", vab::testing::OtherWorkstation::Holds::File);
  vab::testing::OtherWorkstation items(std::filesystem::path(root_) / "PTARTET.DBF", vab::testing::OtherWorkstation::Holds::File);
  ASSERT_TRUE(headers.took());
  ASSERT_TRUE(items.took());
  const CprintPage p = printText(811)[0];
  EXPECT_EQ(p.column(2, "811 számú bevételi pénztárbizonylat"), 19);
  EXPECT_GE(p.rowOf("Bevétel"), 0);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace vab::finance::closing::cprint_test
