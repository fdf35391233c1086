// A new record entered end to end through a generated entry form over a real table, with the
// real entry fields: the next free code shown, a name typed, an accept refused by the name's
// VALID (the form stays open on that field), the name put right, a date stepped by key, and the
// accepted record read back from the table. Esc on a second form writes nothing.
#include <filesystem>
#include <functional>
#include <utility>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/entry/record_editor.h"
#include "ui/entry/xget.h"
#include "ui/entry_form_support.h"
#include "ui/form/form_fixture.h"
#include "ui/form/form_values.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;
namespace key = gui::key;

using BrowseData = testing::BrowseDataStandIn;

class EntryFormEndToEnd : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    entry::registerXgetFunctions();  // the real entry field, not the shared stand-in
    root = std::filesystem::temp_directory_path() / ("vab_form_e2e_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    stand("HELPCOLL", [](rt::Args) { return Value(""); });  // no help table here
    rt::unregisterFunction("D_JODAT");  // the date check is not built: the form must work without it
    // The window stack in brief: the form window the program's dialog class would give.
    stand("ABLAKNYIT", [this](rt::Args a) {
      forms.push_back(testing::DialogStandIn::make(a[2].stringOr("")));
      forms.back()->show();
      return Value(rt::ObjectPtr(forms.back()));
    });
    stand("ABLAKZAR", [this](rt::Args) {
      if (!forms.empty()) forms.back()->destroy(), forms.pop_back();
      return Value();
    });
    // The form drains what is queued (TDMTQ) before its loop reads: the test's work is posted
    // when a drain is over, and waits for the next one when it ran inside a drain.
    const rt::FunctionInfo* drain = rt::findFunction("TDMTQ");
    stand("TDMTQ", [this, realDrain = drain ? drain->fn : rt::NativeFn()](rt::Args a) {
      draining = true;
      const Value r = realDrain ? realDrain(a) : Value();
      draining = false;
      if (pending) gui::postWork(rt::currentTask(), std::exchange(pending, {}));
      return r;
    });
  }
  // Runs `work` in the form's own loop (not in a drain before it).
  void whenReading(std::function<void()> work) {
    pending = [this, work] {
      if (draining) return whenReading(work);
      work();
    };
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    for (auto& f : forms) f->destroy();
    gui::clearEvents();  // no key of this test is left queued for the next
    EntryFormTest::TearDown();
    std::filesystem::remove_all(root);
  }
  // The entry of the open form whose value is element `slot` of aGet.
  static std::shared_ptr<gui::Control> entryOf(int slot) {
    const Value gets = form::AGETLIST();
    if (gets.isArray())
      for (const Value& g : gets.asArray()->items)
        if (vab::elem(form::objMember(g, "subscript"), 1).numberOr(0) == slot)
          return std::dynamic_pointer_cast<gui::Control>(g.asObject());
    return nullptr;
  }
  static void keys(const std::shared_ptr<gui::Control>& target, std::initializer_list<int> ks) {
    for (int k : ks) gui::postKey(rt::currentTask(), k, target);
  }
  std::filesystem::path root;
  std::vector<std::shared_ptr<testing::DialogStandIn>> forms;
  std::function<void()> pending;  // posted when the next drain is over
  bool draining = false;
};

TEST_F(EntryFormEndToEnd, NewRecordTypedRefusedPutRightAndSaved) {
  const std::string file = (root / "KODOK.DBF").string();
  table::createTable(file, {{"KOD", 'N', 3, 0}, {"NEV", 'C', 10, 0}, {"DATUM", 'D', 8, 0}});
  rt::setTaskDataDir(root.string());
  const Value desc = makeDescriptor(TableHead{"KODOK", "Kódok", false, Value()},
                                    Value::array({Value("Kód"), Value("Név"), Value("Dátum")}));
  ASSERT_TRUE(DBSELECT(desc));
  table::WorkArea* w = table::workAreas().area(table::workAreas().current());

  // The name's VALID refuses an empty name.
  int refusals = 0;
  const Value nameValid(block([&](rt::Args) {
    Value aGet;
    const bool ok = rt::findVar("aGet", aGet) && !rt::isEmpty(vab::elem(aGet, 2));
    refusals += ok ? 0 : 1;
    return Value(ok);
  }));
  auto data = std::make_shared<BrowseData>();
  data->members = {{"ADATABASE", desc},
                   {"AFLDSPEC", Value::array({Value(1), Value(2), Value(3)})},
                   {"ABMEZOEDIT", Value::array({Value(), nameValid, Value()})}};

  struct Seen {
    Value code;
    bool focusOnName = false;
  } seen;
  const rt::Date day = rt::Date::fromYmd(2024, 2, 28);
  // While the form is open: the code shown; an accept with the name empty is refused and the
  // focus goes to the name; the name typed, the date stepped with "+" twice, then accepted.
  whenReading([&] {
    Value aGet;
    if (rt::findVar("aGet", aGet)) {
      seen.code = vab::elem(aGet, 1);
      aGet.asArray()->at(3) = Value(day);
    }
    if (auto d = entryOf(3)) d->callMethod("setData", {});
    if (const std::string dir = gui::test::pngDir(); !dir.empty() && !forms.empty())
      gui::test::savePng(*forms.back(), dir + "/entry_form_end_to_end.png");
    keys(entryOf(1), {key::PgDn});
    gui::postWork(rt::currentTask(), [&] {
      auto name = entryOf(2);
      seen.focusOnName = name && name->hasFocus();
      keys(name, {'A', 'l', 'm', 'a', key::Enter});
      keys(entryOf(3), {'+', '+', key::PgDn});
    });
  });
  rt::PrivateScope scope;
  scope.declare("nUjKod", Value(41));
  entry::RREKEDIT(Value(rt::ObjectPtr(data)), 1);

  EXPECT_EQ(seen.code.numberOr(0), 41);
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(seen.focusOnName);
  {  // read back as another workstation sees the file
    rt::Task other("other");
    rt::TaskScope ts(other);
    table::OpenSpec o;
    o.file = file;
    table::WorkArea* r = table::workAreas().area(table::workAreas().use(o));
    ASSERT_EQ(r->lastRec(), 1);
    r->goTo(1);
    EXPECT_EQ(r->fieldGet(1).numberOr(0), 41);
    EXPECT_EQ(r->fieldGet(2).stringOr(""), "Alma      ");
    EXPECT_EQ(r->fieldGet(3).asDate().dtos(), "20240301");  // 28 Feb 2024, the leap day, 1 March
    table::workAreas().closeAll();
  }

  // A second new record left with Esc: nothing written, the next code not used up twice.
  whenReading([&] {
    keys(entryOf(2), {'B', key::Esc});
  });
  entry::RREKEDIT(Value(rt::ObjectPtr(data)), 1);
  EXPECT_EQ(w->lastRec(), 1);
}

}  // namespace
}  // namespace vab::testing::entry_form
