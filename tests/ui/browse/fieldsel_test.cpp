#include "ui/browse/fieldsel.h"

#include <functional>

#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "ui/browse/abrowsedata.h"
#include "ui/browse/browse_fixture.h"
#include "util/value_text.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

// The chooser over table T (see makeTable). Its picker stands in here: it records what it was
// given and acts on the rows and the full set as the user would.
class FieldSelTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    makeTable("T", 3);
    provide("AVALASZT", [this](rt::Args a) {
      ++shown;
      caller = rt::procName(0);
      window = a[1];
      title = a[2].stringOr("");
      headings = a[3];
      colours = a[5];
      rows = a[10];
      lengths = a[11];
      if (user) user(a.ref(10), a.ref(8));
      return Value(false);  // as Esc does
    });
  }
  // Titles {Szám, Kód, Log, Összeg}; field headings two-line where given.
  static Value descriptor() {
    return arr({arr({Value("T"), Value("Teszt"), Value(false)}), arr({Value("Szám"), Value("Kód"), Value("Log"), Value("Összeg")}),
                arr({Value("Sorszám"), Value("Kód"), Value("Log"), Value("Összeg")})});
  }
  // A computed column: heading (two lines split by ";"), value block, type letter.
  static Value computed(const std::string& heading, Value v, const std::string& type = "C") {
    return arr({Value(heading), blk([v](rt::Args) { return v; }), Value(type)});
  }
  static std::vector<std::string> row(const Value& rows, size_t i) {
    std::vector<std::string> out;
    for (const Value& v : rows.asArray()->items[i - 1].asArray()->items) out.push_back(rt::debugString(v));
    return out;
  }
  // The user's moves: switch row i's shown flag, switch its sum marker, move row i up.
  static void flip(Value& rows, size_t i, size_t shownAt) {
    Value& f = rows.asArray()->items[i - 1].asArray()->items[shownAt - 1];
    f = Value(!f.asLogical());
  }
  static void moveUp(Value& rows, Value& full, size_t i) {
    std::swap(rows.asArray()->items[i - 1], rows.asArray()->items[i - 2]);
    std::swap(full.asArray()->items[i - 1], full.asArray()->items[i - 2]);
  }

  int shown = 0;
  std::string caller, title;
  Value window, headings, colours, rows, lengths;
  std::function<void(Value& rows, Value& full)> user;
};

TEST_F(FieldSelTest, RowsWindowAndHeadingsOfATableWithTotals) {
  const Value wide = computed("Abcde;Fgh", Value("abcdefghijkl"));
  const Value narrow = computed("Vwxyz;Abc", Value("xy"));
  const Value amount = computed("Összeg", Value::number(12.5, 1), "N");
  Value full = arr({Value(1), wide, narrow, amount});
  Value current = arr({Value(1), amount, wide});
  Value sums = arr({amount});
  const int area = table::workAreas().current();
  wa(area).goTo(2);
  const uint32_t rec = wa(area).recNo();
  Value result = browse::FIELDSEL(descriptor(), full, current, &sums);
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(caller, "FIELDSEL") << "the picker knows its caller";
  EXPECT_EQ(title, "Lista oszlopok kiválasztása");
  EXPECT_EQ(rt::debugString(headings), rt::debugString(arr({Value("Választható mező"), Value("Összegzés"), Value("Mezőhossz")})));
  EXPECT_EQ(rt::debugString(colours), rt::debugString(arr({Value("{|x|if(TColor(4),{7,8},{15,8})}")})));
  // Four columns of a four-field table: rows 1 to 1 + 4 + 3; no title beyond 27 characters.
  EXPECT_EQ(rt::debugString(window), rt::debugString(arr({Value(1), Value(2), Value(8), Value(34), Value(ABROWSESZIN()),
                                                          Value(true), Value(3), Value(1)})));
  EXPECT_EQ(row(rows, 1)[0], "\"Szám     \"") << "the first title is padded to the longest";
  EXPECT_EQ(row(rows, 1)[1], "\"     \"") << "the first row never shows the number marker";
  EXPECT_EQ(row(rows, 2), (std::vector<std::string>{"\"Abcde Fgh\"", "\" \"", "13", ".T."}));
  EXPECT_EQ(row(rows, 3), (std::vector<std::string>{"\"Vwxyz Abc\"", "\" \"", "6", ".F."}));
  EXPECT_EQ(row(rows, 4)[1], "\"Össz.\"") << "a totalled column";
  EXPECT_EQ(rt::debugString(lengths.asArray()->items[1]), "13");
  // Unchanged rows give the current set in the full set's order; the work area is as before.
  EXPECT_EQ(rt::debugString(result), rt::debugString(arr({Value(1), wide, amount})));
  EXPECT_EQ(rt::debugString(current), rt::debugString(result));
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(wa(area).recNo(), rec);

  // Not totalled, a numeric column offers the number marker; without a sum set there is no marker.
  sums = arr({});
  browse::FIELDSEL(descriptor(), full, current, &sums);
  EXPECT_EQ(row(rows, 4)[1], "\"Szám \"");
  Value none = Value(7);
  browse::FIELDSEL(descriptor(), full, current, &none);
  EXPECT_EQ(rt::debugString(headings), rt::debugString(arr({Value("Választható mező"), Value("Mezőhossz")})));
  EXPECT_EQ(row(rows, 4).size(), 3u);
  EXPECT_EQ(row(rows, 4)[2], ".T.");
  EXPECT_EQ(none.numberOr(0), 7) << "nothing is written into a sum argument that is no set";
}

