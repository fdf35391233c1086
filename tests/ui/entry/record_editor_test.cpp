// The record editor's dispatch to a table's own maintenance function (the key passed as a value,
// whatever characters it holds); its own form: the next free code, the key field shown but not
// entered when changing, a record held by another workstation; the change of the current row
// through a maintenance block; and the Cyrillic field: found through its data link on a form
// without a GET list, shown and stored as Windows-1251 bytes in a code page 852 table.
#include "ui/entry/record_editor.h"

#include <QTimer>

#include <filesystem>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/entry_form_support.h"
#include "ui/form/form_fixture.h"
#include "ui/form/form_values.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;
using vab::makeDescriptor;
using vab::TableHead;

using BrowseData = testing::BrowseDataStandIn;

class Refreshed : public gui::Static {
 public:
  Value callMethod(std::string_view name, rt::Args args) override {
    if (rt::upperName(name) == "REFRESHALL") return ++refreshes, Value();
    return gui::Static::callMethod(name, args);
  }
  int refreshes = 0;
};

class RecordEditor : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    root = std::filesystem::temp_directory_path() / ("vab_rrekedit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    table::workAreas().closeAll();
    EntryFormTest::TearDown();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};

TEST_F(RecordEditor, TablesWithTheirOwnMaintenance) {
  const std::string file = (root / "PARTNER.DBF").string();
  table::createTable(file, {{"KOD", 'C', 8, 0}, {"NEV", 'C', 20, 0}});
  table::OpenSpec spec;
  spec.file = file;
  spec.alias = "PARTNER";
  const int partners = table::workAreas().use(spec, 0);
  table::WorkArea* w = table::workAreas().area(partners);
  for (const char* kod : {"P1", "A\"B)C"}) {
    w->append();
    w->fieldPut(1, Value(kod));
  }
  table::workAreas().select(partners);
  std::vector<std::vector<Value>> calls;
  stand("PARTKARB", [&](rt::Args a) {
    calls.push_back({a[1], a[2]});
    return Value();
  });
  rt::publics::create("REditSpec", Value::array({Value::array({Value("AGTOR"), Value("Agtor_Karb")}),
                                                 Value::array({Value("PARTNER"), Value("PartKarb")})}));
  auto browse = gui::makeControl<Refreshed>(area(), gui::Point{0, 0}, gui::Size{10, 10});
  auto data = std::make_shared<BrowseData>();
  data->members = {{"ADATABASE", makeDescriptor(TableHead{"PARTNER", "Partnerek", false, Value()})}, {"OBROWSE", obj(browse)}};
  const Value dataValue{rt::ObjectPtr(data)};
  entry::RREKEDIT(dataValue, 2);
  entry::RREKEDIT(dataValue, 1);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0][0].stringOr(""), "A\"B)C   ");  // the code as it stands, quote and bracket too
  EXPECT_EQ(calls[0][1].asInt(), 2);
  EXPECT_TRUE(calls[1][0].isNil());
  EXPECT_EQ(calls[1][1].asInt(), 1);
  EXPECT_EQ(browse->refreshes, 2);
  EXPECT_EQ(data->members["NREKPOS"].asInt(), 2);
}

