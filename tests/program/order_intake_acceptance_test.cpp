// A webshop order from the mailbox to its letters, over a data directory made by
// `vab --create-data` for the web-shop installation ("NOPAN Kft.") on Wednesday 5 March 2025 at
// 10:00, printing graphically into PDF files: the Maildir holds one HTML order mail from the
// configured webshop sender, without a customer number, for 2 × "22001001" (2 540 Ft) and
// 4 × "22001002" (12 700 Ft) at 27 % VAT. The menu rows start the real intake, its review list,
// the print list, the letters and the positioning form in function threads of the program; the
// PDF files are read with pdftotext and the tables with python3-dbf.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/helpers/variants.h"
#include "sales/order_intake/discounts.h"
#include "smtp_test_server.h"
#include "ui/entry/xget.h"
#include "ui/lookup/switches.h"
#include "test_paths.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::runVab;
using testing::top;

using testing::squeezed;
const auto has = testing::hasSqueezed;

using testing::rowsOf;

// The fixture mail with CR LF line ends, as the mailbox keeps it.
std::string fixtureMail() {
  std::ifstream in(fs::path(VAB_TEST_SOURCE_DIR) / "program" / "samples" / "webshop_order.eml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return rt::strtran(rt::strtran(s.str(), "\r\n", "\n"), "\n", "\r\n");
}

// The first word of a PDF that reads `text`.
std::optional<print::test::PdfWord> wordOf(const std::string& pdf, const std::string& text) {
  for (const auto& w : print::test::pdfWords(pdf))
    if (w.text.toStdString() == text) return w;
  return std::nullopt;
}

class OrderIntakeAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-ointake", 2025, 3, 5);
    sales::order_intake::discounts_detail::resetGiftRules();
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "NOPAN Kft.", "--site", "1"}), 0);
    openData();
    // The firm's short name, as the start-up sets it: the web-shop installation's switch.
    rt::publics::set("FelhNev", Value("NOPAN Kft."));
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    site();
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("fizmod", {{{"FIKOD", Value("UT")}, {"FINEV", Value("Utánvét")}, {"FISZOVEG", Value("Utánvét")}}});
    const auto article = [](const char* code, const char* name, double price) {
      return testing::FieldValues{{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                  {"AAR1", Value::number(price, 2)}};
    };
    testing::seedFields("agtor", {article("22001001", "Piros alma", 1000), article("22001002", "Zöld körte", 2500),
                                  article("22001050", "Ajándék bögre", 500), article("22001051", "Ajándék kötény", 800),
                                  article("22001057", "Szállítási díj", 1200)});
    table::workAreas().closeAll();
    std::ofstream(dir_ / "RENDZAR.TXT", std::ios::binary) << "Köszönjük megrendelését!\r\n";
    // The mailbox: one mail in the Maildir of the data directory, arrived 5 March 2025 10:00.
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(dir_ / "Maildir" / sub);
    std::ofstream(dir_ / "Maildir" / "new" / "1741165200.M1P1.webshop", std::ios::binary) << fixtureMail();
    for (const char* n : {"VAB_IMAP_HOST", "VAB_IMAP_USER", "VAB_IMAP_PASSWORD"}) env_.unset(n);
    env_.set("VAB_MAILDIR", "Maildir");
    env_.set("VAB_WEBSHOP_SENDERS", "rendeles@webshop.example");
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    // Four-digit years, as this data directory's counters number (ten-digit order numbers): the
    // dictionary run does not set the flag yet, and without it the letter prints the number as "*".
    rt::publics::set("lEv2000", Value(true));
    // The save dialog of a PDF answered as the clerk would: the next file of the data directory.
    setSaveDialog([this](const SaveDialogRequest&) -> std::optional<std::string> {
      std::lock_guard lock(m_);
      pdfs_.push_back((dir_ / ("print" + std::to_string(pdfs_.size() + 1) + ".pdf")).string());
      return pdfs_.back();
    });
    desk_.open();
  }
  void restore() override {
    setSaveDialog({});
    sales::order_intake::discounts_detail::resetGiftRules();
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
  }

  // Site 1 of the firm: the letterhead's name, address, telephone and clerk.
  void site() {
    const Value desc = rt::publics::get("tphely");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_FALSE(w->eof());
    ASSERT_TRUE(DB_IO(desc, DBIO_RLOCK));
    w->fieldPut("TPCEGNEV", Value("NOPAN Kft."));
    w->fieldPut("TPCIM", Value("1051 Budapest, Fő tér 1."));
    w->fieldPut("TPTELEFON", Value("1-234-5678"));
    w->fieldPut("TPUGYINT", Value("Kovács Anna"));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }

  // The PDF files written so far.
  std::vector<std::string> pdfs() {
    std::lock_guard lock(m_);
    return pdfs_;
  }

  testing::ScopedEnv env_;
  std::mutex m_;
  std::vector<std::string> pdfs_;
};

