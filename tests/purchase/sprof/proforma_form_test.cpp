// The pro-forma form of a supplier order: the German and the Hungarian header block, the
// partner's origin, address and notes as they print, an order that is gone, the currency
// question and what a print given up leaves behind.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <memory>

#include "platform/print/print_job.h"
#include "platform/rt/registry.h"
#include "print/graphic/rprinter.h"
#include "platform/rt/strings.h"
#include "print/job/print_state.h"
#include "sales/order_print/print_tables.h"
#include "sprof_fixture.h"
#include "other_workstation.h"

namespace vab::testing {
namespace {

class ProformaForm : public ProformaTest {};

// Enter prints the German form, F4 the Hungarian one, of the same order; the item table follows
// the partner (domestic here) in both.
TEST_F(ProformaForm, GermanAndHungarianHeaderBlocks) {
  order(123, 5);
  item({123, 1, "A27", 2, 1000});
  struct Case {
    bool german;
    const char* title;
    const char* who;
    const char* numberLabel;
    const char* dateLabel;
    size_t column;
    const char* closing;
  };
  for (const Case& c : {Case{true, "Proforma", "Firma :", "Rechnung Nummer : ", "Rechnung Datum  : ", 47, "Budapest, 10. März 2025."},
                        Case{false, "Előszámla", "Vevő :", "Számlaszám   : ", "Számla dátum : ", 50, "Budapest,"}}) {
    SCOPED_TRACE(c.title);
    const std::string raw = formBytes(123, c.german);
    const std::string t = plain(rt::cp852ToUtf8(raw));
    const std::vector<std::string> lines = sletterLines(t);
    // The title between the text printer's double-size codes, and only there.
    std::string title852;
    rt::utf8ToCp852(c.title, title852);
    const std::string big = std::string("\x1bw\x01\x1bW\x01") + title852 + std::string("\x1bW\0\x1bw\0", 6);
    EXPECT_NE(raw.find(big), std::string::npos) << t;
    EXPECT_EQ(columnAt(sletterLine(lines, c.who), c.who), 4u) << t;
    const std::string name = sletterLine(lines, "Vevő Kereskedelmi Kft.");
    EXPECT_EQ(columnAt(name, "Vevő Kereskedelmi Kft. (   5)"), 14u) << name;
    EXPECT_EQ(columnAt(sletterLine(lines, c.numberLabel), std::string(c.numberLabel) + "P       123"), c.column) << t;
    EXPECT_EQ(columnAt(sletterLine(lines, c.dateLabel), std::string(c.dateLabel) + "2025.03.10"), c.column) << t;
    const std::string closing = *std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return sletterHas(l, "Budapest,"); });
    EXPECT_EQ(columnAt(closing, c.closing), 4u) << t;
    if (!c.german) {
      EXPECT_TRUE(sletterHas(closing, "2025. március 10.")) << closing;
    }
    // Domestic partner: Hungarian item table and gross total either way.
    EXPECT_TRUE(sletterHas(t, "Tét. Termék megnevezése")) << t;
    EXPECT_TRUE(sletterHas(t, "Számla összege (brutto):")) << t;
    EXPECT_EQ(currencyAsked, 0);
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  }
}

TEST_F(ProformaForm, OnlyTheHungarianCountryCodeIsDomestic) {
  struct Case {
    int partner;
    const char* country;
    bool domestic;
  };
  const Case cases[] = {{20, "H", true}, {21, "D", false}, {22, "", false}, {23, "HU", false}, {24, " H", false}};
  for (const Case& c : cases) {
    partner(c.partner, "Partner " + std::to_string(c.partner), c.country, "Város|1000");
    order(300 + c.partner, c.partner);
    item({300.0 + c.partner, 1, "A27", 1, 10});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    currencyAsked = 0;
    currencyKeys = {{3, "EUR"}};
    const std::string t = formText(300 + c.partner, false);
    EXPECT_EQ(sletterHas(t, "Számla összege (brutto):"), c.domestic) << t;
    EXPECT_EQ(sletterHas(t, "Total :"), !c.domestic) << t;
    EXPECT_EQ(currencyAsked, c.domestic ? 0 : 1);
  }
}

