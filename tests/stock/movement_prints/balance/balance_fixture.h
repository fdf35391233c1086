// What the opening-stock and material-balance tests share: the stock fixture's data directory
// with every document table, lines of each kind written by field name, the routines computed
// from the documents registered as the program has them, and a work directory of the test's own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rt/dates.h"
#include "stock/movement_prints/opening_totals.h"
#include "stock/posting/posting_fixture.h"

namespace vab::testing {

class BalanceTest : public PostingTest {
 protected:
  static rt::Date day(int m, int d) { return rt::Date::fromYmd(2019, m, d); }

  void extraTables() override {
    for (const char* t : {"BSZFEJ", "BSZTET", "SZLAFEJ", "SZLATET", "SZALLFEJ", "SZALLTET", "FORG", "KGYKSZL", "BESZALL", "MOZGAS", "FOKSZ"})
      if (!std::filesystem::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }
  void SetUp() override {
    PostingTest::SetUp();
    const char* was = std::getenv("VAB_WORK_DIR");
    workDirWas_ = was ? was : "";
    work_ = dir_ / "WORK";
    ::setenv("VAB_WORK_DIR", work_.c_str(), 1);
    for (const char* n : {"MOZIZ", "KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });  // the rebuild of a single-user installation
    rt::publics::set("lSzallVan", Value(true));
  }
  void TearDown() override {
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    PostingTest::TearDown();
  }

  static FieldValues supplyHead(int doc, int warehouse, const rt::Date& d) {
    return {{"BTELEPKOD", Value(warehouse)}, {"BSZLSZAM", Value(doc)}, {"BSZLDAT", Value(d)}};
  }
  static FieldValues supply(int doc, int item, const char* article, double qty, double buy, double settle, int warehouse = 1) {
    return {{"BSZLSZM", Value(doc)},          {"BTETSZ", Value(item)},             {"BCIKKSZAM", Value(article)}, {"BEMENNY", Value::number(qty)},
            {"BEEGYSAR", Value::number(buy)}, {"BEELSZAR", Value::number(settle)}, {"BTRAKTAR", Value(warehouse)}};
  }
  static FieldValues head(const char* doc, const rt::Date& d, int warehouse, int state = 0) {
    return {{"SZAMLSZAM", Value(doc)}, {"SZALLDAT", Value(d)}, {"KTELEPKOD", Value(warehouse)}, {"LKESZ", Value(state)}};
  }
  static FieldValues line(const char* doc, int item, const char* article, double qty, double price, double settle = 10, int warehouse = 1,
                          const char* kind = "1") {
    return {{"SZAMLSZM", Value(doc)},           {"TETSZ", Value(item)},              {"CIKKSZAM", Value(article)},
            {"ELMENNY", Value::number(qty)},    {"ELEGYSAR", Value::number(price)},  {"ELSZAMAR", Value::number(settle)},
            {"CFAJTA", Value(kind)},            {"STRAKTAR", Value(warehouse)}};
  }
  static FieldValues move(int number, int kind, int out, int in, const char* article, double qty, double price, const rt::Date& d,
                          const char* voucher = "") {
    return {{"FSZAM", Value(number)},  {"FMOZGAS", Value(kind)},        {"FKIRAKTAR", Value(out)},   {"FBERAKTAR", Value(in)},
            {"FDATUM", Value(d)},      {"FCIKK", Value(article)},       {"FMENNY", Value::number(qty)}, {"FAR", Value::number(price)},
            {"FBIZSZAM", Value(voucher)}};
  }
  static FieldValues opened(int warehouse, const char* article, double qty, double value, const rt::Date& d = {}) {
    FieldValues r{{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value::number(qty)}, {"RNYITOKE", Value::number(value)}};
    if (!d.empty()) r.push_back({"RNYITODAT", Value(d)});
    return r;
  }

  // The tables the routines read, open in their article order as their callers have them.
  static void openSources() {
    for (const char* t : {"forg", "szlatet", "szalltet", "bsztet"}) ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(2))) << t;
    ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  }

  struct Opening {
    double quantity, value;
  };
  static Opening opening(const char* article, int warehouse, const rt::Date& d, bool lots = false) {
    openSources();
    double v = 0;
    stock::OpeningArgs how;
    how.lotValue = lots;
    const double q = stock::MNYITO(Value(article), Value(warehouse), d, v, how);
    return {q, v};
  }

  std::vector<std::string> workFiles() const {
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(work_, ec)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }

  std::filesystem::path work_;
  std::string workDirWas_;
};

}  // namespace vab::testing
