// The customer's debts window of the invoice header form (F7) over a receivables table of six
// fields and of four, driven in a function thread as the clerk would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "app/screen/winstack.h"
#include "finance/tables/form_helpers.h"
#include "master/master_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/focus.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

// The active entry field of the header form: a GET whose cargo is its control.
class FfDebtsGet : public rt::Object {
 public:
  explicit FfDebtsGet(std::shared_ptr<gui::Control> c) : control(std::move(c)) {}
  std::string className() const override { return "GET"; }
  Value getMember(std::string_view name) override { return rt::upper(name) == "CARGO" ? Value(rt::ObjectPtr(control)) : Value(); }
  std::shared_ptr<gui::Control> control;
};

class FfDebtsTest : public MasterTest {
 protected:
  void TearDown() override {
    if (saved) rt::registerFunction(*saved);
    if (form) form->destroy();
    closeDataDir();
  }
  void open(bool sixFields) {
    makeDataDir("ffdebts");
    if (sixFields) makeCatalogueTable("KINTLEV", (data_ / "KINTLEV.DBF").string());
    else table::createTable((data_ / "KINTLEV.DBF").string(), {{"KLSZAMLA", 'C', 10, 0}, {"KLVEVO", 'N', 4, 0},
                                                              {"KLERTEK", 'N', 14, 2}, {"KLHATRAL", 'N', 14, 2}});
    openDataDir();
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Más Bt.")}}});
    seedTable("szlafej", std::vector<Fields>{{{"SZAMLSZAM", Value("S1")}, {"SZALLDAT", Value(rt::Date::fromYmd(2024, 3, 1))},
                                              {"FIZHAT", Value(rt::Date::fromYmd(2024, 3, 9))}}});
    seedTable("kintlev", std::vector<Fields>{{{"KLSZAMLA", Value("S1")}, {"KLVEVO", Value(1)}, {"KLERTEK", Value::number(1000.5, 2)}, {"KLHATRAL", Value::number(200.25, 2)}},
                                              {{"KLSZAMLA", Value("S2")}, {"KLVEVO", Value(1)}, {"KLERTEK", Value::number(2000, 2)}, {"KLHATRAL", Value::number(0.1, 2)}},
                                              {{"KLSZAMLA", Value("S3")}, {"KLVEVO", Value(2)}, {"KLERTEK", Value::number(9, 2)}, {"KLHATRAL", Value::number(9, 2)}}});
    form = XbpDialogR::create("Számla fejléc", {10, 10}, {600, 400}, nullptr);
    field = gui::makeControl<gui::EntryField>(*form, gui::Point{20, 20}, gui::Size{120, 24});
    get = std::make_shared<FfDebtsGet>(field);
    if (const rt::FunctionInfo* f = rt::findFunction("XGETACTIVE")) saved = *f;
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return Value(rt::ObjectPtr(get)); });
  }
  struct Seen {
    std::vector<std::string> headings, footings, firstRow;
    std::string sharedTitle;
    bool keyCleared = false;
  };
  // F7 in a function thread; what the window shows is read before Esc closes it.
  Seen debts(Value& lJovairAfter, Value& keyAfter) {
    Seen seen;
    const Value f5 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
    auto t = gui::test::startThread([&] {
      rt::PrivateScope scope;
      std::vector<Value> values(10);
      values[4] = Value(1);
      scope.declare("aGet", Value::array(values));
      scope.declare("lJovair", Value(true));
      SETKEY_R(-4, f5);
      finance::KSZPFORGT(Value());
      lJovairAfter = util::varValue("lJovair");
      keyAfter = SETKEY_R(-4);
      SETKEY_R(-4, Value());
    });
    auto w = gui::test::waitWindow(*t, "Teszt Kft. tartozásai");
    EXPECT_TRUE(w);
    if (!w) return seen;
    EXPECT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject(); }));
    seen.sharedTitle = rt::publics::get("kintlev").asArray()->at(1).asArray()->at(2).stringOr("");
    for (auto& c : gui::test::controls(*w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c))
        for (int i = 1; i <= g->browse().colCount(); ++i) {
          seen.headings.push_back(g->browse().getColumn(i)->heading);
          seen.footings.push_back(std::string(rt::alltrim(g->browse().getColumn(i)->footing)));
        }
    gui::test::sendKey(*t, gui::key::Esc);
    EXPECT_TRUE(gui::test::waitThreadEnd(*t));
    return seen;
  }
  std::shared_ptr<XbpDialogR> form;
  std::shared_ptr<gui::EntryField> field;
  std::shared_ptr<FfDebtsGet> get;
  std::optional<rt::FunctionInfo> saved;
};

TEST_F(FfDebtsTest, SixFieldsShowTheTablesOwnDatesAndTheCustomersTotals) {
  open(true);
  Value credit, key;
  const Seen s = debts(credit, key);
  ASSERT_EQ(s.headings.size(), 5u);
  EXPECT_TRUE(s.headings[0].starts_with("Számlaszám")) << s.headings[0];
  EXPECT_EQ(s.headings[1], "Szállítás;dátuma");
  EXPECT_EQ(s.headings[2], "Fizetési;határidő");
  // The totals of customer 1 only, in the column's picture.
  EXPECT_NE(s.footings[3].find("3"), std::string::npos) << s.footings[3];
  EXPECT_EQ(s.footings[3].find("9"), std::string::npos) << s.footings[3];
  // The customer's name heads this window only; the shared descriptor keeps its title.
  EXPECT_EQ(s.sharedTitle, "Kintlevőség");
  EXPECT_TRUE(credit.logicalOr(false));
  EXPECT_TRUE(key.isBlock()) << "the F5 key is back";
  EXPECT_EQ(gui::appFocus(), field);
}

TEST_F(FfDebtsTest, FourFieldsTakeTheDatesFromTheInvoiceHeaders) {
  open(false);
  Value credit, key;
  const Seen s = debts(credit, key);
  ASSERT_EQ(s.headings.size(), 5u);
  EXPECT_EQ(s.headings[1], "Szállítás;dátuma");
  EXPECT_EQ(s.headings[2], "Fizetési;határidő");
  EXPECT_TRUE(key.isBlock());
}

}  // namespace
}  // namespace vab::testing
