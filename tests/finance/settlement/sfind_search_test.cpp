// The open-item searches: which vouchers an invoice is offered and which invoices a voucher is
// offered, their free values, what F4 hands the linking routines and how the open amount falls.
// The browse is a recording stand-in that lists the work table's rows and presses F4 where the
// test says; the voucher-side linking routines are stand-ins that write the link they are given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../cash/cash_test_tables.h"
#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "finance/settlement/open_item_search.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {
namespace {

using rt::Value;
namespace ct = cash::test_tables;

std::string text(const Value& v) { return v.isString() ? v.asString() : std::string(); }

// A registered routine replaced for one test and given back afterwards.
class SfindStandIn {
 public:
  SfindStandIn(const char* name, rt::NativeFn fn) : name_(name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) old_ = *f;
    rt::registerFunction(name, std::move(fn));
  }
  ~SfindStandIn() {
    if (old_) rt::registerFunction(*old_);
    else rt::unregisterFunction(name_);
  }
  SfindStandIn(const SfindStandIn&) = delete;
  SfindStandIn& operator=(const SfindStandIn&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> old_;
};

struct SfindRow {
  std::string kind, number;
  double remainder = 0, value = 0, free = 0;
  std::string currency;
};

std::vector<table::FieldDef> catalogueFields(const char* file) {
  std::vector<table::FieldDef> fields;
  for (const auto& t : db::Catalogue::builtin().tables())
    if (t.file == file)
      for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
  return fields;
}

class SfindSearch : public testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    search_detail::resetForTests();
    const auto bank = catalogueFields("BANKBIZ");
    ASSERT_GE(bank.size(), 25u);
    bankFields_ = bank;
    makeTable("BANKBIZ", "bankbiz", bank, {"BBSORSZAM", "BBKIVONAT", "BBPARNER"});
    makeTable("PTARFEJ", "ptarfej", ct::cashVoucherHeaderFields(), {"PTSZAM", "PTDATUM", "PTPARTNER", "PTPARKOD"});
    makeTable("PTARTET", "ptartet", ct::cashVoucherItemFields(), {"PTTSOR"});
    makeTable("KSZAMBAN", "kszamban", ct::cashSalesLinkFields(), {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("BSZAMBAN", "bszamban",
              {{"BSZAMSZAM", 'N', 10, 0}, {"BBIZBANK", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'N', 10, 0}},
              {"BSZAMSZAM", "BBIZBANK", "BPENZTSZ"});
    const auto sales = catalogueFields("SZLAFEJ");
    ASSERT_GE(sales.size(), 20u);
    makeTable("SZLAFEJ", "szlafej", sales, {"SZAMLSZAM", "SZALLDAT", "VEVOKOD", "SZAMLDAT", "LKESZ", "FIZETOKOD"});
    // The sales header's index 6 is the payer's, as the dictionary names it.
    Value desc = rt::publics::get("szlafej");
    desc.asArray()->items[8].asArray()->items[0] = Value("SZLAFVE");
    rt::publics::set("nSzDevPos", Value(19));
    rt::publics::set("R_Nyelv", Value(1));
    say_ = std::make_unique<SfindStandIn>("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(text(a[3]));
      return Value("I");
    });
    noData_ = std::make_unique<SfindStandIn>("MMG", [this](rt::Args a) {
      if (a[1].numberOr(-1) == 0) messages_.push_back("no data");
      return Value("");
    });
    // A bank document's value in forints (its BBOSSZEG) or in its currency (BBDEVERTEK), and its
    // value date: the bank side's rules, here as plain as the tests need them.
    bankValue_ = std::make_unique<SfindStandIn>("BBDEVOSSZD", [](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      const bool currency = !rt::isEmpty(a[1]);
      return Value::number(w->fieldGet(w->fieldPos(currency ? "BBDEVERTEK" : "BBOSSZEG")).numberOr(0), 2);
    });
    bankDate_ = std::make_unique<SfindStandIn>("BANKBIZDAT", [](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      return w->fieldGet(w->fieldPos("BBDATUM"));
    });
    browse_ = std::make_unique<SfindStandIn>("KODBROWSE", [this](rt::Args a) {
      recordBrowse(a[3], a[4]);
      return Value();
    });
    links_ = std::make_unique<SfindStandIn>("PB_PONT2", [this](rt::Args a) { return link("P", a); });
    bankLinks_ = std::make_unique<SfindStandIn>("BB_PONT2", [this](rt::Args a) { return link("B", a); });
    // An invoice's open and paid amounts: its total (field 12) less its links, as texts.
    fizet_ = std::make_unique<SfindStandIn>("FIZET", [this](rt::Args) { return Value(rt::str(openOfCurrent(), 13, 2)); });
    telj_ = std::make_unique<SfindStandIn>("TELJ", [this](rt::Args) { return Value(rt::str(paidOfCurrent(), 13, 2)); });
    total_ = std::make_unique<SfindStandIn>("SZLA_OSSZ", [](rt::Args) {
      return Value::number(table::workAreas().currentArea()->fieldGet(12).numberOr(0), 2);
    });
  }
  void TearDown() override {
    say_.reset();
    noData_.reset();
    bankValue_.reset();
    bankDate_.reset();
    browse_.reset();
    links_.reset();
    bankLinks_.reset();
    fizet_.reset();
    telj_.reset();
    total_.reset();
    rt::publics::release("bszlafej");
    table::workAreas().closeAll();
    search_detail::resetForTests();
    HelpersTest::TearDown();
  }

