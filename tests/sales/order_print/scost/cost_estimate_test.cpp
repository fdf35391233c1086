// The cost estimate in characters: the three options (order by cost centre, components, subtotals),
// items priced with their multipliers, quantity 0 and deleted items left out, the VAT by rate from
// each rate's net sum, the gross total in words over two rows, the delivery note without totals,
// the letter head and closing block, the print file's destination and control text, the page
// change, Esc on the options, a number that is not there; and the road from the print list.
#include <gtest/gtest.h>

#include <regex>

#include "../letter/letter_fixture.h"
#include "master/master_fixture.h"
#include "platform/rt/utf8.h"
#include "sales/order_print/cost_estimate.h"
#include "sales/order_print/cost_items.h"
#include "sales/order_print/print_list.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "util/words.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using sales::order_print::KTGVPRN;

constexpr int kF4 = -3;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Blanks squeezed to one, both ends trimmed: the rows as a reader compares them.
std::string squeeze(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The printed rows: a carriage return goes back to the row's start and what follows is printed
// over it, blanks leaving what stands.
std::vector<std::string> printedRows(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : textLines(text)) {
    std::u32string row;
    size_t col = 0;
    for (size_t i = 0; i < line.size();) {
      const char32_t c = rt::utf8Decode(line, i);
      if (c == U'\r') {
        col = 0;
        continue;
      }
      if (row.size() <= col) row.resize(col + 1, U' ');
      if (c != U' ') row[col] = c;
      ++col;
    }
    std::string back;
    for (char32_t c : row) rt::utf8Append(back, c);
    while (!back.empty() && back.back() == ' ') back.pop_back();
    out.push_back(back);
  }
  return out;
}

