// The partner form hands the customer/supplier kind a partner had before the form to the group
// selection update, after a save and after a deletion, in the installations that keep groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master/partners/partner_fixture.h"
#include "master/partners/partner_form.h"

namespace vab::testing {
namespace {

class PartnerGroups : public PartnerTest {
 protected:
  void extraTables() override { makeCatalogueTable("PARTNER", {{"PVEVOSZALL", 'C', 1, 0}}); }
  void SetUp() override {
    PartnerTest::SetUp();
    for (const char* n : {"ABLAKZAR", "SAVSETK", "RESTSETK", "SETKEY_R", "REFRESHBROWSE"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [](rt::Args) { return Value(true); });
    // The clerk turns the kind into "S" and accepts.
    rt::registerFunction("AGETINP", [](rt::Args a) {
      if (a[5].numberOr(0) == 2) table::workAreas().currentArea()->fieldPut("PVEVOSZALL", Value("S"));
      return Value(3);
    });
    rt::registerFunction("PARTKIVUPD", [this](rt::Args a) {
      table::WorkArea* wa = table::workAreas().currentArea();
      updates.push_back(a[1].stringOr("?") + ">" + (wa ? wa->fieldGet("PVEVOSZALL").stringOr("?") : std::string("?")) +
                        (wa && wa->deleted() ? " deleted" : ""));
      return Value();
    });
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Vevo Kft.")}, {"PVEVOSZALL", Value("V")}}});
  }
  std::vector<std::string> updates;
};

TEST_F(PartnerGroups, TheKindBeforeTheFormReachesTheGroupUpdateAfterSaveAndDelete) {
  struct Case {
    const char* fofado;  // nullptr: the installation switch is not there
    int mode;
    std::vector<std::string> expected;
  } cases[] = {
      {nullptr, 2, {}},
      {"off", 2, {}},
      {"on", 2, {"V>S"}},
      {"on", 4, {}},
      {"on", 3, {"V>V deleted"}},
  };
  for (const Case& c : cases) {
    rt::unregisterFunction("FOFADO");
    if (c.fofado) rt::registerFunction("FOFADO", [on = std::string(c.fofado) == "on"](rt::Args) { return Value(on); });
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(1);
    if (!wa->deleted()) {
      ASSERT_TRUE(wa->rlock());
      wa->fieldPut("PVEVOSZALL", Value("V"));
      wa->commit();
      wa->unlockAll();
    }
    updates.clear();
    partners::PARTKARB(Value(1), c.mode);
    EXPECT_EQ(updates, c.expected) << (c.fofado ? c.fofado : "none") << " mode " << c.mode;
  }
}

}  // namespace
}  // namespace vab::testing
