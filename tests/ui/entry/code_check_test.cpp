// The code check of an entry field against a small indexed code table and against a list: empty
// fields left with Tab, Enter, the arrows and Page Down, a wrong code and the same code again, a
// good code with its description, the prefix flag, and the caller's work area kept.
#include <unistd.h>

#include <filesystem>

#include "platform/table/table.h"
#include "ui/entry/code_check.h"
#include "ui/entry/field_access.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

class CodeCheckTest : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    entry::code_check_detail::reset();
    dir = std::filesystem::temp_directory_path() / ("vab_codecheck_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "FIZMOD.DBF").string();
    table::createTable(file, {{"KOD", 'C', 2, 0}, {"NEV", 'C', 12, 0}});
    table::OpenSpec spec;
    spec.file = file;
    area = table::workAreas().use(spec, 0);
    table::WorkArea* a = table::workAreas().area(area);
    for (auto [k, n] : {std::pair{"K ", "Készpénz"}, {"AT", "Átutalás"}}) {
      a->append();
      a->fieldPut("KOD", Value(k));
      a->fieldPut("NEV", Value(n));
    }
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir / "FIZMOD1").string();
    ic.keyText = "KOD";
    a->createIndex(ic);
    table::workAreas().select(other);
    stand("GET_ERROR", [this](rt::Args a) {
      errors.push_back(a[2].asString());
      return Value();
    });
  }
  void TearDown() override {
    table::workAreas().close(area);
    std::filesystem::remove_all(dir);
    EntryFormTest::TearDown();
  }
  // A field holding `text`, active, edited or not, left with `key`.
  std::shared_ptr<FakeGet> field(const std::string& text, bool edited, int key) {
    auto var = std::make_shared<Value>(Value(text));
    vars.push_back(var);
    auto f = getAt(Value(1), Value(1), var);
    f->setMember("cOriginal", Value(edited ? "" : text));
    f->setMember("changed", Value(edited));
    form::SETOGETACTIVE(obj(f));
    form::SETGETLASTKEY(Value(key));
    return f;
  }
  // KODELL(area, pick list, empty allowed, describe, NIL, 2, prefix).
  bool check(Value emptyOk, Value prefix = {}) {
    std::vector<Value> a = {Value(area), pickList, emptyOk, Value(true), Value(), Value(2), prefix};
    return entry::KODELL(rt::Args(std::span<Value>(a)));
  }
  std::string label(const std::shared_ptr<FakeGet>& f) {
    auto l = as<gui::Static>(f->cargo);
    return l ? l->caption() : "<none>";
  }

  std::filesystem::path dir;
  int area = 0;
  const int other = 7;
  int picks = 0;
  Value pickList = Value(block([this](rt::Args) {
    ++picks;
    return Value::array({Value("AT"), Value("Átutalás")});
  }));
  std::vector<std::string> errors;
  std::vector<std::shared_ptr<Value>> vars;
};

TEST_F(CodeCheckTest, EmptyFieldByTheKeyThatLeavesIt) {
  auto f = field("  ", false, gui::key::Tab);
  EXPECT_TRUE(check(Value(true)));
  EXPECT_EQ(label(f), "");  // a new label takes the text without its trailing blanks
  EXPECT_EQ(picks, 0);

  // An optional code passed with Enter stays empty: no list puts its first code there.
  f = field("  ", false, gui::key::Enter);
  EXPECT_TRUE(check(Value(true)));
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(f->text(), "  ");
  EXPECT_EQ(label(f), "");
  // A code that must be given: Enter in the empty field opens the list.
  f = field("  ", false, gui::key::Enter);
  EXPECT_TRUE(check(Value()));
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(f->text(), "AT");
  EXPECT_EQ(label(f), "Átutalás");
  EXPECT_TRUE(f->getMember("changed").asLogical());

  for (int key : {gui::key::Up, gui::key::Down, gui::key::PgDn}) {
    f = field("  ", false, key);
    EXPECT_TRUE(check(Value(true)));
    EXPECT_EQ(label(f), "<none>");
  }
  f = field("  ", false, gui::key::PgDn);
  EXPECT_FALSE(check(Value()));
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(table::workAreas().current(), other);
}

TEST_F(CodeCheckTest, WrongCodeThenTheListGoodCodeAndPrefix) {
  auto f = field("ZZ", true, gui::key::Enter);
  EXPECT_FALSE(check(Value()));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Hibás kód !|Visszatérés után javíthat,|vagy Enterrel táblázatból választhat !");
  EXPECT_EQ(picks, 0);
  EXPECT_TRUE(check(Value()));  // the same wrong code again: the list
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(f->text(), "AT");

  auto g = field("AT", true, gui::key::Enter);
  EXPECT_TRUE(check(Value()));
  EXPECT_EQ(label(g), "Átutalás");
  EXPECT_EQ(g->getMember("cOriginal").asString(), "AT");
  EXPECT_EQ(table::workAreas().current(), other);

  auto p = field("A ", true, gui::key::Enter);
  EXPECT_TRUE(check(Value(), Value(true)));
  EXPECT_EQ(label(p), "Átutalás");
  field("A ", true, gui::key::Enter);
  EXPECT_FALSE(check(Value()));

  // Unchanged text equal to its original is not searched again.
  field("QQ", false, gui::key::Enter);
  EXPECT_TRUE(check(Value()));
}

TEST_F(CodeCheckTest, ListLeftWithoutAChoiceOrRefused) {
  pickList = Value(block([](rt::Args) { return Value::array({Value(), Value(), Value(false)}); }));
  auto f = field("  ", false, gui::key::Enter);
  EXPECT_FALSE(check(Value()));
  pickList = Value(block([](rt::Args) { return Value::array(); }));
  EXPECT_FALSE(check(Value()));
  EXPECT_EQ(table::workAreas().current(), other);
}

TEST_F(CodeCheckTest, ListCheckFindsRowsAndPicks) {
  const Value list = Value::array({Value::array({Value("K "), Value("Készpénz")}), Value::array({Value("AT"), Value("Átutalás")})});
  int picked = 0;
  stand("BVALASZT", [&](rt::Args) {
    ++picked;
    return Value("K ");
  });
  stand("WMG", [](rt::Args) { return Value("KV"); });
  auto run = [&](Value emptyOk) {
    std::vector<Value> a = {list, Value(), Value("Fizetési mód"), Value(), emptyOk, Value(true)};
    return entry::AKODELL(rt::Args(std::span<Value>(a)));
  };
  auto f = field("AT", true, gui::key::Enter);
  EXPECT_TRUE(run(Value()));
  EXPECT_EQ(label(f), "Átutalás");
  auto g = field("XX", true, gui::key::Enter);
  EXPECT_FALSE(run(Value()));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(run(Value()));
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(g->text(), "K ");
  EXPECT_EQ(label(g), "Készpénz");
}

}  // namespace
}  // namespace vab::testing::entry_form
