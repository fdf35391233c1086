// Aids of the partner screens: address captions, the payer and postal-code checks, the switches
// kept for the run, contract documents, and one partner's orders and offers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QDialog>

#include "master/partners/form_aids.h"
#include "master/partners/partner_fixture.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class FormAids : public PartnerTest {
 protected:
  void SetUp() override {
    PartnerTest::SetUp();
    partners::form_aids_detail::resetForTests();
  }
  void TearDown() override {
    partners::form_aids_detail::resetForTests();
    rt::publics::set("R_Nyelv", Value(1));
    PartnerTest::TearDown();
  }
  void extraTables() override {
    makeCatalogueTable("RENDFEJ");
    makeCatalogueTable("RENDFEJA");
  }
};

TEST_F(FormAids, AddressCaptionsByLanguageMarkedUnderTheSwitch) {
  const struct {
    int lang, n;
    const char* caption;
  } cases[] = {{1, 1, "Cím (Helység)"}, {1, 3, "Cím (Utca,Hsz.)"}, {1, 5, "Cím (Pf.szám)"}, {2, 2, "Adr.(PLZ)"}, {3, 4, "Addr.(Pf.zip)"}};
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", Value(c.lang));
    EXPECT_EQ(partners::CIMFEJ(c.n), c.caption);
  }
  rt::publics::set("R_Nyelv", Value(1));
  rt::registerFunction("BUSUT", [](rt::Args) { return Value(true); });
  EXPECT_EQ(partners::CIMFEJ(1), "Cím (Helység) *");
  EXPECT_EQ(partners::CIMFEJ(3), "Cím (Utca,Hsz.) *");
  EXPECT_EQ(partners::CIMFEJ(4), "Cím (Pf.Ir.sz.)");
}

TEST_F(FormAids, HungarianPostalCodesAreFourDigitsFrom1000) {
  const struct {
    const char* country;
    const char* code;
    bool ok;
  } cases[] = {{"H  ", "1000", true}, {"HU ", "9999", true}, {"H  ", " 1111 ", true}, {"H  ", "", true},
               {"H  ", "999", false}, {"HU ", "0123", false}, {"H  ", "12345", false}, {"HU ", "12a4", false},
               {"H  ", "1e03", false}, {"D  ", "12a4", true}, {"D  ", "123456", true}};
  for (const auto& c : cases) {
    boxes.clear();
    Value& get = values(40);
    get.asArray()->at(4) = Value(c.country);
    get.asArray()->at(32) = Value(c.code);
    EXPECT_EQ(partners::IRSZELLN(Value(32)), c.ok) << c.country << "'" << c.code << "'";
    EXPECT_EQ(boxes, c.ok ? std::vector<std::string>{} : std::vector<std::string>{"Hibás irányítószám, csak 4 jegyű szám lehet !"});
  }
}

TEST_F(FormAids, LongerAddressLinesAreDecidedOncePerRun) {
  const struct {
    const char* content;
    double length;  // 0: the argument keeps its value
  } cases[] = {{"18", 18}, {"30", 0}, {"", 0}, {"25\r\n", 25}};
  for (const auto& c : cases) {
    partners::form_aids_detail::resetForTests();
    marker("PCIMHNOV.TXT", c.content);
    Value length(7);
    EXPECT_TRUE(partners::CIMHNOVEL(&length)) << c.content;
    EXPECT_EQ(length.numberOr(0), c.length > 0 ? c.length : 7) << c.content;
  }
  // Taken away during the run, the marker still counts until the next start.
  fs::remove(data_ / "PCIMHNOV.TXT");
  EXPECT_TRUE(partners::CIMHNOVEL());
  partners::form_aids_detail::resetForTests();
  EXPECT_FALSE(partners::CIMHNOVEL());
  partners::form_aids_detail::resetForTests();
  rt::registerFunction("FELHNEV", [](rt::Args) { return Value("VUDA Zrt."); });
  Value length(7);
  EXPECT_TRUE(partners::CIMHNOVEL(&length));
  EXPECT_EQ(length.numberOr(0), 7);
}

TEST_F(FormAids, ContractTemplatesAreLookedForOnce) {
  EXPECT_FALSE(partners::VANSZERZ());
  std::ofstream(data_ / "WSzerz_alap.doc") << "x";
  EXPECT_FALSE(partners::VANSZERZ()) << "kept for the run";
  partners::form_aids_detail::resetForTests();
  EXPECT_TRUE(partners::VANSZERZ());
}

TEST_F(FormAids, PayerCheckPicksByNameAndLeavesTheEditedRecord) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Egy")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Kettő")}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  ASSERT_TRUE(wa->seek(Value(2), false));
  std::vector<Value> asked;
  bool answer = true;
  rt::registerFunction("KODELLEDIT", [&](rt::Args a) {
    asked.assign(a.span().begin(), a.span().end());
    table::workAreas().currentArea()->goTop();  // the picker moves through the table
    return Value(answer);
  });
  for (bool a : {true, false}) {
    answer = a;
    EXPECT_EQ(partners::V_PARTNK(), a);
    EXPECT_EQ(wa->fieldGet(1).numberOr(0), 2);
  }
  ASSERT_GE(asked.size(), 7u);
  EXPECT_FALSE(asked[1].logicalOr(true));  // select and back only
  EXPECT_TRUE(asked[2].logicalOr(false));  // empty accepted
  EXPECT_EQ(asked[4].numberOr(0), 2);
  EXPECT_EQ(asked[6].numberOr(0), 2);
  EXPECT_EQ(asked[5].asArray()->size(), 7u);
  rt::registerFunction("ZAFATLINE", [](rt::Args) { return Value(true); });
  const Value cols = partners::partnerPickColumns();
  ASSERT_EQ(cols.asArray()->size(), 5u);
  EXPECT_EQ(cols.asArray()->at(2).asArray()->at(1).stringOr(""), "Név és cím");
  EXPECT_EQ(cols.asArray()->at(3).numberOr(0), 8);
}

