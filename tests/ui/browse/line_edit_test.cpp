// The line editor: new lines numbered after the header's highest (taken again after the append,
// so two workstations never share one), written with the header key and added to the browse's
// record list; changes under the record lock, refused for a line gone elsewhere; refused locks,
// appends and keyless lines write nothing; the form's title, place and the finish question.
#include "ui/browse/line_edit.h"

#include <deque>
#include <fstream>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "ui/browse/line_fixture.h"
#include "ui/texts/stdmsg.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class LineEditTest : public LineTableTest {
 protected:
  void SetUp() override {
    LineTableTest::SetUp();
    access_detail::setRetryWait([](int) {});
    browse::line_edit_detail::resetConfirmSwitch();
    // Header 000101: lines 1, 5, 3 (the highest is not the last); 000102: line 1.
    makeTables({{"000101", 1, 1}, {"000101", 5, 2}, {"000101", 3, 0}, {"000102", 1, 4}}, {"000101", "000102"});
    // The form: each pass takes the next step of the script (what the user types, how the form
    // ends) and records what it was shown.
    provide("AGETINP", [this](rt::Args a) {
      Shown s;
      s.title = a[3].asArray()->items[0].stringOr("");
      s.help = a[3].asArray()->items[1].stringOr("");
      s.fields = a[4];
      s.mode = static_cast<int>(a[5].numberOr(0));
      s.winPos = a[19];
      Value* aGet = rt::varRef("aGet");
      s.values = aGet ? aGet->asArray()->items : std::vector<Value>{};
      s.record = wa(tet).recNo();
      shown.push_back(s);
      if (script.empty()) return Value(27);
      Step step = script.front();
      script.pop_front();
      if (step.during) step.during();
      if (aGet && step.qty >= 0) aGet->asArray()->items[2] = Value::number(step.qty, 2);
      a.ref(18) = Value(step.finish);
      a.ref(19) = arr({Value(40), Value(60)});  // where the user left the form
      return Value(step.code);
    });
    provide("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(boxAnswer);
    });
    provide("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // no retry of a refused lock
    // The access layer, with an append that another workstation's lock can refuse.
    const rt::FunctionInfo access = *rt::findFunction("DB_IO");
    provide("DB_IO", [this, access](rt::Args a) {
      if (refuseAppend && a[2].numberOr(0) == 8) return Value(false);
      return access.fn(a);
    });
  }
  struct Step {
    int code;
    double qty = -1;  // typed into the quantity, when not negative
    bool finish = false;
    std::function<void()> during = {};  // what happens elsewhere while the form is open
  };
  // A second workstation: its own task, with its own handles of the line table and its index.
  void elsewhere(const std::function<void(table::WorkArea&)>& change) {
    const std::string bag = wa(tet).orderBag(1);
    rt::Task other("station 2");
    rt::TaskScope in(other);
    table::OpenSpec spec;
    spec.file = (dir_ / "SZLATET.DBF").string();
    table::WorkArea& t = *table::workAreas().area(table::workAreas().use(spec, 0));
    t.addIndexFile(bag);
    t.setOrder(1);
    change(t);
    t.commit();
    t.unlockAll();
    table::workAreas().closeAll();
  }
  // The line numbers of header `key`, in record order.
  std::vector<int> lineNumbers(const std::string& key) {
    std::vector<int> out;
    for (uint32_t r = 1; r <= wa(tet).lastRec(); ++r) {
      wa(tet).goTo(r);
      if (wa(tet).fieldGet(1).asString() == key) out.push_back(static_cast<int>(wa(tet).fieldGet(2).asInt()));
    }
    return out;
  }
  struct Shown {
    std::string title, help;
    Value fields, winPos;
    int mode = 0;
    std::vector<Value> values;
    uint32_t record = 0;
  };
  // The hooks a document module may set, each counting its runs.
  void hooks(rt::PrivateScope& scope) {
    scope.declare("bTEvalBlock", blk([this](rt::Args a) {
                    evalModes.push_back(static_cast<int>(a[1].numberOr(0)));
                    return Value();
                  }));
    scope.declare("aTetSumBlock", arr({arr({Value(2), blk([this](rt::Args) {
                                              ++footerRuns;
                                              return Value(1);
                                            }),
                                            Value(2)})}));
  }
  std::deque<Step> script;
  std::vector<Shown> shown;
  std::vector<std::string> boxes;
  std::string boxAnswer = "N";
  std::vector<int> evalModes;
  int footerRuns = 0;
  bool refuseAppend = false;
};

