// The vouchers of a closing period: by dates or by voucher numbers, for all desks or one; the
// one-line text of a voucher's items and the names of its signatories.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/period_vouchers.h"
#include "finance/tables/descriptors.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/numbers.h"
#include "platform/rt/dates.h"
#include "print/lists/work_tables.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/named_stand_in.h"

#include "closing_fixture.h"

namespace vab::finance::closing::cbal_period_vouchers_test {

using rt::Value;
using vab::testing::NamedStandIn;

struct CbalDlstVoucher {
  Value number;
  const char* kind;
  Value date;
  double amount;
  int desk;
  int authoriser = 0;
  bool deleted = false;
};

// What the browse was handed and which vouchers it shows.
struct CbalDlstSeen {
  int calls = 0;
  std::string title, help;
  std::vector<std::string> shown;  // voucher numbers, trimmed
  std::vector<std::string> heads;
  std::vector<std::string> firstRow;  // columns 3..8 of the first shown voucher
  Value enter;
  bool f2Cleared = false;
  bool workTableThere = false;
};

class CbalPeriodVouchers : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    hotkeys_detail::reset();
    cash::switches_detail::resetRowCount();
    rt::publics::set("cBevetel", Value("Bevétel"));
    rt::publics::set("cKiadas", Value("Kiadás"));
    stands_.push_back(std::make_unique<NamedStandIn>("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("");
    }));
    stands_.push_back(std::make_unique<NamedStandIn>("MOZIZ", [](rt::Args) { return Value(false); }));
    stands_.push_back(std::make_unique<NamedStandIn>("KODBROWSE", [this](rt::Args a) { return browse(a); }));
    makeTable("SZEMELY", "szemely", {{"SZKOD", 'N', 3, 0}, {"SZNEV", 'C', 30, 0}, {"SZJOG", 'N', 1, 0}}, {"SZKOD"},
              {{Value(3), Value("Kiss Anna")}, {Value(7), Value("Nagy Béla")}});
  }
  void TearDown() override {
    stands_.clear();
    hotkeys_detail::reset();
    cash::switches_detail::resetRowCount();
    HelpersTest::TearDown();
  }

  void vouchers(const std::vector<CbalDlstVoucher>& rows, char numberType = 'N') {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(root_))
      if (e.path().filename().string().rfind("PTARFEJ", 0) == 0) std::filesystem::remove(e.path());
    const std::vector<table::FieldDef> f = closing_fixture::closingDeskHeaderFields(numberType);
    table::createTable(root_ + "/PTARFEJ.DBF", f);
    std::vector<Value> titles;
    for (const char* t : {"Bizonylatszám", "Kiadás/Bevétel", "Bizonylat dátuma", "Partner", "Partner", "Összeg", "Mellékletek",
                          "Kiállító", "Ellenőr", "Utalványozó", "Pénztáros", "Teljesítés", "Rögz", "R.kód", "Pénztár kód"})
      titles.emplace_back(t);
    const Value d = makeDescriptor({"PTARFEJ", "Pénztárbizonylat", false, {}}, Value::array(titles), Value(),
                                   {vab::testing::ix("PTF_SZ", "PTSZAM"), vab::testing::ix("PTF_DAT", "PTDATUM")});
    rt::publics::set("ptarfej", d);
    std::vector<std::vector<Value>> recs;
    for (const auto& v : rows) {
      std::vector<Value> r(15);
      r[0] = v.number;
      r[1] = Value(v.kind);
      r[2] = v.date;
      r[4] = Value("Partner " + rt::str(v.number.isNumeric() ? v.number.numberOr(0) : 0, 1, 0));
      r[5] = Value::number(v.amount, 2);
      r[6] = Value(2);
      r[9] = Value(v.authoriser);
      r[14] = Value(v.desk);
      recs.push_back(r);
    }
    append(d, recs);
    std::vector<bool> gone;
    for (const auto& v : rows) gone.push_back(v.deleted);
    closing_fixture::closingDeleteRows(d, gone);
  }
  // Items {voucher number, item number, text}.
  void items(const std::vector<std::tuple<Value, int, std::string>>& rows, char numberType = 'N') {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(root_))
      if (e.path().filename().string().rfind("PTARTET", 0) == 0) std::filesystem::remove(e.path());
    table::createTable(root_ + "/PTARTET.DBF", {{"PTTSOR", numberType, 7, 0}, {"PTTTETEL", 'N', 2, 0}, {"PTTKPJOG", 'C', 3, 0},
                                                {"PTTFOKSZ", 'C', 9, 0}, {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2},
                                                {"PTTMFOK", 'C', 9, 0}});
    const std::string key = numberType == 'C' ? "PTTSOR+Str(PTTTETEL,2)" : "Str(PTTSOR*100+PTTTETEL,12)";
    const Value d = makeDescriptor({"PTARTET", "Tételek", false, {}}, {}, {},
                                   {vab::testing::ix("PTT_S", "PTTSOR"), vab::testing::ix("PTT_SZ", key.c_str())});
    rt::publics::set("ptartet", d);
    std::vector<std::vector<Value>> recs;
    for (const auto& [n, i, t] : rows) recs.push_back({n, Value(i), Value(), Value(), Value(t), Value::number(1, 2)});
    append(d, recs);
  }

  // The browse: the vouchers it would show, from the record it was opened on (all desks: within
  // the two scope blocks; one desk: the work table's records).
  Value browse(rt::Args a) {
    ++seen_.calls;
    seen_.title = a[3].asArray()->at(1).stringOr("");
    seen_.help = a[3].asArray()->at(2).stringOr("");
    seen_.enter = a[12];
    seen_.f2Cleared = SETKEY_R(-1).isNil();
    const Value cols = a[4];
    seen_.heads.clear();
    for (const Value& c : cols.asArray()->items) seen_.heads.push_back(c.isArray() ? c.asArray()->at(1).stringOr("") : "#");
    table::WorkArea* w = table::workAreas().currentArea();
    auto cell = [&](const Value& c) -> std::string {
      if (!c.isArray()) return "#";
      const Value v = rt::evalBlock(c.asArray()->at(2));
      return v.isString() ? v.asString() : rt::fixedText(v.numberOr(0), 2);
    };
    auto take = [&] {
      seen_.shown.emplace_back(rt::alltrim(w->fieldGet(1).isNumeric() ? rt::str(w->fieldGet(1).numberOr(0), 7, 0) : w->fieldGet(1).stringOr("")));
      if (seen_.firstRow.empty())
        for (size_t i = 3; i <= cols.asArray()->size(); ++i) seen_.firstRow.push_back(cell(cols.asArray()->at(i)));
    };
    const Value work = a[13];
    if (work.isNumeric()) {
      table::WorkArea* wt = table::workAreas().area(static_cast<int>(work.numberOr(0)));
      seen_.workTableThere = wt != nullptr;
      for (wt->goTop(); !wt->eof(); wt->skip(1)) {
        w->goTo(static_cast<uint32_t>(wt->fieldGet(1).numberOr(0)));
        take();
      }
      return Value::array();
    }
    // Opened on the range's first record: the top block holds on the record before it.
    const Value top = a[10], bottom = a[11];
    EXPECT_FALSE(rt::evalBlock(top).logicalOr(true));
    const uint32_t first = w->recNo();
    w->skip(-1);
    EXPECT_TRUE(rt::evalBlock(top).logicalOr(false));
    w->goTo(first);
    for (; !rt::evalBlock(bottom).logicalOr(true); w->skip(1)) take();
    return Value::array();
  }
  void run(const Value& from, const Value& to, const Value& desk = {}) {
    seen_ = {};
    messages_.clear();
    PTAR_DLST(from, to, desk);
  }
  static bool workFilesLeft() {
    const std::string dir = RDRIVE().empty() ? "." : RDRIVE();
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind("WD", 0) == 0) return true;
    return false;
  }

  std::vector<std::unique_ptr<NamedStandIn>> stands_;
  std::vector<std::string> messages_;
  CbalDlstSeen seen_;
};

