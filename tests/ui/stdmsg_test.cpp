// The standard messages by number, answered as the user would; the action words and column
// headings in each language.
#include <gtest/gtest.h>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/texts/stdmsg.h"
#include "util/value_text.h"
#include "ui_test_support.h"

namespace vab {
namespace {

using rt::Value;

class StdMsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    language(1);
    detail::resetLmg();
  }
  void TearDown() override {
    rt::publics::release("R_Nyelv");
    rt::publics::release("lHun");
    rt::unregisterFunction("TRACEKELL");
    rt::unregisterFunction("GTRACE");
    detail::resetLmg();
  }
  void language(int code) {
    rt::publics::set("R_Nyelv", code);
    rt::publics::set("lHun", code == 1);
  }
};

TEST_F(StdMsgTest, AnswersByNumber) {
  struct Case {
    int lang, n;
    std::vector<int> keys;
    std::string title, text;  // of the one box; empty title: none expected
    Value want;
  } cases[] = {
      {1, 1, {'I'}, "TÖRLÉS", "Valóban törölni akarja ?", Value(true)},
      {1, 1, {'N'}, "TÖRLÉS", "Valóban törölni akarja ?", Value(false)},
      {1, 1, {gui::key::Esc}, "TÖRLÉS", "Valóban törölni akarja ?", Value(false)},
      {2, 1, {'J'}, "Löschen", "Sind Sie sicher ?", Value(true)},
      {3, 3, {'Y'}, "Print", "Printing Ok ?", Value(true)},
      {1, 4, {'N'}, "Készletmódosítás következik !", "Hibátlan ?", Value("N")},
      {1, 4, {gui::key::Esc}, "Készletmódosítás következik !", "Hibátlan ?", Value(" ")},
      {3, 5, {'Y'}, "Print", "Rechnungsdruck ?", Value(true)},  // German text for English
      {2, 7, {'N'}, "Drucken", "Speichern ?", Value(false)},
      {1, 0, {}, "Figyelem !", "Nincs a kérésnek megfelelő adat", Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.n));
    language(c.lang);
    Value got = Value("unset");
    auto seen = testing::runInThreadAnsweringBoxes([&] { got = MMG(c.n); }, c.keys);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, c.title);
    ASSERT_FALSE(seen[0].lines.empty());
    EXPECT_EQ(seen[0].lines[0], c.text);
    EXPECT_TRUE(got.isNil() ? c.want.isNil() : rt::valuesEqual(got, c.want, true)) << DATATOSTR(got);
  }
}

TEST_F(StdMsgTest, NoDataAfterEscInAThreadIsSilent) {
  struct Case {
    Value lastKey;
    size_t boxes;
  } cases[] = {{Value(27), 0}, {Value(13), 1}, {Value(), 1}};
  for (const auto& c : cases) {
    auto th = std::make_shared<testing::TestThreadR>();
    th->nLastKey = c.lastKey;
    auto seen = testing::runInThreadAnsweringBoxes([] { MMG(2); }, {}, th);
    EXPECT_EQ(seen.size(), c.boxes);
  }
  // The main thread always shows it.
  auto seen = testing::runAnsweringBoxes([] { MMG(2); });
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(testing::runInThreadAnsweringBoxes([] { MMG(-1); }).empty());
}

TEST_F(StdMsgTest, DeleteWritesTraceOnlyOnYes) {
  std::vector<std::string> kinds;
  rt::registerFunction("TRACEKELL", [](rt::Args) { return Value(true); });
  rt::registerFunction("GTRACE", [&kinds](rt::Args a) {
    kinds.push_back(a[2].stringOr("?"));
    return Value();
  });
  testing::runInThreadAnsweringBoxes([] { MMG(1); }, {'N'});
  testing::runInThreadAnsweringBoxes([] { MMG(1); }, {gui::key::Esc});
  EXPECT_TRUE(kinds.empty());
  // No table is current in the thread: a yes answers true and writes nothing to trace.
  Value got;
  testing::runInThreadAnsweringBoxes([&] { got = MMG(1); }, {'I'});
  EXPECT_TRUE(got.logicalOr(false));
}

TEST_F(StdMsgTest, ActionWordsAndHeadings) {
  struct Case {
    int lang, n;
    Value flag;
    std::string want;
  } cases[] = {
      {1, 2, Value(true), "módosítása"}, {1, 3, Value(true), "törlése"}, {1, 4, Value(true), "áttekintése"},
      {1, 1, Value(true), "felvitele"},  {1, 3, Value(), "Áttekintés:Enter"}, {1, 1, Value(), "Módosítás:Enter"},
      {2, 2, Value(true), "änderung"},   {2, 1, Value(true), "Neu"}, {2, 2, Value(), "Löschen:Enter"},
      {4, 3, Value(), "Videti:Enter"},   {4, 2, Value(true), "ispravka"},
  };
  for (const auto& c : cases) {
    language(c.lang);
    detail::resetLmg();
    EXPECT_EQ(LMG(c.n, c.flag), c.want) << c.lang << "/" << c.n;
  }
  // The words are kept for the run: a later language change does not reach them.
  language(1);
  detail::resetLmg();
  LMG(1);
  language(2);
  EXPECT_EQ(LMG(1), "Módosítás:Enter");

  language(1);
  EXPECT_NE(R_IDSTR(15), R_IDSTR(16));
  EXPECT_EQ(R_IDSTR(15), "Hátralék");
  EXPECT_EQ(R_IDSTR(27), "Felad.;azon");
  language(2);
  EXPECT_EQ(R_IDSTR(15), "Zu Bezahlen");
  EXPECT_EQ(R_IDSTR(16), "Zu Bezahlen");
  language(4);
  EXPECT_EQ(R_IDSTR(29), "Balance");
}

}  // namespace
}  // namespace vab
