// The VAT item of a cash voucher: F6 splits a gross item into net and VAT (forints to whole
// units, a currency to fillérs), recomputes a VAT item below, and the checks of a VAT item's
// text and of the VAT accounts; the partner and signatory checks of the voucher header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finance/cash/partner_checks.h"
#include "finance/cash/vat_items.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/named_stand_in.h"

namespace vab::finance::cash::cashfill_vat_test {

using rt::Value;
using vab::testing::NamedStandIn;

class CashfillVat : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    P_ST_FELTOLT(Value(18), Value(7));
    switches_detail::resetRowCount();
    vat_detail::resetForTests();
    stands_.push_back(std::make_unique<NamedStandIn>("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value(answer_);
    }));
    // The look-up: stands on the record of the code asked for, {} for Esc.
    stands_.push_back(std::make_unique<NamedStandIn>("KODBROWSE", [this](rt::Args) {
      ++lookups_;
      if (!pick_) return Value::array();
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip(1))
        if (w->fieldGet(1).stringOr("") == *pick_) return Value::array({w->fieldGet(1)});
      return Value::array();
    }));
    stands_.push_back(std::make_unique<NamedStandIn>("NLASTKEY", [this](rt::Args) { return Value(lastKey_); }));
    stands_.push_back(std::make_unique<NamedStandIn>("TDMTQ", [](rt::Args) { return Value(); }));
    makeTable("FADO", "fado",
              {{"FAKOD", 'C', 2, 0}, {"FAKULCS", 'N', 5, 2}, {"FAVFOK", 'C', 9, 0}, {"FABFOK", 'C', 9, 0}}, {"FAKOD"},
              {{Value("27"), Value(27), Value("466"), Value("467")},
               {Value("25"), Value(25), Value(" 4665"), Value("")},
               {Value(" 5"), Value(5), Value("4662"), Value("4672")},
               {Value("AM"), Value(0), Value("4663"), Value("4673")}});
  }
  void TearDown() override {
    vat_detail::resetForTests();
    switches_detail::resetRowCount();
    stands_.clear();
    for (const char* v : {"lFelad", "aGet"}) rt::publics::set(v, Value());
    HelpersTest::TearDown();
  }

  ItemLayout layout(int rovatDb = 5) {
    ItemLayout l;
    l.rovatDb = rovatDb;
    l.rows = 8;
    return l;
  }
  Value form(const ItemLayout& l, const char* kind = "B", const char* dev = "") {
    Value aGet = Value::array(std::vector<Value>(static_cast<size_t>(l.size())));
    GETTOR(aGet, l);
    aGetPut(aGet, kKind, Value(kind));
    aGetPut(aGet, kCurrency, Value(dev));
    return aGet;
  }
  static void row(const Value& aGet, const ItemLayout& l, int r, const char* title, const char* account, double amount) {
    aGetPut(aGet, l.rowStart(r) + kRowTitle, Value(title));
    aGetPut(aGet, l.rowStart(r) + kRowAccount, Value(rt::padr(account, 9)));
    aGetPut(aGet, l.rowStart(r) + kRowAmount, Value::number(amount, 2));
  }
  static double amount(const Value& aGet, const ItemLayout& l, int r) { return aGetAt(aGet, l.rowStart(r) + kRowAmount).numberOr(-1); }
  static std::string text(const Value& aGet, const ItemLayout& l, int r, int off) {
    return std::string(rt::rtrim(aGetAt(aGet, l.rowStart(r) + off).stringOr("?")));
  }

  std::vector<std::unique_ptr<NamedStandIn>> stands_;
  std::vector<std::string> messages_;
  std::string answer_ = "I";
  std::optional<std::string> pick_ = "27";
  int lookups_ = 0;
  int lastKey_ = 0;
};

