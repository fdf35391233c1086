// The print language: a language number taken without asking unless "NYELVKRD.TXT" asks
// always, the box and its entries, Esc; where the partner table keeps the tax number; the text
// check of a VAT account's voucher; a number as text.
#include "invoice_print_fixture.h"
#include "platform/table/dbf.h"
#include "sales/invoice_print/print_language.h"

namespace vab::testing {
namespace {

class PrintLanguageTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    sales::print_language_detail::reset();
    standInChoiceBox(box);
    stand("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
  }
  void TearDown() override {
    sales::print_language_detail::reset();
    InvoicePrintTest::TearDown();
  }
  std::string choose(Value& number, const Value& extra = {}, const Value& boxTitle = {}) {
    sales::print_language_detail::reset();
    return sales::NYELVVAL(extra, number, boxTitle);
  }
  // Asked with no number carried over.
  std::string ask(const Value& extra = {}, const Value& boxTitle = {}) {
    Value number;
    const std::string letter = choose(number, extra, boxTitle);
    asked = number;
    return letter;
  }
  Value asked;

  ChoiceBox box;
  int closed = 0;
};

TEST_F(PrintLanguageTest, AGivenNumberIsTakenUnlessTheMarkerAsksAlways) {
  struct Case {
    bool marker;
    Value number;
    int answer;
    std::string letter;
    bool box;
    double after;  // the number afterwards
  } cases[] = {
      {false, Value(2), 0, "N", false, 2},
      {false, Value(3), 0, "A", false, 3},
      {true, Value(2), 3, "A", true, 3},   // asked all the same, the first entry preselected
      {false, Value(), 2, "N", true, 2},   // no number: asked
      {false, Value(0), 0, "M", true, 0},  // Esc: Hungarian, the number 0
      {true, Value(2), 0, "M", true, 0},
  };
  for (const auto& c : cases) {
    if (c.marker) marker("NYELVKRD.TXT", "");
    else std::filesystem::remove(data_ / "NYELVKRD.TXT");
    box.answer = c.answer;
    box.shown = closed = 0;
    Value number = c.number;
    EXPECT_EQ(choose(number), c.letter) << c.marker << " " << c.answer;
    EXPECT_EQ(box.shown, c.box ? 1 : 0) << c.marker << " " << c.answer;
    EXPECT_EQ(closed, box.shown);
    if (c.box) {
      EXPECT_EQ(box.start, 1);
    }
    EXPECT_DOUBLE_EQ(number.numberOr(-1), c.after) << c.marker << " " << c.answer;
  }
}

TEST_F(PrintLanguageTest, TheBoxOffersTheLanguagesInTheProgramsLanguage) {
  box.answer = 1;
  ask();
  EXPECT_EQ(box.entries, (std::vector<std::string>{"Magyar", "Német", "Angol"}));
  EXPECT_EQ(box.helps, (std::vector<std::string>{"Magyar nyelven", "Német nyelven", "Angol nyelven"}));
  EXPECT_EQ(box.title, "Nyelvezet");
  EXPECT_EQ(box.place, (std::vector<double>{6, 20, 57, 3}));  // push buttons from row 6, column 20

  rt::publics::set("R_Nyelv", Value(2));
  ask(Value(), Value("Druck   "));
  EXPECT_EQ(box.entries, (std::vector<std::string>{"Ungarisch", "Deutsch", "Englisch"}));
  EXPECT_EQ(box.title, "Druck");
  rt::publics::set("R_Nyelv", Value(1));

  // Further languages after the three; the fourth entry answers "O", one beyond it Hungarian.
  box.answer = 4;
  EXPECT_EQ(ask(Value("XOF")), "O");
  EXPECT_EQ(box.entries, (std::vector<std::string>{"Magyar", "Német", "Angol", "Olasz", "Francia"}));
  box.answer = 5;
  EXPECT_EQ(ask(Value("OF")), "M");
  EXPECT_DOUBLE_EQ(asked.numberOr(0), 5);

  // The one installation that prints in Russian: its entry is the fourth.
  rt::publics::set("FelhNev", Value("Ruszki Kft."));
  box.answer = 4;
  EXPECT_EQ(ask(Value("O")), "O");
  EXPECT_EQ(box.entries, (std::vector<std::string>{"Magyar", "Német", "Angol", "Orosz", "Olasz"}));
}

TEST_F(PrintLanguageTest, TheTaxNumberFieldOfThePartnerTable) {
  struct Case {
    std::vector<table::FieldDef> fields;
    int pos;
  } cases[] = {
      {{{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 30, 0}, {"PADO", 'C', 15, 0}, {"PADOSZAM", 'C', 15, 0}}, 3},
      {{{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 30, 0}, {"PORSZ", 'C', 3, 0}, {"PADOSZAM", 'C', 15, 0}}, 4},
      {{{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 30, 0}}, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto& areas = table::workAreas();
    areas.closeAll();
    const std::string path = (data_ / ("PT" + std::to_string(++n) + ".DBF")).string();
    table::createTable(path, c.fields);
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "PARTNER";
    const int partnerArea = areas.use(spec);
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));  // where the caller stands
    const int here = areas.current();
    sales::print_language_detail::reset();
    EXPECT_EQ(sales::ADOSZPOS(), c.pos) << n;
    EXPECT_EQ(areas.current(), here) << n;
    // Kept for the run: the table is not asked again.
    areas.close(partnerArea);
    EXPECT_EQ(sales::ADOSZPOS(), c.pos) << n;
  }
}

TEST_F(PrintLanguageTest, TheVatTextCheckIsCaseSensitive) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"27% ÁFA, ALAP:10000", true},
      {"27% ĆFA, ALAP:10000", true},  // "Á" of the older code page
      {"27% ÁFA, Alap:10000", false},
      {"27% áfa, alap:10000", false},
      {"27% ÁFA", false},
      {"ALAP:10000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sales::AFAFORMELL(c.text), c.ok) << c.text;
  EXPECT_TRUE(sales::AFAFORMELL(rt::upper(rt::alltrim("  27% ÁFA, Alap:10000 "))));
}

TEST_F(PrintLanguageTest, TheVatTextWarningAndANumberAsText) {
  Value captions, letters;
  stand("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    captions = a[4];
    letters = a[5];
    return Value("J");
  });
  EXPECT_EQ(sales::AFAFORMMSG(), "J");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("A főkőnyvi szám valószínűleg ÁFA karton !||")) << boxes[0];
  EXPECT_NE(boxes[0].find("|\"XX% ÁFA, Alap:YYYY\",|"), std::string::npos) << boxes[0];
  EXPECT_EQ(captions.stringOr(""), "Javít");
  EXPECT_EQ(letters.stringOr(""), "INJ");

  EXPECT_EQ(sales::LTRSTR(Value(5)), "5");
  EXPECT_EQ(sales::LTRSTR(Value(-42)), "-42");
  EXPECT_EQ(rt::callFunction("LTRSTR", {Value(1234)}).stringOr(""), "1234");
}

}  // namespace
}  // namespace vab::testing
