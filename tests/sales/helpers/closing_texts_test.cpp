// The closing texts under an invoice's or delivery note's totals: which file is printed for a
// document, where its lines stand, how many lines a counting call reports, the signature-block
// choice kept per document and per task, and the reverse-charge note.
#include "sales/helpers/closing_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "helpers_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"

namespace vab::sales::closing_texts_test {

using rt::Value;

class ClosingTexts : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    closing_texts_detail::reset();
    vab::detail::resetPrinterCodes();
    vab::detail::resetAccentFlag();
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    rt::publics::set("FelhNev", Value("Demo Kft"));
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("K_POS", Value(5));
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= 19; ++i) f.push_back({"F" + std::to_string(i), 'C', 3, 0});
    f[0] = {"SZAMLSZAM", 'C', 10, 0};
    f[6] = {"VRENDSZAM", 'C', 20, 0};
    f[9] = {"FIZETMOD", 'C', 2, 0};
    f[18] = {"DEVNEM", 'C', 3, 0};
    auto row = [](const char* number, const char* mode, const char* ref, const char* currency) {
      std::vector<Value> r(19);
      r[0] = Value(number);
      r[6] = Value(ref);
      r[9] = Value(mode);
      r[18] = Value(currency);
      return r;
    };
    // 1 forint transfer, 2 cash, 3 credit note, 4 euro, 5 another forint invoice
    invoices_ = makeTable("SZLAFEJ", "szlafej", f, {"SZAMLSZAM"},
                          {row("S1", "AT", "", ""), row("S2", "KP", "", ""), row("S3", "AT", "Jóváírás S1", ""),
                           row("S4", "AT", "", "EUR"), row("S5", "AT", "", "")});
    f[0] = {"SZAMLSZAM", 'C', 10, 0};
    deliveries_ = makeTable("SZALLFEJ", "szallfej", f, {"SZAMLSZAM"}, {row("L1", "KP", "", ""), row("L2", "AT", "", "EUR")});
    orders_ = makeTable("RENDFEJ", "rendfej",
                        {{"RRENDSZAM", 'N', 10, 0}, {"RFIZETMOD", 'C', 2, 0}, {"VRENDSZAM", 'C', 20, 0}}, {"RRENDSZAM"},
                        {{Value(7), Value("AT"), Value("Jóváírás 1")}, {Value(8), Value("KP"), Value("")}});
  }
  void TearDown() override {
    print::PrinterDevice::close();
    scope_.reset();
    closing_texts_detail::reset();
    vab::detail::resetPrinterCodes();
    HelpersTest::TearDown();
  }

  void file(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }
  void drop(const std::string& name) { std::filesystem::remove(root_ + "/" + name); }

  // Makes record `recno` of the table current.
  void on(const Value& desc, uint32_t recno) {
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(recno);
  }

  // What a print run sends to the character printer, as lines of text (row 0 first), with the
  // condensed codes shown as <C> and <c>.
  std::vector<std::string> printed(const std::function<void()>& run) {
    // Outside /dev/shm: a print target under /dev is taken for a device.
    const std::string out = (std::filesystem::temp_directory_path() / ("vab-closing-" + std::to_string(::getpid()) + ".prn")).string();
    std::filesystem::remove(out);
    print::PrinterDevice::setPrintFile(out);
    run();
    print::PrinterDevice::close();
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    in.close();
    std::filesystem::remove(out);
    for (const auto& [code, shown] : {std::pair<std::string, std::string>{PR_V(3), "<C>"}, {PR_V(4), "<c>"}})
      for (size_t p; !code.empty() && (p = bytes.find(code)) != std::string::npos;) bytes.replace(p, code.size(), shown);
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes.compare(i, 2, "\r\n") == 0) {
        lines.emplace_back();
        ++i;
      } else {
        lines.back() += bytes[i];
      }
    }
    for (auto& l : lines) l = rt::cp852ToUtf8(l);
    return lines;
  }

  int count(Value (*f)(const Value&, const Value&), const char* type = "") {
    return static_cast<int>(f(Value(true), Value(type)).numberOr(-1));
  }

  // The offered entries of the signature-block choice; answers `answer`.
  void choiceAnswers(int answer) {
    rt::registerFunction("BOXMENU", [this, answer](rt::Args a) {
      ++asked;
      offered.clear();
      for (const Value& e : a[1].asArray()->items) offered.push_back(e.asArray()->at(1).stringOr(""));
      helps.clear();
      for (const Value& e : a[2].asArray()->items) helps.push_back(e.stringOr(""));
      title = a[3].stringOr("");
      return Value(answer);
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return Value();
    });
  }

  Value invoices_, deliveries_, orders_;
  int asked = 0, closed = 0;
  std::vector<std::string> offered, helps;
  std::string title;

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(ClosingTexts, TheFileFollowsTheCurrencyAndTheTypeCode) {
  file("HITFIGY.TXT", "forint");
  file("HITFIGYE.TXT", "euro E");
  file("HITFIGYK.TXT", "euro K");
  const struct {
    uint32_t recno;
    const char* type;
    bool withK;
    const char* text;
  } cases[] = {
      {1, "K", true, "forint"},  {1, "", true, "forint"},   {4, "K", true, "euro K"},
      {4, "K", false, "euro E"}, {4, "", true, "euro E"},   {4, "X", true, "euro E"},
  };
  for (const auto& c : cases) {
    if (c.withK) file("HITFIGYK.TXT", "euro K");
    else drop("HITFIGYK.TXT");
    on(invoices_, c.recno);
    const auto lines = printed([&] { SZLAZAR(Value(), Value(c.type)); });
    ASSERT_EQ(lines.size(), 3u) << c.recno << c.type;
    EXPECT_EQ(std::string(rt::alltrim(lines[2])), c.text) << c.recno << " " << c.type << " " << c.withK;
  }
  // The delivery note's own file, chosen the same way.
  file("SZALLSZ.TXT", "szallito forint");
  file("SZALLSZE.TXT", "szallito euro");
  on(deliveries_, 2);
  EXPECT_EQ(std::string(rt::alltrim(printed([] { SZALLZAR(Value(), Value("K")); }).back())), "szallito euro");
}

