// What the consignment view tests share: a data directory with lot tracking, incoming-supply
// headers, movements, invoices and delivery notes; a browse stand-in that draws every column of
// every row it would show (through the work table or within the bounds) and runs the test's
// hook for that browse; and stand-ins for the document windows that record what they opened.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "stock/lots/views/lot_view_fixture.h"
#include "util/value_text.h"

namespace vab::testing {

inline rt::Date day(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

class ConsignTest : public LotViewTest {
 protected:
  struct Drawn {
    std::string title, help, file;
    Value window, columns, sums, top, bottom, enter, work, edit;
    std::vector<uint32_t> records;
    std::vector<std::vector<Value>> rows;
  };
  using Opened = std::pair<std::string, std::vector<Value>>;

  void extraTables() override {
    LotViewTest::extraTables();
    for (const char* t : {"BSZFEJ", "SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "FORG"})
      if (!std::filesystem::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }

  void SetUp() override {
    LotViewTest::SetUp();
    rt::clock::setFixedLocal(2024, 6, 30, 14, 25, 30);
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(24); });
    for (const char* n : {"MOZIZ", "KIVDBIR"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    // Site 1 comes with the data directory: it gets a name; site 2 is added.
    const Value tphely = rt::publics::get("tphely");
    ASSERT_TRUE(DBSELECT(tphely, Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(1), false));
    ASSERT_TRUE(DB_IO(tphely, DBIO_RLOCK));
    table::workAreas().currentArea()->fieldPut("TPNEV", Value("Központ"));
    DB_IO(tphely, DBIO_COMMIT);
    DB_IO(tphely, DBIO_UNLOCK);
    seed("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}}});

    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Drawn d;
      d.file = TableDesc(a[1]).file();
      d.title = TableDesc(a[1]).title();
      d.window = a[2];
      d.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      d.columns = a[4];
      d.sums = a[5];
      d.top = a[10];
      d.bottom = a[11];
      d.enter = a[12];
      d.work = a[13];
      d.edit = a[14];
      auto& areas = table::workAreas();
      const int here = areas.current();
      table::WorkArea* t = areas.currentArea();
      const uint32_t start = t->recNo();
      const auto draw = [&] {
        d.records.push_back(t->recNo());
        std::vector<Value> row;
        for (const Value& c : d.columns.asArray()->items) {
          if (c.isNumeric()) row.push_back(t->fieldGet(static_cast<int>(c.asNumber())));
          else if (c.isArray() && c.asArray()->size() >= 2 && c.asArray()->at(2).isBlock()) row.push_back(rt::evalBlock(c.asArray()->at(2)));
          else row.emplace_back();
          areas.select(here);
        }
        d.rows.push_back(std::move(row));
      };
      const int work = static_cast<int>(d.work.numberOr(0));
      if (work > 0 && work != here) {
        table::WorkArea* w = areas.area(work);
        for (w->goTop(); !w->eof(); w->skip(1)) {
          t->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
          draw();
        }
      } else if (d.bottom.isBlock()) {
        for (; !t->eof() && !rt::evalBlock(d.bottom).logicalOr(true); t->skip(1)) draw();
      } else {
        for (t->goTop(); !t->eof(); t->skip(1)) draw();
      }
      t->goTo(start);
      const size_t index = drawn.size();
      drawn.push_back(std::move(d));
      if (!hooks.empty()) {
        auto hook = std::move(hooks.front());
        hooks.pop_front();
        hook(index);
      }
      return Value();
    });
    for (const char* n : {"RAKT_KARB", "BSZKARB", "FORG_KARB", "SZAMLAKARB"}) {
      const std::string name = n;
      rt::registerFunction(n, [this, name](rt::Args a) {
        std::vector<Value> args;
        for (size_t i = 1; i <= a.count(); ++i) args.push_back(a[i]);
        opened.emplace_back(name, args);
        return Value();
      });
    }
  }

  // Puts the browse's table on the record its row `i` showed.
  void onRow(size_t browse, size_t i) {
    const Drawn& d = drawn[browse];
    ASSERT_LT(i, d.records.size());
    table::workAreas().currentArea()->goTo(d.records[i]);
  }
  static void enter(const Drawn& d) { rt::evalBlock(d.enter); }
  static Value key(int k) { return rt::callFunction("SETKEY_R", {Value(k)}); }

  // The row's column `col` (1-based).
  static Value cell(const Drawn& d, size_t row, size_t col) { return d.rows.at(row).at(col - 1); }
  static std::string text(const Value& v) { return v.isString() ? v.asString() : v.isDate() ? v.asDate().dtos() : DATATOSTR(v); }

  std::vector<Drawn> drawn;
  std::deque<std::function<void(size_t)>> hooks;
  std::vector<Opened> opened;
};

}  // namespace vab::testing
