// The register of expected items: new items one after the other, the checks of the form's
// fields and its shape per installation, modify/delete/view with the deleted and missing items,
// two workstations saving new items at once, the register browse in its modes and the selective
// list with its no-data answer and its work table.
#include <gtest/gtest.h>

#include "finance/debtors/expected_items.h"
#include "finance/debtors/dvarh_fixture.h"
#include "other_workstation.h"
#include "platform/rt/settings_scope.h"
#include "tools/demo/demo_firm.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

namespace debtors = finance::debtors;

std::vector<int> fieldNumbers(const Value& fields) {
  std::vector<int> out;
  for (const Value& f : fields.asArray()->items) out.push_back(static_cast<int>((f.isArray() ? f.asArray()->at(1) : f).numberOr(0)));
  return out;
}
Value specOf(const Value& fields, int field) {
  for (const Value& f : fields.asArray()->items)
    if (f.asArray()->at(1).numberOr(0) == field) return f;
  return {};
}

class DvarhItems : public DvarhTest {
 protected:
  void SetUp() override {
    DvarhTest::SetUp();
    titleCode("BER", "Bérleti díj");
    titleCode("ADO", "Adófizetés");
  }
  // A valid new item as typed: direction, today, amount, title.
  static std::vector<std::pair<size_t, Value>> typed(const char* direction, double amount) {
    return {{2, Value(direction)}, {3, Value(rt::clock::today())}, {5, Value(amount, 2)}, {6, Value("BER")}};
  }
};

TEST_F(DvarhItems, NewItemsOneAfterTheOtherUntilAFormIsLeft) {
  typing = {{3, typed("B", 1500)}, {3, typed("K", 0)}, {27, typed("B", 99)}};
  debtors::VARHFELV();
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0].title, "Várható pénzforgalom felvitele");
  EXPECT_EQ(forms[0].mode, 1);
  ASSERT_GE(forms[0].get.size(), 10u);
  EXPECT_EQ(forms[0].get[0].numberOr(0), 1) << "an empty register starts at 1";
  EXPECT_EQ(forms[1].get[0].numberOr(0), 2);
  EXPECT_EQ(forms[2].get[0].numberOr(0), 3);
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 B 1500.00", "2 K 0.00"})) << "the form left with Esc appends nothing";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DvarhItems, FieldChecksRefuseWhatTheRegisterMayNotHold) {
  partnerRow(7, "Hetes Kft.");
  const Value fields = debtors::expectedItemFields();
  struct Case {
    int field;
    Value typed;
    bool ok;
  } cases[] = {
      {2, Value("K"), true},
      {2, Value("B"), true},
      {2, Value("X"), false},
      {2, Value(" "), false},
      {3, Value(rt::Date::fromYmd(2024, 3, 14)), true},   // today
      {3, Value(rt::Date::fromYmd(2024, 3, 13)), false},  // yesterday
      {3, Value(rt::Date()), false},
      {4, Value("    "), true},     // no partner
      {4, Value("   7"), true},     // the text is the partner's number
      {4, Value("   8"), false},    // no such partner
      {5, Value(0.0, 2), true},
      {5, Value(-0.01, 2), false},
      {6, Value("BER"), true},
      {6, Value("XXX"), false},
      {6, Value("   "), false},  // a title is required
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SCOPED_TRACE(rt::isEmpty(c.typed) ? std::string("empty") : c.typed.isString() ? c.typed.asString() : std::string("value"));
    const Value spec = specOf(fields, c.field);
    ASSERT_TRUE(spec.isArray());
    const Value valid = spec.asArray()->at(3);
    ASSERT_TRUE(valid.isBlock());
    active(c.typed);
    EXPECT_EQ(rt::evalBlock(valid).logicalOr(!c.ok), c.ok);
  }
  EXPECT_EQ(specOf(fields, 2).asArray()->at(4).stringOr(""), "!");
  EXPECT_EQ(TableDesc(specOf(fields, 4).asArray()->at(5).asArray()->at(1)).alias(), TableDesc(rt::publics::get("partner")).alias());
  form::SETOGETACTIVE(Value());
}