TEST_F(FormAids, ADocumentEntryThatHoldsANameIsLeftWithoutADialog) {
  Value& get = values(8);
  get.asArray()->at(7) = Value("Szerz/a.doc");
  EXPECT_TRUE(partners::DOCBEVALASZT(Value(7)));
}

TEST_F(FormAids, AnEmptyDocumentEntryIsLeftOnlyWhenConfirmed) {
  gui::test::app();
  for (const auto& [answer, leaves] : std::vector<std::pair<const char*, bool>>{{"N", false}, {"I", true}}) {
    boxes.clear();
    answers = {answer};
    bool left = !leaves;
    auto t = gui::test::startThread([&left] {
      rt::PrivateScope scope;
      scope.declare("aGet", Value::array(std::vector<Value>(8)));
      left = partners::DOCBEVALASZT(Value(7));
    });
    ASSERT_TRUE(gui::test::pumpUntil([] { return gui::activeStandardDialog() != nullptr; }));
    static_cast<QDialog*>(gui::activeStandardDialog())->reject();
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    EXPECT_EQ(left, leaves) << answer;
    EXPECT_EQ(boxes, std::vector<std::string>{"Nem választott be állománynevet !|Mégis kilép ?"});
  }
}

TEST_F(FormAids, OnlyAnExistingDocumentIsHandedToTheDesktop) {
  const fs::path log = dir_ / "opened.txt";
  const fs::path script = dir_ / "opener.sh";
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> " << log.string() << "\n";
  fs::permissions(script, fs::perms::owner_all);
  ::setenv("VAB_FILE_OPENER", script.c_str(), 1);
  std::ofstream(data_ / "a.ods") << "x";
  std::ofstream(data_ / "b.exe") << "x";
  partners::DOKUDISP(Value("a.ods   "));
  partners::DOKUDISP(Value("b.exe"));
  partners::DOKUDISP(Value("c.pdf"));
  partners::DOKUDISP(Value(""));
  ::unsetenv("VAB_FILE_OPENER");
  std::ifstream in(log);
  std::string first, more;
  std::getline(in, first);
  EXPECT_EQ(fs::path(first).filename(), "a.ods");
  EXPECT_FALSE(std::getline(in, more)) << more;
  EXPECT_EQ(boxes.size(), 2u) << "the program file and the missing one are said";
}

class PartnerOrders : public FormAids {
 protected:
  void SetUp() override {
    FormAids::SetUp();
    seed("partner", {{{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.  ")}}, {{"PSZAM", Value(6)}, {"PNEV", Value("Másik")}}});
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      const Value t = a[3];
      lists.push_back(t.asArray()->at(1).stringOr(""));
      columns = a[4];
      table::WorkArea* wa = table::workAreas().currentArea();
      rows = 0;
      for (; !(*a[10].asBlock())().logicalOr(true) && !(*a[11].asBlock())().logicalOr(true); wa->skip(1)) ++rows;
      return Value();
    });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      boxChoices.push_back(a[3].numberOr(0));
      const double r = choices.empty() ? 0 : choices.front();
      if (!choices.empty()) choices.pop_front();
      return Value::number(r);
    });
    rt::registerFunction("MMG", [this](rt::Args a) {
      said.push_back(a[1].numberOr(0));
      return Value();
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
  }
  std::vector<std::string> lists;
  std::vector<double> boxChoices, said;
  std::deque<double> choices;
  Value columns;
  int rows = 0;
};

TEST_F(PartnerOrders, OrdersOnlyOpenAtOnceAndBothAskUntilLeft) {
  partners::RENDAJLIST(Value(5));
  EXPECT_EQ(said, std::vector<double>{2});
  EXPECT_TRUE(lists.empty());

  seed("rendfej", {{{"RRENDSZAM", Value(1)}, {"RVEVOKOD", Value(5)}}, {{"RRENDSZAM", Value(2)}, {"RVEVOKOD", Value(6)}},
                   {{"RRENDSZAM", Value(3)}, {"RVEVOKOD", Value(5)}}});
  partners::RENDAJLIST(Value(5));
  EXPECT_TRUE(boxChoices.empty());
  ASSERT_EQ(lists, std::vector<std::string>{"Vevő Kft. megrendelései"});
  EXPECT_EQ(rows, 2);
  const rt::Array& cols = *columns.asArray();
  EXPECT_EQ(cols.at(1).numberOr(0), 2);
  EXPECT_EQ(cols.at(3).asArray()->at(2).numberOr(0), 6);
  EXPECT_EQ(cols.at(12).numberOr(0), 13) << "the remarks column";
  EXPECT_EQ(TableDesc(rt::publics::get("rendfej")).title(), "Rendelésfej") << "the title is put back";

  seed("rendfeja", {{{"RRENDSZAM", Value(9)}, {"RVEVOKOD", Value(5)}}});
  lists.clear();
  choices = {2, 1, 0};
  partners::RENDAJLIST(Value(5));
  EXPECT_EQ(lists, (std::vector<std::string>{"Vevő Kft. ajánlatai", "Vevő Kft. megrendelései"}));
  EXPECT_EQ(boxChoices, (std::vector<double>{1, 1, 1}));
}

}  // namespace
}  // namespace vab::testing
