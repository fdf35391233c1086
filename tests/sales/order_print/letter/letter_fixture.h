// What the order-letter tests share: a data directory with an order in forints, one in euros paid
// by another firm, an offer, their partners, site, modes and terms texts; the letter's helpers
// of the neighbouring modules stood in by small printers that note their calls; the letter run
// into a character file of the data directory or into a PDF read back with pdftotext.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_object.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/helpers/variants.h"
#include "sales/order_print/letter.h"
#include "sales/order_print/letter_graphic.h"
#include "sales/order_print/letter_output.h"
#include "sales/order_print/print_tables.h"

namespace vab::testing {

using rt::Value;

class LetterTest : public LetterPrintFixture {
 protected:
  void SetUp() override {
    open("letter");
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("lEv2000", Value(true));
    seedTable("partner", std::vector<Row>{
        {{"PSZAM", Value(1)}, {"PNEV", Value("Első Vevő Kft.")}, {"PCIM", Value("Győr|9021|Fő u. 1")}, {"PTEL", Value("96-111")}},
        {{"PSZAM", Value(2)}, {"PNEV", Value("Fizető Zrt.")}, {"PCIM", Value("Pécs|7621|Kő u. 2")}}});
    site(Row{{"TPCEGNEV", Value("Demo Kft.")}, {"TPCIM", Value("1111 Budapest, Fő u. 9")}, {"TPTELEFON", Value("1-222")},
             {"TPUGYINT", Value("Kovács Anna")}});
    seedTable("szallmod", std::vector<Row>{{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("01")}, {"FINEV", Value("Átutalás")}, {"FISZOVEG", Value("Átutalás 8 nap")},
                                          {"FINEVN", Value("Überweisung")}, {"FINEVA", Value("Transfer")}}});
    seedTable("szerzkod", std::vector<Row>{{{"SZMODKOD", Value(1)}, {"SZMODSZOV", Value("Első feltétel szövege")}},
                                           {{"SZMODKOD", Value(3)}, {"SZMODSZOV", Value("Harmadik feltétel szövege")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A27")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("DB")}, {"AAFA", Value("27")}},
                                        {{"ASZAM", Value("A5")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("DB")}, {"AAFA", Value("5")}},
                                        {{"ASZAM", Value("AX")}, {"ANEV", Value("Mentes")}, {"AMEE", Value("DB")}, {"AAFA", Value("")}}});
    seedTable("meegys", std::vector<Row>{{{"KOD", Value("DB")}, {"NEV", Value("darab")}}});
    const Value march5(rt::Date::fromYmd(2025, 3, 5)), march12(rt::Date::fromYmd(2025, 3, 12));
    seedTable("rendfej", std::vector<Row>{
        {{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(50)}, {"RRENDDAT", march5}, {"RVUGYINT", Value("Nagy Péter")},
         {"RVRENDSZAM", Value("W-77")}, {"RVEVOKOD", Value(1)}, {"RFIZETOKOD", Value(1)}, {"RSZALLDAT", march12},
         {"RFIZETMOD", Value("01")}, {"RSZALLMOD", Value(1)}, {"RSZERZFELT", Value("0301")}, {"RMEGJ", Value("Kérjük, hívjon.")}},
        {{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(51)}, {"RRENDDAT", march5}, {"RVRENDSZAM", Value("E-1")}, {"RVEVOKOD", Value(1)},
         {"RFIZETOKOD", Value(2)}, {"RSZALLDAT", march12}, {"RFIZETMOD", Value("01")}, {"RSZALLMOD", Value(1)},
         {"RPARITAS", Value("Győr")}, {"RDEVIZA", Value("EUR")}, {"RDEVSZORZ", Value(400)}}});
    seedTable("rendfeja", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(70)}, {"RVEVOKOD", Value(1)},
                                            {"RFIZETOKOD", Value(1)}, {"RSZALLMOD", Value(1)}, {"RFIZETMOD", Value("01")}}});
    table::workAreas().closeAll();
    standInNeighbours();
  }

  static std::string str(const Value& v) { return v.isString() ? v.asString() : std::string(); }

  // The letter's neighbours: each notes its call in `calls` and prints a marker line.
  void standInNeighbours() {
    stand("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value("I"); });
    stand("PRINTTESZT", [](rt::Args) { return Value(true); });
    stand("PRNTJELZ", [](rt::Args) { return Value(); });
    stand("LASTKEY", [this](rt::Args) { return Value(lastKey); });
    stand("NYELVVAL", [this](rt::Args) { return ++asked, Value(language); });
    stand("PR_VI", [](rt::Args a) {
      Value lPrinter;
      rt::findVar("lPrinter", lPrinter);
      return Value(lPrinter.logicalOr(false) ? "<PR_VI " + std::to_string(a[1].asInt()) + ">" : std::string());
    });
    stand("CEGFEJLEC", [this](rt::Args a) {
      // Page 0 is a first sheet its caller has begun; a first page of 1 or none starts a fresh one.
      const int page = a[3].isNumeric() ? a[3].asInt() : 1;
      calls.push_back("CEGFEJLEC " + std::to_string(a[2].asInt()) + " p" + std::to_string(page) + " " + str(a[4]));
      if (page == 1 && R_P_ROW().numberOr(0) > 0) print::PrinterDevice::eject();
      R_SAY(num("K_ROW") + 1, a[1].numberOr(0), Value("LETTERHEAD Demo Kft."));
      return Value();
    });
    stand("RNYOM", [this](rt::Args a) {
      Value szall;
      rt::findVar("lSzallito", szall);
      calls.push_back("RNYOM " + std::to_string(a[1].asInt()) + " " + (a[2].logicalOr(false) ? "T" : "F") + " lang" +
                      std::to_string(a[4].asInt()) + (szall.logicalOr(false) ? " szallito" : "") + " items " + sales::order_print::printTables().items);
      R_SAY(R_P_ROW().numberOr(0) + 2, num("K_POS"), Value(szall.logicalOr(false) ? "ITEMS" : "ITEMS netto brutto Azaz"));
      return Value();
    });
    stand("RENDVEG", [this](rt::Args a) {
      if (!rt::isEmpty(a[1])) return Value(2);
      calls.push_back("RENDVEG lang" + std::to_string(a[3].isNumeric() ? a[3].asInt() : 0));
      R_SAY(R_P_ROW().numberOr(0) + 2, num("K_POS"), Value("RENDZAR szöveg"));
      return Value(0);
    });
    stand("MDY", [](rt::Args a) { return Value("MDY(" + rt::dtoc(a[1].asDate(), "yyyymmdd") + ")"); });
    stand("MDYN", [](rt::Args a) { return Value("MDYN(" + rt::dtoc(a[1].asDate(), "yyyymmdd") + ")"); });
    stand("FELHSZEKH", [](rt::Args) { return Value("Budapest"); });
  }

  // Runs LEVELP on the header table of its kind as the print list leaves it.
  void letter(double number, bool offer = false) {
    sales::order_print::usePrintTables(offer);
    ASSERT_TRUE(DBSELECT(rt::publics::get(offer ? "rendfeja" : "rendfej"), Value(false), Value(1)));
    sales::order_print::LEVELP(Value::number(number), Value(offer));
  }
  // The letter in characters, through "PRRENDAJ.TXT" naming "out.prn": its bytes.
  std::string characters(double number, bool offer = false, const std::string& setup = "out.prn") {
    marker("PRRENDAJ.TXT", setup);
    std::filesystem::remove(data_ / "out.prn");
    letter(number, offer);
    return fileText("out.prn");
  }
  std::string charText(double number, bool offer = false) { return plain(rt::cp852ToUtf8(characters(number, offer))); }
  // The printed text without the printer's control codes (ESC and the letter after it, other
  // control bytes but the line ends).
  static std::string plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == 0x1b) {
        ++i;
        continue;
      }
      if (c < 0x20 && c != '\r' && c != '\n' && c != '\f') continue;
      out += text[i];
    }
    return out;
  }

  std::vector<std::string> calls, boxes;
  std::string language = "M";
  int asked = 0;
  int lastKey = 0;
};

}  // namespace vab::testing
