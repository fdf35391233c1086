// What the supply-voucher tests share: a data directory whose item table carries the discount
// field (and, where a test asks, the serial and sale-price fields), a domestic supplier with a
// four-line address and a foreign one, articles at 27, 5 and 0 per cent, two sites; the clerk's
// answers from a queue, the message boxes and the printing window's opening and closing noted;
// the voucher printed as characters into a file or into a PDF read back with pdftotext.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/task.h"
#include "purchase/supplies/voucher.h"
#include "sales/order_print/letter_output.h"

namespace vab::testing {

using rt::Value;

class VoucherTest : public LetterPrintFixture {
 protected:
  void SetUp() override {
    makeDataDir("bvoucher");
    std::vector<table::FieldDef> extra{{"BARENGEDM", 'N', 5, 1}};
    if (allItemFields) {
      extra.push_back({"BGYARISZAM", 'C', 10, 0});
      extra.push_back({"BTELADAR", 'N', 10, 2});
    }
    makeCatalogueTable("BSZTET", (data_ / "BSZTET.DBF").string(), extra);
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMSor_Lap", Value(60));
    site(Row{{"TPNEV", Value("Központ")}, {"TPCEGNEV", Value("Demo Kft.")}, {"TPCIM", Value("1111 Budapest, Fő u. 9")}});
    seedTable("tphely", std::vector<Row>{{{"TPSZAM", Value(2)}, {"TPNEV", Value("Telep")}, {"TPCEGNEV", Value("Demo Kft.")},
                                          {"TPCIM", Value("2000 Szentendre, Ipar u. 2")}}});
    seedTable("partner", std::vector<Row>{
        {{"PSZAM", Value(1)}, {"PNEV", Value("Hazai Szállító Kft.")}, {"PRNEV", Value("Hazai")}, {"PORSZ", Value("H")},
         {"PCIM", Value("Fő út 1.|2000 Szentendre|Pest megye|Magyarország")}, {"PTEL", Value("Tel: 26-300-400")}},
        {{"PSZAM", Value(2)}, {"PNEV", Value("Lieferant GmbH")}, {"PRNEV", Value("Lief")}, {"PORSZ", Value("D")},
         {"PCIM", Value("Hauptstr. 5|80331 München")}},
        {{"PSZAM", Value(3)}, {"PNEV", Value("Magyar Bt.")}, {"PRNEV", Value("Magyar")}, {"PORSZ", Value("HU")}}});
    seedTable("agtor", std::vector<Row>{
        {{"ASZAM", Value("A27")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("DB")}, {"AAFA", Value("27")}},
        {{"ASZAM", Value("A5")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("DB")}, {"AAFA", Value("5 ")}},
        {{"ASZAM", Value("A0")}, {"ANEV", Value("Térkép")}, {"AMEE", Value("KG")}, {"AAFA", Value("0 ")}}});
    table::workAreas().closeAll();
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      if (a[5].isNil()) return Value("");
      std::string l = answers.empty() ? "I" : answers.front();
      if (!answers.empty()) answers.pop_front();
      return Value(l);
    });
    stand("PRINTTESZT", [this](rt::Args) { return Value(printerReady); });
    stand("PRNTJELZ", [this](rt::Args) { return ++windows, Value(); });
    stand("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
  }

  // A supply header; `waybill` beginning with "Visszáru" makes it a return.
  struct Head {
    double id;
    const char* waybill = "SZ-1";
    double supplier = 1;
    const char* currency = "";
    double multiplier = 0;
    double site = 1;
    std::string remark = {};
    bool deleted = false;
  };
  void header(const Head& h) {
    appendRecord("bszfej", Row{{"BTELEPKOD", Value::number(h.site)}, {"BSZLSZAM", Value::number(h.id)}, {"BSZLAZON", Value(h.waybill)},
                               {"BSZLDAT", Value(rt::Date::fromYmd(2025, 3, 5))}, {"BSZALLKOD", Value::number(h.supplier)},
                               {"BDEVIZA", Value(h.currency)}, {"BDEVSZORZ", Value::number(h.multiplier, 5)},
                               {"BFIZHAT", Value(rt::Date::fromYmd(2025, 4, 4))}, {"BMEGJ", Value(h.remark)}},
                 h.deleted);
    table::workAreas().closeAll();
  }
  struct Item {
    double id;
    int n;
    const char* article;
    double qty, price;
    double discount = 0;
    bool deleted = false;
    const char* serial = "";
    double sale = 0;
  };
  void item(const Item& i) {
    Row r{{"BSZLSZM", Value::number(i.id)}, {"BTETSZ", Value(i.n)},           {"BCIKKSZAM", Value(i.article)},
          {"BEMENNY", Value::number(i.qty, 2)}, {"BEEGYSAR", Value::number(i.price, 2)}, {"BARENGEDM", Value::number(i.discount, 1)}};
    if (allItemFields) {
      r.push_back({"BGYARISZAM", Value(i.serial)});
      r.push_back({"BTELADAR", Value::number(i.sale, 2)});
    }
    appendRecord("bsztet", r, i.deleted);
    table::workAreas().closeAll();
  }

  // BSZPRINT on the header table as a browse of it leaves it (at order 1 unless a test chose).
  void print(double id) {
    const table::WorkArea* w = table::workAreas().currentArea();
    if (!w || rt::upper(w->alias()) != "BSZFEJ") {
      ASSERT_TRUE(DBSELECT(rt::publics::get("bszfej"), Value(false), Value(1)));
    }
    purchase::supplies::BSZPRINT(Value::number(id));
  }
  // The voucher's bytes on a character printer whose output goes to a file.
  std::string characters(double id) {
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    const std::string out = (data_ / "out.prn").string();
    std::filesystem::remove(out);
    print::PrinterDevice::setPrintFile(out);
    print(id);
    print::PrinterDevice::close();
    return fileText("out.prn");
  }
  // The same as text, without the printer's control codes.
  std::string text(double id) { return plain(rt::cp852ToUtf8(characters(id))); }
  std::string pdfOf(double id) {
    return pdf([this, id] { print(id); });
  }
  static std::string plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == 0x1b) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == 'W' || text[i] == 'w')) ++i;
        continue;
      }
      if (c < 0x20 && c != '\r' && c != '\n' && c != '\f') continue;
      out += text[i];
    }
    return out;
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The first line holding `part`, "" when none does.
  static std::string lineWith(const std::string& text, const std::string& part) {
    for (const std::string& l : textLines(text))
      if (has(l, part)) return l;
    return {};
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  bool allItemFields = false;
  bool printerReady = true;
  int windows = 0, closed = 0;
  std::vector<std::string> boxes;
  std::deque<std::string> answers;
};

}  // namespace vab::testing
