// The name and stock filters of the article browses and the name filter of the partner picker:
// the views one press after another, the navigation they install and give back, and the records
// the filtered browse visits.
#include "master/articles/name_filters.h"

#include <gtest/gtest.h>

#include <map>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/kbrowse_registry.h"

namespace vab::master::name_filters_test {

using rt::Value;
using B = browse::BrowseData;

// The grid of a table browse as the handlers see it: its two navigation blocks and a count of
// full refreshes.
class Grid : public rt::Object {
 public:
  std::map<std::string, Value> members;
  int refreshes = 0;
  std::string className() const override { return "TBROWSE"; }
  Value getMember(std::string_view n) override { return members[rt::upper(n)]; }
  void setMember(std::string_view n, const Value& v) override { members[rt::upper(n)] = v; }
  Value callMethod(std::string_view n, rt::Args) override {
    const std::string u = rt::upper(n);
    if (u == "REFRESHALL") ++refreshes;
    if (u == "GETCOLUMN") return Value("first column");
    return {};
  }
};

// The search field: its data link yields the typed text.
class SearchField : public rt::Object {
 public:
  std::string text;
  std::string className() const override { return "XBPSLE"; }
  Value getMember(std::string_view n) override {
    if (rt::upper(n) != "DATALINK") return {};
    return Value(rt::CodeBlock::fromFunction([this](rt::Args) { return Value(text); }, "{||cKeres}"));
  }
};

class NameFilters : public vab::testing::DataDirTest {
 protected:
  NameFilters() : DataDirTest("namefilters", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    table::createTable(root_ + "/CIKK.DBF", {{"KOD", 'C', 4, 0}, {"NEV", 'C', 20, 0}, {"KESZLET", 'N', 5, 0}});
    desc_ = makeDescriptor({"CIKK", "CIKK", false, {}}, {}, {}, {vab::testing::ix("CIKK1", "KOD")});
    ASSERT_TRUE(DBSELECT(desc_));
    table::WorkArea& w = *table::workAreas().currentArea();
    const std::vector<std::tuple<const char*, const char*, int>> rows{
        {"1", "Csap A", 1}, {"2", "Szelep", 0}, {"3", "CSAPTELEP", 0}, {"4", "Cső", 5}, {"5", "csapágy", 2}};
    for (const auto& [code, name, stock] : rows) {
      ASSERT_TRUE(w.append());
      w.fieldPut(1, Value(code));
      w.fieldPut(2, Value(name));
      w.fieldPut(3, Value(stock));
      w.unlockAll();
    }
    w.commit();
    w.goTop();
    grid_ = std::make_shared<Grid>();
    ownSkip_ = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(0); }, "{|n|OwnSkip(n)}"));
    ownTop_ = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||OwnTop()}"));
    grid_->members["SKIPBLOCK"] = ownSkip_;
    grid_->members["GOTOPBLOCK"] = ownTop_;
    state_ = std::make_shared<B>();
    (*state_)[B::nDBWork] = Value(w.number());
    (*state_)[B::nFile] = Value(w.number());
    field_ = std::make_shared<SearchField>();
    (*state_)[B::oRendKeres] = Value(rt::ObjectPtr(field_));
    saved_ = browse::saveKBrowse();
    browse::registerKBrowse(Value(rt::ObjectPtr(grid_)), Value(rt::ObjectPtr(state_)));
    rt::registerFunction("MMG", [this](rt::Args) {
      ++messages;
      return Value();
    });
    stock_ = Value(rt::CodeBlock::fromFunction([](rt::Args) {
      return Value(table::workAreas().currentArea()->fieldGet(3).numberOr(0) > 0);
    }, "{||AKTKESZC(TELEP_KOD(),ASZAM,.T.)>0}"));
  }
  void TearDown() override {
    browse::restoreKBrowse(saved_);
    DataDirTest::TearDown();
  }
  // What the browse shows: walked with its installed navigation.
  std::string shown() {
    table::WorkArea& w = *table::workAreas().currentArea();
    struct Back {
      table::WorkArea& w;
      uint32_t rec;
      ~Back() { w.goTo(rec); }
    } back{w, w.recNo()};
    std::string out;
    if (grid_->members["SKIPBLOCK"].asBlock() == ownSkip_.asBlock()) {
      for (w.goTop(); !w.eof(); w.skip()) out += std::string(rt::rtrim(w.fieldGet(1).stringOr("")));
      return out;
    }
    rt::evalBlock(grid_->members["GOTOPBLOCK"]);
    for (int guard = 0; guard < 10 && !w.eof(); ++guard) {
      out += std::string(rt::rtrim(w.fieldGet(1).stringOr("")));
      std::vector<Value> n{Value(1)};
      if (rt::evalBlock(grid_->members["SKIPBLOCK"], n).numberOr(0) == 0) break;
    }
    return out;
  }
  // A new stock filter block each press, as the callers make it: the same text.
  Value stockFilter() {
    return Value(rt::CodeBlock::fromFunction([](rt::Args) {
      return Value(table::workAreas().currentArea()->fieldGet(3).numberOr(0) > 0);
    }, "{||AKTKESZC(TELEP_KOD(),ASZAM,.T.)>0}"));
  }

  Value desc_, ownSkip_, ownTop_, stock_;
  std::shared_ptr<Grid> grid_;
  std::shared_ptr<B> state_;
  std::shared_ptr<SearchField> field_;
  browse::KBrowseSlots saved_;
  int messages = 0;
};

