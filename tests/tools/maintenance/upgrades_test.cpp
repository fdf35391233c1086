// The structure upgrades: the start-up's rules after a version change (each applied once, no
// width below a stored value), the generated article numbers and the supplier orders' currency.
#include "tools/maintenance/upgrades.h"

#include <gtest/gtest.h>

#include "db/engine/engine.h"
#include "master/master_fixture.h"
#include "other_workstation.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;
using table::FieldDef;

class Upgrades : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("ufconv");
    openDataDir();
    for (const char* box : {"RMESSAGEBOX", "MESSAGEBOX"})
      rt::registerFunction(box, [this](rt::Args a) {
        boxes.push_back(a[3].stringOr(""));
        return Value(std::string(rt::alltrim(a[3].stringOr(""))).ends_with("Indítható ?") ? "I" : "N");
      });
    engine_detail::setConvertStepHook([this](int step) { converted += step == 3; });
  }
  void TearDown() override {
    engine_detail::setConvertStepHook({});
    closeDataDir();
  }
  std::vector<FieldDef> structure(const char* var) {
    const Value d = rt::publics::get(var);
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    std::vector<FieldDef> f = table::workAreas().currentArea()->structure();
    DB_IO(d, DBIO_CLOSE);
    return f;
  }
  void restructure(const char* var, const std::function<void(std::vector<FieldDef>&)>& change) {
    std::vector<FieldDef> f = structure(var);
    change(f);
    ASSERT_TRUE(DBCONV(rt::publics::get(var), table::structureToArray(f)));
  }
  static int pos(const std::vector<FieldDef>& f, const char* name) {
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].name == name) return static_cast<int>(i) + 1;
    return 0;
  }
  void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
  }
  int converted = 0;
  std::vector<std::string> boxes;
};

TEST_F(Upgrades, TheStartUpRulesApplyOnceAndKeepWhatAStoredValueNeeds) {
  firm("DEMO KFT.");
  ASSERT_TRUE(tools::UFCONV());
  converted = 0;
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(converted, 0) << "a second start changes nothing";
  const int aitj = pos(structure("agtor"), "AITJ");
  ASSERT_GT(aitj, 0);

  // An article number field of 12 goes to 10, unless a stored number needs more.
  restructure("agtor", [&](auto& f) { f[static_cast<size_t>(aitj - 1)].len = 12; });
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 10);
  restructure("agtor", [&](auto& f) { f[static_cast<size_t>(aitj - 1)].len = 12; });
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(0)));
  table::WorkArea* a = table::workAreas().currentArea();
  ASSERT_TRUE(a->append());
  a->fieldPut(1, Value("HOSSZU"));
  a->fieldPut(aitj, Value("12345678901"));
  a->commit();
  DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  boxes.clear();
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 11);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("AGTOR AITJ"), std::string::npos) << boxes[0];

  // The margin fields of that installation: by count and by name, never twice.
  ASSERT_EQ(structure("agtor").size(), 23u);
  restructure("agtor", [](auto& f) {
    f.push_back({"PLUSZ1", 'C', 1, 0});
    f.push_back({"PLUSZ2", 'C', 1, 0});
  });
  firm("NEPO KFT.");
  converted = 0;
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor").size(), 25u) << "25 fields: none of them, even when missing";
  EXPECT_EQ(pos(structure("agtor"), "AKEREKIT"), 0);
  restructure("agtor", [](auto& f) { f.resize(23); });
  std::vector<FieldDef> shrunk = structure("agtor");
  ASSERT_EQ(shrunk.size(), 23u);
  ASSERT_TRUE(tools::UFCONV());
  std::vector<FieldDef> grown = structure("agtor");
  for (const char* f : {"AHASZON1", "AHASZON2", "AHASZON3", "AHASZON4", "AKEREKIT"}) EXPECT_GT(pos(grown, f), 23) << f;
  const size_t afterNepo = grown.size();
  ASSERT_TRUE(tools::UFCONV());
  EXPECT_EQ(structure("agtor").size(), afterNepo);

  // The invoice header's workstation field only below 27 fields, and once.
  const struct {
    const char* firm;
    size_t fields;
    bool added;
  } heads[] = {{"DAVELUK BT.", 26, true}, {"DAVELUK BT.", 27, false}, {"MÁS KFT.", 26, false}};
  for (const auto& h : heads) {
    SCOPED_TRACE(std::string(h.firm) + " " + std::to_string(h.fields));
    firm(h.firm);
    restructure("szlafej", [&](auto& f) {
      f.erase(std::remove_if(f.begin(), f.end(), [](const FieldDef& d) { return d.name == "SZPTARGEP"; }), f.end());
      while (f.size() > h.fields) f.pop_back();
      while (f.size() < h.fields) f.push_back({"PLUSZ" + std::to_string(f.size()), 'C', 1, 0});
    });
    ASSERT_TRUE(tools::UFCONV());
    const std::vector<FieldDef> s = structure("szlafej");
    EXPECT_EQ(pos(s, "SZPTARGEP") > 0, h.added);
    EXPECT_EQ(s.size(), h.fields + (h.added ? 1 : 0));
  }
}