TEST_F(CashfillVat, SplitIntoNetAndVat) {
  struct Case {
    const char* kind;
    const char* dev;
    double gross;
    const char* code;
    double net, vat;
    const char* account;
    const char* text;
  } cases[] = {
      {"B", "", 1270, "27", 1000, 270, "466", "27% ÁFA, Alap:1000.00"},
      {"B", "", 1000, "27", 787, 213, "466", "27% ÁFA, Alap:787.00"},
      {"B", "HUF", 1000, "27", 787, 213, "466", "27% ÁFA, Alap:787.00"},
      {"B", "EUR", 100, "27", 78.74, 21.26, "466", "27% ÁFA, Alap:78.74"},
      {"K", "", 1270, "27", 1000, 270, "467", "27% ÁFA, Alap:1000.00"},
      {"B", "", 105, " 5", 100, 5, "4662", " 5% ÁFA, Alap:100.00"},
      {"B", "", 100, "AM", 100, 0, "4663", "AM% ÁFA, Alap:100.00"},
      {"K", "", 125, "25", 100, 25, "", "25% ÁFA, Alap:100.00"},
      {"B", "", -1270, "27", -1000, -270, "466", "27% ÁFA, Alap:-1000.00"},
  };
  for (const Case& c : cases) {
    const ItemLayout l = layout();
    const Value aGet = form(l, c.kind, c.dev);
    row(aGet, l, 1, "101", "311", c.gross);
    pick_ = c.code;
    ASSERT_EQ(vatItemKey(aGet, l.rowStart(1) + kRowAmount, l), VatKey::Split) << c.gross << c.code;
    EXPECT_DOUBLE_EQ(amount(aGet, l, 1), c.net) << c.gross << " " << c.dev;
    EXPECT_DOUBLE_EQ(amount(aGet, l, 2), c.vat) << c.gross << " " << c.dev;
    EXPECT_EQ(text(aGet, l, 2, kRowTitle), "101");
    EXPECT_EQ(text(aGet, l, 2, kRowAccount), c.account) << c.code << c.kind;
    EXPECT_EQ(rt::rtrim(aGetAt(aGet, l.rowStart(2) + kRowText).stringOr("")), c.text);
    EXPECT_EQ(rt::utf8Length(aGetAt(aGet, l.rowStart(2) + kRowText).stringOr("")), 35u);
  }
}

TEST_F(CashfillVat, WhereF6Works) {
  const ItemLayout l = layout();
  struct Case {
    int row, off;  // the field F6 is pressed in
    int split;     // the row split, 0: the key goes on
  } cases[] = {{1, kRowAmount, 1}, {2, kRowTitle, 1}, {8, kRowTitle, 7}, {7, kRowAmount, 7},
               {8, kRowAmount, 0}, {1, kRowText, 0}, {1, kRowTitle, 0}};
  for (const Case& c : cases) {
    const Value aGet = form(l);
    for (int r = 1; r <= 8; ++r) row(aGet, l, r, r == 8 ? "   " : "101", "311", r == 8 ? 0 : 127);
    if (c.split) row(aGet, l, c.split + 1, "   ", "", 0);
    const VatKey k = vatItemKey(aGet, l.rowStart(c.row) + c.off, l);
    if (!c.split) {
      EXPECT_EQ(k, VatKey::Ignored) << c.row << "/" << c.off;
      continue;
    }
    EXPECT_EQ(k, VatKey::Split) << c.row << "/" << c.off;
    EXPECT_DOUBLE_EQ(amount(aGet, l, c.split), 100);
    EXPECT_DOUBLE_EQ(amount(aGet, l, c.split + 1), 27);
  }
}

TEST_F(CashfillVat, NothingWrittenOnEscOrAFilledRowBelow) {
  const ItemLayout l = layout();
  Value aGet = form(l);
  row(aGet, l, 1, "101", "311", 1270);
  pick_.reset();
  EXPECT_EQ(vatItemKey(aGet, l.rowStart(1) + kRowAmount, l), VatKey::NoRate);
  EXPECT_DOUBLE_EQ(amount(aGet, l, 1), 1270);
  EXPECT_EQ(text(aGet, l, 2, kRowTitle), "");
  row(aGet, l, 2, "102", "311", 50);
  EXPECT_EQ(vatItemKey(aGet, l.rowStart(1) + kRowAmount, l), VatKey::NotVat);
  EXPECT_EQ(messages_, std::vector<std::string>{"A főkönyvi szám valószínűleg nem ÁFA karton !"});
  EXPECT_DOUBLE_EQ(amount(aGet, l, 1), 1270);
  EXPECT_DOUBLE_EQ(amount(aGet, l, 2), 50);
}