// A code table with numeric codes: each new record's form shows the next free
// code, also when the one before was left unsaved; changing a record of a form of several
// fields, its key field is shown but never entered (a one-field form keeps it editable); a record
// that another workstation holds opens no form and nothing is written.
TEST_F(RecordEditor, OwnFormCodesKeyFieldAndRefusedLock) {
  const std::filesystem::path file = root / "KODOK.DBF";
  auto make = [&](bool withName) {
    table::createTable(file.string(), withName ? std::vector<table::FieldDef>{{"KOD", 'N', 3, 0}, {"NEV", 'C', 10, 0}}
                                               : std::vector<table::FieldDef>{{"KOD", 'N', 3, 0}});
  };
  stand("MESSAGEBOX", [](rt::Args) { return Value("N"); });  // the lock question: give up
  std::vector<std::shared_ptr<testing::DialogStandIn>> forms;  // the form windows opened
  stand("ABLAKNYIT", [&](rt::Args a) {
    forms.push_back(testing::DialogStandIn::make(a[2].stringOr("")));
    forms.back()->show();
    return Value(rt::ObjectPtr(forms.back()));
  });
  stand("HELPCOLL", [](rt::Args) { return Value(""); });  // no help table here
  auto closeForms = [&] {
    for (auto& f : forms) f->destroy();
    forms.clear();
  };
  access_detail::setRetryWait([](int) {});
  struct Seen {
    Value code;  // form value 1 while the form is open
    bool keyEnterable = true;
  };
  // Runs the editor; while the form is open, notes what it shows and leaves.
  auto seen = std::make_shared<std::vector<Seen>>();
  auto armed = std::make_shared<bool>(true);  // a note left queued for a form that never opened does nothing
  auto edit = [&](bool withName, const std::vector<int>& modes, Value ujKod,
                  const std::function<void()>& before = {}) {
    auto browse = gui::makeControl<Refreshed>(area(), gui::Point{0, 0}, gui::Size{10, 10});
    Value after;
    [&] {
      rt::setTaskDataDir(root.string());
      Value titles = withName ? Value::array({Value("Kód"), Value("Név")}) : Value::array({Value("Kód")});
      const Value desc = makeDescriptor(TableHead{"KODOK", "Kódok", false, Value()}, titles);
      ASSERT_TRUE(DBSELECT(desc));
      table::WorkArea* w = table::workAreas().area(table::workAreas().current());
      if (w->lastRec() == 0) {
        w->append();
        w->fieldPut(1, Value(7));
        if (withName) w->fieldPut(2, Value("hét"));
        w->commit();
        w->unlockAll();
      }
      w->goTo(1);
      if (before) before();
      rt::PrivateScope scope;
      if (!ujKod.isNil()) scope.declare("nUjKod", ujKod);
      auto data = std::make_shared<BrowseData>();
      data->members = {{"ADATABASE", desc},
                       {"OBROWSE", obj(browse)},
                       {"AFLDSPEC", withName ? Value::array({Value(1), Value(2)}) : Value::array({Value(1)})}};
      for (int mode : modes) {
        // The form is read and left once it reads keys: it lets through what came before.
        QTimer timer;
        timer.setInterval(10);
        bool done = false;
        QObject::connect(&timer, &QTimer::timeout, [&done, seen, armed] {
          if (done || !*armed || !gui::test::readsInput(rt::currentTask())) return;
          done = true;
          Seen s;
          Value aGet;
          if (rt::findVar("aGet", aGet)) s.code = vab::elem(aGet, 1);
          const Value gets = form::AGETLIST();
          s.keyEnterable = false;  // the key field is among the entries the cursor visits
          if (gets.isArray())
            for (const Value& g : gets.asArray()->items)
              s.keyEnterable |= vab::elem(form::objMember(g, "subscript"), 1).numberOr(0) == 1;
          seen->push_back(s);
          gui::postKey(rt::currentTask(), gui::key::Esc);
        });
        timer.start();
        entry::RREKEDIT(Value(rt::ObjectPtr(data)), mode);
        timer.stop();
      }
      after = w->fieldGet(1);
      Value next;
      if (rt::findVar("nUjKod", next)) ujKod = next;
      table::workAreas().closeAll();
    }();
    rt::setTaskDataDir("");
    return std::make_pair(after, ujKod);
  };

  // Two new records, the first left with Esc.
  make(true);
  const Value next = edit(true, {1, 1}, Value(41)).second;
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[0].code.numberOr(0), 41);
  EXPECT_EQ((*seen)[1].code.numberOr(0), 42);
  EXPECT_EQ(next.numberOr(0), 43);
  EXPECT_EQ(forms.size(), 2u);

  // Changing a record: the key field is shown, entered only on a one-field form.
  for (bool withName : {true, false}) {
    SCOPED_TRACE(withName ? "two fields" : "one field");
    closeForms();
    std::filesystem::remove(file);
    make(withName);
    seen->clear();
    edit(withName, {2}, Value());
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ((*seen)[0].code.numberOr(0), 7);
    EXPECT_EQ((*seen)[0].keyEnterable, !withName);
  }

  closeForms();
  // Another workstation holds the record: no form opens and the record stays as it was.
  std::filesystem::remove(file);
  make(true);
  rt::Task other("other");
  int otherArea = 0;
  seen->clear();
  const Value kept = edit(true, {2}, Value(), [&] {
    rt::TaskScope s(other);
    table::OpenSpec o;
    o.file = file.string();
    otherArea = table::workAreas().use(o);
    table::workAreas().area(otherArea)->goTo(1);
    ASSERT_TRUE(table::workAreas().area(otherArea)->rlock());
  }).first;
  *armed = false;
  EXPECT_TRUE(seen->empty());
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(kept.numberOr(0), 7);
  {
    rt::TaskScope s(other);
    table::workAreas().closeAll();
  }

  // Another workstation deleted the record after the browse read it: the lock reads it again,
  // no form opens, the user is told, the record stays deleted as it was and the browse refreshes.
  closeForms();
  std::filesystem::remove(file);
  make(true);
  std::vector<std::string> boxes;
  stand("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value();
  });
  seen->clear();
  *armed = true;
  const Value untouched = edit(true, {2}, Value(), [&] {
    rt::TaskScope s(other);
    table::OpenSpec o;
    o.file = file.string();
    table::WorkArea& t = *table::workAreas().area(table::workAreas().use(o));
    t.goTo(1);
    ASSERT_TRUE(t.rlock());
    t.deleteRecord();
    t.commit();
    table::workAreas().closeAll();
  }).first;
  *armed = false;
  EXPECT_TRUE(seen->empty());
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(untouched.numberOr(0), 7);
  access_detail::setRetryWait(nullptr);
}

