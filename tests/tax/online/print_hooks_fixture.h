// What the reporting-rule and print-hook tests share: the invoice-print data directory with the
// report log beside it, payers of every kind (a domestic company, a private person with an "8"
// tax number, a foreign firm, a domestic one without a tax number), the built print-type choice
// answering "official", the online check (another module's) answering yes, and the invoices'
// totals as the totals module would give them (gross and net per invoice).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sales/invoice_print/invoice_print_fixture.h"
#include "sales/invoice_print/official_print.h"
#include "tax/online/log_tables.h"
#include "tax/online/print_hooks.h"
#include "tax/online/station_key.h"
#include "util/workarea_save.h"

namespace vab::testing {

// One row of the report log as a test compares it.
struct HookLogRow {
  std::string number;
  double sub = -1;  // field 2; -1 when empty
  std::string result, station;
  rt::Date date;
  std::string time;
  bool operator==(const HookLogRow&) const = default;
};

class OnlineHookTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    tax::print_hooks_detail::reset();
    tax::station_key_detail::reset();
    sales::official_print_detail::reset();
    stationFile("MENTWS01");
    makeCatalogueTable("OSSZAMLA", (data_ / "OSSZAMLA.DBF").string());
    add("partner", {{"PSZAM", Value(2)}, {"PNEV", Value("Adós Kft.")}, {"PRNEV", Value("Adós")}, {"PORSZ", Value("HU")},
                    {"PADO", Value("12345678-2-42")}});
    add("partner", {{"PSZAM", Value(3)}, {"PNEV", Value("Kiss Béla")}, {"PORSZ", Value("H")}, {"PADO", Value("8123456789")}});
    add("partner", {{"PSZAM", Value(4)}, {"PNEV", Value("Müller GmbH")}, {"PORSZ", Value("DE")}, {"PADO", Value("DE123456789")}});
    add("partner", {{"PSZAM", Value(5)}, {"PNEV", Value("Nagy Bt.")}, {"PORSZ", Value("HU")}});
    // The built choice, as the print calls it by name.
    stand("SZLANYTIP", [](rt::Args a) {
      Value pos = a[1], pdf = a[3];
      const int type = sales::SZLANYTIP(pos, a[2], &pdf);
      if (a.count() >= 1) a.ref(1) = pos;
      return Value(type);
    });
    standInChoiceBox(box);
    box.answer = 2;
    stand("ABLAKZAR", [](rt::Args) { return Value(); });
    stand("SZLAOSSZIR", [](rt::Args) { return Value(); });
    stand("PARTKARB", [](rt::Args) { return Value(); });
    stand("ONLSZLAELL", [this](rt::Args) {
      checked.push_back(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr(""))));
      return Value(true);
    });
    stand("SZLAOSSZR", [this](rt::Args a) {
      const auto it = amounts.find(std::string(rt::rtrim(a[1].stringOr(""))));
      if (it == amounts.end()) return Value::number(0);
      return Value::number(a[2].logicalOr(false) ? it->second.second : it->second.first);
    });
  }
  void TearDown() override {
    tax::print_hooks_detail::reset();
    tax::station_key_detail::reset();
    sales::official_print_detail::reset();
    InvoicePrintTest::TearDown();
  }
  void stationFile(const std::string& file) {
    stand("SETMEMFILE", [file](rt::Args) { return Value(file); });
  }

  // An invoice of `payer` performed in `year` with the total `total` and the VAT content `vat`
  // (gross less net), one line, its note `note`, dated `issued` (default: the fixture's day).
  void sale(const char* number, int payer, int year, double total, double vat, const std::string& note = {},
            rt::Date issued = {}) {
    Fields f{{"FIZETOKOD", Value(payer)}, {"SZALLDAT", Value(rt::Date::fromYmd(year, 3, 10))},
             {"SZOSSZEG", Value(total, 2)}, {"SZMEGJ", Value(note)}};
    if (!issued.empty()) f.push_back({"SZAMLDAT", Value(issued)});
    invoice(number, f);
    line(number, "A27", 1, total);
    amounts[number] = {total, total - vat};
  }
  // The invoice printed through the print entry as the list's Enter prints it.
  void print(const char* number) {
    standOn(number);
    Value vat, lang;
    rt::callFunction("SZAMLANYOM", {Value(number), Value(), Value(), Value(), vat, lang});
  }
  // A log row written as the reporting writes its steps.
  void logged(const char* number, const char* result, double sub = 1) {
    ASSERT_TRUE(tax::writeLogRow({{1, Value(number)}, {2, Value::number(sub)}, {3, Value(rt::clock::today())}, {5, Value(result)}}));
  }
  std::vector<HookLogRow> logRows(const std::string& number = {}) {
    std::vector<HookLogRow> out;
    CurrentAreaBack back;
    table::OpenSpec spec;
    spec.file = (data_ / "OSSZAMLA.DBF").string();
    spec.alias = "LOGCHECK";
    spec.readOnly = true;
    const int area = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(area);
    if (!w) return out;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      HookLogRow r{std::string(rt::rtrim(w->fieldGet(1).stringOr(""))),
                   w->fieldGet(2).isNumeric() && !rt::isEmpty(w->fieldGet(2)) ? w->fieldGet(2).asNumber() : -1,
                   std::string(rt::rtrim(w->fieldGet(5).stringOr(""))), std::string(rt::rtrim(w->fieldGet(9).stringOr(""))),
                   w->fieldGet(3).isDate() ? w->fieldGet(3).asDate() : rt::Date(), std::string(rt::rtrim(w->fieldGet(4).stringOr("")))};
      if (number.empty() || r.number == number) out.push_back(r);
    }
    table::workAreas().close(area);
    return out;
  }

  ChoiceBox box;
  std::vector<std::string> checked;
  std::map<std::string, std::pair<double, double>> amounts;  // gross, net
};

}  // namespace vab::testing
