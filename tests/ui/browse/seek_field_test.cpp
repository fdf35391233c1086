#include "ui/browse/seek_field.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/controls.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/headings.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;
using BD = browse::BrowseData;
namespace fs = std::filesystem;

namespace {

class SeekFieldTest : public BrowseTest {
 protected:
  void TearDown() override {
    ::unsetenv("VAB_WORK_DIR");
    BrowseTest::TearDown();
  }
  // The seek field, the order caption and the order button below the grid, as the window
  // builder makes them: the caption and the button hidden, the field showing a leftover text.
  void addSeekControls() {
    field = gui::makeControl<gui::EntryField>(win->drawingArea(), {300, 5}, {80, 20});
    field->setBufferLength(3);
    field->setText("old");
    caption = gui::makeControl<gui::Static>(win->drawingArea(), {200, 5}, {80, 20});
    caption->hide();
    button = gui::makeControl<gui::PushButton>(win->drawingArea(), {200, 5}, {80, 20});
    button->hide();
    (*d)[BD::oRendKeres] = Value(rt::ObjectPtr(field));
    (*d)[BD::oRendSzov] = Value(rt::ObjectPtr(caption));
    (*d)[BD::oRendButton] = Value(rt::ObjectPtr(button));
    (*d)[BD::lVanKereses] = Value(true);
    win->show();
  }
  Value state() { return Value(rt::ObjectPtr(d)); }
  // A work table of the list functions: field 1 the record number, then the sort fields, one
  // index per sort field in field order; ordered by `order`.
  int makeWork(const std::string& name, const std::vector<table::FieldDef>& sortFields, int order) {
    std::vector<table::FieldDef> fields{{"RECNO", 'N', 8, 0}};
    fields.insert(fields.end(), sortFields.begin(), sortFields.end());
    const std::string file = (dir_ / (name + ".DBF")).string();
    table::createTable(file, fields, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    const int n = table::workAreas().use(spec, 0);
    for (size_t i = 0; i < sortFields.size(); ++i) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (dir_ / (name + std::to_string(i))).string();
      ic.keyText = sortFields[i].name;
      wa(n).createIndex(ic);
    }
    wa(n).setOrder(order);
    return n;
  }
  long headingColour(int col) { return browse::headingBG(*ctl->browse().getColumn(col)); }

