// A data directory with the voucher headers PTARFEJ, the desks PENZTAR and the closing register
// PNAPLO for the closing tests, and the screens the closings talk to answered from the test: the
// forms read by a script of entries, the questions by their text, the routines of other parts
// recorded. Every routine it stands in for is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::finance::closing::cclose_test {

using rt::Value;

// One voucher header: number (numeric or text), kind, date, amount, desk; deleted when asked.
struct CcloseVoucher {
  Value number;
  const char* kind;
  Value date;
  double amount;
  int desk = 1;
  bool deleted = false;
};

// One register record: bounds, opening, receipts, expenses, balance, desk, currency.
struct CcloseClosing {
  CcloseClosing(Value f = {}, Value t = {}, double o = 0, double r = 0, double e = 0, double b = 0, int d = 0, std::string c = {},
                bool del = false)
      : from(std::move(f)), to(std::move(t)), opening(o), receipts(r), expenses(e), balance(b), desk(d), currency(std::move(c)),
        deleted(del) {}
  Value from, to;
  double opening = 0, receipts = 0, expenses = 0, balance = 0;
  int desk = 0;
  std::string currency;
  bool deleted = false;
};

class CcloseTest : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::publics::set("lTobbPenzt", Value(false));
    for (const char* name : {"RMESSAGEBOX", "MMESSAGEBOX", "READMODALR", "GETGEN", "SAYGEN", "ABLAKNYIT", "ABLAKZAR", "HELPCOLLECT",
                             "HELPCLOSE", "PENZTARBE", "PTAR_DLST", "PKONYV", "KODBROWSE", "SETKEY_R", "NAPDELL", "LVOGAP",
                             "GETKBROWS"})
      keep(name);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      const std::string text = a[3].stringOr("");
      messages_.push_back(text);
      if (a[5].stringOr("") != "IN") return Value("");
      questions_.push_back(text);
      auto it = answers_.find(text);
      return Value(it == answers_.end() ? std::string("N") : it->second);
    });
    rt::registerFunction("MMESSAGEBOX", [this](rt::Args a) {
      ++optionForms_;
      // What the box starts with: a yes/no ("IN") answer is "I" where its yes-default is set.
      optionStarts_.clear();
      for (size_t i = 1; i <= a[1].asArray()->size(); ++i) {
        const bool yesNo = a[3].isArray() && a[3].asArray()->at(i).stringOr("") == "IN";
        const Value yesDefault = a[5].isArray() && a[5].asArray()->size() >= i ? a[5].asArray()->at(i) : Value();
        optionStarts_.push_back(yesNo ? (rt::isEmpty(yesDefault) ? "N" : "I") : a[4].asArray()->at(i).stringOr(""));
      }
      if (options_.empty()) return Value();
      std::vector<Value> v;
      for (const std::string& s : options_) v.emplace_back(s);
      return Value::array(std::move(v));
    });
    rt::registerFunction("SAYGEN", [this](rt::Args a) {
      labels_.push_back(a[6].stringOr(""));
      return Value();
    });
    for (const char* name : {"ABLAKNYIT", "ABLAKZAR", "HELPCOLLECT", "HELPCLOSE", "GETKBROWS"})
      rt::registerFunction(name, [](rt::Args) { return Value(); });
    // An entry field: {name, set/get block, valid, when}.
    rt::registerFunction("GETGEN", [](rt::Args a) { return Value::array({a[9], a[8], a[7], a[6]}); });
    // The read: the script's entries typed into the fields in turn (each checked as the field is
    // left), then the script's last key.
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      ++forms_;
      const Value list = a[1];
      std::vector<Value> fields;
      shownFields_.clear();
      for (const Value& g : list.asArray()->items) {
        shownFields_.push_back((*g.asArray()->at(2).asBlock())());
        const Value when = g.asArray()->at(4);
        if (when.isBlock() && !(*when.asBlock())().logicalOr(true)) continue;
        fields.push_back(g);
      }
      editable_ = static_cast<int>(fields.size());
      for (size_t i = 0; i < typed_.size() && i < fields.size(); ++i) {
        if (typed_[i].isNil()) continue;
        const Value& g = fields[i];
        Value v = typed_[i];
        (*g.asArray()->at(2).asBlock())(v);
        const Value valid = g.asArray()->at(3);
        const bool ok = !valid.isBlock() || (*valid.asBlock())().logicalOr(false);
        checks_.push_back(ok);
        if (!ok) break;
      }
      afterFields_.clear();
      for (const Value& g : list.asArray()->items) afterFields_.push_back((*g.asArray()->at(2).asBlock())());
      for (bool ok : checks_)
        if (!ok) return Value(27);
      return Value(readKey_);
    });
    rt::registerFunction("PENZTARBE", [this](rt::Args) { return Value(chosenDesk_); });
    rt::registerFunction("PTAR_DLST", [this](rt::Args a) {
      lists_.push_back({a[1], a[2], a[3]});
      return Value();
    });
    rt::registerFunction("PKONYV", [this](rt::Args a) {
      books_.push_back({a[1], a[2], a[3], a[4]});
      return Value();
    });
    makeTable("PTARFEJ", "ptarfej", headerFields('N'), {"PTSZAM", "PTDATUM"});
    makeTable("PENZTAR", "penztar",
              {{"PTKOD", 'N', 1, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0}, {"PTCIMLET", 'C', 70, 0},
               {"PTDEVSZ", 'N', 9, 5}, {"PTTILT", 'C', 1, 0}},
              {}, {{Value(1), Value("Házipénztár")}});
    makeTable("PNAPLO", "pnaplo", registerFields('D', 8), {"PNPENZTAR"});
  }
  void TearDown() override {
    table::workAreas().closeAll();
    for (auto& [name, info] : kept_) {
      if (info) rt::registerFunction(*info);
      else rt::unregisterFunction(name);
    }
    HelpersTest::TearDown();
  }

  // The table's files gone (its indexes too), to be made again.
  void drop(const std::string& file) {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(root_))
      if (e.path().filename().string().rfind(file, 0) == 0) std::filesystem::remove(e.path());
  }
  static std::vector<table::FieldDef> headerFields(char numberType, int width = 10) {
    return {{"PTSZAM", numberType, width, 0}, {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},    {"PTPARKOD", 'N', 4, 0},
            {"PTPARTNER", 'C', 30, 0},       {"PTOSSZEG", 'N', 13, 2},  {"PTMELL", 'N', 3, 0},     {"PTKIALL", 'N', 3, 0},
            {"PTELLEN", 'N', 3, 0},          {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0},  {"PTTELJDAT", 'D', 8, 0},
            {"PTROGZDAT", 'D', 8, 0},        {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 2, 0}, {"PTSZLAKOD", 'N', 1, 0},
            {"PTDEVNEM", 'C', 3, 0},         {"PTDSZORZ", 'N', 9, 5}};
  }
  static std::vector<table::FieldDef> registerFields(char boundType, int width) {
    return {{"PNDATUM", boundType, width, 0}, {"PNZDATUM", boundType, width, 0}, {"PNNY", 'N', 13, 2}, {"PNBE", 'N', 13, 2},
            {"PNKI", 'N', 13, 2},            {"PNE", 'N', 13, 2},              {"PNPENZTAR", 'N', 1, 0}, {"PNDEVNEM", 'C', 3, 0}};
  }

  // The routine's present registration kept for TearDown.
  void keep(const std::string& name) {
    if (kept_.count(name)) return;
    const rt::FunctionInfo* f = rt::findFunction(name);
    kept_[name] = f ? std::optional<rt::FunctionInfo>(*f) : std::nullopt;
  }

  void vouchers(const std::vector<CcloseVoucher>& rows) {
    const Value d = rt::publics::get("ptarfej");
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (const CcloseVoucher& v : rows) {
      ASSERT_TRUE(w.append());
      w.fieldPut(1, v.number);
      w.fieldPut(2, Value(v.kind));
      w.fieldPut(3, v.date);
      w.fieldPut(6, Value::number(v.amount, 2));
      w.fieldPut(15, Value(v.desk));
      if (v.deleted) w.deleteRecord();
      w.commit();
      w.unlockAll();
    }
    table::workAreas().close(w.number());
  }
  void closings(const std::vector<CcloseClosing>& rows) {
    const Value d = rt::publics::get("pnaplo");
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (const CcloseClosing& c : rows) {
      ASSERT_TRUE(w.append());
      w.fieldPut(1, c.from);
      w.fieldPut(2, c.to);
      w.fieldPut(3, Value::number(c.opening, 2));
      w.fieldPut(4, Value::number(c.receipts, 2));
      w.fieldPut(5, Value::number(c.expenses, 2));
      w.fieldPut(6, Value::number(c.balance, 2));
      w.fieldPut(7, Value(c.desk));
      w.fieldPut(8, Value(c.currency));
      if (c.deleted) w.deleteRecord();
      w.commit();
      w.unlockAll();
    }
    table::workAreas().close(w.number());
  }
  // PENZTAR rows {code, currency}.
  void desks(const std::vector<std::pair<int, std::string>>& rows) {
    const Value d = rt::publics::get("penztar");
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    table::workAreas().close(w.number());
    drop("PENZTAR");
    std::vector<std::vector<Value>> recs;
    for (const auto& [code, dev] : rows) recs.push_back({Value(code), Value("Pénztár " + std::to_string(code)), Value(), Value(dev)});
    makeTable("PENZTAR", "penztar",
              {{"PTKOD", 'N', 1, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0}, {"PTCIMLET", 'C', 70, 0},
               {"PTDEVSZ", 'N', 9, 5}, {"PTTILT", 'C', 1, 0}},
              {}, recs);
    rt::publics::set("lTobbPenzt", Value(rows.size() > 1));
  }
  // The register's records as they stand, deleted ones with deleted set.
  std::vector<CcloseClosing> stored() {
    table::workAreas().closeAll();
    std::vector<CcloseClosing> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      out.push_back({w.fieldGet(1), w.fieldGet(2), w.fieldGet(3).numberOr(0), w.fieldGet(4).numberOr(0), w.fieldGet(5).numberOr(0),
                     w.fieldGet(6).numberOr(0), static_cast<int>(w.fieldGet(7).numberOr(0)),
                     std::string(rt::rtrim(w.fieldGet(8).stringOr(""))), w.deleted()});
    }
    table::workAreas().closeAll();
    return out;
  }
  std::vector<CcloseClosing> live() {
    std::vector<CcloseClosing> out;
    for (const CcloseClosing& c : stored())
      if (!c.deleted) out.push_back(c);
    return out;
  }
  char fieldType(const char* desc, int pos) {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    const char t = table::workAreas().currentArea()->fieldDef(pos).type;
    table::workAreas().closeAll();
    return t;
  }
  bool said(const std::string& part) const {
    for (const std::string& m : messages_)
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  void yesTo(const std::string& q) { answers_[q] = "I"; }
  void clearRun() {
    messages_.clear();
    questions_.clear();
    lists_.clear();
    books_.clear();
    checks_.clear();
    labels_.clear();
    forms_ = 0;
    optionForms_ = 0;
  }

  std::map<std::string, std::optional<rt::FunctionInfo>> kept_;
  std::vector<std::string> messages_, questions_;
  std::map<std::string, std::string> answers_;
  std::vector<std::string> options_;  // the answers of the question form; empty: Esc
  std::vector<std::string> optionStarts_;  // the answers it starts with
  std::vector<Value> typed_;          // the entries typed into the form's fields in turn
  std::vector<Value> shownFields_;    // what the form's fields held when it opened
  std::vector<Value> afterFields_;    // and when the read ended
  std::vector<std::string> labels_;   // the form's labels
  std::vector<bool> checks_;          // each typed entry's check
  int readKey_ = 3;
  int forms_ = 0, optionForms_ = 0, editable_ = 0;
  Value chosenDesk_ = Value(1);
  std::vector<std::vector<Value>> lists_, books_;
};

inline bool sameDate(const Value& v, int y, int m, int d) {
  return v.isDate() && v.asDate() == rt::Date::fromYmd(y, m, d);
}

}  // namespace vab::finance::closing::cclose_test
