// Code-table maintenance: the character and numeric code checks on the active entry field, the
// deletion with its question and record lock, the call-stack test and the per-thread browse
// registry.
#include "ui/browse/code_checks.h"

#include "db/data_dir_fixture.h"
#include "platform/gui/events.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/form/entry_state.h"
#include "ui/ui_test_support.h"

namespace vab::testing {
namespace {

using namespace browse;
using rt::Value;

// The active entry field as the checks use it.
class Field : public rt::Object {
 public:
  Field(Value v, bool changed = false) : value(v), original(v), changed(changed) {}
  std::string className() const override { return "tdcXget"; }
  Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (n == "CORIGINAL") return original;
    if (n == "CHANGED") return Value(changed);
    return {};
  }
  Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upperName(name);
    if (n == "GETDATA") return value;
    if (n == "SETDATA") value = a[1];
    if (n == "UNDO") value = original;
    return value;
  }
  Value value, original;
  bool changed;
};

class CodeChecksTest : public DataDirTest {
 protected:
  CodeChecksTest() : DataDirTest("codechecks", "N", [](int) {}) {}
  void SetUp() override {
    gui::test::app();
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
  }
  void TearDown() override {
    form::SETOGETACTIVE(Value());
    DataDirTest::TearDown();
  }
  // A table of one code field with the codes, indexed on it when `indexed`.
  table::WorkArea& table(const char* name, std::vector<Value> codes, char type, bool indexed) {
    table::createTable(root_ + "/" + name + ".DBF", {{"KOD", type, 3, 0}, {"NEV", 'C', 8, 0}});
    const int n = table::workAreas().use(openSpec(root_ + "/" + name + ".DBF"), 0);
    table::WorkArea& w = *table::workAreas().area(n);
    for (const Value& c : codes) {
      EXPECT_TRUE(w.append());
      w.fieldPut(1, c);
      w.unlockAll();
    }
    if (indexed) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = root_ + "/" + name + "1";
      ic.keyText = "KOD";
      w.createIndex(ic);
    }
    w.goTop();
    return w;
  }
  std::shared_ptr<Field> active(Value v, bool changed = false) {
    auto f = std::make_shared<Field>(v, changed);
    form::SETOGETACTIVE(Value(rt::ObjectPtr(f)));
    return f;
  }
  static std::vector<std::string> titles(const std::vector<SeenBox>& seen) {
    std::vector<std::string> t;
    for (const auto& b : seen) t.push_back(b.title);
    return t;
  }
};

TEST_F(CodeChecksTest, CharacterCodes) {
  table::WorkArea& w = table("ORSZAG", {Value("HU "), Value("AT "), Value("DE ")}, 'C', true);
  w.goTo(3);
  struct Case {
    const char* typed;
    bool notEmpty;
    Value allowed;
    bool newCode, changing;
    bool valid;
    const char* shown;
    std::vector<std::string> boxes;
  } cases[] = {
      {"hu ", true, {}, false, false, true, "HU ", {}},
      {"   ", true, {}, false, false, false, "   ", {}},
      {"-", false, Value("+-"), false, false, true, "-", {}},
      {"x", false, Value("+-"), false, false, false, "X", {}},  // refused, still upper-cased
      {"at ", true, {}, true, false, false, "AT ", {"Létező kód !"}},
      {"ch ", true, {}, true, false, true, "CH ", {}},
      {"hu ", true, {}, true, true, true, "HU ", {}},  // the edited record itself is passed over
  };
  for (const auto& c : cases) {
    auto f = active(Value(c.typed));
    f->original = Value(c.changing ? c.typed : "   ");  // a new record's field began empty
    bool valid = false;
    auto seen = runAnsweringBoxes([&] {
      rt::ProcFrame editor(c.changing ? "RREKEDIT" : "OTHER");
      rt::PrivateScope scope;
      scope.declare("lUjFelv", Value(!c.changing));
      Value mustExist(false);
      valid = UCHAR(Value(c.notEmpty), Value(), c.allowed, c.newCode || c.changing ? &mustExist : nullptr);
    });
    EXPECT_EQ(valid, c.valid) << c.typed;
    EXPECT_EQ(f->value.asString(), c.shown) << c.typed;
    EXPECT_EQ(titles(seen), c.boxes) << c.typed;
    EXPECT_EQ(w.recNo(), 3u) << c.typed;
  }
  form::SETOGETACTIVE(Value());
  EXPECT_TRUE(UCHAR(Value(true)));  // outside a form
}

