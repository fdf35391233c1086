// The movement voucher of an invoice: its goods lines, the price chosen for them, the totals with
// VAT per rate, the header of the first and of a later page, prices switched off, and a wrong
// invoice number.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rt/strings.h"
#include "stock/movement_prints/invoice_voucher.h"
#include "stock/movement_prints/print_fixture.h"

namespace vab::testing {
namespace {

class InvoiceVoucher : public MovementPrintTest {
 protected:
  void SetUp() override {
    MovementPrintTest::SetUp();
    siteFields({{"TPCEGNEV", Value("Eladó Kft.")}, {"TPCIM", Value("Szeged, Fő u. 2.")}, {"TPPOSTCIM", Value("6701 Szeged, Pf. 9.")},
                {"TPTELEFON", Value("62/123-456")}});
    seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft.")}, {"PCIM", Value("Fő u. 1.|6720 Szeged|Csongrád")}}});
    seed("mozgas", {{{"MOZGKOD", Value(11)}, {"MOZGNEV", Value("Eladás")}, {"MOZGJELL", Value("-")}}});
    seed("agtor", {{{"ASZAM", Value("V-400")}, {"ANEV", Value("Szolgáltatás")}, {"AKESZLKEZ", Value("N")}},
                   {{"ASZAM", Value("V-500")}, {"ANEV", Value("Üres")}}});
    article("V-100", "27", 120, "db", "7318", "", 5999000000017);
    article("V-200", "27", 150, "db", "7318", "7318 15", 0);
    article("V-300", "5", 90, "kg", "4901", "", 0);
    seed("szlafej", {{{"SZAMLSZAM", Value("24000001")}, {"SZALLDAT", Value(rt::Date::fromYmd(2024, 5, 16))}, {"VEVOKOD", Value(7)}},
                     {{"SZAMLSZAM", Value("24000002")}, {"SZALLDAT", Value(rt::Date::fromYmd(2024, 5, 16))}, {"VEVOKOD", Value(7)}}});
    line("24000001", 1, "V-100", 1, 100);
    line("24000001", 2, "V-200", 2, 100);
    line("24000001", 3, "V-300", 1, 100);
    line("24000001", 4, "V-400", 1, 500);  // not goods
    line("24000001", 5, "V-500", 0, 500);  // no quantity
    line("24000002", 1, "V-100", 9, 100);  // the next invoice
    rt::registerFunction("ARSZOVEG", [this](rt::Args a) {
      words.push_back(a[1].stringOr(""));
      return Value();
    });
  }
  static void article(const char* no, const char* vat, double price1, const char* unit, const char* itj, const char* tariff,
                      double barcode) {
    seed("agtor", {{{"ASZAM", Value(no)}, {"ANEV", Value(std::string("Áru ") + no)}, {"AAFA", Value(vat)}, {"AAR1", Value(price1, 2)},
                    {"AMEE", Value(unit)}, {"AITJ", Value(itj)}, {"AVAMTARIFA", Value(tariff)}, {"AVONALKOD", Value::number(barcode)}}});
  }
  static void line(const char* no, int item, const char* article, double qty, double price) {
    seed("szlatet", {{{"SZAMLSZM", Value(no)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty)},
                      {"ELEGYSAR", Value(price, 2)}}});
  }
  // Prints the voucher of an invoice from its header record, answering the price question.
  void print(const char* number, const char* answer) {
    const Value szlafej = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(szlafej, Value(false), Value(1)));
    table::workAreas().currentArea()->seek(Value(rt::padr(number, 10)), false);
    caller = table::workAreas().current();
    answers = {answer};
    boxes.clear();
    words.clear();
    pdf.reset();
    stock::FNYOMSZ(Value(number));
  }
  // The texts of the item rows B (article number at column 7): article|tariff|item|VAT|unit|qty|price|value.
  std::vector<std::string> items() const {
    std::vector<std::string> out;
    for (const auto& t : pdf->texts) {
      if (t.col != 7 || t.text.empty() || t.row < 14 || pdf->at(t.row, 50).empty()) continue;
      std::string row = t.text;
      for (const auto& u : pdf->texts)
        if (std::abs(u.row - t.row) < 0.01 && u.col > 7) row += "|" + std::string(rt::alltrim(u.text));
      out.push_back(row);
    }
    return out;
  }
  std::vector<std::string> words;
  int caller = 0;
};

TEST_F(InvoiceVoucher, NetPricesTotalledWithVatPerRate) {
  print("24000001", "E");
  ASSERT_TRUE(pdf);
  EXPECT_EQ(items(), (std::vector<std::string>{"V-100|7318|1|27|db|1.00|100.00|100.00",
                                               "V-200|7318 15|2|27|db|2.00|100.00|200.00",
                                               "V-300|4901|3|5|kg|1.00|100.00|100.00"}));
  const PrintedText net = pdf->find("Netto érték  :");
  ASSERT_NE(net.row, -1);
  EXPECT_EQ(net.col, 54);
  EXPECT_EQ(rt::alltrim(pdf->at(net.row, 71)), "400.00");
  const PrintedText gross = pdf->find("Brutto érték :");
  EXPECT_EQ(gross.row, net.row + 1);
  EXPECT_EQ(rt::alltrim(pdf->at(gross.row, 71)), "486.00") << "81 + 5 of VAT on the per-rate totals";
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].rfind("Négyszáznyolcvanhat", 0), 0u) << words[0];
  EXPECT_EQ(pdf->find("Azaz").col, 7);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(table::workAreas().current(), caller);
}

