// The cash book of a closing period: vouchers of the desk, day totals and balances, the average
// of the daily balances, the summary, the page header and the cash-check sheet.
#include <algorithm>

#include "cbook_fixture.h"
#include "other_workstation.h"
#include "platform/rt/settings_scope.h"

namespace vab::finance::closing::cash_book_test {

using rt::Value;
using namespace cbook_fixture;
using Row = std::vector<std::string>;

class CbookCashBook : public CbookTest {
 protected:
  // The index of the first text that reads `text` (trimmed) from `from` on; -1 when none does.
  int indexOf(const std::string& text, int from = 0) const {
    for (size_t i = static_cast<size_t>(from); i < pdf->texts.size(); ++i)
      if (rt::alltrim(pdf->texts[i].text) == text) return static_cast<int>(i);
    return -1;
  }
  const vab::testing::GridText* textAt(const std::string& text) const {
    const int i = indexOf(text);
    return i < 0 ? nullptr : &pdf->texts[static_cast<size_t>(i)];
  }
};

// Desk 1 over 1-5 January with vouchers on the 2nd and the 4th; desk 2's voucher between them.
TEST_F(CbookCashBook, DaysOfAPeriodTheirBalancesAndTheAverage) {
  desk(1, "Fő pénztár");
  desk(2, "Bolt");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Eladás", 1000}});
  voucher(2, "B", date(2025, 1, 2), 2, {{"1", "911", "Másik pénztár", 77}});
  voucher(3, "K", date(2025, 1, 4), 1, {{"2", "511", "Anyag", 236.72}, {"3", "466", "27% ÁFA", 63.78}});
  voucher(4, "B", date(2025, 1, 5), 2, {{"1", "911", "Másik pénztár", 5}});
  voucher(5, "B", date(2025, 1, 6), 1, {{"1", "911", "Utána", 9}});
  // The register's own turnover differs from the vouchers: the summary shows the register's.
  closing(date(2025, 1, 1), date(2025, 1, 5), 500, 1100, 300.5, 1);
  print(date(2025, 1, 1), date(2025, 1, 5), Value(1));

  EXPECT_EQ(questions, std::vector<std::string>{"A bizonylatok között legyen elválasztó vonal ?"});
  EXPECT_EQ(rowOf("2025.01.02"), (Row{"2025.01.02", "1", "1", "911", "Eladás", "1,000.00"}));
  EXPECT_EQ(rowOf("2025.01.02 összesen"), (Row{"2025.01.02 összesen", "1,000.00", "0.00"}));
  EXPECT_EQ(rowOf("2025.01.02 egyenleg"), (Row{"2025.01.02 egyenleg", "1,500.00"}));
  EXPECT_EQ(rowOf("2025.01.04"), (Row{"2025.01.04", "3", "2", "511", "Anyag", "236.72"}));
  // The VAT line's gross amount (with the item before it) in bold under the text.
  const auto* gross = textAt("300.50");
  ASSERT_NE(gross, nullptr);
  EXPECT_EQ(gross->col, 50);
  EXPECT_TRUE(gross->bold);
  EXPECT_EQ(pdf->at(gross->row, 39), "Bruttó");
  // The last day closes although only other desks' vouchers and one past the range follow.
  EXPECT_EQ(rowOf("2025.01.04 összesen"), (Row{"2025.01.04 összesen", "0.00", "300.50"}));
  EXPECT_EQ(rowOf("2025.01.04 egyenleg"), (Row{"2025.01.04 egyenleg", "1,199.50"}));
  EXPECT_TRUE(rowOf("2025.01.06").empty());
  EXPECT_FALSE(pdf->anywhere("Másik pénztár"));
  // (500 + 1,500 + 1,500 + 1,199.50 + 1,199.50) / 5 = 1,179.80, printed whole.
  EXPECT_EQ(rowOf("Napi egyenlegek átlaga :"), (Row{"Napi egyenlegek átlaga :", "1,180.00"}));
  EXPECT_EQ(rowOf("Kezdő pénzkészlet :"), (Row{"Kezdő pénzkészlet :", "500.00"}));
  EXPECT_EQ(rowOf("Forgalom összesen :"), (Row{"Forgalom összesen :", "799.50", "1,100.00", "300.50"}));
  EXPECT_EQ(rowOf("Záró  pénzkészlet :"), (Row{"Záró  pénzkészlet :", "1,299.50"}));
  // The sheet counts the desk's vouchers only; the end point asks.
  EXPECT_TRUE(pdf->anywhere("        1 db bevételi bizonylat"));
  EXPECT_TRUE(pdf->anywhere("        1 db kiadási  bizonylat"));
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_TRUE(previews[0].isNil());
}

// A currency desk: each voucher's forint value at its rate (exact to the fillér: 0.30 at 389.15
// is 116.75), the forint day totals and period totals, the average in forints at the last rate.
TEST_F(CbookCashBook, ACurrencyDeskPrintsForintValues) {
  desk(1, "Valuta", "EUR");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Be", 0.30}}, 389.15);
  voucher(2, "K", date(2025, 1, 4), 1, {{"2", "511", "Ki", 10}}, 390);
  closing(date(2025, 1, 1), date(2025, 1, 5), 100, 0.30, 10, 1);
  print(date(2025, 1, 1), date(2025, 1, 5), Value(1), Value(false));
  EXPECT_EQ(rowOf("2025.01.02"), (Row{"2025.01.02", "1", "1", "911", "Be", "0.30", "116.75", "389.15000"}));
  const auto* forint = textAt("116.75");
  ASSERT_NE(forint, nullptr);
  EXPECT_EQ(forint->col, 92);
  EXPECT_EQ(pdf->at(textAt("3,900.00")->row, 120), " 390.00000");
  EXPECT_EQ(textAt("3,900.00")->col, 106);
  EXPECT_EQ(rowOf("2025.01.02 összesen"), (Row{"2025.01.02 összesen", "0.30", "0.00", "116.75", "0.00"}));
  EXPECT_EQ(rowOf("2025.01.04 összesen"), (Row{"2025.01.04 összesen", "0.00", "10.00", "0.00", "3,900.00"}));
  // (100 + 100.30 + 100.30 + 90.30 + 90.30) / 5 = 96.24; x 390 = 37,533.60 (at column 30).
  EXPECT_EQ(rowOf("Napi egyenlegek átlaga :"),
            (Row{"Napi egyenlegek átlaga :", "96.00", "EUR", "390.00000", "37,534.00", "HUF"}));
  EXPECT_EQ(textAt("37,534.00")->col, 30);
  EXPECT_EQ(rowOf("Forgalom összesen :"), (Row{"Forgalom összesen :", "-9.70", "0.30", "10.00", "116.75", "3,900.00"}));
  // The closing rule of the voucher table, 128 columns wide, just above the average.
  const double average = textAt("Napi egyenlegek átlaga :")->row;
  EXPECT_TRUE(pdf->hasLine({average, 2, average, 130}));
}

// "HUF" is a forint desk: 90 columns, no forint columns.
TEST_F(CbookCashBook, AHufDeskPrintsAsAForintDesk) {
  desk(1, "Forint", "HUF");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Be", 30}}, 1);
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 30, 0, 1);
  print(date(2025, 1, 2), date(2025, 1, 2), Value(1), Value(false));
  EXPECT_EQ(rowOf("2025.01.02"), (Row{"2025.01.02", "1", "1", "911", "Be", "30.00"}));
  EXPECT_FALSE(pdf->anywhere("HUF"));
  for (const auto& l : pdf->lines) EXPECT_LE(l.col2, 92);
  EXPECT_TRUE(pdf->anywhere("Dátum : 2025.01.20   1.lap"));
  EXPECT_EQ(textAt("Dátum : 2025.01.20   1.lap")->col, 66);
}