  std::shared_ptr<gui::EntryField> field;
  std::shared_ptr<gui::Static> caption;
  std::shared_ptr<gui::PushButton> button;
};

// {table title}, field titles, (unused), one index spec {name, key, title, unique, search block}.
Value descriptor(const std::string& key, const std::string& title, const Value& block) {
  return arr({arr({Value("T"), Value("Tábla")}), arr({Value("Szám"), Value("Kód"), Value("Log"), Value("Össz")}),
              Value(), arr({Value("T1"), Value(key), Value(title), Value(false), block})});
}

TEST_F(SeekFieldTest, TheCurrentOrderSetsCaptionOrButtonAndTheSeekField) {
  const Value searchBlock = blk([](rt::Args) { return Value(); });
  struct Case {
    const char* key;  // "" record-number order
    const char* title;
    bool block;
    const char* shown;  // the caption or button text
    bool viaButton;
    int length;
    const char* text;
    Value result;
  };
  const Case cases[] = {
      {"", "", false, "Rekordszám", false, 8, "", Value::number(0)},
      {"N", "Kód-;szám", false, "Kódszám", false, 10, "         0", Value::number(0)},
      {"KOD", "Rövid;név", true, "Rövid név", true, 10, "", Value("")},
      {"STOD('20190512')", "Kelt", false, "Kelt", false, 10, "", Value("")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const int area = makeTable("T" + std::to_string(++n), 3, c.key);
    openBrowse(area, {{1, "Szám"}, {2, "Kód"}});
    addSeekControls();
    (*d)[BD::aDataBase] = descriptor(c.key, c.title, c.block ? searchBlock : Value());
    const Value got = browse::RENDNEVSET(state());
    EXPECT_EQ(got.type(), c.result.type());
    EXPECT_TRUE(rt::valuesEqual(got, c.result, true));
    EXPECT_EQ(button->isVisible(), c.viaButton);
    EXPECT_EQ(caption->isVisible(), !c.viaButton);
    EXPECT_EQ((c.viaButton ? button->caption() : caption->caption()), c.shown);
    EXPECT_EQ(button->activateBlock.isBlock(), c.viaButton);
    EXPECT_EQ(field->bufferLength(), c.length);
    EXPECT_EQ(field->text(), c.text);
  }
}

// A key that cannot be evaluated shows nothing: the seek field keeps its length and text, the
// fault is in the error log, and the browse's tables stay open for the browse to go on.
TEST_F(SeekFieldTest, AKeyThatFailsIsLoggedQuietlyAndTheTablesStayOpen) {
  fs::create_directories(dir_ / "work");
  ::setenv("VAB_WORK_DIR", (dir_ / "work").c_str(), 1);
  bool fail = false;
  // A key function: an index key may call pure functions only.
  provide(
      "KEYFAIL",
      [&fail](rt::Args) -> Value {
        if (fail) rt::throwError(rt::makeError(rt::EG_ARG, "KEYFAIL", "Kulcshiba teszt"));
        return Value("");
      },
      true);
  const int other = makeTable("OTHER", 2);
  const int area = makeTable("T", 3, "KOD+KEYFAIL()");
  openBrowse(area, {{2, "Kód"}});
  addSeekControls();
  (*d)[BD::aDataBase] = descriptor("KOD+KEYFAIL()", "Kód", Value());
  ASSERT_TRUE(rt::valuesEqual(browse::RENDNEVSET(state()), Value(""), true));
  ASSERT_EQ(field->bufferLength(), 10);
  field->setText("AB");
  const Value before = rt::setErrorBlock(blk([](rt::Args) { return Value(false); }));

  fail = true;
  std::string type = "?";
  EXPECT_TRUE(browse::SEEKFELTOLT(state(), &type).isNil());
  EXPECT_EQ(type, "U");
  EXPECT_EQ(field->bufferLength(), 10);
  EXPECT_EQ(field->text(), "AB");
  EXPECT_TRUE(caption->isVisible());
  // The caller's error block is back, and both tables are still open where they stood.
  EXPECT_TRUE(rt::setErrorBlock(before).isBlock());
  ASSERT_NE(table::workAreas().area(area), nullptr);
  ASSERT_NE(table::workAreas().area(other), nullptr);
  EXPECT_EQ(wa(area).recNo(), 1u);

  std::vector<fs::path> logs;
  for (const auto& f : fs::directory_iterator(dir_ / "work")) logs.push_back(f.path());
  ASSERT_EQ(logs.size(), 1u);
  std::stringstream text;
  text << std::ifstream(logs[0], std::ios::binary).rdbuf();
  const std::string log = rt::cp852ToUtf8(text.str());
  EXPECT_NE(log.find("Kulcshiba teszt"), std::string::npos);
  EXPECT_NE(log.find("SEEKFELTOLT"), std::string::npos);
  // The environment part lists the open tables, and the log says it ended normally.
  EXPECT_NE(log.find("OTHER"), std::string::npos);
  EXPECT_EQ(log.find("further error"), std::string::npos);
}

TEST_F(SeekFieldTest, AnOrdersSearchDialogPositionsTheBrowse) {
  const int area = makeTable("T", 5, "N");
  openBrowse(area, {{1, "Szám"}});
  addSeekControls();
  (*d)[BD::aDataBase] = descriptor("N", "Szám", Value());
  browse::RENDNEVSET(state());
  struct Case {
    Value answer;
    uint32_t wantRec;
    const char* wantText;
  };
  const Case cases[] = {
      {arr({Value::number(4)}), 4, "         4"},
      {arr({Value::number(9)}), 2, "old"},  // found nowhere: back where it stood
      {Value(), 2, "old"},                  // no answer: nothing moves
      {arr({}), 2, "old"},
  };
  int n = 0;
  for (const Case& c : cases) {
    wa(area).goTo(2);
    field->setText("old");
    Value answer = c.answer;
    int asked = 0;
    // The dialog may move around other tables; the browse's area is selected again.
    const int other = makeTable("X" + std::to_string(++n), 1);
    table::workAreas().select(area);
    const Value block = blk([&](rt::Args) {
      ++asked;
      table::workAreas().select(other);
      return answer;
    });
    // The order caption's double click hands over the whole index spec.
    browse::ADATKERES(state(), n == 1 ? arr({Value("T1"), Value("N"), Value("Szám"), Value(false), block}) : block);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(wa(area).recNo(), c.wantRec);
    EXPECT_EQ(field->text(), c.wantText);
  }
}

// A browse over a sorted work table: sorted by one field (named by the work table's second
// field), or by one of several named orders.
TEST_F(SeekFieldTest, WorkTableOrdersNameTheirCaptionOrButton) {
  const int area = makeTable("T", 2);
  const int one = makeWork("W1", {{"KOD", 'C', 10, 0}}, 1);
  table::workAreas().select(area);
  openBrowse(one, {{1, "Szám"}, {2, "Kód"}});
  addSeekControls();
  (*d)[BD::lSortWork] = Value(true);
  (*d)[BD::aDataBase] = descriptor("N", "Szám", Value());
  (*d)[BD::aDataBase].asArray()->items[1].asArray()->items[1] = Value("Kód-;név");
  EXPECT_TRUE(rt::valuesEqual(browse::RENDNEVSET(state()), Value(""), true));
  EXPECT_TRUE(caption->isVisible());
  EXPECT_EQ(caption->caption(), "Kódnév");
  EXPECT_EQ(field->bufferLength(), 10);
  EXPECT_EQ(headingColour(2), browse::AKTINDEXCOLOR());
  EXPECT_NE(headingColour(1), browse::AKTINDEXCOLOR());

  const Value block = blk([](rt::Args) { return Value(); });
  struct Case {
    int order;
    bool viaButton;
    const char* shown;
    Value result;
    int length;
  };
  const Case cases[] = {{1, false, "Név A", Value(""), 5}, {2, true, "Név B", Value::number(0), 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const int named = makeWork("W" + std::to_string(c.order + 1), {{"A", 'C', 5, 0}, {"B", 'N', 6, 0}}, c.order);
    table::workAreas().select(area);
    openBrowse(named, {{1, "Szám"}, {2, "Kód"}});
    addSeekControls();
    (*d)[BD::lSortWork] = Value(true);
    (*d)[BD::aBRendNev] = arr({Value("Név A"), arr({Value("Név B"), block})});
    const Value got = browse::RENDNEVSET(state());
    EXPECT_TRUE(rt::valuesEqual(got, c.result, true));
    EXPECT_EQ(got.type(), c.result.type());
    EXPECT_EQ(button->isVisible(), c.viaButton);
    EXPECT_EQ(caption->isVisible(), !c.viaButton);
    EXPECT_EQ(c.viaButton ? button->caption() : caption->caption(), c.shown);
    EXPECT_EQ(field->bufferLength(), c.length);
  }
}

}  // namespace