TEST_F(CbalPeriodVouchers, DateRangeForAllDesksOrOne) {
  vouchers({{Value(1), "B", date(2024, 5, 2), 100, 1, 3},
            {Value(2), "K", date(2024, 5, 6), 40, 2, 7},
            {Value(3), "B", date(2024, 5, 6), 10, 1},
            {Value(4), "K", date(2024, 5, 9), 5, 1, 0, true},
            {Value(5), "B", date(2024, 5, 20), 1, 1}});
  items({{Value(2), 1, "Posta"}});
  struct Case {
    const char* what;
    Value from, to, desk;
    std::vector<std::string> shown;
  } cases[] = {
      {"a day without vouchers starts at the next voucher day", date(2024, 5, 3), date(2024, 5, 31), Value(),
       {"2", "3", "5"}},
      {"the whole month", date(2024, 5, 1), date(2024, 5, 9), Value(), {"1", "2", "3"}},
      {"one desk", date(2024, 5, 1), date(2024, 5, 31), Value(1), {"1", "3", "5"}},
      {"the other desk", date(2024, 5, 1), date(2024, 5, 31), Value(2), {"2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(c.from, c.to, c.desk);
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(seen_.calls, 1);
    EXPECT_EQ(seen_.shown, c.shown);
    EXPECT_EQ(seen_.workTableThere, !c.desk.isNil());
    EXPECT_FALSE(workFilesLeft());
  }
  // The title: the list's name, the line break and the two dates.
  run(date(2024, 5, 3), date(2024, 5, 31));
  EXPECT_EQ(seen_.title, "Pénztárbizonylatok listája" + rt::chr(255) + rt::dtoc(rt::Date::fromYmd(2024, 5, 3)) + "-" +
                             rt::dtoc(rt::Date::fromYmd(2024, 5, 31)));
  EXPECT_EQ(TableDesc(rt::publics::get("ptarfej")).title(), "Pénztárbizonylat");
  EXPECT_NE(seen_.help.find("Áttekintés:Enter"), std::string::npos);
  // The columns: text, receipt, expense, appendices, partner, the authoriser's name.
  EXPECT_EQ(seen_.heads, (std::vector<std::string>{"#", "#", rt::padc("Szöveg", 33), "Bevétel", "Kiadás", "#", "#", "Utalványozó"}));
  ASSERT_EQ(seen_.firstRow.size(), 6u);
  EXPECT_EQ(seen_.firstRow[0], rt::padr("Posta", 33));
  EXPECT_EQ(seen_.firstRow[1], "0.00");
  EXPECT_EQ(seen_.firstRow[2], "40.00");
  EXPECT_EQ(rt::alltrim(seen_.firstRow[5]), "Nagy Béla");

  // Nothing in the range, or nothing of the desk: the message, no list, no work table.
  struct Empty {
    Value from, to, desk;
  } empties[] = {{date(2024, 5, 21), date(2024, 6, 30), Value()}, {date(2024, 5, 3), date(2024, 5, 5), Value()},
                 {date(2024, 5, 7), date(2024, 5, 31), Value(2)}, {date(2024, 5, 1), date(2024, 5, 31), Value(9)}};
  for (const auto& e : empties) {
    run(e.from, e.to, e.desk);
    EXPECT_EQ(seen_.calls, 0);
    EXPECT_EQ(messages_, std::vector<std::string>{"Nincs bizonylat|Az adott időszakban nem készült pénztárbizonylat !"});
    EXPECT_FALSE(workFilesLeft());
  }
}

TEST_F(CbalPeriodVouchers, NumberRangeStartsAtTheFirstNumberFromTheStart) {
  for (char type : {'N', 'C'}) {
    SCOPED_TRACE(type);
    auto n = [type](int v) { return type == 'N' ? Value(v) : Value(rt::str(v, 7, 0)); };
    vouchers({{n(2400010), "B", date(2024, 5, 1), 1, 1},
              {n(2400011), "B", date(2024, 5, 1), 1, 2},
              {n(2400013), "K", date(2024, 4, 1), 1, 1},
              {n(2400014), "B", date(2024, 5, 3), 1, 2},
              {n(2400015), "B", date(2024, 5, 3), 1, 1}},
             type);
    items({}, type);
    run(Value(2400011), Value(2400014));
    EXPECT_EQ(seen_.shown, (std::vector<std::string>{"2400011", "2400013", "2400014"}));
    EXPECT_NE(seen_.title.find(rt::chr(255) + "   2400011-   2400014"), std::string::npos) << seen_.title;
    // A desk: its vouchers between the numbers, in number order; a missing first number starts
    // at the next one.
    run(Value(2400012), Value(2400015), Value(1));
    EXPECT_EQ(seen_.shown, (std::vector<std::string>{"2400013", "2400015"}));
    run(Value(2400016), Value(2400099));
    EXPECT_EQ(seen_.calls, 0);
    EXPECT_EQ(messages_.size(), 1u);
  }
}

TEST_F(CbalPeriodVouchers, ListKeepsTheCallersKeysAndWorkArea) {
  vouchers({{Value(1), "B", date(2024, 5, 2), 100, 1}});
  items({});
  const Value f2 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
  SETKEY_R(-1, f2);
  const Value sz = rt::publics::get("szemely");
  ASSERT_TRUE(DBSELECT(sz, Value(false), Value(1)));
  const int mine = table::workAreas().current();
  run(date(2024, 5, 1), date(2024, 5, 31), Value(1));
  EXPECT_EQ(seen_.calls, 1);
  EXPECT_TRUE(seen_.f2Cleared);
  EXPECT_EQ(SETKEY_R(-1).asBlock().get(), f2.asBlock().get());
  EXPECT_EQ(table::workAreas().current(), mine);
  // Enter opens the voucher for viewing.
  std::vector<Value> opened;
  NamedStandIn karb("PTAR_KARB", [&](rt::Args a) {
    opened = {a[1], a[2]};
    return Value(false);
  });
  run(date(2024, 5, 1), date(2024, 5, 31));
  ASSERT_TRUE(seen_.enter.isBlock());
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  rt::evalBlock(seen_.enter);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].numberOr(0), 1);
  EXPECT_EQ(opened[1].numberOr(0), 4);
}

