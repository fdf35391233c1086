// What the merge-section tests share: a head office's data directory made by the dictionary, the
// cash, lot and receipt-log tables made beside it, a staging folder of received tables written by
// position, the frame of branch 03, and a message box that records what it showed and answers
// from a queue.
#pragma once

#include <deque>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "exchange/branch/import_frame.h"
#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/table/table.h"
#include "util/value_text.h"

namespace vab::testing {

using rt::Value;

struct Rec {
  std::vector<Value> values;  // by position; missing ones stay blank
  bool deleted = false;
};

inline std::vector<table::FieldDef> catalogueFields(const std::string& file) {
  for (const auto& t : db::Catalogue::builtin().tables())
    if (t.file == file) {
      std::vector<table::FieldDef> fields;
      for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
      return fields;
    }
  ADD_FAILURE() << "no catalogue table " << file;
  return {};
}

class MergeTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("brmerge");
    openDataDir();
    stage_ = dir_ / "STAGE";
    std::filesystem::create_directories(stage_);
    frame.cFogadDir = stage_.string() + "/";
    frame.cAzon = "03";
    frame.nKirTelep = 3;
    frame.nTelepkod = 3;
    privates_.declare("nTelepkod", Value(3));
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string r = answers.front();
      answers.pop_front();
      return Value(r);
    });
  }
  void TearDown() override { closeDataDir(); }

  // A central table of the catalogue (or of `fields`) with a descriptor of one index.
  void centralTable(const std::string& file, const std::string& key, std::vector<table::FieldDef> fields = {},
                    const std::string& folder = "") {
    if (fields.empty()) fields = catalogueFields(file);
    const std::filesystem::path dir = folder.empty() ? data_ : data_ / folder;
    std::filesystem::create_directories(dir);
    table::workAreas().closeAll();
    std::filesystem::remove(dir / (file.substr(0, 8) + ".NTX"));
    table::createTable((dir / (file + ".DBF")).string(), fields);
    rt::publics::set(file, makeDescriptor({file, file, false, {}}, {}, {}, {IndexSpec{file.substr(0, 8), key}}));
  }

  // Records written by position into a table file (the received ones, or a central one through
  // its descriptor so its index follows).
  static void fill(table::WorkArea& w, const std::vector<Rec>& rows) {
    for (const Rec& r : rows) {
      ASSERT_TRUE(w.append());
      for (size_t i = 0; i < r.values.size(); ++i)
        if (!r.values[i].isNil()) w.fieldPut(static_cast<int>(i + 1), r.values[i]);
      if (r.deleted) w.deleteRecord();
    }
    w.commit();
    w.unlockAll();
  }
  void received(const std::string& file, const std::vector<Rec>& rows, std::vector<table::FieldDef> fields = {}) {
    if (fields.empty()) fields = catalogueFields(file);
    const std::string path = (stage_ / (file + ".DBF")).string();
    table::createTable(path, fields);
    const int area = table::workAreas().use({path, "RCVFILL", false, false, {}});
    fill(*table::workAreas().area(area), rows);
    table::workAreas().close(area);
  }
  void central(const char* desc, const std::vector<Rec>& rows) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    fill(*table::workAreas().currentArea(), rows);
    table::workAreas().closeAll();
  }
  // The central records in index order 1 (record order with `order` 0), the deleted flag last.
  std::vector<std::vector<Value>> rows(const char* desc, int order = 1) {
    std::vector<std::vector<Value>> out;
    rt::ShowDeletedScope all(true);
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(order)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::vector<Value> r;
      for (int i = 1; i <= w->fieldCount(); ++i) r.push_back(w->fieldGet(i));
      r.emplace_back(w->deleted());
      out.push_back(std::move(r));
    }
    table::workAreas().closeAll();
    return out;
  }
  // The same as texts, one line a record: what a second run must leave as it is.
  std::vector<std::string> image(const char* desc, int order = 1) {
    std::vector<std::string> out;
    for (const auto& r : rows(desc, order)) {
      std::string line;
      for (const Value& v : r) line += DATATOSTR(v) + "|";
      out.push_back(line);
    }
    return out;
  }
  static std::string s(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }
  // The records of a table of the sub-folder "KIREND\" in record order, read as it lies: its
  // fields trimmed with "/" between them, "*" before a deleted one.
  std::vector<std::string> kirend(const char* file) {
    std::vector<std::string> out;
    const int a = table::workAreas().use({(data_ / "KIREND" / file).string(), "KREAD", true, true, {}});
    table::WorkArea* w = table::workAreas().area(a);
    for (w->goTo(1); !w->eof(); w->skip(1)) {
      std::string line = w->deleted() ? "*" : "";
      for (int i = 1; i <= w->fieldCount(); ++i) line += (i > 1 ? "/" : "") + std::string(rt::alltrim(DATATOSTR(w->fieldGet(i))));
      out.push_back(line);
    }
    table::workAreas().close(a);
    return out;
  }

  // Runs the named sections as the import does: check, lock, journal, write.
  bool run(std::initializer_list<const char*> names, branch::Refusal* refusal = nullptr) {
    std::vector<const branch::ImportSection*> secs;
    for (const char* n : names) {
      const auto* sec = branch::importSection(n);
      EXPECT_NE(sec, nullptr) << n;
      secs.push_back(sec);
    }
    rt::ShowDeletedScope all(true);
    const bool ok = branch::runSections(frame, secs, refusal);
    table::workAreas().closeAll();
    return ok;
  }

  void marker(const char* name, const std::string& content = "") {
    std::ofstream(data_ / name) << content;
  }

  branch::ImportFrame frame;
  std::filesystem::path stage_;
  std::vector<std::string> boxes;
  std::deque<std::string> answers;
  rt::PrivateScope privates_;
};

}  // namespace vab::testing