TEST_F(LineEditTest, NewLineTakesTheHighestNumberPlusOneAndJoinsTheList) {
  rt::PrivateScope scope;
  hooks(scope);
  Grid g = grid(tet, "SZLATET", "000101");
  ASSERT_EQ(listed(g), (std::vector<int>{1, 3, 2}));
  wa(tet).goTo(1);
  script = {{3, 7}};
  Value finished, pos;
  const Value r = browse::TBREKEDIT1(g.state(), 1, Value(true), &finished, &pos);
  EXPECT_EQ(r.numberOr(0), 3);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].values[0].stringOr(""), "000101");
  EXPECT_EQ(shown[0].values[1].numberOr(0), 6);  // 5 + 1, though the last line written is 3
  ASSERT_EQ(wa(tet).lastRec(), 5u);
  wa(tet).goTo(5);
  EXPECT_EQ(wa(tet).fieldGet(1).asString(), "000101");
  EXPECT_EQ(wa(tet).fieldGet(2).numberOr(0), 6);
  EXPECT_EQ(wa(tet).fieldGet(3).numberOr(0), 7);
  EXPECT_EQ(listed(g), (std::vector<int>{1, 3, 2, 5}));
  EXPECT_TRUE(wa(tet).lockList().empty());
  EXPECT_EQ(evalModes, (std::vector<int>{1}));
  EXPECT_EQ(footerRuns, 1);
  EXPECT_EQ(pos.asArray()->items[0].numberOr(0), 40);  // the form's place comes back
}

// Another workstation adds line 6 to the invoice while this one's new-line form is open (it
// showed 6 too): the number is taken again after the append, so this line becomes 7.
TEST_F(LineEditTest, TwoStationsAddingLinesToOneInvoiceNeverShareANumber) {
  rt::PrivateScope scope;
  hooks(scope);
  Grid g = grid(tet, "SZLATET", "000101");
  wa(tet).goTo(1);
  script = {{3, 7}};
  script.front().during = [this] {
    elsewhere([](table::WorkArea& t) {
      ASSERT_TRUE(t.append());
      t.fieldPut(1, Value("000101"));
      t.fieldPut(2, Value::number(6, 0));
      t.fieldPut(3, Value::number(2, 2));
    });
  };
  EXPECT_EQ(browse::TBREKEDIT1(g.state(), 1, Value(true), nullptr, nullptr).numberOr(0), 3);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].values[1].numberOr(0), 6);  // what the form showed
  EXPECT_EQ(lineNumbers("000101"), (std::vector<int>{1, 5, 3, 6, 7}));
  EXPECT_EQ(lineNumbers("000102"), (std::vector<int>{1}));
  wa(tet).goTo(6);
  EXPECT_EQ(wa(tet).fieldGet(3).numberOr(0), 7);  // this station's line, with what was typed
  EXPECT_TRUE(wa(tet).lockList().empty());
}

// The form's checks select another table (an article's earlier lines, a price box): the new
// line is still written into the browse's table, and the other table is left as it was.
TEST_F(LineEditTest, ANewLineGoesIntoTheBrowsesTableWhateverTheFormSelected) {
  rt::PrivateScope scope;
  hooks(scope);
  Grid g = grid(tet, "SZLATET", "000101");
  wa(tet).goTo(1);
  const uint32_t headers = wa(fej).lastRec();
  script = {{3, 7}};
  script.front().during = [this] {
    table::workAreas().select(fej);
    wa(fej).goTo(1);
  };
  EXPECT_EQ(browse::TBREKEDIT1(g.state(), 1, Value(true), nullptr, nullptr).numberOr(0), 3);
  EXPECT_EQ(wa(fej).lastRec(), headers);
  wa(fej).goTo(1);
  EXPECT_EQ(wa(fej).fieldGet(1).asString(), "000101");
  EXPECT_EQ(lineNumbers("000101"), (std::vector<int>{1, 5, 3, 6}));
  wa(tet).goTo(5);
  EXPECT_EQ(wa(tet).fieldGet(3).numberOr(0), 7);
  EXPECT_TRUE(wa(tet).lockList().empty());
}