  // The rows and title the search shows; then F4 on each row of `presses` in turn.
  void recordBrowse(const Value& title, const Value& columns) {
    title_ = title.isArray() ? text(title.asArray()->at(1)) : text(title);
    rows_.clear();
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_NE(w, nullptr);
    const Value freeBlock = columns.asArray()->at(4).asArray()->at(2);
    auto readRows = [&] {
      std::vector<SfindRow> out;
      for (w->goTop(); !w->eof(); w->skip(1)) {
        SfindRow r;
        r.kind = std::string(rt::rtrim(text(w->fieldGet(1))));
        r.number = std::string(rt::alltrim(text(w->fieldGet(2))));
        r.remainder = w->fieldGet(3).numberOr(0);
        r.value = w->fieldGet(5).numberOr(0);
        r.currency = std::string(rt::rtrim(text(w->fieldGet(6))));
        const uint32_t rec = w->recNo();
        r.free = rt::evalBlock(freeBlock).numberOr(-1);
        table::workAreas().select(w->number());
        w->goTo(rec);
        out.push_back(r);
      }
      return out;
    };
    rows_ = readRows();
    for (int row : presses_) {
      w->goTo(static_cast<uint32_t>(row));
      const Value f4 = SETKEY_R(-3);
      ASSERT_TRUE(f4.isBlock());
      rt::evalBlock(f4);
    }
    after_ = readRows();
  }

