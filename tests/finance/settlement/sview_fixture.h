// A data directory with the link tables, invoice headers, bank documents and cash vouchers that
// the settlement views read, and stand-ins that record what a view shows: its browse (rows,
// columns, footers, keys), its messages and the documents it opens.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "finance/tables/structures.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/workarea_save.h"

namespace vab::testing::sview {

using rt::Value;

inline Value d(int y, int m, int day) { return Value(rt::Date::fromYmd(y, m, day)); }
inline Value n2(double v) { return Value::number(v, 2); }

// What one browse showed: its title and key help, the column headings and every row's cells as
// text, the footers, and the record it started on.
struct SviewShown {
  std::string title, help;
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<int, std::string>> footers;
  std::vector<std::string> colours;  // per row: "3,4" or "1,2" of the first column's block, "" without
  uint32_t startRec = 0;
};

inline std::string cellText(const Value& v) {
  if (v.isNumeric()) return rt::fixedText(rt::roundHalfAway(v.asNumber(), 5), v.decimals() > 0 ? v.decimals() : 0);
  if (v.isDate()) return v.asDate().empty() ? std::string("-") : rt::dtoc(v.asDate(), "yyyy.mm.dd");
  if (v.isLogical()) return v.asLogical() ? "T" : "F";
  return std::string(rt::alltrim(v.stringOr("")));
}

// A calling list's browse: the moves it is told.
class SviewGrid : public rt::Object {
 public:
  std::string className() const override { return "TBROWSE"; }
  Value callMethod(std::string_view name, rt::Args) override {
    calls.emplace_back(name);
    return Value();
  }
  std::vector<std::string> calls;
};

// A browse-data object with the members a step to the neighbouring row reads and sets.
class SviewBrowseData : public rt::Object {
 public:
  std::string className() const override { return "BROWSEDATA"; }
  Value getMember(std::string_view name) override {
    if (name == "oBrowse") return Value(rt::ObjectPtr(grid));
    return name == "bKeyBlock" ? keyBlock : Value();
  }
  void setMember(std::string_view name, const Value& v) override {
    if (name == "bKeyBlock") keyBlock = v;
  }
  Value keyBlock;
  std::shared_ptr<SviewGrid> grid = std::make_shared<SviewGrid>();
};

class SviewTest : public HelpersTest {
 protected:
  // The calling list's browse data as GETKBROWSDATA answers it; every key posted to a browse
  // goes to `posted`.
  std::shared_ptr<SviewBrowseData> callerList(std::vector<int>& posted) {
    auto data = std::make_shared<SviewBrowseData>();
    rt::registerFunction("GETKBROWSDATA", [data](rt::Args) { return Value(rt::ObjectPtr(data)); });
    rt::registerFunction("POSTAPPEVENT", [&posted](rt::Args a) {
      posted.push_back(static_cast<int>(a[2].numberOr(0)));
      return Value();
    });
    return data;
  }
  void SetUp() override {
    HelpersTest::SetUp();
    rt::publics::set("DEVIZAS", Value(true));
    rt::publics::set("nSzDevPos", Value(19));
    rt::publics::set("R_Nyelv", Value(1));
    rt::clock::setFixedLocal(2024, 6, 30, 10, 20, 30);
    makeTable("KSZAMBAN", "kszamban", finance::KSZBSTRU(false), {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("BSZAMBAN", "bszamban", finance::BSZBSTRU(false), {"BSZAMSZAM", "BBIZSZAM", "BPENZTSZ"});
    makeTable("BANKBIZ", "bankbiz", finance::BANKBSTRU(true), {"BBSORSZAM"});
    bool two = false;
    auto voucherFields = finance::PTARFSTRU(two);
    makeTable("PTARFEJ", "ptarfej", finance::PTARFSTRU1(voucherFields), {"PTSZAM"});  // with its posting mark
    makeTable("KIVONAT", "kivonat", {{"KSORSZAM", 'N', 4, 0}, {"KIVONATS", 'C', 10, 0}, {"KDATUM", 'D', 8, 0}}, {"KSORSZAM"});
    makeTable("PARTNER", "partner", {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 60, 0}, {"PRNEV", 'C', 20, 0}}, {"PSZAM"},
              {{Value(11), Value("Első Vevő Kft."), Value("Első")}, {Value(12), Value("Második Bt."), Value("Második")}});
    makeTable("SZLAFEJ", "szlafej",
              {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"FIZHAT", 'D', 8, 0}, {"VEVOKOD", 'N', 4, 0},
               {"FIZETOKOD", 'N', 4, 0}, {"VRENDSZAM", 'C', 20, 0}, {"SZBANK", 'C', 15, 0}, {"SZBANKSZ", 'C', 34, 0},
               {"FIZETMOD", 'C', 2, 0}, {"UTFIZDAT", 'D', 8, 0}, {"SZOSSZEG", 'N', 14, 2}, {"LKESZ", 'N', 1, 0}, {"ROGZKOD", 'N', 3, 0},
               {"ROGZDAT", 'D', 8, 0}, {"UTALANDO", 'N', 14, 2}, {"SZMEGJ", 'C', 60, 0}, {"PUTELJDAT", 'D', 8, 0}, {"DEVNEM", 'C', 3, 0},
               {"DEVSZORZ", 'N', 9, 5}, {"DEVOSSZEG", 'N', 12, 2}},
              {"SZAMLSZAM"});
    makeTable("BSZLAFEJ", "bszlafej",
              {{"BSZLASZAM", 'N', 10, 0}, {"BSZHIVSZ", 'C', 20, 0}, {"BSZALLDAT", 'D', 8, 0}, {"BSZLADAT", 'D', 8, 0},
               {"BHATIDO", 'D', 8, 0}, {"BVEVOKOD", 'N', 4, 0}, {"BSZALLKOD", 'N', 4, 0}, {"BBANK", 'C', 12, 0}, {"BCSEKK", 'C', 26, 0},
               {"BFIZMOD", 'C', 2, 0}, {"BUTFIZDAT", 'D', 8, 0}, {"BSZOSSZEG", 'N', 13, 2}, {"BNETOSSZ", 'N', 13, 2},
               {"BROGZKOD", 'N', 2, 0}, {"BROGZDAT", 'D', 8, 0}, {"BKESZ", 'N', 1, 0}, {"BUTALANDO", 'N', 13, 2}, {"BMEGJ", 'C', 40, 0},
               {"BPUTELJDAT", 'D', 8, 0}, {"BDEVNEM", 'C', 3, 0}, {"BDEVSZORZ", 'N', 9, 5}, {"BDEVOSSZ", 'N', 12, 2}},
              {"BSZLASZAM"});

    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      SviewShown s;
      const Value t = a[3];
      s.title = t.isArray() ? t.asArray()->at(1).stringOr("") : t.stringOr("");
      s.help = t.isArray() && t.asArray()->size() >= 2 ? t.asArray()->at(2).stringOr("") : "";
      const Value desc = a[1];
      const Value heads = desc.asArray()->size() >= 3 ? desc.asArray()->at(3) : Value();
      const Value cols = a[4];
      table::WorkArea* w = table::workAreas().currentArea();
      s.startRec = w->recNo();
      for (const Value& c : cols.asArray()->items)
        s.headings.push_back(c.isNumeric() ? (heads.isArray() ? heads.asArray()->at(static_cast<size_t>(c.asNumber())).stringOr("")
                                                              : std::string())
                                           : c.asArray()->at(1).stringOr(""));
      const Value top = a[10], bottom = a[11];
      auto readRows = [&] {
        s.rows.clear();
        s.colours.clear();
        const uint32_t at = w->recNo();
        if (bottom.isBlock()) {
          // Back to the first row inside the top limit.
          while (!rt::evalBlock(top).logicalOr(true)) {
            w->skip(-1);
            if (w->bof()) {
              w->goTop();
              break;
            }
            if (rt::evalBlock(top).logicalOr(false)) {
              w->skip(1);
              break;
            }
          }
        } else {
          w->goTop();
        }
        for (; !w->eof() && !(bottom.isBlock() && rt::evalBlock(bottom).logicalOr(false)); w->skip(1)) {
          std::vector<std::string> row;
          for (const Value& c : cols.asArray()->items)
            row.push_back(cellText(c.isNumeric() ? w->fieldGet(static_cast<int>(c.asNumber())) : rt::evalBlock(c.asArray()->at(2))));
          s.rows.push_back(row);
          const Value colour = a[8].isArray() && !a[8].asArray()->items.empty() ? a[8].asArray()->at(1) : Value();
          s.colours.push_back(colour.isBlock() ? cellText(rt::evalBlock(colour).asArray()->at(1)) + "," +
                                                     cellText(rt::evalBlock(colour).asArray()->at(2))
                                               : "");
        }
        w->goTo(at);
        s.footers.clear();
        if (a[19].isArray())
          for (const Value& f : a[19].asArray()->items)
            s.footers.push_back({static_cast<int>(f.asArray()->at(1).numberOr(0)), cellText(rt::evalBlock(f.asArray()->at(2)))});
      };
      readRows();
      shown.push_back(s);
      const size_t mine = shown.size() - 1;
      enterBlocks.push_back(a[12]);
      if (inBrowse.size() > mine && inBrowse[mine]) {
        inBrowse[mine](*w);
        readRows();
        shown[mine].rows = s.rows;
        shown[mine].footers = s.footers;
        shown[mine].colours = s.colours;
      }
      return Value::array();
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      if (!answers.empty()) {
        const std::string next = answers.front();
        answers.erase(answers.begin());
        return Value(next);
      }
      return Value(answer);
    });
    rt::registerFunction("MMG", [this](rt::Args a) {
      messages.push_back("MMG" + cellText(a[1]));
      return Value();
    });
    for (const char* form : {"SZAMLAKARB", "BSZKARB", "BBIZ_KARB", "PTAR_KARB"}) {
      const std::string name = form;
      rt::registerFunction(form, [this, name](rt::Args a) {
        opened.push_back(name + "(" + (a[1].isNumeric() ? "N:" : "C:") + cellText(a[1]) + "," + cellText(a[2]) + ")");
        return Value();
      });
    }
    // The settlement routines, where they are not built: KAPOCS mode 3 removes the links of the
    // invoice and the voucher; SZKESZALL notes the invoices it re-runs.
    standInLinks = !rt::functionExists("KAPOCS") || !rt::functionExists("SZKESZALL");
    if (!rt::functionExists("KAPOCS"))
      rt::registerFunction("KAPOCS", [this](rt::Args a) {
        const bool sales = a[1].stringOr("") == "+";
        const bool bank = a[6].stringOr("").substr(0, 1) == "B";
        CurrentAreaBack back;
        EXPECT_TRUE(DBSELECT(rt::publics::get(sales ? "kszamban" : "bszamban"), Value(false), Value(1)));
        table::WorkArea& w = *table::workAreas().currentArea();
        bool any = false;
        for (uint32_t r = 1; r <= w.lastRec(); ++r) {
          w.goTo(r);
          if (w.deleted() || cellText(w.fieldGet(1)) != cellText(a[2]) || cellText(w.fieldGet(bank ? 2 : 4)) != cellText(a[3])) continue;
          EXPECT_TRUE(w.rlock());
          w.deleteRecord();
          w.commit();
          w.unlockAll();
          any = true;
        }
        removals.push_back(a[1].stringOr("") + cellText(a[2]) + "/" + cellText(a[3]) + "/" + cellText(a[5]));
        return Value(any);
      });
    if (!rt::functionExists("SZKESZALL"))
      rt::registerFunction("SZKESZALL", [this](rt::Args a) {
        for (const Value& v : a[1].asArray()->items) rerun.push_back(a[2].stringOr("") + cellText(v));
        return Value();
      });
  }

  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    HelpersTest::TearDown();
  }

  void add(const char* var, const std::vector<Value>& row) { append(rt::publics::get(var), {row}); }
  // A bank document: serial, statement, kind, date, forint amount, currency, amount in it, rate.
  void bank(int serial, int statement, const char* kind, const Value& date, double huf, const char* cur = "", double dev = 0,
            double rate = 0, const char* invoiceCur = "", double invoiceValue = 0) {
    std::vector<Value> r(30);
    r[0] = Value(serial);
    r[1] = Value(statement);
    r[2] = Value(kind);
    r[4] = date;
    r[14] = n2(huf);
    r[22] = Value(cur);
    r[23] = n2(dev);
    r[24] = Value::number(rate, 5);
    if (*invoiceCur) {  // only where the table has the invoice-currency pair
      r[26] = Value(invoiceCur);
      r[27] = n2(invoiceValue);
    }
    add("bankbiz", r);
  }
  // A cash voucher: number, receipt "B" or expense "K", date, amount, currency, rate.
  void cash(int number, const char* kind, const Value& date, double amount, const char* cur = "", double rate = 0) {
    std::vector<Value> r(18);
    r[0] = Value(number);
    r[1] = Value(kind);
    r[2] = date;
    r[5] = n2(amount);
    r[16] = Value(cur);
    r[17] = Value::number(rate, 5);
    add("ptarfej", r);
  }
  void sale(const char* number, const Value& performed, const Value& due, double total, const char* ref = "", const char* cur = "",
            double rate = 0, int payer = 11) {
    std::vector<Value> r(21);
    r[0] = Value(number);
    r[1] = performed;
    r[2] = performed;
    r[3] = due;
    r[4] = Value(payer);
    r[5] = Value(payer);
    r[6] = Value(ref);
    r[11] = n2(total);
    r[18] = Value(cur);
    r[19] = Value::number(rate, 5);
    add("szlafej", r);
  }
  void supply(int number, const char* own, const Value& performed, const Value& due, double total) {
    std::vector<Value> r(22);
    r[0] = Value(number);
    r[1] = Value(own);
    r[2] = performed;
    r[4] = due;
    r[11] = n2(total);
    add("bszlafej", r);
  }
  // A link: sales ("kszamban", invoice number text) or supplier ("bszamban", number).
  void link(const char* var, const Value& invoice, int bankSerial, double value, int cashNumber = 0) {
    add(var, {invoice, Value(bankSerial), n2(value), Value(cashNumber)});
  }
  int liveLinks(const char* var) {
    CurrentAreaBack back;
    EXPECT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    int n = 0;
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      if (!w.deleted()) ++n;
    }
    return n;
  }
  static std::set<std::string> workFiles() {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir()))
      if (e.path().filename().string().rfind("WD", 0) == 0) out.insert(e.path().filename().string());
    return out;
  }
  // The key's block as the view left it while its browse is open.
  static Value keyBlock(int key) { return rt::callFunction("SETKEY_R", {Value(key)}); }

  std::vector<SviewShown> shown;
  std::vector<Value> enterBlocks;
  std::vector<std::function<void(table::WorkArea&)>> inBrowse;  // run inside the n-th browse
  std::vector<std::string> messages, opened, removals, rerun;
  std::string answer = "I";
  std::vector<std::string> answers;  // answered first, in turn
  bool standInLinks = false;  // KAPOCS/SZKESZALL are this fixture's recorders
};

}  // namespace vab::testing::sview
