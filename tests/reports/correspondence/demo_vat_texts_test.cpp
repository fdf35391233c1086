// The demo firm offers its two VAT texts in the invoices' "Áfa szöveg típusok" box.
#include <gtest/gtest.h>

#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "reports/correspondence/vat_texts.h"
#include "sales/helpers/box_menu_recorder.h"
#include "tools/demo/demo_firm.h"

namespace vab::testing {
namespace {

using rt::Value;

class CorrDemoVatTexts : public MasterTest {
 protected:
  void TearDown() override { closeDataDir(); }
};

TEST_F(CorrDemoVatTexts, TheBoxListsTheDemoFirmsTwoTexts) {
  makeDataDir("corrdemo");
  data_ = dir_ / "DEMO";
  tools::createDemoDataDir({data_.string(), "Demo Kft.", 1});
  table::workAreas().closeAll();
  rt::publics::clearAll();
  openDataDir();
  EXPECT_EQ(correspondence::textFiles("AFASZOV*.TXT"), (std::vector<std::string>{"AFASZOV1.TXT", "AFASZOV2.TXT"}));
  std::vector<BoxMenuCall> shown;
  recordBoxMenu([&](const BoxMenuCall& c) { shown.push_back(c); }, [] { return 2; });
  rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
  Value choice;
  EXPECT_EQ(correspondence::SZAFASZIR(choice, Value("szöveg")).stringOr(""), "Adómentes termékexport\r\nÁfa tv. 98. §\r\n");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Áfa szöveg típusok");
  EXPECT_EQ(shown[0].entries, (std::vector<std::string>{" 1. Áfa szöveg", " 2. Áfa szöveg"}));
  EXPECT_EQ(shown[0].helps, (std::vector<std::string>{"Közösségen belüli adómentes te", rt::padr("Adómentes termékexport", 30)}));
}

}  // namespace
}  // namespace vab::testing
