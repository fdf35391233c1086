// What the cost-of-sales report tests share: a data directory with articles, invoices and
// delivery notes written by field name; the form read with the values a test gives; stand-ins
// for the windows, the browse (which copies the totals rows and draws their computed columns),
// the keys, and the lot routines the report asks by name (supplier of a line, prescribed value,
// purchases of an article), each answering from the test's tables and recording its calls.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/strings.h"
#include "stock/lots/cost_of_sales/report.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

inline rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

// One row of the totals as the browse showed it, with its computed columns as drawn.
struct CostTotalsRow {
  std::string article, name, flag, key;
  double bought = 0, boughtValue = 0, sold = 0, cost = 0, sales = 0, prescribed = 0, gross = 0;
  std::map<std::string, double> computed;  // by heading
};

// One CostSalesLines row as the sales list got it.
struct CostLineRow {
  std::string article, document;
  double item = 0, qty = 0, unit = 0, value = 0, settle = 0, cost = 0;
};

class CostReportTest : public MasterTest {
 protected:
  bool deliveryNotes = true;

  void SetUp() override {
    rt::clock::setFixedLocal(2024, 6, 30, 14, 25, 30);
    makeDataDir("cosrep");
    if (deliveryNotes) {
      makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
      makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    }
    openDataDir();
    rt::publics::set("lEgzaktAr", Value(true));
    standIns();
  }

  void TearDown() override {
    table::workAreas().closeAll();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  static void seed(const char* desc, const std::vector<Fields>& rows) { seedTable(desc, rows); }
  static Fields article(const char* code, const char* name, const char* group, const char* keeping = "0") {
    return {{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"ACSOP", Value(group)}, {"AKESZLKEZ", Value(keeping)},
            {"AMEE", Value("db")}, {"AAFA", Value("27")}};
  }
  static Fields header(const char* number, rt::Date date, int customer = 7, int site = 1, int status = 0, const char* payment = "K") {
    return {{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(date)}, {"VEVOKOD", Value(customer)}, {"KTELEPKOD", Value(site)},
            {"LKESZ", Value(status)}, {"FIZETMOD", Value(payment)}};
  }
  static Fields line(const char* number, int item, const char* code, double qty, double price, double settle, int site = 1,
                     const char* kind = "") {
    return {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(code)}, {"ELMENNY", Value::number(qty, 2)},
            {"ELEGYSAR", Value::number(price, 2)}, {"ELSZAMAR", Value::number(settle, 2)}, {"STRAKTAR", Value(site)},
            {"CFAJTA", Value(kind)}};
  }

  // The form: values by the names of its fields; the keys it is left with, in turn.
  void form(std::map<std::string, Value> values, std::deque<int> keys = {3}) {
    formValues = std::move(values);
    formKeys = std::move(keys);
  }

  void run(bool deliveryNotesReport = false) { stock::cos::ELABELST(Value(deliveryNotesReport)); }

  const CostTotalsRow* row(const std::string& code) const {
    for (const auto& r : shown)
      if (r.article == code) return &r;
    return nullptr;
  }

