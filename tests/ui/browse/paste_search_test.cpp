#include "ui/browse/paste_search.h"

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/dates.h"
#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;
using BD = browse::BrowseData;

namespace {

class PasteSearchTest : public BrowseTest {
 protected:
  // A browse over `key` with its seek field; SEARCH records what it is asked and moves the
  // browse only on the call numbered `movesOn`.
  void open(const std::string& name, const std::string& key) {
    const int area = makeTable(name, 5, key);
    openBrowse(area, {{1, "Szám"}, {2, "Kód"}});
    field = gui::makeControl<gui::EntryField>(win->drawingArea(), {300, 5}, {80, 20});
    (*d)[BD::oRendKeres] = Value(rt::ObjectPtr(field));
    (*d)[BD::cSearch] = Value("régi");
    sought.clear();
    provide("SEARCH", [this](rt::Args a) {
      sought.push_back(a[1]);
      return Value(static_cast<int>(sought.size()) == movesOn);
    });
  }
  std::shared_ptr<gui::EntryField> field;
  std::vector<Value> sought;
  int movesOn = 0;
};

TEST_F(PasteSearchTest, PastedTextIsSearchedAsTyped) {
  struct Case {
    const char* key;
    const char* clip;
    int movesOn;
    std::vector<Value> want;  // the values searched, in order
    const char* search;       // cSearch afterwards
    const char* shown;        // the seek field afterwards
  };
  auto texts = [](std::initializer_list<const char*> l) {
    std::vector<Value> v;
    for (const char* s : l) v.emplace_back(s);
    return v;
  };
  const rt::Date may12 = rt::Date::fromYmd(2019, 5, 12);
  const Case cases[] = {
      // Ten searches from a 3-letter paste: the letters upper-cased, then the padding blanks.
      {"KOD", "abő", 3,
       texts({"A", "AB", "ABŐ", "ABŐ ", "ABŐ  ", "ABŐ   ", "ABŐ    ", "ABŐ     ", "ABŐ      ", "ABŐ       "}),
       "ABŐ       ", "ABŐ       "},
      // The last search answers: it did not move here.
      {"KOD", "abcdefghijklmn", 9,
       texts({"A", "AB", "ABC", "ABCD", "ABCDE", "ABCDEF", "ABCDEFG", "ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJ"}),
       "ABCDEFGHIJ", "ABCDEFGHIJ"},
      // The line break is dropped after the cut: eight characters left, still ten searches.
      {"KOD", "abcdefgh\r\n", 10,
       texts({"A", "AB", "ABC", "ABCD", "ABCDE", "ABCDEF", "ABCDEFG", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH"}),
       "ABCDEFGH", "ABCDEFGH"},
      // A numeric key is searched once, with the leading digits.
      {"N", "123abc", 1, {Value::number(123)}, "123ABC    ", "123ABC    "},
      {"STOD('20190512')", "2019.05.12", 10, {}, "20190512", "2019.05.12"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    open("T" + std::to_string(++n), c.key);
    movesOn = c.movesOn;
    gui::setClipboardText(c.clip);
    const bool moved = browse::PASTEKERES(Value(rt::ObjectPtr(d)));
    EXPECT_EQ(moved, static_cast<int>(sought.size()) == c.movesOn);
    if (!c.want.empty()) {
      ASSERT_EQ(sought.size(), c.want.size());
      for (size_t i = 0; i < c.want.size(); ++i) EXPECT_TRUE(rt::valuesEqual(sought[i], c.want[i], true)) << i;
    } else {
      // A date key: each prefix of the eight digits completed into a date, ten times.
      ASSERT_EQ(sought.size(), 10u);
      EXPECT_EQ(sought[3].asDate(), rt::Date::fromYmd(2019, 1, 1));
      for (size_t i = 7; i < 10; ++i) EXPECT_EQ(sought[i].asDate(), may12) << i;
    }
    EXPECT_EQ((*d)[BD::cSearch].stringOr("?"), c.search);
    EXPECT_EQ(field->text(), c.shown);
  }
}

TEST_F(PasteSearchTest, NothingToPasteOrNoSeekFieldChangesNothing) {
  open("T", "KOD");
  gui::setClipboardText("");
  EXPECT_FALSE(browse::PASTEKERES(Value(rt::ObjectPtr(d))));
  gui::setClipboardText("abc");
  (*d)[BD::oRendKeres] = Value();
  EXPECT_FALSE(browse::PASTEKERES(Value(rt::ObjectPtr(d))));
  EXPECT_TRUE(sought.empty());
  EXPECT_EQ((*d)[BD::cSearch].stringOr(""), "régi");
}

// The browse's own search: a pasted code puts the browse on its record; the answer is the last
// search's, and the padded full text finds the record it already stands on.
TEST_F(PasteSearchTest, APastedCodeMovesTheBrowse) {
  const int area = makeTable("T", 5, "KOD");
  openBrowse(area, {{2, "Kód"}});
  auto field = gui::makeControl<gui::EntryField>(win->drawingArea(), {300, 5}, {80, 20});
  (*d)[BD::oRendKeres] = Value(rt::ObjectPtr(field));
  wa(area).goTop();
  gui::setClipboardText("k4");
  EXPECT_FALSE(browse::PASTEKERES(Value(rt::ObjectPtr(d))));
  EXPECT_EQ(wa(area).recNo(), 4u);
  EXPECT_EQ(field->text(), "K4        ");
}

TEST_F(PasteSearchTest, CharPostSendsItsKeyOnlyWhenEvaluated) {
  const int area = makeTable("T", 1);
  openBrowse(area, {{2, "Kód"}});
  const Value block = browse::CHARPOST(65, Value(rt::ObjectPtr(ctl)));
  Value mp1, mp2, obj;
  EXPECT_EQ(gui::appEvent(mp1, mp2, obj, 1), 0);
  rt::evalBlock(block);
  ASSERT_EQ(gui::appEvent(mp1, mp2, obj, 1), gui::ev::Keyboard);
  EXPECT_EQ(mp1.numberOr(0), 65);
  EXPECT_TRUE(mp2.isNil());
  EXPECT_EQ(obj.asObject(), std::static_pointer_cast<rt::Object>(ctl));
}

}  // namespace
