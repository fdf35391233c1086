// Choosing stock records: the warehouse and article dialog and where each answer leads, and the
// warehouse picker of a document line with the quantity check against the chosen warehouse.
#include "platform/rt/macro.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_choice.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::testing {
namespace {

class RecordChoice : public StockFormTest {
 protected:
  struct Dialog {
    int key;
    Value site, article;
  };
  void SetUp() override {
    StockFormTest::SetUp();
    for (const char* n : {"ABLAKNYIT", "SAYGEN", "HELPCOLLECT", "HELPCLOSE"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(24); });
    rt::registerFunction("KODELLEDIT", [](rt::Args) { return Value(true); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      gets.push_back({a[7], a[10]});
      return a[8];
    });
    // Each dialog shows the entries it starts with, takes the values typed and ends with its key.
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      const auto& blocks = a[1].asArray()->items;
      std::vector<Value> shown;
      for (const Value& b : blocks) shown.push_back(rt::evalBlock(b));
      started.push_back(shown);
      if (dialogs.empty()) return Value(27);
      const Dialog d = dialogs.front();
      dialogs.pop_front();
      std::vector<Value> s{d.site}, t{d.article};
      rt::evalBlock(blocks[0], std::span<Value>(s));
      rt::evalBlock(blocks[1], std::span<Value>(t));
      return Value(d.key);
    });
    seedMasters();
    seed("raktar", {stock(1, "A-100", 10), stock(2, "A-100", 3)});
  }
  std::deque<Dialog> dialogs;
  std::vector<std::vector<Value>> started;
  std::vector<std::pair<Value, Value>> gets;  // VALID, picture
};

TEST_F(RecordChoice, EachAnswerLeadsToTheBrowseOrTheFormThenBackToTheDialog) {
  dialogs = {{3, Value(0), Value("")}, {3, Value(1), Value("")}, {3, Value(0), Value("A-100")}, {3, Value(2), Value("A-100")}};
  stock::RAKT_MOD(Value(2));
  ASSERT_EQ(browses.size(), 3u);
  EXPECT_EQ(browses[0].title, "Árukészlet");
  EXPECT_EQ(browses[1].title, "Központ készlete");
  EXPECT_EQ(browses[2].title, "Csavar készlete (Cikkszám:A-100)");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Készlet adat módosítása");
  EXPECT_EQ(forms[0].values[0].numberOr(0), 2);
  // Warehouse and article stay editable in a form opened from here.
  for (size_t row : {1u, 2u}) EXPECT_TRUE(rt::evalBlock(forms[0].fields.asArray()->at(row).asArray()->at(2)).logicalOr(false)) << row;
  ASSERT_EQ(started.size(), 5u) << "the dialog again after each, until Esc";
  EXPECT_EQ(started[0][0].numberOr(-1), 0);
  EXPECT_EQ(started[4][0].numberOr(-1), 2) << "the previous entries come back";
  EXPECT_EQ(started[4][1].stringOr(""), "A-100");
  EXPECT_EQ(gets[0].second.stringOr(""), "99");
}

TEST_F(RecordChoice, StorageWarehouseRefusedAndWidePictureForAnInstallation) {
  rt::publics::set("nTaroloRak", 5);
  rt::registerFunction("LVOSEFEZ", [](rt::Args) { return Value(true); });
  stock::RAKT_MOD(Value(4));
  EXPECT_TRUE(browses.empty() && forms.empty()) << "Esc at once: nothing opens";
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_EQ(gets[0].second.stringOr(""), "999");
  const struct {
    int site;
    bool ok;
  } cases[] = {{5, false}, {1, true}, {0, true}};
  for (const auto& c : cases) {
    activate(Value(c.site));
    EXPECT_EQ(rt::evalBlock(gets[0].first).logicalOr(!c.ok), c.ok) << c.site;
  }
  EXPECT_EQ(boxes, std::vector<std::string>{"Bértárolás raktára nem adható meg !"});
}

