// The help table on a data directory of its own: the supplement merge at start-up, rows made
// for new keys, the language columns, and the help records a form's entry fields receive.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/help/helptable.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// An entry field as the form engine makes it: its name and its help record.
struct FakeGet : rt::Object {
  explicit FakeGet(std::string n) : name(std::move(n)) {}
  std::string className() const override { return "tdcXget"; }
  Value getMember(std::string_view m) override {
    if (rt::upperName(m) == "NAME") return Value(name);
    if (rt::upperName(m) == "AHELPMSG") return aHelpmsg;
    return rt::Object::getMember(m);
  }
  void setMember(std::string_view m, const Value& v) override {
    if (rt::upperName(m) == "AHELPMSG") aHelpmsg = v;
    else rt::Object::setMember(m, v);
  }
  std::string name;
  Value aHelpmsg;
};

struct Row {
  std::string key, line, memo;
  std::string lineN{};  // optional
};

class HelpTableTest : public testing::DataDirTest {
 protected:
  HelpTableTest() : DataDirTest("help", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    rt::publics::set("R_Nyelv", 1);
    rt::registerFunction("STATUSBAR", [this](rt::Args) {
      ++statusBars;
      return Value("status");
    });
  }
  void TearDown() override {
    rt::unregisterFunction("STATUSBAR");
    rt::unregisterFunction("SETKEY_R");
    DataDirTest::TearDown();
  }
  // A help table (with the German column when asked) holding the rows.
  void helpTable(const std::vector<Row>& rows, bool german = false, const std::string& file = "HELP") {
    std::vector<table::FieldDef> f{{"HELPNEV", 'C', 10, 0}, {"HELPTEXT", 'C', 80, 0}, {"HELPMEMO", 'M', 10, 0}};
    if (german) f.push_back({"HELPTEXTN", 'C', 80, 0});
    table::createTable(root_ + "/" + file + ".DBF", f, table::Engine::DbfNtx);
    int area = table::workAreas().use(testing::openSpec(root_ + "/" + file + ".DBF", "LOAD"));
    table::WorkArea* wa = table::workAreas().area(area);
    for (const auto& r : rows) {
      wa->append();
      wa->fieldPut(1, Value(r.key));
      wa->fieldPut(2, Value(r.line));
      wa->fieldPut(3, Value(r.memo));
      if (german) wa->fieldPut(4, Value(r.lineN));
    }
    wa->commit();
    table::workAreas().close(area);
  }
  // Every row of the help table, read from the file: key|line|memo.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    int area = table::workAreas().use(testing::openSpec(root_ + "/HELP.DBF", "CHECK"));
    table::WorkArea* wa = table::workAreas().area(area);
    for (wa->goTop(); !wa->eof(); wa->skip())
      out.push_back(wa->fieldGet(1).stringOr("") + "|" + std::string(rt::rtrim(wa->fieldGet(2).stringOr(""))) + "|" +
                    wa->fieldGet(3).stringOr(""));
    table::workAreas().close(area);
    return out;
  }
  std::vector<std::shared_ptr<FakeGet>> gets(std::vector<std::string> names, Value& list) {
    std::vector<std::shared_ptr<FakeGet>> out;
    list = Value::array();
    for (auto& n : names) {
      out.push_back(std::make_shared<FakeGet>(n));
      list.asArray()->items.push_back(Value(rt::ObjectPtr(out.back())));
    }
    return out;
  }
  int statusBars = 0;
};

TEST_F(HelpTableTest, SupplementMergeOverwritesAndDeletesItsFiles) {
  helpTable({{"PARTNER", "régi sor", "régi szöveg"}, {"AGKOD", "cikk", ""}});
  helpTable({{"PARTNER", "új sor", "új szöveg"}, {"UJKULCS", "új kulcs", "hosszú"}}, false, "HELPKIEG");
  Value hotKey;
  rt::registerFunction("SETKEY_R", [&hotKey](rt::Args a) {
    hotKey = a[1];
    return Value();
  });
  HELPSET(Value(true), Value(0));
  EXPECT_FALSE(fs::exists(root_ + "/HELPKIEG.DBF"));
  EXPECT_FALSE(fs::exists(root_ + "/HELPKIEG.DBT"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"PARTNER   |új sor|új szöveg", "AGKOD     |cikk|",
                                              "UJKULCS   |új kulcs|hosszú"}));
  EXPECT_EQ(hotKey.numberOr(0), 589936);
  EXPECT_TRUE(HELP_ON());
  TableDesc help(rt::publics::get("Help"));
  EXPECT_EQ(help.file(), "HELP");
  EXPECT_EQ(help.title(), "Segítség");
  EXPECT_TRUE(help.engine().isNil());
  EXPECT_EQ(help.index(1).key, "HELPNEV");
  EXPECT_EQ(table::workAreas().usedAreas().size(), 0u);  // both closed

  // Without the memo file of the supplement nothing is merged and nothing deleted.
  helpTable({{"PARTNER", "harmadik", ""}}, false, "HELPKIEG");
  fs::remove(root_ + "/HELPKIEG.DBT");
  HELPSET(Value(false), Value(true));
  EXPECT_TRUE(fs::exists(root_ + "/HELPKIEG.DBF"));
  EXPECT_FALSE(HELP_ON());
  EXPECT_EQ(TableDesc(rt::publics::get("Help")).engine().stringOr(""), "DBFNTX");
}