class ScostEstimate : public LetterTest {
 protected:
  void SetUp() override {
    LetterTest::SetUp();
    // The bill of materials is described only where its table is there.
    makeCatalogueTable("BEEPUL", (data_ / "BEEPUL.DBF").string());
    rt::callFunction("FILES");
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("lEv2000", Value(true));
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("P1")}, {"ANEV", Value("Csap")}, {"AMEE", Value("KG")}, {"AAR1", Value::number(12.5)}},
                                        {{"ASZAM", Value("P2")}, {"ANEV", Value("Tömítés")}, {"AMEE", Value("DB")}, {"AAR1", Value(3)}}});
    seedTable("beepul", std::vector<Row>{{{"BJASZAM", Value("A27")}, {"BJAASZAM", Value("P1")}, {"BJMENNY", Value::number(0.5)}},
                                         {{"BJASZAM", Value("A27")}, {"BJAASZAM", Value("P2")}, {"BJMENNY", Value(4)}}});
    seedTable("beepul", std::vector<Row>{{{"BJASZAM", Value("A27")}, {"BJAASZAM", Value("P2")}, {"BJMENNY", Value(9)}}}, true);
    // The estimating installation's item tables: a cost centre and a multiplier with each item.
    costLayout("RENDTET", "RTET_");
    costLayout("RENDTETA", "RTETA_");
    // Order 50: cost centres 20, 10, 20 in the table's order; a 2.5 multiplier; quantity 0 and a
    // deleted item that count nowhere.
    item(50, 1, "A27", 2, 100, 20, "2.5");
    item(50, 2, "A5", 3, 10, 10, "");
    item(50, 3, "A27", 0, 999, 10, "");
    item(50, 4, "A27", 5, 999, 10, "", true);
    item(50, 5, "AX", 1, 40, 20, "");
    stand("MMESSAGEBOX", [this](rt::Args a) {
      dialogs.push_back(a[6].stringOr("") + "|" + a[1].asArray()->at(1).stringOr("") + "|" + a[3].asArray()->at(1).stringOr("") +
                        "|" + a[4].asArray()->at(1).stringOr(""));
      if (options.empty()) return Value();
      std::vector<Value> v;
      for (char c : options) v.emplace_back(std::string(1, c));
      return Value::array(std::move(v));
    });
    table::workAreas().closeAll();
  }

  void item(double order, int n, const char* article, double qty, double price, double centre, const char* mult,
            bool deleted = false, const char* table = "rendtet") {
    appendRecord(table, Fields{{"RTRENDSZAM", Value::number(order)}, {"RTTETSZ", Value(n)}, {"RTCIKKSZAM", Value(article)},
                               {"RTMENNY", Value::number(qty)}, {"RTEGYSAR", Value::number(price)},
                               {"RTKTGHELY", Value(rt::padl(rt::fixedText(centre, 0), 4))}, {"RTSZORZO", Value::number(rt::parseNumber(mult), 2)}},
                 deleted);
    table::workAreas().closeAll();
  }
  void costLayout(const std::string& file, const std::string& indexPrefix) {
    dropTable(file, indexPrefix);
    makeCatalogueTable(file, (data_ / (file + ".DBF")).string(), {{"RTKTGHELY", 'C', 4, 0}, {"RTSZORZO", 'N', 6, 2}});
    rt::callFunction("FILES");
  }
  using Fields = std::vector<std::pair<const char*, Value>>;
  // A table's files and its indexes gone, to be made again in another layout.
  void dropTable(const std::string& file, const std::string& indexPrefix) {
    table::workAreas().closeAll();
    std::vector<std::filesystem::path> gone;
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string stem = rt::upper(e.path().stem().string());
      if (stem == file || stem.starts_with(indexPrefix)) gone.push_back(e.path());
    }
    for (const auto& p : gone) std::filesystem::remove(p);
  }

  // KTGVPRN on the header table of its kind as the print list leaves it.
  void run(double number, bool offer = false) {
    sales::order_print::usePrintTables(!offer);  // the estimate sets the pair itself
    ASSERT_TRUE(DBSELECT(rt::publics::get(offer ? "rendfeja" : "rendfej"), Value(false), Value(1)));
    KTGVPRN(Value::number(number), Value(offer));
  }
  // The estimate into "out.prn" of the data directory: its bytes.
  std::string bytes(double number, bool offer = false, const std::string& setup = "out.prn") {
    marker("PRRENDAJ.TXT", setup);
    std::filesystem::remove(data_ / "out.prn");
    run(number, offer);
    return fileText("out.prn");
  }
  std::string text(double number, bool offer = false) { return plain(rt::cp852ToUtf8(bytes(number, offer))); }
  std::vector<std::string> lines(double number, bool offer = false) { return printedRows(text(number, offer)); }
  // The item, component and subtotal rows, squeezed.
  std::vector<std::string> body(double number) {
    std::vector<std::string> out;
    static const std::regex row(R"(^ {4}( {0,2}\d+ \S|      - |.*összesen:).*)");
    for (const std::string& l : lines(number))
      if (std::regex_match(l, row)) out.push_back(squeeze(l));
    return out;
  }
  static const std::string* find(const std::vector<std::string>& ls, const std::string& part) {
    for (const std::string& l : ls)
      if (has(l, part)) return &l;
    return nullptr;
  }

  std::string options = "NNN";
  std::vector<std::string> dialogs;
};

