// In-cell editing over a stand-in browse: the edit marks, the numeric picture without group
// separators, rounding in array browses, a refused VALID (value and running total back, record
// unlocked), Up accepting under GetElfFL, two threads' totals kept apart, giving up writing
// nothing, an edit of a record gone at another workstation refused; the memo preview, the value
// conversion and the key translation.
#include "ui/entry/in_cell.h"

#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/picture.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/entry_form_support.h"
#include "util/value_text.h"

using vab::DBSELECT;
using vab::makeDescriptor;

namespace vab::testing::entry_form {
namespace {

using rt::Value;

// The entry field over the cell: keeps the text of the value it was loaded with.
class CellGet : public gui::EntryField {
 public:
  std::string className() const override { return "tdcXget"; }
  Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (auto it = members.find(n); it != members.end()) return it->second;
    if (n == "BVALID" || n == "AHELPMSG" || n == "CORIGINAL") return {};
    return gui::EntryField::getMember(name);
  }
  void setMember(std::string_view name, const Value& v) override { members[rt::upperName(name)] = v; }
  Value callMethod(std::string_view name, rt::Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "SETDATA") {
      loaded = rt::evalBlock(dataLink);
      setText(DATATOSTR(loaded));
      members["CORIGINAL"] = Value(text());
      return {};
    }
    if (n == "GETDATA") return entry::VCONV(text(), std::string(1, rt::typeLetter(loaded.type())));
    if (n == "TYPE") return std::string(1, rt::typeLetter(loaded.type()));
    if (n == "TDGETSET" || n == "CLRHELP") return {};
    return gui::EntryField::callMethod(name, args);
  }
  std::map<std::string, Value> members;
  Value loaded;
};

class DataArea : public gui::Static {
 public:
  Value callMethod(std::string_view name, rt::Args args) override {
    if (rt::upperName(name) == "CELLRECT") return Value::array({Value(10), Value(10), Value(150), Value(30)});
    return gui::Static::callMethod(name, args);
  }
};

class Column : public rt::Object {
 public:
  std::string className() const override { return "XbpColumnR"; }
  Value getMember(std::string_view name) override {
    auto it = members.find(rt::upperName(name));
    return it == members.end() ? Value() : it->second;
  }
  void setMember(std::string_view name, const Value& v) override { members[rt::upperName(name)] = v; }
  std::map<std::string, Value> members;
};

class BrowseStandIn : public gui::Static {
 public:
  Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (n == "COLPOS" || n == "ROWPOS") return Value(1);
    return gui::Static::getMember(name);
  }
  Value callMethod(std::string_view name, rt::Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "GETCOLUMN") return Value(column);
    if (n == "COLPOS") return Value(1);
    if (n == "REFRESHCURRENT") return ++refreshes, Value();
    if (n == "REFRESHALL") return ++refreshAlls, Value();
    if (n == "UP" || n == "DOWN") return moves.push_back(n), Value();
    return gui::Static::callMethod(name, args);
  }
  std::shared_ptr<Column> column = std::make_shared<Column>();
  int refreshes = 0, refreshAlls = 0;
  std::vector<std::string> moves;
};

class InCell : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    stand("TDXGET", [this](rt::Args a) -> Value {
      pictures.push_back(a[7]);
      auto parent = form::controlOf(a[4]);
      auto g = gui::makeControl<CellGet>(*parent, gui::Point{0, 0}, gui::Size{10, 10});
      g->dataLink = a[3];
      g->setMember("bValid", a[8]);
      return obj(g);
    });
    stand("PIC_GEN", [](rt::Args) { return Value("999,999.99"); });
  }
  // Runs an edit in a thread over a cell holding `value`; `keys` are typed into it.
  struct Result {
    Value key, cell, active, activeAfter;
  };
  Result edit(Value value, Value mark, std::vector<int> keys, std::function<Value(BrowseStandIn&)> call,
              std::function<void()> inThread = {}, const char* picture = nullptr) {
    Result r;
    auto cell = std::make_shared<Value>(value);
    auto th = std::make_shared<FakeThreadR>();
    std::shared_ptr<BrowseStandIn> browse;
    bool started = false;
    th->start([&] {
      if (inThread) inThread();
      auto w = gui::Window::createDialog("browse", {0, 0}, {300, 200});
      browse = gui::makeControl<BrowseStandIn>(w->drawingArea(), gui::Point{0, 0}, gui::Size{300, 200});
      auto area = gui::makeControl<DataArea>(*browse, gui::Point{0, 0}, gui::Size{300, 200});
      browse->column->members = {{"DATAAREA", obj(area)}, {"DATALINK", varBlock(cell)}, {"CARGO", mark},
                                 {"HEADING", Value("Összeg")}};
      if (picture) browse->column->members["PICTURE"] = Value(picture);
      w->show();
      started = true;
      r.key = call(*browse);
      r.activeAfter = entry::BRGETGET();
      w->destroy();
    });
    gui::test::pumpUntil([&] { return started && (!th->running() || !th->members["OGETACTIVE"].isNil()); });
    gui::test::pump(30);
    r.active = th->members["OGETACTIVE"];
    for (int k : keys) {
      gui::test::sendKey(*th, k);
      gui::test::pump(15);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    r.cell = *cell;
    return r;
  }
  std::vector<Value> pictures;
};