TEST_F(NameFilters, ArticleViewsStepOnePressAfterAnother) {
  Value skip, top;
  struct Step {
    const char* text;
    const char* shown;
    int messages;
  } steps[] = {
      {"", "145", 0},       // none -> stock
      {"", "12345", 0},     // stock -> none, the browse's own navigation back
      {"csap  ", "135", 0},  // none -> name, any mix of cases
      {"", "15", 0},        // name -> name and stock
      {"", "135", 0},       // name and stock -> name
      {"szelep", "2", 0},   // name -> name (new text)
      {"", "2", 1},         // name and stock of "szelep": nothing has stock, the view stays
      {"xyz", "2", 2},      // no name holds it: message, the view stays
  };
  for (const auto& s : steps) {
    field_->text = s.text;
    BRKSZLSZUR(Value(1), stockFilter(), skip, top);
    EXPECT_EQ(shown(), s.shown) << "after \"" << s.text << "\"";
    EXPECT_EQ(messages, s.messages) << s.text;
  }
  // Off again through the stock view: stock, then none, with the own blocks given back.
  field_->text = "";
  state_->setMember("BFILTER", stock_);
  BRKSZLSZUR(Value(1), stockFilter(), skip, top);
  EXPECT_TRUE(skip.isNil());
  EXPECT_TRUE(top.isNil());
  EXPECT_EQ(grid_->members["SKIPBLOCK"].asBlock(), ownSkip_.asBlock());
  EXPECT_EQ(grid_->members["GOTOPBLOCK"].asBlock(), ownTop_.asBlock());
  EXPECT_TRUE((*state_)[B::bFilter].isNil());
}

TEST_F(NameFilters, ColumnFilterEndsFirstAndByNameCallKeepsTheCallersSlots) {
  std::vector<Value> ended;
  rt::registerFunction("OSZLOPSZURKI", [&](rt::Args a) {
    ended.push_back(a[1]);
    (*state_)[B::aNavigBlk] = Value();
    return Value();
  });
  (*state_)[B::aNavigBlk] = Value::array({Value(1)});
  field_->text = "cső";
  std::vector<Value> slots{Value(1), stockFilter(), Value(), Value()};
  rt::callFunction("BRKSZLSZUR", rt::Args{std::span<Value>(slots)});
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].stringOr(""), "first column");
  EXPECT_EQ(shown(), "4");
  EXPECT_EQ(slots[2].asBlock(), ownSkip_.asBlock()) << "the browse's own navigation kept by the caller";
  EXPECT_EQ(slots[3].asBlock(), ownTop_.asBlock());
}

TEST_F(NameFilters, RecentNameFilterIsTheWindowsOwn) {
  Value skip, top;
  field_->text = "csap";
  BRKSZLSZUR(Value(1), stockFilter(), skip, top);
  const Value mine = (*state_)[B::bFilter];
  // Another window filters its own browse meanwhile.
  {
    rt::Task other("other");
    rt::TaskScope scope(other);
    rt::setTaskDataDir(root_);
    ASSERT_TRUE(DBSELECT(desc_));
    (*state_)[B::nDBWork] = Value(table::workAreas().current());
    (*state_)[B::nFile] = Value(table::workAreas().current());
    Value s, t;
    field_->text = "szelep";
    BRKSZLSZUR(Value(1), stockFilter(), s, t);
    EXPECT_EQ(shown(), "2");
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
  }
  (*state_)[B::nDBWork] = Value(table::workAreas().current());
  (*state_)[B::nFile] = Value(table::workAreas().current());
  (*state_)[B::bFilter] = mine;
  field_->text = "";
  BRKSZLSZUR(Value(1), stockFilter(), skip, top);
  EXPECT_EQ(shown(), "15") << "name and stock of this window's csap";
}

TEST_F(NameFilters, PartnerPickerFiltersByNameOrNotAtAll) {
  Value skip, top;
  field_->text = "";
  BRPARTSZUR(skip, top);
  EXPECT_EQ(grid_->refreshes, 0) << "no filter on, empty field: nothing happens";
  EXPECT_TRUE(skip.isNil());
  field_->text = "sz";
  BRPARTSZUR(skip, top);
  EXPECT_EQ(shown(), "2");
  field_->text = "CSAP";
  BRPARTSZUR(skip, top);
  EXPECT_EQ(shown(), "135");
  field_->text = "nincs ilyen";
  BRPARTSZUR(skip, top);
  EXPECT_EQ(shown(), "135");
  EXPECT_EQ(messages, 1);
  field_->text = "";
  BRPARTSZUR(skip, top);
  EXPECT_EQ(shown(), "12345");
  EXPECT_TRUE(skip.isNil());
  EXPECT_TRUE((*state_)[B::bFilter].isNil());
}

}  // namespace vab::master::name_filters_test