// The options: the table's order or the cost centres' order, the components under their item,
// a subtotal at each change of cost centre.
TEST_F(ScostEstimate, OptionsSortListComponentsAndSubtotal) {
  const std::string csavar = "1 Csavar 27 2.00 DB 250.0 500", konyv = "Könyv 5 3.00 DB 10.0 30", mentes = "Mentes 1.00 DB 40.0 40";
  struct Case {
    const char* options;
    std::vector<std::string> rows;
  } cases[] = {
      {"NNN", {csavar, "2 " + konyv, "3 " + mentes}},
      {"INN", {"1 " + konyv, "2 Csavar 27 2.00 DB 250.0 500", "3 " + mentes}},
      {"NNI", {csavar, "20 összesen: 500", "2 " + konyv, "10 összesen: 30", "3 " + mentes, "20 összesen: 40"}},
      {"INI", {"1 " + konyv, "10 összesen: 30", "2 Csavar 27 2.00 DB 250.0 500", "3 " + mentes, "20 összesen: 540"}},
      // Components: 0.5 and 4 per product, priced at sale price I x 2.5; the deleted row is not there.
      {"NIN", {csavar, "- Csap 1.00 KG 31.3 31", "- Tömítés 8.00 DB 7.5 60", "2 " + konyv, "3 " + mentes}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    options = c.options;
    EXPECT_EQ(body(50), c.rows);
  }
  EXPECT_EQ(dialogs.front(), "Paraméter megadás|Költséghelyenként rendeztett|IN|N");
}

// Columns from K_POS 4: VAT code at 50, quantity in 10 from 51 (its leading blank over the code's
// second character), unit at 64, price at 69, value at 78.
TEST_F(ScostEstimate, ItemRowColumns) {
  const std::vector<std::string> ls = lines(50);
  const std::string* row = find(ls, "  1 Csavar");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(rt::utf8Mid(*row, 54, 11), "27     2.00");
  EXPECT_EQ(rt::utf8Mid(*row, 68, 2), "DB");
  EXPECT_EQ(rt::utf8Mid(*row, 73, 9), "    250.0");
  EXPECT_EQ(rt::utf8Mid(*row, 82, 10), "       500");
  const std::string* part = find(ls, "- Tömítés");
  EXPECT_EQ(part, nullptr) << "components only with option 2";
  options = "NIN";
  const std::vector<std::string> with = lines(50);
  part = find(with, "- Tömítés");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->find("- T"), 10u);
  EXPECT_EQ(rt::utf8Mid(*part, 55, 10), "      8.00");
  EXPECT_EQ(rt::utf8Mid(*part, 82, 10), "        60");
}

// Several rates: each rate's base, its VAT only when above 0, rates ascending; the gross total and
// its words.
TEST_F(ScostEstimate, SeveralRatesAndTheGrossTotalInWords) {
  std::vector<std::string> ls = lines(50);
  std::vector<std::string> totals;
  bool on = false;
  for (const std::string& l : ls) {
    if (has(l, "összege (netto)")) on = true;
    if (on && !squeeze(l).empty()) totals.push_back(squeeze(l));
    if (has(l, "Azaz")) break;
  }
  ASSERT_FALSE(totals.empty());
  const std::string words = BETUVEL(707);
  EXPECT_EQ(totals, (std::vector<std::string>{"Rendelés összege (netto) : 570", "0 % adóalap : 40.00", "5 % adóalap : 30.00",
                                              "Forgalmi adó 5 % : 2", "27 % adóalap : 500.00", "Forgalmi adó 27 % : 135",
                                              "Rendelés összege (brutto): 707", squeeze("Azaz " + words)}));
  const std::string* vat = find(ls, "Forgalmi adó 27 % :");
  ASSERT_NE(vat, nullptr);
  EXPECT_EQ(rt::utf8Mid(*vat, 36, 19), "Forgalmi adó 27 % :");
  EXPECT_EQ(rt::utf8Mid(*vat, 82, 10), "       135");
}