TEST_F(HelpTableTest, KeysLanguagesAndNewRows) {
  helpTable({{"ABCDEFGHIJ", "tíz betű", "", "zehn"}, {"URES", "magyar", "", ""}}, true);
  HELPSET(Value(true));
  Value rec;
  // Two keys that differ only after the tenth character share the row.
  EXPECT_EQ(HELPCOLL(Value("abcdefghijKL"), &rec), "tíz betű");
  EXPECT_EQ(rec.numberOr(0), 1);
  EXPECT_EQ(HELPCOLL(Value("ABCDEFGHIJXY"), &rec), "tíz betű");
  // German: the German column, even when it is empty.
  rt::publics::set("R_Nyelv", 2);
  EXPECT_EQ(HELPCOLL(Value("ABCDEFGHIJ")), "zehn");
  EXPECT_EQ(HELPCOLL(Value("URES")), "");
  // A new key gets its row at once; a non-text key is the blank key.
  EXPECT_EQ(HELPCOLL(Value("ujmezo"), &rec), "");
  EXPECT_EQ(rec.numberOr(0), 3);
  HELPCOLL(Value(12), &rec);
  EXPECT_EQ(rec.numberOr(0), 4);
  auto r = rows();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2], "UJMEZO    ||");
  EXPECT_EQ(r[3], "          ||");
}

TEST_F(HelpTableTest, GermanWithoutItsColumnShowsHungarian) {
  helpTable({{"URES", "magyar", ""}});
  HELPSET(Value(true));
  rt::publics::set("R_Nyelv", 2);
  EXPECT_EQ(HELPCOLL(Value("URES")), "magyar");
}

TEST_F(HelpTableTest, FormCollection) {
  helpTable({{"CNEV", "a név", ""}});
  // The form's table, with its descriptor's field titles.
  table::createTable(root_ + "/PARTNER.DBF", {{"PKOD", 'N', 4, 0}, {"PNEV", 'C', 30, 0}}, table::Engine::DbfNtx);
  Value partner = makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}, Value::array({"Partner kód", "Partner név"}));
  rt::publics::set("PARTNER", partner);
  ASSERT_TRUE(DBSELECT(partner, Value(false), Value(0)));
  const int formArea = table::workAreas().current();
  HELPSET(Value(true));

  Value list;
  auto g = gets({"x", "y"}, list);
  HELPCOLLECT(list, partner);
  EXPECT_EQ(table::workAreas().current(), formArea);
  ASSERT_TRUE(g[1]->aHelpmsg.isArray());
  const auto& h = g[1]->aHelpmsg.asArray()->items;
  EXPECT_EQ(h[0].stringOr(""), "status");
  EXPECT_EQ(h[1].stringOr(""), "Partner név");  // a new row takes the field's title
  EXPECT_EQ(h[2].numberOr(0), 3);
  // Collected once: a second call changes nothing and makes no second status line.
  g[1]->aHelpmsg.asArray()->items[1] = Value("kept");
  HELPCOLLECT(list, partner);
  EXPECT_EQ(statusBars, 1);
  EXPECT_EQ(g[1]->aHelpmsg.asArray()->items[1].stringOr(""), "kept");

  // Free variables: the fields' own names, to the end of the list even when nTo says less.
  Value vars;
  auto v = gets({"cNev", "dDatum", "nSzam"}, vars);
  HELPCOLLECT(vars, Value(), Value(), Value(1));
  EXPECT_EQ(v[0]->aHelpmsg.asArray()->items[1].stringOr(""), "a név");
  EXPECT_TRUE(v[2]->aHelpmsg.isArray());
  // An empty list makes no status line.
  HELPCOLLECT(Value::array());
  EXPECT_EQ(statusBars, 2);
  EXPECT_EQ(rows().size(), 5u);  // CNEV, PKOD, PNEV, DDATUM, NSZAM
}

}  // namespace
}  // namespace vab