// The entry fields of a window, in their order.
std::vector<std::shared_ptr<entry::TdcXget>> entryFields(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

TEST_F(OrderIntakeAcceptance, AWebshopMailBecomesAReviewedOrderAndPrintsAsItsLetters) {
  // The intake from its menu row: the count asked, "I" opens the review on the new order.
  FunctionThreadRef t = desk_.fromMenu("Webshop rendelések beolvasása");
  ASSERT_TRUE(t);
  auto box = top(t, "");
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_TRUE(has(allTexts(*box), "|Feldolgozott rendelések száma: 1 db.|Egyéb mailek száma: 0 db.|")) << allTexts(*box);
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  auto review = top(t, "Felülvizsgálatlan rendelés(ek)", box);
  ASSERT_TRUE(review) << onTop(t);
  auto grid = testing::gridOf(*review);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
  // Number, the webshop's identifier, the new partner, the order date and the deadline a week on.
  const std::string listed = "2025100001|W1001|Kiss Anna|2025.03.05|2025.03.12";
  EXPECT_EQ(rowsOf(*grid, 5), std::vector<std::string>{listed});
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  // What an outside tool reads: the header as listed, the items with the volume discount of a
  // 15 240 Ft order (5 %), the two gifts of the fixed rules and the free line, all at their
  // articles' prices; the partner is new, with the mail's name, address, telephone and e-mail.
  EXPECT_EQ(testing::readBack(dir_, "RENDFEJ", "RRENDSZAM,RVRENDSZAM,RVEVOKOD,RFIZETOKOD,RRENDDAT,RSZALLDAT,RFIZETMOD"),
            std::vector<std::string>{"2025100001|W1001|1|1|2025-03-05|2025-03-12|UT"});
  EXPECT_EQ(testing::readBack(dir_, "RENDTET", "RTRENDSZAM,RTTETSZ,RTCIKKSZAM,RTMENNY,RTEGYSAR,RTARENGEDM"),
            (std::vector<std::string>{"2025100001|1|22001001|2.0|1000.0|5.0", "2025100001|2|22001002|4.0|2500.0|5.0",
                                      "2025100001|3|22001050|1.0|500.0|100.0", "2025100001|4|22001051|1.0|800.0|100.0",
                                      "2025100001|5|22001057|1.0|1200.0|100.0"}));
  EXPECT_EQ(testing::readBack(dir_, "PARTNER", "PSZAM,PNEV,PRNEV,PORSZ,PCIM,PSZCIM,PTEL,PVFOLY,PSZFOLY,PMAIL"),
            std::vector<std::string>{"1|Kiss Anna|Kiss Anna|H|Falu|9999|Fő utca 1.|||Kiss Anna: 9999 Falu, Fő utca 1.|+36 30 123 4567|311|4541|"
                                     "kiss.anna@example.hu"});
  // The parser's memo went out first.
  ASSERT_EQ(pdfs().size(), 1u);

  // The print list from its menu row, on the new order.
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> lgrid;
  t = listFromMenu("Rendelések nyomtatása", "Megrendelések", list, lgrid);
  ASSERT_TRUE(t && list && lgrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return lgrid->browse().filledRows() == 1; })) << onTop(t);
  EXPECT_EQ(rowsOf(*lgrid, 7), std::vector<std::string>{"2025100001|2025.03.05|Kiss Anna|1||2025.03.12|Utánvét"});
  const auto printed = [&](size_t n) {
    const bool ok = gui::test::pumpUntil([&] { return pdfs().size() >= n && fs::exists(pdfs()[n - 1]) && gui::test::readsInput(*t->task()); },
                                         30000);
    if (!ok) ADD_FAILURE() << "no letter " << n << ": " << onTop(t);
    return ok ? print::test::pdfText(pdfs()[n - 1]).toStdString() : std::string();
  };

  // Enter: the confirmation, with the hand sums: 2 × 1000 and 4 × 2500 less 5 % give 11 400 net,
  // 27 % VAT 3 078, 14 478 gross; the gifts and the free line are worth nothing.
  gui::test::sendKey(lgrid, key::Enter);
  const std::string letter = printed(2);
  for (const char* part : {"Rendelés-visszaigazolás", "NOPAN Kft.", "1051 Budapest, Fő tér 1.", "Megrendelő: Kiss Anna ( 1 )",
                           "Megrendelésük száma : W1001", "Visszaigazolás száma : B2025100001", "Megrendelésük kelte : 2025.03.05",
                           "Ügyintézőnk : Kovács Anna", "Piros alma", "22001001", "1900.00", "Zöld körte", "9500.00", "Ajándék bögre",
                           "Ajándék kötény", "Szállítási díj", "22001057", "Rendelés összege (netto) :", "11400.00",
                           "Ált. forgalmi adó 27 % :", "3078.00", "Rendelés összege (brutto):", "14478.00", "Azaz Tizennégyezer-négyszázhetvennyolc Forint", "Fizetési mód  : Utánvét", "Szállítási határidő: 2025. március 12.",
                           "Budapest, 2025. március 5.", "Köszönjük megrendelését!"})
    EXPECT_TRUE(has(letter, part)) << part << "\n" << letter;

  // F6: the letters start at row 5, column 8 from now on; the next letter stands lower and further right.
  gui::test::sendKey(lgrid, gui::key::F1 + 5);
  auto form = top(t, "Nyomtatás pozícionálása", list);
  ASSERT_TRUE(form) << onTop(t);
  auto fields = entryFields(*form);
  ASSERT_EQ(fields.size(), 2u) << allTexts(*form);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[i]->hasFocus() && gui::test::readsInput(*t->task()); }, 30000)) << onTop(t);
    gui::test::sendKey(fields[i], key::Home);
    for (size_t n = fields[i]->getEditBuffer().size(); n > 0; --n) gui::test::sendKey(fields[i], key::Del);
    gui::test::sendKeys(fields[i], i == 0 ? "5" : "8");
    gui::test::sendKey(fields[i], i == 0 ? key::Enter : key::PgDn);
  }
  ASSERT_TRUE(top(t, "Megrendelések", form)) << onTop(t);
  EXPECT_EQ(testing::fileBytes(dir_ / "PRRENDAJ.TXT"), "5\r\n8");
  gui::test::sendKey(lgrid, key::Enter);
  printed(3);
  const auto before = wordOf(pdfs()[1], "Rendelés-visszaigazolás"), after = wordOf(pdfs()[2], "Rendelés-visszaigazolás");
  ASSERT_TRUE(before && after);
  EXPECT_GT(after->xMin, before->xMin + 1);
  EXPECT_GT(after->yMin, before->yMin + 1);
  gui::test::sendKey(lgrid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  // In euros at a rate: the language is asked, "A" prints the English confirmation.
  {
    const Value desc = rt::publics::get("rendfej");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_TRUE(DB_IO(desc, DBIO_RLOCK));
    w->fieldPut("RDEVIZA", Value("EUR"));
    w->fieldPut("RDEVSZORZ", Value::number(400, 5));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    table::workAreas().closeAll();
  }
  t = listFromMenu("Rendelések nyomtatása", "Megrendelések", list, lgrid);
  ASSERT_TRUE(t && list && lgrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return lgrid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(lgrid, key::Enter);
  auto language = top(t, "", list);
  ASSERT_TRUE(language) << onTop(t);
  EXPECT_TRUE(has(allTexts(*language), "Angol")) << allTexts(*language);
  ASSERT_TRUE(gui::test::answer(*t, "A"));
  const std::string english = printed(4);
  for (const char* part : {"Confirmation of order", "Customer: Kiss Anna ( 1 )", "Number of your inquiry : W1001", "That is "})
    EXPECT_TRUE(has(english, part)) << part << "\n" << english;
  EXPECT_FALSE(has(english, "Rendelés-visszaigazolás")) << english;
  gui::test::sendKey(lgrid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

// F4 in the print list: the delivery note of the order, its lines without totals, terms or words.
TEST_F(OrderIntakeAcceptance, F4PrintsTheDeliveryNoteWithoutTotals) {
  FunctionThreadRef t = desk_.fromMenu("Webshop rendelések beolvasása");
  ASSERT_TRUE(t);
  ASSERT_TRUE(top(t, "")) << onTop(t);
  ASSERT_TRUE(gui::test::answer(*t, "N"));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> lgrid;
  t = listFromMenu("Rendelések nyomtatása", "Megrendelések", list, lgrid);
  ASSERT_TRUE(t && list && lgrid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return lgrid->browse().filledRows() == 1; })) << onTop(t);
  gui::test::sendKey(lgrid, gui::key::F1 + 3);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return pdfs().size() >= 2 && fs::exists(pdfs()[1]) && gui::test::readsInput(*t->task()); }, 30000))
      << onTop(t);
  const std::string note = print::test::pdfText(pdfs()[1]).toStdString();
  for (const char* part : {"Szállítólevél", "Szállító száma : B2025100001", "Piros alma", "22001057"}) EXPECT_TRUE(has(note, part)) << part << "\n" << note;
  for (const char* part : {"Rendelés-visszaigazolás", "összege", "Azaz", "Fizetési mód"}) EXPECT_FALSE(has(note, part)) << part << "\n" << note;
  gui::test::sendKey(lgrid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

}  // namespace
}  // namespace vab
