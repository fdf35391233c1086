// What the cost-of-sales source, valuation and list tests share: a data directory that keeps
// purchase lots ("EGZAKTAR.TXT", BESZALL, KGYKSZL), rows written by field name, and builders for
// lots, usage links, supplies and sold items.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::testing {

class LotSourceTest : public StockFormTest {
 protected:
  void extraTables() override {
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  }
  void SetUp() override {
    StockFormTest::SetUp();
    ASSERT_TRUE(rt::publics::get("lEgzaktAr").logicalOr(false)) << "lot tracking on";
  }

  // A lot: number, source document and item, article, received and used, purchase and sale price.
  struct Lot {
    double number, source, item;
    const char* article = "A-100";
    double received = 10, used = 0, price = 0, salePrice = 0;
  };
  static void lots(const std::vector<Lot>& rows) {
    std::vector<FieldValues> r;
    for (const Lot& l : rows)
      r.push_back({{"BSZSORSZ", Value::number(l.number, 0)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value(l.article)},
                   {"BSZMENNY", Value::number(l.received, 3)}, {"BSZKMENNY", Value::number(l.used, 3)},
                   {"BSZBSZLA", Value::number(l.source, 0)}, {"BSZBSZTET", Value::number(l.item, 0)},
                   {"BSZBESZAR", Value::number(l.price, 2)}, {"BSZTELADAR", Value::number(l.salePrice, 2)},
                   {"BSZDESIGN", Value("20240601")}});
    seed("beszall", r);
  }
  // A usage link: document text as stored (10 characters), item, lot, quantity, kind ("I" or "").
  struct Link {
    std::string document;
    double item, lot, quantity;
    const char* kind = "";
    bool deleted = false;
  };
  static std::string movementDoc(double number) { return rt::padr(rt::str(number, 8, 0), 10); }
  static void links(const std::vector<Link>& rows) {
    for (const Link& l : rows)
      seed("kgykszl", std::vector<FieldValues>{{{"KKSZLA", Value(l.document)}, {"KKSZTET", Value::number(l.item, 0)},
                                                {"KSORSZ", Value::number(l.lot, 0)}, {"KMENNY", Value::number(l.quantity, 3)},
                                                {"KSZALL", Value(l.kind)}}},
           l.deleted);
  }
  // A supply header: identifier, supplier, currency, rate, delivery date, site.
  struct Supply {
    double id, supplier;
    const char* currency = "HUF";
    double rate = 0;
    rt::Date delivered = rt::Date::fromYmd(2024, 6, 10);
    double site = 1;
  };
  static void supplies(const std::vector<Supply>& rows) {
    std::vector<FieldValues> r;
    for (const Supply& s : rows)
      r.push_back({{"BTELEPKOD", Value::number(s.site, 0)}, {"BSZLSZAM", Value::number(s.id, 0)}, {"BSZLDAT", Value(s.delivered)},
                   {"BSZALLKOD", Value::number(s.supplier, 0)}, {"BDEVIZA", Value(s.currency)}, {"BDEVSZORZ", Value::number(s.rate, 5)}});
    seed("bszfej", r);
  }
  // A supply item: identifier, item, article, quantity, unit price, warehouse.
  struct SupplyItem {
    double id, item;
    const char* article;
    double quantity, price, warehouse = 1;
    bool deleted = false;
  };
  static void supplyItems(const std::vector<SupplyItem>& rows) {
    for (const SupplyItem& s : rows)
      seed("bsztet", std::vector<FieldValues>{{{"BSZLSZM", Value::number(s.id, 0)}, {"BTETSZ", Value::number(s.item, 0)},
                                                {"BCIKKSZAM", Value(s.article)}, {"BEMENNY", Value::number(s.quantity, 2)},
                                                {"BEEGYSAR", Value::number(s.price, 2)}, {"BTRAKTAR", Value::number(s.warehouse, 0)}}},
           s.deleted);
  }
};

}  // namespace vab::testing