// The change of the current row through a maintenance block: on the browse's first column nothing
// happens; elsewhere the block runs with 2 and the row is refreshed. The GET list is the caller's
// afterwards either way.
TEST_F(RecordEditor, ChangeTheCurrentRowThroughABlock) {
  class Browse : public rt::Object {
   public:
    std::string className() const override { return "XbpBrowse"; }
    Value getMember(std::string_view name) override { return rt::upperName(name) == "COLPOS" ? Value(col) : Value(); }
    Value callMethod(std::string_view name, rt::Args args) override {
      if (rt::upperName(name) == "REFRESHCURRENT") return ++refreshes, Value();
      return rt::Object::callMethod(name, args);
    }
    int col = 1, refreshes = 0;
  };
  auto browse = std::make_shared<Browse>();
  stand("GETKBROWS", [browse](rt::Args) { return Value(rt::ObjectPtr(browse)); });
  struct Case {
    int col;
    std::vector<int> calls;
    int refreshes;
  } cases[] = {{1, {}, 0}, {3, {2}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    browse->col = c.col;
    browse->refreshes = 0;
    const Value callers = Value::array({Value("caller's")});
    form::SETAGETLIST(callers);
    std::vector<int> calls;
    entry::UJREKEDIT(Value(rt::CodeBlock::fromFunction([&](rt::Args a) {
      calls.push_back(a[1].asInt());
      form::SETAGETLIST(Value::array());  // the maintenance form's own list
      return Value();
    })));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(browse->refreshes, c.refreshes);
    EXPECT_EQ(vab::elem(form::AGETLIST(), 1).stringOr(""), "caller's");
  }
}

TEST_F(RecordEditor, CyrillicFieldFoundByItsDataLink) {
  // Stored and read back through a code page 852 table unchanged.
  const std::string file = (root / "OROSZ.DBF").string();
  table::createTable(file, {{"NEV", 'C', 20, 0}});
  table::OpenSpec spec;
  spec.file = file;
  const int orosz = table::workAreas().use(spec, 0);
  table::WorkArea* w = table::workAreas().area(orosz);
  w->append();
  w->fieldPut(1, Value(entry::cyrillicToStored("Привет, Ёж")));
  w->commit();
  w->goTo(1);
  EXPECT_EQ(std::string(rt::rtrim(entry::cyrillicFromStored(w->fieldGet(1).stringOr("")))), "Привет, Ёж");

  // A form without a GET list: the field is the one whose data link names aGet[3].
  auto values = std::make_shared<Value>(Value(entry::cyrillicToStored("Мир")));
  std::vector<std::shared_ptr<FakeGet>> sles;
  for (int i = 1; i <= 4; ++i) {
    auto g = gui::makeControl<FakeGet>(area(), gui::Point{0, 20.0 * i}, gui::Size{100, 20});
    const auto slot = i == 3 ? values : std::make_shared<Value>(Value("x"));
    g->dataLink = Value(rt::CodeBlock::fromFunction([slot](rt::Args a) {
      if (a.count() >= 1 && !a[1].isNil()) *slot = a[1];
      return *slot;
    }, "{|x| IIf(x==NIL, aGet[" + std::to_string(i) + "], aGet[" + std::to_string(i) + "] := x)}"));
    g->typed = *slot;
    sles.push_back(g);
  }
  class Dialog : public rt::Object {
   public:
    std::string className() const override { return "XbpDialogR"; }
    Value getMember(std::string_view name) override { return rt::upperName(name) == "ASLE" ? list : Value(); }
    Value list;
  };
  auto dialog = std::make_shared<Dialog>();
  std::vector<Value> items;
  for (auto& g : sles) items.push_back(obj(g));
  dialog->list = Value::array(items);
  auto state = std::make_shared<BrowseData>();
  state->members["OWIN"] = Value(rt::ObjectPtr(dialog));
  form::SETOGETDATA(Value(rt::ObjectPtr(state)));
  form::SETAGETLIST(Value::array());
  EXPECT_TRUE(entry::SETOROSZ(Value(3)));
  EXPECT_EQ(rt::evalBlock(sles[2]->dataLink).stringOr(""), "Мир");
  EXPECT_NE(sles[2]->fontCompoundName(), sles[1]->fontCompoundName());
  EXPECT_EQ(sles[1]->dataLink.asBlock()->source().find("SETOROSZ"), std::string::npos);
  Value typed("Да");
  rt::evalBlock(sles[2]->dataLink, std::span<Value>(&typed, 1));
  EXPECT_EQ(entry::cyrillicFromStored(values->stringOr("")), "Да");
  // Entered again (a WHEN block), the field is not converted twice.
  entry::SETOROSZ(Value(3));
  EXPECT_EQ(rt::evalBlock(sles[2]->dataLink).stringOr(""), "Да");
  EXPECT_TRUE(entry::SETOROSZ(Value(9)));  // no such field: nothing changes
  table::workAreas().close(orosz);
}

}  // namespace
}  // namespace vab::testing::entry_form
