// A screen-list test bed: a data directory with the listed table, a separate work directory, a
// browse state object over the table, and stand-ins for what the screen list asks of the
// windows above this layer: the kind choice, the progress window (keeping the positions it is
// told, reporting a stop where the test asks), the stop and codes questions, and the browse,
// which records the rows of the work table it is given and what else it sees.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "print/scratch_dirs_fixture.h"
#include "ui/browse/browsedata.h"

namespace vab::test {

namespace fs = std::filesystem;
using rt::Value;

class SlistTest : public ScratchDirsTest {
 protected:
  // What the screen-list browse was shown.
  struct Shown {
    Value title, columns, rowAction, colours, pictures, window, bTop, bBottom, dbWork, descTitle;
    std::vector<std::vector<Value>> rows;
    std::string alias;
    std::vector<std::string> workFiles;
    int calls = 0;
  };

  void SetUp() override {
    openDirs("vab-sl-");
    rt::clock::setFixedLocal(2026, 12, 18, 10, 11, 12);
    const std::string work = work_.string();
    rt::registerFunction("C_TEMPDIR", [work](rt::Args) { return Value(work); }, 0, 1);
    rt::registerFunction("R_NYELVM", [this](rt::Args) { return Value::number(lang); }, 0, 0);
    rt::registerFunction("MOZIZ", [this](rt::Args a) -> Value {
      if (a[1].isNumeric()) {
        reported.push_back(a[1].asNumber());
        if (stopAt > 0 && a[1].asNumber() >= stopAt) {
          stopAt = 0;
          return Value(true);
        }
        return Value(false);
      }
      progress.push_back(a[1].stringOr("?") + (a[2].isString() ? ":" + a[2].asString() : std::string()));
      return Value(false);
    });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      ++choices;
      choiceTitle = a[3].stringOr("");
      return Value::number(kindChoice);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("LMEGALLIT", [this](rt::Args) { return Value(stopAnswer); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      return Value(codesAnswer);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++shown.calls;
      shown.window = a[2];
      shown.title = a[3];
      shown.columns = a[4];
      shown.colours = a[8];
      shown.rowAction = a[12];
      shown.pictures = a[16];
      shown.bTop = a[10];
      shown.bBottom = a[11];
      shown.dbWork = a[13];
      if (a[1].isArray() && a[1].asArray()->at(1).isArray()) shown.descTitle = Value(a[1].asArray()->at(1).asArray()->at(2).stringOr(""));
      table::WorkArea* w = table::workAreas().currentArea();
      shown.alias = w ? w->alias() : "";
      shown.rows.clear();
      if (w) {
        const uint32_t keep = w->recNo();
        for (uint32_t r = 1; r <= w->lastRec(); ++r) {
          w->goTo(r);
          std::vector<Value> row;
          for (int f = 1; f <= w->fieldCount(); ++f) row.push_back(w->fieldGet(f));
          shown.rows.push_back(row);
        }
        w->goTo(keep);
      }
      shown.workFiles = filesIn(work_);
      if (inBrowse) inBrowse();
      return Value::array();
    });
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::clock::setFixed(std::nullopt);
    closeDirs();
  }

  // SRC.DBF: n records, KOD "K" + (i - 1) / perKey (two digits), AR = i * 1.25, DB = 1, DATUM;
  // with `indexed` the order SRCK on KOD. The table is open and selected.
  int makeSource(int n, int perKey, bool indexed, const std::string& key = "KOD") {
    const std::string path = (data_ / "SRC.DBF").string();
    table::createTable(path, {{"KOD", 'C', 6, 0}, {"NEV", 'C', 10, 0}, {"AR", 'N', 10, 2}, {"DATUM", 'D', 8, 0},
                              {"DB", 'N', 5, 0}});
    table::OpenSpec open;
    open.file = path;
    open.alias = "SRC";
    open.shared = false;
    const int area = table::workAreas().use(open);
    table::WorkArea& w = *table::workAreas().area(area);
    for (int i = 1; i <= n; ++i) {
      w.append();
      const int k = (i - 1) / perKey;
      w.fieldPut(1, Value(std::string("K") + (k < 10 ? "0" : "") + std::to_string(k)));
      w.fieldPut(2, Value(i % 2 ? "páratlan" : "páros"));
      w.fieldPut(3, Value(i * 1.25, 2));
      w.fieldPut(4, Value(rt::Date::fromYmd(2026, 1, 1) + k));
      w.fieldPut(5, Value::number(1));
    }
    if (indexed) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (data_ / "SRCK.NTX").string();
      ic.keyText = key;
      w.createIndex(ic);
    }
    w.commit();
    w.goTop();
    std::vector<IndexSpec> idx;
    if (indexed) idx.push_back(IndexSpec{"SRCK", key, Value(), false, Value(), Value()});
    desc = makeDescriptor(TableHead{"SRC", "Forrás", false, Value()},
                          Value::array({Value("Kód"), Value("Név"), Value("Ár"), Value("Dátum"), Value("Db")}), Value(), idx);
    return area;
  }

  // A browse state over the selected table (or over work area `dbWork`).
  Value browseData(const Value& sums, const Value& columns = {}, const Value& dbWork = {}) {
    auto d = std::make_shared<browse::BrowseData>();
    (*d)[browse::BrowseData::aDataBase] = desc;
    (*d)[browse::BrowseData::aFldSpecW] =
        columns.isNil() ? Value::array({Value::number(1), Value::number(2), Value::number(3)}) : columns;
    (*d)[browse::BrowseData::aSumSpecW] = sums;
    (*d)[browse::BrowseData::nDBWork] = dbWork;
    (*d)[browse::BrowseData::oBrowse] = Value(true);
    data = d;
    return Value(rt::ObjectPtr(d));
  }

  // A new table `name` of the given fields in `dir`, open exclusively under its name; its area.
  int openNewTable(const fs::path& dir, const std::string& name, const std::vector<table::FieldDef>& fields) {
    const std::string path = (dir / (name + ".DBF")).string();
    table::createTable(path, fields);
    table::OpenSpec open;
    open.file = path;
    open.alias = name;
    open.shared = false;
    return table::workAreas().use(open);
  }

  static Value block(std::function<Value()> fn, std::string text = {}) {
    return Value(rt::CodeBlock::fromFunction([fn](rt::Args) { return fn(); }, std::move(text)));
  }

  std::string keyHelp() const {
    return shown.title.isArray() && shown.title.asArray()->size() >= 2 ? shown.title.asArray()->at(2).stringOr("") : "";
  }
  std::string workTitle() const {
    return shown.title.isArray() ? shown.title.asArray()->at(1).stringOr("") : "";
  }

  Value desc;
  std::shared_ptr<browse::BrowseData> data;
  int lang = 1;
  int kindChoice = 1;
  double stopAt = 0;
  std::vector<double> reported;  // the positions the progress window was told
  std::string stopAnswer = "F";
  std::string codesAnswer = "N";
  int choices = 0;
  std::string choiceTitle;
  std::vector<std::string> questions, progress;
  std::function<void()> inBrowse;
  Shown shown;
};

}  // namespace vab::test