TEST_F(CashfillVat, RecomputeAVatItemBelow) {
  struct Case {
    const char* dev;
    double base, vat;
    std::optional<std::string> pick;  // what the look-up gives when it opens
    int lookups;
    double expect;
    const char* text;
  } cases[] = {
      {"", 2000, 540, std::nullopt, 0, 540, "27% ÁFA, Alap:2000.00"},
      {"", 2000, 500, std::nullopt, 0, 500, "25% ÁFA, Alap:2000.00"},
      {"", 2000, 100, std::nullopt, 0, 100, " 5% ÁFA, Alap:2000.00"},
      // Rounded as the split rounds: fillérs in a currency.
      {"EUR", 78.74, 21, std::nullopt, 0, 21.26, "27% ÁFA, Alap:78.74"},
      {"", 787, 212, std::nullopt, 0, 212, "27% ÁFA, Alap:787.00"},
      // Exactly on a bound, or no base to divide by: the rate is asked for.
      {"", 1000, 260, std::string("27"), 1, 270, "27% ÁFA, Alap:1000.00"},
      {"", 1000, 280, std::string("25"), 1, 250, "25% ÁFA, Alap:1000.00"},
      {"", 0, 50, std::string("27"), 1, 0, "27% ÁFA, Alap:0.00"},
  };
  for (const Case& c : cases) {
    const ItemLayout l = layout();
    const Value aGet = form(l, "B", c.dev);
    row(aGet, l, 1, "101", "311", c.base);
    row(aGet, l, 2, "101", "4661", c.vat);
    pick_ = c.pick;
    lookups_ = 0;
    ASSERT_EQ(vatItemKey(aGet, l.rowStart(2) + kRowTitle, l), VatKey::Recomputed) << c.base << "/" << c.vat;
    EXPECT_EQ(lookups_, c.lookups) << c.base << "/" << c.vat;
    EXPECT_DOUBLE_EQ(amount(aGet, l, 1), c.base);
    EXPECT_DOUBLE_EQ(amount(aGet, l, 2), c.expect) << c.base << "/" << c.vat;
    EXPECT_EQ(text(aGet, l, 2, kRowText), c.text);
    EXPECT_EQ(text(aGet, l, 2, kRowAccount), "4661");
    EXPECT_DOUBLE_EQ(aGetAt(aGet, l.totalElem()).numberOr(-1), c.base + c.expect);
  }
  // Esc in the look-up: nothing changes.
  const ItemLayout l = layout();
  const Value aGet = form(l);
  row(aGet, l, 1, "101", "311", 1000);
  row(aGet, l, 2, "101", "466", 260);
  pick_.reset();
  EXPECT_EQ(vatItemKey(aGet, l.rowStart(1) + kRowAmount, l), VatKey::NoRate);
  EXPECT_DOUBLE_EQ(amount(aGet, l, 2), 260);
}

TEST_F(CashfillVat, JobNumberGoesWithTheVatItem) {
  const ItemLayout l = layout(6);
  for (const char* job : {"M-1", ""}) {
    const Value aGet = form(l);
    row(aGet, l, 1, "101", "311", 1270);
    aGetPut(aGet, l.rowStart(1) + kRowJob, Value(job));
    aGetPut(aGet, l.rowStart(2) + kRowJob, Value("OLD"));
    ASSERT_EQ(vatItemKey(aGet, l.rowStart(1) + kRowAmount, l), VatKey::Split);
    EXPECT_EQ(text(aGet, l, 2, kRowJob), *job ? job : "OLD");
  }
}

TEST_F(CashfillVat, VatAccountsAndText) {
  EXPECT_TRUE(PAFALEHET(rt::padr("4661", 9)));
  EXPECT_TRUE(PAFALEHET("467"));
  EXPECT_TRUE(PAFALEHET("4665"));  // the entry is trimmed
  EXPECT_FALSE(PAFALEHET("46"));
  EXPECT_FALSE(PAFALEHET("311"));
  EXPECT_FALSE(PAFALEHET(""));
  // Read once: a later change of the table is not seen.
  append(rt::publics::get("fado"), {{Value("18"), Value(18), Value("318"), Value("")}});
  EXPECT_FALSE(PAFALEHET("318"));
  EXPECT_EQ(PAFASZOVGEN("27", 1000), "27% ÁFA, Alap:1000.00");
  EXPECT_EQ(PAFASZOVGEN(" 5", 200), " 5% ÁFA, Alap:200.00");
  EXPECT_DOUBLE_EQ(vatPercent(" 5"), 5);
  EXPECT_DOUBLE_EQ(vatPercent("AM"), 0);
}