TEST_F(Upgrades, AStartThatCannotHaveATableKeepsTheStoredVersionAndChangesNothing) {
  const int aitj = pos(structure("agtor"), "AITJ");
  restructure("agtor", [&](auto& f) { f[static_cast<size_t>(aitj - 1)].len = 12; });
  rt::publics::set("lVerzValt", Value(true));
  {
    OtherWorkstation other(data_ / "AGTOR.DBF", OtherWorkstation::Holds::Open);
    ASSERT_TRUE(other.took());
    rt::callFunction("UFCONV");
  }
  EXPECT_FALSE(rt::publics::get("lVerzValt").logicalOr(true)) << "the next start tries again";
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 12);
  // Free again: the next start's run finishes it.
  rt::callFunction("UFCONV");
  EXPECT_EQ(structure("agtor")[static_cast<size_t>(aitj - 1)].len, 10);
}

TEST_F(Upgrades, ArticlesGetTheirNumberByRecordOnce) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* a = table::workAreas().currentArea();
  for (int i = 1; i <= 123; ++i) {
    ASSERT_TRUE(a->append());
    a->fieldPut(1, Value("C" + std::to_string(1000 - i)));
  }
  a->commit();
  a->goTo(40);
  EXPECT_EQ(tools::KATOCIKK(), "R000000040");
  EXPECT_EQ(rt::callFunction("KATOCIKK", {Value(true)}).stringOr(""), "R000000124");
  DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  rt::callFunction("AGRCONV");
  const std::vector<FieldDef> s = structure("agtor");
  ASSERT_EQ(s.back().name, "ARCIKKSZ");
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(0)));
  a = table::workAreas().currentArea();
  a->goTo(123);
  EXPECT_EQ(a->fieldGet(static_cast<int>(s.size())).stringOr(""), "R000000123");
  a->goTo(1);
  EXPECT_EQ(a->fieldGet(static_cast<int>(s.size())).stringOr(""), "R000000001");
  DB_IO(rt::publics::get("agtor"), DBIO_CLOSE);
  converted = 0;
  rt::callFunction("AGRCONV");
  EXPECT_EQ(converted, 0);
}

TEST_F(Upgrades, SupplierOrdersGetTheirCurrencyWithTheTableOpenInTheWindow) {
  restructure("srendfej", [](auto& f) { f.resize(11); });
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  rt::callFunction("SRENDELL");
  std::vector<FieldDef> s = structure("srendfej");
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[11].name, "SDEVIZA");
  EXPECT_EQ(s[11].len, 3);
  // Below 13 fields still, but with the field: nothing more.
  converted = 0;
  rt::callFunction("SRENDELL");
  EXPECT_EQ(structure("srendfej").size(), 12u);
  EXPECT_EQ(converted, 0);
}

}  // namespace
}  // namespace vab::testing