  // The linking stand-in: writes the link of amounts[1] for the voucher and leaves 0 in it.
  Value link(const char* kind, rt::Args a) {
    calls_.push_back({kind, a[1], a[2].asArray()->at(1).numberOr(0), a[3].asArray()->at(1), a[5], a[6]});
    const bool sales = text(a[6]) == "K";
    const Value links = rt::publics::get(sales ? "kszamban" : "bszamban");
    CurrentAreaBack back;
    EXPECT_TRUE(DBSELECT(links, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.append();
    w.fieldPut(1, a[3].asArray()->at(1));
    if (std::string(kind) == "B") w.fieldPut(2, a[1]);
    else w.fieldPut(4, a[1]);
    w.fieldPut(3, Value::number(a[2].asArray()->at(1).numberOr(0), 2));
    w.commit();
    w.unlockAll();
    a[2].asArray()->items[0] = Value::number(0, 2);
    return Value();
  }

  // The total of the invoice on the current sales or supplier header less its links.
  double linksOfCurrent() {
    table::WorkArea* h = table::workAreas().currentArea();
    const bool sales = h->alias() == "SZLAFEJ";
    const Value number = h->fieldGet(sales ? 1 : 1);
    table::WorkArea* l = linkArea(sales);
    double sum = 0;
    for (uint32_t r = 1; r <= l->lastRec(); ++r) {
      l->goTo(r);
      if (rt::valuesEqual(l->fieldGet(1), number, true)) sum += l->fieldGet(3).numberOr(0);
    }
    table::workAreas().select(h->number());
    return sum;
  }
  double openOfCurrent() {
    table::WorkArea* h = table::workAreas().currentArea();
    const double total = h->fieldGet(12).numberOr(0);
    return total - linksOfCurrent();
  }
  double paidOfCurrent() { return linksOfCurrent(); }
  table::WorkArea* linkArea(bool sales) {
    const Value desc = rt::publics::get(sales ? "kszamban" : "bszamban");
    const int n = table::workAreas().areaOf(TableDesc(desc).alias());
    if (n > 0) return table::workAreas().area(n);
    Value area;
    const int was = table::workAreas().current();
    DBSELECT(desc, Value(false), Value(1), Value(), &area);
    table::workAreas().select(was);
    return table::workAreas().area(static_cast<int>(area.numberOr(0)));
  }

  // A BANKBIZ row by field name.
  void bankDoc(const std::map<std::string, Value>& fields) { rowByName("bankbiz", bankFields_, fields); }
  void rowByName(const char* var, const std::vector<table::FieldDef>& defs, const std::map<std::string, Value>& fields) {
    std::vector<Value> row(defs.size());
    for (const auto& [name, v] : fields) {
      bool found = false;
      for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name == name) row[i] = v, found = true;
      ASSERT_TRUE(found) << name;
    }
    append(rt::publics::get(var), {row});
  }
  void salesInvoice(const std::string& number, int payer, double total, const std::string& field7 = "",
                    const std::string& remark = "", int customer = 0) {
    const auto defs = catalogueFields("SZLAFEJ");
    rowByName("szlafej", defs,
              {{"SZAMLSZAM", Value(number)}, {"FIZHAT", date(2024, 3, 10)}, {"VEVOKOD", Value(customer ? customer : payer)},
               {"FIZETOKOD", Value(payer)}, {"VRENDSZAM", Value(field7)}, {"SZOSSZEG", Value::number(total, 2)},
               {"SZMEGJ", Value(remark)}});
  }
  void salesLink(const std::string& invoice, int bank, double value, int cash = 0) {
    append(rt::publics::get("kszamban"), {{Value(invoice), Value(bank), Value::number(value, 2), Value(cash)}});
  }
  void cashVoucher(int number, const char* kind, int partner, double amount, const char* currency = "", double rate = 0) {
    append(rt::publics::get("ptarfej"), {{Value(number), Value(kind), date(2024, 3, 1), Value(partner), Value("Partner"),
                                          Value::number(amount, 2), {}, {}, {}, {}, {}, {}, {}, {}, Value(1), {}, Value(currency),
                                          Value::number(rate, 5)}});
  }
  void cashItem(int number, int item, const char* textValue, double amount) {
    append(rt::publics::get("ptartet"), {{Value(number), Value(item), Value("100"), Value("381"), Value(textValue),
                                          Value::number(amount, 2), {}}});
  }
  // The current record of a table by descriptor, on its record `rec`.
  table::WorkArea& on(const char* var, uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTo(rec);
    return w;
  }
  void marker(const char* name, const std::string& content) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << content;
  }

