// The supplier order print list: what the browse is given (the header table in its first order,
// the list's own title, the columns, nothing editable, the window, the start at the last record),
// what Enter, F4, F5 and F6 call and with what (F4 named as the print it is), the caller's keys
// and work area back, and the spreadsheet key only where the mail library, the internet library
// and the export routine are all there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "platform/rt/strings.h"
#include "sales/order_print/print_list.h"
#include "stext_fixture.h"
#include "util/byname.h"
#include "util/libraries.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

constexpr int kF2 = -1, kF4 = -3, kF5 = -4, kF6 = -5, kF7 = -6, kF9 = -8;

std::string text(const Value& v) {
  if (v.isLogical()) return v.asLogical() ? "T" : "F";
  return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v)));
}
std::string joined(rt::Args a) {
  std::string s;
  for (size_t i = 1; i <= a.count(); ++i) s += (i > 1 ? "," : "") + text(a[i]);
  return s;
}

struct StextSeen {
  std::string alias, title, help, taskTitle, descTitle, items;
  int order = 0;
  bool supplier = false, offer = true;
  Value args;
  std::map<int, Value> keys;
};

class SupplierPrintList : public StextPrintTest {
 protected:
  void SetUp() override {
    StextPrintTest::SetUp();
    for (int k : {kF2, kF4, kF5, kF6, kF7, kF9}) util::callIfExists("SETKEY_R", {Value(k), Value()});
    kept_ = libraryModuleFunctions("TOLMEK");
  }
  void TearDown() override {
    if (kept_.empty()) unregisterLibraryModule("TOLMEK");
    else registerLibraryModule("TOLMEK", kept_);
    if (asinet_) ::setenv("VAB_ASINET", asinet_->c_str(), 1);
    else ::unsetenv("VAB_ASINET");
    StextPrintTest::TearDown();
  }
  // The mail library with `fns` (nullopt: none), and the internet library there or not.
  void library(std::optional<std::map<std::string, rt::NativeFn>> fns, bool internet = true) {
    if (fns) registerLibraryModule("TOLMEK", std::move(*fns));
    else unregisterLibraryModule("TOLMEK");
    if (const char* v = std::getenv("VAB_ASINET"); v && !asinet_) asinet_ = v;
    if (internet) ::unsetenv("VAB_ASINET");
    else ::setenv("VAB_ASINET", "0", 1);
  }
  StextSeen list(const Value& offer) {
    seen.reset();
    sales::order_print::SVISSZNYOM(offer);
    EXPECT_TRUE(seen.has_value()) << "no browse";
    return seen.value_or(StextSeen{});
  }
  // Stands on the header `number` and runs a key's block there.
  static Value press(const Value& blk, int number) {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(2).numberOr(0) == number) break;
    return blk.asBlock()->call(rt::Args());
  }
  static Value arg(const StextSeen& s, size_t n) { return s.args.asArray()->size() >= n ? s.args.asArray()->at(n) : Value(); }

  std::optional<StextSeen> seen;
  std::function<void(StextSeen&)> during;
  std::vector<std::string> calls;
  NamedStandIn browse_{"KODBROWSE", [this](rt::Args a) {
                         StextSeen s;
                         table::WorkArea* w = table::workAreas().currentArea();
                         s.alias = w->alias();
                         s.order = w->order();
                         s.supplier = sales::order_print::printTables().supplier;
                         s.offer = sales::order_print::printTables().offer;
                         s.items = sales::order_print::printTables().items;
                         std::vector<Value> given;
                         for (size_t i = 1; i <= a.count(); ++i) given.push_back(a[i]);
                         s.args = Value::array(std::move(given));
                         s.title = a[3].asArray()->at(1).stringOr("");
                         s.help = a[3].asArray()->at(2).stringOr("");
                         s.descTitle = a[1].asArray()->at(1).asArray()->at(2).stringOr("");
                         s.taskTitle = TableDesc(a[1]).title();
                         for (int k : {kF2, kF4, kF5, kF6, kF7, kF9})
                           if (const Value b = rt::callFunction("SETKEY_R", {Value(k)}); b.isBlock()) s.keys[k] = b;
                         if (during) during(s);
                         seen = s;
                         return Value();
                       }};
  NamedStandIn letter_{"SLEVELPH", [this](rt::Args a) { return calls.push_back("SLEVELPH " + joined(a)), Value(); }};
  NamedStandIn form_{"SRENDFKARB", [this](rt::Args a) { return calls.push_back("SRENDFKARB " + joined(a)), Value(true); }};

 private:
  std::map<std::string, rt::NativeFn> kept_;
  std::optional<std::string> asinet_;
};

