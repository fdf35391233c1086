// The quick cash sale as a clerk meets it, over a data directory made as `vab --create-data`
// makes it, with article 123 at 1000 (VAT "27") and 10 of it in stock at site 1. The menu row
// starts the real function; the real article check, stock check, totals and saving run; the
// line browse, the payable window and the message boxes are played by stand-ins that type and
// answer as the clerk would, each entry left through its own check. python3-dbf reads the
// invoice tables back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/menu/calltext.h"
#include "app/menu/menutable.h"
#include "db/access/access.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class CashSaleAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-cashsale");
    rt::callFunction("FILESTPH");
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    testing::useWorkDir(dir_);
    rt::publics::set("nTphKod", Value(1));
    testing::seedFields("agtor", {{{"ASZAM", Value("123")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}, {"AELSZAR", Value::number(600, 2)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("123")}, {"RNYITOKM", Value::number(10, 3)}}});
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      const std::string text = a[3].stringOr("");
      boxes.push_back(text);
      const auto it = answers.find(text);
      return Value(it == answers.end() ? std::string() : it->second);
    });
    // The price box after the article: the clerk takes the first price.
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      for (const Value& v : a[1].asArray()->items) prices.push_back(v.stringOr(""));
      return Value(1);
    });
    rt::registerFunction("MENUZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("GETSET", [](rt::Args a) {
      Value aGet = util::varValue("aGet");
      aGet.asArray()->at(static_cast<size_t>(a[1].numberOr(0))) = a[2];
      return Value();
    });
    // The line browse: the clerk types each line, leaving each entry through its check.
    rt::registerFunction("TETBROWSE", [this](rt::Args) {
      table::WorkArea* work = table::workAreas().currentArea();
      const Value form = util::varValue("TBFldVez");
      for (const auto& [article, qty] : lines) {
        rt::PrivateScope scope;
        Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(6 + 25)));
        auto& v = aGet.asArray()->items;
        v[1] = Value(static_cast<int>(work->lastRec()) + 1);
        const std::vector<std::pair<int, Value>> typing{{3, Value(rt::padr(article, 14))}, {4, Value::number(qty, 2)}};
        for (const auto& [field, typed] : typing) {
          auto entry = std::make_shared<testing::ClerkEntry>(typed);
          form::SETOGETACTIVE(Value(rt::ObjectPtr(entry)));
          const bool ok = rt::evalBlock(form.asArray()->at(static_cast<size_t>(field - 1)).asArray()->at(3)).logicalOr(false);
          form::SETOGETACTIVE(Value());
          EXPECT_TRUE(ok) << article << " entry " << field;
          v[static_cast<size_t>(field - 1)] = entry->value;
        }
        gross.push_back(v[11].numberOr(-1));
        EXPECT_TRUE(work->append());
        for (int f = 2; f <= 6; ++f) work->fieldPut(f, v[static_cast<size_t>(f - 1)].isNil() ? Value(0) : v[static_cast<size_t>(f - 1)]);
        work->commit();
      }
      return Value();
    });
    // The payable window: the amounts, then the buyer's name typed and accepted.
    rt::registerFunction("ABLAKNYIT", [](rt::Args) { return Value("WIN"); });
    for (const char* n : {"ABLAKZAR", "SAYGEN"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("STATGEN", [this](rt::Args a) { return shown.push_back(a[4].stringOr("")), Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) { return gets.push_back(a[8]), Value(); });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      Value name("Vevő Béla");
      rt::evalBlock(gets.at(0), std::span<Value>(&name, 1));
      return Value(3);
    });
  }
  void TearDown() override {
    ::unsetenv("VAB_WORK_DIR");
    form::SETOGETACTIVE(Value());
    testing::leaveDataDir(dir_);
  }

  fs::path dir_;
  std::vector<std::pair<const char*, double>> lines;
  std::map<std::string, std::string> answers;
  std::vector<std::string> boxes, prices, shown;
  std::vector<Value> gets;
  std::vector<double> gross;
};

TEST_F(CashSaleAcceptance, ThreeOfAnArticleAsACashInvoice) {
  lines = {{"123", 3}};
  answers = {{"Számlakészítés indítható ?", "K"}, {"Nyomtatás indítható ?", "N"}};
  testing::runMenuRow("SzAruRogz()");
  EXPECT_EQ(prices, std::vector<std::string>{" 1. ár      1000.00"});
  EXPECT_EQ(gross, std::vector<double>{3810});
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Fizetendő :        3,810 Ft"), shown.end());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Számlakészítés indítható ?", "Nyomtatás indítható ?"}));
  const auto heads = testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,VRENDSZAM,FIZETMOD,SZOSSZEG,SZKPVEVO,KTELEPKOD");
  ASSERT_EQ(heads.size(), 1u);
  const std::string number = heads[0].substr(0, heads[0].find('|'));
  EXPECT_FALSE(number.empty());
  // The payment mode field holds two characters: "KP ".
  EXPECT_EQ(heads[0], number + "|KP vásárlás|KP|3810.0|Vevő Béla|1");
  EXPECT_EQ(testing::readBack(dir_, "SZLATET", "SZAMLSZM,TETSZ,CIKKSZAM,ELMENNY,ELEGYSAR,CFAJTA,ELSZAMAR,SZTAFA"),
            std::vector<std::string>{number + "|1|123|3.0|1000.0|1|600.0|27"});
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RNYITOKM,RCSOKKM"), std::vector<std::string>{"1|123|10.0|3.0"});
  // Nothing of the sale is left in the work directory.
  EXPECT_TRUE(fs::is_empty(dir_ / "WORK"));
}

}  // namespace
}  // namespace vab