// One rate: no base row, "Ált. forgalmi adó"; the VAT of the rate's net sum, not of the items
// (1.50 + 1.50 at 27 %: 0.81, so 1; item by item it would be 0); a multiplier of 2.5 on 100.3.
TEST_F(ScostEstimate, OneRateTaxedOnItsNetSum) {
  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(60)}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}}});
  item(60, 1, "A27", 1, 1.5, 1, "");
  item(60, 2, "A27", 1, 1.5, 1, "");
  const std::vector<std::string> ls = lines(60);
  const std::string* vat = find(ls, "Ált. forgalmi adó");
  ASSERT_NE(vat, nullptr);
  EXPECT_EQ(squeeze(*vat), "Ált. forgalmi adó 27 % : 1");
  EXPECT_EQ(rt::utf8Mid(*vat, 34, 24), "Ált. forgalmi adó 27 % :");
  EXPECT_EQ(find(ls, "adóalap"), nullptr);
  ASSERT_NE(find(ls, "(brutto)"), nullptr);
  EXPECT_EQ(squeeze(*find(ls, "(brutto)")), "Rendelés összege (brutto): 4");

  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(61)}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}}});
  item(61, 1, "A27", 3, 100.3, 1, "2.5");
  const std::vector<std::string> m = lines(61);
  ASSERT_NE(find(m, "Csavar"), nullptr);
  EXPECT_EQ(squeeze(*find(m, "Csavar")), "1 Csavar 27 3.00 DB 250.8 752");  // 250.75 x 3 = 752.25
  EXPECT_EQ(squeeze(*find(m, "(netto)")), "Rendelés összege (netto) : 752");
  EXPECT_EQ(squeeze(*find(m, "Ált. forgalmi")), "Ált. forgalmi adó 27 % : 203");  // 203.1075
}

// A total whose words take 75 characters or more: the words after the last blank up to the 74th
// character go one row down, under the first part.
TEST_F(ScostEstimate, LongWordsSplitAtABlankOntoTheNextRow) {
  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(62)}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}}});
  item(62, 1, "AX", 1, 7877877.8, 1, "100.5");  // 0 %: the total is the net 791726718.9
  const std::vector<std::string> ls = lines(62);
  const auto azaz = std::find_if(ls.begin(), ls.end(), [](const std::string& l) { return has(l, "Azaz "); });
  ASSERT_NE(azaz, ls.end());
  ASSERT_NE(azaz + 1, ls.end());
  const std::string words = BETUVEL(rt::money::times(7877877.8, 100.5));
  ASSERT_GE(rt::utf8Length(words), 75u);
  const std::string first = std::string(rt::alltrim(rt::utf8Mid(*azaz, 9)));
  const std::string rest = std::string(rt::alltrim(*(azaz + 1)));
  EXPECT_EQ(first, "Hétszázkilencvenegymillió-hétszázhuszonhatezer-hétszáztizennyolc Forint");
  EXPECT_EQ(rest, "kilencven fillér");
  EXPECT_EQ(first + " " + rest, words);
  // The second part starts under the first.
  EXPECT_EQ(rt::utf8Length(*(azaz + 1)) - rt::utf8Length(rest), 9u);
}

// The letter head and the closing block of an order whose paying partner is another firm.
TEST_F(ScostEstimate, LetterHeadAndClosingBlock) {
  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(63)}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(2)},
                                         {"RVRENDSZAM", Value("K-9")}, {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 5))},
                                         {"RVUGYINT", Value("Nagy Péter")}, {"RSZALLMOD", Value(1)}, {"RFIZETMOD", Value("01")},
                                         {"RPARITAS", Value("Győr")}, {"RSZALLDAT", Value(rt::Date::fromYmd(2025, 3, 12))},
                                         {"RMEGJ", Value(std::string(60, 'a') + " " + std::string(30, 'b'))}}});
  item(63, 1, "A27", 1, 10, 1, "");
  const std::string t = text(63);
  for (const char* part : {"R e n d e l é s  -  v i s s z a i g a z o l á s", "Megrendelő : Fizető Zrt.  ( 1 )", "Pécs",
                           "Száll. cím : Első Vevő Kft.", "9021 Győr, Fő u. 1", "Megrendelésük száma : K-9",
                           "Visszaigazolás száma : ", "Megrendelésük kelte : 2025.03.05", "Visszaigazolás kelte : 2025.03.10",
                           "Ügyintézőjük : Nagy Péter", "Ügyintézőnk : Kovács Anna", "Tel/Fax: 1-222", "Átvétel helye : Győr",
                           "Szállítási mód: Futár", "Fizetési mód  : Átutalás 8 nap", "Szállítási határidő: MDY(20250312)",
                           "Budapest, MDY(20250310)", "RENDZAR szöveg"})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;
  const std::vector<std::string> ls = textLines(t);
  // The remark in full, wrapped at 75.
  ASSERT_NE(find(ls, std::string(60, 'a')), nullptr);
  EXPECT_EQ(std::string(rt::alltrim(*find(ls, std::string(60, 'a')))), std::string(60, 'a'));
  EXPECT_NE(find(ls, std::string(30, 'b')), nullptr);
  // The title centred on 75 columns; the right column at K_POS + 37.
  EXPECT_EQ(find(ls, "R e n d e l")->find("R e n"), 4u + 15u);
  EXPECT_EQ(rt::utf8Length(find(ls, "Visszaigazolás száma")->substr(0, find(ls, "Visszaigazolás száma")->find("Vissza"))), 41u);
  EXPECT_EQ(calls.front(), "CEGFEJLEC 1 p0 ");
  EXPECT_EQ(calls.back(), "RENDVEG lang0");
  EXPECT_EQ(sales::order_print::printTables().items, "rendtet");

  // The paying partner is the customer: no delivery label or address.
  const std::string same = text(50);
  EXPECT_FALSE(has(same, "Száll. cím"));
  EXPECT_TRUE(has(same, "Megrendelő : Első Vevő Kft.  ( 1 )")) << same;
}

