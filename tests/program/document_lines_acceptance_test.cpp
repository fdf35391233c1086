// A new invoice's lines and an invoice from delivery notes as a clerk meets them, over a data
// directory made as `vab --create-data` makes it, on 14 March 2025, with article 123 at 1000
// (VAT "27") and 10 of it in stock at site 1, and the customers 1 and 2. The menu starts the
// real header editor, line editor, delivery-note list and note invoicing in function threads
// of the program: their forms, browses, price box and message boxes are typed into and
// answered as the clerk would, and the real checks, totals, numbering and stock posting run.
// Two workstations are two processes that save or invoice at once. python3-dbf reads the
// tables back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/dict/create.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "second_station.h"
#include "station_process.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::allTexts;
using testing::answerUntil;
using testing::button;
using testing::entries;
using testing::fill;
using testing::onTop;
using testing::shown;
using testing::top;

constexpr int kF5 = key::F1 + 4, kF6 = key::F1 + 5;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DocumentLinesAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-lines", 2025, 3, 14);
    const char* shared = std::getenv("VAB_LINES_STATIONS_DIR");
    if (shared) {
      // A workstation of a test that runs two: on the test's data, its own folder removed.
      own_ = dir_;
      dir_ = shared;
      meet_ = std::getenv("VAB_LINES_STATIONS_MEET");
      name_ = std::getenv("VAB_LINES_STATION");
    } else {
      db::createDataDir({dir_.string(), "Demo Kft.", 1});
      // The installation keeps delivery notes.
      testing::addCatalogueTables(dir_, {"SZALLFEJ", "SZALLTET"});
    }
    openData();
    rt::publics::set("nTphKod", Value(1));
    if (!shared) seed();
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    desk_.open();
  }
  void TearDown() override {
    if (!own_.empty()) dir_ = own_;
    testing::DeskTest::TearDown();
  }
  virtual void seed() {
    testing::seedFields("fizmod", {{{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FINAP", Value(8)}}});
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PRNEV", Value("Teszt")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}},
                                    {{"PSZAM", Value(2)}, {"PNEV", Value("Másik Kft.")}, {"PRNEV", Value("Másik")}, {"PORSZ", Value("HU")},
                                     {"PFIZMOD", Value("ÁT")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("123")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}, {"AELSZAR", Value::number(600, 2)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("123")}, {"RNYITOKM", Value::number(10, 3)}}});
  }

  // Two workstations, each this test program again in a process of its own running `filter` on
  // this data: each reports a line into the meeting folder. Both are let on at once once both
  // have written "ready-N" there. The reports.
  std::vector<std::string> twoStations(const std::string& filter) {
    table::workAreas().closeAll();
    std::vector<std::string> reports =
        testing::stationsAtOnce("VAB_LINES_STATIONS_DIR", dir_, filter, "VAB_LINES_STATIONS_MEET", "VAB_LINES_STATION");
    EXPECT_EQ(reports.size(), 2u);
    return reports;
  }
  // At a station: both stations at this point before either goes on.
  void together() {
    testing::touch(meet_ / ("ready-" + name_));
    ASSERT_TRUE(gui::test::pumpUntil([&] { return fs::exists(meet_ / "go"); }, 240000));
  }
  void report(const std::string& line) { testing::touch(meet_ / ("report-" + name_), line); }
  bool station() const { return !own_.empty(); }

  // The stock table as python3-dbf reads it: "site|article|opening + in - out" per record.
  std::string stock() const {
    std::string out;
    for (const std::string& row : testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RNYITOKM,RNOVEKM,RCSOKKM")) {
      const std::vector<std::string> cells = testing::cellsOfRow(row);
      if (cells.size() < 5) return "unreadable: " + row;
      // An amount never written reads as None.
      auto amount = [](const std::string& c) { return c == "None" ? 0.0 : rt::val(c).value; };
      out += (out.empty() ? "" : ";") + cells[0] + "|" + cells[1] + "|" +
             rt::fixedText(amount(cells[2]) + amount(cells[3]) - amount(cells[4]), 0);
    }
    return out;
  }

  fs::path own_, meet_;
  std::string name_;
};

// --- A new invoice ------------------------------------------------------------------------------

class NewInvoiceLines : public DocumentLinesAcceptance {
 protected:
  // The rows of the price box on top, trimmed and joined by ","; the first price taken.
  static std::string takePrice(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& under) {
    auto box = top(t, "Árak", under);
    if (!box) {
      ADD_FAILURE() << "no price box: " << onTop(t);
      return "";
    }
    std::string rows;
    for (const std::string& s : gui::test::texts(*box))
      if (s != " i ") rows += (rows.empty() ? "" : ",") + std::string(rt::alltrim(s));
    gui::test::sendKey(*t, key::Enter);
    return rows;
  }

  // "Számla felvétele": customer 1, paying by transfer, today; the header saved. Its line: `qty`
  // of 123 from warehouse 1 at its sale price, the price box's rows noted, valued on the form
  // (net, VAT, gross noted); saved, the next line form left empty. The line browse, once it
  // reads; the form's provisional number in `number`.
  std::shared_ptr<gui::Window> typeInvoice(FunctionThreadRef& t, const std::string& qty, std::string& number) {
    t = desk_.fromMenu("Számla felvétele");
    if (!t) return nullptr;
    auto form = top(t, "Számla fejléc adatok");
    if (!form) {
      ADD_FAILURE() << onTop(t);
      return nullptr;
    }
    for (const auto& [field, text] : std::vector<std::pair<int, std::string>>{{23, "1"}, {5, "1"}, {10, "ÁT"}, {2, "20250314"}})
      if (!fill(t, *form, field, text)) return nullptr;
    number = shown(*form, 1);
    if (!testing::press(t, *form, key::PgDn)) return nullptr;
    auto line = top(t, "számla tétel felvitele", form);
    if (!line) {
      ADD_FAILURE() << onTop(t);
      return nullptr;
    }
    if (!fill(t, *line, 3, "123")) return nullptr;
    prices.push_back(takePrice(t, line));
    if (!fill(t, *line, 12, "1") || !fill(t, *line, 4, qty)) return nullptr;
    gui::test::pumpUntil([&] { return shown(*line, 22) != "0.00"; });
    lineValues.push_back(shown(*line, 18) + "|" + shown(*line, 20) + "|" + shown(*line, 22));
    if (!testing::press(t, *line, key::PgDn)) return nullptr;
    auto next = top(t, "számla tétel felvitele", line);
    if (!next) {
      ADD_FAILURE() << onTop(t);
      return nullptr;
    }
    gui::test::sendKey(*t, key::Esc);
    auto lines = top(t, number + " számú számla tételei", next);
    if (!lines) ADD_FAILURE() << onTop(t);
    return lines;
  }

  // The lines accepted: the windows that follow, the stock change confirmed and the print not
  // asked for, until the function ends; their texts.
  static std::vector<std::string> accept(const FunctionThreadRef& t, gui::Window& lines) {
    auto ok = button(lines, "Jóváhagy : CTRL+Enter");
    if (!ok) {
      ADD_FAILURE() << allTexts(lines);
      return {};
    }
    ok->click();
    auto seen = answerUntil(t, nullptr, [](const std::string& text) {
      // A lock held longer than the access layer waits: retried.
      if (has(text, "Készletmódosítás következik !") || has(text, "Megkíséreljem mégegyszer ?")) return std::string("I");
      return std::string("N");
    });
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
    return seen;
  }

  std::vector<std::string> prices, lineValues;
};

TEST_F(NewInvoiceLines, ALineOfTwoIsValuedNumberedAndPostedToStock) {
  FunctionThreadRef t;
  std::string provisional;
  auto lines = typeInvoice(t, "2", provisional);
  ASSERT_TRUE(lines);
  EXPECT_TRUE(has(allTexts(*lines), "Árak : F6")) << allTexts(*lines);
  EXPECT_EQ(lineValues, std::vector<std::string>{"2,000.00|540.00|2,540.00"});
  // The sums stand under the net, VAT and gross columns of a line table with a warehouse.
  auto grid = testing::gridOf(*lines);
  ASSERT_TRUE(grid);
  gui::Browse& b = grid->browse();
  std::vector<std::pair<int, std::string>> footers;
  for (int c = 2; c <= b.colCount(); ++c)
    if (const std::string f(rt::alltrim(b.footingText(c))); !f.empty()) footers.emplace_back(c, f);
  EXPECT_EQ(footers, (std::vector<std::pair<int, std::string>>{{8, "2,000.00"}, {11, "540.00"}, {12, "2,540.00"}}));
  // The line's amounts as its footers and its unit price show: thousands and two decimals.
  std::vector<std::string> amounts;
  for (int c : {5, 8, 11, 12}) amounts.emplace_back(rt::alltrim(b.cellText(1, c)));
  EXPECT_EQ(amounts, (std::vector<std::string>{"1,000.00", "2,000.00", "540.00", "2,540.00"}));
  // F6 on the line: the price box again.
  gui::test::sendKey(grid, kF6);
  prices.push_back(takePrice(t, lines));
  // The price box after the article, then on F6: the article's four sale prices.
  EXPECT_EQ(prices, (std::vector<std::string>{"1000.00,0.00,0.00,0.00", "1000.00,0.00,0.00,0.00"}));
  ASSERT_TRUE(top(t, provisional + " számú számla tételei"));
  // Leaving asked for the stock change once; then the print question.
  const auto seen = accept(t, *lines);
  ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen[0].rfind("Készletmódosítás következik !", 0), 0u) << seen[0];
  EXPECT_TRUE(has(seen[1], "A nyomtatás indítható ?")) << seen[1];

  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZALLDAT,VEVOKOD,FIZETOKOD,FIZETMOD,SZOSSZEG,LKESZ,KTELEPKOD");
  ASSERT_EQ(heads.size(), 1u);
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  ASSERT_FALSE(number.empty());
  // The final number is the one the form showed: no other invoice took it.
  EXPECT_EQ(number, provisional);
  EXPECT_EQ(heads[0], number + "|2025-03-14|1|1|ÁT|2540.0|2|1");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,STRAKTAR,SZTAFA"),
            std::vector<std::string>{number + "|1|123|2.0|1000.0|1|27"});
  EXPECT_EQ(stock(), "1|123|8");
  for (const auto& e : fs::directory_iterator(dir_ / "WORK")) ADD_FAILURE() << e.path() << " left behind";
}