// A day whose vouchers add up to nothing is still a day: its lines stand under its own date.
TEST_F(CbookCashBook, ADayOfAThousandAndMinusAThousandStandsUnderItsDate) {
  desk(1, "Fő pénztár");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Be", 1000}});
  voucher(2, "B", date(2025, 1, 2), 1, {{"1", "911", "Vissza", -1000}});
  voucher(3, "B", date(2025, 1, 3), 1, {{"1", "911", "Másnap", 500}});
  closing(date(2025, 1, 1), date(2025, 1, 3), 200, 500, 0, 1);
  print(date(2025, 1, 1), date(2025, 1, 3), Value(1));
  EXPECT_EQ(rowOf("2025.01.02 összesen"), (Row{"2025.01.02 összesen", "0.00", "0.00"}));
  EXPECT_EQ(rowOf("2025.01.02 egyenleg"), (Row{"2025.01.02 egyenleg", "200.00"}));
  EXPECT_EQ(rowOf("2025.01.03 összesen"), (Row{"2025.01.03 összesen", "500.00", "0.00"}));
  EXPECT_EQ(rowOf("2025.01.03 egyenleg"), (Row{"2025.01.03 egyenleg", "700.00"}));
  // (200 + 200 + 700) / 3
  EXPECT_EQ(rowOf("Napi egyenlegek átlaga :"), (Row{"Napi egyenlegek átlaga :", "367.00"}));
}