TEST_F(ProformaForm, AddressPrintsOnThreeLinesAtMost) {
  struct Case {
    const char* address;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Első|Második|Harmadik|Negyedik", {"Első", "Második", "Harmadik"}},
      {"Nagyon hosszú utcanév harminc|B", {"Nagyon hosszú utcanév", "harminc", "B"}},
      {"Egy", {"Egy", "", ""}},
  };
  int n = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    partner(n, "Címzett " + std::to_string(n), "H", c.address);
    order(400 + n, n);
    item({400.0 + n, 1, "A27", 1, 10});
    const std::vector<std::string> lines = sletterLines(formText(400 + n, false));
    size_t at = 0;
    while (at < lines.size() && !sletterHas(lines[at], "Címzett " + std::to_string(n))) ++at;
    ASSERT_LT(at + 3, lines.size());
    for (size_t i = 0; i < 3; ++i) {
      const std::string expected = c.lines[i].empty() ? std::string() : std::string(17, ' ') + c.lines[i];
      EXPECT_EQ(lines[at + 1 + i], expected) << i;
    }
    EXPECT_FALSE(sletterHas(lines[at + 4], "Negyedik"));
    for (const std::string& l : lines) EXPECT_FALSE(sletterHas(l, "Negyedik")) << l;
    ++n;
  }
}

TEST_F(ProformaForm, NotesWrapAtWordsAndEveryLinePrints) {
  const std::string notes =
      "A szállítás a megrendelés visszaigazolását követő második héten esedékes, amelyet a szállító intéz.\r\n"
      "Második sor.";
  order(500, 5, notes);
  item({500, 1, "A27", 1, 10});
  const std::vector<std::string> lines = sletterLines(formText(500, false));
  size_t first = 0;
  while (first < lines.size() && !sletterHas(lines[first], "A szállítás")) ++first;
  ASSERT_LT(first + 2, lines.size());
  EXPECT_EQ(lines[first], "    A szállítás a megrendelés visszaigazolását követő második héten esedékes,");
  EXPECT_EQ(lines[first + 1], "    amelyet a szállító intéz.");
  EXPECT_EQ(lines[first + 2], "    Második sor.");
  EXPECT_TRUE(lines[first - 1].empty());  // two rows below the words of the total
  EXPECT_TRUE(sletterHas(lines[first - 2], "Azaz "));
}

// Deleted at another station while the list still stands on it: a message, nothing printed, the
// list's record where it was.
TEST_F(ProformaForm, AnOrderDeletedElsewhereIsNotPrinted) {
  item({11, 1, "A27", 1, 10});
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  ASSERT_TRUE(h->seek(Value(11)));
  const uint32_t rec = h->recNo();
  {
    OtherWorkstation other([file = data_ / "SRENDFEJ.DBF", rec] {
      table::OpenSpec spec;
      spec.file = file.string();
      spec.alias = "OTHER";
      if (!table::workAreas().use(spec)) return false;
      table::WorkArea* w = table::workAreas().currentArea();
      if (!w->dbrlock(rec)) return false;
      w->goTo(rec);
      w->deleteRecord();
      w->commit();
      w->unlockAll();
      return true;
    });
    ASSERT_TRUE(other.took());
  }
  marker("PRRENDAJ.TXT", "out.prn");
  std::filesystem::remove(data_ / "out.prn");
  h->goTo(rec);
  purchase::supplier_orders::PROFORM(Value(11), Value(true));
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs ilyen rendelésszám !"});
  EXPECT_TRUE(!std::filesystem::exists(data_ / "out.prn") || fileText("out.prn").empty());
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
}

// The currency question ends only on PgDn with a code of the list; Enter and an unknown code ask
// again. The code chosen heads the item table.
TEST_F(ProformaForm, TheCurrencyQuestionTakesOnlyAListedCode) {
  item({12, 1, "A27", 1, 10});
  currencyKeys = {{3, "XXX"}, {13, "EUR"}, {3, "eur"}};
  const std::string t = formText(12, true);
  EXPECT_EQ(currencyAsked, 3);
  EXPECT_EQ(windows, std::vector<std::string>{"Devizanem"});
  EXPECT_TRUE(sletterHas(t, "   Artikel Nr.  ITJ/SZJ        %             Einh.     EUR              EUR")) << t;
  EXPECT_TRUE(sletterHas(t, "Total :")) << t;
}