// An offer: its tables, labels and the spaced title; a deadline held as text.
TEST_F(ScostEstimate, OfferAndADeadlineAsText) {
  item(70, 1, "A27", 1, 10, 1, "", false, "rendteta");
  const std::string t = text(70, true);
  for (const char* part : {"A j á n l a t", "Ajánlatkérő: Első Vevő Kft.", "Ajánlatkérésük száma : ", "Ajánlat száma : ",
                           "Kért szállítási mód: Futár", "Kért szállítási határidő: ", "1 Csavar", "Ajánlat összege (netto) :"})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;
  EXPECT_EQ(sales::order_print::printTables().items, "rendteta");

  // Some installations keep the deadline as a text: the offer table made again with a text there.
  table::workAreas().closeAll();
  std::vector<table::FieldDef> fields;
  for (const auto& tab : db::Catalogue::builtin().tables())
    if (tab.file == "RENDFEJA")
      for (const auto& f : tab.fields) fields.push_back({f.name, f.name == "RSZALLDAT" ? 'C' : f.type, f.name == "RSZALLDAT" ? 20 : f.width, f.decimals});
  ASSERT_FALSE(fields.empty());
  dropTable("RENDFEJA", "RFEJA_");
  table::createTable((data_ / "RENDFEJA.DBF").string(), fields);
  rt::callFunction("FILES");
  seedTable("rendfeja", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(70)}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)},
                                          {"RSZALLMOD", Value(1)}, {"RSZALLDAT", Value("két hét")}}});
  table::workAreas().closeAll();
  const std::string textDeadline = text(70, true);
  EXPECT_TRUE(has(textDeadline, "Száll.határidő: két hét")) << textDeadline;
  EXPECT_FALSE(has(textDeadline, "Kért szállítási határidő"));
}

// The delivery note (F4): values of the items, but no totals, VAT or words; no terms rows.
TEST_F(ScostEstimate, DeliveryNoteHasNoTotalsAndNoTerms) {
  lastKey = kF4;
  options = "NNI";
  const std::string t = text(50);
  for (const char* part : {"Rend.érték", "összege", "adó", "Azaz", "Átvétel helye", "Szállítási mód", "Fizetési mód", "határidő"})
    EXPECT_FALSE(has(t, part)) << part << "\n" << t;
  for (const char* part : {"     Érték", "Szállító száma : ", "Szállító kelte : ", "1 Csavar", "20 összesen:", "Kérjük, hívjon."})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;
}