TEST_F(CashfillVat, TextOfAnItemOnAVatAccount) {
  struct Case {
    const char* text;
    const char* account;
    const char* answer;
    int lastKey;
    double base, vat;
    bool ok;
    int questions;
    const char* after;  // the text afterwards
  } cases[] = {
      {"27% ÁFA, Alap:1000.00", "466", "N", 0, 1000, 270, true, 0, "27% ÁFA, Alap:1000.00"},
      {"Áfa", "466", "I", 0, 1000, 270, true, 1, "Áfa"},
      {"Áfa", "466", "N", 0, 1000, 270, false, 1, "Áfa"},
      {"Áfa", "311", "N", 0, 1000, 270, true, 0, "Áfa"},
      {"Áfa", "466", "N", 3, 1000, 270, true, 0, "Áfa"},
      {"Áfa", "466", "J", 0, 1000, 270, true, 1, "27% ÁFA, Alap:1000.00"},
      {"Áfa", "466", "J", 0, 1000, 260, true, 1, "27% ÁFA, Alap:1000.00"},  // 26 counts as 27 here
      {"Áfa", "466", "J", 0, 1000, 120, true, 1, "12% ÁFA, Alap:1000.00"},
  };
  for (const Case& c : cases) {
    const ItemLayout l = layout();
    const Value aGet = form(l);
    row(aGet, l, 1, "101", "311", c.base);
    row(aGet, l, 2, "101", c.account, c.vat);
    aGetPut(aGet, l.rowStart(2) + kRowText, Value(rt::padr(c.text, 35)));
    answer_ = c.answer;
    lastKey_ = c.lastKey;
    messages_.clear();
    EXPECT_EQ(VANPAFA(aGet, l.rowStart(2) + kRowText, Value()), c.ok) << c.text << c.answer << c.account;
    EXPECT_EQ(static_cast<int>(messages_.size()), c.questions) << c.text << c.answer;
    EXPECT_EQ(text(aGet, l, 2, kRowText), c.after);
  }
  // No rate known from the share and the look-up left: refused.
  const ItemLayout l = layout();
  const Value aGet = form(l);
  row(aGet, l, 1, "101", "311", 1000);
  row(aGet, l, 2, "101", "466", 50);
  aGetPut(aGet, l.rowStart(2) + kRowText, Value(rt::padr("x", 35)));
  answer_ = "J";
  lastKey_ = 0;
  pick_.reset();
  EXPECT_FALSE(VANPAFA(aGet, l.rowStart(2) + kRowText, Value()));
  pick_ = " 5";
  EXPECT_TRUE(VANPAFA(aGet, l.rowStart(2) + kRowText, Value()));
  EXPECT_EQ(text(aGet, l, 2, kRowText), " 5% ÁFA, Alap:1000.00");
}

TEST_F(CashfillVat, F6KeyOfTheForm) {
  const ItemLayout l = windowLayout();
  const Value aGet = form(l);
  rt::publics::set("aGet", aGet);
  row(aGet, l, 1, "101", "311", 1270);
  bool exited = false;
  const Value flag(rt::CodeBlock::fromFunction([&exited](rt::Args a) {
    exited = a.count() >= 1 && a[1].logicalOr(false);
    return Value(exited);
  }));
  // Not a field of an item: the key goes on to the form.
  EXPECT_TRUE(AFAVSZ(Value(kPartner), flag, Value::array()));
  EXPECT_FALSE(exited);
  EXPECT_TRUE(AFAVSZ(Value(l.rowStart(1) + kRowAmount), flag, Value::array()));
  EXPECT_TRUE(exited);
  EXPECT_DOUBLE_EQ(amount(aGet, l, 1), 1000);
  // By name, the exit flag by reference.
  row(aGet, l, 3, "102", "311", 254);
  std::vector<Value> args{Value(l.rowStart(3) + kRowAmount), Value(false), Value::array()};
  EXPECT_TRUE(rt::callFunction("AFAVSZ", rt::Args(std::span<Value>(args))).logicalOr(false));
  EXPECT_TRUE(args[1].logicalOr(false));
  EXPECT_DOUBLE_EQ(amount(aGet, l, 3), 200);
}