// Esc at the currency gives the print up before anything goes out, on a text printer and in a
// PDF; on every way out (printed, not found, given up) the left margin, the date format and the
// output device are what they were.
TEST_F(ProformaForm, WhatAPrintLeavesBehindOnEveryPath) {
  item({12, 1, "A27", 1, 10});
  item({13, 1, "A27", 1, 10});
  rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
  const int marginWas = SETBALMARGO();
  SETBALMARGO(Value(7));
  struct Case {
    const char* what;
    double order;
    bool pdf;
    bool printed;
  };
  for (const Case& c : {Case{"esc text", 12, false, false}, Case{"esc pdf", 12, true, false}, Case{"printed pdf", 13, true, true},
                        Case{"missing pdf", 99, true, false}, Case{"printed text", 13, false, true}}) {
    SCOPED_TRACE(c.what);
    currencyKeys.clear();
    std::string out;
    if (c.pdf) {
      out = pdf([&] { form(c.order, false); });
      rt::publics::set("SMGrafic", Value(false));
      rt::publics::set("SMPdf", Value(false));
    } else {
      out = formText(c.order, false);
    }
    EXPECT_EQ(!out.empty(), c.printed) << out;
    if (c.printed) {
      EXPECT_TRUE(sletterHas(out, "Előszámla")) << out;
    }
    EXPECT_EQ(SETBALMARGO(), 7);
    EXPECT_EQ(rt::currentTask().settings.dateFormat, "yyyy.mm.dd");
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  }
  SETBALMARGO(Value(marginWas));
}

// The form prints the supplier-order items, even where this task's letters were last pointed at
// the request tables; the list points this task's pair back at the orders.
TEST_F(ProformaForm, ItemsComeFromTheOrderTablesWhateverTheTasksPairSays) {
  item({13, 1, "A27", 3, 10});
  item({13, 1, "A5", 9, 10}, "srendtta");
  sales::order_print::useSupplierPrintTables(true);
  purchase::supplier_orders::useSupplierLetterTables(true);
  const std::string t = formText(13, false);
  EXPECT_TRUE(sletterHas(t, "Csavar")) << t;
  EXPECT_FALSE(sletterHas(t, "Könyv")) << t;

  NamedStandIn browse("KODBROWSE", [](rt::Args) { return Value(); });
  purchase::supplier_orders::PROFNYOM();
  EXPECT_EQ(sales::order_print::printTables().header, "srendfej");
  EXPECT_EQ(sales::order_print::printTables().items, "srendtet");
  EXPECT_EQ(purchase::supplier_orders::supplierLetterTables().items, "srendtet");
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// On the graphic printer the title is drawn in a font twice the size, bold, with none of the
// text printer's codes in it; the text around it keeps the page's font.
TEST_F(ProformaForm, TheGraphicPrinterDrawsTheTitleDoubleSize) {
  order(950, 5);
  item({950, 1, "A27", 1, 10});
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(false));
  PrinterProvider none;
  none.names = [] { return std::vector<std::string>{}; };
  none.defaultName = [] { return std::string(); };
  none.open = [](const std::string&) { return std::unique_ptr<QPrinter>(); };
  setPrinterProvider(none);
  print::RecordedDocument doc;
  stand("RPREVIEW", [&doc](rt::Args) {
    if (auto p = currentRPrinter()) doc = p->document();
    return Value(true);
  });
  form(950, false);
  setPrinterProvider({});
  rt::publics::set("SMGrafic", Value(false));

  ASSERT_FALSE(doc.pages.empty());
  print::PrintFont font;
  std::map<std::string, print::PrintFont> fontOf;
  for (const print::DrawCommand& c : doc.pages.front().commands) {
    if (const auto* f = std::get_if<print::cmd::Font>(&c)) font = f->font;
    if (const auto* t = std::get_if<print::cmd::Text>(&c)) {
      const std::string s = t->text.toStdString();
      EXPECT_EQ(s.find('\x1b'), std::string::npos) << s;
      fontOf.emplace(std::string(rt::alltrim(s)), font);
    }
  }
  ASSERT_TRUE(fontOf.count("Előszámla")) << fontOf.size();
  ASSERT_TRUE(fontOf.count("Vevő :"));
  const print::PrintFont title = fontOf["Előszámla"], plainText = fontOf["Vevő :"];
  EXPECT_NEAR(title.pointSize, 2 * plainText.pointSize, 1.5) << title.spec() << " / " << plainText.spec();
  EXPECT_NEAR(title.stretch, plainText.stretch, 10);
  EXPECT_TRUE(title.bold);
  EXPECT_FALSE(plainText.bold);
}

}  // namespace
}  // namespace vab::testing