TEST_F(DvarhItems, TheFormHasTheLedgerAndCurrencyFieldsOnlyWhereTheyAreKept) {
  EXPECT_EQ(fieldNumbers(debtors::expectedItemFields()), (std::vector<int>{1, 2, 3, 4, 5, 6, 8}));
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(true); });
  const Value vogap = debtors::expectedItemFields();
  EXPECT_EQ(fieldNumbers(vogap), (std::vector<int>{1, 2, 3, 4, 5, 9, 10, 6, 8}));
  // The currency amount is entered only while the currency code is filled.
  const Value when = specOf(vogap, 10).asArray()->at(2);
  ASSERT_TRUE(when.isBlock());
  rt::PrivateScope scope;
  Value& get = scope.declare("aGet", Value::array(std::vector<Value>(10)));
  get.asArray()->at(9) = Value("   ");
  EXPECT_FALSE(rt::evalBlock(when).logicalOr(true));
  get.asArray()->at(9) = Value("EUR");
  EXPECT_TRUE(rt::evalBlock(when).logicalOr(false));
  rt::publics::set("fokszm", Value::array());
  EXPECT_EQ(fieldNumbers(debtors::expectedItemFields()), (std::vector<int>{1, 2, 3, 4, 5, 9, 10, 6, 7, 8}));
  EXPECT_EQ(fieldNumbers(debtors::expectedItemListFields()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  rt::publics::release("fokszm");
  EXPECT_EQ(fieldNumbers(debtors::expectedItemListFields()), (std::vector<int>{1, 2, 3, 4, 5, 6, 8}));
}

TEST_F(DvarhItems, ModifyDeleteAndView) {
  item(1, "B", day(2024, 4, 1), 100);
  item(2, "K", day(2024, 5, 1), 200);
  // Modify item 2 from wherever the table stands: the seek finds it.
  typing = {{3, {{5, Value(250.0, 2)}}}};
  EXPECT_TRUE(debtors::VARHKARB(Value(2), 2));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Várható pénzforgalom módosítása");
  EXPECT_EQ(forms[0].get[0].numberOr(0), 2) << "the form shows the item";
  // Delete answered no, then yes.
  typing = {{3, {}}, {3, {}}};
  deleteAnswers = {false, true};
  EXPECT_FALSE(debtors::VARHKARB(Value(1), 3));
  EXPECT_TRUE(debtors::VARHKARB(Value(1), 3));
  EXPECT_EQ(forms.back().title, "Várható pénzforgalom törlése");
  // A view changes nothing even when confirmed.
  typing = {{3, {{5, Value(999.0, 2)}}}};
  EXPECT_FALSE(debtors::VARHKARB(Value(2), 4));
  EXPECT_EQ(forms.back().title, "Várható pénzforgalom áttekintése");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 B 100.00 deleted", "2 K 250.00"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DvarhItems, DeletedItemIsViewedNeverChangedAndAMissingOneIsNotFound) {
  item(1, "B", day(2024, 4, 1), 100, "BER", true);
  item(2, "K", day(2024, 5, 1), 200);
  rt::ShowDeletedScope shown(true);  // the browse shows deleted rows
  auto standOn = [](uint32_t rec) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("varhato"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
  };
  for (int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    boxes.clear();
    standOn(1);
    typing = {{3, {{5, Value(5.0, 2)}}}};
    deleteAnswers = {true};
    EXPECT_FALSE(debtors::VARHKARB(Value(1), mode));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Nem módosítható !|Törölt adat, nem módosítható !"}));
    EXPECT_TRUE(forms.empty());
  }
  typing.clear();
  standOn(1);
  boxes.clear();
  EXPECT_FALSE(debtors::VARHKARB(Value(1), 4));
  ASSERT_EQ(forms.size(), 1u) << "a deleted item is still viewed";
  EXPECT_EQ(forms[0].mode, 4);
  EXPECT_EQ(forms[0].get[4].numberOr(0), 100);
  EXPECT_TRUE(boxes.empty());
  // The money-movement lists open items by number: 0 and a number the register lacks.
  for (double id : {0.0, 99.0}) {
    boxes.clear();
    standOn(2);
    EXPECT_FALSE(debtors::VARHKARB(Value::number(id), 4));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Hiba !|A bizonylat nem található !"}));
  }
  EXPECT_EQ(forms.size(), 1u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 B 100.00 deleted", "2 K 200.00"}));
}

TEST_F(DvarhItems, ItemHeldByAnotherWorkstationIsNotOpened) {
  item(1, "B", day(2024, 4, 1), 100);
  OtherWorkstation other(data_ / "VARHATO.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  typing = {{3, {{5, Value(5.0, 2)}}}};
  EXPECT_FALSE(debtors::VARHKARB(Value(1), 2));
  EXPECT_TRUE(forms.empty());
  other.release();
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 B 100.00"}));
}

TEST_F(DvarhItems, RefusedAppendWritesNothingAndEndsTheEntry) {
  // The register is open here when the other workstation takes the whole table.
  ASSERT_TRUE(DBSELECT(rt::publics::get("varhato"), Value(false), Value(1)));
  OtherWorkstation other(data_ / "VARHATO.DBF", OtherWorkstation::Holds::File);
  ASSERT_TRUE(other.took());
  typing = {{3, typed("B", 300)}, {3, typed("K", 1)}};
  debtors::VARHFELV();
  EXPECT_EQ(forms.size(), 1u) << "the refused item ends the entry" << (boxes.empty() ? "" : boxes[0]);
  EXPECT_FALSE(boxes.empty()) << "the table layer said why";
  other.release();
  EXPECT_TRUE(rows().empty());
}

TEST_F(DvarhItems, TwoWorkstationsSavingNewItemsStoreTwoIdentifiers) {
  // While this workstation's new form is open, another one saves a new item of its own.
  bool second = false;
  bool otherSaved = false;
  inForm = [&] {
    if (second) return;
    second = true;
    OtherWorkstation other([this] {
      table::workAreas().closeAll();  // its own opens of the tables
      typing = {{3, typed("K", 700)}};
      return debtors::VARHKARB(Value(0), 1);
    });
    otherSaved = other.took();
    other.release();
  };
  typing = {{3, typed("B", 300)}};
  EXPECT_TRUE(debtors::VARHKARB(Value(0), 1));
  EXPECT_TRUE(otherSaved);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].get[0].numberOr(0), 1) << "the form showed the number as it stood";
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 K 700.00", "2 B 300.00"})) << "the number is taken when the item is saved";
}

TEST_F(DvarhItems, RegisterBrowseByMode) {
  item(1, "B", day(2024, 4, 1), 100);
  rt::currentTask().settings.deleted = false;
  struct Case {
    int mode;
    const char* help;
    bool start, hidden;
  } cases[] = {{2, "Kilép:Esc,Módosítás:Enter", true, true},
               {3, "Kilép:Esc,Törlés:Enter", false, false},
               {4, "Kilép:Esc,Áttekintés:Enter", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    browses.clear();
    forms.clear();
    debtors::VARHLST(c.mode);
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(browses[0].title, "Várható pénzforgalom");
    EXPECT_EQ(browses[0].help, c.help);
    EXPECT_EQ(browses[0].start.isBlock(), c.start) << "modifying starts on the last row";
    EXPECT_EQ(browses[0].deletedHidden, c.hidden);
    EXPECT_FALSE(rt::currentTask().settings.deleted) << "the setting is put back";
    EXPECT_TRUE(browses[0].columns.isArray());
    ASSERT_TRUE(browses[0].enter.isBlock());
    // Enter on the current row opens its item in the browse's mode.
    ASSERT_TRUE(DBSELECT(rt::publics::get("varhato"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(1);
    rt::evalBlock(browses[0].enter);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].mode, c.mode);
    EXPECT_EQ(forms[0].get[0].numberOr(0), 1);
  }
}

TEST_F(DvarhItems, SelectiveListAsksAgainAfterNoMatchAndLeavesNoWorkTable) {
  item(1, "B", day(2024, 4, 1), 100);
  item(2, "K", day(2024, 5, 1), 200);
  item(3, "K", day(2024, 6, 1), 300);
  auto criteria = [](const char* direction) {
    std::vector<Value> c;
    for (int i = 0; i < 7; ++i) c.push_back(Value::array({Value(), Value()}));
    if (direction) c[1] = Value::array({Value(direction), Value()});
    return Value::array(std::move(c));
  };
  std::deque<Value> answers = {criteria("X"), criteria("K"), Value::array()};
  int asked = 0;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    ++asked;
    EXPECT_EQ(a[4].stringOr(""), "Várható pénzforgalom leválogatás");
    a.ref(11) = Value(" Irány: K");
    const Value c = answers.front();
    answers.pop_front();
    return c;
  });
  rt::registerFunction("SORTBEKER", [](rt::Args a) {
    a.ref(1) = Value::array({Value(" 3")});
    return Value();
  });
  std::vector<double> listed;
  inBrowse = [&] {
    ASSERT_FALSE(browses.back().area.isNil());
    table::WorkArea* work = table::workAreas().area(static_cast<int>(browses.back().area.numberOr(0)));
    ASSERT_NE(work, nullptr);
    table::WorkArea* reg = table::workAreas().area(table::workAreas().areaOf("varhato"));
    for (work->goTop(); !work->eof(); work->skip(1)) {
      reg->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      listed.push_back(reg->fieldGet(1).numberOr(0));
    }
    EXPECT_FALSE(workTables().empty()) << "the list's work table while it is shown";
    work->goTop();
    reg->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
    rt::evalBlock(browses.back().enter);
  };
  debtors::VARHLEV();
  EXPECT_EQ(asked, 3) << "after no match and after the list the criteria come again";
  EXPECT_EQ(noData, 1);
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_TRUE(browses[0].title.starts_with("Várható pénzforgalom leválogatás Irány: K")) << browses[0].title;
  EXPECT_NE(browses[0].title.find("Várható dátum"), std::string::npos) << "the sort order in the title";
  EXPECT_EQ(browses[0].help, "Kilép:Esc,Áttekintés:Enter");
  EXPECT_EQ(listed, (std::vector<double>{2, 3}));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].mode, 4) << "Enter views the item";
  EXPECT_EQ(forms[0].get[0].numberOr(0), 2);
  EXPECT_EQ(TableDesc(rt::publics::get("varhato")).title(), "Várható pénzforgalom") << "the title is put back";
  EXPECT_TRUE(workTables().empty());
}