  struct Call {
    std::string kind;
    Value voucher;
    double amount;
    Value invoice, direction, invoiceKind;
  };
  std::vector<table::FieldDef> bankFields_;
  std::vector<std::string> messages_;
  std::string title_;
  std::vector<SfindRow> rows_, after_;
  std::vector<int> presses_;
  std::vector<Call> calls_;
  std::unique_ptr<SfindStandIn> say_, noData_, bankValue_, bankDate_, browse_, links_, bankLinks_, fizet_, telj_, total_;
};

// ---- the linkable value of a cash voucher ----------------------------------------------------

TEST_F(SfindSearch, CashVoucherValueTakesRatesDecimalsAndRoundingItems) {
  cashVoucher(1, "B", 7, 1000);
  cashItem(1, 1, "Áru", 1002);
  cashItem(1, 2, "Kerekítés", -2);
  cashVoucher(2, "B", 7, 100, "EUR", 389.4567);
  struct Case {
    const char* file;  // PTDKEREK.TXT, nullptr: none
    double forintVoucher, currencyVoucher;
  };
  for (const Case& c : {Case{nullptr, 1002, 38945.67}, Case{"0", 1002, 38946}, Case{"abc", 1002, 38945.67},
                        Case{"\x01\x02\xff", 1002, 38945.67}, Case{"9", 1002, 38945.67}}) {
    std::filesystem::remove(root_ + "/PTDKEREK.TXT");
    if (c.file) marker("PTDKEREK.TXT", c.file);
    search_detail::resetForTests();
    SCOPED_TRACE(c.file ? c.file : "none");
    on("ptarfej", 1);
    EXPECT_DOUBLE_EQ(PTBIZERT(Value()), c.forintVoucher);
    EXPECT_DOUBLE_EQ(PTBIZERT(Value("HUF")), 1000) << "in its own terms no rounding item comes off";
    on("ptarfej", 2);
    EXPECT_DOUBLE_EQ(PTBIZERT(Value()), c.currencyVoucher);
    EXPECT_DOUBLE_EQ(PTBIZERT(Value("EUR")), 100);
  }
  EXPECT_DOUBLE_EQ(PTKEREKITT(Value(1)), -2);
  EXPECT_DOUBLE_EQ(PTKEREKITT(Value(2)), 0);
}

// ---- vouchers that can pay an invoice ---------------------------------------------------------

TEST_F(SfindSearch, BankDocumentListedOnlyWithMoreThanOneFillerFree) {
  struct Case {
    double second;
    bool listed;
    double remainder;
  };
  int serial = 10;
  for (const Case& c : {Case{40000, false, 0}, Case{39999.99, false, 0}, Case{39999.98, true, 0.02}}) {
    ++serial;
    SCOPED_TRACE(c.second);
    bankDoc({{"BBSORSZAM", Value(serial)}, {"BBTIPUS", Value("+AT ")}, {"BBPARNER", Value(serial)},
             {"BBOSSZEG", Value::number(100000, 2)}, {"BBDATUM", date(2024, 3, 1)}});
    salesLink("A" + std::to_string(serial), serial, 60000);
    salesLink("B" + std::to_string(serial), serial, c.second);
    salesInvoice("C" + std::to_string(serial), serial, 5000);
    on("szlafej", static_cast<uint32_t>(serial - 10));
    messages_.clear();
    rows_.clear();
    TBIZKERES(Value("K"), Value("C" + std::to_string(serial)), Value(serial), Value(""));
    if (!c.listed) {
      EXPECT_TRUE(rows_.empty());
      EXPECT_EQ(messages_, std::vector<std::string>{"no data"});
    } else {
      ASSERT_EQ(rows_.size(), 1u);
      EXPECT_EQ(rows_[0].kind, "Bankbizonylat");
      EXPECT_EQ(rows_[0].number, std::to_string(serial));
      EXPECT_DOUBLE_EQ(rows_[0].remainder, c.remainder);
      EXPECT_DOUBLE_EQ(rows_[0].free, c.remainder);
      EXPECT_EQ(title_, "C" + std::to_string(serial) + " értékesítési számlához rendelhető bizonylatok");
    }
  }
}

