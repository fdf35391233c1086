// The contact-person picker: names split from the partner's text, the list chosen by their
// number, and the keys that only move through the form.
#include "sales/helpers/contact_picker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"

namespace vab::sales::contact_picker_test {

using rt::Value;

class ContactPicker : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    contact_picker_detail::reset();
    std::ofstream(root_ + "/KAPCSNEV.TXT");
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      offered.clear();
      for (const Value& v : a[1].asArray()->items) offered.push_back(v.stringOr(""));
      window = a[5];
      ++boxes;
      return Value(choice);
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      window = a[1];
      ++pickers;
      offered.clear();
      for (const Value& v : a[3].asArray()->items) offered.push_back(v.asArray()->at(1).stringOr(""));
      return choice ? Value(offered.at(choice - 1)) : Value(false);
    });
  }
  // The partner table, open, with one partner (code 7) and its contact text.
  void partner(const std::string& contacts, bool withField = true) {
    std::vector<table::FieldDef> f{{"PKOD", 'N', 5, 0}, {"PNEV", 'C', 10, 0}};
    if (withField) f.push_back({"PKAPCS", 'C', 250, 0});
    std::vector<Value> row{Value(7), Value("Alfa")};
    if (withField) row.push_back(Value(contacts));
    const Value d = makeTable("PARTNER", "partner", f, {"PKOD"}, {row});
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
    table::createTable(root_ + "/RENDFEJ.DBF", {{"X", 'N', 1, 0}});
    table::OpenSpec spec;
    spec.file = root_ + "/RENDFEJ.DBF";
    table::workAreas().use(spec);
  }
  static std::string names(int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += (i > 1 ? ";" : "") + std::string("N") + std::to_string(i);
    return t;
  }

  std::vector<std::string> offered;
  Value window;
  int boxes = 0, pickers = 0, choice = 3;
};

TEST_F(ContactPicker, NamesAreSplitTrimmedAndCut) {
  partner(" Kiss Anna , Nagy Béla| Szabó Cecília Szabó Cecília  ,,");
  const int here = table::workAreas().current();
  EXPECT_EQ(KAPCSNEV(Value(7)).stringOr(""), "Szabó Cecília Szabó Ce");
  EXPECT_EQ(offered, (std::vector<std::string>{"Kiss Anna", "Nagy Béla", "Szabó Cecília Szabó Ce"}));
  EXPECT_EQ(table::workAreas().current(), here);
  choice = 0;
  EXPECT_TRUE(KAPCSNEV(Value(7)).isNil());
}

TEST_F(ContactPicker, ManyNamesTakeTheTallWindowAndThePicker) {
  struct Case {
    int names;
    int boxes, pickers;
    double top;
  } cases[] = {{10, 1, 0, 10}, {11, 1, 0, 0}, {21, 1, 0, 0}, {22, 0, 1, 0}};
  for (const auto& c : cases) {
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/PARTNER.DBF");
    boxes = pickers = 0;
    partner(names(c.names));
    EXPECT_EQ(KAPCSNEV(Value(7)).stringOr(""), "N3") << c.names;
    EXPECT_EQ(boxes, c.boxes) << c.names;
    EXPECT_EQ(pickers, c.pickers) << c.names;
    EXPECT_EQ(window.asArray()->at(1).numberOr(-1), c.top) << c.names;
  }
}

TEST_F(ContactPicker, MovingThroughTheFormOpensNoList) {
  partner("Kiss Anna,Nagy Béla");
  rt::publics::set("aGet", Value::array({Value(), Value(), Value(), Value(""), Value(), Value(7)}));
  struct Case {
    int key;
    const char* contact;
    bool opens;
  } cases[] = {{65570, "", false}, {65574, "", false}, {65576, "Kiss Anna", false}, {65576, "", true},
               {13, "Kiss Anna", true}, {9, "", true}};
  for (const auto& c : cases) {
    boxes = 0;
    rt::publics::get("aGet").asArray()->at(4) = Value(c.contact);
    EXPECT_TRUE(rt::callFunction("KAPCSNEV", {Value(6), Value(4), Value(c.key)}).logicalOr(false));
    EXPECT_EQ(boxes, c.opens ? 1 : 0) << c.key << c.contact;
  }
}

TEST_F(ContactPicker, NothingWithoutNamesOrTheFeature) {
  partner("", false);
  EXPECT_TRUE(KAPCSNEV(Value(7)).isNil());
  table::workAreas().closeAll();
  std::filesystem::remove(root_ + "/PARTNER.DBF");
  partner("");
  rt::publics::set("aGet", Value::array({Value(), Value(), Value(), Value(""), Value(), Value(7)}));
  EXPECT_TRUE(KAPCSNEV(Value(6), Value(4), Value(13)).logicalOr(false));
  EXPECT_EQ(boxes, 0);
  std::filesystem::remove(root_ + "/KAPCSNEV.TXT");
  contact_picker_detail::reset();
  table::workAreas().closeAll();
  std::filesystem::remove(root_ + "/PARTNER.DBF");
  partner("Kiss Anna");
  EXPECT_TRUE(KAPCSNEV(Value(7)).logicalOr(false));
  EXPECT_EQ(boxes, 0);
}

}  // namespace vab::sales::contact_picker_test
