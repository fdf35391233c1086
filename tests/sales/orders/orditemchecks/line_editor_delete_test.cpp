// F9 of the invoice line editor when an invoice is changed: the row delete and recall of the
// order module marks the line, and leaving posts the stock as the lines now stand, so a deleted
// line's quantity comes back and a recalled line's is taken.
#include <algorithm>

#include "app/menu/hotkeys.h"
#include "platform/rt/registry.h"
#include "sales/lines/line_editor.h"
#include "sales/lines/lines_fixture.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using sales::lines::SZTETKARB;

class LineEditorDelete : public LineEditorTest {
 protected:
  void SetUp() override {
    LineEditorTest::SetUp();
    stock("A27", 10);
    stock("A18", 10);
    rt::registerFunction("MMG", [this](rt::Args a) { return ++deleteQuestions, Value(a[1].numberOr(0) == 1); });
  }
  void stored(const char* number, int item, const char* article, double qty, bool deleted = false) {
    add("szlatet",
        {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(qty, 2)},
         {"ELEGYSAR", Value(100.0, 2)}, {"SZTAFA", Value("27")}, {"STRAKTAR", Value(1)}},
        deleted);
  }
  int deleteQuestions = 0;
};

TEST_F(LineEditorDelete, F9DeletesOrRecallsALineAndLeavingPostsItsStock) {
  struct Case {
    const char* name;
    bool secondDeleted;  // the A18 line stored deleted
    double a27, a18;     // stock taken by the invoice after leaving
    bool deletedAfter;
    int questions;  // delete questions asked (a recall asks its own)
  };
  const std::vector<Case> cases = {
      {"delete the A18 line: its 3 come back", false, 5, 0, true, 1},
      {"recall a deleted A18 line: its 3 are taken", true, 5, 3, false, 0},
  };
  answers = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = std::string("F") + std::to_string(&c - cases.data());
    const double s27 = stockOf("A27"), s18 = stockOf("A18");
    invoice(number.c_str());
    stored(number.c_str(), 1, "A27", 5);
    stored(number.c_str(), 2, "A18", 3, c.secondDeleted);
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* lw = table::workAreas().currentArea();
    ASSERT_TRUE(lw->seek(Value(rt::padr(number, 10)), false));
    util::callIfExists("KESZLETMOD", {Value(number), Value(1), Value(static_cast<int>(lw->recNo())), Value(), Value(1)});
    ASSERT_EQ(s27 - stockOf("A27"), 5);
    ASSERT_EQ(s18 - stockOf("A18"), c.secondDeleted ? 0 : 3);
    onHeader(number.c_str());
    deleteQuestions = 0;
    boxes.clear();
    answers = {"I"};  // the recall's question
    std::string keyHelp;
    bool markedInBrowse = false;
    browse({[&](rt::Args a, int& key) {
      keyHelp = a[3].asArray()->at(2).stringOr("");
      table::WorkArea* w = table::workAreas().currentArea();
      // The cursor on the A18 line, deleted rows shown as the browse shows them.
      bool& hide = rt::currentTask().settings.deleted;
      const bool hid = hide;
      hide = false;
      w->seek(Value(rt::padr(number, 10)), false);
      w->skip(1);
      hide = hid;
      const Value f9 = SETKEY_R(-8);
      EXPECT_TRUE(f9.isBlock());
      if (f9.isBlock()) rt::evalBlock(f9);
      markedInBrowse = w->deleted();
      key = 10;
      return rt::evalBlock(a[6]);
    }});
    EXPECT_GT(SZTETKARB(args(number.c_str(), 2)), 0);
    EXPECT_NE(keyHelp.find(",F9:Tétel törlés"), std::string::npos);
    EXPECT_EQ(markedInBrowse, c.deletedAfter);
    EXPECT_EQ(deleteQuestions, c.questions);
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const std::string& b) { return b.find("nem érhető el") != std::string::npos; }), 0);
    EXPECT_EQ(s27 - stockOf("A27"), c.a27);
    EXPECT_EQ(s18 - stockOf("A18"), c.a18);
    EXPECT_EQ(storedLines(number.c_str()).size(), c.deletedAfter ? 1u : 2u);
  }
}

}  // namespace
}  // namespace vab::testing