// On the default printer (no print file) the titles are the plain ones; the delivery note's is
// the large "Szállítólevél".
TEST_F(ScostEstimate, DefaultPrinterTitles) {
  const std::string port = (data_ / "lpt1.prn").string();
  const print::PortResolver kept = print::portResolver();
  print::setPortResolver([port](const std::string&) { return std::optional<print::RawTarget>(print::RawTarget::file(port)); });
  struct Back {
    print::PortResolver kept;
    ~Back() { print::setPortResolver(kept); }
  } back{kept};
  auto onDefault = [&](double number, bool offer) {
    std::filesystem::remove(data_ / "PRRENDAJ.TXT");
    std::filesystem::remove(port);
    run(number, offer);
    return rt::cp852ToUtf8(fileText("lpt1.prn"));
  };
  item(70, 1, "A27", 1, 10, 1, "", false, "rendteta");
  const std::string order = onDefault(50, false), offer = onDefault(70, true);
  EXPECT_TRUE(has(order, "Költségvetés")) << order;
  EXPECT_FALSE(has(order, "R e n d e l"));
  EXPECT_TRUE(has(offer, "Költségvetési ajánlat")) << offer;
  lastKey = kF4;
  const std::string note = onDefault(50, false);
  EXPECT_TRUE(has(note, "\x1bw\x01\x1bW\x01Szállítólevél\x1b" "W")) << note;
  EXPECT_FALSE(has(note, "Költségvetés"));

  // A destination that may not be used: said, naming the file, and the estimate on the default
  // printer with the spaced title of a named printer.
  lastKey = 0;
  boxes.clear();
  std::filesystem::remove(port);
  marker("PRRENDAJ.TXT", "../out.prn");
  run(50);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(has(boxes[0], "PRRENDAJ.TXT") && has(boxes[0], "../out.prn")) << boxes[0];
  EXPECT_TRUE(has(rt::cp852ToUtf8(fileText("lpt1.prn")), "R e n d e l")) << fileText("lpt1.prn");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.prn"));
}

// The print file: the control text goes out first; a stored text that may not run is refused with
// a message naming the file and the estimate prints without it; the redirection ends on every
// path.
TEST_F(ScostEstimate, PrintFileControlTextAndTheRedirectionEnds) {
  const std::string b = bytes(50, false, "out.prn,Chr(27)+\"@\"");
  EXPECT_EQ(b.rfind("\x1b@", 0), 0u);
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");

  marker("x", "keep");
  boxes.clear();
  const std::string refused = rt::cp852ToUtf8(bytes(50, false, "out.prn,FERASE('x')"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(has(boxes[0], "PRRENDAJ.TXT")) << boxes[0];
  EXPECT_EQ(fileText("x"), "keep");
  EXPECT_TRUE(has(refused, "1 Csavar"));

  // Without a comma the whole text is the destination: nothing sent before the estimate.
  const std::string bare = bytes(50, false, "out.prn");
  EXPECT_NE(bare.rfind("\x1b@", 0), 0u);
  EXPECT_TRUE(has(rt::cp852ToUtf8(bare), "R e n d e l"));

  // A number that is not there, and a fault in the middle.
  boxes.clear();
  EXPECT_EQ(bytes(999), "");
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs ilyen rendelésszám !"});
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  stand("RENDVEG", [](rt::Args) -> Value { throw std::runtime_error("closing failed"); });
  marker("PRRENDAJ.TXT", "out.prn");
  EXPECT_THROW(run(50), std::runtime_error);
  EXPECT_EQ(print::PrinterDevice::printFile(), "");
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  EXPECT_EQ(std::string(table::workAreas().currentArea()->alias()), "RENDFEJ");
}

// Esc on the options: nothing printed, no print file read, the tables untouched.
TEST_F(ScostEstimate, EscOnTheOptionsPrintsNothing) {
  options.clear();
  marker("x", "keep");
  sales::order_print::usePrintTables(true);
  boxes.clear();
  EXPECT_EQ(bytes(50, false, "out.prn,FERASE('x')"), "");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(sales::order_print::printTables().offer) << "the pair stays as it was";
}

// No items of the number: the message, then the totals of nothing.
TEST_F(ScostEstimate, NoItems) {
  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(64)}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}}});
  const std::string t = text(64);
  EXPECT_EQ(boxes, std::vector<std::string>{"A tételek nem találhatók !"});
  EXPECT_TRUE(has(t, "Rendelés összege (netto) :")) << t;
  EXPECT_FALSE(has(t, "forgalmi adó"));
  EXPECT_FALSE(has(t, "Tét.Cikk"));
}

