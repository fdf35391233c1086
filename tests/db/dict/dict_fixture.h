// What the dictionary tests share: a new data directory made from the catalogue, the
// installation's language and firm, a message box that counts, tables remade with another
// layout, and the check of every descriptor against the catalogue.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "db/dict/dictionary.h"
#include "db/engine/engine.h"
#include "db/keys/keys.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"

namespace vab::testing {

class DictTest : public DataDirTest {
 protected:
  DictTest() : DataDirTest("dict", "O", [](int) {}) {}
  void resetState() override {
    db::keys_detail::resetForTests();
    engine_detail::resetForTests();
  }

  void SetUp() override {
    DataDirTest::SetUp();
    db::createDataDir({root_, "Próba Kft.", 1});
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return rt::Value("O");
    });
    language(1);
    firm("PRÓBA KFT");
  }

  void TearDown() override {
    for (const std::string& f : registered_) rt::unregisterFunction(f);
    // The program's own routines that a test stood in for come back for the tests that follow.
    for (const auto& fi : replaced_) rt::registerFunction(fi.name, fi.fn, fi.minArgs, fi.maxArgs, fi.pure);
    replaced_.clear();
    DataDirTest::TearDown();
  }

  void language(int n) {
    rt::publics::set("R_Nyelv", rt::Value(n));
    rt::publics::set("lHun", rt::Value(n == 1));
  }
  void firm(const std::string& name) { rt::publics::set("FelhNev", rt::Value(name)); }

  // A stand-in registered for this test only.
  void stand(const char* name, rt::NativeFn fn) {
    if (const rt::FunctionInfo* had = rt::findFunction(name))
      if (std::find(registered_.begin(), registered_.end(), name) == registered_.end()) replaced_.push_back(*had);
    rt::registerFunction(name, std::move(fn));
    registered_.push_back(name);
  }
  void switchTo(const char* name, bool on) {
    stand(name, [on](rt::Args) { return rt::Value(on); });
  }

  void marker(const std::string& name, const std::string& text = "") {
    std::ofstream(std::filesystem::path(root_) / name) << text;
  }

  // The table file and its index files removed.
  void removeTable(const std::string& file) {
    for (const auto& e : std::filesystem::directory_iterator(root_)) {
      const std::string n = e.path().filename().string();
      const db::CatalogueTable* t = db::Catalogue::builtin().table(file);
      bool mine = n == file + ".DBF" || n == file + ".DBT" || n == file + ".CDX" || n == file + ".FPT";
      if (t)
        for (const db::CatalogueIndex& ix : t->indexes) mine = mine || n == ix.name + ".NTX";
      if (mine) std::filesystem::remove(e.path());
    }
  }

  // The table made anew with these fields (no index files: the access layer builds them).
  void remake(const std::string& file, const std::vector<table::FieldDef>& fields) {
    removeTable(file);
    table::createTable((std::filesystem::path(root_) / (file + ".DBF")).string(), fields);
  }

  // The table made with the catalogue's layout (an optional table a new data directory leaves out).
  void makeFromCatalogue(const std::string& file) {
    ASSERT_NE(db::Catalogue::builtin().table(file), nullptr);
    remake(file, catalogueFields(file));
  }

  // The start-up's two steps (a program runs them once: the warehouse key is installed anew).
  // The catalogue's fields of a table, the first `n` of them.
  std::vector<table::FieldDef> catalogueFields(const std::string& file, size_t n = SIZE_MAX) {
    const db::CatalogueTable* t = db::Catalogue::builtin().table(file);
    std::vector<table::FieldDef> f;
    for (size_t i = 0; t && i < t->fields.size() && i < n; ++i)
      f.push_back({t->fields[i].name, t->fields[i].type, t->fields[i].width, t->fields[i].decimals});
    return f;
  }

  // Appends records to a table of the data directory: each row gives field name -> value; the
  // records numbered in `deleted` are marked deleted.
  void rows(const std::string& file, const std::vector<std::vector<std::pair<const char*, rt::Value>>>& recs,
            std::initializer_list<uint32_t> deleted = {}) {
    table::OpenSpec os;
    os.file = root_ + "/" + file + ".DBF";
    os.alias = "FILL";
    const int n = table::workAreas().use(os);
    ASSERT_GT(n, 0);
    table::WorkArea& a = *table::workAreas().area(n);
    for (const auto& r : recs) {
      ASSERT_TRUE(a.append());
      for (const auto& [f, v] : r) a.fieldPut(f, v);
    }
    for (uint32_t r : deleted) {
      a.goTo(r);
      ASSERT_TRUE(a.dbrlock());
      a.deleteRecord();
    }
    a.commit();
    table::workAreas().close(n);
  }

  // A file of the data directory, byte for byte.
  std::string bytes(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Another workstation holding a table open (shared) while it lives.
  class OtherStation {
   public:
    OtherStation(const std::string& dir, const rt::Value& desc) : task_("other") {
      rt::TaskScope scope(task_);
      rt::setTaskDataDir(dir);
      opened = DBSELECT(desc, rt::Value(false), rt::Value(1));
    }
    ~OtherStation() {
      rt::TaskScope scope(task_);
      table::workAreas().closeAll();
    }
    bool opened = false;

   private:
    rt::Task task_;
  };

  void runAll() {
    db::keys_detail::resetForTests();
    db::FILESTPH();
    db::FILES();
  }

  rt::Value pub(const char* name) { return rt::publics::get(name); }

  std::vector<std::string> boxes;

 private:
  std::vector<std::string> registered_;
  std::vector<rt::FunctionInfo> replaced_;
};