TEST_F(SupplierPrintList, BrowseKeysAndWhatTheyCall) {
  library(std::nullopt);
  const Value mine(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
  util::callIfExists("SETKEY_R", {Value(kF4), mine});
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int area = table::workAreas().current();
  sales::order_print::usePrintTables(true);
  for (const Value& lAj : {Value(), Value(true)}) {
    SCOPED_TRACE(text(lAj));
    calls.clear();
    during = [](StextSeen& s) {
      press(arg(s, 12), 124);
      press(s.keys.at(kF4), 124);
      press(s.keys.at(kF5), 123);
    };
    const StextSeen s = list(lAj);
    EXPECT_EQ(rt::upper(s.alias), "SRENDFEJ");
    EXPECT_EQ(s.order, 1);
    EXPECT_TRUE(s.supplier);
    EXPECT_FALSE(s.offer) << "the list is of the orders; lAj goes to the letter only";
    EXPECT_EQ(s.items, "srendtet");
    EXPECT_EQ(s.title, "Saját megrendelések");
    EXPECT_EQ(s.taskTitle, "Saját megrendelések");
    EXPECT_NE(s.descTitle, "Saját megrendelések") << "the shared descriptor keeps its own title";
    EXPECT_EQ(s.help.substr(s.help.find(",Nyomtatás")), ",Nyomtatás:Enter,Nyomtatás:F4,Megnéz:F5,Nyomtatás pozicionálás:F6");
    const std::string aj = lAj.logicalOr(false) ? "T" : "F";
    EXPECT_EQ(calls, (std::vector<std::string>{"SLEVELPH 124,T," + aj, "SLEVELPH 124,F," + aj, "SRENDFKARB 123,4"}));
    EXPECT_EQ(s.keys.count(kF7) + s.keys.count(kF9) + s.keys.count(kF2), 0u);
    // Columns: number, date, supplier's short name, deadline, payment, parity, delivery mode,
    // contact, remark; none editable; the window; the newest last.
    const rt::Array& cols = *arg(s, 4).asArray();
    ASSERT_EQ(cols.size(), 9u);
    const std::vector<int> plain{2, 3, 0, 7, 8, 9, 0, 4, 11};
    for (size_t i = 0; i < plain.size(); ++i) {
      if (plain[i]) {
        EXPECT_EQ(cols.at(i + 1).numberOr(0), plain[i]) << i;
      }
    }
    EXPECT_EQ(cols.at(3).asArray()->at(2).numberOr(0), 6);
    EXPECT_EQ(cols.at(3).asArray()->at(3).numberOr(0), 3);
    EXPECT_EQ(cols.at(7).asArray()->at(2).numberOr(0), 10);
    EXPECT_EQ(cols.at(7).asArray()->at(3).numberOr(0), 2);
    for (const Value& e : arg(s, 14).asArray()->items) EXPECT_FALSE(e.logicalOr(true));
    const rt::Array& win = *arg(s, 2).asArray();
    const std::vector<double> want{1, 1, 22, 79};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(win.at(i + 1).numberOr(0), want[i]);
    EXPECT_EQ(win.at(7).numberOr(0), 3);
    EXPECT_EQ(arg(s, 3).asArray()->at(3).asBlock()->source(), "{||KBrGoBottom()}");
    // The caller's key and work area come back.
    const Value back = util::callIfExists("SETKEY_R", {Value(kF4)});
    EXPECT_TRUE(back.isBlock() && back.asBlock().get() == mine.asBlock().get());
    EXPECT_EQ(table::workAreas().current(), area);
  }
}

// F6: the print-position window over "PRRENDAJ.TXT", 0 and 0 while there is no file.
TEST_F(SupplierPrintList, PositionKeyStartsAtZero) {
  library(std::nullopt);
  std::vector<Value> binds;
  std::string title;
  NamedStandIn opened("ABLAKNYIT", [&title](rt::Args a) { return title = a[2].asArray()->at(1).stringOr(""), Value(); });
  NamedStandIn closed("ABLAKZAR", [](rt::Args) { return Value(); });
  NamedStandIn say("SAYGEN", [](rt::Args) { return Value(); });
  NamedStandIn get("GETGEN", [&binds](rt::Args a) { return binds.push_back(a[8]), Value(); });
  std::vector<double> shown;
  NamedStandIn read("READMODALR", [&](rt::Args) {
    for (const Value& b : binds) shown.push_back(rt::evalBlock(b, {}).numberOr(-1));
    Value row(5), col(8);
    rt::evalBlock(binds.at(0), std::span<Value>(&row, 1));
    rt::evalBlock(binds.at(1), std::span<Value>(&col, 1));
    return Value(3);
  });
  during = [](StextSeen& s) { press(s.keys.at(kF6), 123); };
  list(Value(false));
  EXPECT_EQ(title, "Nyomtatás pozícionálása");
  EXPECT_EQ(shown, (std::vector<double>{0, 0}));
  EXPECT_EQ(fileBytes(data_ / "PRRENDAJ.TXT"), "5\r\n8");
}

// F7 only with the mail library, the internet library and "ExcVNyom" by name; it passes the
// order number, "", .F. and .T.
TEST_F(SupplierPrintList, SpreadsheetKeyOnlyWhereEverythingIsThere) {
  struct Case {
    const char* what;
    bool library, internet;
    const char* routine;  // "reg" registered by name, "module" in the mail library, "" none
    bool f7;
  } cases[] = {
      {"registered routine", true, true, "reg", true},
      {"routine in the mail library", true, true, "module", true},
      {"no routine", true, true, "", false},
      {"no internet library", true, false, "reg", false},
      {"no mail library", false, true, "reg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> exported;
    auto fn = [&exported](rt::Args a) { return exported.push_back(joined(a)), Value(); };
    std::optional<NamedStandIn> registered;
    std::map<std::string, rt::NativeFn> fns{{"KMAILFOGAD", [](rt::Args) { return Value::array(); }}};
    if (std::string(c.routine) == "reg") registered.emplace("ExcVNyom", fn);
    if (std::string(c.routine) == "module") fns.emplace("EXCVNYOM", fn);
    library(c.library ? std::optional(fns) : std::nullopt, c.internet);
    during = [](StextSeen& s) {
      if (s.keys.count(kF7)) press(s.keys.at(kF7), 123);
    };
    const StextSeen s = list(Value(true));
    EXPECT_EQ(s.keys.count(kF7) == 1, c.f7);
    EXPECT_EQ(s.help.ends_with(",F7:Rendelés excel-be"), c.f7) << s.help;
    EXPECT_EQ(exported, c.f7 ? std::vector<std::string>{"123,,F,T"} : std::vector<std::string>{});
    EXPECT_EQ(s.keys.count(kF9), 0u);
  }
}

TEST_F(SupplierPrintList, AnEntryPointByName) {
  library(std::nullopt);
  const rt::FunctionInfo* f = rt::findFunction("SVISSZNYOM");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->entry);
  rt::callFunction("SVISSZNYOM", {Value(false)});
  EXPECT_TRUE(seen.has_value());
}

}  // namespace
}  // namespace vab::testing