// After a saved invoice another new one is typed and left with Esc: the clerk is asked whether to
// leave cancelling it, answers no correction, and nothing of it is kept.
TEST_F(NewInvoiceLines, AnotherNewInvoiceLeftWithEscKeepsNothing) {
  FunctionThreadRef t;
  std::string provisional;
  auto lines = typeInvoice(t, "2", provisional);
  ASSERT_TRUE(lines);
  accept(t, *lines);
  const auto first = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG");
  ASSERT_EQ(first.size(), 1u);
  const auto firstLines = testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY");
  lines = typeInvoice(t, "3", provisional);
  ASSERT_TRUE(lines);
  // Its line was valued as typed before it was dropped.
  ASSERT_EQ(lineValues.size(), 2u);
  EXPECT_EQ(lineValues[1], "3,000.00|810.00|3,810.00");
  auto grid = testing::gridOf(*lines);
  ASSERT_TRUE(grid);
  gui::test::sendKey(grid, key::Esc);
  // One question, the cancelling one, answered no correction; then the function ends.
  const auto second = answerUntil(t, nullptr, [](const std::string&) { return std::string("N"); });
  ASSERT_EQ(second.size(), 1u) << ::testing::PrintToString(second);
  EXPECT_EQ(second[0].rfind("Kilépés stornozással|Stornozás következik !|Vissza kíván térni a javításhoz ?", 0), 0u) << second[0];
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  EXPECT_EQ(testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG"), first);
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY"), firstLines);
  EXPECT_EQ(stock(), "1|123|8");
  for (const auto& e : fs::directory_iterator(dir_ / "WORK")) ADD_FAILURE() << e.path() << " left behind";
}

// A workstation of the test below: its invoice of 2 of 123 typed, its lines accepted once both
// stations are there. It reports "saved" when the stock change and the print were asked.
TEST_F(NewInvoiceLines, StationSavesItsInvoice) {
  if (!station()) GTEST_SKIP() << "a workstation of NewInvoiceLines.TwoWorkstationsSavingAtOncePostBothLines, which runs it";
  FunctionThreadRef t;
  std::string provisional;
  auto lines = typeInvoice(t, "2", provisional);
  ASSERT_TRUE(lines);
  ASSERT_NO_FATAL_FAILURE(together());
  const auto seen = accept(t, *lines);
  report(seen.size() == 2 && has(seen[0], "Készletmódosítás következik !") && has(seen[1], "A nyomtatás indítható ?")
             ? std::string("saved")
             : "told " + ::testing::PrintToString(seen));
}

// Two workstations type a new invoice of the same article each and save at once: both are
// stored under consecutive numbers, each with its own line, and the stock loses both.
TEST_F(NewInvoiceLines, TwoWorkstationsSavingAtOncePostBothLines) {
  if (station()) GTEST_SKIP();
  const auto reports = twoStations("NewInvoiceLines.StationSavesItsInvoice");
  for (const std::string& r : reports) EXPECT_EQ(r, "saved");
  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG");
  ASSERT_EQ(heads.size(), 2u);
  std::vector<std::string> numbers;
  for (const std::string& h : heads) {
    numbers.push_back(h.substr(0, h.find('|')));
    EXPECT_EQ(h, numbers.back() + "|2540.0");
  }
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers[0].size(), numbers[1].size());
  EXPECT_EQ(std::stoll(numbers[1]), std::stoll(numbers[0]) + 1) << numbers[0] << " " << numbers[1];
  auto lines = testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY");
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{numbers[0] + "|1|123|2.0", numbers[1] + "|1|123|2.0"}));
  EXPECT_EQ(stock(), "1|123|6");
}