TEST_F(SfindSearch, InvoiceDirectionChoosesTheVouchers) {
  bankDoc({{"BBSORSZAM", Value(1)}, {"BBTIPUS", Value("+AT ")}, {"BBPARNER", Value(7)}, {"BBOSSZEG", Value::number(500, 2)}});
  bankDoc({{"BBSORSZAM", Value(2)}, {"BBTIPUS", Value("-AT ")}, {"BBPARNER", Value(7)}, {"BBOSSZEG", Value::number(600, 2)}});
  bankDoc({{"BBSORSZAM", Value(3)}, {"BBTIPUS", Value("+AT ")}, {"BBPARNER", Value(8)}, {"BBOSSZEG", Value::number(700, 2)}});
  cashVoucher(101, "B", 7, 1000);
  cashItem(101, 1, "Kerekítés", -2);
  cashVoucher(102, "K", 7, 300);
  salesInvoice("S1", 7, 5000);
  salesInvoice("S2", 7, 5000, "Jóváírás S1");
  struct Case {
    uint32_t rec;
    std::vector<std::string> numbers;
    std::vector<double> values;
  };
  for (const Case& c : {Case{1, {"1", "101"}, {500, 1002}}, Case{2, {"2", "102"}, {600, 300}}}) {
    SCOPED_TRACE(c.rec);
    table::WorkArea& inv = on("szlafej", c.rec);
    TBIZKERES(Value("K"), inv.fieldGet(1), Value(7), Value(""));
    ASSERT_EQ(rows_.size(), c.numbers.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
      EXPECT_EQ(rows_[i].number, c.numbers[i]);
      EXPECT_DOUBLE_EQ(rows_[i].value, c.values[i]);
      EXPECT_DOUBLE_EQ(rows_[i].remainder, c.values[i]) << "no links yet";
    }
  }
  EXPECT_EQ(rows_[1].kind, "Pénztárbiz.");
}

TEST_F(SfindSearch, FourLinksTheSmallerAndTheOpenAmountFalls) {
  bankDoc({{"BBSORSZAM", Value(15)}, {"BBTIPUS", Value("+AT ")}, {"BBPARNER", Value(7)}, {"BBOSSZEG", Value::number(500, 2)}});
  cashVoucher(15, "B", 7, 400);
  // The cash voucher 15 has a link of its own; the bank document 15 is untouched by it.
  salesLink("OTHER", 0, 100, 15);
  salesInvoice("S1", 7, 300);
  on("szlafej", 1);
  presses_ = {1, 2};
  TBIZKERES(Value("K"), Value("S1"), Value(7), Value(""));
  ASSERT_EQ(rows_.size(), 2u);
  EXPECT_DOUBLE_EQ(rows_[0].free, 500);
  EXPECT_DOUBLE_EQ(rows_[1].free, 300);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].kind, "B");
  EXPECT_DOUBLE_EQ(calls_[0].amount, 300) << "the invoice's open amount, less than the free 500";
  EXPECT_EQ(text(calls_[0].invoice), "S1");
  EXPECT_EQ(text(calls_[0].direction), "+");
  EXPECT_EQ(messages_, std::vector<std::string>{"A számla már teljesített !"});
  ASSERT_EQ(after_.size(), 2u);
  EXPECT_DOUBLE_EQ(after_[0].free, 200);
  EXPECT_DOUBLE_EQ(after_[0].remainder, 500) << "the remainder column is the list's snapshot";
  EXPECT_DOUBLE_EQ(after_[1].free, 300);
}

