// The fixed-pitch supplier letter as a whole: the letter on a named file against a byte fixture,
// its blocks and columns, the languages and currencies, "PRRENDAJ.TXT" of each kind, an order
// that is not there, the way in without an order, and the letter in PDF.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/rt/settings_scope.h"
#include "print/job/print_state.h"
#include "sales/helpers/position_file_stand_in.h"
#include "ui/texts/keyhelp.h"
#include "sletter0_fixture.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class SupplierLetter0 : public Sletter0Test {};

const std::string kEsc = "\x1b";

// The letter of order 13 into "out.prn": the pitch first, the bold supplier and number, the
// rules as box characters, a form feed at the end; the whole letter byte for byte.
TEST_F(SupplierLetter0, NamedFileEqualsTheFixture) {
  marker("RENDZAR.TXT", "Üdvözlettel:\r\nBeszerzés");
  header(13, "SMEGJ", Value("Kérjük, hívjon."));
  item({13, 1, "A27", 2, 1000});
  item({13, 2, "A5", 0, 400});
  item({13, 3, "A5", 1.5, 400});
  const std::string bytes = bytes0(13);
  EXPECT_EQ(bytes.rfind(kEsc + "M", 0), 0u) << "twelve per inch first";
  EXPECT_TRUE(sletterHas(bytes, kEsc + "EHazai Sz\xa0ll\xa1t\xa2 Kft." + kEsc + "F (   1)")) << "bold supplier";
  EXPECT_TRUE(sletterHas(bytes, std::string(78, '\xcd'))) << "double rule";
  EXPECT_TRUE(sletterHas(bytes, std::string(78, '\xc4'))) << "single rule";
  EXPECT_EQ(bytes.back(), '\f');
  EXPECT_TRUE(boxes.empty()) << boxes.at(0);
  const std::string fixture = std::string(VAB_TEST_SOURCE_DIR) + "/purchase/sletter0/fixtures/slevelph0_13.prn";
  if (std::getenv("VAB_WRITE_FIXTURES")) std::ofstream(fixture, std::ios::binary) << bytes;
  std::ifstream in(fixture, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(bytes, want.str()) << "fixture " << fixture;
}

// The blocks of the letter and their columns from K_POS 4; the Hungarian flag off gives the
// German captions, payment name and date but keeps the Hungarian details of language 1.
TEST_F(SupplierLetter0, BlocksAndColumns) {
  item({13, 1, "A27", 2, 1000});
  struct Case {
    bool hun;
    std::vector<std::pair<std::string, int>> at;
    std::vector<std::string> absent;
  } cases[] = {
      {true,
       {{"R e n d e l é s", 35}, {"Szállító :", 4}, {"Hazai Szállító Kft. (   1)", 16}, {"Ügyintéző:", 4}, {"Nagy Péter", 16},
        {"Rendelésünk kelte : 2025.03.05", 8}, {"Rendelésünk száma : 13", 48}, {"Ügyintézőnk : Kovács Anna", 8},
        {"Kért száll.hat.idő: 2025.03.20", 48}, {"Fizet.mód : Készpénz", 48}, {"Paritás : Győr", 8}, {"Száll.mód : Futár", 48},
        {"Tét.Termék megnevezése", 4}, {"Budapest,       2025. március 10.", 4}},
       {"Firma :", "Bar"}},
      {false,
       {{"Bestellung", 35}, {"Firma :", 4}, {"z.HD. :", 4}, {"Rendelésünk száma : 13", 48}, {"Fizet.mód : Bar", 48},
        {"Budapest, 10. März 2025.", 4}},
       {"Szállító :", "Készpénz", "március"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hun);
    const std::vector<std::string> ls = lines0(13, c.hun);
    for (const auto& [text, col] : c.at) EXPECT_EQ(column(ls, text), col) << text;
    for (const std::string& text : c.absent) EXPECT_EQ(sletterLine(ls, text), "") << text;
    // The letterhead above the title, the supplier three rows under it, the address lines below.
    EXPECT_EQ(column(ls, "Demo Kft."), 4 + 37);
    EXPECT_EQ(lineNo(ls, "Demo Kft."), 2 + 1) << "the letterhead one row under K_ROW";
    EXPECT_EQ(lineNo(ls, c.hun ? "Szállító :" : "Firma :") - lineNo(ls, c.hun ? "R e n d e l é s" : "Bestellung"), 3);
  }
}

// The supplier's phone text from "FAX" on stands at column 50 on the last address row.
TEST_F(SupplierLetter0, FaxAtAbsoluteColumn50) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(1)));
  ASSERT_TRUE(w->rlock());
  w->fieldPut("PCIM", Value("Győr|Fő u. 1"));
  w->fieldPut("PTEL", Value("96-222 fax: 96-333"));
  w->commit();
  w->unlockAll();
  table::workAreas().closeAll();
  item({13, 1, "A27", 1, 10});
  standInPositionFileReader();  // the correspondence module's reader
  for (int kpos : {4, 8}) {
    SCOPED_TRACE(kpos);
    fs::remove(data_ / "PRSRENDV.TXT");
    if (kpos != 4) marker("PRSRENDV.TXT", "2\r\n" + std::to_string(kpos));
    const std::vector<std::string> ls = lines0(13);
    EXPECT_EQ(column(ls, "fax: 96-333"), 50);
    EXPECT_EQ(lineNo(ls, "fax: 96-333"), lineNo(ls, "Szállító :") + 3);
    EXPECT_EQ(column(ls, "Fő u. 1"), kpos + 14);
    EXPECT_EQ(sletterLine(ls, "96-222"), "") << "the phone before FAX is not printed";
  }
}

