// What the tests of the stock side of the open orders share: a data directory on 2025-03-10
// with partners, articles, customer and supplier orders and their items; stand-ins for the
// stock query, the order forms and the stock browse that note each call; and an array picker
// and a table browse that stand in, record what they were given and run the clerk's keys.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rt/macro.h"
#include "platform/rt/task.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/helpers/variants.h"
#include "sales/order_intake/expected_turnover.h"
#include "sales/order_intake/overdue_items.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::testing {

constexpr int kKeyF4 = -3;

inline std::string text(const rt::Value& v) { return v.isString() ? v.asString() : DATATOSTR(v); }
inline std::string trimmedText(const rt::Value& v) { return std::string(rt::alltrim(text(v))); }
inline rt::Value date(int y, int m, int d) { return rt::Value(ymd(y, m, d)); }

// One array list as the picker was given it.
struct PickerSeen {
  std::string title, help;
  std::vector<std::vector<rt::Value>> rows;
  std::vector<std::string> headings;
  rt::Value colours, window;
  rt::Value f4;
};

// One table browse as it was given.
struct BrowseGiven {
  std::string alias, title, help, sharedTitle;
  rt::Value args;
  std::vector<uint32_t> records;  // the item records the work table points to, in its order
  rt::Value f4;
  int workArea = 0;
};

