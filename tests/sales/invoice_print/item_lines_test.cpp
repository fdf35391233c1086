// The layout-1 item lines: corrective pairs and their difference rows, the VAT code of a foreign
// payer, the line VAT, the four line-VAT modes, note rows, the per-rate sums; the amount in words.
#include <fstream>
#include <iterator>
#include <optional>

#include "invoice_print_fixture.h"
#include "platform/rt/utf8.h"
#include "platform/table/dbf.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/item_lines.h"
#include "sales/lines/article_fields.h"

namespace vab::testing {
namespace {

using sales::PrintJob;

std::string mid(const std::string& s, size_t start, size_t count = SIZE_MAX) { return std::string(rt::utf8Mid(s, start, count)); }

class ItemLinesTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    // The real item line, in the line-VAT mode the case asks for.
    stand(sales::kLineStage, [this](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[1]);
      if (!job) return Value();
      job->nTetAfa = mode;
      sales::printItemLine(*job);
      return Value();
    });
    stand(sales::kTotalsStage, [this](rt::Args a) {
      if (PrintJob* job = sales::printJobOf(a[1])) {
        kulcs = job->aAfaKulcs;
        netto = job->aAfaNetto;
        ado = job->aAfaAdo;
        ossz = job->Ossz;
        menny = job->nOsszMenny;
        suly = job->nOsszSuly;
      }
      return Value();
    });
    textOutput();
  }

  // Prints invoice `number` and gives its rows as the page shows them, bold codes taken out.
  std::vector<std::string> print(const char* number) {
    standOn(number);
    Value vat, lang;
    sales::SZNYOM(Value(false), vat, lang);
    print::PrinterDevice::close();
    return rowsOf(dir_ / "out.prn");
  }
  std::vector<std::string> rowsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text = table::cp852ToUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    for (int code : {5, 6})
      if (const std::string c = PR_V(code); !c.empty()) text = rt::strtran(text, c, "");
    // As the printer puts it on paper: a carriage return goes back to the row's start, and what
    // follows prints over it (a blank leaves the character under it).
    std::vector<std::string> rows;
    std::u32string cur;
    size_t at = 0;
    auto done = [&] {
      std::string r;
      for (char32_t c : cur) rt::utf8Append(r, c);
      rows.push_back(std::move(r));
      cur.clear();
      at = 0;
    };
    for (size_t i = 0; i < text.size();) {
      const char ch = text[i];
      if (ch == '\n') {
        done();
        ++i;
        continue;
      }
      if (ch == '\r' || ch == '\f') {
        at = ch == '\r' ? 0 : at;
        ++i;
        continue;
      }
      const char32_t c = rt::utf8Decode(text, i);
      if (at >= cur.size()) cur.resize(at + 1, U' ');
      if (c != U' ') cur[at] = c;
      ++at;
    }
    done();
    return rows;
  }
  // The row holding `what` (the first from row `from`), or -1.
  static int rowOf(const std::vector<std::string>& rows, const std::string& what, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < rows.size(); ++i)
      if (rows[i].find(what) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  // The column (0-based, in characters) where `what` starts on its row, or -1.
  static int colOf(const std::vector<std::string>& rows, const std::string& what) {
    const int r = rowOf(rows, what);
    if (r < 0) return -1;
    const std::string& s = rows[static_cast<size_t>(r)];
    return static_cast<int>(rt::utf8Length(std::string_view(s).substr(0, s.find(what))));
  }
  static std::vector<std::string> captions(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
      for (const char* c : {"Eredeti számla tétel", "Helyesbítő tétel", "Különbözet:"})
        if (r.find(c) != std::string::npos) out.push_back(c);
    return out;
  }
  void corrective() {
    stand("SPECSZLA", [](rt::Args) { return Value(1); });
  }
  void lineWith(const char* number, const char* article, double qty, double price, Fields more) {
    Fields f{{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(qty, 2)},
             {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value("27")}};
    for (auto& m : more) {
      bool replaced = false;
      for (auto& [n, v] : f)
        if (std::string(n) == m.first) v = m.second, replaced = true;
      if (!replaced) f.push_back(m);
    }
    add("szlatet", f);
  }

  int mode = 0;
  std::vector<std::string> kulcs;
  std::vector<double> netto, ado;
  double ossz = 0, menny = 0, suly = 0;
};

