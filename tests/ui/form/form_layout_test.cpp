#include "ui/form/form_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/picture.h"
#include "platform/rt/utf8.h"
#include "form_fixture.h"

namespace vab {
namespace {

using rt::Value;
using testing::DialogStandIn;
using testing::StateStandIn;
using testing::spec;

class FormLayout : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    gui::test::app();
    standInGeometry();
    state_ = std::make_shared<StateStandIn>();
    win_ = DialogStandIn::make();
    state_->members["OWIN"] = Value(rt::ObjectPtr(win_));
  }
  void TearDown() override {
    if (win_) win_->destroy();
    FormTest::TearDown();
  }
  void standInDarabol() {
    // DARABOL: cuts at the last blank, ",", "-", "." or "/" within the width.
    standIn("DARABOL", [](rt::Args a) {
      std::string t = a[1].stringOr("");
      size_t w = static_cast<size_t>(a[3].asInt());
      if (rt::utf8Length(t) <= w) {
        a.ref(2) = Value("");
        return Value();
      }
      std::string head(rt::utf8Left(t, w));
      size_t cut = head.find_last_of(" ,-./");
      size_t at = cut == std::string::npos ? head.size() : cut + 1;
      a.ref(1) = Value(std::string(rt::alltrim(t.substr(0, at))));
      a.ref(2) = Value(std::string(rt::alltrim(t.substr(at))));
      return Value();
    });
  }
  Value stateValue() { return Value(rt::ObjectPtr(state_)); }
  Value descriptor(std::vector<Value> titles) {
    return Value::array({Value::array({Value("PARTNER"), Value("Partnerek"), Value(false)}), Value::array(titles)});
  }
  std::shared_ptr<StateStandIn> state_;
  std::shared_ptr<DialogStandIn> win_;
};

std::vector<std::string> labels(size_t n, const std::string& text = "Címke") { return std::vector<std::string>(n, text); }

TEST(FieldPlacement, GroupsRowsAndColumns) {
  struct Case {
    const char* what;
    Value aPos;
    Value aVonal;
    bool separate;
    std::vector<std::pair<int, int>> rowCol;  // row and group column per field
  } cases[] = {
      {"default flow", Value(), Value(), false, {{1, 1}, {2, 1}, {3, 1}}},
      {"one group", Value::array({Value::array({1, 10}), Value::array({2, 10}), Value::array({3, 30})}), Value(),
       false, {{1, 11}, {2, 11}, {3, 11}}},
      {"L_G_M", Value::array({Value::array({1, 10}), Value::array({2, 10}), Value::array({3, 30})}), Value(), true,
       {{1, 11}, {2, 11}, {3, 31}}},
      {"third element", Value::array({Value::array({1, 10}), Value::array({2, 20, true})}), Value(), false,
       {{1, 11}, {2, 21}}},
      {"lines", Value(), Value::array({3, Value::array({5, "Rész"})}), false,
       {{1, 1}, {2, 1}, {4, 1}, {6, 1}, {7, 1}}},
  };
  for (const auto& c : cases) {
    size_t n = c.rowCol.size();
    Placement p = placeFields(labels(n), c.aPos, c.aVonal, c.separate, 1);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(p.fields[i].row, c.rowCol[i].first) << c.what << " field " << i + 1;
      EXPECT_EQ(p.fields[i].column, c.rowCol[i].second) << c.what << " field " << i + 1;
    }
  }
  // Lines on rows 3 and 5 push a field of row 5 to row 7.
  Value pos = Value::array({Value::array({5, 1})});
  EXPECT_EQ(placeFields(labels(1), pos, Value::array({3, 5}), false, 1).fields[0].row, 7);
  // A negative column counts as its absolute value and is written back; the stretch applies.
  Value neg = Value::array({Value::array({1, -10})});
  Placement p = placeFields(labels(1), neg, Value(), false, 1.2);
  EXPECT_EQ(elem(elem(neg, 1), 2).asNumber(), 10);
  EXPECT_EQ(p.fields[0].column, 13);
}