TEST_F(InCell, EditMarksOfAnArrayBrowse) {
  auto doGetA = [](BrowseStandIn& b) { return entry::DOGETA(obj(b.self())); };
  struct Case {
    const char* what;
    Value mark;
    std::vector<int> keys;
    Value key, cell;
  } cases[] = {
      {"NIL: not editable", {}, {}, {}, Value("ab")},
      {".T.: always editable here", Value(true), {gui::key::End, 'c', 13}, Value(13), Value("abc")},
      {".F.: editable", Value(false), {gui::key::End, 'c', 13}, Value(13), Value("abc")},
      {"Esc puts the value back", Value(false), {gui::key::End, 'c', 27}, Value(27), Value("ab")},
      {"a refused VALID puts it back", Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(false); })),
       {gui::key::End, 'c', 13}, Value(13), Value("ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = edit(Value("ab"), c.mark, c.keys, doGetA);
    EXPECT_TRUE(rt::valuesEqual(r.key, c.key, true)) << rt::debugString(r.key);
    EXPECT_TRUE(rt::valuesEqual(r.cell, c.cell, true)) << rt::debugString(r.cell);
    EXPECT_TRUE(r.activeAfter.isNil());
  }
}

TEST_F(InCell, NumbersWithoutGroupSeparatorsAndRounded) {
  auto doGetA = [](BrowseStandIn& b) { return entry::DOGETA(obj(b.self())); };
  const Result r = edit(Value::number(12.5, 2), Value(false), {gui::key::Home, '7', 13}, doGetA, {}, "999,999.99");
  ASSERT_FALSE(pictures.empty());
  EXPECT_EQ(pictures.back().stringOr(""), "999999.99");  // no group separators edited
  EXPECT_EQ(r.cell.numberOr(0), 712.5);
  EXPECT_TRUE(r.active.isObject());  // the thread's active in-cell field during the edit
  EXPECT_TRUE(r.activeAfter.isNil());
  // Two decimals in the picture: an accepted value with more is stored rounded to two.
  const Result r2 = edit(Value::number(1.234, 3), Value(false), {13}, doGetA, {}, "999.99");
  EXPECT_EQ(r2.cell.numberOr(0), 1.23);
}

TEST_F(InCell, GetElfFLMakesUpAccept) {
  auto doGetA = [](BrowseStandIn& b) { return entry::DOGETA(obj(b.self())); };
  Result r = edit(Value("ab"), Value(false), {gui::key::End, 'c', gui::key::Up}, doGetA);
  EXPECT_EQ(r.cell.stringOr(""), "ab");  // without it Up drops the typing
  EXPECT_EQ(r.key.asInt(), gui::key::Up);
  r = edit(Value("ab"), Value(false), {gui::key::End, 'c', gui::key::Up}, doGetA,
           [] { rt::publics::create("GetElfFL", Value(true)); });
  EXPECT_EQ(r.cell.stringOr(""), "abc");
  EXPECT_EQ(r.key.asInt(), 65574);
}

