// The order and offer header form over a fresh data directory whose order header table has the
// stored-total field: the entry form, the item entry, the customer check and the print are
// stand-ins that act as those modules would, the clerk's answers come from a queue.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "sales/orders/header_form.h"
#include "sales/orders/item_entry.h"
#include "sales/sales_fixture.h"

namespace vab::testing {

class OrderHeaderTest : public SalesTest {
 protected:
  void SetUp() override {
    makeDataDir("ordhdr");
    makeCatalogueTable("RENDFEJ", (data_ / "RENDFEJ.DBF").string(), {{"ROSSZERTEK", 'N', 12, 1}});
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nFMMezo", 2);
    rt::publics::set("nTphKod", 1);
    standIns();
  }

  void standIns() {
    const auto box = [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return rt::Value("N");
      const std::string s = answers.front();
      answers.pop_front();
      return rt::Value(s);
    };
    rt::registerFunction("RMESSAGEBOX", box);
    rt::registerFunction("MESSAGEBOX", box);
    rt::registerFunction("R_WMG", [](rt::Args a) {
      const std::string c = a[1].stringOr("");
      return rt::Value(c == "2" ? "Megjegyzések" : c == "3" ? "Nemlétező azonosító" : c);
    });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      ++forms;
      fields = a[4];
      positions = a[6];
      rt::findVar("aGet", aGet);
      shownNumbers.push_back(aGet.asArray()->at(2));
      return rt::Value(clerk ? clerk() : 27);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return rt::Value(); });
    for (const char* n : {"VEVOELLR", "RFIZGEN", "RSZAMIR", "MRDATELL", "SZERZFELTGEN", "AJELL"})
      rt::registerFunction(n, [](rt::Args) { return rt::Value(true); });
    rt::registerFunction("LEVELP", [this](rt::Args a) {
      letters.push_back(a[1]);
      return rt::Value();
    });
  }

  bool form(int mode, const rt::Value& number = rt::Value(0), bool offer = false) {
    return sales::orders::RENDFKARB(number, mode, offer);
  }

  // The clerk types `value` into the field and leaves it: the field's VALID answers.
  bool type(int field, const rt::Value& value) {
    for (const rt::Value& s : fields.asArray()->items) {
      if (s.asArray()->at(1).numberOr(0) != field) continue;
      aGet.asArray()->items[static_cast<size_t>(field - 1)] = value;
      const rt::Value valid = s.asArray()->at(3);
      return valid.isNil() || rt::evalBlock(valid).logicalOr(false);
    }
    ADD_FAILURE() << "no entry for field " << field;
    return false;
  }

  // The headers stored under a number (deleted ones too): {field 2, deleted, record}.
  struct Stored {
    rt::Value number;
    bool deleted = false;
    rt::Value field(const char* name) const { return values.count(name) ? values.at(name) : rt::Value(); }
    std::map<std::string, rt::Value> values;
  };
  std::vector<Stored> stored(const char* desc, std::vector<const char*> names = {}) {
    std::vector<Stored> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), rt::Value(false), rt::Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      Stored s;
      s.number = w->fieldGet(w->fieldCount() >= 2 && std::string(desc).find("tet") == std::string::npos ? 2 : 1);
      s.deleted = w->deleted();
      for (const char* n : names) s.values[n] = w->fieldGet(n);
      out.push_back(s);
    }
    return out;
  }

  std::vector<std::string> boxes;
  std::deque<std::string> answers;
  int forms = 0;
  rt::Value fields, positions, aGet;
  std::vector<rt::Value> shownNumbers;
  std::function<int()> clerk;
  std::vector<std::pair<rt::Value, rt::Value>> items;  // the item entry's calls: number, mode
  std::function<rt::Value(const rt::Value&, int)> itemEntry;
  std::vector<rt::Value> letters;
  rt::Seam<int(const sales::orders::ItemEntryArgs&)>::Scope itemStandIn{
      sales::orders::itemEntry(), [this](const sales::orders::ItemEntryArgs& a) {
        items.push_back({a.nRendSzam, rt::Value(a.nJel)});
        return itemEntry ? static_cast<int>(itemEntry(a.nRendSzam, a.nJel).numberOr(0)) : 1;
      }};
};

}  // namespace vab::testing
