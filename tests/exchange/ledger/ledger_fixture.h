// A data directory for the ledger exports and marks: tables made with the catalogue's fields,
// and the progress and notice windows replaced by recorders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "exchange/branch/branch_fixture.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

namespace vab::testing {

class LedgerTest : public BranchTest {
 protected:
  void SetUp() override {
    BranchTest::SetUp();
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isString() && a[1].asString() == "E") progress.push_back(a[2].stringOr(""));
      return rt::Value(false);
    });
    rt::registerFunction("MUKJELZ", [this](rt::Args a) {
      notices.push_back(a[1].stringOr(""));
      return rt::Value();
    });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return rt::Value();
    });
  }

  // The fields of a table of the built-in catalogue.
  static std::vector<table::FieldDef> catalogueFields(const std::string& file) {
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == file && t.variant.empty()) {
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        return fields;
      }
    ADD_FAILURE() << "no table " << file;
    return {};
  }

  // Rows given by field name, the rest left blank; "*" as the first pair's name stores the row
  // and marks it deleted.
  using Named = std::vector<std::pair<std::string, rt::Value>>;
  static std::vector<rt::Value> row(const std::vector<table::FieldDef>& fields, const Named& values) {
    std::vector<rt::Value> out;
    bool dead = false;
    for (const auto& [name, v] : values) dead = dead || name == "*";
    if (dead) out.emplace_back("*");
    for (const auto& f : fields) {
      rt::Value v;
      for (const auto& [name, given] : values)
        if (name == f.name) v = given;
      out.push_back(v);
    }
    return out;
  }

  // The files of the work directory whose name begins with `prefix` (case-insensitive).
  static std::vector<std::string> workFiles(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir()))
      if (rt::upper(e.path().filename().string()).starts_with(rt::upper(prefix))) out.push_back(e.path().filename().string());
    return out;
  }

  std::vector<std::string> progress, notices;
  int closed = 0;
};

}  // namespace vab::testing