// Two document threads edit a cell of their own tables at the same time, each with its own
// running total. A refused VALID (which had already moved its total) gives the value and that
// total back and unlocks the record; the other thread's total and the program's are untouched.
TEST_F(InCell, RefusedValidAndTwoThreadsTotals) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("vab_incell_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  for (const char* t : {"TETEL1", "TETEL2"}) {
    table::createTable((root / (std::string(t) + ".DBF")).string(), {{"ERTEK", 'N', 8, 2}});
  }
  rt::publics::create("OsszFt", Value(5));
  struct Doc {
    std::shared_ptr<FakeThreadR> th;
    std::shared_ptr<BrowseStandIn> browse;
    Value key, total, cell;
    bool lockedAfter = true, started = false;
  } docs[2];
  for (int i = 0; i < 2; ++i) {
    Doc& d = docs[i];
    d.th = std::make_shared<FakeThreadR>();
    d.th->start([&d, i, root, this] {
      rt::setTaskDataDir(root.string());
      const std::string name = "TETEL" + std::to_string(i + 1);
      const Value desc = makeDescriptor({name, "Tételek"});
      ASSERT_TRUE(DBSELECT(desc));
      table::WorkArea* w = table::workAreas().area(table::workAreas().current());
      w->append();
      w->fieldPut(1, Value::number(10, 2));
      w->commit();
      w->unlockAll();
      rt::PrivateScope scope;
      scope.declare("OsszFt", Value(100 * (i + 1)));
      auto win = gui::Window::createDialog("browse", {0, 0}, {300, 200});
      d.browse = gui::makeControl<BrowseStandIn>(win->drawingArea(), gui::Point{0, 0}, gui::Size{300, 200});
      auto area = gui::makeControl<DataArea>(*d.browse, gui::Point{0, 0}, gui::Size{300, 200});
      const Value data(rt::CodeBlock::fromFunction([w](rt::Args a) {
        if (a.count() >= 1 && !a[1].isNil()) w->fieldPut(1, a[1]);
        return w->fieldGet(1);
      }));
      // Thread 1's VALID moves its total as a document's check would, then refuses.
      const Value valid(rt::CodeBlock::fromFunction([i](rt::Args) {
        if (i == 0) rt::assignVar("OsszFt", Value(999));
        return Value(i != 0);
      }));
      d.browse->column->members = {{"DATAAREA", obj(area)}, {"DATALINK", data}, {"CARGO", valid},
                                   {"CDATATYPE", Value("N")}, {"PICTURE", Value("99999.99")}};
      win->show();
      d.started = true;
      d.key = entry::DOGET(obj(d.browse), desc, false);
      d.total = *rt::varRef("OsszFt");
      d.cell = w->fieldGet(1);
      d.lockedAfter = w->isLocked(1);
      table::workAreas().closeAll();
      win->destroy();
    });
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    return !docs[0].th->members["OGETACTIVE"].isNil() && !docs[1].th->members["OGETACTIVE"].isNil();
  }));
  gui::test::pump(30);
  // Both edits are open: the keys go to one field and the other in turn.
  for (int k : {int(gui::key::Home), int('7'), 13})
    for (Doc& d : docs) {
      gui::postKey(form::controlOf(d.th->members["OGETACTIVE"]), k);
      gui::test::pump(15);
    }
  for (Doc& d : docs) ASSERT_TRUE(gui::test::waitThreadEnd(*d.th, 5000));
  EXPECT_EQ(docs[0].key.asInt(), 13);
  EXPECT_EQ(docs[0].cell.numberOr(0), 10);  // the value before the edit
  EXPECT_EQ(docs[0].total.numberOr(0), 100);
  EXPECT_FALSE(docs[0].lockedAfter);
  EXPECT_EQ(docs[1].cell.numberOr(0), 710);
  EXPECT_EQ(docs[1].total.numberOr(0), 200);
  EXPECT_FALSE(docs[1].lockedAfter);
  EXPECT_EQ(rt::publics::get("OsszFt").numberOr(0), 5);
  std::filesystem::remove_all(root);
}

