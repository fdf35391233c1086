// What the supplier-letter tests share: a data directory whose supplier tables carry the
// optional currency, discount and note fields, a domestic and a foreign supplier, articles with
// classification numbers, the page header routine and the item collector of the later
// supplier-printing module stood in (each notes its calls), and the letter run into a character
// file of the data directory or into a PDF read back with pdftotext.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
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
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/letter.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/helpers/variants.h"
#include "sales/order_print/letter_output.h"

namespace vab::testing {

using rt::Value;

class SletterTest : public LetterPrintFixture {
 protected:
  void SetUp() override {
    makeDataDir("sletter");
    makeCatalogueTable("SRENDFEJ", (data_ / "SRENDFEJ.DBF").string(), {{"SDEVIZA", 'C', 3, 0}});
    makeCatalogueTable("SRENDFJA", (data_ / "SRENDFJA.DBF").string(), {{"SDEVIZA", 'C', 3, 0}});
    makeCatalogueTable("SRENDTET", (data_ / "SRENDTET.DBF").string(), {{"STARENGEDM", 'N', 5, 1}, {"STMEGJ", 'M', 10, 0}});
    makeCatalogueTable("SRENDTTA", (data_ / "SRENDTTA.DBF").string(), {{"STARENGEDM", 'N', 5, 1}, {"STMEGJ", 'M', 10, 0}});
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    rt::publics::set("nFMMezo", 2);
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("lEv2000", Value(true));
    rt::publics::set("SMPortLPT1", Value("/dev/null"));  // the default printer
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Hazai Szállító Kft.")}, {"PRNEV", Value("Hazai")}, {"PORSZ", Value("H")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Lieferant GmbH")}, {"PRNEV", Value("Lief")}, {"PORSZ", Value("D")}}});
    site(Row{{"TPCEGNEV", Value("Demo Kft.")}, {"TPCIM", Value("1111 Budapest, Fő u. 9")}});
    seedTable("agtor", std::vector<Row>{
        {{"ASZAM", Value("A27")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("DB")}, {"AITJ", Value("7318")}, {"AAFA", Value("27")}},
        {{"ASZAM", Value("A5")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("DB")}, {"AITJ", Value("4901")}, {"AAFA", Value("5 ")}},
        {{"ASZAM", Value("B5")}, {"ANEV", Value("Újság")}, {"AMEE", Value("DB")}, {"AITJ", Value("4902")}, {"AAFA", Value(" 5")}},
        {{"ASZAM", Value("CODE12345678")}, {"ANEV", Value("Tizenkettő")}, {"AMEE", Value("KG")}, {"AITJ", Value("123456")}, {"AAFA", Value("27")}},
        {{"ASZAM", Value("S7")}, {"ANEV", Value("Hetes")}, {"AMEE", Value("DB")}, {"AITJ", Value("7654321")}, {"AAFA", Value("27")}},
        {{"ASZAM", Value("CODE123456789")}, {"ANEV", Value("Tizenhárom")}, {"AMEE", Value("KG")}, {"AITJ", Value("1234567")}, {"AAFA", Value("27")}}});
    seedTable("meegys", std::vector<Row>{{{"KOD", Value("DB")}, {"NEV", Value("darab")}}, {{"KOD", Value("KG")}, {"NEV", Value("kilogramm")}}});
    const Value march5(rt::Date::fromYmd(2025, 3, 5)), march20(rt::Date::fromYmd(2025, 3, 20));
    // 10, 11, 13 are the domestic supplier's, 12 the foreign one's in euros.
    seedTable("srendfej", std::vector<Row>{
        {{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(10)}, {"SRENDDAT", Value(rt::Date::fromYmd(2025, 1, 7))}, {"SSZALLKOD", Value(1)},
         {"SSZALLDAT", Value(rt::Date::fromYmd(2025, 1, 31))}},
        {{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(11)}, {"SRENDDAT", march5}, {"SSZALLKOD", Value(1)}, {"SSZALLDAT", march20}},
        {{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(12)}, {"SRENDDAT", march5}, {"SSZALLKOD", Value(2)}, {"SSZALLDAT", march20},
         {"SDEVIZA", Value("EUR")}},
        {{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(13)}, {"SRENDDAT", march5}, {"SSZALLKOD", Value(1)}, {"SSZALLDAT", march20}}});
    seedTable("srendfja", std::vector<Row>{{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(70)}, {"SRENDDAT", march5}, {"SSZALLKOD", Value(1)}}});
    table::workAreas().closeAll();
    standInNeighbours();
  }

  // The later supplier-printing module's routines: the page header notes its call and prints
  // one line at `headRow` (the row the items start under); the collector gathers the open items
  // of the current order header as that module does.
  void standInNeighbours() {
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (a[5].isNil()) return Value("");
      std::string l = answers.empty() ? "I" : answers.front();
      if (!answers.empty()) answers.pop_front();
      return Value(l);
    });
    stand("MESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value("N"); });
    stand("PRINTTESZT", [](rt::Args) { return Value(true); });
    stand("PRNTJELZ", [](rt::Args) { return Value(); });
    stand("NYELVVAL", [this](rt::Args) { return ++asked, Value(language); });
    stand("SVFEJNYOM", [this](rt::Args a) {
      const int page = static_cast<int>(a[1].numberOr(0)) + 1;
      a.ref(1) = Value(page);
      Value lPrinter;
      rt::findVar("lPrinter", lPrinter);
      heads.push_back("p" + std::to_string(page) + " lang" + std::to_string(a[2].asInt()) + (a[3].logicalOr(false) ? " request" : "") +
                      (a.count() >= 4 && a[4].logicalOr(false) ? " earlier" : "") + " " + table::workAreas().currentArea()->alias());
      printerSeen = print::PrinterDevice::printFile() + (lPrinter.logicalOr(false) ? " lPrinter" : "");
      if (page > 1) {
        if (graphicPrint()) {
          rt::callFunction("RSEGMENTCLOSE");
          RPAGECLOSE(Value::number(num("K_POS")));
          RPAGEINIT(Value(page));
          ZTEGMENTINIT(Value("12.Courier New"));
        } else {
          print::PrinterDevice::eject();
        }
      }
      PRINTCODES(PR_V(2));  // the letter's pitch, as the page header sets it
      R_SAY(page == 1 ? headRow : 12, num("K_POS"), Value("HEAD p" + std::to_string(page)));
      return Value();
    });
    stand("STETGYUJT", [](rt::Args a) {
      table::WorkArea* h = table::workAreas().currentArea();
      const Value order = h->fieldGet(2), date = h->fieldGet(3), deadline = h->fieldGet(7);
      const int back = table::workAreas().current();
      Value list = a[1];
      if (DBSELECT(rt::publics::get("srendtet"), Value(false), Value(1))) {
        table::WorkArea* t = table::workAreas().currentArea();
        const uint32_t rec = t->recNo();
        for (t->seek(order); !t->eof() && t->fieldGet(1).numberOr(0) == order.numberOr(0); t->skip())
          if (!t->deleted() && t->fieldGet(6).numberOr(0) < t->fieldGet(4).numberOr(0))
            list.asArray()->items.push_back(Value::array({order, date, deadline, t->fieldGet(2), t->fieldGet(3),
                                                    Value::number(t->fieldGet(4).numberOr(0) - t->fieldGet(6).numberOr(0), 2)}));
        t->goTo(rec);
      }
      table::workAreas().select(back);
      return Value();
    });
  }

  struct ItemRow {
    double order;
    int n;
    const char* article;
    double qty, price;
    double discount = 0, delivered = 0;
    std::string note = {};
    bool deleted = false;
  };
  void item(const ItemRow& r, const char* table = "srendtet") {
    appendRecord(table, Row{{"STRENDSZAM", Value::number(r.order)}, {"STTETSZ", Value(r.n)}, {"STCIKKSZAM", Value(r.article)},
                            {"STMENNY", Value::number(r.qty, 2)}, {"STEGYSAR", Value::number(r.price, 2)},
                            {"STSZMENNY", Value::number(r.delivered, 2)}, {"STARENGEDM", Value::number(r.discount, 1)},
                            {"STMEGJ", Value(r.note)}},
                 r.deleted);
    table::workAreas().closeAll();
  }
  void header(double number, const char* field, const Value& v, const char* table = "srendfej") {
    ASSERT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value::number(number)));
    ASSERT_TRUE(w->rlock());
    w->fieldPut(field, v);
    w->commit();
    w->unlockAll();
    table::workAreas().closeAll();
  }

  // SLEVELPH on the header table of its kind, as a list leaves it.
  void letter(double number, bool request = false, const Value& flag = Value(false)) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(request ? "srendfja" : "srendfej"), Value(false), Value(1)));
    purchase::supplier_orders::SLEVELPH(Value::number(number), flag, Value(request));
  }
  // The letter's bytes, through "PRRENDAJ.TXT" naming "out.prn".
  std::string characters(double number, bool request = false, const std::string& setup = "out.prn") {
    marker("PRRENDAJ.TXT", setup);
    std::filesystem::remove(data_ / "out.prn");
    letter(number, request);
    return fileText("out.prn");
  }
  std::string charText(double number, bool request = false) { return plain(rt::cp852ToUtf8(characters(number, request))); }
  // The printed text without the printer's control codes.
  static std::string plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == 0x1b) {
        ++i;
        if (i < text.size() && text[i] == '-') ++i;  // underline takes one more byte
        continue;
      }
      if (c < 0x20 && c != '\r' && c != '\n' && c != '\f') continue;
      out += text[i];
    }
    return out;
  }

  std::vector<std::string> boxes, heads;
  std::deque<std::string> answers;
  std::string language = "M", printerSeen;
  int asked = 0;
  double headRow = 12;  // where the first page's header ends (later pages: row 12)
};

// Text lines with their trailing blanks cut, as the letter tests read them.
inline std::vector<std::string> sletterLines(const std::string& text) { return textLines(text); }

inline bool sletterHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first line holding `part`, "" when none does.
inline std::string sletterLine(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (sletterHas(l, part)) return l;
  return {};
}

}  // namespace vab::testing
