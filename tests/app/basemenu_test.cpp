// The information menu: its items by edition, installation and language, the help line of
// every item, and the owner-drawn switch.
#include <filesystem>

#include "app/start/program.h"
#include "app_test_support.h"
#include "db/access/access.h"
#include "platform/gui/menu.h"
#include "platform/rt/files.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class BaseMenuTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    useDataDir("menu");
    window_ = gui::Window::createDialog("root", {0, 0}, {800, 600});
    bar_ = gui::MenuBar::create(*window_);
  }
  void TearDown() override {
    rt::registerFunction("PROGNEV", [](rt::Args) { return Value(PROGNEV()); }, 0, 0, true);
    bar_.reset();
    window_->destroy();
    ShellTest::TearDown();
  }
  // Captions of the menu's items ("-" for a separator) and whether every help line belongs to
  // its item (a separator's line is empty).
  std::vector<std::string> build() {
    ALAPMENU(bar_);
    menu_ = bar_->getItem(bar_->numItems())->submenu;
    std::vector<std::string> out;
    const Value help = menu_->cargo;
    EXPECT_EQ(help.asArray()->size(), static_cast<size_t>(menu_->numItems()));
    for (int i = 1; i <= menu_->numItems(); ++i) {
      const gui::MenuItem* it = menu_->getItem(i);
      const bool sep = it->style == gui::menu::Separator;
      out.push_back(sep ? "-" : it->caption);
      const Value line = help.asArray()->at(i);
      if (sep) EXPECT_EQ(line.stringOr("?"), "") << i;
      else EXPECT_TRUE(line.isArray() && !line.asArray()->at(1).stringOr("").empty()) << i;
    }
    return out;
  }
  std::shared_ptr<gui::Window> window_;
  std::shared_ptr<gui::MenuBar> bar_;
  std::shared_ptr<gui::Menu> menu_;
};

TEST_F(BaseMenuTest, ItemsOfTheInformationMenu) {
  EXPECT_EQ(build(), (std::vector<std::string>{"Segítség - ~forróbillentyűk", "Segítség - ~általános funkciók", "-",
                                               "~Cég adatok", "~Belépés a honlapra", "-", "~Kilépés"}));
  EXPECT_EQ(menu_->title(), "~Információ");
  EXPECT_FALSE(std::dynamic_pointer_cast<gui::ImageMenu>(menu_));
  const Value help = menu_->cargo;
  EXPECT_EQ(help.asArray()->at(7).asArray()->at(1).stringOr(""), "Kilépés a programból");
  EXPECT_EQ(help.asArray()->at(4).asArray()->at(1).stringOr(""), "Cégnév, elérhetőségi adatok");
}

TEST_F(BaseMenuTest, GermanAndTheCompanyProfile) {
  rt::publics::set("R_Nyelv", Value(2));
  rt::writeFileAtomic((dir_ / "INDEX.HTM").string(), "<html></html>");
  const auto items = build();
  EXPECT_EQ(menu_->title(), "~Information");
  EXPECT_EQ(items.back(), "~Beenden");
  EXPECT_EQ(items[2], "~Firmendaten");
}

TEST_F(BaseMenuTest, RestrictedEditionHasTheHelpItemsOnly) {
  rt::registerFunction("PROGNEV", [](rt::Args) { return Value("ZEMPA"); }, 0, 0, true);
  EXPECT_EQ(build().size(), 2u);
}

TEST_F(BaseMenuTest, OwnerDrawnByTheMarkerFile) {
  rt::writeFileAtomic((dir_ / "OWNERDRN.TXT").string(), "");
  EXPECT_TRUE(OWNERDRAWN());
  build();
  auto im = std::dynamic_pointer_cast<gui::ImageMenu>(menu_);
  ASSERT_TRUE(im);
  EXPECT_EQ(im->barText, "Információ");
  EXPECT_EQ(menu_->getItem(1)->attribute & gui::menu::OwnerDraw, gui::menu::OwnerDraw);
  // Decided once for the run.
  fs::remove(dir_ / "OWNERDRN.TXT");
  EXPECT_TRUE(OWNERDRAWN());
}

}  // namespace
}  // namespace vab
