// The stock record form: new records one after another and the duplicate refused, the rows and
// their checks, modify and delete under the record lock (also against another workstation), the
// storage warehouse's records, view stepping and the short texts.
#include <sys/wait.h>
#include <unistd.h>

#include "other_workstation.h"
#include "platform/rt/clock.h"
#include "platform/rt/types.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/forms/stock_record_form.h"

namespace vab::testing {
namespace {

class StockRecordForm : public StockFormTest {
 protected:
  void SetUp() override {
    StockFormTest::SetUp();
    rt::clock::setFixedLocal(2024, 5, 15, 12);
    rt::registerFunction("KODELLEDIT", [this](rt::Args a) {
      codeChecks.push_back(TableDesc(a[1]).file());
      return Value(true);
    });
    seedMasters();
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    StockFormTest::TearDown();
  }
  // The VALID (element 3) or WHEN (element 2) of form row `row` run with `typed` in the entry.
  bool check(const Value& fields, size_t row, size_t element, Value typed) {
    activate(std::move(typed));
    const Value b = fields.asArray()->at(row).asArray()->at(element);
    return !b.isBlock() || rt::evalBlock(b).logicalOr(false);
  }
  std::vector<std::string> codeChecks;
};

TEST_F(StockRecordForm, NewRecordsOneAfterAnotherUntilAFormIsLeft) {
  seed("raktar", {stock(1, "A-100", 4)});
  // The second form checks its article entry while open: A-100 is in warehouse 1 already.
  rt::PrivateScope scope;
  bool duplicateRefused = false, otherAccepted = false;
  inForm = [&] {
    if (forms.size() != 2) return;
    Value get;
    rt::findVar("aGet", get);
    get.asArray()->at(1) = Value(1);
    duplicateRefused = !check(forms[1].fields, 2, 3, Value("A-100"));
    otherAccepted = check(forms[1].fields, 2, 3, Value("C-300"));
  };
  typing = {{3, {{1, Value(1)}, {2, Value("B-200")}, {3, Value::number(7)}, {5, Value(rt::Date::fromYmd(2024, 1, 1))}}},
            {3, {{1, Value(2)}, {2, Value("A-100")}, {3, Value::number(2)}}},
            {27, {}}};
  stock::RAKT_FELV();
  ASSERT_EQ(forms.size(), 3u) << "a new form after each saved record, until one is left";
  EXPECT_EQ(forms[0].title, "Készlet adat felvitele");
  EXPECT_EQ(forms[0].mode, 1);
  EXPECT_EQ(forms[0].values.size(), 10u);
  EXPECT_TRUE(rt::isEmpty(forms[1].values[0])) << "each form starts empty";
  const auto& win = forms[0].window.asArray()->items;
  EXPECT_EQ((std::vector<double>{win[0].numberOr(-1), win[1].numberOr(-1), win[2].numberOr(-1), win[3].numberOr(-1)}),
            (std::vector<double>{5, 3, 13, 74}));
  EXPECT_TRUE(duplicateRefused);
  EXPECT_TRUE(otherAccepted);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Van már ilyen áru ezen a telepen, nem vihető fel újra !");
  const auto rows = stockRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], std::make_tuple(1, std::string("B-200"), 7.0, false));
  EXPECT_EQ(rows[2], std::make_tuple(2, std::string("A-100"), 2.0, false));
}

TEST_F(StockRecordForm, ARecordMadeElsewhereWhileTheFormWasOpenIsNotMadeTwice) {
  // Another workstation posts the same warehouse and article while the clerk types.
  inForm = [] { seed("raktar", {stock(1, "B-200", 3)}); };
  typing = {{3, {{1, Value(1)}, {2, Value("B-200")}, {3, Value::number(7)}}}};
  EXPECT_FALSE(stock::RAKT_KARB(Value(0), Value(0), Value(1)));
  EXPECT_EQ(stockRows(), (std::vector<std::tuple<int, std::string, double, bool>>{{1, "B-200", 3.0, false}}));
  EXPECT_EQ(boxes, std::vector<std::string>{"Van már ilyen áru ezen a telepen, nem vihető fel újra !"});
}