class DvarhNoRegister : public DvarhTest {
 protected:
  void SetUp() override {
    withRegister = false;
    DvarhTest::SetUp();
  }
};

TEST_F(DvarhNoRegister, EveryEntrySaysTheRegisterIsNotKept) {
  EXPECT_TRUE(rt::publics::get("varhato").isNil());
  debtors::VARHFELV();
  debtors::VARHLST(2);
  debtors::VARHLEV();
  EXPECT_FALSE(debtors::VARHKARB(Value(1), 4));
  ASSERT_EQ(boxes.size(), 4u);
  for (const std::string& b : boxes) EXPECT_NE(b.find("(VARHATO)"), std::string::npos) << b;
  EXPECT_TRUE(forms.empty());
  EXPECT_TRUE(browses.empty());
}


// The demo firm keeps the register: its tables are described and its title codes are there, so
// a new item can be saved on it.
class DvarhDemoFirm : public MasterTest {
 protected:
  void TearDown() override { closeDataDir(); }
};

TEST_F(DvarhDemoFirm, TheDemoFirmKeepsTheRegister) {
  makeDataDir("dvarhdemo");
  data_ = dir_ / "DEMO";
  tools::createDemoDataDir({data_.string(), "Demo Kft.", 1});
  table::workAreas().closeAll();
  rt::publics::clearAll();
  openDataDir();
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("varhato")));
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("vpjc")));
  EXPECT_TRUE(rt::publics::get("varhatoLstSp").isArray());
  ASSERT_EQ(rt::publics::get("varhatoSumSp").asArray()->size(), 1u);
  EXPECT_EQ(rt::publics::get("varhatoSumSp").asArray()->at(1).numberOr(0), 5) << "the amount is totalled";
  ASSERT_TRUE(DBSELECT(rt::publics::get("vpjc"), Value(false), Value(1)));
  EXPECT_TRUE(table::workAreas().currentArea()->seek(Value("BER"), false)) << "a title code to enter items with";
  EXPECT_TRUE(rt::functionExists("VARHFELV") && rt::functionExists("VARHLST") && rt::functionExists("VARHLEV") &&
              rt::functionExists("SZSZAMELL"));
}

}  // namespace
}  // namespace vab::testing
