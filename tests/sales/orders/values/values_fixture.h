// A data directory for the order values: order headers with the stored total fields (41, 42),
// order items with a list-price field, articles with a weight, a domestic and a foreign
// customer, and helpers that write headers and items by field name.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "sales/orders/order_totals.h"
#include "sales/sales_fixture.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class OrderValuesTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("ordvalues");
    removeIndexes({"AGTOR", "RFEJ", "RTET", "RENDFEJ", "RENDTET"});
    makeArticles();
    std::vector<table::FieldDef> extra;
    for (int n = 22; n <= headerFields() - 2 && n <= 40; ++n) extra.push_back({"RX" + std::to_string(n), 'C', 1, 0});
    if (headerFields() >= 42) {
      extra.push_back({"ROSSZERTEK", 'N', 14, 2});
      extra.push_back({"RLISTAOSSZ", 'N', 14, 2});
    }
    makeCatalogueTable("RENDFEJ", (data_ / "RENDFEJ.DBF").string(), extra);
    makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"RTLISTAAR", 'N', 12, 2}});
    openDataDir();
    prices::SETKEREKIT();
    prices::detail::forgetTotalsDecimals();
    sales::orders::totals_detail::forgetCaches();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("H")}},
                                             {{"PSZAM", Value(2)}, {"PNEV", Value("Test GmbH")}, {"PORSZ", Value("D")}}});
    seedTable("agtor", std::vector<Fields>{
                           {{"ASZAM", Value("A27")}, {"AAFA", Value("27")}, {"AAR1", Value(1000.0, 2)}, {"AMEE", Value("db")},
                            {"ATOMEG", Value(1.5, 3)}},
                           {{"ASZAM", Value("A10")}, {"AAFA", Value("10")}, {"AAR1", Value(200.0, 2)}, {"AMEE", Value("kg")}},
                           {{"ASZAM", Value("A00")}, {"AAFA", Value(" 0")}, {"AAR1", Value(50.0, 2)}, {"AMEE", Value("m")}},
                           {{"ASZAM", Value("A05")}, {"AAFA", Value(" 5")}, {"AAR1", Value(10.0, 2)}}});
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
    // The access layer's retry question of a refused lock: answered no.
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) { return questions.push_back(a[3].stringOr("")), Value("N"); });
  }
  void TearDown() override {
    std::filesystem::remove(data_ / "KEREKIT.TXT");
    prices::detail::forgetTotalsDecimals();
    sales::orders::totals_detail::forgetCaches();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }
  virtual int headerFields() const { return 42; }
  virtual void makeArticles() { makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"ATOMEG", 'N', 10, 3}}); }

  void removeIndexes(std::initializer_list<const char*> prefixes) {
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.size() < 4 || (n.substr(n.size() - 4) != ".NTX" && n.substr(n.size() - 4) != ".CDX")) continue;
      for (const char* p : prefixes)
        if (n.rfind(p, 0) == 0) std::filesystem::remove(e.path());
    }
  }
  void setKerekit(const char* text) {
    if (text) std::ofstream(data_ / "KEREKIT.TXT", std::ios::binary) << text;
    else std::filesystem::remove(data_ / "KEREKIT.TXT");
    prices::detail::forgetTotalsDecimals();
  }

  // An order header of customer `customer`, with further fields (offers: "rendfeja").
  void header(int number, int customer = 1, Fields more = {}, const char* table = "rendfej") {
    Fields f{{"RRENDSZAM", Value(number)}, {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
             {"RVEVOKOD", Value(customer)}, {"RSZALLDAT", Value(rt::Date::fromYmd(2025, 3, 20))}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord(table, f);
  }
  void item(int number, int n, const char* article, double qty, double price, double discount = 0,
            Fields more = {}, bool deleted = false, const char* table = "rendtet") {
    Fields f{{"RTRENDSZAM", Value(number)}, {"RTTETSZ", Value(n)}, {"RTCIKKSZAM", Value(article)},
             {"RTMENNY", Value(qty, 2)}, {"RTEGYSAR", Value(price, 2)}, {"RTARENGEDM", Value(discount, 1)}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord(table, f, deleted);
  }
  // The item table current, on the first item of the order.
  table::WorkArea* onItems(int number, const char* table = "rendtet") {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(Value(number), false)) << number;
    return w;
  }
  // The header table current, on the order.
  table::WorkArea* onHeader(int number, const char* table = "rendfej") {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(Value(number), false)) << number;
    return w;
  }

  std::vector<std::string> boxes, questions;
};

}  // namespace vab::testing