TEST_F(ItemLinesTest, CorrectivePairsPrintTheirCaptionsAndADifferenceAfterEachPair) {
  corrective();
  const char* E = "Eredeti számla tétel";
  const char* H = "Helyesbítő tétel";
  const char* K = "Különbözet:";
  struct Case {
    int lines;
    std::vector<std::string> want;
  } cases[] = {
      {1, {E}},
      {2, {E, H, K}},
      {3, {E, H, K, E, K}},
      {4, {E, H, K, E, H, K}},
  };
  for (const auto& c : cases) {
    const std::string number = "H" + std::to_string(c.lines);
    invoice(number.c_str());
    for (int i = 1; i <= c.lines; ++i) line(number.c_str(), "A27", i, 100);
    const auto rows = print(number.c_str());
    EXPECT_EQ(captions(rows), c.want) << c.lines;
  }
}

TEST_F(ItemLinesTest, TheDifferenceRowShowsThePairsSumsWithABlankRowOnlyBetweenPairs) {
  corrective();
  invoice("H3");
  line("H3", "A27", 1, 100);   // 100 + 27
  line("H3", "A27", -1, 100);  // the pair cancels
  line("H3", "A27", 3, 100);   // 300 + 81, alone in the last pair
  const auto rows = print("H3");
  const int first = rowOf(rows, "Különbözet:");
  ASSERT_GE(first, 0);
  const std::string& d1 = rows[static_cast<size_t>(first)];
  // Zero sums print as zero amounts: net ends at K_POS + 46 + 12, gross at K_POS + 75 + 13.
  EXPECT_EQ(mid(d1, 5 + 46, 12), "        0,00");
  EXPECT_EQ(mid(d1, 5 + 63, 12), "        0,00");
  EXPECT_EQ(mid(d1, 5 + 75, 13), "         0,00");
  EXPECT_TRUE(rt::alltrim(rows[static_cast<size_t>(first + 1)]).empty());
  EXPECT_NE(rows[static_cast<size_t>(first + 2)].find("Eredeti számla tétel"), std::string::npos);
  const int last = rowOf(rows, "Különbözet:", first + 1);
  ASSERT_GT(last, first);
  const std::string& d2 = rows[static_cast<size_t>(last)];
  EXPECT_EQ(rt::alltrim(mid(d2, 5 + 28, 9)), "3");
  EXPECT_EQ(rt::alltrim(mid(d2, 5 + 46, 12)), "300,00");
  EXPECT_EQ(rt::alltrim(mid(d2, 5 + 63, 12)), "81,00");
  EXPECT_EQ(rt::alltrim(mid(d2, 5 + 75, 13)), "381,00");
}

TEST_F(ItemLinesTest, TheLineVatModesPutTheirColumnsWhereTheLayoutSays) {
  invoice("M1");
  lineWith("M1", "A27", 2, 500, {});  // net 1000, VAT 270
  struct Case {
    int mode;
    std::vector<std::pair<std::string, int>> at;  // text and the column it starts at
    std::vector<std::string> absent;
  } cases[] = {
      {0, {{"ÁFA:27%", 5 + 32}, {"SZJ:", 5 + 2 + 1}}, {"270", " B"}},
      {1, {{"ÁFA:27%", 5 + 32}, {"E", 5 + 56}, {"Á", 5 + 56}}, {}},
      {2, {{" 27 ", 5 + 59}, {"270", 5 + 63 + 12 - 3}, {"1270,00", 5 + 75 + 13 - 7}, {"1000,00", 5 + 46 + 12 - 7}}, {"ÁFA:"}},
      {3, {{" 27 ", 5 + 59}, {"270", 5 + 63 + 12 - 3}}, {"ÁFA:"}},
  };
  for (const auto& c : cases) {
    mode = c.mode;
    const auto rows = print("M1");
    const int item = rowOf(rows, "A27");
    ASSERT_GE(item, 0) << c.mode;
    std::vector<std::string> lineRows(rows.begin() + item - 1, rows.end());
    for (const auto& [text, column] : c.at) {
      const std::string& t = text;
      if (t == "E" || t == "Á") {
        // The mode-1 texts: "E" unit price, net, " N" on the item row; "Á" VAT, gross, " B" below.
        const int r = rowOf(lineRows, t == "E" ? " N" : " B");
        ASSERT_GE(r, 0) << c.mode << t;
        const std::string& s = lineRows[static_cast<size_t>(r)];
        EXPECT_EQ(std::string(mid(s, static_cast<size_t>(column), 1)), t) << s;
        EXPECT_NE(s.find(t == "Á" ? "1270.00 B" : "1000.00 N"), std::string::npos) << s;
        continue;
      }
      EXPECT_EQ(colOf(lineRows, t), column) << c.mode << " " << t;
    }
    for (const auto& t : c.absent) EXPECT_EQ(rowOf(lineRows, t), -1) << c.mode << " " << t;
  }
}

