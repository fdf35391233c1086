// Field selections: which entries a selection file keeps and in which order, the blank file filled
// with every name, and files that are no list of quoted names: named, entries unchanged, file
// untouched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "reports/correspondence/field_selection.h"

namespace vab::reports {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class FieldSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vab-fieldsel-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    rt::setTaskDataDir(dir_.string());
    const std::string dbf = (dir_ / "PARTNER.DBF").string();
    table::createTable(dbf, {{"PSZAM", 'N', 6, 0}, {"PNEV", 'C', 40, 0}, {"PCIM", 'C', 60, 0}});
    table::OpenSpec o;
    o.file = dbf;
    table::workAreas().use(o);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    }, 0, 8);
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    fs::remove_all(dir_);
  }
  std::string file(const std::string& utf8) {
    const std::string path = (dir_ / "PARTNPAR.TXT").string();
    rt::writeFileAtomic(path, rt::fromUtf8Subst(utf8, rt::CodePage::Cp852));
    return path;
  }
  std::string fileText() {
    std::string bytes;
    rt::readFile((dir_ / "PARTNPAR.TXT").string(), bytes);
    return rt::cp852ToUtf8(bytes);
  }
  fs::path dir_;
  std::vector<std::string> boxes;
};

// A list column as the tests show it: "3" for field 3, the heading for a named column.
std::string shown(const Value& v) {
  if (v.isNumeric()) return std::to_string(v.asInt());
  if (v.isArray() && v.asArray()->size() >= 1) {
    const Value& first = v.asArray()->at(1);
    if (first.isNumeric()) return std::to_string(first.asInt());  // a form layout entry
    if (first.isString()) return first.asString();
    if (first.isArray() && first.asArray()->size() >= 1) return first.asArray()->at(1).stringOr("?");
  }
  return "?";
}
std::vector<std::string> shownAll(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list.asArray()->items) out.push_back(shown(v));
  return out;
}

