// A list's whole road: the query selects invoice lines by their header's date into a work table
// sorted by article, the list printer writes it as a PDF with subtotals per article, and the
// work table goes away with the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"  // before the query fixture, which uses it
#include "print/lists/query_fixture.h"
#include "print/lists/query_select.h"
#include "print/print_area_support.h"

namespace vab::test {
namespace {

namespace fs = std::filesystem;

// A column that shows field `name` of the selected area.
Value fieldColumn(const char* head, std::string name, const char* type) {
  return arr({Value(head), Value(rt::CodeBlock::fromFunction([name](rt::Args) {
                return table::workAreas().currentArea()->fieldGet(name);
              })),
              Value(type)});
}

class ListPipelineTest : public InvoiceQueryTest {
 protected:
  void SetUp() override {
    InvoiceQueryTest::SetUp();
    gui::test::app();
    work_ = (dir_ / "wrk").string() + "/";
    fs::create_directories(work_);
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    rt::publics::set("SMSor_Lap", Value(60));
    rt::publics::set("SMDbOssz", Value(true));
    rt::publics::set("SMnSorem", Value(1));
    makeSampleInvoices(3);
  }
  std::vector<std::string> workFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(work_)) out.push_back(e.path().filename().string());
    return out;
  }
  std::string work_;
};

TEST_F(ListPipelineTest, SelectedLinesPrintWithArticleSubtotalsAndLeaveNoWorkFiles) {
  StandIn temp("C_TEMPDIR", [this](rt::Args) { return Value(work_); });  // the work folder RDRIVE gives
  StandIn indmakr("INDMAKRGEN", [](rt::Args a) {
    const std::string key = a[1].stringOr(""), name = a[2].stringOr(""), type = a[3].stringOr("");
    const std::string sep = key.empty() ? "" : "+";
    if (type == "C") return Value(key + sep + "HUpper(" + name + ")");
    if (type == "N") return Value(key + sep + "Str(" + name + ")");
    if (type == "D") return Value(key + sep + "DtoC(" + name + ")");
    return Value();
  });
  // Lines of the invoices dated in February and March, sorted by article.
  const Value crit = arr({row({}), row(date(2024, 2, 1), date(2024, 3, 31)), row({}), row({})});
  std::string name = "330000";
  QueryOptions silent;
  silent.silent = Value(true);
  const Value area = TEMPLSTGEN(arr({Value("1")}), crit, name, itemFields(), silent);
  ASSERT_TRUE(area.isNumeric());
  ASSERT_FALSE(workFiles().empty());

  const std::string pdf = (dir_ / "tetelek.pdf").string();
  {
    rt::PrivateScope scope;
    scope.declare("aPrFilePar", arr({Value(pdf), Value(true), Value(2)}));
    scope.declare("lPdfNNemKPT", Value(true));
    const Value menny = fieldColumn("Mennyiség", "MENNY", "N");
    std::vector<Value> argv = {arr({arr({Value("SZLATET"), Value("Számla tételek")})}), area, Value("Próba Kft."),
                               arr({fieldColumn("Számla", "SZAMLSZAM", "C"), fieldColumn("Cikk", "CIKK", "C"), menny}),
                               arr({menny})};
    argv.resize(17);
    rt::callFunction("LISTAZ", rt::Args(std::span<Value>(argv)));
  }
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = print::test::pdfText(pdf).toStdString();
  EXPECT_NE(text.find("Próba Kft."), std::string::npos);
  EXPECT_NE(text.find("Számla tételek"), std::string::npos);
  EXPECT_NE(text.find("1.lap"), std::string::npos);
  EXPECT_NE(text.find("Mennyiség"), std::string::npos);
  EXPECT_NE(text.find("Db:9"), std::string::npos) << text;
  EXPECT_EQ(text.find("S004"), std::string::npos) << "a deleted invoice's lines are not selected";
  // Subtotals per article (three lines of 1, 2 and 3 pieces) and the total, in this order.
  size_t at = 0;
  for (const char* sum : {"3.00", "6.00", "9.00", "18.00"}) {
    const size_t found = text.find(sum, at);
    ASSERT_NE(found, std::string::npos) << sum << "\n" << text;
    at = found + 1;
  }
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));

  rt::callFunction("WORKDEL", {Value(name), area});
  EXPECT_TRUE(workFiles().empty()) << (workFiles().empty() ? "" : workFiles()[0] + " " + name);
}

}  // namespace
}  // namespace vab::test