// The document language: asked only for an order with a currency where the dialog's marker is;
// "HUF" asks too. Language 4 has no title, no details and no heading lines, only the rules; a
// letter that is none of N, A, O prints Hungarian.
TEST_F(SupplierLetter0, LanguagesAndCurrencies) {
  item({13, 1, "A27", 1, 10});
  item({70, 1, "A5", 1, 10}, "srendtta");
  struct Case {
    const char* currency;
    bool request;
    const char* answer;
    int asked;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"", false, "N", 0, {"Rendelés", "Rendelésünk száma : 13", "Tét.Termék megnevezése"}, {"Bestell"}},
      {"HUF", false, "N", 1, {"Bestellung", "Bestellnummer:13", "Bestelldatum:2025.03.05", "Vertreter : Kovács Anna",
                              "Pos.Artikel Nr.", "Liefertermin: 2025.03.20", "Zahlungsbed.: Készpénz"}, {"Rendel"}},
      {"EUR", false, "A", 1, {"Order", "Nr. of our order:13", "Date of our order:2025.03.05", "Our official in charge : Kovács Anna",
                              "Pos.Specifikation", "Place of destination : Győr", "Way of delivery : Futár"}, {"Rendel", "Tét."}},
      {"EUR", true, "N", 1, {"Anfrage", "Unsere Preisanfr.Nr.::70", "Datum unsere Preisanfr.:2025.03.05"}, {"Bestellung"}},
      {"EUR", true, "A", 1, {"Deliverer's inquiry", "Nr. of our inquiry:70"}, {"Order"}},
      {"EUR", true, "M", 1, {"Ajánlatkérés", "Aj.kérésünk száma : 70"}, {"Rendelés"}},
      {"EUR", false, "O", 1, {"═══", "───"}, {"Rendel", "Bestell", "Order", "Tét.", "Pos.", "Ügyintézőnk"}},
      {"EUR", false, "X", 1, {"Rendelés", "Rendelésünk száma : 13", "Tét.Termék megnevezése"}, {"Bestell"}},
  };
  marker("IDNYSZLA.TXT", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + " " + c.answer + (c.request ? " request" : ""));
    header(c.request ? 70 : 13, "SDEVIZA", Value(c.currency), c.request ? "srendfja" : "srendfej");
    if (c.request) {
      header(70, "SFIZETMOD", Value("K"), "srendfja");
      header(70, "SSZALLDAT", Value(rt::Date::fromYmd(2025, 3, 20)), "srendfja");
    }
    language = c.answer;
    asked = 0;
    const std::string t = plain(rt::cp852ToUtf8(bytes0(c.request ? 70 : 13, true, nullptr, c.request)));
    EXPECT_EQ(asked, c.asked);
    for (const std::string& p : c.present) EXPECT_TRUE(sletterHas(t, p)) << p << "\n" << t;
    for (const std::string& p : c.absent) EXPECT_FALSE(sletterHas(t, p)) << p << "\n" << t;
  }
}