// The F6 button and the field the key was pressed in, as the form has them.
class CashfillButton : public rt::Object {
 public:
  std::string className() const override { return "XbpPushButton"; }
  Value callMethod(std::string_view name, rt::Args) override {
    if (name == "isEnabled") return Value(enabled);
    if (name == "disable") enabled = false;
    if (name == "enable") enabled = true;
    return Value();
  }
  bool enabled = true;
};
class CashfillField : public rt::Object {
 public:
  explicit CashfillField(int p) : p_(p) {}
  std::string className() const override { return "TdcXget"; }
  Value getMember(std::string_view name) override {
    return name == "subscript" || name == "Subscript" ? Value::array({Value(p_)}) : Value();
  }
  Value callMethod(std::string_view name, rt::Args) override {
    if (name == "setFocus") ++focused;
    return Value();
  }
  int focused = 0;

 private:
  int p_;
};

TEST_F(CashfillVat, F6ButtonAfterUse) {
  const ItemLayout l = windowLayout();
  struct Case {
    bool enabled;     // the button before the key
    bool keepLit;     // "PBF6NSET.TXT"
    bool esc;         // the look-up left
    bool result, exited, enabledAfter;
    double net;
  } cases[] = {
      {false, false, false, false, false, false, 1270},
      {true, false, false, true, true, false, 1000},
      {true, true, false, true, true, true, 1000},
      {true, false, true, true, true, false, 1270},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(std::filesystem::path(root_) / "PBF6NSET.TXT");
    if (c.keepLit) std::ofstream(std::filesystem::path(root_) / "PBF6NSET.TXT") << "";
    switches_detail::resetCachedSwitches();
    const Value aGet = form(l);
    rt::publics::set("aGet", aGet);
    row(aGet, l, 1, "101", "311", 1270);
    auto button = std::make_shared<CashfillButton>();
    button->enabled = c.enabled;
    auto field = std::make_shared<CashfillField>(l.rowStart(1) + kRowAmount);
    const Value buttons = Value::array({Value(), Value(), Value(), Value(rt::ObjectPtr(button))});
    pick_ = c.esc ? std::nullopt : std::optional<std::string>("27");
    bool exited = false;
    const Value flag(rt::CodeBlock::fromFunction([&exited](rt::Args a) {
      exited = a.count() >= 1 && a[1].logicalOr(false);
      return Value(exited);
    }));
    EXPECT_EQ(AFAVSZ(Value(rt::ObjectPtr(field)), flag, buttons), c.result);
    EXPECT_EQ(exited, c.exited);
    EXPECT_EQ(button->enabled, c.enabledAfter);
    EXPECT_EQ(field->focused, c.exited ? 1 : 0);
    EXPECT_DOUBLE_EQ(amount(aGet, l, 1), c.net);
  }
  std::filesystem::remove(std::filesystem::path(root_) / "PBF6NSET.TXT");
  switches_detail::resetCachedSwitches();
}

// ---- partner and signatories ----

class CashfillPartner : public CashfillVat {
 protected:
  void SetUp() override {
    CashfillVat::SetUp();
    makeTable("PARTNER", "partner", {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 30, 0}, {"PADO", 'C', 15, 0}}, {"PSZAM"},
              {{Value(1), Value("Vevő Kft."), Value("12345678-2-42")}, {Value(2), Value("Üres Bt."), Value()}});
    makeTable("FOKSZ", "foksz", {{"FSZAM", 'C', 9, 0}, {"FNEV", 'C', 20, 0}, {"FX", 'C', 1, 0}, {"FKAT", 'N', 1, 0}},
              {"FSZAM"}, {{Value("311"), Value("Vevők"), Value(), Value(3)}, {Value("911"), Value("Árbevétel"), Value(), Value(1)}});
    makeTable("SZEMELY", "szemely", {{"SZKOD", 'N', 3, 0}, {"SZNEV", 'C', 20, 0}, {"SZJOG", 'C', 4, 0}}, {"SZKOD"},
              {{Value(12), Value("Kiss Anna"), Value("KP")}});
    stands_.push_back(std::make_unique<NamedStandIn>("KODELLEDIT", [this](rt::Args) { return Value(codeOk_); }));
  }
  bool codeOk_ = true;
};