TEST(FieldPlacement, TextItemsAndHiddenFields) {
  // Fields 1 to 3 in the default flow, field 4 "2": 4, 5 and 6 hidden, 4 on the row of field 3.
  Value pos = Value::array({Value(), Value(), Value(), Value(2), Value(), Value(), Value()});
  Placement p = placeFields(labels(7), pos, Value(), false, 1);
  std::vector<bool> hidden;
  for (auto& f : p.fields) hidden.push_back(f.hidden);
  EXPECT_EQ(hidden, (std::vector<bool>{false, false, false, true, true, true, false}));
  EXPECT_EQ(p.fields[3].row, 3);
  EXPECT_EQ(p.fields[3].column, 2);

  // "20B": the next default-flow row, the label at column 1.
  Placement b = placeFields({"Kód", "Megnevezés"}, Value::array({Value(), Value("20B")}), Value(), false, 1);
  EXPECT_EQ(b.fields[1].row, 2);
  EXPECT_EQ(b.fields[1].column, 20);
  EXPECT_EQ(b.fields[1].labelShift, 19);
  EXPECT_EQ(b.groupWidth[static_cast<size_t>(b.fields[1].group - 1)], 10);
}

TEST_F(FormLayout, ReadOnlyFormGetsLabelsAndValueBoxes) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  rt::PrivateScope s;
  Value& aGet = s.declare("aGet", Value::array(std::vector<Value>(9)));
  aGet.asArray()->at(2) = Value("Kovács Kft.");
  aGet.asArray()->at(3) = Value(1234567.5, 2);
  aGet.asArray()->at(1) = Value(std::string(40, 'x'));
  state_->members["AFIELD"] = Value::array({spec(Value(2)), spec(Value(3), {Value(), Value(), Value("9,999,999.99")}),
                                            spec(Value(1), {Value(), Value(), Value("@S10")})});
  state_->members["ADATABASE"] = descriptor({Value("Kód"), Value("Név;rövid"), Value("Összeg")});
  state_->members["NJEL"] = Value(4);
  Value maxRight = Value(0);
  Value rowCol = LISTGETS(stateValue(), true, &maxRight);
  // Rows 1 to 3, entries after the longest label ("Név rövid", 9).
  ASSERT_EQ(rowCol.asArray()->size(), 3u);
  EXPECT_EQ(rt::debugString(rowCol), "{{1, 10}, {2, 10}, {3, 10}}");
  Value statics = win_->members["ASTATIC"], sles = win_->members["ASLE"];
  ASSERT_EQ(statics.asArray()->size(), 3u);
  ASSERT_EQ(sles.asArray()->size(), 3u);
  auto ctl = [](const Value& v) { return std::dynamic_pointer_cast<gui::Control>(v.asObject()); };
  EXPECT_EQ(ctl(elem(statics, 1))->caption(), "Név rövid");
  EXPECT_EQ(gui::test::textOf(*ctl(elem(sles, 1))), "Kovács Kft.");
  EXPECT_EQ(gui::test::textOf(*ctl(elem(sles, 2))), "1,234,567.50");
  // Box widths: one cell more than the text; a scrolling picture gives its width + 1.
  EXPECT_EQ(ctl(elem(sles, 1))->size().width, 12 * 8);
  EXPECT_EQ(ctl(elem(sles, 3))->size().width, 11 * 8);
  EXPECT_EQ(maxRight.asNumber(), ctl(elem(sles, 2))->position().x + 13 * 8);
  // A refresh makes no new control and shows the new values.
  aGet.asArray()->at(2) = Value("Szabó Bt.");
  EXPECT_EQ(rt::debugString(LISTGETS(stateValue(), false)), "NIL");  // the form state keeps the list
  state_->members["AGETROWCOL"] = rowCol;
  EXPECT_EQ(LISTGETS(stateValue(), false).asArray().get(), rowCol.asArray().get());
  EXPECT_EQ(gui::test::textOf(*ctl(elem(sles, 1))), "Szabó Bt.");
  EXPECT_EQ(win_->members["ASLE"].asArray()->size(), 3u);
}

TEST_F(FormLayout, TabPagesCountRowsFromThePreviousPage) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  rt::PrivateScope s;
  s.declare("aGet", Value::array(std::vector<Value>(9)));
  std::vector<Value> fs;
  for (int i = 1; i <= 5; ++i) fs.push_back(spec(Value(i)));
  state_->members["AFIELD"] = Value::array(fs);
  state_->members["ADATABASE"] = descriptor({Value("A"), Value("B"), Value("C"), Value("D"), Value("E")});
  state_->members["NJEL"] = Value(2);
  auto page1 = gui::makeControl<gui::TabPage>(win_->drawingArea(), gui::Point{5, 5}, gui::Size{700, 400});
  auto page2 = gui::makeControl<gui::TabPage>(win_->drawingArea(), gui::Point{5, 5}, gui::Size{700, 400});
  Value tabs = Value::array({Value::array({Value("Egy"), Value(3)}), Value::array({Value("Kettő"), Value(2)})});
  Value pages = Value::array({Value(rt::ObjectPtr(page1)), Value(rt::ObjectPtr(page2))});
  LISTGETS(stateValue(), true, nullptr, tabs, pages);
  Value statics = win_->members["ASTATIC"];
  ASSERT_EQ(statics.asArray()->size(), 5u);
  auto ctl = [](const Value& v) { return std::dynamic_pointer_cast<gui::Control>(v.asObject()); };
  EXPECT_EQ(ctl(elem(statics, 3))->parent(), page1.get());
  EXPECT_EQ(ctl(elem(statics, 4))->parent(), page2.get());
  // Field 4 stands on row 4 of the form and row 1 of page 2.
  EXPECT_EQ(ctl(elem(statics, 4))->position().y, ctl(elem(statics, 1))->position().y);
  EXPECT_TRUE(win_->members["ASLE"].asArray()->size() == 0);  // an editable form has no value boxes
}