// On the default printer the title is underlined (in its language's column); a named file gets
// the plain title.
TEST_F(SupplierLetter0, TitleOnTheDefaultPrinterIsUnderlined) {
  item({13, 1, "A27", 1, 10});
  const std::string bytes = bytes0(13, true, nullptr);
  EXPECT_TRUE(sletterHas(bytes, kEsc + "-\x01" + "Rendel\x82s" + kEsc + "-" + std::string(1, '\0'))) << "underlined title";
  const std::vector<std::string> ls = sletterLines(plain(rt::cp852ToUtf8(bytes)));
  EXPECT_EQ(column(ls, "Rendelés"), 4 + 26);
  EXPECT_FALSE(sletterHas(bytes0(13), kEsc + "-\x01"));
}

// "PRRENDAJ.TXT" of each kind: where the letter goes, what it starts with, whether the plain
// title is used and a message names the file; nothing it names is ever run or erased, and the
// redirection ends with the letter.
TEST_F(SupplierLetter0, PrrendajCases) {
  item({13, 1, "A27", 1, 10});
  struct Case {
    const char* what;
    const char* text;
    bool toFile;  // "out.prn"; otherwise the default printer's port
    const char* starts;
    bool plainTitle;
    const char* message;
  } cases[] = {
      {"no file", nullptr, false, "\x1bM\r\n", false, nullptr},
      {"control text only", ",Chr(27)+\"@\"", false, "\x1bM\x1b@", true, nullptr},
      {"file and control", "out.prn,Chr(27)+\"@\"", true, "\x1bM\x1b@", true, nullptr},
      {"a control text that erases", "out.prn,FERASE('x')", true, "\x1bM\r\n", true, "PRRENDAJ.TXT"},
      {"a control text that is no text", "out.prn,1+1", true, "\x1bM\r\n", true, "PRRENDAJ.TXT"},
      {"number lines of the position dialog", "3\r\n4", false, "\x1bM\r\n", false, nullptr},
      {"a parent folder", "../x,Chr(27)+\"@\"", false, "\x1bM\x1b@", true, "../x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    marker("x", "keep");
    boxes.clear();
    const std::string bytes = bytes0(13, true, c.text);
    EXPECT_EQ(fs::exists(data_ / "out.prn"), c.toFile);
    EXPECT_EQ(bytes.rfind(c.starts, 0), 0u) << plain(bytes.substr(0, 8));
    const std::string t = plain(rt::cp852ToUtf8(bytes));
    EXPECT_EQ(sletterHas(t, "R e n d e l é s"), c.plainTitle);
    EXPECT_TRUE(sletterHas(t, "Csavar")) << "the letter prints";
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_TRUE(sletterHas(boxes[0], c.message)) << boxes[0];
    }
    EXPECT_EQ(fileText("x"), "keep");
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_EQ(print::PrinterDevice::printFile(), "");
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  }
}

// An order that is not there, or deleted: the message, the page ejected (graphic: the empty page
// still previewed), and the caller's area, order and record as they were.
TEST_F(SupplierLetter0, AnOrderThatIsNotThere) {
  appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(14)}, {"SSZALLKOD", Value(1)}}, true);
  table::workAreas().closeAll();
  int previews = 0;
  stand("RPREVIEW", [&previews](rt::Args) { return ++previews, Value(true); });
  for (const bool graphic : {false, true}) {
    for (const double n : {999.0, 14.0}) {
      SCOPED_TRACE(std::to_string(n) + (graphic ? " graphic" : ""));
      rt::publics::set("SMGrafic", Value(graphic));
      rt::publics::set("SMPdf", Value(graphic));
      stand("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
      boxes.clear();
      previews = 0;
      marker("PRRENDAJ.TXT", "out.prn");
      fs::remove(data_ / "out.prn");
      ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(2)));
      table::WorkArea* w = table::workAreas().currentArea();
      w->goTo(2);
      const int area = table::workAreas().current();
      purchase::supplier_orders::SLEVELPH0(Value::number(n), Value(true), Value(false));
      EXPECT_EQ(boxes, std::vector<std::string>{WMG("H") + "|Nincs ilyen rendelésszám !"});
      EXPECT_EQ(table::workAreas().current(), area);
      EXPECT_EQ(w->order(), 2);
      EXPECT_EQ(w->recNo(), 2u);
      if (graphic) {
        EXPECT_EQ(previews, 1);
      } else {
        EXPECT_EQ(fileText("out.prn"), "\x1bM\f") << "nothing but the pitch and the page end";
      }
    }
  }
}

