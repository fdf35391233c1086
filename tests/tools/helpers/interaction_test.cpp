// The stock-change confirmation in the three languages and marking every row of a pick list.
#include "tools/helpers/interaction.h"

#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "ui/entry/yesno.h"

namespace vab::testing {
namespace {

using rt::Value;

TEST(StockChangeConfirmation, NamesTheDocumentInItsLanguageAndAnswersTheLetterChosen) {
  struct Box {
    std::string title, text, captions, letters;
  } box;
  std::string answer;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    box = {a[2].stringOr("?"), a[3].stringOr("?"), a[4].stringOr("?"), a[5].stringOr("?")};
    return Value(answer);
  });
  int language = 1;
  rt::registerFunction("R_NYELVM", [&](rt::Args) { return Value(language); });
  const struct {
    int language, kind;
    const char* title;
    const char* text;
  } cases[] = {
      {1, 1, "Készletmódosítás következik !", "A szállító véglegesítése és a|készletváltozás átvezetése következik.|A rögzítés hibátlan ?"},
      {1, 2, "Készletmódosítás következik !", "A számla véglegesítése és a|készletváltozás átvezetése következik.|A rögzítés hibátlan ?"},
      {1, 3, "Készletmódosítás következik !", "A beszállító véglegesítése és a|készletváltozás átvezetése következik.|A rögzítés hibátlan ?"},
      {2, 3, "Lagerstandmodifikation !", "O.K. ?"},
      {3, 2, "", "O.K. ?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.kind));
    language = c.language;
    answer = c.language == 1 ? "I" : c.language == 2 ? "J" : "Y";
    EXPECT_EQ(tools::MMGKER(c.kind), answer);
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.captions, INGEN(1));
    EXPECT_EQ(box.letters, INGEN(2));
  }
  // By name, as the line editors ask it.
  language = 1;
  answer = "N";
  EXPECT_EQ(rt::callFunction("MMGKER", {Value(2)}).stringOr(""), "N");
  EXPECT_NE(box.text.find("A számla"), std::string::npos);
}

TEST(MarkAll, SetsTheLastElementOfEveryRowAsLongAsTheFirst) {
  auto row = [](std::vector<Value> v) { return Value::array(std::move(v)); };
  const Value rows = Value::array({row({Value("A"), Value(1), Value(false)}), row({Value("B"), Value(2), Value(false)}),
                                   row({Value("C"), Value(3), Value(true)}), row({Value("D")})});
  rt::callFunction("MINDJELOL", {rows, Value()});
  const auto& r = rows.asArray()->items;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r[static_cast<size_t>(i)].asArray()->items[2].logicalOr(false)) << i;
  // A row shorter than the first has no mark to set.
  EXPECT_EQ(r[3].asArray()->items.size(), 1u);
  EXPECT_EQ(r[3].asArray()->items[0].stringOr(""), "D");
  // An empty list stays empty.
  const Value none = Value::array();
  tools::MINDJELOL(none, Value());
  EXPECT_TRUE(none.asArray()->items.empty());
}

}  // namespace
}  // namespace vab::testing