// Voucher numbers held as text: the range walks the text order from its first number.
TEST_F(CbookCashBook, TextVoucherNumbers) {
  table::workAreas().closeAll();
  makeTable("PTARFEJ", "ptarfej",
            {{"PTSZAM", 'C', 10, 0}, {"PTKIBE", 'C', 1, 0}, {"PTDATUM", 'D', 8, 0}, {"PTPENZTKOD", 'N', 2, 0},
             {"PTDSZORZ", 'N', 9, 5}},
            {"PTSZAM", "PTDATUM"});
  makeTable("PTARTET", "ptartet",
            {{"PTTSOR", 'C', 10, 0}, {"PTTTETEL", 'N', 2, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
             {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
            {"PTTSOR", "PTTSOR+Str(PTTTETEL,2)"});
  desk(10, "Tizedik");
  auto head = [&](const char* number, const char* text, double amount) {
    append(rt::publics::get("ptarfej"), {{Value(number), Value("B"), date(2025, 1, 2), Value(10)}});
    append(rt::publics::get("ptartet"), {{Value(number), Value(1), Value("1"), Value("911"), Value(text),
                                          Value::number(amount, 2)}});
  };
  head("   1X00001", "Első", 1);
  head("   1X00003", "Harmadik", 3);
  head("   1X00004", "Negyedik", 4);
  head("   1X00005", "Ötödik", 5);
  closing(Value(), Value(), 0, 7, 0, 10);
  print(Value("   1X00002"), Value("   1X00004"), Value(10), Value(false));
  EXPECT_FALSE(pdf->anywhere("Első"));
  EXPECT_TRUE(pdf->anywhere("Harmadik"));
  EXPECT_TRUE(pdf->anywhere("Negyedik"));
  EXPECT_FALSE(pdf->anywhere("Ötödik"));
  EXPECT_TRUE(pdf->anywhere("1X00002 -    1X00004"));
}

// A single day and a voucher-number range have no day lines and no average, only the summary;
// a number range starts at the first voucher at or after its first number.
TEST_F(CbookCashBook, OneDayAndNumberRangesPrintNoDayAccounts) {
  desk(1, "Fő pénztár");
  voucher(3, "B", date(2025, 1, 2), 1, {{"1", "911", "Három", 30}});
  voucher(4, "K", date(2025, 1, 3), 1, {{"1", "511", "Négy", 4}});
  voucher(5, "B", date(2025, 1, 3), 1, {{"1", "911", "Öt", 5}});
  struct Case {
    const char* what;
    Value from, to;
    std::vector<std::string> printed, absent;
    const char* period;
    double periodCol;
  } cases[] = {
      {"one day", date(2025, 1, 3), date(2025, 1, 3), {"Négy", "Öt"}, {"Három"}, "2025.01.03", 41},
      {"numbers 2 to 4", Value(2), Value(4), {"Három", "Négy"}, {"Öt"}, "2 -          4", 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    closing(c.from, c.to, 0, 0, 0, 1);
    print(c.from, c.to, Value(1), Value(false));
    for (const auto& t : c.printed) EXPECT_TRUE(pdf->anywhere(t)) << t;
    for (const auto& t : c.absent) EXPECT_FALSE(pdf->anywhere(t)) << t;
    EXPECT_FALSE(pdf->anywhere("összesen") && !pdf->anywhere("Forgalom összesen"));
    EXPECT_FALSE(pdf->anywhere(" egyenleg"));
    EXPECT_FALSE(pdf->anywhere("Napi egyenlegek átlaga"));
    EXPECT_FALSE(rowOf("Záró  pénzkészlet :").empty());
    const auto* period = textAt(c.period);
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->row, 4);
    EXPECT_EQ(period->col, std::string(c.what) == "one day" ? 41 : 35);
  }
}

// More items than the form's rows: every item prints and counts, so the voucher total is the
// voucher's; a VAT line as the first row is its own gross amount. The fourth argument decides
// the separator, asks nothing, prints graphically and leaves the sheet out.
TEST_F(CbookCashBook, EveryItemRowAndTheUnattendedCall) {
  rt::publics::set("SMGrafic", Value(false));
  desk(1, "Fő pénztár");
  std::vector<CbookItem> items;
  for (int i = 1; i <= cash::P_TET_DB() + 2; ++i) items.push_back({"1", "911", "Sor " + std::to_string(i), 10.0 * i});
  voucher(1, "B", date(2025, 1, 2), 1, items);
  voucher(2, "K", date(2025, 1, 2), 1, {{"3", "466", "27% ÁFA", 27}, {"2", "511", "Anyag", 100}});
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 550, 127, 1);
  for (bool separator : {false, true}) {
    SCOPED_TRACE(separator);
    questions.clear();
    previews.clear();
    print(date(2025, 1, 2), date(2025, 1, 2), Value(1), Value(separator));
    ASSERT_TRUE(pdf) << "printed graphically";
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].logicalOr(false), true);
    EXPECT_FALSE(pdf->anywhere("Pénztárellenőrzés"));
    for (int i = 1; i <= cash::P_TET_DB() + 2; ++i) EXPECT_TRUE(pdf->anywhere("Sor " + std::to_string(i))) << i;
    const auto* vat = textAt("27% ÁFA");
    ASSERT_NE(vat, nullptr);
    EXPECT_EQ(pdf->at(vat->row + 1, 39), "Bruttó");
    EXPECT_EQ(rt::alltrim(pdf->at(vat->row + 1, 50)), "27.00");
    // 10 + 20 + ... + 100 = 550: the voucher total under the separator, bold at the receipts.
    std::vector<const vab::testing::GridText*> totals = pdf->all("        550.00");
    std::erase_if(totals, [](const vab::testing::GridText* t) { return !t->bold; });  // the summary's
    EXPECT_EQ(totals.size(), separator ? 1u : 0u);
    if (separator) {
      EXPECT_TRUE(totals[0]->bold);
      EXPECT_EQ(totals[0]->col, 64);
      EXPECT_TRUE(pdf->hasLine({totals[0]->row + 1, 13, totals[0]->row + 1, 64}));
      const auto* expense = pdf->find("        127.00");
      ASSERT_NE(expense, nullptr);
      EXPECT_EQ(expense->col, 78);
    }
    pdf.reset();
  }
  EXPECT_FALSE(rt::publics::get("SMGrafic").logicalOr(true));
}

