// A data directory for the invoice tests: invoice headers that keep their stored net and packed
// VAT breakdowns, a domestic partner, articles, and lines added per test; the message boxes are
// recorded, and the finance helpers that pack a breakdown stand in with their text layout.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "master/master_fixture.h"
#include "master/prices/decimals.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "sales/invoices/signed_totals.h"
#include "sales/invoices/totals.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class InvoiceTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("invoices");
    // The header with the stored totals of the installations that keep them.
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.rfind("SZLAF", 0) == 0 && n != "SZLAFEJ.DBF") std::filesystem::remove(e.path());
    }
    // Articles with the export VAT code, the unit weight and a second unit of measure.
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.rfind("AGTOR_", 0) == 0) std::filesystem::remove(e.path());
    }
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(),
                       {{"AAFAE", 'C', 2, 0}, {"ATOMEG", 'N', 10, 3}, {"AALTME", 'C', 3, 0}, {"AALTMENNY", 'N', 10, 3}});
    makeCatalogueTable("SZLAFEJ", (data_ / "SZLAFEJ.DBF").string(),
                       {{"SZFNETTO", 'N', 14, 2}, {"SZFNETTOD", 'N', 14, 2}, {"SZFAFABONT", 'C', 120, 0},
                        {"SZFAFABNTD", 'C', 120, 0}});
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    openDataDir();
    prices::SETKEREKIT();
    prices::detail::forgetTotalsDecimals();
    sales::totals_detail::forgetCaches();
    sales::signed_detail::forget();
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("H")}},
                                             {{"PSZAM", Value(2)}, {"PNEV", Value("Test GmbH")}, {"PORSZ", Value("D")}}});
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A27")}, {"AAFA", Value("27")}, {"AAFAE", Value("K ")},
                                            {"ATOMEG", Value(1.5, 3)}, {"AALTME", Value("M3")}, {"AALTMENNY", Value(0.2, 3)}},
                                           {{"ASZAM", Value("A18")}, {"AAFA", Value("18")}},
                                           {{"ASZAM", Value("A05")}, {"AAFA", Value(" 5")}}});
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
    rt::registerFunction("AFAPACK", packStandIn, 4, 4);
    rt::registerFunction("AFAUNPACK", unpackStandIn, 1, 1);
  }
  void TearDown() override {
    std::filesystem::remove(data_ / "KEREKIT.TXT");
    prices::detail::forgetTotalsDecimals();
    sales::totals_detail::forgetCaches();
    sales::signed_detail::forget();
    closeDataDir();
  }

  // "KEREKIT.TXT" with the text, or none (nullptr).
  void setKerekit(const char* text) {
    if (text) std::ofstream(data_ / "KEREKIT.TXT", std::ios::binary) << text;
    else std::filesystem::remove(data_ / "KEREKIT.TXT");
    prices::detail::forgetTotalsDecimals();
  }

  // Appends a record to a dictionary table, left current (and locked) in its work area.
  void add(const char* table, const Fields& fields, bool deleted = false) {
    appendRecord(table, fields, deleted);
  }
  // A domestic invoice header (partner 1) with further fields.
  void invoice(const char* number, Fields more = {}) {
    Fields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
             {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)}};
    f.insert(f.end(), more.begin(), more.end());
    add("szlafej", f);
  }
  void line(const char* number, const char* article, double qty, double price, const char* vat, bool deleted = false) {
    add("szlatet", {{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(qty, 2)},
                    {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value(vat)}},
        deleted);
  }
  // The header's field of a document, read back from the table.
  Value headerField(const char* number, const char* field) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(Value(rt::padr(number, 10)), false)) << number;
    return w->fieldGet(field);
  }
  // Makes the invoice header current, standing on the document, as the lists call from it.
  void standOnHeader(const char* number) { headerField(number, "SZAMLSZAM"); }

  // A number to the fillér.
  static std::string fill(const Value& v) { return v.isNumeric() ? rt::fixedText(v.asNumber(), 2) : "?"; }

  // The packed breakdown text: total, a blank, then code "%" net ";" VAT and a blank per code.
  static Value packStandIn(rt::Args a) {
    std::string s = rt::fixedText(a[1].numberOr(0), 2) + " ";
    const auto& codes = a[2].asArray()->items;
    for (size_t i = 0; i < codes.size(); ++i)
      s += codes[i].stringOr("") + "%" + rt::fixedText(a[3].asArray()->items[i].numberOr(0), 2) + ";" +
           rt::fixedText(a[4].asArray()->items[i].numberOr(0), 2) + " ";
    return Value(s);
  }
  static Value unpackStandIn(rt::Args a) {
    const std::string s = a[1].stringOr("");
    std::vector<Value> codes, nets, vats;
    size_t p = s.find(' ');
    const double total = rt::val(s.substr(0, p)).value;
    while (p != std::string::npos && p + 1 < s.size()) {
      const size_t pct = s.find('%', p + 1);
      const size_t semi = s.find(';', pct);
      const size_t end = s.find(' ', semi);
      if (pct == std::string::npos || semi == std::string::npos) break;
      codes.emplace_back(s.substr(p + 1, pct - p - 1));
      nets.push_back(Value::number(rt::val(s.substr(pct + 1, semi - pct - 1)).value));
      vats.push_back(Value::number(rt::val(s.substr(semi + 1, end - semi - 1)).value));
      p = end;
    }
    return Value::array({Value::number(total), Value::array(codes), Value::array(nets), Value::array(vats)});
  }

  std::vector<std::string> boxes;
};

}  // namespace vab::testing