TEST_F(FieldSelTest, TheRowsAsLeftDecideOrderShownAndTotalsAfterEsc) {
  const Value a = computed("A", Value::number(1, 0), "N"), b = computed("B", Value::number(2, 0), "N"),
              c = computed("C", Value::number(3, 0), "N");
  Value full = arr({a, b, c});
  Value current = arr({a, b, c});
  Value sums = arr({});
  user = [](Value& r, Value& f) {
    moveUp(r, f, 3);  // C above B
    flip(r, 1, 4);    // A off
    r.asArray()->items[1].asArray()->items[1] = Value(browse::CSUM());  // C totalled
  };
  browse::FIELDSEL(descriptor(), full, current, &sums);
  EXPECT_EQ(rt::debugString(full), rt::debugString(arr({a, c, b}))) << "the full set follows the moved row";
  EXPECT_EQ(rt::debugString(current), rt::debugString(arr({c, b}))) << "closed with Esc, the changes still apply";
  EXPECT_EQ(rt::debugString(sums), rt::debugString(arr({c})));
}

TEST_F(FieldSelTest, ChangedOnlyWhenTheShownColumnsDiffer) {
  struct Case {
    const char* what;
    std::function<void(Value&, Value&)> user;
    bool changed;
  } cases[] = {
      {"nothing", nullptr, false},
      {"off and on again", [](Value& r, Value&) {
         flip(r, 2, 3);
         flip(r, 2, 3);
       }, false},
      {"two shown columns swapped", [](Value& r, Value& f) { moveUp(r, f, 2); }, true},
      {"one switched off", [](Value& r, Value&) { flip(r, 3, 3); }, true},
  };
  for (const Case& k : cases) {
    auto state = std::make_shared<BrowseData>();
    (*state)[BrowseData::aDataBase] = descriptor();
    (*state)[BrowseData::aFldSpecSav] = arr({Value(1), Value(2), Value(3)});
    (*state)[BrowseData::aFldSpecW] = arr({Value(1), Value(2), Value(3)});
    user = k.user;
    EXPECT_EQ(browse::BRFLDSPEC(Value(rt::ObjectPtr(state))), k.changed) << k.what;
    EXPECT_EQ(rows.asArray()->items[0].asArray()->size(), 3u) << "a browse without sums has no marker";
  }
}

TEST_F(FieldSelTest, APickerChoosesAmongItsOwnHeadingsByColumnNumber) {
  auto state = std::make_shared<browse::ABrowseData>();
  (*state)[browse::ABrowseData::aFldSpecSav] = arr({Value(2), Value(1), Value(3)});
  (*state)[browse::ABrowseData::aFldSpecW] = arr({Value(2), Value(1)});
  const Value heads = arr({Value("Név"), Value("Kód;szám"), Value("Összeg")});
  const Value data = arr({arr({Value("Kovács"), Value("K1"), Value::number(1250, 0)})});
  user = [](Value& r, Value&) { flip(r, 3, 3); };
  EXPECT_TRUE(browse::BRFLDSPEC(Value(rt::ObjectPtr(state)), heads, data));
  EXPECT_EQ(row(rows, 1), (std::vector<std::string>{"\"Kód szám\"", "9", ".T."}));
  EXPECT_EQ(row(rows, 2), (std::vector<std::string>{"\"Név\"", "7", ".T."}));
  EXPECT_EQ(rt::debugString((*state)[browse::ABrowseData::aFldSpecW]), rt::debugString(arr({Value(2), Value(1), Value(3)})));
  // Forty headings fill the screen down to row 24.
  user = nullptr;
  std::vector<Value> forty;
  for (int i = 1; i <= 40; ++i) forty.emplace_back("H" + std::to_string(i));
  Value full = arr({Value(1)}), current = arr({Value(1)});
  browse::FIELDSEL(Value(), full, current, nullptr, Value::array(forty), arr({arr({Value(1)})}));
  EXPECT_EQ(window.asArray()->items[2].numberOr(0), 24);
}

TEST_F(FieldSelTest, ASavedListRunAgainKeepsItsColumnsUnlessABrowseIsOpen) {
  struct Case {
    std::vector<const char*> stack;
    bool shows;
  } cases[] = {{{}, true}, {{"KIMDOPROC"}, false}, {{"KIMDOPROC", "KODBROWSE"}, true}, {{"KIMDOPROC", "AVALASZT"}, true}};
  for (const Case& k : cases) {
    shown = 0;
    std::vector<std::unique_ptr<rt::ProcFrame>> frames;
    for (const char* f : k.stack) frames.push_back(std::make_unique<rt::ProcFrame>(f));
    Value full = arr({Value(1), Value(2)}), current = arr({Value(2)});
    user = [](Value& r, Value&) { flip(r, 1, 3); };
    Value r = browse::FIELDSEL(descriptor(), full, current);
    EXPECT_EQ(shown, k.shows ? 1 : 0) << k.stack.size();
    EXPECT_EQ(r.asArray()->size(), k.shows ? 2u : 1u);
  }
}

TEST_F(FieldSelTest, ExactSearchInAColumnSet) {
  const Value spec = arr({Value("A")});
  const Value set = arr({Value(1), Value("ab"), spec});
  struct Case {
    Value v;
    size_t at;
  } cases[] = {{Value(1), 1}, {Value("1"), 0}, {Value("a"), 0}, {Value("ab"), 2}, {spec, 3}, {arr({Value("A")}), 0}};
  for (const Case& k : cases) EXPECT_EQ(browse::T_E_KERES(set, k.v), k.at) << rt::debugString(k.v);
}

}  // namespace