// A change of a line that another workstation deleted, or moved to another invoice, after the
// browse read it is refused with a message once the lock has read the line again: no form,
// nothing written, the browse shows the lines left.
TEST_F(LineEditTest, AChangeOfALineGoneElsewhereIsRefused) {
  struct Case {
    const char* what;
    std::function<void(table::WorkArea&)> change;
  } cases[] = {
      {"deleted", [](table::WorkArea& t) { t.deleteRecord(); }},
      {"moved to another invoice", [](table::WorkArea& t) { t.fieldPut(1, Value("000102")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    makeTables({{"000101", 1, 1}, {"000101", 5, 2}, {"000101", 3, 0}, {"000102", 1, 4}}, {"000101", "000102"});
    shown.clear();
    boxes.clear();
    rt::PrivateScope scope;
    hooks(scope);
    Grid g = grid(tet, "SZLATET", "000101");
    ASSERT_EQ(listed(g), (std::vector<int>{1, 3, 2}));
    wa(tet).goTo(1);
    elsewhere([&](table::WorkArea& t) {
      t.goTo(1);
      ASSERT_TRUE(t.rlock());
      c.change(t);
    });
    wa(tet).goTo(1);
    script = {{3, 9}};
    EXPECT_EQ(browse::TBREKEDIT1(g.state(), 2, Value(false), nullptr, nullptr).numberOr(0), 27);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(evalModes.empty());
    EXPECT_TRUE(wa(tet).lockList().empty());
    gui::Browse& b = g.ctl->browse();
    std::string rows;
    for (int r = 1; r <= b.filledRows(); ++r) rows += std::string(rt::alltrim(b.cellText(r, 1))) + " ";
    EXPECT_EQ(rows, "3 5 ");
    rt::currentTask().settings.deleted = false;
    wa(tet).goTo(1);
    EXPECT_EQ(wa(tet).fieldGet(3).numberOr(0), 1);
    rt::currentTask().settings.deleted = true;
    g.win->destroy();
  }
}

TEST_F(LineEditTest, NewLineOfAHeaderWithoutLinesTakesTheKeyFromTheLinkBlock) {
  rt::PrivateScope scope;
  scope.declare("TBAzonBlk", arr({arr({Value(1), blk([](rt::Args) { return Value("000200"); })}),
                                  arr({Value(4), Value::number(9.5, 2)})}));
  Grid g = grid(tet, "SZLATET");
  (*g.data)[browse::BrowseData::cWBFileNev] = Value();
  wa(tet).goBottom();
  wa(tet).skip(1);  // end of file: no line to continue
  script = {{3, 2}};
  EXPECT_EQ(browse::TBREKEDIT1(g.state(), 1, Value(false), nullptr, nullptr).numberOr(0), 3);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].values[1].numberOr(0), 1);
  ASSERT_EQ(wa(tet).lastRec(), 5u);
  wa(tet).goTo(5);
  EXPECT_EQ(wa(tet).fieldGet(1).asString(), "000200");
  EXPECT_EQ(wa(tet).fieldGet(4).numberOr(0), 9.5);
}

TEST_F(LineEditTest, RefusedWritesLeaveNoTraceAndRunNoHooks) {
  struct Case {
    const char* name;
    int mode;
    bool atEnd;      // the table stands at its end (no header key)
    bool noAppend;   // the append is refused
    bool lockLine;   // another handle holds line 1 (change refused)
    size_t forms;    // forms shown
    size_t messages;
  } cases[] = {
      {"new line without a header key", 1, true, false, false, 0, 1},
      {"append refused", 1, false, true, false, 1, 0},
      {"lock refused", 2, false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    rt::PrivateScope scope;
    hooks(scope);
    scope.declare("TBGetFeldBlk", blk([this](rt::Args) {
                    ++footerRuns;
                    return Value();
                  }));
    shown.clear();
    boxes.clear();
    Grid g = grid(tet, "SZLATET", "000101");
    if (c.atEnd) {
      (*g.data)[browse::BrowseData::cWBFileNev] = Value();
      wa(tet).goBottom();
      wa(tet).skip(1);
    } else {
      wa(tet).goTo(1);
    }
    const int other = table::workAreas().use([&] {
      table::OpenSpec s;
      s.file = (dir_ / "SZLATET.DBF").string();
      s.alias = "MASIK";
      return s;
    }(), 0);
    refuseAppend = c.noAppend;
    if (c.lockLine) {
      wa(other).goTo(1);
      ASSERT_TRUE(wa(other).rlock());
    }
    table::workAreas().select(tet);
    script = {{3, 8}};
    Value finished;
    EXPECT_EQ(browse::TBREKEDIT1(g.state(), c.mode, Value(true), &finished, nullptr).numberOr(0), 27) << c.name;
    EXPECT_EQ(shown.size(), c.forms) << c.name;
    EXPECT_EQ(boxes.size(), c.messages) << c.name;
    EXPECT_EQ(wa(tet).lastRec(), 4u) << c.name;
    wa(tet).goTo(1);
    EXPECT_EQ(wa(tet).fieldGet(3).numberOr(0), 1) << c.name;
    EXPECT_TRUE(evalModes.empty()) << c.name;
    EXPECT_EQ(footerRuns, 0) << c.name;
    EXPECT_EQ(listed(g).size(), c.atEnd ? 0u : 3u) << c.name;
    table::workAreas().close(other);
    table::workAreas().select(tet);
  }
}

TEST_F(LineEditTest, ChangeWritesUnderTheLockAndAnEmptyLineIsAnnouncedAsNew) {
  rt::PrivateScope scope;
  hooks(scope);
  Grid g = grid(tet, "SZLATET", "000101");
  // Line 3 has nothing but its key, its number and a net price: the title announces a new entry.
  for (int rec : {1, 3}) {
    wa(tet).goTo(static_cast<uint32_t>(rec));
    if (rec == 3) {
      ASSERT_TRUE(wa(tet).rlock());
      wa(tet).fieldPut(4, Value::number(5, 2));
      wa(tet).unlockAll();
    }
    script = {{3, 11}};
    EXPECT_EQ(browse::TBREKEDIT1(g.state(), 2, Value(false), nullptr, nullptr).numberOr(0), 3);
    wa(tet).goTo(static_cast<uint32_t>(rec));
    EXPECT_EQ(wa(tet).fieldGet(3).numberOr(0), 11);
    EXPECT_TRUE(wa(tet).lockList().empty());
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Számla 000101 tétel " + LMG(2, Value(true)));  // "tételei" loses "ei"
  EXPECT_EQ(shown[1].title, "Számla 000101 tétel " + LMG(1, Value(true)));
  EXPECT_NE(LMG(1, Value(true)), LMG(2, Value(true)));
  EXPECT_EQ(wa(tet).lastRec(), 4u);  // changed in place
  // The key cannot be changed, and is shown only.
  const Value first = shown[0].fields.asArray()->items[0];
  EXPECT_FALSE(rt::evalBlock(first.asArray()->items[1], {}).logicalOr(true));
  EXPECT_EQ(first.asArray()->items[6].numberOr(0), 1);
}

TEST_F(LineEditTest, FormFieldsComeFromTheColumns) {
  Grid g = grid(tet, "SZLATET", "000101",
                {{Value(2), {}},
                 {Value(3), {}},
                 {arr({Value("Érték"), Value(), Value(), Value()}), [] { return Value::number(12, 2); }},
                 {arr({Value("Áru neve"), Value(), Value(), Value()}), [] { return Value("csavar"); }},
                 {arr({Value::number(7, 0), Value(2)}), [] { return Value("kód"); }}});
  wa(tet).goTo(1);
  script = {{27}};
  EXPECT_EQ(browse::TBREKEDIT1(g.state(), 4, Value(false), nullptr, nullptr).numberOr(0), 27);
  ASSERT_EQ(shown.size(), 1u);
  const auto& f = shown[0].fields.asArray()->items;
  ASSERT_EQ(f.size(), 3u);  // the line number, the quantity and the computed value
  EXPECT_EQ(f[1].asArray()->items[0].numberOr(0), 3);
  const Value computed = f[2].asArray()->items[0];
  EXPECT_EQ(computed.asArray()->items[0].stringOr(""), "Érték");
  EXPECT_EQ(computed.asArray()->items[2].stringOr(""), "N");
  const size_t p = static_cast<size_t>(computed.asArray()->items[3].numberOr(0));
  ASSERT_GE(p, 1u);
  ASSERT_LE(p, shown[0].values.size());
  EXPECT_EQ(shown[0].values[p - 1].numberOr(0), 12);
  EXPECT_EQ(f[2].asArray()->items[6].numberOr(0), 1);  // display only
  EXPECT_EQ(shown[0].help.find("CTRL+Enter"), std::string::npos);  // no finishing in a view
}

TEST_F(LineEditTest, WindowPlaceFromTheSwitchFile) {
  struct Case {
    const char* content;  // nullptr: no file
    Value given;
    Value want;
  } cases[] = {
      {nullptr, Value(), Value()},
      {"0", Value(), Value()},
      {"abc", Value(), Value()},
      {"3", Value(), Value(3)},
      {"3", Value(2), Value(2)},  // the caller's place wins
  };
  Grid g = grid(tet, "SZLATET", "000101");
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "TEWINPOS.TXT");
    if (c.content) std::ofstream(dir_ / "TEWINPOS.TXT") << c.content;
    shown.clear();
    wa(tet).goTo(1);
    script = {{27}};
    Value pos = c.given;
    browse::TBREKEDIT1(g.state(), 4, Value(false), nullptr, &pos);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(rt::valuesEqual(shown[0].winPos, c.want, true)) << (c.content ? c.content : "none");
  }
}

TEST_F(LineEditTest, AcceptAndFinishAsksUnlessTheSwitchFileExists) {
  struct Case {
    bool file;
    std::string answer;
    int result;
    size_t questions;
    bool posted;
  } cases[] = {
      {false, "N", 3, 1, false},
      {false, "I", 27, 1, true},
      {true, "N", 27, 0, true},
  };
  for (const Case& c : cases) {
    browse::line_edit_detail::resetConfirmSwitch();
    std::filesystem::remove(dir_ / "JOVAHGYN.TXT");
    if (c.file) touch("JOVAHGYN.TXT");
    boxes.clear();
    boxAnswer = c.answer;
    Grid g = grid(tet, "SZLATET", "000101");
    wa(tet).goTo(1);
    script = {{3, 1, true}};
    Value finished;
    EXPECT_EQ(browse::TBREKEDIT1(g.state(), 1, Value(false), &finished, nullptr).numberOr(0), c.result);
    EXPECT_TRUE(finished.logicalOr(false));
    EXPECT_EQ(boxes.size(), c.questions);
    bool ctrlEnter = false;
    for (;;) {
      Value mp1, mp2, obj;
      const int code = gui::appEvent(mp1, mp2, obj, 1);
      if (code == 0) break;
      if (code == gui::ev::Keyboard && mp1.numberOr(0) == 10 && obj.isObject() && obj.asObject() == g.value().asObject())
        ctrlEnter = true;
    }
    EXPECT_EQ(ctrlEnter, c.posted) << c.file << c.answer;
  }
}

TEST_F(LineEditTest, EditorRepeatsNewLinesPagesViewsAndStopsAfterAChange) {
  struct Case {
    int mode;
    std::deque<Step> steps;
    size_t passes;
    int written;             // lines added
    std::vector<uint32_t> records;  // the record each form showed (views)
  } cases[] = {
      {1, {{3, 1}, {3, 2}, {27}}, 3, 2, {}},
      {2, {{3, 9}, {3, 9}}, 1, 0, {}},
      {4, {{3}, {3}, {18}, {27}}, 4, 0, {1, 3, 2, 3}},  // lines 1, 3, 5: PgDn, PgDn, PgUp
  };
  for (const Case& c : cases) {
    rt::PrivateScope scope;
    hooks(scope);
    footerRuns = 0;
    shown.clear();
    Grid g = grid(tet, "SZLATET", "000101");
    const uint32_t before = wa(tet).lastRec();
    g.ctl->browse().goTop();
    g.ctl->browse().stabilize();
    script = c.steps;
    EXPECT_EQ(browse::TBREKEDIT(g.state(), c.mode, Value(false)).numberOr(0), c.mode == 2 ? 3 : 27);
    EXPECT_EQ(shown.size(), c.passes) << c.mode;
    EXPECT_EQ(static_cast<int>(wa(tet).lastRec() - before), c.written) << c.mode;
    EXPECT_EQ(footerRuns, static_cast<int>(c.passes) - (c.mode == 2 ? 0 : 1)) << c.mode;  // not after Esc
    if (c.passes >= 2) {
      EXPECT_TRUE(shown[1].winPos.isArray()) << c.mode;  // the place the user left it
    }
    if (!c.records.empty()) {
      std::vector<uint32_t> seen;
      for (const Shown& s : shown) seen.push_back(s.record);
      EXPECT_EQ(seen, c.records);
    }
  }
}

TEST_F(LineEditTest, SmallHelpers) {
  EXPECT_FALSE(browse::VANELOZOGET(arr({})));
  EXPECT_FALSE(browse::VANELOZOGET(arr({Value(), Value(""), Value(0)})));
  EXPECT_TRUE(browse::VANELOZOGET(arr({Value(), Value("x")})));
  const Value spec = arr({Value(3)});
  browse::NEMMOD(spec);
  ASSERT_EQ(spec.asArray()->size(), 7u);
  EXPECT_EQ(spec.asArray()->items[6].numberOr(0), 1);
  rt::PrivateScope scope;
  scope.declare("aGet", arr({Value("a"), Value("b")}));
  EXPECT_EQ(rt::evalBlock(browse::RGETBLK(2), {}).stringOr(""), "b");
}

}  // namespace