TEST_F(ClosingTexts, CashAndCreditNotesGetNoInvoiceRemark) {
  file("HITFIGY.TXT", "Köszönjük!");
  file("SZALLSZ.TXT", "Átvettem.");
  const struct {
    Value desc;
    uint32_t recno;
    Value (*fn)(const Value&, const Value&);
    int lines;
    const char* what;
  } cases[] = {
      {invoices_, 1, SZLAZAR, 1, "transfer invoice"},
      {invoices_, 2, SZLAZAR, 0, "cash invoice"},
      {invoices_, 3, SZLAZAR, 0, "credit note"},
      {deliveries_, 1, SZALLZAR, 1, "cash delivery note"},
      {orders_, 1, SZLAZAR, 1, "order table: its reference is no credit-note mark"},
      {orders_, 2, SZLAZAR, 0, "order table paid in cash"},
  };
  for (const auto& c : cases) {
    on(c.desc, c.recno);
    EXPECT_EQ(count(c.fn), c.lines) << c.what;
    const auto lines = printed([&] { c.fn(Value(), Value()); });
    EXPECT_EQ(lines.size(), c.lines ? 3u : 1u) << c.what;
  }
  // No file, or an empty one: nothing, no message.
  on(invoices_, 1);
  file("HITFIGY.TXT", " \r\n");
  EXPECT_EQ(count(SZLAZAR), 0);
  drop("HITFIGY.TXT");
  EXPECT_EQ(count(SZLAZAR), 0);
  EXPECT_EQ(printed([] { SZLAZAR(); }), std::vector<std::string>{""});
}

TEST_F(ClosingTexts, RemarkLinesAreCentredOnTheFormTwoRowsDown) {
  const std::string longLine = std::string(60, 'a') + " " + std::string(69, 'b');  // 130 characters
  file("HITFIGY.TXT", "Fizetendő 8 napon át\r\n   Köszönjük a vásárlást!   \r\n" + longLine);
  on(invoices_, 1);
  EXPECT_EQ(count(SZLAZAR), 4);
  const std::vector<std::string> golden = {
      "",
      "",
      std::string(5 + 33, ' ') + "Fizetendő 8 napon át",    // 20 characters: K_POS + 33
      std::string(5 + 32, ' ') + "Köszönjük a vásárlást!",  // 22: K_POS + 32
      std::string(5 + 13, ' ') + std::string(60, 'a'),       // 60: K_POS + 13
      std::string(5 + 8, ' ') + std::string(69, 'b'),        // 69: K_POS + 8.5, the printer's column 13
  };
  EXPECT_EQ(printed([] { SZLAZAR(); }), golden);

  // The installation with its own font prints them left-aligned.
  rt::publics::set("FelhNev", Value("Lomib Bt"));
  EXPECT_EQ(SPECBETU(), "12.Trebuchet MS");
  const auto left = printed([] { SZLAZAR(); });
  ASSERT_EQ(left.size(), 6u);
  EXPECT_EQ(left[2], "     Fizetendő 8 napon át");
  EXPECT_EQ(left[3], "     Köszönjük a vásárlást!");
  rt::publics::set("FelhNev", Value("Demo Kft"));
  EXPECT_EQ(SPECBETU(), "");
}

TEST_F(ClosingTexts, SignatureBlockPrintsItsLinesAsTheyStand) {
  const std::string longLine = std::string(60, 'a') + " " + std::string(69, 'b');
  file("CEGALAIR.TXT", "  Aláírás\r\n" + longLine);
  choiceAnswers(1);
  on(invoices_, 1);
  EXPECT_EQ(count(SZLAZAR1), 2);  // 130 characters fit the 150 of the block
  const std::vector<std::string> golden = {"", "", "       Aláírás", "     " + longLine};
  EXPECT_EQ(printed([] { SZLAZAR1(); }), golden);
  EXPECT_EQ(asked, 0);  // only the base file: nothing to choose
}