// A voucher that does not fit the page moves whole, its gross line with it.
TEST_F(CbookCashBook, AVoucherMovesWholeToTheNextPage) {
  desk(1, "Fő pénztár");
  pdfRows = 14;
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Első", 1}});
  voucher(2, "K", date(2025, 1, 2), 1, {{"2", "511", "Anyag", 100}, {"3", "466", "27% ÁFA", 27}, {"4", "511", "Szállítás", 5}});
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 1, 132, 1);
  print(date(2025, 1, 2), date(2025, 1, 2), Value(1), Value(false));
  const int page2 = indexOf("Dátum : 2025.01.20   2.lap");
  ASSERT_GT(page2, 0);
  const int first = indexOf("Első"), anyag = indexOf("Anyag"), brutto = indexOf("Bruttó"), last = indexOf("Szállítás");
  EXPECT_LT(first, page2);
  EXPECT_GT(anyag, page2);
  EXPECT_GT(brutto, anyag);
  EXPECT_GT(last, brutto);
  // The new page has its column headings again.
  EXPECT_GT(indexOf("Bizonyl. Jog- Főkönyvi", page2), page2);
}

// The firm "DUV..." prints graphically whatever the setting says, and the setting stays; others
// go to the character printer.
TEST_F(CbookCashBook, DuvPrintsGraphicallyAndTheSettingStays) {
  desk(1, "Fő pénztár");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Első", 1}});
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 1, 0, 1);
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  for (const char* firm : {"DUV Kft", "Demo Kft"}) {
    SCOPED_TRACE(firm);
    rt::publics::set("FelhNev", Value(firm));
    pdf.reset();
    rt::publics::set("SMPdf", Value(true));  // graphic jobs go to the recording PDF
    const std::string bytes = printedBytes(date(2025, 1, 2), date(2025, 1, 2), Value(1));
    const bool duv = std::string(firm) == "DUV Kft";
    EXPECT_EQ(pdf != nullptr, duv);
    EXPECT_EQ(rt::cp852ToUtf8(bytes).find("Első") != std::string::npos, !duv);
    EXPECT_FALSE(rt::publics::get("SMGrafic").logicalOr(true));
  }
}

