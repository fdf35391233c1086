// The order letter in characters: language, addressee and delivery address, reference block,
// delivery-note mode, terms texts in their order, place and date, the missing order, the sheet
// the caption and the letterhead share, and the whole letter against a byte fixture; the same
// letter in PDF as the acceptance run reads it.
#include <gtest/gtest.h>

#include "letter_fixture.h"
#include "platform/rt/utf8.h"
#include "sales/helpers/document_small.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

constexpr int kF4 = -3;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
size_t at(const std::string& text, const std::string& part) { return text.find(part); }

class OrderLetter : public LetterTest {};

TEST_F(OrderLetter, HomeCurrencyAsksNothingAndPrintsHungarian) {
  rt::publics::set("R_Nyelv", 3);  // the program in English
  const std::string t = charText(50);
  EXPECT_EQ(asked, 0);
  for (const char* part : {"Rendelés-visszaigazolás", "Megrendelő:", "Első Vevő Kft.", "( 1 )", "Győr", "9021", "Fő u. 1",
                           "Megrendelésük száma : W-77", "Visszaigazolás száma : ", "Megrendelésük kelte : 2025.03.05",
                           "Visszaigazolás kelte : 2025.03.10", "Ügyintézőjük : Nagy Péter", "Ügyintézőnk : Kovács Anna",
                           "Tel/Fax: 1-222", "Szállítási mód: Futár", "Fizetési mód  : Átutalás 8 nap",
                           "Szállítási határidő: MDY(20250312)", "Kérjük, hívjon.", "Budapest, MDY(20250310)", "RENDZAR szöveg"})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;
  EXPECT_FALSE(has(t, "Száll. cím"));
  EXPECT_FALSE(has(t, "96-111")) << "the phone only with VEVTELSZ.TXT";
  EXPECT_EQ(calls, (std::vector<std::string>{"CEGFEJLEC 1 p0 ", "RNYOM 50 F lang1 items rendtet", "RENDVEG lang1"}));
}

TEST_F(OrderLetter, PayerOtherThanCustomerGetsTheDeliveryAddress) {
  const std::string t = charText(51);
  EXPECT_EQ(asked, 1) << "a foreign-currency order asks the language";
  EXPECT_TRUE(has(t, "Megrendelő: Fizető Zrt.  ( 1 )")) << t;
  EXPECT_TRUE(has(t, "Pécs")) << t;
  EXPECT_TRUE(has(t, "Száll. cím : Első Vevő Kft.")) << t;
  EXPECT_TRUE(has(t, "9021 Győr, Fő u. 1")) << t;
  EXPECT_TRUE(has(t, "Átvétel helye : Győr")) << t;
}

TEST_F(OrderLetter, EnglishChosenForAForeignOrder) {
  language = "A";
  const std::string t = charText(51);
  for (const char* part : {"Confirmation of order", "Customer:", "Number of your inquiry : E-1",
                           "Number of the confirmation of order : ", "Our contact person : Kovács Anna", "Parität : Győr",
                           "Art der Lieferung: Futár", "Zahlungsweise : Transfer", "Szállítási határidő: MDY(20250312)",
                           "Budapest, MDYN(20250310)"})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;
  EXPECT_EQ(calls.front(), "CEGFEJLEC 1 p0 A");
  EXPECT_EQ(calls[1], "RNYOM 51 F lang3 items rendtet");
}

TEST_F(OrderLetter, RussianHasNoCaptionAndNoReferences) {
  language = "O";
  const std::string t = charText(51);
  EXPECT_FALSE(has(t, "Rendelés-visszaigazolás"));
  EXPECT_FALSE(has(t, "inquiry"));
  EXPECT_FALSE(has(t, "száma"));
  EXPECT_TRUE(has(t, "LETTERHEAD")) << t;
  EXPECT_TRUE(has(t, "RENDZAR szöveg")) << t;
}

TEST_F(OrderLetter, TermsTextsInTheOrderOfTheirCodes) {
  const std::string t = charText(50);
  ASSERT_NE(at(t, "Harmadik feltétel szövege"), std::string::npos) << t;
  ASSERT_NE(at(t, "Első feltétel szövege"), std::string::npos) << t;
  EXPECT_LT(at(t, "Harmadik feltétel szövege"), at(t, "Első feltétel szövege"));
  EXPECT_LT(at(t, "Szállítási határidő"), at(t, "Harmadik feltétel szövege"));
}

TEST_F(OrderLetter, F4PrintsTheDeliveryNoteWithoutTerms) {
  lastKey = kF4;
  const std::string t = charText(50);
  EXPECT_TRUE(has(t, "Szállító száma : ")) << t;
  EXPECT_TRUE(has(t, "Szállító kelte : 2025.03.10")) << t;
  for (const char* part : {"Szállítási mód", "Fizetési mód", "határidő", "feltétel szövege"}) EXPECT_FALSE(has(t, part)) << part;
  EXPECT_TRUE(has(t, "Kérjük, hívjon.")) << "the remark stays";
  EXPECT_TRUE(has(t, "Budapest, MDY(20250310)"));
  EXPECT_EQ(calls[1], "RNYOM 50 F lang1 szallito items rendtet");
  // With a destination text the caption is the normal one, centred on 75 columns.
  const std::vector<std::string> lines = textLines(t);
  auto caption = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return has(l, "Rendelés-visszaigazolás"); });
  ASSERT_NE(caption, lines.end());
  EXPECT_EQ(rt::utf8Length(caption->substr(0, caption->find("Rendelés"))), 4u + 26u);
}