// A document line being edited: its article in field 3, its quantity in field 4.
class WarehousePicker : public StockFormTest {
 protected:
  class Browse : public rt::Object {
   public:
    std::string className() const override { return "LINEBROWSE"; }
    Value getMember(std::string_view) override { return {}; }
    Value callMethod(std::string_view name, rt::Args) override {
      if (rt::upper(name) == "REFRESHCURRENT") ++refreshed;
      return {};
    }
    int refreshed = 0;
  };
  void SetUp() override {
    StockFormTest::SetUp();
    rt::registerFunction("KODELL", [](rt::Args) {
      const double v = rt::callFunction("GETVAR").numberOr(0);
      return Value(v == 1 || v == 2);
    });
    lineBrowse = std::make_shared<Browse>();
    rt::registerFunction("GETTBROWS", [this](rt::Args) { return Value(rt::ObjectPtr(lineBrowse)); });
    seedMasters();
    seed("raktar", {stock(1, "A-100", 10), stock(2, "A-100", 3), stock(3, "A-100", 0), stock(4, "A-100", 2, 0, 4), stock(1, "C-300", 0)});
    table::createTable((data_ / "SORTET.DBF").string(),
                       {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0}, {"CIKKSZAM", 'C', 14, 0}, {"ELMENNY", 'N', 9, 2}});
    table::OpenSpec spec;
    spec.file = (data_ / "SORTET.DBF").string();
    spec.alias = "SORTET";
    table::workAreas().use(spec);
    table::workAreas().currentArea()->append();
    table::workAreas().currentArea()->commit();
    table::workAreas().currentArea()->unlockAll();  // the line editor holds no lock of its own
    lineArea = table::workAreas().current();
    // The picker chooses the warehouse `pick` (0: leaves without a choice), standing on its record.
    inBrowse = [this]() -> Value {
      if (pick == 0) return Value();
      table::WorkArea* wa = table::workAreas().currentArea();
      for (const auto& r : browses.back().rows)
        if (r[0].numberOr(0) == pick) {
          wa->seek(Value(std::string("A-100         ")), false);
          while (!wa->eof() && wa->fieldGet(1).numberOr(0) != pick) wa->skip(1);
          return Value::array({Value(pick), Value("A-100")});
        }
      return Value();
    };
  }
  void line(const char* article, double quantity) {
    table::WorkArea* wa = table::workAreas().area(lineArea);
    ASSERT_TRUE(wa->dbrlock(1));
    wa->fieldPut(3, Value(article));
    wa->fieldPut(4, Value::number(quantity));
    wa->commit();
    wa->dbrunlock(1);
    table::workAreas().select(lineArea);
  }
  double quantity() { return table::workAreas().area(lineArea)->fieldGet(4).numberOr(-1); }
  std::shared_ptr<StockEntry> entry(Value v) {
    auto e = std::make_shared<StockEntry>(std::move(v));
    form::SETOGETACTIVE(Value(rt::ObjectPtr(e)));
    return e;
  }
  std::shared_ptr<Browse> lineBrowse;
  int lineArea = 0;
  int pick = 0;
};

TEST_F(WarehousePicker, AValidSiteIsAcceptedAsItStands) {
  line("A-100", 50);
  auto e = entry(Value(2));
  EXPECT_TRUE(stock::VANTAROLO());
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(e->value.numberOr(0), 2);
  EXPECT_EQ(quantity(), 50) << "whatever the stock there";
}

TEST_F(WarehousePicker, PickingAWarehouseChecksTheLinesQuantity) {
  const auto before = files();
  const struct {
    double quantity;
    int pick;
    Value typed;
    double after;
  } cases[] = {{10, 2, Value(), 0}, {4, 1, Value(9), 4}, {3, 2, Value(0), 3}};
  for (const auto& c : cases) {
    browses.clear();
    line("A-100", c.quantity);
    pick = c.pick;
    auto e = entry(c.typed);
    EXPECT_TRUE(stock::VANTAROLO()) << c.quantity;
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(e->value.numberOr(0), c.pick);
    EXPECT_EQ(quantity(), c.after) << c.quantity << " from warehouse " << c.pick;
  }
  const auto& b = browses[0];
  EXPECT_EQ(b.title, "A-100Csavar készletei");
  std::vector<int> offered;
  for (const auto& r : b.rows) offered.push_back(static_cast<int>(r[0].numberOr(0)));
  EXPECT_EQ(offered, (std::vector<int>{1, 2})) << "none at 0 or below";
  EXPECT_EQ(lineBrowse->refreshed, 3);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(TableDesc(rt::publics::get("raktar")).title(), "Árukészlet");
  EXPECT_EQ(table::workAreas().current(), lineArea);
  EXPECT_EQ(files(), before) << "no work table left";
}

TEST_F(WarehousePicker, NoStockOrNoChoice) {
  const auto before = files();
  const struct {
    const char* article;
    int pick;
    size_t browses;
  } cases[] = {{"A-100", 0, 1}, {"C-300", 1, 0}, {"B-200", 1, 0}};
  for (const auto& c : cases) {
    browses.clear();
    boxes.clear();
    line(c.article, 5);
    pick = c.pick;
    auto e = entry(Value());
    EXPECT_FALSE(stock::VANTAROLO()) << c.article;
    EXPECT_EQ(browses.size(), c.browses) << c.article;
    EXPECT_EQ(boxes, std::vector<std::string>{"Nincs készlet az adott cikkből !"}) << c.article;
    EXPECT_TRUE(e->value.isNil()) << "the entry unchanged";
    EXPECT_EQ(quantity(), 5);
  }
  EXPECT_EQ(files(), before) << "no work table left";
}

TEST_F(WarehousePicker, NumbersOfText) {
  const struct {
    Value in;
    double out;
  } cases[] = {{Value::number(2.5), 2.5}, {Value("  12.500"), 12.5}, {Value("-3"), -3}, {Value(""), 0}, {Value(), 0}};
  for (const auto& c : cases) EXPECT_EQ(stock::VAL_X(c.in), c.out) << rt::debugString(c.in);
}

}  // namespace
}  // namespace vab::testing