TEST_F(CbalPeriodVouchers, VoucherTextJoinsItsItemsUpToTheFirstGap) {
  for (char type : {'N', 'C'}) {
    SCOPED_TRACE(type);
    auto n = [type](int v) { return type == 'N' ? Value(v) : Value(rt::str(v, 7, 0)); };
    items({{n(1), 1, "  Posta  "},
           {n(1), 3, "Bélyeg"},  // after a gap: not read
           {n(2), 1, "Irodaszer és nyomtatvány"},
           {n(2), 2, "Üzemanyag számla szerint"},
           {n(2), 3, "Harmadik"},
           {n(4), 1, "Egy"},
           {n(4), 2, "Kettő"}},
          type);
    struct Case {
      Value number;
      std::string text;
    } cases[] = {
        {n(1), rt::padr("Posta", 33)},
        {n(2), "Irodaszer és nyomtatvány;Üzemanya"},
        {n(3), std::string(33, ' ')},
        {n(4), rt::padr("Egy;Kettő", 33)},
        {Value(4), rt::padr("Egy;Kettő", 33)},  // a number given for a text register
    };
    for (const auto& c : cases) {
      const std::string got = SZOVV(c.number);
      EXPECT_EQ(got, c.text);
      EXPECT_EQ(rt::utf8Length(got), 33u);
    }
  }
}