TEST_F(ItemLinesTest, ADiscountShowsTheListPriceAndItsCaption) {
  invoice("D1");
  lineWith("D1", "A27", 1, 200, {{"ARENGEDM", Value(10, 1)}});
  invoice("D2");
  lineWith("D2", "A27", 1, 200, {{"ARENGEDM", Value(-5, 1)}});
  struct Case {
    int mode;
    const char* number;
    const char* caption;
    int priceCol;
  } cases[] = {{0, "D1", "Áreng.:10.0%", 5 + 56}, {0, "D2", "Felár : 5.0%", 5 + 56}, {1, "D2", "Felár : 5.0%", 5 + 57},
               {2, "D1", "Áreng.:10.0 %", -1}};
  for (const auto& c : cases) {
    mode = c.mode;
    const auto rows = print(c.number);
    const int r = rowOf(rows, c.caption);
    ASSERT_GE(r, 0) << c.mode << c.number;
    if (c.priceCol >= 0) EXPECT_EQ(colOf(rows, "200.00"), c.priceCol) << c.mode << c.number;
    else EXPECT_EQ(colOf(rows, "200,00"), 5 + 38 + 8 - 6) << c.number;
    EXPECT_EQ(rowOf(rows, "-5"), -1);
  }
}

TEST_F(ItemLinesTest, ALongArticleNumberMovesToTheItemRowInModeTwo) {
  add("agtor", {{"ASZAM", Value("ABCDEFGHIJK")}, {"AAFA", Value("27")}, {"ANEV", Value("Csavar")}});
  invoice("L1");
  lineWith("L1", "ABCDEFGHIJK", 1, 10, {});
  mode = 2;
  const auto rows = print("L1");
  const int item = rowOf(rows, "Csavar");
  ASSERT_GE(item, 0);
  EXPECT_NE(rows[static_cast<size_t>(item)].find("Csavar (C:ABCDEFGHIJK)"), std::string::npos);
  EXPECT_EQ(rowOf(rows, "C:ABCDEFGHIJK", item + 1), -1);
  mode = 0;
  const auto plain = print("L1");
  EXPECT_EQ(rowOf(plain, "C:ABCDEFGHIJK"), rowOf(plain, "Csavar") + 1);
}

TEST_F(ItemLinesTest, NoteRowsAreWrappedAndEmptyRowsLeftOut) {
  invoice("N1");
  lineWith("N1", "A27", 1, 10, {{"TMEGJ", Value("első\r\n\r\nmásodik\r\n   \r\nharmadik")}});
  const auto rows = print("N1");
  const int first = rowOf(rows, "első");
  ASSERT_GE(first, 0);
  EXPECT_EQ(colOf(rows, "első"), 5 + 2 + 1);
  EXPECT_EQ(rowOf(rows, "második"), first + 1);
  EXPECT_EQ(rowOf(rows, "harmadik"), first + 2);
}

TEST_F(ItemLinesTest, TheRateSumsKeepTheOrderOfFirstUseAndTheLineVatRoundsToUnits) {
  invoice("R1");
  lineWith("R1", "A27", 1, 1003, {});
  lineWith("R1", "A27", 1, 10, {{"SZTAFA", Value("5")}});
  lineWith("R1", "A27", 1, 97, {});
  mode = 2;
  const auto rows = print("R1");
  const std::vector<std::string> codes{"27", "5 "};
  EXPECT_EQ(kulcs, codes);
  EXPECT_EQ(netto, (std::vector<double>{1100, 10}));
  // 270.81 + 26.19 in whole units; 0.50 rounds away from zero.
  EXPECT_EQ(ado, (std::vector<double>{297, 1}));
  EXPECT_DOUBLE_EQ(ossz, 1110);
  // 1003 at 27 % is 270.81: the line shows 271.
  const int first = rowOf(rows, "1003,00");
  ASSERT_GE(first, 0);
  EXPECT_EQ(rt::alltrim(mid(rows[static_cast<size_t>(first)], 5 + 63, 12)), "271");
  EXPECT_EQ(rt::alltrim(mid(rows[static_cast<size_t>(first)], 5 + 75, 13)), "1274,00");
}

