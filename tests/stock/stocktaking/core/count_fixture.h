// What the count tests share: a new data directory with the base count table LELTAR, sites and
// articles, a message box that records its texts and answers from a queue, pickers and forms
// that answer as the test says, and helpers that plant count files with the dates they carry.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/types.h"
#include "stock/stocktaking/selection.h"

namespace vab::testing {

using rt::Value;

class CountTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("count");
    makeCatalogueTable("LELTAR", (data_ / "LELTAR.DBF").string());
    extraTables();
    openDataDir();
    rt::clock::setFixedLocal(2024, 3, 15, 10, 30, 45);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string r = answers.front();
      answers.pop_front();
      return Value(r);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      std::vector<std::string> labels;
      for (const Value& e : a[1].asArray()->items) labels.push_back(e.asArray()->at(1).stringOr(""));
      menus.push_back({a[3].stringOr(""), labels, static_cast<int>(a[4].numberOr(0))});
      return Value(menuAnswer);
    });
    rt::registerFunction("KODEDIT", [this](rt::Args a) {
      pickers.push_back(TableDesc(a[1]).file());
      return pick ? pick() : Value();
    });
  }
  void TearDown() override {
    stock::count::LELTARRESET();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }
  virtual void extraTables() {}

  // A file of the data directory with `text`, last written on the given local day.
  void plant(const std::string& name, int year, int month = 3, int day = 15, const std::string& text = "") {
    const auto path = data_ / name;
    {
      std::ofstream out(path, std::ios::binary);
      out << text;
    }
    dated(name, year, month, day);
  }
  // A count-lines or stock table of the base layout under `name`, last written then.
  void plantTable(const std::string& name, const char* layout, int year, int month = 3, int day = 15) {
    makeCatalogueTable(layout, (data_ / name).string());
    dated(name, year, month, day);
  }
  void dated(const std::string& name, int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    ASSERT_EQ(::utime((data_ / name).string().c_str(), &times), 0) << name;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(data_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(data_ / name); }

  // The file and the index names a descriptor holds: {file, index 1, index 2, index 3}.
  static std::vector<std::string> names(const Value& desc) {
    std::vector<std::string> out{TableDesc(desc).file()};
    for (int i = 1; i <= 3 && i <= TableDesc(desc).indexCount(); ++i) out.push_back(TableDesc(desc).index(i).name);
    return out;
  }

  struct MenuSeen {
    std::string title;
    std::vector<std::string> labels;
    int start = 0;
  };
  std::vector<std::string> boxes, pickers;
  std::deque<std::string> answers;
  std::vector<MenuSeen> menus;
  int menuAnswer = 0;
  std::function<Value()> pick;
};

}  // namespace vab::testing
