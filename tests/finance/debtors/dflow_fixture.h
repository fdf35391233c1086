// A data directory with sales invoice headers (with the retention pair of fields), their payment
// links and partners, and recorders of what the money-movement lists show: the array list with
// its keys, the detail browse with its rows, messages and the document forms opened.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "finance/tables/structures.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/utf8.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::testing::dflow {

using rt::Value;

inline rt::Date day(int m, int d) { return rt::Date::fromYmd(2019, m, d); }

inline std::string cell(const Value& v) {
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), v.decimals());
  if (v.isDate()) return v.asDate().empty() ? std::string("-") : rt::dtoc(v.asDate(), "yyyy.mm.dd");
  if (v.isLogical()) return v.asLogical() ? "T" : "F";
  return std::string(rt::alltrim(v.stringOr("")));
}

// A browse object that answers the column the user stands in.
class DflowBrowse : public rt::Object {
 public:
  explicit DflowBrowse(int col) : col_(col) {}
  std::string className() const override { return "DFLOWBROWSE"; }
  Value getMember(std::string_view name) override {
    if (rt::upper(std::string(name)) == "COLPOS") return Value(col_);
    return rt::Object::getMember(name);
  }

 private:
  int col_;
};

// One detail browse: title, key help, the column count, the rows' fields as text, footers.
struct DflowDetail {
  std::string title, help, file;
  size_t columns = 0;
  std::vector<std::vector<std::string>> rows;  // W1..W8
  Value enter, sums;
};

class DflowTest : public HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("nSzDevPos", Value(19));
    rt::publics::set("lEv2000", Value(true));
    rt::clock::setFixedLocal(2019, 5, 8, 10, 20, 30);
    // A work directory of this test's own, so that each test sees only its own work tables.
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    std::filesystem::create_directories(root_ + "/WORK");
    ::setenv("VAB_WORK_DIR", (root_ + "/WORK").c_str(), 1);
    makeTable("KSZAMBAN", "kszamban", finance::KSZBSTRU(false), {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("PARTNER", "partner", {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 60, 0}, {"PRNEV", 'C', 20, 0}}, {"PSZAM"},
              {{Value(11), Value("Első Vevő Kft."), Value("Első")}, {Value(12), Value("Második Bt."), Value("Második")}});
    makeInvoices(true);

    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value();
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isNumeric()) ++progressSteps;
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      DflowDetail s;
      const Value t = a[3];
      s.title = t.asArray()->at(1).stringOr("");
      s.help = t.asArray()->at(2).stringOr("");
      s.columns = a[4].asArray()->size();
      s.enter = a[12];
      s.sums = a[5];
      table::WorkArea* w = table::workAreas().currentArea();
      s.file = w->alias();
      const uint32_t at = w->recNo();
      for (w->goTop(); !w->eof(); w->skip()) {
        std::vector<std::string> row;
        for (int f = 1; f <= w->fieldCount(); ++f) row.push_back(cell(w->fieldGet(f)));
        s.rows.push_back(row);
      }
      w->goTo(at);
      details.push_back(s);
      if (inDetail) inDetail(*w);
      return Value();
    });
    for (const char* form : {"SZAMLAKARB", "BSZKARB", "BBIZ_KARB", "VARHKARB", "RENDFKARB", "SZFIZET"}) {
      const std::string name = form;
      rt::registerFunction(form, [this, name](rt::Args a) {
        std::string call = name + "(";
        for (size_t i = 1; i <= a.count(); ++i)
          call += (i > 1 ? "," : "") + std::string(a[i].isNumeric() ? "N:" : a[i].isNil() ? "NIL" : "") + cell(a[i]);
        opened.push_back(call + ")");
        // A form selects tables of its own.
        table::workAreas().select(0);
        return Value();
      });
    }
  }

  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    gui::setEventHandler(gui::ev::LbDblClick, Value());
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    HelpersTest::TearDown();
  }

  // The sales invoice headers, with the retention date and amount at the end when `retention`.
  void makeInvoices(bool retention) {
    table::workAreas().closeAll();
    for (const char* f : {"SZLAFEJ.DBF", "SZLAFEJ1.NTX", "SZLAFEJ2.NTX"}) std::filesystem::remove(root_ + "/" + f);
    std::vector<table::FieldDef> fields{
        {"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"FIZHAT", 'D', 8, 0},  {"VEVOKOD", 'N', 4, 0},
        {"FIZETOKOD", 'N', 4, 0},  {"VRENDSZAM", 'C', 20, 0}, {"SZBANK", 'C', 15, 0}, {"SZBANKSZ", 'C', 34, 0}, {"FIZETMOD", 'C', 2, 0},
        {"UTFIZDAT", 'D', 8, 0},   {"SZOSSZEG", 'N', 14, 2}, {"LKESZ", 'N', 1, 0},    {"ROGZKOD", 'N', 3, 0},  {"ROGZDAT", 'D', 8, 0},
        {"UTALANDO", 'N', 14, 2},  {"SZMEGJ", 'C', 60, 0},   {"PUTELJDAT", 'D', 8, 0}, {"DEVNEM", 'C', 3, 0},  {"DEVSZORZ", 'N', 9, 5},
        {"DEVOSSZEG", 'N', 12, 2}};
    if (retention) {
      fields.push_back({"SZVISSZATD", 'D', 8, 0});
      fields.push_back({"SZVISSZAOS", 'N', 14, 2});
    }
    makeTable("SZLAFEJ", "szlafej", fields, {"SZAMLSZAM", "LKESZ"});
  }

  // A sales invoice: number, due date, gross, state; a credit note by its reference; the
  // retention date and amount; the currency rate.
  void invoice(const char* number, const rt::Date& due, double gross, int state, bool credit = false, rt::Date retainedOn = {},
               double retained = 0, double rate = 0, int payer = 11) {
    std::vector<Value> r(23);
    r[0] = Value(number);
    r[1] = Value(day(4, 1));
    r[2] = Value(day(4, 1));
    r[3] = Value(due);
    r[4] = Value(payer);
    r[5] = Value(payer);
    r[6] = Value(credit ? "Jóváírás 1" : "");
    r[11] = Value::number(gross, 2);
    r[12] = Value(state);
    if (rate != 0) {
      r[18] = Value("EUR");
      r[19] = Value::number(rate, 5);
    }
    if (!retainedOn.empty()) {
      r[21] = Value(retainedOn);
      r[22] = Value::number(retained, 2);
    }
    append(rt::publics::get("szlafej"), {r});
  }
  void link(const char* invoice, int bank, double value, int cash = 0) {
    append(rt::publics::get("kszamban"), {{Value(invoice), Value(bank), Value::number(value, 2), Value(cash)}});
  }

  // The work tables of this task's work directory whose names begin with `prefix`.
  static std::set<std::string> workFiles(const std::string& prefix = "WS") {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.insert(e.path().filename().string());
    return out;
  }

  std::vector<std::string> messages, opened;
  std::vector<DflowDetail> details;
  std::function<void(table::WorkArea&)> inDetail;
  int progressSteps = 0;
  std::string workDirWas_;
};

inline const std::string kNoDetail = "Az adott sorban nincs részletező adat !";

}  // namespace vab::testing::dflow