TEST_F(ItemLinesTest, CompressedLinesGoToTheirOwnRowWithThePreparedTexts) {
  marker("SZPSURIT.TXT", "");
  invoice("C1");
  lineWith("C1", "A27", 1, 10, {});
  lineWith("C1", "A27", 2, 10, {});
  struct Case {
    bool sula;
    const char* number;  // the article number handed over
    double width;        // the item-number column
  } cases[] = {{false, "C:A27", 2}, {true, "", 3}};
  for (const auto& c : cases) {
    sales::print_switches_detail::reset();
    stand("LSULAVA", [&c](rt::Args) { return Value(c.sula); });
    std::vector<std::vector<Value>> got;
    stand(sales::kCompressedLineStage, [&got](rt::Args a) {
      got.emplace_back();
      for (int i = 2; i <= 11; ++i) got.back().push_back(a[i]);
      return Value();
    });
    print("C1");
    ASSERT_EQ(got.size(), 2u) << c.sula;
    EXPECT_EQ(got[0][1].stringOr("?"), c.number) << c.sula;
    EXPECT_EQ(got[0][2].stringOr("?"), "SZJ:") << c.sula;
    EXPECT_EQ(got[0][4].stringOr("?"), "27") << c.sula;
    EXPECT_DOUBLE_EQ(got[0][6].numberOr(0), 3) << c.sula;  // 10 at 27 %, in whole units
    EXPECT_DOUBLE_EQ(got[0][7].numberOr(0), c.width) << c.sula;
    EXPECT_EQ(got[0][9].stringOr("?"), "999999.99") << c.sula;
  }
  // Without the compressed row: said once, not once a line.
  rt::unregisterFunction(sales::kCompressedLineStage);
  boxes.clear();
  print("C1");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos) << boxes[0];
}

// The compressed row itself: an article with a unit, a German name and a unit name.
class CompressedRowTest : public ItemLinesTest {
 protected:
  void SetUp() override {
    ItemLinesTest::SetUp();
    marker("SZPSURIT.TXT", "");
    add("agtor", {{"ASZAM", Value("S1")}, {"AAFA", Value("27")}, {"ANEV", Value("Csavar")}, {"ANEVN", Value("Schraube")},
                  {"AMEE", Value("db")}});
    add("meegys", {{"KOD", Value("db")}, {"NEV", Value("darab")}, {"NEVN", Value("Stück")}});
  }
};

TEST_F(CompressedRowTest, OneRowWithTheLineVatInOneDecimal) {
  invoice("K1");
  lineWith("K1", "S1", 1, 1003, {});
  const auto rows = print("K1");
  const int r = rowOf(rows, "Csavar");
  ASSERT_GE(r, 0);
  const std::string& s = rows[static_cast<size_t>(r)];
  EXPECT_EQ(colOf(rows, "Csavar"), 5 + 2 + 2);
  // Unit at K_POS + 55, then quantity, unit price, net, the VAT code two cells on, VAT, gross.
  EXPECT_EQ(mid(s, 60, 4), "db  ");
  EXPECT_EQ(mid(s, 64, 10), "      1.00");
  EXPECT_EQ(mid(s, 74, 10), "   1003.00");
  EXPECT_EQ(mid(s, 84, 13), "     1,003.00");
  EXPECT_EQ(mid(s, 97, 4), "  27");
  EXPECT_EQ(mid(s, 101, 12), "      270.80");  // 270.81 to one decimal
  EXPECT_EQ(mid(s, 113, 14), "      1,273.80");
  EXPECT_EQ(rowOf(rows, "SZJ:"), -1);  // no classification, no article number
  EXPECT_EQ(rowOf(rows, "C:S1"), -1);
  // The rate sums keep the whole-unit VAT of the line's own computation.
  EXPECT_EQ(ado, std::vector<double>{271});
}

