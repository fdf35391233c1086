// A data directory with the bank tables for the bank document save tests: BANKBIZ of the full
// layout (or of a chosen field list) with the posting mark and the currency stock, a forint
// and a euro account, one statement of each, the link tables, and stand-ins for the routines
// of the settlement and the currency stock while they are missing.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/bank_documents/document_save.h"
#include "finance/bank_posting/bank_fixture_tables.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "docstore/write_unit.h"
#include "util/workarea_save.h"

namespace vab::finance::bank::bsave_test {

using rt::Value;

inline const char* kHufAccount = "11700000-00000001";
inline const char* kEurAccount = "11700000-00000002";

inline std::vector<table::FieldDef> fullBankFields(bool stock = true) {
  std::vector<table::FieldDef> f = fixture_tables::bankFieldsToMark();
  if (stock) {
    f.push_back({"BBDKESZL", 'N', 13, 2});
    f.push_back({"BBDKESZLFT", 'N', 13, 2});
  }
  return f;
}

class BsaveTest : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      // The access layer's retry question after a refused lock is given up: a record another
      // station holds is never waited for without end.
      if (a[2].stringOr("") == "Tranzakció hiba") return Value("N");
      return Value(answer_);
    });
    // The access layer asks through MESSAGEBOX where it is there: its retry question too.
    replace("MESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value(a[2].stringOr("") == "Tranzakció hiba" ? "N" : answer_);
    });
    rt::publics::set("lKulcsDbf", Value(false));
    rt::publics::set("lBbMasDev", Value(false));
    rt::publics::set("nRogz", Value(4));
    makeBank(fullBankFields());
    makeTable("SBANK", "sbank", fixture_tables::sbankFields(), {"SCSEKK"}, {{Value(kHufAccount), Value("Bank"), Value("384"), Value(2), Value("   "), Value(0)},
                           {Value(kEurAccount), Value("Bank"), Value("385"), Value(2), Value("EUR"), Value(0)}});
    makeTable("KIVONAT", "kivonat",
              {{"KSORSZAM", 'N', 4, 0}, {"KIVONATS", 'C', 10, 0}, {"KDATUM", 'D', 8, 0}, {"KCSEKK", 'C', 26, 0},
               {"KBANK", 'C', 12, 0}, {"KTERHEL", 'N', 14, 2}, {"KJOVAIR", 'N', 14, 2}, {"KKESZ", 'L', 1, 0}},
              {"KSORSZAM"}, {{Value(1), Value("1/2024"), date(2024, 5, 6), Value(kHufAccount), Value(), Value(), Value(), Value(false)},
                             {Value(2), Value("2/2024"), date(2024, 5, 7), Value(kEurAccount), Value(), Value(), Value(), Value(true)}});
    for (const char* t : {"KSZAMBAN", "BSZAMBAN"})
      makeTable(t, rt::lower(t),
                {{"SZAMSZAM", 'C', 10, 0}, {"BIZBANK", 'N', 5, 0}, {"ERTEK", 'N', 13, 2}, {"PENZTSZ", 'N', 10, 0}},
                {"SZAMSZAM", "BIZBANK", "PENZTSZ"});
    standIns();
  }
  void TearDown() override {
    docstore::write_unit_detail::setWriteHook({});
    table::DbfFile::setWriteHook({});
    for (const std::string& n : standIns_) rt::unregisterFunction(n);
    // Latest first: a routine replaced twice gets its first, real one back.
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) rt::registerFunction(*it);
    replaced_.clear();
    HelpersTest::TearDown();
  }

  void makeBank(const std::vector<table::FieldDef>& fields) {
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/BANKBIZ.DBF");
    std::filesystem::remove(root_ + "/BANKBIZ1.NTX");
    makeTable("BANKBIZ", "bankbiz", fields, {"BBSORSZAM"});
  }

  // The coding window the save opens for a generated line: these tests count its calls and
  // never open it, whether or not the real window is there.
  void replace(const std::string& name, rt::NativeFn f) {
    if (const rt::FunctionInfo* old = rt::findFunction(name)) {
      replaced_.push_back(*old);
      rt::registerFunction(name, std::move(f));
    } else {
      standIn(name, std::move(f));
    }
  }
  void standIn(const std::string& name, rt::NativeFn f) {
    if (rt::functionExists(name)) return;
    rt::registerFunction(name, std::move(f));
    standIns_.insert(name);
  }

  // KAPOCS: mode 1 appends a link per invoice of at least 0.01, 2 checks, 3 deletes the
  // document's links on the side. SZKESZALL: counts the invoices it was given.
  // BBDEVKESZL: the stock before the document given by the test.
  void standIns() {
    replace("KAPOCS", [](rt::Args a) {
      const int mode = static_cast<int>(a[5].numberOr(0));
      const std::string side = a[1].stringOr("+").substr(0, 1);
      auto scan = [&](const char* desc, bool remove) {
        CurrentAreaBack back;
        bool found = false;
        if (!DBSELECT(rt::publics::get(desc), Value(false), Value(1))) return false;
        table::WorkArea& w = *table::workAreas().currentArea();
        for (uint32_t r = 1; r <= w.lastRec(); ++r) {
          w.goTo(r);
          if (w.deleted() || w.fieldGet(2).numberOr(-1) != a[3].numberOr(-2)) continue;
          found = true;
          if (remove && w.rlock()) {
            w.deleteRecord();
            w.commit();
            w.unlockAll();
          }
        }
        return found;
      };
      if (mode == 2) {
        if (!scan("kszamban", false) && !scan("bszamban", false)) return Value(true);
        rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("A bizonylat számlához kapcsolódik,|csak törölni lehet !")});
        return Value(false);
      }
      if (mode == 3) {
        scan(side == "+" ? "kszamban" : "bszamban", true);
        return Value(true);
      }
      CurrentAreaBack back;
      if (!DBSELECT(rt::publics::get(side == "+" ? "kszamban" : "bszamban"), Value(false), Value(1))) return Value(false);
      table::WorkArea& w = *table::workAreas().currentArea();
      for (size_t i = 1; i <= a[2].asArray()->size(); ++i) {
        if (std::fabs(a[4].asArray()->at(i).numberOr(0)) < 0.01) continue;
        if (!w.append()) return Value(false);
        w.fieldPut(1, a[2].asArray()->at(i));
        w.fieldPut(2, a[3]);
        w.fieldPut(3, a[4].asArray()->at(i));
        w.commit();
        w.unlockAll();
      }
      return Value(true);
    });
    replace("SZKESZALL", [this](rt::Args a) {
      settled_.push_back(a[2].stringOr("") + std::to_string(a[1].isArray() ? a[1].asArray()->size() : 0));
      return Value();
    });
    // The stock given by the test, or walked: every live document of the account that is in
    // the table, money in adding and money out taking its currency and forint amounts.
    // The save's tests give the stock the documents before had; the stock routines themselves
    // are tested with their own tables.
    replace("BBDEVKESZL", [this](rt::Args a) {
      if (!walkStock_) return Value::array({Value::number(stockBefore_[0], 2), Value::number(stockBefore_[1], 2), Value(0)});
      // Slow, as a long account is: a second station's save comes inside the walk.
      ::usleep(100000);
      double stock = 0, value = 0;
      table::WorkArea* w = table::workAreas().currentArea();
      const uint32_t here = w->recNo();
      for (uint32_t r = 1; r <= w->lastRec(); ++r) {
        w->goTo(r);
        if (w->deleted() || rt::rtrim(w->fieldGet("BBCSEKK").stringOr("")) != rt::rtrim(a[1].stringOr(""))) continue;
        const double sign = w->fieldGet("BBTIPUS").stringOr("").substr(0, 1) == "+" ? 1 : -1;
        stock += sign * w->fieldGet("BBDEVERTEK").numberOr(0);
        value += sign * w->fieldGet("BBOSSZEG").numberOr(0);
      }
      w->goTo(here);
      return Value::array({Value::number(stock, 2), Value::number(value, 2), Value(0)});
    });
    replace("BBDEVKUJRA", [this](rt::Args) {
      ++recomputed_;
      return Value::array({Value(0), Value(0), Value(0)});
    });
    replace("BBIZ_KONT", [this](rt::Args) {
      ++coded_;
      return Value(true);
    });
  }

  // A new forint "-AT " document of `amount` to partner 7.
  DocumentInput newDocument(const char* kind = "-AT ", double amount = 100, const char* account = nullptr) {
    DocumentInput in;
    in.mode = 1;
    std::vector<Value> v(31);
    v[0] = Value(0);
    v[1] = Value(0);
    v[2] = Value(kind);
    v[3] = Value("A-1");
    v[4] = date(2024, 5, 6);
    v[5] = Value(7);
    v[11] = Value(account ? account : kHufAccount);
    v[13] = Value(rt::padr("Átutalás", 40));
    v[14] = Value::number(amount, 2);
    for (int p : {24, 25, 26, 28, 29, 30, 31}) v[static_cast<size_t>(p - 1)] = Value::number(0, 2);
    in.values = Value::array(std::move(v));
    return in;
  }
  static void put(DocumentInput& in, int pos, const Value& v) { save_detail::setAt(in.values, pos, v); }

  struct Doc {
    uint32_t record;
    double serial;
    std::string kind, remark;
    double amount;
    bool deleted;
  };
  // The documents of BANKBIZ in record order.
  std::vector<Doc> docs() {
    std::vector<Doc> out;
    CurrentAreaBack back;
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      out.push_back({r, w.fieldGet("BBSORSZAM").numberOr(0), w.fieldGet("BBTIPUS").stringOr(""),
                     std::string(rt::rtrim(w.fieldGet("BBKOZLEM").stringOr(""))), w.fieldGet("BBOSSZEG").numberOr(0), w.deleted()});
    }
    table::workAreas().closeAll();
    return out;
  }
  // Field `name` of record `r`.
  Value field(uint32_t r, const char* name) {
    CurrentAreaBack back;
    EXPECT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTo(r);
    return w.fieldGet(name);
  }
  // The live links of a link table: invoice → bank serial, amount.
  std::multiset<std::tuple<std::string, double, double>> links(const char* desc) {
    std::multiset<std::tuple<std::string, double, double>> out;
    CurrentAreaBack back;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      if (!w.deleted())
        out.insert({std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), w.fieldGet(2).numberOr(0), w.fieldGet(3).numberOr(0)});
    }
    return out;
  }

  std::vector<std::string> messages_;
  std::vector<std::string> settled_;
  std::set<std::string> standIns_;
  std::vector<rt::FunctionInfo> replaced_;
  double stockBefore_[2] = {0, 0};
  bool walkStock_ = false;
  int recomputed_ = 0;
  int coded_ = 0;
  std::string answer_ = "I";
};

}  // namespace vab::finance::bank::bsave_test