TEST_F(CodeChecksTest, NumericCodes) {
  std::vector<Value> codes;
  for (int i = 1; i <= 17; ++i) codes.push_back(Value(i));
  table::WorkArea& w = table("KODOK", codes, 'N', true);
  w.goTo(4);
  struct Case {
    Value consecutive, typed, isNew;
    bool changed, valid;
    Value shown;
    std::vector<std::string> boxes;
  } cases[] = {
      {Value(true), Value(5), Value(true), true, false, Value(18), {"Kódsorrend hiba !"}},
      {Value(true), Value(18), Value(true), true, true, Value(18), {}},
      {Value(false), Value(7), Value(true), true, false, Value(7), {"Létező kód !"}},
      {Value(false), Value(40), Value(true), true, true, Value(40), {}},
      {Value(false), Value(40), Value(false), true, false, Value(40), {"Figyelem !"}},  // undone, see below
      {Value(false), Value(4), Value(false), false, true, Value(4), {}},
  };
  for (const auto& c : cases) {
    auto f = active(c.typed, c.changed);
    if (!c.isNew.asLogical() && c.changed) f->original = Value(4);
    bool valid = false;
    auto seen = runAnsweringBoxes([&] { valid = KAZONOS(c.consecutive, c.isNew); });
    EXPECT_EQ(valid, c.valid) << rt::debugString(c.typed);
    const Value want = !c.isNew.asLogical() && c.changed ? Value(4) : c.shown;
    EXPECT_EQ(f->value.asNumber(), want.asNumber()) << rt::debugString(c.typed);
    EXPECT_EQ(seen.size(), c.boxes.size()) << rt::debugString(c.typed);
    if (!seen.empty() && !c.boxes.empty() && c.boxes[0] != "Figyelem !") {
      EXPECT_EQ(seen[0].title, c.boxes[0]);
    }
    EXPECT_EQ(w.recNo(), 4u);
    EXPECT_EQ(w.order(), 1);
  }
  // The new-record flag comes from the record editor; a table of one record refuses only 0.
  table::WorkArea& one = table("EGY", {Value(1)}, 'N', false);
  (void)one;
  for (auto [typed, valid] : {std::pair{0, false}, {3, true}}) {
    active(Value(typed));
    bool got = true;
    auto seen = runAnsweringBoxes([&] { got = KAZONOS(Value(true)); });
    EXPECT_EQ(got, valid) << typed;
    EXPECT_EQ(seen.size(), valid ? 0u : 1u);
  }
}

TEST_F(CodeChecksTest, DeletionAsksAndLocksFirst) {
  table::WorkArea& w = table("TOROL", {Value("A  "), Value("B  ")}, 'C', false);
  rt::currentTask().settings.deleted = false;
  w.goTo(1);
  // "No": nothing happens.
  runAnsweringBoxes([] { RTOROL(Value()); }, {'N'});
  EXPECT_FALSE(w.deleted());
  EXPECT_FALSE(rt::publics::exists("lTorolt"));
  // Another handle holds the record: after the retries the user gives up; nothing is deleted.
  const int other = table::workAreas().use(openSpec(root_ + "/TOROL.DBF", "MASIK"), 0);
  ASSERT_TRUE(table::workAreas().area(other)->rlock());
  table::workAreas().select(w.number());
  runAnsweringBoxes([] { RTOROL(Value()); }, {'I'});
  w.goTo(1);
  EXPECT_FALSE(w.deleted());
  EXPECT_FALSE(rt::publics::exists("lTorolt"));
  // Free: deleted, committed and unlocked; lTorolt set.
  table::workAreas().area(other)->unlockAll();
  runAnsweringBoxes([] { RTOROL(Value()); }, {'I'});
  EXPECT_TRUE(w.deleted());
  EXPECT_TRUE(w.lockList().empty());
  EXPECT_TRUE(rt::publics::get("lTorolt").asLogical());
  table::workAreas().area(other)->goTo(1);
  EXPECT_TRUE(table::workAreas().area(other)->deleted());  // the other handle sees it
}

TEST_F(CodeChecksTest, CallStackNamesExactly) {
  rt::ProcFrame f("RREKEDIT");
  EXPECT_TRUE(VOLTFUNC("RREKEDIT"));
  EXPECT_FALSE(VOLTFUNC("rrekedit"));
  EXPECT_FALSE(VOLTFUNC("RREKEDI"));
}

TEST_F(CodeChecksTest, BrowseRegistryPerThread) {
  auto grid = Value("outer grid"), data = Value("outer data");
  // The main thread keeps its browse in this module.
  EXPECT_FALSE(RTHREAD());
  KBrowseSlots kept = saveKBrowse();
  registerKBrowse(grid, data);
  EXPECT_EQ(GETKBROWS().asString(), "outer grid");
  // A browse opened inside it, closed again: the outer one is back.
  KBrowseSlots outer = saveKBrowse();
  registerKBrowse(Value("inner"), Value("inner data"));
  EXPECT_EQ(GETKBROWSDATA().asString(), "inner data");
  restoreKBrowse(outer);
  EXPECT_EQ(GETKBROWSDATA().asString(), "outer data");
  // A function thread has its own registry in its thread object.
  auto th = std::make_shared<TestThreadR>();
  Value seenInThread;
  runInThreadAnsweringBoxes([&] {
    EXPECT_TRUE(RTHREAD());
    EXPECT_TRUE(GETKBROWS().isNil());
    registerKBrowse(Value("thread grid"), Value("thread data"));
    seenInThread = GETKBROWS();
  }, {}, th);
  EXPECT_EQ(seenInThread.asString(), "thread grid");
  EXPECT_EQ(th->members["OLASTBROWSEDATA"].asString(), "thread data");
  EXPECT_EQ(GETKBROWS().asString(), "outer grid");
  restoreKBrowse(kept);
  EXPECT_TRUE(GETKBROWS().isNil());
}

}  // namespace
}  // namespace vab::testing