TEST_F(CompressedRowTest, TheCorrectivePairsSumTheVatPrinted) {
  stand("SPECSZLA", [](rt::Args) { return Value(1); });
  invoice("K2");
  lineWith("K2", "S1", 1, 1003, {});
  lineWith("K2", "S1", 1, 1003, {});
  const auto rows = print("K2");
  const int d = rowOf(rows, "Különbözet:");
  ASSERT_GE(d, 0);
  EXPECT_EQ(mid(rows[static_cast<size_t>(d)], 101, 12), "      541.60");
}

TEST_F(CompressedRowTest, ADiscountPushesTheValuesToTheNextRow) {
  invoice("K3");
  lineWith("K3", "S1", 1, 200, {{"ARENGEDM", Value(10, 1)}});
  invoice("K4");
  lineWith("K4", "S1", 1, 200, {{"ARENGEDM", Value(-5, 1)}});
  struct Case {
    const char* number;
    const char* caption;
    const char* net;
  } cases[] = {{"K3", "Áreng.:10.0%", "180.00"}, {"K4", "Felár : 5.0%", "210.00"}};
  for (const auto& c : cases) {
    const auto rows = print(c.number);
    const int r = rowOf(rows, "Csavar");
    ASSERT_GE(r, 0) << c.number;
    EXPECT_EQ(mid(rows[static_cast<size_t>(r)], 75, 10), "   200.00 ") << c.number;
    EXPECT_EQ(colOf(rows, c.caption), 87) << c.number;
    EXPECT_EQ(rowOf(rows, c.caption), r) << c.number;
    EXPECT_EQ(mid(rows[static_cast<size_t>(r + 1)], 60, 4), "db  ") << c.number;
    EXPECT_EQ(rowOf(rows, c.net), r + 1) << c.number;
  }
}

TEST_F(CompressedRowTest, AProFormaRowAndAGermanRow) {
  invoice("K5");
  lineWith("K5", "S1", 2, 1003, {{"ARENGEDM", Value(10, 1)}});
  {
    rt::PrivateScope scope;
    scope.declare("Proforma", Value(true));
    standOn("K5");
    Value vat, lang;
    sales::SZNYOM(Value(true), vat, lang);
    print::PrinterDevice::close();
  }
  auto rows = rowsOf(dir_ / "out.prn");
  const int r = rowOf(rows, "Csavar");
  ASSERT_GE(r, 0);
  EXPECT_EQ(mid(rows[static_cast<size_t>(r)], 60, 14), "db        2.00");
  EXPECT_EQ(rt::alltrim(mid(rows[static_cast<size_t>(r)], 74)), "");
  EXPECT_EQ(rowOf(rows, "Áreng."), -1);

  // A foreign-currency invoice printed in German (language 2 carried from the copy before).
  marker("IDNYSZLA.TXT", "");
  stand("SZEGYEBBE", [](rt::Args) { return Value::array({}); });
  invoice("K6", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  lineWith("K6", "S1", 1, 10, {});
  standOn("K6");
  Value vat, lang(2);
  sales::SZNYOM(Value(false), vat, lang);
  print::PrinterDevice::close();
  rows = rowsOf(dir_ / "out.prn");
  EXPECT_EQ(colOf(rows, "Schraube"), 9);
  EXPECT_EQ(colOf(rows, "Stüc"), 60);
}

// The export row of the RIZEVAZIT installation, over its own line table: 12 size, 13 engine
// number, 14 registration, 15 unit weight, 19 drawing number.
class ExportRowTest : public ItemLinesTest {
 protected:
  void SetUp() override {
    ItemLinesTest::SetUp();
    rt::publics::set("FelhNev", Value("RIZEV Kft."));
    sales::variants_detail::reset();
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string name = rt::upper(e.path().filename().string());
      if (name.starts_with("SZLATET.") || name.starts_with("SZLAT_")) std::filesystem::remove(e.path());
    }
    table::createTable((data_ / "SZLATET.DBF").string(),
                       {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0}, {"CIKKSZAM", 'C', 14, 0}, {"ELMENNY", 'N', 9, 2},
                        {"ELEGYSAR", 'N', 10, 2}, {"ARENGEDM", 'N', 4, 1}, {"CFAJTA", 'C', 1, 0}, {"ELSZAMAR", 'N', 10, 2},
                        {"RENDSZM", 'N', 10, 0}, {"RENDTETSZ", 'N', 2, 0}, {"STRAKTAR", 'N', 3, 0}, {"SZMERET", 'C', 10, 0},
                        {"SZMOTOR", 'C', 20, 0}, {"SZRENDSZ", 'C', 10, 0}, {"SZEGYSULY", 'N', 10, 3}, {"SZTAFA", 'C', 2, 0},
                        {"SZCSOPORT", 'C', 10, 0}, {"SZMEGJ", 'C', 60, 0}, {"SZRAJZSZ", 'C', 20, 0}});
    add("agtor", {{"ASZAM", Value("R1")}, {"AAFA", Value("27")}, {"ANEV", Value("Dugattyú")},
                  {"AVONALKOD", Value(5991234567890.0, 0)}});
    add("agtor", {{"ASZAM", Value("R2")}, {"AAFA", Value("27")}, {"ANEV", Value("Hengerfej tömítés készlet, felső, nagy")}});
  }
  void TearDown() override {
    ItemLinesTest::TearDown();
    sales::variants_detail::reset();
  }
  void exportLine(const char* number, const char* article, double qty, Fields more) {
    more.push_back({"SZEGYSULY", Value(2.5, 3)});
    more.push_back({"SZRENDSZ", Value("XL")});
    lineWith(number, article, qty, 10, more);
  }
};