TEST_F(StockRecordForm, RowsAndTheirChecks) {
  seed("raktar", {stock(1, "A-100", 4)});
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(10)));
  typing = {{27, {}}};
  EXPECT_FALSE(stock::RAKT_KARB(Value(0), Value(0), Value(1)));
  ASSERT_EQ(forms.size(), 1u);
  const Value fields = forms[0].fields;
  ASSERT_EQ(fields.asArray()->size(), 9u) << "no partner row for a new record";
  // Warehouse and article editable; opening figures editable; turnover never.
  const struct {
    size_t row;
    bool editable;
  } when[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, false}, {7, false}, {8, false}, {9, false}};
  for (const auto& c : when) EXPECT_EQ(check(fields, c.row, 2, Value()), c.editable) << c.row;
  // The opening date: today and earlier accepted, tomorrow refused.
  const struct {
    rt::Date d;
    bool ok;
  } dates[] = {{rt::Date::fromYmd(2024, 5, 15), true}, {rt::Date::fromYmd(2023, 12, 31), true},
               {rt::Date::fromYmd(2024, 5, 16), false}, {rt::Date(), true}};
  for (const auto& c : dates) EXPECT_EQ(check(fields, 5, 3, Value(c.d)), c.ok) << c.d.dtos();
  // The storage warehouse is refused in the warehouse entry, with its message.
  rt::publics::set("nTaroloRak", 5);
  boxes.clear();
  EXPECT_FALSE(check(fields, 1, 3, Value(5)));
  EXPECT_TRUE(check(fields, 1, 3, Value(2)));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Bértárolás raktára nem adható meg !");
  EXPECT_EQ(codeChecks, (std::vector<std::string>{"TPHELY", "TPHELY"}));
  // From the browse (fifth argument) warehouse and article are fixed, also in modify mode.
  forms.clear();
  typing = {{27, {}}};
  EXPECT_FALSE(stock::RAKT_KARB(Value(1), Value("A-100"), Value(2), Value(), Value(true)));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Készlet adat módosítása");
  EXPECT_FALSE(check(forms[0].fields, 1, 2, Value()));
  EXPECT_FALSE(check(forms[0].fields, 2, 2, Value()));
  // In modify mode a changed article is not tested for duplicates.
  EXPECT_TRUE(check(forms[0].fields, 2, 3, Value("A-100")));
}

TEST_F(StockRecordForm, ModifyDeleteAndNotFound) {
  seed("raktar", {stock(1, "A-100", 4), stock(2, "A-100", 6)});
  seed("raktar", {stock(1, "B-200", 1)}, true);
  typing = {{3, {{3, Value::number(9)}}}};
  EXPECT_TRUE(stock::RAKT_KARB(Value(2), Value("A-100"), Value(2)));
  EXPECT_EQ(forms.back().values[2].numberOr(0), 6) << "the form shows the record";
  typing = {{27, {{3, Value::number(1)}}}};
  EXPECT_FALSE(stock::RAKT_KARB(Value(2), Value("A-100"), Value(2))) << "left: nothing written";
  // Delete: the question answered no, then yes.
  typing = {{3, {}}, {3, {}}};
  deleteAnswers = {false, true};
  EXPECT_FALSE(stock::RAKT_KARB(Value(1), Value("A-100"), Value(3)));
  EXPECT_TRUE(stock::RAKT_KARB(Value(1), Value("A-100"), Value(3)));
  auto rows = stockRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::make_tuple(1, std::string("A-100"), 4.0, true));
  EXPECT_EQ(rows[2], std::make_tuple(2, std::string("A-100"), 9.0, false));
  table::WorkArea* wa = table::workAreas().currentArea();
  for (wa->goTop(); !wa->eof(); wa->skip(1)) EXPECT_FALSE(wa->isLocked(wa->recNo())) << "every lock released";

  // A record never made, one deleted, one deleted now: not found, no form.
  forms.clear();
  boxes.clear();
  for (const char* article : {"C-300", "B-200", "A-100"}) EXPECT_FALSE(stock::RAKT_KARB(Value(1), Value(article), Value(4))) << article;
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(boxes, std::vector<std::string>(3, "Nincs ilyen készletadat"));
  EXPECT_EQ(titles.back(), rt::callFunction("WMG", {Value("H")}).stringOr("?"));
}