// The edit marks of a table browse: NIL never locks; .T. only for a new record (or an empty
// table); a memo mark opens the memo editor, read-only for "N", writing the whole text for "I".
TEST_F(InCell, EditMarksOfATableBrowse) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("vab_incellmarks_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  table::createTable((root / "JEGYZET.DBF").string(), {{"SZOVEG", 'C', 20, 0}});
  struct Case {
    const char* what;
    Value mark;
    bool append;
    int records;
    std::vector<int> keys;
    Value key;
    std::string cell;
    bool lockedDuring;
  } cases[] = {
      {"NIL", {}, false, 3, {}, {}, "első", false},
      {".T. on a full table", Value(true), false, 3, {}, {}, "első", false},
      {".T. for a new record", Value(true), true, 3, {gui::key::End, 'x', 13}, Value(13), "elsőx", true},
      {".F.", Value(false), false, 3, {gui::key::End, 'x', 13}, Value(13), "elsőx", true},
      {"memo, read-only", Value("N"), false, 3, {'x', gui::key::ctrlLetter('W')}, {}, "első", true},
      {"memo, editable", Value("I"), false, 3, {'x', gui::key::ctrlLetter('W')}, {}, "elsőx", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(root / "JEGYZET.DBF");
    table::createTable((root / "JEGYZET.DBF").string(), {{"SZOVEG", 'C', 20, 0}});
    auto th = std::make_shared<FakeThreadR>();
    bool ready = false, locked = false;
    Value key = Value("unset");
    std::string cell;
    table::WorkArea* w = nullptr;
    th->start([&] {
      rt::setTaskDataDir(root.string());
      const Value desc = makeDescriptor({"JEGYZET", "Jegyzetek"});
      ASSERT_TRUE(DBSELECT(desc));
      w = table::workAreas().area(table::workAreas().current());
      for (int r = 0; r < c.records; ++r) {
        w->append();
        w->fieldPut(1, Value(r == 0 ? "első" : "más"));
      }
      w->commit();
      w->unlockAll();
      w->goTo(1);
      auto win = gui::Window::createDialog("browse", {0, 0}, {300, 200});
      auto browse = gui::makeControl<BrowseStandIn>(win->drawingArea(), gui::Point{0, 0}, gui::Size{300, 200});
      auto area = gui::makeControl<DataArea>(*browse, gui::Point{0, 0}, gui::Size{300, 200});
      const Value data(rt::CodeBlock::fromFunction([w](rt::Args a) {
        if (a.count() >= 1 && !a[1].isNil()) w->fieldPut(1, a[1]);
        return Value(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))));
      }));
      browse->column->members = {{"DATAAREA", obj(area)}, {"DATALINK", data}, {"CARGO", c.mark}};
      win->show();
      ready = true;
      key = entry::DOGET(obj(browse), desc, c.append);
      cell = std::string(rt::rtrim(w->fieldGet(1).stringOr("")));
      table::workAreas().closeAll();
      win->destroy();
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return ready; }));
    gui::test::pump(60);
    locked = th->running() && w && w->isLocked(1);
    for (int k : c.keys) {
      gui::test::sendKey(*th, k);
      gui::test::pump(20);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    EXPECT_TRUE(rt::valuesEqual(key, c.key, true)) << rt::debugString(key);
    EXPECT_EQ(cell, c.cell);
    EXPECT_EQ(locked, c.lockedDuring);
  }
  std::filesystem::remove_all(root);
}