TEST_F(FormLayout, DisplayBlockKeepsThePictureAsAValue) {
  rt::PrivateScope s;
  Value& aGet = s.declare("aGet", Value::array({Value(1234, 0), Value("szöveg"), Value(42, 0)}));
  std::string quoted = "@R 9\"999\"";
  auto b = LGBLOCK("N", 1, quoted);
  EXPECT_EQ((*b)().asString(), rt::transform(Value(1234, 0), quoted));
  EXPECT_NE((*b)().asString().find('"'), std::string::npos);
  aGet.asArray()->at(1) = Value(5678, 0);
  EXPECT_EQ((*b)().asString(), rt::transform(Value(5678, 0), quoted));
  EXPECT_EQ((*LGBLOCK("C", 2, ""))().asString(), "szöveg");
  EXPECT_EQ((*LGBLOCK("N", 3, ""))().asString(), "        42");
  EXPECT_EQ((*SLEBLOCK("sor"))().asString(), "sor");
  EXPECT_EQ(RGET(2).asString(), "szöveg");
  EXPECT_TRUE(RGET(9).isNil());
}

TEST_F(FormLayout, CodeExplanations) {
  auto& p = openPartner();
  for (const char* k : {"A", "B"}) {
    ASSERT_TRUE(p.append());
    p.fieldPut(1, Value(k));
  }
  p.goTo(1);
  // The code table is the form's own table here: the look-up moves its record.
  standIn("KODKIF", [](rt::Args a) {
    table::workAreas().currentArea()->goTo(2);
    std::string code(rt::rtrim(a[2].stringOr("")));
    std::string text = code == "K1" ? "Készpénz" : "";
    if (a.count() >= 4) return Value(rt::padr(text, 15));
    return Value(code == "K1" ? code + " " + text : code + " Hibás kód !");
  });
  int made = 0;
  std::vector<std::string> fullTexts;
  standIn("WKODKIFGEN", [&](rt::Args a) {
    ++made;
    fullTexts.push_back(a[3].stringOr(""));
    auto label = gui::makeControl<gui::Static>(win_->drawingArea(), gui::Point{}, gui::Size{50, 16});
    label->setCaption(std::string(rt::rtrim(a[4].stringOr(""))));
    Value v{rt::ObjectPtr(label)};
    win_->members["AKODKIF"].asArray()->items.push_back(Value::array({v, a[1], a[2]}));
    return v;
  });
  rt::PrivateScope s;
  Value& aGet = s.declare("aGet", Value::array(std::vector<Value>(9)));
  Value hookResult = Value::array({Value("redo")});
  int hookRuns = 0;
  auto hook = rt::CodeBlock::fromFunction([&](rt::Args) {
    ++hookRuns;
    return hookResult;
  });
  Value explain = Value::array({descriptor({}), Value(2), Value(hook)});
  state_->members["AFIELD"] = Value::array({spec(Value(1), {Value(), Value(), Value(), explain})});
  Value rowCol = Value::array({Value::array({1, 10})});
  state_->members["AGETROWCOL"] = rowCol;
  state_->members["NJEL"] = Value(2);

  // An empty code on an editable form: no label, no hook.
  aGet.asArray()->at(1) = Value("     ");
  GKODKIF(stateValue(), 1, nullptr, Value(), Value(), Value(), Value(), Value(2));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(hookRuns, 0);

  aGet.asArray()->at(1) = Value("K1   ");
  Value got;
  GKODKIF(stateValue(), 1, &got, Value(), Value(), Value(), Value(), Value(2));
  ASSERT_EQ(made, 1);
  EXPECT_EQ(fullTexts[0], "K1 Készpénz");
  EXPECT_EQ(p.recNo(), 1u);  // the form's record is back
  EXPECT_EQ(elem(rowCol, 1).asArray()->size(), 3u);  // the label joins the field's position
  EXPECT_EQ(got.asArray().get(), hookResult.asArray().get());

  // A refresh with a code that is not found: only the caption changes, to blanks.
  aGet.asArray()->at(1) = Value("K9   ");
  Value other = Value("kept");
  GKODKIF(stateValue(), 1, &other, Value(), Value(), Value(), Value(), Value(2));
  EXPECT_EQ(made, 1);
  auto label = std::dynamic_pointer_cast<gui::Control>(elem(elem(win_->members["AKODKIF"], 1), 1).asObject());
  EXPECT_EQ(label->caption(), std::string(15, ' '));
  EXPECT_EQ(other.asString(), "kept");  // a hook result only fills an empty argument

  // A read-only form explains an empty code too; a block alone is only a hook.
  state_->members["NJEL"] = Value(4);
  state_->members["AGETROWCOL"] = Value::array({Value::array({2, 10})});
  aGet.asArray()->at(1) = Value("     ");
  GKODKIF(stateValue(), 1);
  EXPECT_EQ(made, 2);
  state_->members["AFIELD"] = Value::array({spec(Value(1), {Value(), Value(), Value(), Value(hook)})});
  int before = hookRuns;
  GKODKIF(stateValue(), 1);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(hookRuns, before + 1);
}