TEST_F(InvoiceVoucher, ThePriceChoiceWithAndWithoutAnArticlePriceField) {
  struct Case {
    const char* kiaru;
    const char* answer;
    std::vector<std::string> prices;  // price|value of each line
    const char* net;
    const char* gross;
  } cases[] = {
      {nullptr, "E", {"100.00|100.00", "100.00|200.00", "100.00|100.00"}, "400.00", "486.00"},
      {"7", "N", {"120.00|120.00", "150.00|300.00", "90.00|90.00"}, "510.00", "628.00"},  // 113.4 and 4.5 of VAT
      {"7", "E", {"100.00|100.00", "100.00|200.00", "100.00|100.00"}, "400.00", "486.00"},
      {"7", "B", {"152.00|152.00", "191.00|382.00", "95.00|95.00"}, nullptr, "629.00"},
      // Gross without a price field: the line's own net price with its VAT.
      {nullptr, "B", {"127.00|127.00", "127.00|254.00", "105.00|105.00"}, nullptr, "486.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kiaru ? c.kiaru : "-") + c.answer);
    std::filesystem::remove(data_ / "KIARU.TXT");
    if (c.kiaru) file("KIARU.TXT", c.kiaru);
    print("24000001", c.answer);
    ASSERT_TRUE(pdf);
    std::vector<std::string> prices;
    for (const std::string& r : items()) prices.push_back(r.substr(r.rfind('|', r.rfind('|') - 1) + 1));
    EXPECT_EQ(prices, c.prices);
    const PrintedText net = pdf->find("Netto érték");
    if (c.net) {
      EXPECT_EQ(rt::alltrim(pdf->at(net.row, 71)), c.net);
    } else {
      EXPECT_EQ(net.row, -1);
    }
    EXPECT_EQ(rt::alltrim(pdf->at(pdf->find("Brutto érték").row, 71)), c.gross);
  }
}

TEST_F(InvoiceVoucher, TheHeaderNamesTheInvoiceTheSiteAndTheReceiver) {
  print("24000001", "E");
  ASSERT_TRUE(pdf);
  // K_ROW 3 and K_POS 4: every column four further.
  EXPECT_NE(pdf->at(3, 36).find("Árumozgás bizonylat"), std::string::npos);
  EXPECT_EQ(pdf->at(4, 11), "Eladó Kft.");
  EXPECT_NE(pdf->at(4, 64).find("Biz.szám: S24000001"), std::string::npos);
  EXPECT_EQ(pdf->at(6, 11), "Szeged, Fő u. 2.");
  EXPECT_EQ(pdf->at(6, 51), "Átvevő:");
  EXPECT_EQ(pdf->at(7, 11), "6701 Szeged, Pf. 9.");
  EXPECT_EQ(pdf->at(7, 56), "Vevő Kft.");
  EXPECT_EQ(pdf->at(8, 56), "6720 Szeged Fő u. 1.");
  EXPECT_EQ(pdf->at(9, 11), "Telefon:62/123-456");
  EXPECT_EQ(pdf->at(9, 56), "Csongrád");
  EXPECT_EQ(pdf->at(11, 4), "Mozgás típusa     Bizonylat kelte   Átadó                Átvevő");
  EXPECT_NE(pdf->at(12, 4).find("Eladás"), std::string::npos);
  EXPECT_EQ(pdf->at(12, 24), "2024.05.16");
  EXPECT_EQ(pdf->at(12, 60), "Vevő Kft.");
  EXPECT_EQ(pdf->find(".lap").row, -1);
}

TEST_F(InvoiceVoucher, ALaterPageIsNumberedWithoutTheAddressBlock) {
  for (int i = 6; i <= 30; ++i) line("24000001", i, "V-100", 1, 10);
  rowsPerPage = 40;
  print("24000001", "E");
  ASSERT_TRUE(pdf);
  ASSERT_GE(pdf->page, 1);
  EXPECT_EQ(pdf->at(3, 76, 1), "  2.lap");
  EXPECT_NE(pdf->at(4, 64, 1).find("Biz.szám: S24000001"), std::string::npos);
  EXPECT_EQ(pdf->at(6, 51, 1), "") << "no address block after the first page";
  EXPECT_EQ(rt::alltrim(pdf->at(pdf->find("Netto érték").row, 71)), "650.00");
}

TEST_F(InvoiceVoucher, PricesSwitchedOffShowTheBarcodeAndNoTotals) {
  file("FNINCSAR.TXT", "");
  print("24000001", "N");
  ASSERT_TRUE(pdf);
  const auto rows = items();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "V-100|7318|1|27|db|1.00|5999000000017");
  EXPECT_EQ(rows[1], "V-200|7318 15|2|27|db|2.00");
  EXPECT_EQ(pdf->find("Brutto").row, -1);
  EXPECT_NE(pdf->find("    Vonalkód").row, -1);
  EXPECT_TRUE(words.empty());
}

TEST_F(InvoiceVoucher, AWrongNumberStartsNoJobAndACreditPrintsNoTotals) {
  print("24000009", "E");
  EXPECT_EQ(boxes, std::vector<std::string>{"Hibás bizonylatszám !"});
  EXPECT_EQ(jobs, 0);
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(table::workAreas().current(), caller);
  seed("szlafej", {{{"SZAMLSZAM", Value("24000003")}, {"VEVOKOD", Value(7)}}});
  line("24000003", 1, "V-100", -2, 100);
  print("24000003", "E");
  ASSERT_TRUE(pdf);
  EXPECT_EQ(items().size(), 1u);
  EXPECT_EQ(pdf->find("Brutto").row, -1);
  EXPECT_TRUE(words.empty());
}

}  // namespace
}  // namespace vab::testing