class StockOrdersTest : public ConversionTest {
 protected:
  void SetUp() override {
    open("ostock");
    rt::publics::set("Sz_MePic", rt::Value("9999999.99"));
    seedTable("partner", std::vector<Row>{{{"PSZAM", rt::Value(1)}, {"PRNEV", rt::Value("Első")}},
                                          {{"PSZAM", rt::Value(2)}, {"PRNEV", rt::Value("Második")}},
                                          {{"PSZAM", rt::Value(3)}, {"PRNEV", rt::Value("Szállító")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", rt::Value("A1")}, {"ANEV", rt::Value("Csavar")}},
                                        {{"ASZAM", rt::Value("A2")}, {"ANEV", rt::Value("Anya")}},
                                        {{"ASZAM", rt::Value("A3")}, {"ANEV", rt::Value("Alátét")}},
                                        {{"ASZAM", rt::Value("A4")}, {"ANEV", rt::Value("Rugó")}},
                                        {{"ASZAM", rt::Value("A5")}, {"ANEV", rt::Value("Szeg")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", rt::Value("A6")}, {"ANEV", rt::Value("Törölt")}}}, true);
    // Customer orders: 50 due 03-12, 52 due 03-20, 53 without a deadline.
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", rt::Value(50)}, {"RVEVOKOD", rt::Value(1)}, {"RSZALLDAT", date(2025, 3, 12)}},
                                          {{"RRENDSZAM", rt::Value(52)}, {"RVEVOKOD", rt::Value(2)}, {"RSZALLDAT", date(2025, 3, 20)}},
                                          {{"RRENDSZAM", rt::Value(53)}, {"RVEVOKOD", rt::Value(2)}}});
    // Supplier orders: 700 due 03-15, 701 due 04-30.
    seedTable("srendfej", std::vector<Row>{{{"SRENDSZAM", rt::Value(700)}, {"SSZALLKOD", rt::Value(3)}, {"SSZALLDAT", date(2025, 3, 15)}},
                                           {{"SRENDSZAM", rt::Value(701)}, {"SSZALLKOD", rt::Value(3)}, {"SSZALLDAT", date(2025, 4, 30)}}});
    seedTable("rendtet", std::vector<Row>{
                             item(52, 1, "A1", 20, 5),  // 15 open, due last
                             item(50, 1, "A1", 4, 0),   // 4 open, due first
                             item(50, 2, "A1", 3, 3),   // delivered in full
                             item(50, 3, "A1", 2, 5),   // over-delivered
                             item(53, 1, "A2", 2, 0),   // no deadline
                             item(50, 4, "A10", 7, 0),  // another article that begins the same
                         });
    seedTable("rendtet", std::vector<Row>{item(50, 5, "A1", 9, 0)}, true);
    seedTable("srendtet", std::vector<Row>{{{"STRENDSZAM", rt::Value(700)}, {"STTETSZ", rt::Value(1)}, {"STCIKKSZAM", rt::Value("A1")},
                                            {"STMENNY", rt::Value(6)}},
                                           {{"STRENDSZAM", rt::Value(700)}, {"STTETSZ", rt::Value(2)}, {"STCIKKSZAM", rt::Value("A1")},
                                            {"STMENNY", rt::Value(2)}, {"STSZMENNY", rt::Value(2)}},
                                           {{"STRENDSZAM", rt::Value(701)}, {"STTETSZ", rt::Value(1)}, {"STCIKKSZAM", rt::Value("A4")},
                                            {"STMENNY", rt::Value(5)}},
                                           {{"STRENDSZAM", rt::Value(700)}, {"STTETSZ", rt::Value(3)}, {"STCIKKSZAM", rt::Value("A5")},
                                            {"STMENNY", rt::Value(1)}}});
    seedTable("rendtet", std::vector<Row>{item(52, 2, "A6", 1, 0)});
    table::workAreas().closeAll();
    for (int k : {-1, -2, -3, -4, -5, -6, -7, -8, -9}) util::callIfExists("SETKEY_R", {rt::Value(k), rt::Value()});
  }
  void TearDown() override {
    sales::variants_detail::reset();
    ConversionTest::TearDown();
  }
  static Row item(int order, int n, const char* article, double ordered, double delivered) {
    return {{"RTRENDSZAM", rt::Value(order)}, {"RTTETSZ", rt::Value(n)}, {"RTCIKKSZAM", rt::Value(article)},
            {"RTMENNY", rt::Value::number(ordered, 2)}, {"RTSZME", rt::Value::number(delivered, 2)}};
  }
  void firm(const char* name) {
    rt::publics::set("FelhNev", rt::Value(name));
    sales::variants_detail::reset();
  }
  void language(int n) {
    rt::publics::set("R_Nyelv", rt::Value(n));
    rt::publics::set("lHun", rt::Value(n == 1));
  }

  // The stock of each article in all warehouses; every query noted "warehouse/article/flag".
  std::map<std::string, double> stock{{"A1", 10}, {"A2", 0}, {"A3", 5}, {"A4", 1}, {"A5", 0}, {"A6", 0}};
  std::vector<std::string> stockQueries;
  NamedStandIn stock_{"AKTKESZC", [this](rt::Args a) {
                        const std::string article = trimmedText(a[2]);
                        stockQueries.push_back(trimmedText(a[1]) + "/" + article + "/" + (a[3].logicalOr(false) ? "T" : "F"));
                        return rt::Value::number(stock[article], 2);
                      }};

  // The forms and the stock browse the lists open: "NAME number/mode/flag", and whether F4 was
  // bound meanwhile.
  std::vector<std::string> opened;
  bool f4WhileOpen = false;
  rt::NativeFn noting(const char* name) {
    return [this, name](rt::Args a) {
      std::string s = std::string(name) + " ";
      for (size_t i = 1; i <= a.count(); ++i) s += (i > 1 ? "/" : "") + (a[i].isLogical() ? std::string(a[i].asLogical() ? "T" : "F") : trimmedText(a[i]));
      opened.push_back(s);
      f4WhileOpen = lookup::common::keyOf(kKeyF4).isBlock();
      return rt::Value(true);
    };
  }
  NamedStandIn orderForm_{"RENDFKARB", noting("RENDFKARB")};
  NamedStandIn supplierForm_{"SRENDFKARB", noting("SRENDFKARB")};
  NamedStandIn stockBrowse_{"RAKT_LST", noting("RAKT_LST")};

  // The array picker: what it was given, then `inPicker` (the clerk's keys).
  std::vector<PickerSeen> pickers;
  std::function<void(PickerSeen&)> inPicker;
  NamedStandIn picker_{"BVALASZT", [this](rt::Args a) {
                         PickerSeen s;
                         s.window = a[1];
                         s.title = a[2].asArray()->at(1).stringOr("");
                         s.help = a[2].asArray()->at(2).stringOr("");
                         for (const rt::Value& r : a[3].asArray()->items) s.rows.push_back(r.asArray()->items);
                         for (const rt::Value& h : a[4].asArray()->items) s.headings.push_back(h.stringOr(""));
                         s.colours = a[6];
                         s.f4 = lookup::common::keyOf(kKeyF4);
                         const size_t at = pickers.size();
                         pickers.push_back(s);
                         if (inPicker) {
                           auto run = std::move(inPicker);
                           inPicker = nullptr;
                           run(pickers[at]);
                         }
                         return rt::Value(false);
                       }};
  // The picker's row being drawn, as the colour blocks read it.
  std::vector<rt::Value> drawn;
  NamedStandIn tcolor_{"TCOLOR", [this](rt::Args a) {
                         const size_t n = static_cast<size_t>(a[1].numberOr(0));
                         return n >= 1 && n <= drawn.size() ? drawn[n - 1] : rt::Value();
                       }};
  // The colour pair of column `col` of a row as the list draws it.
  std::string colourOf(const PickerSeen& s, size_t row, size_t col) {
    drawn = s.rows.at(row);
    const rt::Value spec = s.colours.asArray()->at(col);
    const rt::Value pair = rt::evalBlock(rt::Value(rt::macroBlock(spec.asString())));
    return trimmedText(pair.asArray()->at(1)) + "," + trimmedText(pair.asArray()->at(2));
  }
};

}  // namespace vab::testing