  // The files of the report in the work directories and the data directory (work tables, their
  // indexes, the error list).
  std::set<std::string> reportFiles() const {
    std::set<std::string> out;
    std::vector<std::string> dirs{data_.string(), rt::workDir()};
    const std::string tmp = rt::callFunction("C_TEMPDIR").stringOr("");
    if (!tmp.empty()) dirs.push_back(tmp);
    for (const auto& d : dirs) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(d, ec)) {
        const std::string f = rt::upper(e.path().filename().string());
        if (f.starts_with("WD") || f.starts_with("WS") || f.starts_with("W1") || f.starts_with("ELARHIBA")) out.insert(e.path().string());
      }
    }
    return out;
  }

  void standIns() {
    for (const char* n : {"ABLAKZAR", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "MOZIZ", "KIVDBIR", "RESTSETK", "PRINTTESZT"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) {
      window = a[1];
      return Value();
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].stringOr("") == "E") captions.push_back(a[2].stringOr(""));
      return Value();
    });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fieldNames.push_back(a[9].stringOr(""));
      pictures[a[9].stringOr("")] = a[10];
      return a[9];
    });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      for (const auto& [name, v] : formValues) rt::assignVar(name, v);
      ++reads;
      if (formKeys.empty()) return Value(27);
      const int k = formKeys.front();
      formKeys.pop_front();
      return Value(k);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("N");
      const std::string r = answers.front();
      answers.pop_front();
      return Value(r);
    });
    rt::registerFunction("SAVSETK", [this](rt::Args) {
      keys.clear();
      return Value::array();
    });
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      keys[static_cast<int>(a[1].numberOr(0))] = a[2];
      return Value();
    });
    rt::registerFunction("BESZKERES", [this](rt::Args) {
      table::WorkArea* wa = table::workAreas().currentArea();
      const std::string key = std::string(rt::rtrim(wa->fieldGet(1).stringOr(""))) + "/" + std::to_string(wa->fieldGet(2).asInt());
      auto it = suppliers.find(key);
      return Value::number(it == suppliers.end() ? 0 : it->second);
    });
    rt::registerFunction("ELMELADERT", [this](rt::Args a) {
      const std::string key = std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt());
      auto it = prescribed.find(key);
      return Value::number(it == prescribed.end() ? 0 : it->second, 2);
    });
    rt::registerFunction("BSZFELGYUJT", [this](rt::Args a) {
      purchaseAsks.push_back(std::string(rt::rtrim(a[1].stringOr(""))));
      purchaseArgs = {a[2], a[3], a[4], a[5]};
      auto it = purchases.find(std::string(rt::rtrim(a[1].stringOr(""))));
      const auto [q, v] = it == purchases.end() ? std::pair<double, double>{0, 0} : it->second;
      return Value::array({Value::number(q, 2), Value::number(v, 2)});
    });
    rt::registerFunction("SZLALST", [this](rt::Args a) {
      listed.clear();
      listArgs = {a[1], a[2], a[3], a[4]};
      table::WorkArea* wa = table::workAreas().area(static_cast<int>(a[2].numberOr(0)));
      if (!wa) return Value();
      for (wa->seek(a[1], false); !wa->eof() && rt::rtrim(wa->fieldGet(1).stringOr("")) == rt::rtrim(a[1].stringOr("")); wa->skip()) {
        CostLineRow r{std::string(rt::rtrim(wa->fieldGet(1).stringOr(""))), std::string(rt::rtrim(wa->fieldGet(2).stringOr(""))),
                  wa->fieldGet(3).numberOr(0), wa->fieldGet(4).numberOr(0), wa->fieldGet(5).numberOr(0), wa->fieldGet(6).numberOr(0),
                  wa->fieldGet(7).numberOr(0), wa->fieldGet(8).numberOr(0)};
        listed.push_back(r);
      }
      return Value();
    });
    for (const char* n : {"KONSZKESZL", "KONSZLIST", "ARUFORG", "AGTOR_KARB"}) {
      const std::string name = n;
      rt::registerFunction(n, [this, name](rt::Args a) {
        std::vector<Value> args;
        for (size_t i = 1; i <= a.count(); ++i) args.push_back(a[i]);
        opened.emplace_back(name, args);
        return Value();
      });
    }
    // The column chooser: keeps the offered sets unless the test narrows them.
    rt::registerFunction("FIELDSEL", [this](rt::Args a) {
      chooserColumns = a[3];
      if (chooseColumns) {
        a.ref(3) = chooseColumns(a[3]);
        a.ref(4) = Value::array({Value(7)});
      }
      return a[3];
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      browseWindow = a[2];
      title = a[3].asArray()->at(1).stringOr("");
      help = a[3].asArray()->at(2).stringOr("");
      columns = a[4];
      sums = a[5];
      edit = a[14];
      filesDuringBrowse = reportFiles();
      table::WorkArea* wa = table::workAreas().currentArea();
      shown.clear();
      for (wa->goTop(); !wa->eof(); wa->skip()) {
        CostTotalsRow r;
        r.article = std::string(rt::rtrim(wa->fieldGet(1).stringOr("")));
        r.name = std::string(rt::rtrim(wa->fieldGet(2).stringOr("")));
        r.bought = wa->fieldGet(3).numberOr(0);
        r.boughtValue = wa->fieldGet(4).numberOr(0);
        r.sold = wa->fieldGet(5).numberOr(0);
        r.cost = wa->fieldGet(6).numberOr(0);
        r.sales = wa->fieldGet(7).numberOr(0);
        r.flag = std::string(rt::rtrim(wa->fieldGet(8).stringOr("")));
        r.key = std::string(rt::rtrim(wa->fieldGet(9).stringOr("")));
        if (wa->fieldCount() >= 11) {
          r.prescribed = wa->fieldGet(10).numberOr(0);
          r.gross = wa->fieldGet(11).numberOr(0);
        }
        for (const Value& c : columns.asArray()->items)
          if (c.isArray() && c.asArray()->size() >= 2 && c.asArray()->at(2).isBlock())
            r.computed[c.asArray()->at(1).stringOr("")] = rt::evalBlock(c.asArray()->at(2)).numberOr(0);
        shown.push_back(r);
      }
      if (inBrowse) inBrowse();
      return Value();
    });
  }

  // Runs the block of a key on the totals row of `code`, as the browse does with its cursor there.
  void press(int key, const std::string& code) {
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip())
      if (rt::rtrim(wa->fieldGet(1).stringOr("")) == code) break;
    ASSERT_FALSE(wa->eof()) << code;
    ASSERT_TRUE(keys.count(key)) << key;
    rt::evalBlock(keys[key]);
  }

  std::map<std::string, Value> formValues;
  std::deque<int> formKeys;
  int reads = 0;
  std::vector<std::string> fieldNames;
  std::map<std::string, Value> pictures;
  Value window;
  std::vector<std::string> captions, boxes;
  std::deque<std::string> answers;
  std::map<int, Value> keys;
  std::map<std::string, double> suppliers, prescribed;            // "document/item"
  std::map<std::string, std::pair<double, double>> purchases;      // article -> {qty, value}
  std::vector<std::string> purchaseAsks;
  std::vector<Value> purchaseArgs, listArgs;
  std::vector<CostLineRow> listed;
  std::vector<std::pair<std::string, std::vector<Value>>> opened;
  int browses = 0;
  Value browseWindow, columns, sums, edit;
  std::string title, help;
  std::vector<CostTotalsRow> shown;
  std::set<std::string> filesDuringBrowse;
  std::function<void()> inBrowse;
  std::function<Value(const Value&)> chooseColumns;
  Value chooserColumns;
};

}  // namespace vab::testing
