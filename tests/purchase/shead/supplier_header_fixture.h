// The supplier order header form over a fresh data directory: the entry form, the item
// maintenance and the letter are stand-ins that act as those modules would, the clerk's answers
// come from a queue, the message boxes are recorded with their titles.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "purchase/answered_boxes.h"
#include "purchase/supplier_orders/header_form.h"
#include "sales/helpers/variants.h"
#include "docstore/write_unit.h"
#include "sales/sales_fixture.h"

namespace vab::testing {

class SheadHeaderTest : public SalesTest, public AnsweredBoxes {
 protected:
  void SetUp() override { start(); }

  // `extra` fields are added to the order header table before the tables are opened.
  void start(const std::vector<table::FieldDef>& extra = {}) {
    makeDataDir("shead");
    if (!extra.empty()) makeCatalogueTable("SRENDFEJ", (data_ / "SRENDFEJ.DBF").string(), extra);
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nFMMezo", 2);
    rt::publics::set("nTphKod", 1);
    sales::variants_detail::reset();
    standIns();
  }

  void standIns() {
    standInBoxes();
    rt::registerFunction("R_WMG", [](rt::Args a) {
      const std::string c = a[1].stringOr("");
      return rt::Value(c == "2" ? "Megjegyzések" : c == "3" ? "Nemlétező azonosító" : c);
    });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      ++forms;
      formTitle = a[3].asArray()->at(1).stringOr("");
      formHelp = a[3].asArray()->at(2).stringOr("");
      window = a[2];
      fields = a[4];
      modes.push_back(a[5].numberOr(0));
      positions = a[6];
      rt::findVar("aGet", aGet);
      shownNumbers.push_back(aGet.asArray()->at(2));
      return rt::Value(clerk ? clerk() : 27);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return rt::Value(); });
    rt::registerFunction("SRTETKARB", [this](rt::Args a) {
      items.push_back({a[1].numberOr(0), a[2].numberOr(0), a[3].numberOr(0), a[4].logicalOr(false) ? 1.0 : 0.0});
      if (itemMaintenance) return itemMaintenance(a[1], static_cast<int>(a[2].numberOr(0)));
      return rt::Value(1);
    });
    rt::registerFunction("SLEVELPH", [this](rt::Args a) {
      letters.push_back({a[1].numberOr(0), a[2].logicalOr(false) ? 1.0 : 0.0, a[3].logicalOr(false) ? 1.0 : 0.0});
      return rt::Value();
    });
  }

  bool form(int mode, const rt::Value& number = rt::Value(0), bool offer = false) {
    return purchase::supplier_orders::SRENDFKARB(number, mode, rt::Value(offer));
  }

  // The clerk types `value` into the entry of `field` and leaves it: the entry's VALID answers.
  bool type(int field, const rt::Value& value) {
    for (const rt::Value& s : fields.asArray()->items) {
      if (s.asArray()->at(1).numberOr(0) != field) continue;
      aGet.asArray()->items[static_cast<size_t>(field - 1)] = value;
      const rt::Value valid = s.asArray()->size() >= 3 ? s.asArray()->at(3) : rt::Value();
      return valid.isNil() || rt::evalBlock(valid).logicalOr(false);
    }
    ADD_FAILURE() << "no entry for field " << field;
    return false;
  }
  // The field numbers of the form's entries, in order.
  std::vector<int> entryFields() const {
    std::vector<int> out;
    for (const rt::Value& s : fields.asArray()->items) out.push_back(static_cast<int>(s.asArray()->at(1).numberOr(0)));
    return out;
  }

  // Headers (or items) as stored: field 2 (items: field 1), deleted flag, fields by name.
  struct Stored {
    rt::Value number;
    bool deleted = false;
    std::map<std::string, rt::Value> values;
  };
  std::vector<Stored> stored(const char* desc, std::vector<const char*> names = {}) {
    std::vector<Stored> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), rt::Value(false), rt::Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    const bool items = std::string(desc).find("tet") != std::string::npos || std::string(desc).find("tta") != std::string::npos;
    bool& hide = rt::currentTask().settings.deleted;
    const bool hid = hide;
    hide = false;
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      Stored s;
      s.number = w->fieldGet(items ? 1 : 2);
      s.deleted = w->deleted();
      for (const char* n : names) s.values[n] = w->fieldGet(n);
      out.push_back(s);
    }
    hide = hid;
    table::workAreas().closeAll();
    return out;
  }
  std::vector<double> liveNumbers(const char* desc = "srendfej") {
    std::vector<double> out;
    for (const auto& s : stored(desc))
      if (!s.deleted) out.push_back(s.number.numberOr(0));
    return out;
  }
  uint32_t recordOf(const char* desc, double number) {
    uint32_t r = 0;
    const auto all = stored(desc);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].number.numberOr(0) == number) r = static_cast<uint32_t>(i + 1);
    return r;
  }
  // Customer order 50 with one item, article A1 of supplier 7, for "Szállítói rendelések".
  void seedCustomerOrderItem() {
    seedTable("agtor", std::vector<Row>{{{"ASZAM", rt::Value("A1")}, {"ANEV", rt::Value("Csavar")}, {"AUBESZAR", rt::Value(100)}}});
    seedTable("partner", std::vector<Row>{{{"PSZAM", rt::Value(7)}, {"PNEV", rt::Value("Alfa Kft.")}}});
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", rt::Value(50)}, {"RVEVOKOD", rt::Value(4)}}});
    seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", rt::Value(50)}, {"RTTETSZ", rt::Value(1)}, {"RTCIKKSZAM", rt::Value("A1")},
                                           {"RTMENNY", rt::Value(5)}, {"RTSZKOD", rt::Value(7)}}});
    table::workAreas().closeAll();
  }
  void seedOrder(const char* desc, double number, int supplier = 7, bool deleted = false) {
    appendRecord(desc, Row{{"STELEPKOD", rt::Value(1)}, {"SRENDSZAM", rt::Value::number(number)}, {"SSZALLKOD", rt::Value(supplier)},
                           {"SRENDDAT", rt::Value(rt::Date::fromYmd(2025, 3, 7))}, {"SUGYINT", rt::Value("Kiss Anna")}},
                 deleted);
    table::workAreas().closeAll();
  }
  void seedItems(const char* desc, double number, int count) {
    std::vector<Row> rows;
    for (int k = 1; k <= count; ++k)
      rows.push_back(Row{{"STRENDSZAM", rt::Value::number(number)}, {"STTETSZ", rt::Value(k)}, {"STCIKKSZAM", rt::Value("A1")},
                         {"STMENNY", rt::Value(k)}});
    seedTable(desc, rows);
    table::workAreas().closeAll();
  }

  int forms = 0;
  std::string formTitle, formHelp;
  rt::Value window, fields, positions, aGet;
  std::vector<double> modes;
  std::vector<rt::Value> shownNumbers;
  std::function<int()> clerk;
  std::vector<std::vector<double>> items;    // the item maintenance's calls: number, mode, 1, offer
  std::function<rt::Value(const rt::Value&, int)> itemMaintenance;
  std::vector<std::vector<double>> letters;  // the letter's calls: number, .T., offer
};

}  // namespace vab::testing