TEST_F(StockRecordForm, RecordHeldByAnotherWorkstationIsNotChanged) {
  seed("raktar", {stock(1, "A-100", 4)});
  OtherWorkstation other(data_ / "RAKTAR.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // the retry question: no
  typing = {{3, {{3, Value::number(99)}}}, {3, {}}};
  deleteAnswers = {true};
  const bool changed = stock::RAKT_KARB(Value(1), Value("A-100"), Value(2));
  const bool deleted = stock::RAKT_KARB(Value(1), Value("A-100"), Value(3));
  other.release();
  EXPECT_FALSE(changed);
  EXPECT_FALSE(deleted);
  EXPECT_TRUE(forms.empty()) << "no form without the lock";
  EXPECT_EQ(stockRows(), (std::vector<std::tuple<int, std::string, double, bool>>{{1, "A-100", 4.0, false}}));
}

TEST_F(StockRecordForm, StorageWarehouseRecordsAndViewStepping) {
  rt::publics::set("nTaroloRak", 5);
  seed("raktar", {stock(1, "A-100", 4), {{"RAKSZAM", Value(5)}, {"RASZAM", Value("A-100")}, {"RAPSZAM", Value(0)}},
                  {{"RAKSZAM", Value(5)}, {"RASZAM", Value("B-200")}, {"RAPSZAM", Value(7)}}});
  const Value raktar = rt::publics::get("raktar");
  const auto standOn = [&](uint32_t rec) {
    ASSERT_TRUE(DBSELECT(raktar, Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
  };
  // The record with no partner: viewed (partner row shown), never modified or deleted.
  standOn(2);
  EXPECT_FALSE(stock::RAKT_KARB(Value(5), Value("A-100"), Value(4), Value(), Value(true)));
  ASSERT_EQ(forms.size(), 1u);
  ASSERT_EQ(forms[0].fields.asArray()->size(), 10u);
  EXPECT_EQ(forms[0].fields.asArray()->at(10).asArray()->at(1).numberOr(0), 10);
  for (int mode : {2, 3}) {
    standOn(2);
    EXPECT_FALSE(stock::RAKT_KARB(Value(5), Value("A-100"), Value(mode), Value(), Value(true))) << mode;
  }
  EXPECT_EQ(forms.size(), 1u);
  // The partner's record is modified through its partner and article.
  standOn(3);
  typing = {{3, {{3, Value::number(8)}}}};
  EXPECT_TRUE(stock::RAKT_KARB(Value(5), Value("B-200"), Value(2), Value(7), Value(true)));
  EXPECT_EQ(std::get<2>(stockRows()[2]), 8.0);
  EXPECT_EQ(forms.back().fields.asArray()->size(), 9u) << "no partner row in modify mode";
  // A view of an ordinary warehouse from a stale position on a storage record shows the record asked for.
  standOn(3);
  EXPECT_FALSE(stock::RAKT_KARB(Value(1), Value("A-100"), Value(4)));
  EXPECT_EQ(std::string(rt::rtrim(forms.back().values[1].stringOr(""))), "A-100");
  EXPECT_EQ(forms.back().values[0].numberOr(0), 1);
  // Stepping in view mode: the caller's table stands on the last record shown.
  standOn(1);
  inForm = [] { table::workAreas().currentArea()->goTo(3); };
  stock::RAKT_KARB(Value(1), Value("A-100"), Value(4));
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 3u);
}

TEST_F(StockRecordForm, ShortTexts) {
  const struct {
    const char* code;
    int lang;
    const char* text;
  } cases[] = {{"1", 1, "Készlet adat "}, {"2", 2, "Lagernummer:"}, {"3", 3, "No such stocks exist"}, {"4", 1, "Cikkszám   :"},
               {"5", 2, "Bestandselektion"}, {"5", 3, "Stocks selection"}, {"6", 1, ""}, {"", 1, ""}};
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    EXPECT_EQ(stock::RA_WMG(Value(c.code)), c.text) << c.code << " " << c.lang;
  }
  EXPECT_EQ(rt::callFunction("RA_WMG", {Value(7)}).stringOr("?"), "");
}

}  // namespace
}  // namespace vab::testing