// The caller's register record, the voucher table's order and record, the date format and the
// deleted-record setting come back; a deleted voucher is not printed.
TEST_F(CbookCashBook, TheCallersStateComesBack) {
  desk(1, "Fő pénztár");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Élő", 1}});
  voucher(2, "B", date(2025, 1, 2), 1, {{"1", "911", "Törölt bizonylat", 2}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea& h = *table::workAreas().currentArea();
  h.goTo(2);
  ASSERT_TRUE(h.rlock());
  h.deleteRecord();
  h.commit();
  h.unlockAll();
  h.goTo(1);
  closing(date(2025, 1, 1), date(2025, 1, 2), 0, 1, 0, 1);
  closing(date(2025, 1, 3), date(2025, 1, 4), 1, 0, 0, 1);
  table::WorkArea& reg = *table::workAreas().currentArea();
  reg.goTo(1);
  rt::currentTask().settings.deleted = false;
  rt::DateFormatScope format("dd/mm/yy");
  print(date(2025, 1, 1), date(2025, 1, 2), Value(1), Value(false));
  EXPECT_EQ(table::workAreas().currentArea(), &reg);
  EXPECT_EQ(reg.recNo(), 1u);
  EXPECT_EQ(h.recNo(), 1u);
  EXPECT_EQ(h.order(), 1);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "dd/mm/yy");
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_TRUE(pdf->anywhere("Élő"));
  EXPECT_FALSE(pdf->anywhere("Törölt"));
  rt::currentTask().settings.deleted = true;
}

// With "PTZARNAP.TXT" the header date is asked (the closing-date prompt).
TEST_F(CbookCashBook, TheMarkerFileAsksTheHeaderDate) {
  desk(1, "Fő pénztár");
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 0, 0, 1);
  int asked = 0;
  rt::registerFunction("PTZARDATBEKER", [&asked](rt::Args) { return ++asked, date(2025, 2, 1); });
  print(date(2025, 1, 2), date(2025, 1, 2), Value(1), Value(false));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(pdf->anywhere("Dátum : 2025.01.20   1.lap"));
  std::ofstream(std::filesystem::path(root_) / "PTZARNAP.TXT") << "x";
  print(date(2025, 1, 2), date(2025, 1, 2), Value(1), Value(false));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(pdf->anywhere("Dátum : 2025.02.01   1.lap"));
}