TEST_F(SfindSearch, SettledInvoiceRefusedAndWorkTableGone) {
  salesInvoice("S1", 7, 300);
  {
    table::WorkArea& w = on("szlafej", 1);
    ASSERT_TRUE(w.dbrlock(1));
    w.fieldPut(13, Value(6));
    w.commit();
    w.unlockAll();
  }
  on("szlafej", 1);
  KSTBIZKERES();
  EXPECT_EQ(messages_, std::vector<std::string>{"A számla már teljesített !"});
  EXPECT_TRUE(rows_.empty());
  // An open invoice with nothing to offer: the no-data message, and no WD table is left.
  on("szlafej", 1);
  {
    table::WorkArea& w = *table::workAreas().currentArea();
    ASSERT_TRUE(w.dbrlock(1));
    w.fieldPut(13, Value(2));
    w.commit();
    w.unlockAll();
  }
  messages_.clear();
  const bool deleted = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;
  KSTBIZKERES();
  EXPECT_EQ(messages_, std::vector<std::string>{"no data"});
  EXPECT_FALSE(rt::currentTask().settings.deleted) << "the deleted-record setting comes back";
  rt::currentTask().settings.deleted = deleted;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
    EXPECT_NE(e.path().filename().string().rfind("WD", 0), 0u) << e.path();
}

// ---- invoices that a voucher can settle --------------------------------------------------------

TEST_F(SfindSearch, VoucherDirectionChoosesTheInvoices) {
  const std::vector<table::FieldDef> supplier = catalogueFields("BSZLAFEJ");
  ASSERT_GE(supplier.size(), 22u);
  makeTable("BSZLAFEJ", "bszlafej", supplier, {"BSZLASZAM", "BSZALLDAT", "BSZALLKOD"});
  salesInvoice("S1", 7, 1000);
  salesInvoice("S2", 7, 1000, "Jóváírás S1");
  // Paid already: not offered.
  salesInvoice("S3", 7, 1000);
  salesLink("S3", 0, 1000, 55);
  auto supplierInvoice = [&](int number, const char* own) {
    std::vector<Value> row(supplier.size());
    row[0] = Value(number);
    row[1] = Value(own);
    row[6] = Value(7);
    row[11] = Value::number(800, 2);
    append(rt::publics::get("bszlafej"), {row});
  };
  supplierInvoice(501, "X-1");
  supplierInvoice(502, "J:X-1");
  bankDoc({{"BBSORSZAM", Value(1)}, {"BBTIPUS", Value("+AT ")}, {"BBPARNER", Value(7)}, {"BBOSSZEG", Value::number(500, 2)}});
  bankDoc({{"BBSORSZAM", Value(2)}, {"BBTIPUS", Value("-AT ")}, {"BBPARNER", Value(7)}, {"BBOSSZEG", Value::number(500, 2)}});
  cashVoucher(11, "B", 7, 500);
  cashVoucher(12, "K", 7, 500);
  struct Case {
    const char* var;
    const char* kind;
    uint32_t rec;
    std::vector<std::string> numbers;
    std::string title;
  };
  for (const Case& c : {Case{"bankbiz", "B", 1, {"S1", "502"}, "1 bankbizonylathoz rendelhető számlák"},
                        Case{"bankbiz", "B", 2, {"S2", "501"}, "2 bankbizonylathoz rendelhető számlák"},
                        Case{"ptarfej", "P", 1, {"S1", "502"}, "11 pénztárbizonylathoz rendelhető számlák"},
                        Case{"ptarfej", "P", 2, {"S2", "501"}, "12 pénztárbizonylathoz rendelhető számlák"}}) {
    SCOPED_TRACE(c.title);
    on(c.var, c.rec);
    rows_.clear();
    TSZLAKERES(Value(c.kind));
    std::vector<std::string> numbers;
    for (const auto& r : rows_) numbers.push_back(r.number);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(title_, c.title);
  }
  EXPECT_EQ(rows_[0].kind, "Érték.jóváír.");
  EXPECT_EQ(rows_[1].kind, "Száll.számla");
  // Without the supplier table only sales invoices are offered.
  rt::publics::release("bszlafej");
  on("bankbiz", 1);
  TSZLAKERES(Value("B"));
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_EQ(rows_[0].number, "S1");
}

