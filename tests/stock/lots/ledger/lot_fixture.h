// What the lot tests share: a data directory with lot tracking on (the lot and link tables and
// the marker), lots and links written and read back by field, and the allocation and the lot
// ledger called by their registered names.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "stock/posting/posting_fixture.h"

namespace vab::testing {

struct Lot {
  double number = 0;
  int warehouse = 0;
  std::string article;
  double received = 0, used = 0, source = 0;
  int item = 0;
  double price = 0;
  std::string design;
};

struct Link {
  std::string document;
  int item = 0;
  double lot = 0, quantity = 0;
  std::string kind;
};

struct Allocated {
  double value = 0, uncovered = 0;
};

class LotTest : public PostingTest {
 protected:
  void extraTables() override {
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  }
  void SetUp() override {
    PostingTest::SetUp();
    ASSERT_TRUE(rt::publics::get("lEgzaktAr").logicalOr(false));
  }

  // A new data directory for the next case of a table: the first case has the test's own.
  void Fresh() {
    if (fresh_++ == 0) return;
    TearDown();
    SetUp();
  }
  int fresh_ = 0;

  // A lot written as it stands; its record number.
  static uint32_t addLot(double number, int warehouse, const char* article, double received, double used, double price,
                         const char* design, double source = 500, int item = 1) {
    appendRecord("beszall", FieldValues{{"BSZSORSZ", Value::number(number)},   {"BSZRAKTAR", Value(warehouse)},
                                        {"BSZCIKK", Value(article)},           {"BSZMENNY", Value::number(received)},
                                        {"BSZKMENNY", Value::number(used)},    {"BSZBSZLA", Value::number(source)},
                                        {"BSZBSZTET", Value(item)},            {"BSZBESZAR", Value::number(price)},
                                        {"BSZDESIGN", Value(design)}});
    return table::workAreas().currentArea()->recNo();
  }
  static void addLink(const std::string& doc, int item, double lot, double q, const char* kind = "") {
    appendRecord("kgykszl", FieldValues{{"KKSZLA", Value(doc)}, {"KKSZTET", Value(item)}, {"KSORSZ", Value::number(lot)},
                                        {"KMENNY", Value::number(q)}, {"KSZALL", Value(kind)}});
  }

  // The live lots in record order.
  static std::vector<Lot> lots() {
    std::vector<Lot> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      out.push_back({w->fieldGet(1).numberOr(0), static_cast<int>(w->fieldGet(2).numberOr(0)), std::string(rt::rtrim(w->fieldGet(3).stringOr(""))),
                     w->fieldGet(4).numberOr(0), w->fieldGet(5).numberOr(0), w->fieldGet(6).numberOr(0),
                     static_cast<int>(w->fieldGet(7).numberOr(0)), w->fieldGet(8).numberOr(0), std::string(rt::rtrim(w->fieldGet(11).stringOr("")))});
    }
    return out;
  }
  // The live links in record order.
  static std::vector<Link> links() {
    std::vector<Link> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      out.push_back({w->fieldGet(1).stringOr(""), static_cast<int>(w->fieldGet(2).numberOr(0)), w->fieldGet(3).numberOr(0),
                     w->fieldGet(4).numberOr(0), std::string(rt::rtrim(w->fieldGet(5).stringOr("")))});
    }
    return out;
  }
  static std::vector<double> linkQuantities() {
    std::vector<double> q;
    for (const Link& l : links()) q.push_back(l.quantity);
    return q;
  }

  // KSZALL by name for item data {article, quantity, document}.
  static Allocated allocate(int warehouse, int mode, const char* article, double q, Value document, Value chosen = {}) {
    std::vector<Value> args{Value(warehouse), Value(mode), Value(), Value(), Value::array({Value(article), Value::number(q), std::move(document)}),
                            Value(), std::move(chosen)};
    rt::callFunction("KSZALL", rt::Args(std::span<Value>(args)));
    return {args[2].numberOr(-1), args[5].numberOr(-1)};
  }

  // BSZHFELDE by name for a movement-like source given by the caller (no source row current).
  static double receive(int warehouse, int mode, double q, double price, const char* article, double source, Value rate = {}) {
    table::workAreas().select(table::workAreas().freeArea());
    return rt::callFunction("BSZHFELDE", {Value(warehouse), Value(mode), Value::number(q), rate, Value(), Value::number(price), Value(article),
                                          Value::number(source)})
        .numberOr(-1);
  }
};

}  // namespace vab::testing
