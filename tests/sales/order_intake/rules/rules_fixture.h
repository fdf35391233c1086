// The order rules over a fresh data directory: an article table that has the no-discount mark
// (field 28), an item table with the sendable quantity, the order header table ordered by its
// deadline too; orders and items are written by field name, the clerk's answers come from a
// queue and every message box is kept.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "sales/order_intake/discounts.h"
#include "sales/sales_fixture.h"
#include "station_process.h"

namespace vab::testing {

class OrderRulesTest : public SalesTest {
 protected:
  void SetUp() override { start(); }

  // `gifts`: the gift table is there from the start.
  void start(bool gifts = false) {
    makeDataDir("orules");
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(),
                       {{"AX24", 'C', 1, 0}, {"AX25", 'C', 1, 0}, {"AX26", 'C', 1, 0}, {"AX27", 'C', 1, 0}, {"ANOSCALE", 'C', 1, 0}});
    makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"RTKULDDB", 'N', 10, 2}});
    if (gifts) makeCatalogueTable("AJANDEK", (data_ / "AJANDEK.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    sales::order_intake::discounts_detail::resetGiftRules();
    byDeadline();
    const auto box = [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return rt::Value("N");
      const std::string s = answers.front();
      answers.pop_front();
      return rt::Value(s);
    };
    rt::registerFunction("RMESSAGEBOX", box);
  }
  void TearDown() override {
    sales::order_intake::discounts_detail::resetGiftRules();
    SalesTest::TearDown();
  }

  // The order of the headers by deadline, as the dictionary gives it to the order tables.
  static void byDeadline() {
    const rt::Value desc = rt::publics::get("rendfej");
    if (TableDesc(desc).indexCount() >= 3) return;
    desc.asArray()->items.push_back(makeIndexSpec({"RFEJ_SD", "RSZALLDAT", {}, false, {}, {}}));
  }

  static void article(const char* code, double price, const char* vat = "27", const char* noScale = "") {
    appendRecord("agtor", Row{{"ASZAM", rt::Value(code)}, {"AAR1", rt::Value::number(price, 2)}, {"AAFA", rt::Value(vat)},
                              {"ANOSCALE", rt::Value(noScale)}});
  }
  static void header(double number, int customer, rt::Date date, const char* reference = "", rt::Date deadline = {}) {
    appendRecord("rendfej", Row{{"RRENDSZAM", rt::Value::number(number, 0)}, {"RVEVOKOD", rt::Value(customer)},
                                {"RRENDDAT", rt::Value(date)}, {"RVRENDSZAM", rt::Value(reference)},
                                {"RSZALLDAT", rt::Value(deadline)}});
  }
  struct Item {
    int no;
    const char* code;
    double qty, price, discount = 0, delivered = 0;
    bool deleted = false;
  };
  static void items(double number, const std::vector<Item>& list) {
    for (const Item& i : list)
      appendRecord("rendtet",
                   Row{{"RTRENDSZAM", rt::Value::number(number, 0)}, {"RTTETSZ", rt::Value(i.no)}, {"RTCIKKSZAM", rt::Value(i.code)},
                       {"RTMENNY", rt::Value::number(i.qty, 2)}, {"RTEGYSAR", rt::Value::number(i.price, 2)},
                       {"RTARENGEDM", rt::Value::number(i.discount, 1)}, {"RTSZME", rt::Value::number(i.delivered, 2)}},
                   i.deleted);
  }

  // The item records of an order as they stand (deleted ones too), in record order.
  struct Stored {
    int no;
    std::string code;
    double qty, price, discount, sendable;
    bool deleted;
    uint32_t rec;
  };
  static std::vector<Stored> stored(double number) {
    std::vector<Stored> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), rt::Value(false), rt::Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->fieldGet(1).numberOr(0) != number) continue;
      out.push_back({static_cast<int>(w->fieldGet(2).numberOr(0)), std::string(rt::rtrim(w->fieldGet(3).stringOr(""))),
                     w->fieldGet(4).numberOr(0), w->fieldGet(5).numberOr(0), w->fieldGet(6).numberOr(0),
                     w->fieldGet("RTKULDDB").numberOr(0), w->deleted(), r});
    }
    return out;
  }

  // The form's PRIVATE aGet of a header: one element per header field.
  rt::Value aGetOf(const std::vector<std::pair<int, rt::Value>>& set) {
    std::vector<rt::Value> a(24);
    for (auto& v : a) v = rt::Value("");
    for (const auto& [n, v] : set) a[static_cast<size_t>(n - 1)] = v;
    return rt::Value::array(std::move(a));
  }

  std::vector<std::string> boxes;
  std::deque<std::string> answers;
};

}  // namespace vab::testing