// A character printer that is not ready: nothing printed, the settings as they were.
TEST_F(CbookCashBook, APrinterNotReadyPrintsNothing) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  rt::publics::set("SMPrinter", Value("LPT1"));
  rt::registerFunction("ISPRINTER", [](rt::Args) { return Value(false); });
  desk(1, "Fő pénztár");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Be", 1}});
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 1, 0, 1);
  answer = "K";
  rt::currentTask().settings.deleted = false;
  print(date(2025, 1, 2), date(2025, 1, 2), Value(1));
  EXPECT_EQ(questions.back(), "Kapcsolja be a nyomtatót !");
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_NE(rt::currentTask().settings.device, "PRINTER");
  EXPECT_EQ(pdf, nullptr);
  rt::currentTask().settings.deleted = true;
  rt::publics::set("SMPrinter", Value());
}

// The print reads without locks: another workstation holding the voucher and register files
// locked does not stop it, and a voucher another workstation appended after this one opened the
// tables is printed.
TEST_F(CbookCashBook, AnotherWorkstationsLocksAndAppends) {
  desk(1, "Fő pénztár");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Itteni", 1}});
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 3, 0, 1);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(1)));
  ASSERT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1)));
  table::WorkArea& reg = *table::workAreas().currentArea();
  reg.goTo(1);
  const std::filesystem::path dir(root_);
  const std::string data = root_;
  vab::testing::OtherWorkstation appender([data] {
    rt::setTaskDataDir(data);
    table::workAreas().closeAll();
    auto add = [](const char* desc, const std::vector<std::pair<const char*, Value>>& fields) {
      if (!DBSELECT(rt::publics::get(desc), Value(false), Value(1))) return false;
      table::WorkArea* w = table::workAreas().currentArea();
      if (!w->append()) return false;
      for (const auto& [name, v] : fields) w->fieldPut(name, v);
      w->commit();
      w->unlockAll();
      return true;
    };
    return add("ptarfej", {{"PTSZAM", Value(2)}, {"PTKIBE", Value("B")}, {"PTDATUM", Value(rt::Date::fromYmd(2025, 1, 2))},
                           {"PTPENZTKOD", Value(1)}}) &&
           add("ptartet", {{"PTTSOR", Value(2)}, {"PTTTETEL", Value(1)}, {"PTTSZOVEG", Value("Máshonnan")},
                           {"PTTOSSZEG", Value::number(2, 2)}});
  });
  ASSERT_TRUE(appender.took());
  appender.release();
  vab::testing::OtherWorkstation head(dir / "PTARFEJ.DBF", vab::testing::OtherWorkstation::Holds::File);
  vab::testing::OtherWorkstation book(dir / "PNAPLO.DBF", vab::testing::OtherWorkstation::Holds::File);
  ASSERT_TRUE(head.took());
  ASSERT_TRUE(book.took());
  print(date(2025, 1, 2), date(2025, 1, 2), Value(1), Value(false));
  EXPECT_TRUE(pdf->anywhere("Itteni"));
  EXPECT_TRUE(pdf->anywhere("Máshonnan"));
}

}  // namespace vab::finance::closing::cash_book_test