TEST_F(ExportRowTest, AForintDocumentWithTheFirstHeadingSet) {
  invoice("X1");
  exportLine("X1", "R1", 12, {});
  exportLine("X1", "R1", 12.5, {});
  const auto rows = print("X1");
  const int r = rowOf(rows, "Dugattyú");
  ASSERT_GE(r, 0);
  const std::string& s = rows[static_cast<size_t>(r)];
  EXPECT_EQ(colOf(rows, "Dugattyú"), 5 + 2 + 1);
  EXPECT_EQ(rowOf(rows, "Art.Nr."), -1);
  EXPECT_EQ(mid(s, 65, 7), "5991234");    // K_POS + 60 in the first heading set
  EXPECT_EQ(mid(s, 72, 2), "XL");         // field 14 at K_POS + 67
  EXPECT_EQ(mid(s, 89, 7), "  12.0 ");    // 12.00 cut to one decimal
  EXPECT_EQ(mid(s, 96, 9), "    30.00");  // 2.5 kg each
  // The price (9 wide from K_POS + 100) and the net (14 wide from K_POS + 108) share a cell,
  // which the net's leading blank leaves to the price.
  EXPECT_EQ(mid(s, 105, 22), "       10          120");
  EXPECT_EQ(rowOf(rows, " 27 "), -1);  // no VAT on the lines
  const std::string& t = rows[static_cast<size_t>(rowOf(rows, "Dugattyú", r + 1))];
  EXPECT_EQ(mid(t, 89, 7), "  12.50");
  EXPECT_DOUBLE_EQ(menny, 24.5);
  EXPECT_DOUBLE_EQ(suly, 61.25);

  // As a delivery note: no price and no value, the sums all the same.
  standOn("X1");
  Value vat, lang;
  sales::SZNYOM(Value(true), vat, lang);
  print::PrinterDevice::close();
  const auto note = rowsOf(dir_ / "out.prn");
  const int n = rowOf(note, "Dugattyú");
  ASSERT_GE(n, 0);
  EXPECT_EQ(mid(note[static_cast<size_t>(n)], 96, 9), "    30.00");
  EXPECT_EQ(rt::alltrim(mid(note[static_cast<size_t>(n)], 105)), "");
  EXPECT_DOUBLE_EQ(suly, 61.25);
}

