// The small invoice file the invoice data document tests share: the invoice header with a
// payment mode field wide enough for "KPB", VAT codes, partners, articles and the site, and the
// helpers that add an invoice, its lines and its log rows.
#pragma once

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "master/master_fixture.h"
#include "platform/net/codec.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "tax/exports/line_collection.h"
#include "tax/online/invoice_data_helpers.h"
#include "tax/online/log_fixture.h"
#include "tax/online/request_sign.h"
#include "tax/online/xml_schema.h"
#include "tools/helpers/cash_customer_list.h"
#include "finance/vat/partner_tax_fields.h"

namespace vab::testing {


using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

// Every element's text content by local name, in document order, read by libxml2 (entities and
// character references resolved as any reader of the document sees them).
inline std::map<std::string, std::vector<std::string>> elementTexts(const std::string& xml) {
  std::map<std::string, std::vector<std::string>> out;
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "doc.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return out;
  auto walk = [&](auto& self, xmlNodePtr n) -> void {
    for (; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE) continue;
      const bool leaf = !n->children || (n->children->type == XML_TEXT_NODE && !n->children->next);
      if (leaf) {
        xmlChar* c = xmlNodeGetContent(n);
        out[reinterpret_cast<const char*>(n->name)].push_back(c ? reinterpret_cast<const char*>(c) : "");
        xmlFree(c);
      } else {
        out[reinterpret_cast<const char*>(n->name)].push_back("*");
      }
      self(self, n->children);
    }
  };
  walk(walk, xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return out;
}

inline int64_t cents(const std::string& s) { return rt::money::units(rt::parseNumber(s), 2); }

class TaxInvoiceDocument : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    makeLog();
    // The invoice header with a payment mode field wide enough for "KPB".
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.rfind("SZLAF", 0) == 0) std::filesystem::remove(e.path());
    }
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "SZLAFEJ") continue;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.name == "FIZETMOD" ? 3 : f.width, f.decimals});
      table::createTable((data_ / "SZLAFEJ.DBF").string(), fields);
    }
    if (splitAddress_) {
      // The partner table of an installation that keeps the postcode, town and street apart.
      for (const auto& e : std::filesystem::directory_iterator(data_)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.rfind("PART", 0) == 0) std::filesystem::remove(e.path());
      }
      makeCatalogueTable("PARTNER", (data_ / "PARTNER.DBF").string(),
                         {{"PIRSZAM", 'C', 10, 0}, {"PHELYSEG", 'C', 40, 0}, {"PUTCA", 'C', 60, 0}});
    }
    std::ofstream(data_ / "KPVEVO.TXT") << "9\r\n";
    std::ofstream(data_ / "KOZVSZLG.TXT") << "KOZV\r\nNINCSILYEN\r\n";
    openDataDir();
    resetCaches();
    rt::clock::setFixedLocal(2025, 3, 20, 10, 0, 0);
    seedTable("fado", std::vector<Fields>{{{"FAKOD", Value(" 0")}, {"FASZAZ", Value(0.0, 2)}},
                                          {{"FAKOD", Value(" 5")}, {"FASZAZ", Value(5.0, 2)}},
                                          {{"FAKOD", Value("18")}, {"FASZAZ", Value(18.0, 2)}},
                                          {{"FAKOD", Value("27")}, {"FASZAZ", Value(27.0, 2)}},
                                          {{"FAKOD", Value("AK")}, {"FASZAZ", Value(0.0, 2)}},
                                          {{"FAKOD", Value("FA")}, {"FASZAZ", Value(0.0, 2)}}});
    seedTable("partner",
              std::vector<Fields>{
                  {{"PSZAM", Value(1)}, {"PNEV", Value("Vevő Kft.")}, {"PORSZ", Value("H")},
                   {"PADO", Value("12345678-2-42")}, {"PCIM", Value("Budapest|H-1234|Fő utca 12")}},
                  {{"PSZAM", Value(3)}, {"PNEV", Value(kLongName)}, {"PORSZ", Value("H")}, {"PADO", Value("87654321-1-13")},
                   {"PCIM", Value(std::string("Győrújbarát|H-9081|") + kLongStreet)}},
                  {{"PSZAM", Value(4)}, {"PNEV", Value("Tanya Bt.")}, {"PORSZ", Value("H")}, {"PCIM", Value("Falu||Fő u. 1")}},
                  {{"PSZAM", Value(9)}, {"PNEV", Value("Készpénzes vevő")}, {"PORSZ", Value("H")}}});
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A27")}, {"ANEV", Value("Alma")}, {"AMEE", Value("DB")}, {"AAFA", Value("27")},
                                            {"AVAMTARIFA", Value("0808 10")}},
                                           {{"ASZAM", Value("B18")}, {"ANEV", Value("Kenyér")}, {"AMEE", Value("KG")}, {"AAFA", Value("18")}},
                                           {{"ASZAM", Value("C05")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("M3")}, {"AAFA", Value(" 5")}},
                                           {{"ASZAM", Value("D00")}, {"ANEV", Value("Export")}, {"AMEE", Value("XYZ")}, {"AAFA", Value(" 0")}},
                                           {{"ASZAM", Value("E_AK")}, {"ANEV", Value("Kívül")}, {"AMEE", Value("DB")}, {"AAFA", Value("AK")}},
                                           {{"ASZAM", Value("FA1")}, {"ANEV", Value("Fémhulladék")}, {"AMEE", Value("KG")}, {"AAFA", Value("FA")},
                                            {"AVAMTARIFA", Value("7204 10 00")}},
                                           {{"ASZAM", Value("KOZV")}, {"ANEV", Value("Közvetített")}, {"AMEE", Value("DB")}, {"AAFA", Value("27")}}});
    // The site: the supplier's name, address and tax number.
    seedSite("Demo Kft.");
    table::workAreas().closeAll();
  }
  void TearDown() override {
    resetCaches();
    rt::clock::setFixed(std::nullopt);
    TaxLogTest::TearDown();
  }
  static void resetCaches() {
    tax::online::detail::resetIntermediatedServices();
    tax::online::detail::resetCashAccounting();
    tax::online::detail::resetExciseLicence();
    tax::exports::detail::resetLineCollection();
    finance::vat::detail::resetPartnerTaxFields();
    tools::testing::resetCashCustomerList();
  }

  void invoice(const std::string& number, Fields more = {}) {
    Fields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
             {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 18))},
             {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)}, {"FIZETMOD", Value("AT")}, {"VRENDSZAM", Value("Számla")}};
    for (auto& m : more) {
      bool replaced = false;
      for (auto& e : f)
        if (std::string(e.first) == m.first) e.second = m.second, replaced = true;
      if (!replaced) f.push_back(m);
    }
    appendRecord("szlafej", f);
  }
  void line(const std::string& number, int item, const char* article, double qty, double price, const char* vat,
            const std::string& note = "", double discount = 0) {
    Fields f{{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(qty, 2)},
             {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value(vat)}, {"ARENGEDM", Value(discount, 1)}};
    if (!note.empty()) f.push_back({"TMEGJ", Value(note)});
    appendRecord("szlatet", f);
  }
  void logged(const char* number, const char* result) {
    ASSERT_TRUE(tax::writeLogRow({{1, Value(number)}, {2, Value(1)}, {3, Value(rt::clock::today())},
                                  {4, Value(rt::clock::timeString())}, {5, Value(result)}, {6, Value(3)}}));
  }
  std::string sendFile(const std::string& number) {
    std::ifstream in(data_ / "xmlkuld" / (number + ".xml"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool splitAddress_ = false;
  static constexpr const char* kLongName = "Árvíztűrő <Tükör> & \"Fúró\" 'Gép' Kereskedelmi Kft.";
  static constexpr const char* kLongStreet = "Kossuth <Lajos> & 'ő' \"ű\" utca 12.";
};

}  // namespace vab::testing