// The entry field as the real one behaves: it shows the value through the picture, and every
// key typed goes on into the variable.
class PictureGet : public CellGet {
 public:
  Value callMethod(std::string_view name, rt::Args args) override {
    const Value r = CellGet::callMethod(name, args);
    if (rt::upperName(name) == "SETDATA") {
      setText(rt::transform(loaded, picture));
      members["CORIGINAL"] = Value(text());
    }
    return r;
  }
  bool keyboard(int keyCode) override {
    const bool r = CellGet::keyboard(keyCode);
    if (!destroyed()) {
      Value typed = entry::VCONV(text(), "N");
      rt::evalBlock(dataLink, std::span<Value>(&typed, 1));
    }
    return r;
  }
  std::string picture;
};

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Esc, a navigation key or a click elsewhere gives the edit up and writes nothing: a rate shown
// through a two-decimal picture keeps its four decimals, and bytes no number reads (another
// program's overflow stars) stay as they are, also when something was typed first.
TEST_F(InCell, GivingUpWritesNothing) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("vab_incellesc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  const std::filesystem::path file = root / "ARFOLYAM.DBF";
  stand("TDXGET", [this](rt::Args a) -> Value {
    auto g = gui::makeControl<PictureGet>(*form::controlOf(a[4]), gui::Point{0, 0}, gui::Size{10, 10});
    g->dataLink = a[3];
    g->picture = a[7].stringOr("");
    return obj(g);
  });
  struct Case {
    const char* what;
    uint32_t record;
    std::vector<int> keys;
    int key;
  } cases[] = {
      {"rate, Esc", 1, {27}, 27},
      {"rate, typed, then Esc", 1, {gui::key::Home, '5', 27}, 27},
      {"rate, typed, then PgDn", 1, {gui::key::Home, '5', gui::key::PgDn}, gui::key::PgDn},
      {"stars, Esc", 2, {27}, 27},
      {"stars, typed, then Ctrl+Down", 2, {gui::key::Home, '5', gui::key::ctrl(gui::key::Down)},
       gui::key::ctrl(gui::key::Down)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    table::createTable(file.string(), {{"ARF", 'N', 12, 4}});
    {
      table::OpenSpec spec;
      spec.file = file.string();
      const int n = table::workAreas().use(spec, 0);
      table::WorkArea& t = *table::workAreas().area(n);
      for (double v : {392.1234, 1.0}) {
        ASSERT_TRUE(t.append());
        t.fieldPut(1, Value::number(v, 4));
      }
      table::workAreas().close(n);
    }
    // Another program left record 2 overflowing.
    {
      std::string bytes = fileBytes(file);
      const size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
      bytes.replace(header + 13 + 1, 12, std::string(12, '*'));
      std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    const std::string before = fileBytes(file);
    auto th = std::make_shared<FakeThreadR>();
    std::shared_ptr<BrowseStandIn> browse;
    bool ready = false, lockedAfter = true;
    Value key;
    th->start([&] {
      rt::setTaskDataDir(root.string());
      const Value desc = makeDescriptor({"ARFOLYAM", "Árfolyamok"});
      ASSERT_TRUE(DBSELECT(desc));
      table::WorkArea* w = table::workAreas().area(table::workAreas().current());
      w->goTo(c.record);
      auto win = gui::Window::createDialog("browse", {0, 0}, {300, 200});
      browse = gui::makeControl<BrowseStandIn>(win->drawingArea(), gui::Point{0, 0}, gui::Size{300, 200});
      auto area = gui::makeControl<DataArea>(*browse, gui::Point{0, 0}, gui::Size{300, 200});
      const Value data(rt::CodeBlock::fromFunction([w](rt::Args a) {
        if (a.count() >= 1 && !a[1].isNil()) w->fieldPut(1, a[1]);
        return w->fieldGet(1);
      }));
      browse->column->members = {{"DATAAREA", obj(area)}, {"DATALINK", data}, {"CARGO", Value(false)},
                                 {"CDATATYPE", Value("N")}, {"PICTURE", Value("999,999.99")}};
      win->show();
      ready = true;
      key = entry::DOGET(obj(browse), desc, false);
      lockedAfter = w->isLocked(c.record);
      table::workAreas().closeAll();
      win->destroy();
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return ready && !th->members["OGETACTIVE"].isNil(); }));
    gui::test::pump(30);
    for (int k : c.keys) {
      gui::test::sendKey(*th, k);
      gui::test::pump(15);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    EXPECT_EQ(key.numberOr(0), c.key);
    EXPECT_FALSE(lockedAfter);
    EXPECT_TRUE(fileBytes(file) == before);
  }
  std::filesystem::remove_all(root);
}

// Another workstation deletes the record under the cursor, or changes it out of the browse's
// filter, after the browse read it: the lock reads it again, the edit is refused with a
// message, nothing is written and the browse is refreshed.
TEST_F(InCell, ARecordGoneFromTheBrowseRefusesTheEdit) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("vab_incellgone_" + std::to_string(::getpid()));
  std::vector<std::string> boxes;
  stand("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value();
  });
  struct Case {
    const char* what;
    std::function<void(table::WorkArea&)> elsewhere;
    bool refused;
  } cases[] = {
      {"deleted", [](table::WorkArea& t) { t.deleteRecord(); }, true},
      {"out of the filter", [](table::WorkArea& t) { t.fieldPut(2, Value("R")); }, true},
      {"changed, still shown", [](table::WorkArea& t) { t.fieldPut(1, Value("Vevők")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    table::createTable((root / "PARTNER.DBF").string(), {{"NEV", 'C', 20, 0}, {"ALLAPOT", 'C', 1, 0}});
    auto th = std::make_shared<FakeThreadR>();
    std::shared_ptr<BrowseStandIn> browse;
    bool ready = false, lockedAfter = true;
    Value key = Value("unset");
    th->start([&] {
      rt::setTaskDataDir(root.string());
      const Value desc = makeDescriptor({"PARTNER", "Partnerek"});
      ASSERT_TRUE(DBSELECT(desc));
      table::WorkArea* w = table::workAreas().area(table::workAreas().current());
      for (const char* name : {"Vevő", "Szállító"}) {
        ASSERT_TRUE(w->append());
        w->fieldPut(1, Value(name));
        w->fieldPut(2, Value("A"));
      }
      w->unlockAll();
      w->setFilter(rt::CodeBlock::fromFunction([w](rt::Args) { return Value(w->fieldGet(2).stringOr("") == "A"); }),
                   "ALLAPOT=\"A\"");
      w->goTo(1);  // the browse has read the row
      {
        // The second workstation: its own task and its own handle of the table.
        rt::Task other("station 2");
        rt::TaskScope in(other);
        table::OpenSpec spec;
        spec.file = (root / "PARTNER.DBF").string();
        const int n = table::workAreas().use(spec, 0);
        table::WorkArea& t = *table::workAreas().area(n);
        t.goTo(1);
        ASSERT_TRUE(t.rlock());
        c.elsewhere(t);
        t.commit();
        table::workAreas().closeAll();
      }
      auto win = gui::Window::createDialog("browse", {0, 0}, {300, 200});
      browse = gui::makeControl<BrowseStandIn>(win->drawingArea(), gui::Point{0, 0}, gui::Size{300, 200});
      auto area = gui::makeControl<DataArea>(*browse, gui::Point{0, 0}, gui::Size{300, 200});
      const Value data(rt::CodeBlock::fromFunction([w](rt::Args a) {
        if (a.count() >= 1 && !a[1].isNil()) w->fieldPut(1, a[1]);
        return Value(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))));
      }));
      browse->column->members = {{"DATAAREA", obj(area)}, {"DATALINK", data}, {"CARGO", Value(false)}};
      win->show();
      ready = true;
      key = entry::DOGET(obj(browse), desc, false);
      lockedAfter = w->isLocked(1);
      table::workAreas().closeAll();
      win->destroy();
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return ready; }));
    gui::test::pump(60);
    if (!c.refused) {
      ASSERT_TRUE(gui::test::pumpUntil([&] { return !th->members["OGETACTIVE"].isNil(); }));
      for (int k : {int(gui::key::End), int('x'), 13}) {
        gui::test::sendKey(*th, k);
        gui::test::pump(15);
      }
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    EXPECT_EQ(boxes.size(), c.refused ? 1u : 0u);
    EXPECT_TRUE(rt::valuesEqual(key, c.refused ? Value() : Value(13), true)) << rt::debugString(key);
    EXPECT_FALSE(lockedAfter);
    EXPECT_EQ(browse->refreshAlls, c.refused ? 1 : 0);
    // What another station reads now.
    table::OpenSpec spec;
    spec.file = (root / "PARTNER.DBF").string();
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea& t = *table::workAreas().area(n);
    rt::currentTask().settings.deleted = false;
    t.goTo(1);
    EXPECT_EQ(std::string(rt::rtrim(t.fieldGet(1).stringOr(""))), c.refused ? "Vevő" : "Vevőkx");
    rt::currentTask().settings.deleted = true;
    table::workAreas().close(n);
  }
  std::filesystem::remove_all(root);
}

