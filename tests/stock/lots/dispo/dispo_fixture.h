// What the disposition tests share: a data directory that keeps lots (the lot tables and the
// marker) with the lot-price variant on, an article received in dispositions, a line table with
// the layout of the invoice lines under an alias of its own, and lots and links written by field
// name; the texts shown below the choice browse are recorded.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/lots/dispositions/choice.h"
#include "util/byname.h"

namespace vab::testing {

struct LotRow {
  int number;
  double received, used;
  const char* dispo = "D1";
  const char* design = "X";
  int site = 1;
  const char* article = "A-100";
  bool deleted = false;
};

class DispoTest : public StockFormTest {
 protected:
  void extraTables() override {
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
    // The article type of the installations that receive articles in dispositions.
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).rfind("AGTOR", 0) == 0) std::filesystem::remove(e.path());
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"ATIPUS", 'C', 4, 0}});
  }
  void SetUp() override {
    StockFormTest::SetUp();
    rt::publics::set("lFemir", Value(true));
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Szövet")}, {"AMEE", Value("m")}, {"ATIPUS", Value("S")}},
                   {{"ASZAM", Value("B-200")}, {"ANEV", Value("Gomb")}, {"AMEE", Value("db")}}});
    rt::registerFunction("DISPOKELL", [this](rt::Args a) {
      ++kellAsked;
      return Value(std::string(rt::rtrim(a[1].stringOr(""))) == "A-100");
    });
    rt::registerFunction("SAYGEN", [this](rt::Args a) {
      said.push_back(a[6].stringOr(""));
      return Value();
    });
  }
  void TearDown() override {
    if (lineArea_ && table::workAreas().area(lineArea_)) table::workAreas().close(lineArea_);
    // The document's link copy goes as the line entry's end takes it.
    if (const int c = table::workAreas().areaOf("KGYKSZLA"); c > 0) table::workAreas().close(c);
    stock::dispo::SZDISPOKDEL("KGYKSZLA");
    StockFormTest::TearDown();
  }

  static void lots(const std::vector<LotRow>& rows) {
    for (const LotRow& r : rows)
      seed("beszall", {{{"BSZSORSZ", Value(r.number)}, {"BSZRAKTAR", Value(r.site)}, {"BSZCIKK", Value(r.article)},
                        {"BSZMENNY", Value::number(r.received)}, {"BSZKMENNY", Value::number(r.used)}, {"BSZBSZLA", Value(500)},
                        {"BSZBSZTET", Value(1)}, {"BSZDISPO", Value(r.dispo)}, {"BSZTELADAR", Value::number(900)},
                        {"BSZDESIGN", Value(r.design)}}},
           r.deleted);
  }

  // A document line {item, article, quantity} current under the alias "SZLATETA" (its last
  // letter names the link copy).
  void line(int item, const char* article, double quantity, const char* alias = "SZLATETA") {
    auto& areas = table::workAreas();
    if (!lineArea_ || !areas.area(lineArea_)) {
      const std::string path = (data_ / ("LW" + std::to_string(rt::currentTask().id()) + alias + ".DBF")).string();
      table::createTable(path, {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0}, {"CIKKSZAM", 'C', 14, 0}, {"ELMENNY", 'N', 10, 2}});
      table::OpenSpec spec;
      spec.file = path;
      spec.alias = alias;
      lineArea_ = areas.use(spec, 0);
    }
    table::WorkArea* w = areas.area(lineArea_);
    w->append();
    w->fieldPut(1, Value("SZ1"));
    w->fieldPut(2, Value(item));
    w->fieldPut(3, Value(article));
    w->fieldPut(4, Value::number(quantity, 2));
    w->commit();
    areas.select(lineArea_);
  }

  // Runs the choice for the current line; the link copy's area.
  int choose(bool giveBack = false, int site = 1) {
    Value area;
    EXPECT_TRUE(stock::dispo::SZDISZPOVAL(Value(site), area, Value(), giveBack ? Value(true) : Value()));
    return static_cast<int>(area.numberOr(0));
  }

  // In the choice browse: the keys "+" and "-" on the rows in their order ('.' passes a row).
  static void press(const std::string& keys) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    for (char k : keys) {
      if (k != '.') rt::evalBlock(rt::callFunction("SETKEY_R", {Value(static_cast<int>(k))}));
      w->skip(1);
    }
  }
  // The rows of the choice table as "dispo chosen/stock lot".
  static std::vector<std::string> choiceRows() {
    std::vector<std::string> r;
    table::WorkArea* w = table::workAreas().currentArea();
    const uint32_t rec = w->recNo();
    for (w->goTop(); !w->eof(); w->skip(1))
      r.push_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + " " + rt::fixedText(w->fieldGet(2).numberOr(0), 2) + "/" +
                  rt::fixedText(w->fieldGet(3).numberOr(0), 2) + " " + std::to_string(w->fieldGet(6).asInt()));
    w->goTo(rec);
    return r;
  }
  // The rows of a link table (copy or usage table) in record order as "item lot quantity[flag]".
  static std::vector<std::string> linkRows(int area) {
    std::vector<std::string> r;
    table::WorkArea* w = table::workAreas().area(area);
    if (!w) return r;
    const int order = w->order();
    w->setOrder(0);
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::string s = std::to_string(w->fieldGet(2).asInt()) + " " + std::to_string(w->fieldGet(3).asInt()) + " " +
                      rt::fixedText(w->fieldGet(4).numberOr(0), 2);
      if (w->fieldCount() > 4 && !rt::alltrim(w->fieldGet(5).stringOr("")).empty()) s += std::string(rt::alltrim(w->fieldGet(5).stringOr("")));
      r.push_back(s);
    }
    w->setOrder(order);
    return r;
  }
  static std::vector<std::string> usageLinks(const std::string& doc = "") {
    std::vector<std::string> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (!doc.empty() && rt::rtrim(w->fieldGet(1).stringOr("")) != doc) continue;
      std::string s = std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + " " + std::to_string(w->fieldGet(2).asInt()) + " " +
                      std::to_string(w->fieldGet(3).asInt()) + " " + rt::fixedText(w->fieldGet(4).numberOr(0), 2);
      if (!rt::alltrim(w->fieldGet(5).stringOr("")).empty()) s += " " + std::string(rt::alltrim(w->fieldGet(5).stringOr("")));
      r.push_back(s);
    }
    return r;
  }
  // {received, used} of a lot.
  static std::pair<double, double> lot(int number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w->seek(Value(number), false)) return {-1, -1};
    return {w->fieldGet(4).numberOr(0), w->fieldGet(5).numberOr(0)};
  }
  static bool fileThere(const std::string& base, const char* ext) { return std::filesystem::exists(base + ext); }
  static std::string workPath(const std::string& name) { return rt::workDir() + "/" + name; }

  int lineArea_ = 0;
  int kellAsked = 0;
  std::vector<std::string> said;
};

}  // namespace vab::testing