TEST_F(OrderLetter, AnOrderThatIsNotThere) {
  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(52)}, {"RVEVOKOD", Value(1)}}}, true);
  for (double n : {999.0, 52.0}) {
    SCOPED_TRACE(n);
    boxes.clear();
    calls.clear();
    EXPECT_EQ(characters(n), "");
    EXPECT_EQ(boxes, std::vector<std::string>{"Nincs ilyen rendelésszám !"});
    EXPECT_TRUE(calls.empty());
  }
}

// The caption line and the letterhead on one sheet: no form feed before the letterhead, which is
// told (page 0) that the sheet is begun; the work area comes back as the caller left it.
TEST_F(OrderLetter, CaptionAndLetterheadShareTheFirstSheet) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  const int area = table::workAreas().current();
  marker("PRRENDAJ.TXT", "out.prn");
  sales::order_print::LEVELP(Value(50), Value(false));
  const std::string t = rt::cp852ToUtf8(fileText("out.prn"));
  const size_t head = at(t, "LETTERHEAD");
  ASSERT_NE(head, std::string::npos);
  EXPECT_LT(at(t, "Rendelés-visszaigazolás"), head);
  EXPECT_EQ(t.substr(0, head).find('\f'), std::string::npos);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(w->recNo(), 2u);
  EXPECT_EQ(w->order(), 1);
}

TEST_F(OrderLetter, RightColumnByTheYearDigits) {
  for (const auto& [fourDigits, column] : {std::pair{true, 41u}, std::pair{false, 43u}}) {
    SCOPED_TRACE(fourDigits);
    rt::publics::set("lEv2000", Value(fourDigits));
    const std::vector<std::string> lines = textLines(charText(50));
    auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return has(l, "Visszaigazolás száma"); });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(rt::utf8Length(line->substr(0, line->find("Visszaigazolás"))), column);
  }
}

TEST_F(OrderLetter, PhoneOfTheCustomerWithVevtelsz) {
  marker("VEVTELSZ.TXT", "");
  EXPECT_TRUE(has(charText(50), "96-111"));
}

// The letter prints through the pair of tables of its kind, set for this task.
TEST_F(OrderLetter, OfferPrintsThroughTheOfferTables) {
  sales::order_print::usePrintTables(false);
  const std::string t = charText(70, true);
  EXPECT_TRUE(has(t, "Ajánlat")) << t;
  EXPECT_TRUE(has(t, "Ajánlatkérő:")) << t;
  EXPECT_TRUE(has(t, "Ajánlatkérésük száma : ")) << t;
  EXPECT_TRUE(has(t, "Kért szállítási mód: Futár")) << t;
  EXPECT_EQ(calls[1], "RNYOM 70 T lang1 items rendteta");
  EXPECT_EQ(sales::order_print::printTables().header, "rendfeja");
}

// The whole letter, byte for byte: control codes, rows, columns and the code page.
TEST_F(OrderLetter, CharacterOutputEqualsTheFixture) {
  const std::string bytes = characters(50);
  const std::string fixture = std::string(VAB_TEST_SOURCE_DIR) + "/sales/order_print/letter/fixtures/order_50.prn";
  if (std::getenv("VAB_WRITE_FIXTURES")) std::ofstream(fixture, std::ios::binary) << bytes;
  std::ifstream in(fixture, std::ios::binary);
  ASSERT_TRUE(in) << fixture;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(bytes, want.str());
}

TEST_F(OrderLetter, TaxNumberTextPrintsAsStored) {
  EXPECT_EQ(sales::ADOSZAM(Value("12345678-2-42")), "12345678-2-42");
  EXPECT_EQ(sales::ADOSZAM(Value::number(12345678242.0)), "12345678-2-42");
}

TEST_F(OrderLetter, ThePdfLetterAsTheAcceptanceReadsIt) {
  const std::string t = pdf([this] { letter(50); });
  for (const char* part : {"Rendelés-visszaigazolás", "LETTERHEAD Demo Kft.", "( 1 )", "W-77", "ITEMS netto brutto Azaz",
                           "Fizetési mód", "Harmadik feltétel", "Budapest, MDY(20250310)", "RENDZAR szöveg"})
    EXPECT_TRUE(has(t, part)) << part << "\n" << t;

  lastKey = kF4;
  const std::string note = pdf([this] { letter(50); });
  EXPECT_TRUE(has(note, "Szállítólevél")) << note;
  EXPECT_FALSE(has(note, "netto"));
  EXPECT_FALSE(has(note, "Fizetési mód"));

  lastKey = 0;
  language = "A";
  EXPECT_TRUE(has(pdf([this] { letter(51); }), "Confirmation of order"));
}

// The LSULAVA installation hands the whole letter to the graphic layout, never as a delivery note.
TEST_F(OrderLetter, SulavaHandsOverToTheGraphicLayout) {
  stand("LSULAVA", [](rt::Args) { return Value(true); });
  std::vector<bool> delivery;
  stand("VIFEJNYOM", [&delivery](rt::Args a) {
    Value szall;
    rt::findVar("lSzallito", szall);
    delivery.push_back(szall.logicalOr(true));
    a.ref(1) = Value::number(a[1].numberOr(0) + 1);
    return Value();
  });
  lastKey = kF4;
  const std::string t = charText(50);
  EXPECT_EQ(delivery, std::vector<bool>{false});
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("CEGFEJLEC"); }));
  EXPECT_FALSE(has(t, "Rendelés-visszaigazolás"));
}

}  // namespace
}  // namespace vab::testing
