// The record editor's dispatch to a table's own maintenance function (the key passed as a value,
// whatever characters it holds), and the Cyrillic field: found through its data link on a form
// without a GET list, shown and stored as Windows-1251 bytes in a code page 852 table.
#include "ui/entry/record_editor.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;
using vab::makeDescriptor;
using vab::TableHead;

class BrowseData : public rt::Object {
 public:
  std::string className() const override { return "BROWSEDATA"; }
  Value getMember(std::string_view name) override {
    auto it = members.find(rt::upperName(name));
    return it == members.end() ? Value() : it->second;
  }
  void setMember(std::string_view name, const Value& v) override { members[rt::upperName(name)] = v; }
  std::map<std::string, Value> members;
};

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