TEST_F(FieldSelectionTest, TheFileChoosesEntriesInItsOrder) {
  // Form fields PSZAM, PNEV, PCIM and a named entry; list columns likewise.
  const Value form = Value::array({Value::array({Value(1)}), Value::array({Value(2)}), Value::array({Value(3)}),
                                   Value::array({Value::array({Value("Irányítószám")})})});
  const Value list = Value::array({Value(1), Value(2), Value(3), Value::array({Value("Irányítószám"), Value("x")})});
  struct Case {
    std::string text;
    std::vector<std::string> chosen;
  };
  const std::vector<Case> cases = {
      {"'PNEV','PSZAM'", {"2", "1"}},
      {"'PNEV','XYZ'", {"2"}},
      {"'PNEV','PNEV'", {"2", "2"}},
      {"'Irányítószám'", {"Irányítószám"}},
      {"'Irány'", {"Irányítószám"}},
      {"'IRÁNY'", {}},  // upper case: a field of that name, and there is none
      {"'XYZ'", {}},
      {" 'PCIM' ,\r\n\"PSZAM\"\r\n", {"3", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = file(c.text);
    EXPECT_EQ(shownAll(ROGZFLDSEL(Value(path), form)), c.chosen);
    EXPECT_EQ(shownAll(LISTFLDSEL(Value(path), list)), c.chosen);
    EXPECT_EQ(fileText(), c.text);
    EXPECT_TRUE(boxes.empty());
  }
  // The entries passed in stay as they were.
  EXPECT_EQ(form.asArray()->size(), 4u);
  // An empty path keeps every entry.
  EXPECT_EQ(shownAll(LISTFLDSEL(Value(""), list)), (std::vector<std::string>{"1", "2", "3", "Irányítószám"}));
}

TEST_F(FieldSelectionTest, ABlankFileIsFilledWithEveryName) {
  const Value form = Value::array({Value::array({Value(1)}), Value::array({Value(2)}), Value::array({Value(3)}),
                                   Value::array({Value::array({Value("Irányítószám")})})});
  for (const char* blank : {"", "  \r\n"}) {
    const std::string path = file(blank);
    EXPECT_EQ(shownAll(ROGZFLDSEL(Value(path), form)), (std::vector<std::string>{"1", "2", "3", "Irányítószám"}));
    EXPECT_EQ(fileText(), "'PSZAM','PNEV','PCIM','Irányítószám'");
  }
  // What was written reads back as the same choice.
  EXPECT_EQ(shownAll(ROGZFLDSEL(Value((dir_ / "PARTNPAR.TXT").string()), form)),
            (std::vector<std::string>{"1", "2", "3", "Irányítószám"}));
}

TEST_F(FieldSelectionTest, TheOptionsFollowTheChosenColumns) {
  Value options = Value::array({Value("A"), Value("B"), Value("C")});
  // Columns 3, 5, 7 of a table with seven fields.
  table::workAreas().closeAll();
  const std::string dbf = (dir_ / "HET.DBF").string();
  table::createTable(dbf, {{"F1", 'C', 1, 0}, {"F2", 'C', 1, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0},
                           {"F5", 'C', 1, 0}, {"F6", 'C', 1, 0}, {"F7", 'C', 1, 0}});
  table::OpenSpec o;
  o.file = dbf;
  table::workAreas().use(o);
  const Value columns = Value::array({Value(3), Value(5), Value(7)});
  const Value chosen = LEVFLDSEL(Value(file("'F7','F3'")), columns, options);
  EXPECT_EQ(shownAll(chosen), (std::vector<std::string>{"7", "3"}));
  ASSERT_EQ(options.asArray()->size(), 2u);
  EXPECT_EQ(options.asArray()->at(1).stringOr(""), "C");
  EXPECT_EQ(options.asArray()->at(2).stringOr(""), "A");
  // Through the registry, the options by reference.
  std::vector<Value> args{Value(file("'F5'")), columns, Value::array({Value("A"), Value("B"), Value("C")})};
  const Value viaName = rt::callFunction("LEVFLDSEL", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(shownAll(viaName), (std::vector<std::string>{"5"}));
  ASSERT_TRUE(args[2].isArray());
  ASSERT_EQ(args[2].asArray()->size(), 1u);
  EXPECT_EQ(args[2].asArray()->at(1).stringOr(""), "B");
}

// Files that are no list of quoted names are read as values, never run: the file is named, the
// entries stay and the file is left as it is.
TEST_F(FieldSelectionTest, AFileThatIsNoListOfNamesIsNamedAndChangesNothing) {
  const Value list = Value::array({Value(1), Value(2), Value(3)});
  const std::vector<std::string> bad = {
      "'PNEV", "'PNEV',1", "{'PNEV'}", "PNEV", "'PNEV'+FERASE('PARTNER.DBF')", "FERASE('PARTNER.DBF')",
      "'PNEV',{'PCIM'}", "'PNEV';'PCIM'", std::string(100 * 1024, ' ') + "'PNEV'", std::string("'PN\0EV'", 7),
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 40));
    boxes.clear();
    const std::string path = file(text);
    EXPECT_EQ(shownAll(LISTFLDSEL(Value(path), list)), (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("PARTNPAR.TXT"), std::string::npos) << boxes[0];
    std::string bytes;
    rt::readFile(path, bytes);
    EXPECT_EQ(bytes, rt::fromUtf8Subst(text, rt::CodePage::Cp852));
    EXPECT_TRUE(fs::exists(dir_ / "PARTNER.DBF"));
  }
  // A file that cannot be read is named too.
  boxes.clear();
  EXPECT_EQ(shownAll(LISTFLDSEL(Value((dir_ / "NINCS.TXT").string()), list)), (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("NINCS.TXT"), std::string::npos);
}

}  // namespace
}  // namespace vab::reports