// --- Delivery notes to one invoice --------------------------------------------------------------

class NoteListInvoicing : public DocumentLinesAcceptance {
 protected:
  void seed() override {
    DocumentLinesAcceptance::seed();
    // SZ1 and SZ2 of payer 1, SZ3 of payer 2, none invoiced; their lines of article 123.
    auto note = [](const char* n, int partner) {
      return testing::FieldValues{{"SZAMLSZAM", Value(n)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                  {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"VEVOKOD", Value(partner)},
                                  {"FIZETOKOD", Value(partner)}, {"FIZETMOD", Value("ÁT")}, {"LKESZ", Value(1)}, {"KTELEPKOD", Value(1)}};
    };
    testing::seedFields("szallfej", {note("SZ1", 1), note("SZ2", 1), note("SZ3", 2)});
    auto line = [](const char* n, int item, double qty) {
      return testing::FieldValues{{"SZAMLSZM", Value(n)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value("123")}, {"ELMENNY", Value::number(qty, 2)},
                                  {"ELEGYSAR", Value::number(1000, 2)}, {"STRAKTAR", Value(1)}, {"SZTAFA", Value("27")}};
    };
    testing::seedFields("szalltet", {line("SZ1", 1, 1), line("SZ1", 2, 2), line("SZ2", 1, 3), line("SZ3", 1, 4)});
  }

  // "Szállító lista": the partner prompt left empty and accepted, so every open note is listed.
  // The list, once it shows the three notes.
  std::shared_ptr<gui::Window> noteList(FunctionThreadRef& t) {
    t = desk_.fromMenu("Szállító lista");
    if (!t) return nullptr;
    auto prompt = top(t, "Számlázandó partner");
    if (!prompt) {
      ADD_FAILURE() << onTop(t);
      return nullptr;
    }
    gui::test::sendKey(*t, key::PgDn);
    auto list = top(t, "Szállító lista", prompt);
    if (!list || !testing::gridOf(*list)) {
      ADD_FAILURE() << onTop(t);
      return nullptr;
    }
    if (!gui::test::pumpUntil([&] { return testing::gridOf(*list)->browse().filledRows() == 3; })) ADD_FAILURE() << allTexts(*list);
    return list;
  }

  // The cursor on the note `number`.
  static bool onNote(const std::shared_ptr<gui::BrowseControl>& grid, const std::string& number) {
    gui::Browse& b = grid->browse();
    for (int r = 1; r <= b.filledRows(); ++r)
      if (rt::alltrim(b.cellText(r, 1)) == number) return testing::cursorOnto(grid, number, r < b.rowPos() ? key::Up : key::Down);
    return false;
  }
  // How the list shows column `column` of note `number`: "highlighted" or "plain" (in the list's
  // own colour). The cursor stands in another column.
  static std::string shade(gui::Browse& b, const std::string& number, int column) {
    for (int r = 1; r <= b.filledRows(); ++r)
      if (rt::alltrim(b.cellText(r, 1)) == number) return b.cellColorIndex(r, column) == 1 ? "plain" : "highlighted";
    return "not listed";
  }
  // A key pressed on note `number`; the boxes it brings, answered as `answer` says, until the
  // list reads again; their texts.
  static std::vector<std::string> pressOn(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& list, const std::string& number,
                                          int keyCode, const std::function<std::string(const std::string&)>& answer) {
    auto grid = testing::gridOf(*list);
    if (!onNote(grid, number)) {
      ADD_FAILURE() << "no note " << number;
      return {};
    }
    gui::test::sendKey(grid, keyCode);
    return answerUntil(t, list, answer);
  }
  // The note invoicing's questions answered: invoiced, the header not checked, not printed; a
  // lock held longer than the access layer waits retried.
  static std::string invoicing(const std::string& text) {
    if (has(text, "A szállító számlázható ?") || has(text, "Megkíséreljem mégegyszer ?")) return "I";
    if (has(text, "A számlafej adatait ellenőrzi ?") || has(text, "A számla nyomtatható ?")) return "N";
    return "O";
  }
};

TEST_F(NoteListInvoicing, TwoNotesOfOnePayerMarkedAndInvoicedAnotherPayersNoteRefused) {
  FunctionThreadRef t;
  auto list = noteList(t);
  ASSERT_TRUE(list);
  auto grid = testing::gridOf(*list);
  gui::Browse& b = grid->browse();
  EXPECT_EQ(testing::rowsOf(*grid, 1), (std::vector<std::string>{"SZ1", "SZ2", "SZ3"}));
  std::map<std::string, std::string> marked, invoiced;
  for (const char* no : {"SZ1", "SZ2"}) EXPECT_TRUE(pressOn(t, list, no, '+', invoicing).empty()) << no;
  // The other payer's note is refused and not marked.
  const auto onThird = pressOn(t, list, "SZ3", '+', invoicing);
  ASSERT_EQ(onThird.size(), 1u) << ::testing::PrintToString(onThird);
  EXPECT_TRUE(has(onThird[0], "A szállítókon szereplő partner kódok nem egyeznek,|nem vonhatók össze !")) << onThird[0];
  // Marked notes are highlighted in the second column (the cursor in the first).
  ASSERT_TRUE(gui::test::pumpUntil([&] { return shade(b, "SZ2", 2) == "highlighted"; })) << shade(b, "SZ2", 2);
  for (const char* no : {"SZ1", "SZ2", "SZ3"}) marked[no] = shade(b, no, 2);
  EXPECT_EQ(marked, (std::map<std::string, std::string>{{"SZ1", "highlighted"}, {"SZ2", "highlighted"}, {"SZ3", "plain"}}));
  const auto questions = pressOn(t, list, "SZ1", kF5, invoicing);
  ASSERT_EQ(questions.size(), 3u) << ::testing::PrintToString(questions);
  EXPECT_TRUE(has(questions[0], "A szállító számlázható ?")) << questions[0];
  // Invoiced notes stay listed, highlighted in the first column (the cursor moved to the second).
  gui::test::sendKey(grid, key::Right);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.colPos() == 2 && shade(b, "SZ2", 1) == "highlighted"; })) << shade(b, "SZ2", 1);
  for (const char* no : {"SZ1", "SZ2", "SZ3"}) invoiced[no] = shade(b, no, 1);
  EXPECT_EQ(invoiced, (std::map<std::string, std::string>{{"SZ1", "highlighted"}, {"SZ2", "highlighted"}, {"SZ3", "plain"}}));
  EXPECT_EQ(testing::rowsOf(*grid, 1), (std::vector<std::string>{"SZ1", "SZ2", "SZ3"}));
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);

  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZALLDAT,VEVOKOD,FIZETOKOD,FIZETMOD,SZMEGJ,SZOSSZEG");
  ASSERT_EQ(heads.size(), 1u);
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(heads[0], number + "|2025-03-14|1|1|ÁT|SZ1,SZ2 száll.|7620.0");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,SZTAFA"),
            (std::vector<std::string>{number + "|1|123|1.0|1000.0|27", number + "|2|123|2.0|1000.0|27", number + "|3|123|3.0|1000.0|27"}));
  EXPECT_EQ(testing::readBack(dir_, "SZALLFEJ", "SZAMLSZAM,LKESZ"), (std::vector<std::string>{"SZ1|9", "SZ2|9", "SZ3|1"}));
  // The notes' stock stays as the notes posted it: the invoice posts none.
  EXPECT_EQ(stock(), "1|123|10");
}