// Every PUBLIC that holds a descriptor of a catalogue table agrees with the catalogue: it is
// named after the alias, its indexes are the catalogue's (those with a condition only when
// added), it titles no more fields than the table has, and it opens with its indexes.
inline void checkDescriptorsAgainstCatalogue(int atLeast) {
  // A title list that two descriptors share titles the longer table's fields.
  std::map<const rt::Array*, int> holders;
  for (const db::CatalogueTable& t : db::Catalogue::builtin().tables())
    if (rt::publics::exists(t.alias) && TableDesc::isDescriptor(rt::publics::get(t.alias)))
      ++holders[&db::titlesOf(rt::publics::get(t.alias))];
  int seen = 0;
  for (const db::CatalogueTable& t : db::Catalogue::builtin().tables()) {
    if (!rt::publics::exists(t.alias)) continue;
    SCOPED_TRACE(t.file);
    const rt::Value d = rt::publics::get(t.alias);
    ASSERT_TRUE(TableDesc::isDescriptor(d));
    const TableDesc desc(d);
    ++seen;
    EXPECT_EQ(desc.file(), t.file);
    EXPECT_FALSE(desc.lockFlag());
    if (holders[&db::titlesOf(d)] == 1) {
      EXPECT_LE(db::titlesOf(d).size(), t.fields.size());
    }
    // The catalogue's own indexes first, in order; then indexes of its conditional ones.
    std::vector<const db::CatalogueIndex*> own, conditional;
    for (const db::CatalogueIndex& ix : t.indexes) (ix.when.empty() ? own : conditional).push_back(&ix);
    ASSERT_GE(desc.indexCount(), static_cast<int>(own.size()));
    for (int i = 1; i <= desc.indexCount(); ++i) {
      const IndexSpec s = desc.index(i);
      auto same = [&](const db::CatalogueIndex* ix) {
        return s.name == ix->name && s.key == ix->key && s.unique == ix->unique &&
               s.condition.stringOr("") == ix->forCondition;
      };
      if (i <= static_cast<int>(own.size())) {
        EXPECT_TRUE(same(own[i - 1])) << s.name << " " << s.key;
      } else {
        EXPECT_TRUE(std::any_of(conditional.begin(), conditional.end(), same)) << s.name << " " << s.key;
      }
    }
    if (VANDBFILE(t.file)) {
      EXPECT_TRUE(DBSELECT(d, rt::Value(false), rt::Value(1)));
      EXPECT_EQ(table::workAreas().need("test").orderCount(), desc.indexCount());
      DB_IO(d, DBIO_CLOSE);
    }
  }
  EXPECT_GE(seen, atLeast);
}

}  // namespace vab::testing
