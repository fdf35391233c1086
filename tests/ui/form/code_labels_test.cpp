// Code-explanation labels: placement shifts, the label list of the form window, re-captioning by
// row and column, and descriptions from the dictionary table.
#include <unistd.h>

#include <filesystem>

#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/entry_form_support.h"
#include "ui/form/code_labels.h"
#include "util/environment.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

// The program's dialog window in brief: a dialog with its label list.
class LabelDialog : public gui::Window {
 public:
  static std::shared_ptr<LabelDialog> make() {
    auto w = std::shared_ptr<LabelDialog>(new LabelDialog());
    gui::Window::setUpDialog(w, "form", gui::Point{0, 0}, gui::Size{640, 400}, nullptr);
    return w;
  }
  rt::Value getMember(std::string_view name) override {
    return rt::upperName(name) == "AKODKIF" ? aKodKif : gui::Window::getMember(name);
  }
  rt::Value aKodKif = rt::Value::array();

 private:
  LabelDialog() : gui::Window(gui::ControlKind::Dialog, new QWidget(nullptr, Qt::Window)) {}
};

class CodeLabelsTest : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    dialog = LabelDialog::make();
    gd = form::GETDATA()->callMethod("New", {});
    gd.asObject()->setMember("oWin", obj(dialog));
    gd.asObject()->setMember("aField", Value::array({Value::array({Value(3)}), Value::array({Value(7)})}));
    gd.asObject()->setMember("aGetRowCol", Value::array({Value::array({Value(1), Value(10)}),
                                                          Value::array({Value(2), Value(10)})}));
  }
  void TearDown() override {
    LUJWINDOWS(Value(false));
    dialog->destroy();
    EntryFormTest::TearDown();
  }
  Value gen(std::vector<Value> a) {
    a.resize(9);
    return form::WKODKIFGEN(rt::Args(std::span<Value>(a)));
  }
  size_t labels() { return dialog->aKodKif.asArray()->size(); }
  std::shared_ptr<LabelDialog> dialog;
  Value gd;
};

TEST_F(CodeLabelsTest, ShiftByLayoutCharactersAndWindowGeneration) {
  form::SETOGETDATA(gd);
  auto plain = as<gui::Static>(gen({Value(2), Value(10), Value("X Kész"), Value("Kész")}));
  EXPECT_DOUBLE_EQ(plain->position().x, 14.5 * cellW);
  EXPECT_EQ(plain->caption(), "Kész");
  EXPECT_EQ(plain->size().width, (4 * 0.9 + 2) * cellW);
  ASSERT_EQ(labels(), 1u);
  EXPECT_EQ(dialog->aKodKif.asArray()->at(1).asArray()->at(3).asNumber(), 10);

  LUJWINDOWS(Value(true));
  stand("ZTDEFAULTFONT", [](rt::Args) { return Value("10.Courier New"); });
  auto wide = as<gui::Static>(gen({Value(2), Value(10), Value("X Kész"), Value("Kész")}));
  EXPECT_DOUBLE_EQ(wide->position().x, 15.4 * cellW);
  auto none = as<gui::Static>(gen({Value(2), Value(10), Value("Kész"), Value("Kész")}));
  EXPECT_DOUBLE_EQ(none->position().x, 11.2 * cellW);
}

TEST_F(CodeLabelsTest, WithoutAFormTheLabelGoesOnTheTopWindowUnrecorded) {
  auto l = as<gui::Static>(gen({Value(1), Value(1), Value("a"), Value("a")}));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->parent(), &area());
  EXPECT_EQ(labels(), 0u);
}

TEST_F(CodeLabelsTest, RefreshRecaptionsTheFieldsOwnLabel) {
  form::SETOGETDATA(gd);
  form::GKIFGEN(Value(99), Value("X a"), Value("a"), Value());
  EXPECT_EQ(labels(), 0u);
  form::GKIFGEN(Value(7), Value("X first"), Value("first"), Value(3));
  ASSERT_EQ(labels(), 1u);
  form::GKIFGEN(Value(7), Value("X second"), Value("second"), Value(3));
  EXPECT_EQ(labels(), 1u);
  auto label = as<gui::Static>(dialog->aKodKif.asArray()->at(1).asArray()->at(1));
  EXPECT_EQ(label->caption(), "second");
  const Value rowCol = form::objMember(gd, "aGetRowCol").asArray()->at(2);
  EXPECT_EQ(rowCol.asArray()->size(), 3u);

  form::DKODKIFIR(Value(5), Value(4), "x", Value());
  form::DKODKIFIR(Value(5), Value(4), "y", Value());
  EXPECT_EQ(labels(), 2u);
  EXPECT_EQ(as<gui::Static>(dialog->aKodKif.asArray()->at(2).asArray()->at(1))->caption(), "y");
}

TEST_F(CodeLabelsTest, DictionaryTextOrBlanksWithTheCallersAreaKept) {
  const auto dir = std::filesystem::temp_directory_path() / ("vab_szotar_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "SZOTAR.DBF").string();
  table::createTable(file, {{"CSOP", 'C', 3, 0}, {"KOD", 'C', 5, 0}, {"JEL", 'C', 1, 0}, {"SZOVEG", 'C', 20, 0}});
  table::OpenSpec spec;
  spec.file = file;
  const int area = table::workAreas().use(spec, 0);
  table::WorkArea* a = table::workAreas().area(area);
  a->append();
  a->fieldPut("CSOP", Value("FIZ"));
  a->fieldPut("KOD", Value("K"));
  a->fieldPut("JEL", Value("M"));
  a->fieldPut("SZOVEG", Value("Készpénz"));
  for (int i = 1; i <= 4; ++i) {
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir / ("SZO" + std::to_string(i))).string();
    ic.keyText = i == 4 ? "CSOP+KOD+JEL" : "SZOVEG";
    a->createIndex(ic);
  }
  a->setOrder(2);
  rt::publics::set("szotar", Value(area));
  table::workAreas().select(9);
  EXPECT_EQ(rt::rtrim(form::KODKIFSZ("FIZ", Value("K")).asString()), "Készpénz");
  EXPECT_EQ(form::KODKIFSZ("FIZ", Value("Q")).asString(), std::string(20, ' '));
  EXPECT_EQ(table::workAreas().current(), 9);
  EXPECT_EQ(a->order(), 2);
  table::workAreas().close(area);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vab::testing::entry_form