TEST_F(ClosingTexts, SignatureVariantIsChosenOncePerDocument) {
  file("CEGALAIR.TXT", "alap");
  file("CEGALAI1.TXT", "  első");
  file("CEGALAI2.TXT", "második\r\nsor");
  file("CEGALAIX.TXT", "betűs");
  choiceAnswers(3);
  on(invoices_, 1);
  EXPECT_EQ(count(SZLAZAR1), 2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(title, "Számla szöveg típusok");
  EXPECT_EQ(offered, (std::vector<std::string>{"CEGALAIR.TXT számla szöveg", "CEGALAI1.TXT számla szöveg",
                                               "CEGALAI2.TXT számla szöveg"}));
  EXPECT_EQ(helps, (std::vector<std::string>{"alap", "első", "második\r\nsor"}));
  EXPECT_EQ(printed([] { SZLAZAR1(); }).back(), "     sor");
  EXPECT_EQ(asked, 1);  // the print of the same document does not ask

  // Another document asks again; Esc leaves the base file.
  choiceAnswers(0);
  on(invoices_, 5);
  EXPECT_EQ(printed([] { SZLAZAR1(); }).back(), "     alap");
  EXPECT_EQ(asked, 2);
  // Back to the first document: it is another document than the last one, so it asks again.
  on(invoices_, 1);
  SZLAZAR1(Value(true));
  EXPECT_EQ(asked, 3);
}

TEST_F(ClosingTexts, ALetteredVariantIsNoChoiceAndNoBaseFileNoBlock) {
  file("CEGALAIR.TXT", "alap");
  file("CEGALAIX.TXT", "betűs");
  choiceAnswers(2);
  on(invoices_, 1);
  EXPECT_EQ(count(SZLAZAR1), 1);
  EXPECT_EQ(asked, 0);
  drop("CEGALAIR.TXT");
  file("CEGALAI1.TXT", "első");
  on(invoices_, 5);
  EXPECT_EQ(count(SZLAZAR1), 0);
  EXPECT_EQ(printed([] { SZLAZAR1(); }), std::vector<std::string>{""});
  EXPECT_EQ(asked, 0);
}

TEST_F(ClosingTexts, ForeignCurrencySignatureUsesTheTypeLetter) {
  file("CEGALAIR.TXT", "alap");
  file("CEGALAIK.TXT", "K változat");
  choiceAnswers(0);
  on(invoices_, 4);  // euro
  EXPECT_EQ(printed([] { SZLAZAR1(Value(), Value("K")); }).back(), "     K változat");
  on(invoices_, 1);  // forint: the type letter does not count
  EXPECT_EQ(printed([] { SZLAZAR1(Value(), Value("K")); }).back(), "     alap");
}

TEST_F(ClosingTexts, EachTaskKeepsItsOwnSignatureChoice) {
  file("CEGALAIR.TXT", "alap");
  file("CEGALAI1.TXT", "első");
  file("CEGALAI2.TXT", "második");
  choiceAnswers(2);
  on(invoices_, 1);
  EXPECT_EQ(printed([] { SZLAZAR1(); }).back(), "     első");
  {
    // A second function window prints the same invoice: it has chosen nothing yet.
    rt::Task other("other");
    rt::TaskScope in(other);
    rt::setTaskDataDir(root_);
    rt::PrivateScope vars;
    vars.declare("K_POS", Value(0));
    choiceAnswers(3);
    ASSERT_TRUE(DBSELECT(invoices_, Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(1);
    EXPECT_EQ(printed([] { SZLAZAR1(); }).back(), "második");
    EXPECT_EQ(asked, 2);
    table::workAreas().closeAll();
  }
  // The first window still has its own.
  EXPECT_EQ(printed([] { SZLAZAR1(); }).back(), "     első");
  EXPECT_EQ(asked, 2);
}

TEST_F(ClosingTexts, ReverseChargeNoteIsCondensedTwoRowsDown) {
  const std::vector<std::string> golden = {
      "<C>",
      "",
      "     Az általános forgalmi adóról szóló 2007. Évi CXXVII. törvény (továbbiakban: Áfa tv.) 2015. január elsejétől "
      "hatályos 142. p",
      "     (1) bekezdése j) pontja és 6/B számú melléklete alapján az egyéb törvényi feltételek fennállása esetén a fenti "
      "termékek",
      "     értékesítése is fordított adózás alá tartozik.<c>",
  };
  EXPECT_EQ(printed([] { rt::callFunction("FORDADOTERM"); }), golden);
}

}  // namespace vab::sales::closing_texts_test
