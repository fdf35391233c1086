// What the stock form and list tests share: a new data directory with sites, articles and stock
// records written by field name, a message box that records what it showed and answers from a
// queue, and stand-ins for the form window, the browse and the delete question that record
// their calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/dict/catalogue.h"
#include "master/master_fixture.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "ui/form/entry_state.h"

namespace vab::testing {

using rt::Value;
using FieldValues = std::vector<std::pair<const char*, Value>>;

// An active entry field whose value a check reads (GETVAR) and a picker may set (SetData).
class StockEntry : public rt::Object {
 public:
  explicit StockEntry(Value v) : value(std::move(v)) {}
  std::string className() const override { return "STOCKENTRY"; }
  Value getMember(std::string_view) override { return {}; }
  Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    if (n == "GETDATA" || n == "VARGET") return value;
    if (n == "SETDATA") value = a[1];
    return {};
  }
  Value value;
};

// Browse rows as "warehouse/article".
inline std::vector<std::string> articles(const std::vector<std::vector<Value>>& rows) {
  std::vector<std::string> r;
  for (const auto& row : rows) r.push_back(std::to_string(row[0].asInt()) + "/" + std::string(rt::rtrim(row[1].stringOr(""))));
  return r;
}

class StockFormTest : public MasterTest {
 protected:
  struct FormSeen {
    std::string title;
    int mode = 0;
    Value fields;
    std::vector<Value> values;  // aGet as the form got it
    Value window;
  };
  struct BrowseSeen {
    std::string title, help;
    Value window, columns, sums, top, bottom, enter, area, edit, codeField, returnFields;
    std::vector<std::vector<Value>> rows;  // the stock records shown, in browse order
  };

  void SetUp() override {
    // The keys of the main thread are the program's: a test starts with none bound and leaves
    // none bound, whatever the ones before it bound.
    hotkeys_detail::reset();
    makeDataDir("stockform");
    // The bill of materials a new data directory has, taken away: a test plants its own, or has
    // none.
    for (const db::CatalogueIndex& ix : db::Catalogue::builtin().table("BEEPUL")->indexes)
      std::filesystem::remove(data_ / (ix.name + ".NTX"));
    std::filesystem::remove(data_ / "BEEPUL.DBF");
    extraTables();
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      titles.push_back(a[2].stringOr(""));
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string r = answers.front();
      answers.pop_front();
      return Value(r);
    });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      FormSeen seen;
      seen.title = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : a[3].stringOr("");
      seen.mode = static_cast<int>(a[5].numberOr(0));
      seen.fields = a[4];
      seen.window = a[2];
      Value get;
      rt::findVar("aGet", get);
      if (get.isArray()) seen.values = get.asArray()->items;
      forms.push_back(seen);
      if (inForm) inForm();
      if (typing.empty()) return Value(27);
      auto typed = typing.front();
      typing.pop_front();
      for (const auto& [i, v] : typed.second) get.asArray()->at(i) = v;
      return Value(typed.first);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [this](rt::Args a) {
      if (a[1].numberOr(0) != 1 || deleteAnswers.empty()) return Value(false);
      const bool yes = deleteAnswers.front();
      deleteAnswers.pop_front();
      return Value(yes);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      BrowseSeen b;
      b.title = TableDesc(a[1]).title();
      b.window = a[2];
      b.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      b.columns = a[4];
      b.sums = a[5];
      b.codeField = a[6];
      b.returnFields = a[7];
      b.top = a[10];
      b.bottom = a[11];
      b.enter = a[12];
      b.area = a[13];
      b.edit = a[14];
      b.rows = shownRows(a[13]);
      browses.push_back(b);
      return inBrowse ? inBrowse() : Value();
    });
  }

  void TearDown() override {
    form::SETOGETACTIVE(Value());
    hotkeys_detail::reset();
    closeDataDir();
  }

  // Tables a test wants made or replaced before the dictionary runs.
  virtual void extraTables() {}

  // Every file under the test's folder (a work table left behind shows here).
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static void seed(const char* descName, const std::vector<FieldValues>& rows, bool deleted = false) {
    seedTable(descName, rows, deleted);
  }
  static FieldValues stock(int warehouse, const char* article, double opening, double in = 0, double out = 0) {
    return {{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value::number(opening)},
            {"RNOVEKM", Value::number(in)}, {"RCSOKKM", Value::number(out)}};
  }
  // Sites 1 and 2 and three articles.
  static void seedMasters() {
    // Site 1 comes with the new data directory: it gets its name.
    const Value tphely = rt::publics::get("tphely");
    ASSERT_TRUE(DBSELECT(tphely, Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(1), false));
    ASSERT_TRUE(DB_IO(tphely, DBIO_RLOCK));
    table::workAreas().currentArea()->fieldPut("TPNEV", Value("Központ"));
    DB_IO(tphely, DBIO_COMMIT);
    DB_IO(tphely, DBIO_UNLOCK);
    seed("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}}, {{"TPSZAM", Value(5)}, {"TPNEV", Value("Bértároló")}}});
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"ACSOP", Value("VAS")}},
                   {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}, {"ACSOP", Value("VAS")}},
                   {{"ASZAM", Value("C-300")}, {"ANEV", Value("Alátét")}, {"ACSOP", Value("KIS")}}});
  }

  // The stock records a browse shows: those the work table lists, or the stock table in its order.
  static std::vector<std::vector<Value>> shownRows(const Value& area) {
    std::vector<std::vector<Value>> rows;
    auto& areas = table::workAreas();
    const int here = areas.current();
    table::WorkArea* stockArea = areas.currentArea();
    if (!stockArea) return rows;
    const uint32_t rec = stockArea->recNo();
    const auto one = [&] {
      std::vector<Value> r;
      for (int i = 1; i <= 2; ++i) r.push_back(stockArea->fieldGet(i));
      rows.push_back(r);
    };
    const int work = static_cast<int>(area.numberOr(0));
    if (work > 0 && work != here) {
      table::WorkArea* w = areas.area(work);
      for (w->goTop(); !w->eof(); w->skip(1)) {
        stockArea->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        one();
      }
    } else {
      for (stockArea->goTop(); !stockArea->eof(); stockArea->skip(1)) one();
    }
    stockArea->goTo(rec);
    areas.select(here);
    return rows;
  }

  // Every stock record: warehouse, article, opening quantity, deleted flag.
  static std::vector<std::tuple<int, std::string, double, bool>> stockRows() {
    std::vector<std::tuple<int, std::string, double, bool>> rows;
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = false;
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      rows.emplace_back(static_cast<int>(wa->fieldGet(1).numberOr(0)), std::string(rt::rtrim(wa->fieldGet(2).stringOr(""))),
                        wa->fieldGet(3).numberOr(0), wa->deleted());
    hide = was;
    return rows;
  }

  static void activate(Value v) { form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<StockEntry>(std::move(v))))); }

  std::vector<std::string> titles, boxes;
  std::deque<std::string> answers;
  std::vector<FormSeen> forms;
  std::deque<std::pair<int, std::vector<std::pair<size_t, Value>>>> typing;
  std::deque<bool> deleteAnswers;
  std::vector<BrowseSeen> browses;
  std::function<void()> inForm;
  std::function<Value()> inBrowse;
};

}  // namespace vab::testing