// A workstation of the test below: SZ1 and SZ2 marked, F5 on SZ1 once both stations are there.
// It reports "made" when the invoice's three questions came, or else what it was told.
TEST_F(NoteListInvoicing, StationInvoicesTheTwoNotes) {
  if (!station()) GTEST_SKIP() << "a workstation of NoteListInvoicing.TwoWorkstationsInvoicingTheSameNotesMakeOneInvoice, which runs it";
  FunctionThreadRef t;
  auto list = noteList(t);
  ASSERT_TRUE(list);
  for (const char* no : {"SZ1", "SZ2"}) ASSERT_TRUE(pressOn(t, list, no, '+', invoicing).empty()) << no;
  ASSERT_NO_FATAL_FAILURE(together());
  const auto told = pressOn(t, list, "SZ1", kF5, invoicing);
  gui::test::sendKey(testing::gridOf(*list), key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  const bool made = told.size() == 3 && has(told[0], "A szállító számlázható ?") && has(told[1], "A számlafej adatait ellenőrzi ?") &&
                    has(told[2], "A számla nyomtatható ?");
  std::string text;
  for (const std::string& x : told) text += (text.empty() ? "" : " / ") + x;
  report(made ? std::string("made") : text);
}

// Two workstations mark the same two notes and press F5 at once: one invoice is made of them;
// the other station is told the notes are held or invoiced, and writes nothing.
TEST_F(NoteListInvoicing, TwoWorkstationsInvoicingTheSameNotesMakeOneInvoice) {
  if (station()) GTEST_SKIP();
  const auto reports = twoStations("NoteListInvoicing.StationInvoicesTheTwoNotes");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(std::count(reports.begin(), reports.end(), "made"), 1) << reports[0] << " || " << reports[1];
  for (const std::string& r : reports) {
    if (r == "made") continue;
    EXPECT_TRUE(has(r, "SZ1 szállítót más munkahely használja !") || has(r, "SZ1 számlázott szállító !")) << r;
  }
  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZMEGJ,SZOSSZEG");
  ASSERT_EQ(heads.size(), 1u);
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  EXPECT_EQ(heads[0], number + "|SZ1,SZ2 száll.|7620.0");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM").size(), 3u);
  EXPECT_EQ(testing::readBack(dir_, "SZALLFEJ", "SZAMLSZAM,LKESZ"), (std::vector<std::string>{"SZ1|9", "SZ2|9", "SZ3|1"}));
}

}  // namespace
}  // namespace vab