// Called by name as an entry point: without an order the header list of the kind is offered,
// Enter's row is printed in Hungarian; Esc prints nothing.
TEST_F(SupplierLetter0, WithoutAnOrderTheHeaderListPicks) {
  EXPECT_TRUE(rt::isEntryPoint("SLEVELPH0"));
  item({13, 1, "A27", 1, 10});
  item({70, 1, "A5", 1, 10}, "srendtta");
  marker("PRRENDAJ.TXT", "out.prn");
  struct Case {
    std::vector<Value> args;
    Value picked;
    const char* table;
    const char* printed;  // nullptr: nothing printed
  } cases[] = {
      {{}, Value(13), "SRENDFEJ", "Szállító :"},
      {{Value(), Value(), Value(true)}, Value(70), "SRENDFJA", "Ajánlatkérés"},
      {{Value(), Value(false)}, Value(13), "SRENDFEJ", "Firma :"},
      {{}, Value(), "SRENDFEJ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + std::string(c.printed ? c.printed : " Esc"));
    std::string seen, help;
    Value code;
    NamedStandIn browse("KODBROWSE", [&](rt::Args a) {
      seen = rt::upper(table::workAreas().currentArea()->alias());
      help = a[3].asArray()->at(2).stringOr("");
      code = a[6];
      return c.picked.isNil() ? Value::array() : Value::array({c.picked});
    });
    fs::remove(data_ / "out.prn");
    table::workAreas().closeAll();
    std::vector<Value> args = c.args;
    rt::callFunction("SLEVELPH0", rt::Args(std::span<Value>(args)));
    EXPECT_EQ(seen, c.table);
    EXPECT_TRUE(sletterHas(help, "Enter")) << help;
    EXPECT_EQ(code.numberOr(0), 2) << "the order number is picked";
    if (c.printed) {
      EXPECT_TRUE(sletterHas(plain(rt::cp852ToUtf8(fileText("out.prn"))), c.printed));
    } else {
      EXPECT_FALSE(fs::exists(data_ / "out.prn"));
    }
  }
}

// The letter in PDF: headings, a remark that does not fit under a long item table starting page 2
// with its letterhead and number; the engine's left margin and the date format come back.
TEST_F(SupplierLetter0, InPdfWithASecondPage) {
  for (int i = 1; i <= 12; ++i) item({13, i, "A27", 1, 10});
  std::string note;
  for (int i = 1; i <= 20; ++i) note += "Megjegyzés " + std::to_string(i) + "\r\n";
  header(13, "SMEGJ", Value(note));
  fs::remove(data_ / "PRRENDAJ.TXT");
  SETBALMARGO(Value(7));
  const std::string before = rt::currentTask().settings.dateFormat;
  const std::string t = pdf([this] { letter0(Value(13)); });
  for (const char* part : {"Rendelés", "Tét.Termék megnevezése", "Rendelésünk száma : 13", "Csavar", "  2.lap", "Megjegyzés 20",
                           "március 10."})
    EXPECT_TRUE(sletterHas(t, part)) << part << "\n" << t;
  EXPECT_EQ(std::count(t.begin(), t.end(), '\f'), 2) << t;
  EXPECT_LT(t.find("Csavar"), t.find('\f'));
  EXPECT_GT(t.find("Megjegyzés 1"), t.find('\f'));
  EXPECT_EQ(SETBALMARGO(), 7);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, before);
}

// The date format of the task is the one the dates print in, and it stays.
TEST_F(SupplierLetter0, DatesInTheTasksFormat) {
  item({13, 1, "A27", 1, 10});
  const rt::DateFormatScope format("dd.mm.yyyy");
  const std::vector<std::string> ls = lines0(13);
  EXPECT_NE(sletterLine(ls, "Rendelésünk kelte : 05.03.2025"), "");
  EXPECT_NE(sletterLine(ls, "Kért száll.hat.idő: 20.03.2025"), "");
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "dd.mm.yyyy");
}

}  // namespace
}  // namespace vab::testing
