// What the picker tests share: a hierarchical code table (KOD, NEV, EXTRA) with its orders, a
// menu table laid out as the menu system keeps it, the level's PRIVATEs, and the window stand-in.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/browse/browse_fixture.h"

namespace vab::testing {

class PickerTest : public BrowseTest {
 protected:
  using Row = std::array<std::string, 3>;

  void SetUp() override {
    BrowseTest::SetUp();
    rt::currentTask().settings.softSeek = true;
    // The window stack stands above this layer: a plain dialog, its description kept.
    provide("ABLAKNYIT", [this](rt::Args a) {
      windowSpecs.push_back(a[1]);
      gui::test::app();
      auto w = gui::Window::createDialog(a[2].stringOr(""), {0, 0}, {640, 400});
      windows.push_back(w);
      return rt::Value(rt::ObjectPtr(w));
    });
    // The workstation list: the number of the first line that begins with the id.
    provide("FELHNETID", [](rt::Args a) {
      const std::string id = a[1].stringOr(""), list = a[2].stringOr("");
      int line = 1;
      for (size_t from = 0; from <= list.size(); ++line) {
        const size_t bar = std::min(list.find('|', from), list.size());
        if (!id.empty() && list.compare(from, id.size(), id) == 0) return rt::Value(line);
        from = bar + 1;
      }
      return rt::Value(0);
    });
  }

  // CODES: KOD C8, NEV C20, EXTRA C5, the rows in this order; one index per key text, the
  // first controlling; the pointer on the top.
  int codeTable(const std::vector<Row>& rows, const std::vector<std::string>& keys = {"KOD", "KOD"}) {
    const std::string file = (dir_ / "CODES.DBF").string();
    table::createTable(file, {{"KOD", 'C', 8, 0}, {"NEV", 'C', 20, 0}, {"EXTRA", 'C', 5, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea& w = wa(n);
    for (const Row& r : rows) {
      EXPECT_TRUE(w.append());
      for (int i = 0; i < 3; ++i) w.fieldPut(i + 1, rt::Value(r[static_cast<size_t>(i)]));
    }
    w.unlockAll();
    for (size_t i = 0; i < keys.size(); ++i) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (dir_ / ("CODES" + std::to_string(i + 1))).string();
      ic.keyText = keys[i];
      w.createIndex(ic);
    }
    w.setOrder(keys.empty() ? 0 : 1);
    table::workAreas().select(n);
    w.goTop();
    return n;
  }

  struct MenuRow {
    std::string id, caption, call, marks;
    int right = 0;
    std::string help;
  };
  // MENUDBF: id C10, caption C40, call C40, marks C10 (one position per workstation), right
  // N1, skip C1, help C60; ordered by id.
  int menuTable(const std::vector<MenuRow>& rows, int area = 0) {
    const std::string file = (dir_ / "MENUDBF.DBF").string();
    if (!std::filesystem::exists(file)) {
      table::createTable(file, {{"MENUAZON", 'C', 10, 0}, {"MENUSZOVEG", 'C', 40, 0}, {"MENUPROC", 'C', 40, 0},
                                {"MENURET", 'C', 10, 0}, {"MENUILL", 'N', 1, 0}, {"MENUSKIP", 'C', 1, 0},
                                {"MENUHELP", 'C', 60, 0}},
                         table::Engine::DbfNtx);
    }
    table::OpenSpec spec;
    spec.file = file;
    const int n = table::workAreas().use(spec, area);
    table::WorkArea& w = wa(n);
    for (const MenuRow& r : rows) {
      EXPECT_TRUE(w.append());
      w.fieldPut(1, rt::Value(r.id));
      w.fieldPut(2, rt::Value(r.caption));
      w.fieldPut(3, rt::Value(r.call));
      w.fieldPut(4, rt::Value(r.marks));
      w.fieldPut(5, rt::Value(r.right));
      w.fieldPut(7, rt::Value(r.help));
    }
    w.unlockAll();
    w.commit();
    const std::string bag = (dir_ / "MENUAZON").string();
    if (rows.empty()) {
      w.addIndexFile(bag + ".ntx");
    } else {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = bag;
      ic.keyText = "MENUAZON";
      w.createIndex(ic);
    }
    w.setOrder(1);
    table::workAreas().select(n);
    w.goTop();
    return n;
  }
  // The menu of the picker tests: the header listing two workstations, the root menu with a
  // submenu, a separator, an item marked at position 1, a second submenu; their rows.
  int sampleMenu(const std::string& stations = "WS1|WS2") {
    return menuTable({{"MENU", "", "", "", 0, stations},
                      {"MENU", "Törzsadatok", "", "", 0, ""},
                      {"MENU", "*---", "", "", 0, ""},
                      {"MENU", "Számlázás", "SZAMLA()", "*", 2, ""},
                      {"MENU", "Listák", "", "", 0, ""},
                      {"MENU1", "Partnerek", "PARTNER()", "", 0, ""},
                      {"MENU3", "Forgalom", "FORGALOM()", "**", 0, ""}});
  }
  std::string marksOf(int area, uint32_t record) {
    wa(area).goTo(record);
    return wa(area).fieldGet(4).stringOr("");
  }

  // The PRIVATEs a picker level fills.
  void levelVars(rt::PrivateScope& scope) {
    for (const char* name : {"aArray", "nTo", "aSeged", "oAktBrows"}) scope.declare(name);
    scope.declare("n", rt::Value(1));
    scope.declare("nACol", rt::Value(1));
  }
  static std::vector<std::string> column(const rt::Value& rows, size_t col) {
    std::vector<std::string> out;
    for (const rt::Value& r : rows.asArray()->items) out.emplace_back(rt::rtrim(r.asArray()->at(static_cast<int64_t>(col)).stringOr("?")));
    return out;
  }
  static std::vector<std::shared_ptr<gui::BrowseControl>> grids(gui::Control& w) {
    std::vector<std::shared_ptr<gui::BrowseControl>> out;
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c); g && !g->destroyed()) out.push_back(g);
    return out;
  }
  static std::vector<std::string> buttonCaptions(const rt::Value& list) {
    std::vector<std::string> out;
    for (const rt::Value& b : list.asArray()->items)
      out.emplace_back(rt::alltrim(std::dynamic_pointer_cast<gui::Control>(b.asObject())->caption()));
    return out;
  }

  std::vector<rt::Value> windowSpecs;
  std::vector<std::shared_ptr<gui::Window>> windows;
};

}  // namespace vab::testing