TEST(InCellHelpers, MemoPreviewConversionAndKeys) {
  EXPECT_EQ(entry::MEMOJELZ("ab\r\ncd", 10, false, true), "ab|cd     ");
  EXPECT_EQ(entry::MEMOJELZ("ab\r\ncd", 10), "ab|cd" + std::string(35, ' '));
  EXPECT_EQ(entry::MEMOJELZ("", 5, false, true), "     ");
  EXPECT_EQ(entry::MEMOJELZ(std::string(50, 'x'), 40), std::string(37, 'x') + "...");
  EXPECT_EQ(entry::MEMOJELZ("ab\r\ncd", 10, true), "ab\r\ncd");
  {
    entry::FullMemoRead reading;
    EXPECT_EQ(entry::MEMOJELZ("ab\r\ncd", 10), "ab\r\ncd");
  }
  EXPECT_TRUE(entry::VCONV("Igen", "L").asLogical());
  EXPECT_FALSE(entry::VCONV("Nem", "L").asLogical());
  EXPECT_EQ(entry::VCONV("x", "L").stringOr(""), "x");
  EXPECT_EQ(entry::VCONV("1234.50", "N").numberOr(0), 1234.5);
  EXPECT_TRUE(entry::KEYTRANS(gui::key::F1).isNil());
  EXPECT_TRUE(entry::KEYTRANS(13).isNil());
  EXPECT_EQ(entry::KEYTRANS(gui::key::fn(11)).asInt(), -40);
  EXPECT_EQ(entry::KEYTRANS(gui::key::fn(2)).asInt(), -1);
  EXPECT_EQ(entry::KEYTRANS(gui::key::altLetter('E')).asInt(), 274);
  EXPECT_TRUE(entry::BRGETGET().isNil());
}

}  // namespace
}  // namespace vab::testing::entry_form