// Past the rows of a page the heading comes again on a new sheet, at K_ROW + 2, with the page
// number at the top and no letterhead.
TEST_F(ScostEstimate, SecondPageHeading) {
  rt::publics::set("SMSor_Lap", Value(40));
  for (int n = 6; n <= 30; ++n) item(50, n, "A5", 1, 1, 10, "");
  const std::string t = text(50);
  const size_t ff = t.find('\f');
  ASSERT_NE(ff, std::string::npos);
  const std::vector<std::string> second = textLines(t.substr(ff + 1));
  ASSERT_GE(second.size(), 8u);
  // " 2" and ".lap" end at K_POS + 70 + 3; the rule at K_ROW + 2, the heading under it.
  EXPECT_EQ(second[0], std::string(70, ' ') + "  2.lap");
  EXPECT_TRUE(second[5].starts_with("    ═══")) << second[5];
  EXPECT_TRUE(second[6].starts_with("    Tét.Cikk.Termék megnevezése")) << second[6];
  EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("CEGFEJLEC 1 p0 ")), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("CEGFEJLEC"); }), 1);
}

TEST_F(ScostEstimate, ComponentsOfAnArticle) {
  using sales::order_print::BEEPGYUJTV;
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  const std::vector<sales::order_print::ComponentLine> c = BEEPGYUJTV(Value("A27"), 3, 2);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(std::string(rt::rtrim(c[0].article)), "P1");
  EXPECT_EQ(c[0].quantity, 1.5);
  EXPECT_EQ(c[0].price, 25);
  EXPECT_EQ(c[0].value, 37.5);
  EXPECT_EQ(c[1].quantity, 12);
  EXPECT_EQ(c[1].value, 72);
  EXPECT_TRUE(BEEPGYUJTV(Value("A5"), 1, 1).empty());
  EXPECT_EQ(table::workAreas().currentArea(), w);
  EXPECT_EQ(w->recNo(), 2u);

  // An installation without a bill of materials.
  rt::publics::release("beepul");
  EXPECT_TRUE(BEEPGYUJTV(Value("A27"), 1, 1).empty());
}

// The whole estimate, byte for byte: control codes, rows, columns and the code page.
TEST_F(ScostEstimate, CharacterOutputEqualsTheFixture) {
  options = "NII";
  const std::string got = bytes(50, false, "out.prn,Chr(27)+\"@\"");
  const std::string fixture = std::string(VAB_TEST_SOURCE_DIR) + "/sales/order_print/scost/fixtures/estimate_50.prn";
  if (std::getenv("VAB_WRITE_FIXTURES")) std::ofstream(fixture, std::ios::binary) << got;
  std::ifstream in(fixture, std::ios::binary);
  ASSERT_TRUE(in) << fixture;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str());
}