TEST_F(FormLayout, FullValueLines) {
  standInDarabol();
  std::string words;
  while (rt::utf8Length(words) < 200) words += "szó" + std::to_string(words.size() % 7) + " ";
  words = std::string(rt::utf8Left(words, 200));
  auto lines = fullValueLines(words);
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_EQ(rt::utf8Length(l), 80u);
    EXPECT_LE(rt::utf8Length(std::string(rt::rtrim(l))), 75u);
    if (!rt::alltrim(l).empty()) joined += (joined.empty() ? "" : " ") + std::string(rt::rtrim(l));
  }
  EXPECT_EQ(joined, std::string(rt::rtrim(words)));
  auto shortLines = fullValueLines("rövid");
  ASSERT_EQ(shortLines.size(), 3u);
  EXPECT_EQ(shortLines[0], rt::padr("rövid", 80));
  EXPECT_EQ(shortLines[2], std::string(80, ' '));
}

TEST_F(FormLayout, EditableFullValueWindow) {
  standInDarabol();
  standIn("WMG", [](rt::Args) { return Value("Kilép:Esc"); });
  std::shared_ptr<DialogStandIn> popup;
  standIn("ABLAKNYIT", [&](rt::Args) {
    popup = DialogStandIn::make();
    return Value(rt::ObjectPtr(popup));
  });
  standIn("ABLAKZAR", [&](rt::Args) {
    popup->destroy();
    return Value();
  });
  std::vector<Value> links;
  standIn("GETGEN", [&](rt::Args a) {
    links.push_back(a[8]);
    return Value(static_cast<int>(links.size()));
  });
  Value getList = Value::array({Value("outer")});
  standIn("AGETLIST", [&](rt::Args) { return getList; });
  standIn("SETAGETLIST", [&](rt::Args a) {
    getList = a[1];
    return Value();
  });
  standIn("OGETACTIVE", [](rt::Args) { return Value(); });
  standIn("SETOGETACTIVE", [](rt::Args) { return Value(); });
  int answer = 27;
  standIn("READMODALR", [&](rt::Args) {
    // The user rewrites the first line and empties the others.
    (*links[0].asBlock())(Value(rt::padr("új szöveg", 80)));
    for (size_t i = 1; i < links.size(); ++i) (*links[i].asBlock())(Value(std::string(80, ' ')));
    return Value(answer);
  });
  std::string longText;
  while (rt::utf8Length(longText) < 200) longText += "hosszú szöveg, ";
  longText = std::string(rt::utf8Left(longText, 200));
  auto field = gui::makeControl<gui::EntryField>(win_->drawingArea(), gui::Point{}, gui::Size{100, 20});
  field->setText(longText);
  Value fieldValue{rt::ObjectPtr(field)};

  DISPADAT(fieldValue, "Megjegyzés", 1);  // Esc
  EXPECT_GE(links.size(), 3u);
  EXPECT_EQ(field->text(), longText);
  EXPECT_EQ(rt::debugString(getList), "{\"outer\"}");  // the outer GET list is back

  links.clear();
  answer = 3;
  DISPADAT(fieldValue, "Megjegyzés", 1);
  EXPECT_EQ(field->text(), rt::padr("új szöveg", 200));
}

}  // namespace
}  // namespace vab