TEST_F(ExportRowTest, ArticleDrawingAndEngineNumbers) {
  invoice("X2", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  exportLine("X2", "R1", 1, {{"SZRAJZSZ", Value("Z-77")}});
  exportLine("X2", "R2", 1, {{"SZRAJZSZ", Value("Z-78")}});
  auto rows = print("X2");
  // Short enough: the numbers follow the name; too long: they take the next row.
  EXPECT_NE(rowOf(rows, "Dugattyú Art.Nr.:R1 Zg.Nr.:Z-77"), -1);
  const int r = rowOf(rows, "Hengerfej");
  ASSERT_GE(r, 0);
  EXPECT_EQ(rowOf(rows, "Art.Nr.:R2 Zg.Nr.:Z-78"), r + 1);
  EXPECT_EQ(colOf(rows, "Art.Nr.:R2"), 8);
  EXPECT_EQ(mid(rows[static_cast<size_t>(r)], 105, 9), "       10");  // 10.0000 without its zeros

  // The second heading set (a line with an engine number): the name column is 42 wide.
  invoice("X3");
  exportLine("X3", "R1", 1, {{"SZMOTOR", Value("M-123")}, {"SZMERET", Value("L")}});
  rows = print("X3");
  const int e = rowOf(rows, "Dugattyú Motor Nr.:M-123");
  ASSERT_GE(e, 0);
  EXPECT_EQ(mid(rows[static_cast<size_t>(e)], 47, 7), "5991234");  // K_POS + 42
  EXPECT_EQ(mid(rows[static_cast<size_t>(e)], 56, 1), "L");        // field 12 at K_POS + 51
}

// The VAT code of a line whose table has no VAT field of its own.
class LineVatTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    add("agtor", {{"ASZAM", Value("ITJ1")}, {"AAFA", Value("27")}, {"AITJ", Value("84011000")}});
    add("agtor", {{"ASZAM", Value("SZJ1")}, {"AAFA", Value("27")}, {"AITJ", Value(" 5678")}});
    const std::string path = (dir_ / "PLAIN.DBF").string();
    table::createTable(path, {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0}, {"CIKKSZAM", 'C', 14, 0},
                              {"ELMENNY", 'N', 9, 2}, {"ELEGYSAR", 'N', 10, 2}});
    auto& areas = table::workAreas();
    table::OpenSpec spec;
    spec.file = path;
    area_ = areas.use(spec);
    table::WorkArea* t = areas.area(area_);
    for (const char* a : {"ITJ1", "SZJ1"}) {
      t->append();
      t->fieldPut("CIKKSZAM", Value(a));
      t->fieldPut("ELMENNY", Value(1, 2));
      t->commit();
    }
    t->unlockAll();
  }
  void TearDown() override {
    table::workAreas().close(area_);
    InvoicePrintTest::TearDown();
  }
  sales::ItemTexts vatOf(int rec, PrintJob& job) {
    table::workAreas().select(area_);
    table::workAreas().area(area_)->goTo(static_cast<uint32_t>(rec));
    sales::ItemTexts x;
    const std::string cls = sales::lines::AGKIF(Value(5)).stringOr("");
    sales::lineVat(job, cls, x);
    return x;
  }
  int area_ = 0;
};

TEST_F(LineVatTest, AForeignPayerGetsZeroUnderItjCodesAndInForeignCurrency) {
  struct Case {
    int rec;
    bool domestic;
    double rate;
    const char* code;
    double vat;
  } cases[] = {
      {1, true, 0, "27", 27},  {2, true, 0, "27", 27},   // domestic payer: as the article says
      {1, false, 0, " 0", 0},  {2, false, 0, "27", 27},  // foreign: ITJ codes go to " 0"
      {2, false, 400, " 0", 0},                          // foreign currency: no VAT either
      {1, true, 400, "27", 27},
  };
  for (const auto& c : cases) {
    PrintJob job;
    job.lBelfoldi = c.domestic;
    job.nDevSzorz = c.rate;
    job.nNetto = 100;
    const auto x = vatOf(c.rec, job);
    EXPECT_EQ(x.cAfaKulcs, c.code) << c.rec << c.domestic << c.rate;
    EXPECT_DOUBLE_EQ(x.nTetAfaErt, c.vat) << c.rec << c.domestic << c.rate;
  }
}

TEST_F(LineVatTest, TheLineVatRoundsHalfAwayInUnitsAndInCurrencyDecimals) {
  struct Case {
    double net;
    double rate;
    double vat;
  } cases[] = {{1003, 0, 271}, {1000.5, 0, 270}, {10.02, 400, 2.71}, {-1003, 0, -271}};
  for (const auto& c : cases) {
    PrintJob job;
    job.lBelfoldi = true;
    job.nDevSzorz = c.rate;
    job.nNetto = c.net;
    EXPECT_DOUBLE_EQ(vatOf(1, job).nTetAfaErt, c.vat) << c.net;
  }
}

