// What the bill-of-materials tests share: the goods-movement test's data directory with a bill
// table BEEPUL (five fields, or the dictionary's three), articles with purchase, calculated and
// settlement prices, bill rows written by field name, and the goods-movement lines as stored.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "stock/bom/consumption.h"
#include "stock/movements/movement_fixture.h"

namespace vab::testing {

struct BillRowSeed {
  const char* product;
  const char* component;
  double qty;
};

// One goods-movement line as stored.
struct Line {
  int number, code, out, in;
  std::string article;
  double qty, price;
  std::string voucher;
  bool operator==(const Line&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{" << l.number << "," << l.code << "," << l.out << "," << l.in << "," << l.article << "," << l.qty << ","
            << l.price << "," << l.voucher << "}";
}

class BomCoreTest : public MovementTest {
 protected:
  void SetUp() override {
    stock::bom::consumption_detail::resetCodes();
    MovementTest::SetUp();
    rt::publics::set("FelhNev", Value("Demo Kft."));
  }
  void TearDown() override {
    stock::bom::consumption_detail::resetCodes();
    MovementTest::TearDown();
  }

  // The bill table: five fields (a fourth nobody reads, the material value), or the three of
  // the dictionary; none at all when `bomFields` is 0.
  void extraTables() override {
    if (bomFields == 0) return;
    std::vector<table::FieldDef> extra;
    if (bomFields >= 5) extra = {{"BJNEGY", 'C', 1, 0}, {"BJERTEK", 'N', 12, 2}};
    makeCatalogueTable("BEEPUL", (data_ / "BEEPUL.DBF").string(), extra);
  }

  // Articles with purchase (9), calculated (12) and settlement (13) prices.
  static void article(const char* no, double purchase, double calculated = 0, double settlement = 0) {
    seed("agtor", {{{"ASZAM", Value(no)}, {"ANEV", Value(std::string("Cikk ") + no)}, {"AUBESZAR", Value::number(purchase, 2)},
                    {"AKALKAR", Value::number(calculated, 2)}, {"AELSZAR", Value::number(settlement, 2)}}});
  }
  static void bom(const std::vector<BillRowSeed>& rows, bool deleted = false) {
    std::vector<FieldValues> r;
    for (const BillRowSeed& b : rows)
      r.push_back({{"BJASZAM", Value(b.product)}, {"BJAASZAM", Value(b.component)}, {"BJMENNY", Value::number(b.qty, 3)}});
    seed("beepul", r, deleted);
  }
  // The record number of a product's row with that component.
  static uint32_t recordOf(const char* product, const char* component) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("beepul"), Value(false), Value(0)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      if (rt::rtrim(wa->fieldGet(1).stringOr("")) == product && rt::rtrim(wa->fieldGet(2).stringOr("")) == component)
        return wa->recNo();
    return 0;
  }
  // The material value (fifth field) of a row.
  static double valueOf(const char* product, const char* component) {
    const uint32_t r = recordOf(product, component);
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(r);
    return wa->fieldGet(5).numberOr(0);
  }

  void codes(const std::string& text = "21,22,\r\n31,32,\r\n") { marker("BEEPMOZG.TXT", text); }

  // The goods-movement lines, in number order.
  static std::vector<Line> lines() {
    std::vector<Line> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      const auto n = [&](int f) { return static_cast<int>(wa->fieldGet(f).numberOr(0)); };
      r.push_back({n(1), n(2), n(3), n(4), std::string(rt::rtrim(wa->fieldGet(6).stringOr(""))), wa->fieldGet(7).numberOr(0),
                   wa->fieldGet(8).numberOr(0),
                   wa->fieldCount() >= 9 ? std::string(rt::rtrim(wa->fieldGet(9).stringOr(""))) : std::string()});
    }
    return r;
  }

  // A product P made of A (2) and S (1), S of B (3); stock 100 of A and B in the material
  // warehouse 2 at 4.00 and 2.00.
  void sampleTree() {
    article("P", 0);
    article("A", 10, 7, 3);
    article("S", 0, 5, 0);
    article("B", 1.5, 0.5, 1);
    bom({{"P", "A", 2}, {"P", "S", 1}, {"S", "B", 3}});
    seed("raktar", {opening(2, "A", 100, 400), opening(2, "B", 100, 200)});
  }

  int bomFields = 5;
};

}  // namespace vab::testing