TEST_F(SfindSearch, VoucherRemainderAndPartnerChecks) {
  salesInvoice("S1", 7, 1000);
  cashVoucher(1, "B", 7, 100);
  salesLink("OLD", 0, 100, 1);
  cashVoucher(2, "B", 7, 100);
  salesLink("OLD", 0, 99.99, 2);
  cashVoucher(3, "B", 0, 100);
  struct Case {
    uint32_t rec;
    std::string message;
    bool listed;
  };
  for (const Case& c : {Case{1, "A bizonylat teljes összegben felhasznált,|már nem rendelhető össze számlával !", false},
                        Case{2, "", true},
                        Case{3, "A bizonylaton nincs partner azonosító,|nem rendelhető össze számlával !", false}}) {
    SCOPED_TRACE(c.rec);
    messages_.clear();
    rows_.clear();
    on("ptarfej", c.rec);
    TSZLAKERES(Value("P"));
    EXPECT_EQ(messages_, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(!rows_.empty(), c.listed);
  }
}

TEST_F(SfindSearch, LongNumbersShowTheReferenceButLinkTheNumber) {
  marker("SZLASELM.TXT", "");
  salesInvoice("2024/00012", 7, 800, "ABC");
  salesInvoice("2024/00013", 7, 100, "Jóváírás 2024/00012", "visszáru");
  // The payer is 7, the customer 5: the walk by payer meets it.
  salesInvoice("2024/00014", 7, 50, "DEF", "", 5);
  bankDoc({{"BBSORSZAM", Value(1)}, {"BBTIPUS", Value("+AT ")}, {"BBPARNER", Value(7)}, {"BBOSSZEG", Value::number(500, 2)}});
  on("bankbiz", 1);
  presses_ = {1, 2};
  TSZLAKERES(Value("B"));
  ASSERT_EQ(rows_.size(), 2u);
  EXPECT_EQ(rows_[0].number, "2024/00012 / ABC");
  EXPECT_EQ(rows_[1].number, "2024/00014 / DEF");
  EXPECT_DOUBLE_EQ(rows_[0].free, 800);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_DOUBLE_EQ(calls_[0].amount, 500) << "the voucher's remainder, less than the free 800";
  EXPECT_EQ(text(calls_[0].invoice), "2024/00012");
  EXPECT_EQ(messages_, std::vector<std::string>{"A számla már teljesített !"});
  EXPECT_DOUBLE_EQ(after_[0].free, 300);
  // A bank document paying out lists the credit note with its remark.
  bankDoc({{"BBSORSZAM", Value(2)}, {"BBTIPUS", Value("-AT ")}, {"BBPARNER", Value(7)}, {"BBOSSZEG", Value::number(500, 2)}});
  presses_.clear();
  on("bankbiz", 2);
  TSZLAKERES(Value("B"));
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_EQ(rows_[0].number, "2024/00013 / visszáru");
  EXPECT_DOUBLE_EQ(rows_[0].value, 100);
}

TEST_F(SfindSearch, CurrencyVoucherForAForintInvoiceConvertsItsRemainder) {
  salesInvoice("S1", 7, 100000);
  cashVoucher(1, "B", 7, 100, "EUR", 400);
  cashVoucher(2, "B", 7, 100, "EUR", 0);
  on("ptarfej", 1);
  presses_ = {1};
  TSZLAKERES(Value("P"));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_DOUBLE_EQ(calls_[0].amount, 40000) << "100 EUR at 400 against the forint invoice";
  calls_.clear();
  messages_.clear();
  on("ptarfej", 2);
  TSZLAKERES(Value("P"));
  EXPECT_TRUE(calls_.empty()) << "no rate: nothing linked";
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("árfolyama"), std::string::npos) << messages_[0];
}

}  // namespace
}  // namespace vab::finance::settle