// The amount in words, printed where the print stands.
class AmountInWordsTest : public ItemLinesTest {
 protected:
  std::vector<std::string> words(const std::string& text) {
    const std::string out = (dir_ / "words.prn").string();
    print::PrinterDevice::setPrintFile(out);
    R_SAY(2, 3, Value("azaz "));
    sales::ARSZOVEG(text);
    print::PrinterDevice::close();
    return rowsOf(out);
  }
};

// Seventy-four characters a row on a character printer: a longer text breaks at its last blank
// within them, else after its last hyphen (between the groups of a number in words), else at
// 74, onto as many rows as it needs, each under the first.
TEST_F(AmountInWordsTest, ALongTextWrapsWithinSeventyFourOntoAsManyRowsAsItNeeds) {
  const std::string w73 = std::string(73, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {std::string(74, 'a'), {std::string(74, 'a')}},
      {w73 + " b", {w73, "b"}},  // 75: blank at 74
      {std::string(70, 'c') + " " + std::string(10, 'd'), {std::string(70, 'c'), std::string(10, 'd')}},
      {"ötszáz " + std::string(66, 'e') + " " + std::string(90, 'f'),
       {"ötszáz " + std::string(66, 'e'), std::string(74, 'f'), std::string(16, 'f')}},
      {std::string(80, 'g'), {std::string(74, 'g'), std::string(6, 'g')}},  // no blank at all
      {std::string(75, 'h') + " i", {std::string(74, 'h'), "h i"}},
      {"Kettőszáznyolcvankettőmillió-hatszázhetvenháromezer-kettőszázkilencvenhárom Forint kilencven fillér",
       {"Kettőszáznyolcvankettőmillió-hatszázhetvenháromezer-", "kettőszázkilencvenhárom Forint kilencven fillér"}},
  };
  for (const auto& c : cases) {
    const auto rows = words(c.text);
    ASSERT_GE(rows.size(), 2 + c.rows.size()) << c.text;
    EXPECT_EQ(std::string(rt::rtrim(rows[2])), "   azaz " + c.rows[0]) << c.text;
    for (size_t i = 1; i < c.rows.size(); ++i) EXPECT_EQ(std::string(rt::rtrim(rows[2 + i])), "        " + c.rows[i]) << c.text;
    if (rows.size() > 2 + c.rows.size()) {
      EXPECT_EQ(std::string(rt::rtrim(rows[2 + c.rows.size()])), "") << c.text;
    }
  }
}

TEST_F(AmountInWordsTest, TheDifferenceRowOfCompressedLinesAndOfTheExportInstallation) {
  rt::PrivateScope scope;
  scope.declare("K_POS", Value(5));
  const std::array<double, 4> sums{2, 1234.5, 333.32, 1567.82};
  struct Case {
    bool rizev;
    std::vector<std::pair<size_t, std::string>> at;  // column and the text there
  } cases[] = {
      // Compressed: quantity at 59; net 10 after it; VAT 4 after that; gross right after.
      {false, {{5 + 59, "         2"}, {5 + 59 + 10 + 10, "     1,234.50"}, {5 + 59 + 10 + 10 + 13 + 4, "      333.32"},
               {5 + 59 + 10 + 10 + 13 + 4 + 12, "      1,567.82"}}},
      // The export installation: the gross sum alone, at 108.
      {true, {{5 + 108, "      1,567.82"}, {5 + 59, "          "}}},
  };
  for (const auto& c : cases) {
    rt::publics::set("FelhNev", Value(c.rizev ? "RIZEV Kft" : "Demo Kft."));
    sales::variants_detail::reset();
    const std::string out = (dir_ / "diff.prn").string();
    print::PrinterDevice::setPrintFile(out);
    R_SAY(1, 0, Value(""));
    sales::KULONBIR(sums, true, true);
    print::PrinterDevice::close();
    const auto rows = rowsOf(out);
    const int r = rowOf(rows, "Különbözet:");
    ASSERT_GE(r, 0);
    EXPECT_EQ(colOf(rows, "Különbözet:"), 5);
    for (const auto& [column, text] : c.at) EXPECT_EQ(mid(rows[static_cast<size_t>(r)], column, rt::utf8Length(text)), text) << c.rizev;
    EXPECT_EQ(rows[static_cast<size_t>(r)].find("333.32") != std::string::npos, !c.rizev);
  }
  sales::variants_detail::reset();
}

}  // namespace
}  // namespace vab::testing
