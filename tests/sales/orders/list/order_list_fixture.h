// What the order-list tests share: a data directory with orders, offers, their items, partners
// and linked documents; the header form standing in and noting each call; and a browse that
// stands in and records what it was given, then runs the clerk's keys on the records.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rt/task.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/helpers/variants.h"
#include "sales/orders/order_list.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::testing {

constexpr int kF2 = -1, kF3 = -2, kF4 = -3, kF5 = -4, kF6 = -5, kF9 = -8;

// What one browse was given.
struct BrowseSeen {
  std::string alias, title, help;
  int order = 0;
  uint32_t startRec = 0;
  bool deletedShown = false;
  bool startBlock = false;
  rt::Value args;                       // every argument as given
  std::vector<std::string> columns;     // field number, computed column's heading, or "L<there>" for a look-up
  std::map<uint32_t, bool> marked;      // record -> colour pair 1,2 in column 1
  std::map<int, rt::Value> keys;        // bound hot keys
  std::string partnerHeading;           // partner field 3's heading as the task sees it meanwhile
};

inline std::string trimmed(const rt::Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v))); }

class OrderListTest : public ConversionTest {
 protected:
  // `markers` are made in the data directory before its tables are described.
  // `firmName`, when given, is the installation the tables are described for.
  void openWith(const char* prefix, const std::vector<std::string>& markers = {}, const char* firmName = nullptr) {
    makeDataDir(prefix);
    if (firmName) firm(firmName);
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    for (const std::string& m : markers) std::ofstream(data_ / m) << "";
    openDataDir();
    // The lists' keys start unbound, whatever an earlier test left bound.
    for (int k : {-1, -2, -3, -4, -5, -6, -7, -8, -9, -40}) util::callIfExists("SETKEY_R", {rt::Value(k), rt::Value()});
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    seedTable("partner", std::vector<Row>{{{"PSZAM", rt::Value(1)}, {"PNEV", rt::Value("Első Vevő Kft.")}, {"PRNEV", rt::Value("Első")},
                                           {"PCIM", rt::Value("Győr|9021|Fő u. 1")}, {"PTEL", rt::Value("96-111")}},
                                          {{"PSZAM", rt::Value(2)}, {"PRNEV", rt::Value("Második")}}});
    seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", rt::Value(1)}, {"RRENDSZAM", rt::Value(50)}, {"RVEVOKOD", rt::Value(1)},
                                           {"RFIZETOKOD", rt::Value(2)}, {"RSZALLDAT", rt::Value(ymd(2025, 3, 20))}},
                                          {{"RTELEPKOD", rt::Value(1)}, {"RRENDSZAM", rt::Value(51)}, {"RVEVOKOD", rt::Value(2)}}});
    seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", rt::Value(1)}, {"RRENDSZAM", rt::Value(52)}, {"RVEVOKOD", rt::Value(1)}}}, true);
    seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", rt::Value(1)}, {"RRENDSZAM", rt::Value(53)}, {"RVEVOKOD", rt::Value(1)}}});
    seedTable("rendfeja", std::vector<Row>{{{"RTELEPKOD", rt::Value(1)}, {"RRENDSZAM", rt::Value(70)}, {"RVEVOKOD", rt::Value(1)},
                                            {"RSZALLDAT", rt::Value(ymd(2025, 4, 1))}}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    sales::variants_detail::reset();
    ConversionTest::TearDown();
  }
  void firm(const char* name) {
    rt::publics::set("FelhNev", rt::Value(name));
    sales::variants_detail::reset();
  }

  // The header form: each call noted as "number/mode/offer".
  std::vector<std::string> forms;
  std::function<rt::Value(rt::Args)> formAnswer = [](rt::Args) { return rt::Value(true); };
  NamedStandIn form_{"RENDFKARB", [this](rt::Args a) {
                       forms.push_back(trimmed(a[1]) + "/" + trimmed(a[2]) + "/" + (a[3].isNil() ? "-" : a[3].logicalOr(false) ? "T" : "F"));
                       return formAnswer(a);
                     }};

  // The browse: what it was given, then `during` (the clerk's keys) on its table.
  std::vector<BrowseSeen> seen;
  std::function<void(BrowseSeen&)> during;
  NamedStandIn browse_{"KODBROWSE", [this](rt::Args a) {
                         BrowseSeen s;
                         table::WorkArea* w = table::workAreas().currentArea();
                         s.alias = w->alias();
                         s.order = w->order();
                         s.startRec = w->recNo();
                         s.deletedShown = !rt::currentTask().settings.deleted;
                         std::vector<rt::Value> given;
                         for (size_t i = 1; i <= a.count(); ++i) given.push_back(a[i]);
                         s.args = rt::Value::array(std::move(given));
                         const rt::Value title = a[3];
                         s.title = title.asArray()->at(1).stringOr("");
                         s.help = title.asArray()->at(2).stringOr("");
                         s.startBlock = title.asArray()->size() >= 3 && title.asArray()->at(3).isBlock();
                         for (const rt::Value& c : a[4].asArray()->items) {
                           if (c.isNumeric()) s.columns.push_back(std::to_string(c.asInt()));
                           else if (c.asArray()->at(1).isString()) s.columns.push_back(c.asArray()->at(1).asString());
                           else s.columns.push_back("L" + std::to_string(c.asArray()->at(3).asInt()));
                         }
                         const rt::Value colours = a[8];
                         for (w->goTop(); !w->eof(); w->skip(1))
                           if (colours.isArray() && colours.asArray()->at(1).isBlock())
                             s.marked[w->recNo()] = colours.asArray()->at(1).asBlock()->call(rt::Args()).asArray()->at(1).numberOr(0) == 1;
                         for (int k : {kF2, kF3, kF4, kF5, kF6, kF9})
                           if (const rt::Value b = rt::callFunction("SETKEY_R", {rt::Value(k)}); b.isBlock()) s.keys[k] = b;
                         const rt::Value partner = rt::publics::get("partner");
                         const rt::Array& heads = TableDesc(taskView(partner)).array();
                         if (heads.size() >= 3 && heads.at(3).isArray()) s.partnerHeading = heads.at(3).asArray()->at(3).stringOr("");
                         w->goTop();
                         if (during) during(s);
                         seen.push_back(s);
                         return rt::Value::array();
                       }};

  // Stands on record `rec` of the current table and runs a block there.
  static rt::Value runOn(uint32_t rec, const rt::Value& block) {
    table::workAreas().currentArea()->goTo(rec);
    return block.asBlock()->call(rt::Args());
  }
  static rt::Value arg(const BrowseSeen& s, size_t n) { return s.args.asArray()->size() >= n ? s.args.asArray()->at(n) : rt::Value(); }
};

}  // namespace vab::testing