TEST_F(CashfillPartner, PartnerNameFromItsCode) {
  const ItemLayout l = layout();
  const Value aGet = form(l);
  auto name = [&] { return std::string(rt::rtrim(aGetAt(aGet, kPartnerName).stringOr("?"))); };
  aGetPut(aGet, kPartnerName, Value(std::string(30, ' ')));
  EXPECT_TRUE(PPPARTKI(aGet, Value(0), false, true, false));
  EXPECT_EQ(name(), "");
  EXPECT_TRUE(PPPARTKI(aGet, Value(1), false, false, false));  // no field active
  EXPECT_EQ(name(), "");
  EXPECT_TRUE(PPPARTKI(aGet, Value(1), false, true, false));
  EXPECT_EQ(name(), "Vevő Kft.");
  EXPECT_EQ(rt::utf8Length(aGetAt(aGet, kPartnerName).stringOr("")), 30u);
  // A name typed by hand stays while the code is not changed.
  aGetPut(aGet, kPartnerName, Value(rt::padr("Kézzel", 30)));
  EXPECT_TRUE(PPPARTKI(aGet, Value(2), false, true, true));
  EXPECT_TRUE(PPPARTKI(aGet, Value(2), true, true, false));
  EXPECT_EQ(name(), "Kézzel");
  EXPECT_TRUE(PPPARTKI(aGet, Value(2), true, true, true));
  EXPECT_EQ(name(), "Üres Bt.");
}

TEST_F(CashfillPartner, AccountCurrentItemsNeedAPartner) {
  const ItemLayout l = layout();
  struct Case {
    bool posting;
    double partner;
    std::vector<const char*> accounts;  // rows 1.. ("" an empty row)
    bool ok;
  } cases[] = {
      {false, 0, {"911", "311"}, true}, {true, 0, {"911", "311"}, false}, {true, 1, {"911", "311"}, true},
      {true, 0, {"911", "", "", "311"}, true}, {true, 0, {"911"}, true},
  };
  for (const Case& c : cases) {
    rt::publics::set("lFelad", Value(c.posting));
    const Value aGet = form(l);
    int r = 1;
    for (const char* a : c.accounts) row(aGet, l, r++, "101", a, 10);
    messages_.clear();
    EXPECT_EQ(PPPARTELL(aGet, Value::number(c.partner, 0), l), c.ok) << c.posting << " " << c.partner << " " << c.accounts.size();
    EXPECT_EQ(messages_.size(), c.ok ? 0u : 1u);
    if (!c.ok) {
      EXPECT_EQ(messages_[0], "Folyószámla karton esetén a partnerkód megadása kötelező !");
    }
  }
}

TEST_F(CashfillPartner, SignatoryRoles) {
  const ItemLayout l = layout();
  const Value aGet = form(l);
  for (int e = kIssuer; e <= kCashier; ++e) aGetPut(aGet, e, Value(12));
  EXPECT_TRUE(V_SZEMN(aGet, "K", kIssuer));
  EXPECT_FALSE(V_SZEMN(aGet, "E", kChecker));
  EXPECT_FALSE(V_SZEMN(aGet, "U", kAuthoriser));
  EXPECT_TRUE(V_SZEMN(aGet, "P", kCashier));
  aGetPut(aGet, kChecker, Value(0));
  EXPECT_TRUE(V_SZEMN(aGet, "E", kChecker));
  // The code check refuses first (unknown person): no role test then.
  codeOk_ = false;
  EXPECT_FALSE(V_SZEMN(aGet, "K", kIssuer));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CashfillPartner, TaxNumberText) {
  EXPECT_EQ(PADOSZAM(Value(1)), "(Adószám:12345678-2-42  )");
  EXPECT_EQ(PADOSZAM(Value(2)), "");
  EXPECT_EQ(PADOSZAM(Value(9)), "");
  EXPECT_EQ(PADOSZAM(Value(0)), "");
  // A partner table without PADO.
  table::workAreas().closeAll();
  makeTable("PARTNER", "partner", {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 30, 0}, {"PADOSZAM", 'C', 15, 0}}, {"PSZAM"},
            {{Value(1), Value("Vevő Kft."), Value("12345678-2-42")}});
  EXPECT_EQ(PADOSZAM(Value(1)), "");
}

}  // namespace vab::finance::cash::cashfill_vat_test