TEST_F(CbalPeriodVouchers, SignatoryNamesOfTheCurrentVoucher) {
  vouchers({{Value(1), "B", date(2024, 5, 2), 100, 1, 7}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  table::WorkArea& w = *table::workAreas().currentArea();
  w.goTop();
  ASSERT_TRUE(w.rlock());
  w.fieldPut(8, Value(3));
  w.fieldPut(9, Value(99));
  w.unlockAll();
  struct Case {
    int field;
    std::string name;
  } cases[] = {{8, "Kiss Anna"}, {9, ""}, {10, "Nagy Béla"}, {11, ""}};
  for (const auto& c : cases) {
    const Value got = SZEMKIF(c.field);
    ASSERT_TRUE(got.isString()) << c.field;
    EXPECT_EQ(rt::alltrim(got.asString()), c.name) << c.field;
  }
  // The voucher list's column set shows them through SZEMKIF.
  rt::publics::set("lTobbPenzt", Value(false));
  voucherHeaderColumns();
  const Value set = rt::publics::get("PtfLstSp");
  ASSERT_TRUE(set.isArray());
  std::vector<std::string> names;
  for (size_t i = set.asArray()->size() - 3; i <= set.asArray()->size(); ++i) {
    const Value col = set.asArray()->at(i);
    ASSERT_TRUE(col.isArray());
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    const Value v = rt::evalBlock(col.asArray()->at(2));
    names.emplace_back(rt::alltrim(v.stringOr("?")));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Kiss Anna", "", "Nagy Béla", ""}));
  // An installation without the staff table: no names, and the print or list goes on.
  const Value staff = rt::publics::get("szemely");
  rt::publics::set("szemely", Value());
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  const Value none = SZEMKIF(8);
  rt::publics::set("szemely", staff);
  EXPECT_EQ(rt::alltrim(none.stringOr("?")), "");
}

}  // namespace vab::finance::closing::cbal_period_vouchers_test