// An installation whose item table names its cost centre and multiplier and keeps item remarks:
// the named fields are read, each non-empty remark line printed under its item at K_POS + 3.
TEST_F(ScostEstimate, NamedCostFieldsAndItemRemarks) {
  table::workAreas().closeAll();
  dropTable("RENDTET", "RTET_");
  makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(),
                     {{"RTKTGHELY", 'C', 6, 0}, {"RTSZORZO", 'N', 6, 2}, {"RTMEGJ", 'M', 10, 0}});
  rt::callFunction("FILES");
  seedTable("rendtet", std::vector<Row>{
      {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A27")}, {"RTMENNY", Value(2)}, {"RTEGYSAR", Value(100)},
       {"RTKTGHELY", Value("B")}, {"RTSZORZO", Value::number(1.5)}, {"RTMEGJ", Value("Első sor\r\n\r\nMásodik sor")}},
      {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("A5")}, {"RTMENNY", Value(1)}, {"RTEGYSAR", Value(10)},
       {"RTKTGHELY", Value("A")}, {"RTSZORZO", Value(0)}}});
  table::workAreas().closeAll();
  options = "INI";
  const std::vector<std::string> ls = lines(50);
  std::vector<std::string> rows;
  bool on = false;
  for (const std::string& l : ls) {
    if (has(l, "Tét.Cikk")) on = true;
    if (has(l, "(netto)")) break;
    if (on && !squeeze(l).empty() && !has(l, "═") && !has(l, "Cikk") && !has(l, "sz. sz.")) rows.push_back(l);
  }
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(squeeze(rows[0]), "1 Könyv 5 1.00 DB 10.0 10");
  EXPECT_EQ(squeeze(rows[1]), "A összesen: 10");
  EXPECT_EQ(squeeze(rows[2]), "2 Csavar 27 2.00 DB 150.0 300");
  EXPECT_EQ(rows[3], "       Első sor");
  EXPECT_EQ(rows[4], "       Második sor");
  EXPECT_EQ(squeeze(rows[5]), "B összesen: 300");
}

// The standard item layout has no cost centre and no multiplier: its supplier (field 9) and its
// supplier-order link (field 10, "2025100001 1") are neither; every price is the item's own.
TEST_F(ScostEstimate, TheStandardLayoutPricesEachItemOnce) {
  dropTable("RENDTET", "RTET_");
  makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string());
  rt::callFunction("FILES");
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A27")}, {"RTMENNY", Value(3)},
                                         {"RTEGYSAR", Value(100)}, {"RTSZKOD", Value(7)}, {"RTSRFT", Value("2025100001 1")}}});
  table::workAreas().closeAll();
  options = "INI";
  const std::vector<std::string> rows = body(50);
  EXPECT_EQ(rows, (std::vector<std::string>{"1 Csavar 27 3.00 DB 100.0 300", "összesen: 300"}));
  const std::string t = text(50);
  EXPECT_TRUE(has(t, "Rendelés összege (netto) :")) << t;
  EXPECT_FALSE(has(t, "*")) << t;
  EXPECT_TRUE(has(squeeze(t), "(brutto): 381")) << t;
}

// The graphic print: the same estimate on the PDF pages, a second page with its heading.
TEST_F(ScostEstimate, GraphicPrintInPdf) {
  for (int n = 6; n <= 45; ++n) item(50, n, "A5", 1, 1, 10, "");
  options = "NNI";
  const std::string t = pdf([this] { run(50); });
  for (const char* part : {"Költségvetés", "LETTERHEAD Demo Kft.", "Tét.Cikk.Termék", "1 Csavar", "20 összesen:", "43 Könyv",
                           "Forgalmi adó 27 % :", "Rendelés összege (brutto):", "Azaz", "Budapest, MDY(20250310)", "RENDZAR szöveg"})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;
  EXPECT_TRUE(has(t, "2.lap")) << t;
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("CEGFEJLEC"); }), 1);
}

// Where estimates are made, Enter of the order print list prints the estimate of the order it
// stands on.
TEST_F(ScostEstimate, EnterOfThePrintListPrintsTheEstimate) {
  marker("KOLTSEGV.TXT", "");
  marker("PRRENDAJ.TXT", "out.prn");
  stand("KODBROWSE", [](rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && w->fieldGet(2).numberOr(0) != 50; w->skip(1)) {
    }
    return a[12].asBlock()->call(rt::Args());
  });
  sales::order_print::VISSZNYOM(Value(false));
  const std::string t = plain(rt::cp852ToUtf8(fileText("out.prn")));
  EXPECT_TRUE(has(t, "R e n d e l é s")) << t;
  EXPECT_TRUE(has(t, "1 Csavar")) << t;
  EXPECT_TRUE(has(t, "Rendelés összege (brutto):")) << t;
  EXPECT_EQ(dialogs.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
