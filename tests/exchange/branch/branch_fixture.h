// A branch's data directory for the transfer tests: tables made from a field list, and the
// screens the transfer talks through replaced by recorders that answer what the test chose.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::testing {

struct ShownBox {
  std::string title, text;
};

struct ShownMenu {
  std::string title;
  std::vector<std::string> entries, helps;
};

class BranchTest : public DataDirTest {
 protected:
  BranchTest() : DataDirTest("branch", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    rt::clearDriveRoots();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back({a[2].stringOr(""), a[3].stringOr("")});
      std::string answer = "I";
      if (!boxAnswers.empty()) {
        answer = boxAnswers.front();
        boxAnswers.pop_front();
      }
      return rt::Value(answer);
    });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      ShownMenu m;
      m.title = a[3].stringOr("");
      for (const rt::Value& e : a[1].asArray()->items) m.entries.push_back(e.asArray()->at(1).stringOr(""));
      for (const rt::Value& e : a[2].asArray()->items) m.helps.push_back(e.stringOr(""));
      menus.push_back(m);
      int choice = 0;
      if (!menuAnswers.empty()) {
        choice = menuAnswers.front();
        menuAnswers.pop_front();
      }
      return rt::Value(choice);
    });
    for (const char* name : {"ABLAKNYIT", "ABLAKZAR"}) rt::registerFunction(name, [](rt::Args) { return rt::Value(); });
    rt::registerFunction("ABLAKCENTER", [this](rt::Args a) {
      lines.push_back(a[2].stringOr(""));
      return rt::Value();
    });
    rt::registerFunction("ABLAKIR", [this](rt::Args a) {
      lines.push_back(a[3].stringOr(""));
      return rt::Value();
    });
  }

  void TearDown() override {
    rt::clearDriveRoots();
    DataDirTest::TearDown();
  }

  // FILE.DBF with the fields, its descriptor in the PUBLIC `var` (one index per key), the rows;
  // a row whose first value is the text "*" is stored and then marked deleted (the mark dropped).
  rt::Value makeTable(const std::string& file, const std::string& var, const std::vector<table::FieldDef>& fields,
                      const std::vector<std::string>& keys, const std::vector<std::vector<rt::Value>>& rows = {},
                      const std::string& title = {}) {
    table::createTable(root_ + "/" + file + ".DBF", fields);
    std::vector<IndexSpec> ixs;
    for (size_t i = 0; i < keys.size(); ++i) ixs.push_back(ix((file + std::to_string(i + 1)).c_str(), keys[i].c_str()));
    const rt::Value desc = makeDescriptor({file, title.empty() ? file : title, false, {}}, {}, {}, ixs);
    rt::publics::set(var, desc);
    append(desc, rows);
    return desc;
  }

  // The transfer log "MUSZAK" (PUBLIC `muszak`), empty; its invoice-number fields `invoiceWidth`
  // wide.
  void makeTransferLog(int invoiceWidth = 10) {
    makeTable("MUSZAK", "muszak",
              {{"MSORSZ", 'N', 6, 0}, {"MSZLATOL", 'C', invoiceWidth, 0}, {"MSZLAIG", 'C', invoiceWidth, 0},
               {"MBSZTOL", 'N', 10, 0}, {"MBSZIG", 'N', 10, 0}, {"MPARTTOL", 'N', 4, 0}, {"MPARTIG", 'N', 4, 0},
               {"MCIKKTOL", 'C', 14, 0}, {"MCIKKIG", 'C', 14, 0}, {"MFORGTOL", 'N', 6, 0}, {"MFORGIG", 'N', 6, 0},
               {"MTOVJEL", 'N', 1, 0}, {"MDATUM", 'D', 8, 0}},
              {"MSORSZ"});
  }

  // Every table closed and the data directory emptied: the next case starts from nothing.
  void emptyDataDir() {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(root_)) std::filesystem::remove_all(e.path());
  }

  void append(const rt::Value& desc, const std::vector<std::vector<rt::Value>>& rows) {
    EXPECT_TRUE(DBSELECT(desc, rt::Value(false), rt::Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (const auto& row : rows) {
      const bool dead = !row.empty() && row[0].isString() && row[0].asString() == "*";
      EXPECT_TRUE(w.append());
      for (size_t i = dead ? 1 : 0; i < row.size(); ++i)
        if (!row[i].isNil()) w.fieldPut(static_cast<int>(i) + (dead ? 0 : 1), row[i]);
      if (dead) w.deleteRecord();
      w.unlockAll();
    }
    w.commit();
    table::workAreas().close(w.number());
  }

  // Every record of a table file in record order: the first field's value as text, "*" in front
  // of a deleted one.
  static std::vector<std::string> records(const std::string& path, int field = 1) {
    std::vector<std::string> out;
    table::OpenSpec spec = openSpec(path, "PEEK");
    spec.readOnly = true;
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(n);
    if (!w) return out;
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      const rt::Value v = w->fieldGet(field);
      std::string text = v.isString() ? std::string(rt_trim(v.asString())) : v.isNumeric() ? std::to_string(static_cast<long>(v.asNumber())) : "";
      out.push_back((w->deleted() ? "*" : "") + text);
    }
    table::workAreas().close(n);
    return out;
  }

  static std::string rt_trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
  }

  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(root_ + "/" + rel).parent_path());
    std::ofstream(root_ + "/" + rel, std::ios::binary) << text;
  }

  bool shown(const std::string& text) const {
    for (const ShownBox& b : boxes)
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<ShownBox> boxes;
  std::deque<std::string> boxAnswers;
  std::vector<ShownMenu> menus;
  std::deque<int> menuAnswers;
  std::vector<std::string> lines;
};

}  // namespace vab::testing
