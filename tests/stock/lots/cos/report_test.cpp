// The report of goods sold at purchase cost: the lines counted per article (returns, price 0,
// negative prices, lines without a settlement price and their "!"), the articles only bought,
// the grouping key, the margin columns against hand sums, the keys of the browse, delivery notes,
// the selection form, its filters and title, and the work files gone after the run.
#include <gtest/gtest.h>

#include "stock/lots/cos/report_fixture.h"
#include "stock/lots/cost_of_sales/report_views.h"

namespace vab::testing {
namespace {

const char* const kNbsp = "\xC2\xA0";

class CostReport : public CostReportTest {
 protected:
  void SetUp() override {
    CostReportTest::SetUp();
    seed("agtor", {article("A-100", "Alma", "G1"), article("B-200", "Barack", "G1"), article("C-300", "Citrom", "G2"),
                   article("D-400", "Dinnye", "G2"), article("S-1", "Szerviz", "G1", "1")});
    seed("szlafej", {header("H1", ymd(2024, 3, 1)), header("H2", ymd(2024, 4, 1)), header("H3", ymd(2023, 12, 31)),
                     header("H4", ymd(2024, 5, 5))});
    seed("szlatet", {line("H1", 1, "A-100", 2, 150, 100), line("H1", 2, "A-100", 1, 0, 100),
                     line("H2", 1, "A-100", -1, 150, 100),  // a return
                     line("H2", 2, "A-100", 1, -50, 100),   // a negative price
                     line("H3", 1, "A-100", 5, 150, 100),   // before the period
                     line("H9", 1, "A-100", 7, 150, 100),   // no header
                     line("H4", 1, "A-100", 3, 150, 100, 1, "2"),
                     line("H1", 3, "B-200", 1, 90, 60), line("H2", 3, "B-200", 2, 80, 0),  // no settlement price
                     line("H1", 4, "S-1", 1, 1000, 0)});
    purchases = {{"A-100", {10, 1000}}, {"C-300", {5, 500}}};
    form({{"dDattol", Value(ymd(2024, 1, 1))}, {"dDatig", Value(ymd(2024, 6, 30))}});
  }
};

TEST_F(CostReport, ExactPricesTotalsPerArticle) {
  const auto before = reportFiles();
  inBrowse = [&] {
    // The error list holds the line valued at the article's last settlement price.
    bool found = false;
    for (const auto& f : reportFiles()) {
      if (rt::upper(std::filesystem::path(f).filename().string()).rfind("ELARHIBA", 0) != 0) continue;
      std::ifstream in(f, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      found = text.find("B-200") != std::string::npos && text.find("      60.00      120.00") != std::string::npos;
    }
    EXPECT_TRUE(found) << "the estimated line is listed";
  };
  run();
  ASSERT_EQ(browses, 1);
  ASSERT_EQ(shown.size(), 4u) << "D-400 was neither sold nor bought";
  // Grouping order: G1, G2, then the non-stock article after character 255.
  EXPECT_EQ(shown[0].article, "A-100");
  EXPECT_EQ(shown[1].article, "B-200");
  EXPECT_EQ(shown[2].article, "C-300");
  EXPECT_EQ(shown[3].article, "S-1");
  const struct {
    const char* article;
    double bought, boughtValue, sold, cost, sales;
    const char* flag;
    std::string key;
  } want[] = {
      // 2 + 1 (price 0) - 1 (return); cost 200 + 100 - 100; value 300 + 0 - 150 - 50 (negative price)
      {"A-100", 10, 1000, 2, 200, 100, "", "G1"},
      // the line without a settlement price counts in quantity and value, not in cost
      {"B-200", 0, 0, 3, 60, 250, "!", "G1"},
      {"C-300", 5, 500, 0, 0, 0, "", "G2"},
      {"S-1", 0, 0, 1, 0, 1000, "", std::string(kNbsp) + "G1"},
  };
  for (const auto& w : want) {
    const CostTotalsRow* r = row(w.article);
    ASSERT_NE(r, nullptr) << w.article;
    EXPECT_DOUBLE_EQ(r->bought, w.bought) << w.article;
    EXPECT_DOUBLE_EQ(r->boughtValue, w.boughtValue) << w.article;
    EXPECT_DOUBLE_EQ(r->sold, w.sold) << w.article;
    EXPECT_DOUBLE_EQ(r->cost, w.cost) << w.article;
    EXPECT_DOUBLE_EQ(r->sales, w.sales) << w.article;
    EXPECT_EQ(r->flag, w.flag) << w.article;
    EXPECT_EQ(r->key, w.key) << w.article;
  }
  EXPECT_EQ(row("A-100")->name, "Alma");
  EXPECT_EQ(row("C-300")->name, "Citrom");
  // Purchases were asked for the period and the site test.
  ASSERT_EQ(purchaseArgs.size(), 4u);
  EXPECT_EQ(purchaseArgs[0].asDate(), ymd(2024, 1, 1));
  EXPECT_EQ(purchaseArgs[1].asDate(), ymd(2024, 6, 30));
  EXPECT_EQ(std::count(purchaseAsks.begin(), purchaseAsks.end(), "D-400"), 1) << "asked once, bought nothing";

  // Margins by hand: unit price W7/W5, cumulative W7-W6, per unit (W7-W6)/W5, per cent W7/W6*100-100.
  const struct {
    const char* article;
    double unit, cumulative, perUnit, percent;
  } margins[] = {{"A-100", 50, -100, -50, -50},
                 {"B-200", 83.33, 190, 63.33, 316.67},
                 {"C-300", 0, 0, 0, 0},
                 {"S-1", 1000, 1000, 0, 0}};
  for (const auto& m : margins) {
    const CostTotalsRow* r = row(m.article);
    EXPECT_DOUBLE_EQ(r->computed.at("Eladási;egys.ár"), m.unit) << m.article;
    EXPECT_DOUBLE_EQ(r->computed.at("Halmozott;árrés"), m.cumulative) << m.article;
    EXPECT_DOUBLE_EQ(r->computed.at("Árrés;Ft"), m.perUnit) << m.article;
    EXPECT_DOUBLE_EQ(r->computed.at("Árrés;%"), m.percent) << m.article;
  }

  // The error list was offered before the browse.
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Elszámoló ár nélküli tételek találhatók !|A listát ki akarja nyomtatni ?"), 1);
  // The browse: window, title, 15 columns, no editable one, totals of 4, 5, 6, 7 and the margin.
  ASSERT_EQ(columns.asArray()->size(), 15u);
  EXPECT_EQ(edit.asArray()->size(), 15u);
  for (const Value& e : edit.asArray()->items) EXPECT_FALSE(e.logicalOr(true));
  const auto& s = sums.asArray()->items;
  ASSERT_EQ(s.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[static_cast<size_t>(i)].asInt(), i + 4);
  EXPECT_EQ(s[4].asArray()->at(1).stringOr(""), "Halmozott;árrés");
  EXPECT_EQ(title, std::string("Eladott áruk beszerzési értéken") + kNbsp + "(2024.01.01 - 2024.06.30)");
  EXPECT_EQ(browseWindow.asArray()->at(1).asInt(), 2);
  EXPECT_EQ(browseWindow.asArray()->at(4).asInt(), 78);

  // The work tables and the error list existed for the browse and are gone after it.
  std::set<std::string> made;
  for (const auto& f : filesDuringBrowse)
    if (!before.count(f)) made.insert(std::filesystem::path(f).filename().string().substr(0, 2));
  EXPECT_TRUE(made.count("WD") && made.count("WS") && made.count("W1")) << "the tables and the article index were made";
  EXPECT_EQ(reportFiles(), before) << "no work file left";
}

TEST_F(CostReport, KeysOpenTheArticlesViewsAndItsSalesLines) {
  inBrowse = [&] {
    press(-8, "A-100");
    press(-4, "B-200");
    press(-5, "B-200");
    press(-6, "C-300");
    press(-3, "A-100");
  };
  run();
  EXPECT_EQ(help, "Kilép:Esc,F5:Készlet adminisztráció,F6:Cikk áttekintés,F7:Forgalom lista,F4:Áru karton,F9:Számla lista");
  // F9: the counted lines of the article, valued as the collection wrote them.
  ASSERT_EQ(listArgs.size(), 4u);
  EXPECT_EQ(std::string(rt::rtrim(listArgs[0].stringOr(""))), "A-100");
  EXPECT_EQ(TableDesc(listArgs[2]).file().substr(0, 2), "WS");
  EXPECT_FALSE(listArgs[3].logicalOr(true));
  ASSERT_EQ(listed.size(), 4u);
  const struct {
    const char* doc;
    double item, qty, unit, value, settle, cost;
  } want[] = {{"H1", 1, 2, 150, 300, 100, 200},
              {"H1", 2, 1, 0, 0, 100, 100},
              {"H2", 1, -1, 150, -150, 100, -100},
              {"H2", 2, 0, -50, -50, 0, 0}};  // a negative price: no quantity, no settlement price
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(listed[i].document, want[i].doc) << i;
    EXPECT_DOUBLE_EQ(listed[i].item, want[i].item) << i;
    EXPECT_DOUBLE_EQ(listed[i].qty, want[i].qty) << i;
    EXPECT_DOUBLE_EQ(listed[i].unit, want[i].unit) << i;
    EXPECT_DOUBLE_EQ(listed[i].value, want[i].value) << i;
    EXPECT_DOUBLE_EQ(listed[i].settle, want[i].settle) << i;
    EXPECT_DOUBLE_EQ(listed[i].cost, want[i].cost) << i;
  }
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[0].first, "KONSZKESZL");
  EXPECT_EQ(std::string(rt::rtrim(opened[0].second[0].stringOr(""))), "B-200");
  EXPECT_EQ(opened[1].first, "AGTOR_KARB");
  EXPECT_EQ(opened[1].second[1].asInt(), 4);
  EXPECT_EQ(opened[2].first, "KONSZLIST");
  EXPECT_EQ(std::string(rt::rtrim(opened[2].second[0].stringOr(""))), "C-300");
  // One site: the turnover card of that site for the period.
  EXPECT_EQ(opened[3].first, "ARUFORG");
  EXPECT_EQ(opened[3].second[0].asInt(), 1);
  EXPECT_EQ(std::string(rt::rtrim(opened[3].second[1].stringOr(""))), "A-100");
  EXPECT_EQ(opened[3].second[2].asDate(), ymd(2024, 1, 1));
  EXPECT_EQ(opened[3].second[3].asDate(), ymd(2024, 6, 30));
}

TEST_F(CostReport, MissingKeyTargetIsNamed) {
  rt::unregisterFunction("KONSZKESZL");
  inBrowse = [&] { press(-4, "A-100"); };
  run();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("nem érhető el"), std::string::npos) << boxes.back();
}

TEST_F(CostReport, WithoutExactPricesThePlainVariant) {
  rt::publics::set("lEgzaktAr", Value(false));
  run();
  ASSERT_EQ(columns.asArray()->size(), 14u);
  EXPECT_EQ(keys.count(-4) + keys.count(-6), 0u) << "F5 and F7 need the lots";
  EXPECT_EQ(help, "Kilép:Esc,F6:Cikk áttekintés,F4:Áru karton,F9:Számla lista");
  EXPECT_EQ(std::count(fieldNames.begin(), fieldNames.end(), "nSzallKod"), 0);
  // The line without a settlement price is valued at 0 and not flagged; no error list.
  EXPECT_DOUBLE_EQ(row("B-200")->cost, 60);
  EXPECT_DOUBLE_EQ(row("B-200")->sales, 250);
  EXPECT_EQ(row("B-200")->flag, "");
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Elszámoló ár nélküli tételek találhatók !|A listát ki akarja nyomtatni ?"), 0);
  // No cost: no cumulative margin in this variant.
  EXPECT_DOUBLE_EQ(row("S-1")->sales, 1000);
  EXPECT_DOUBLE_EQ(row("S-1")->computed.at("Halmozott;árrés"), 0);
  EXPECT_DOUBLE_EQ(row("A-100")->computed.at("Halmozott;árrés"), -100);
}

TEST_F(CostReport, SupplierFilterCountsOnlyItsLines) {
  suppliers = {{"H1/1", 55}, {"H1/3", 56}};
  formValues["nSzallKod"] = Value(55);
  run();
  EXPECT_EQ(std::count(fieldNames.begin(), fieldNames.end(), "nSzallKod"), 1);
  EXPECT_EQ(pictures["nSzallKod"].stringOr(""), "9999");
  ASSERT_NE(row("A-100"), nullptr);
  EXPECT_DOUBLE_EQ(row("A-100")->sold, 2);
  EXPECT_DOUBLE_EQ(row("A-100")->sales, 300);
  EXPECT_EQ(row("B-200"), nullptr) << "its line came from another supplier";
  EXPECT_NE(row("C-300"), nullptr) << "bought in the period";
}

TEST_F(CostReport, OneArticleLimitsBothPassesAndTheTitle) {
  formValues["nCikk"] = Value(rt::padr("B-200", 14));
  run();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].article, "B-200");
  EXPECT_EQ(title, std::string("Eladott áruk beszerzési értéken") + kNbsp + "(2024.01.01 - 2024.06.30)" + kNbsp + "Áru: Barack");
  EXPECT_EQ(std::count(purchaseAsks.begin(), purchaseAsks.end(), "C-300"), 0) << "the second pass keeps to the article";
}

TEST_F(CostReport, EscOnTheFormLeavesWithoutTables) {
  const auto before = reportFiles();
  form({{"dDattol", Value(ymd(2024, 1, 1))}}, {65570, 27});
  run();
  EXPECT_EQ(reads, 2) << "any other key reads the form again";
  EXPECT_EQ(browses, 0);
  EXPECT_TRUE(purchaseAsks.empty());
  EXPECT_EQ(reportFiles(), before);
  EXPECT_TRUE(rt::isEntryPoint("ELABELST"));
}

TEST_F(CostReport, OneSiteWindowAndFields) {
  run();
  // One site: no site row, the window one row shorter (16 + supplier + article - site).
  EXPECT_EQ(window.asArray()->at(3).asInt(), 17);
  EXPECT_EQ(std::count(fieldNames.begin(), fieldNames.end(), "nTelep"), 0);
  EXPECT_EQ(fieldNames, (std::vector<std::string>{"dDattol", "dDatig", "cTol", "cIg", "nCikk", "nSzallKod"}));
}

TEST_F(CostReport, SeveralSitesChosenSiteTitleAndCard) {
  seed("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Második telep")}}});
  seed("szlafej", {header("H5", ymd(2024, 2, 2), 7, 2)});
  seed("szlatet", {line("H5", 1, "D-400", 1, 10, 5, 2)});
  formValues["nTelep"] = Value(2);
  inBrowse = [&] { press(-3, "D-400"); };
  run();
  EXPECT_EQ(window.asArray()->at(3).asInt(), 18);
  EXPECT_EQ(std::count(fieldNames.begin(), fieldNames.end(), "nTelep"), 1);
  EXPECT_EQ(title, std::string("Eladott áruk beszerzési értéken") + kNbsp + "(2024.01.01 - 2024.06.30)" + kNbsp + "Telephely: Második telep");
  ASSERT_NE(row("D-400"), nullptr);
  EXPECT_DOUBLE_EQ(row("D-400")->sold, 1);
  ASSERT_NE(row("A-100"), nullptr) << "bought in the period";
  EXPECT_DOUBLE_EQ(row("A-100")->sold, 0) << "its lines are of site 1";
  EXPECT_EQ(row("B-200"), nullptr);
  ASSERT_EQ(purchaseArgs.size(), 4u);
  EXPECT_EQ(purchaseArgs[2].asInt(), 2);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].second[0].asInt(), 2);
}

TEST_F(CostReport, SeveralSitesNoneChosenNoCard) {
  seed("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Második telep")}}});
  run();
  EXPECT_EQ(keys.count(-3), 0u);
  EXPECT_EQ(help.find("F4"), std::string::npos);
}

TEST_F(CostReport, PartnerAndFilledSiteFilters) {
  std::ofstream((data_ / "CEGELABE.TXT").string()) << "";
  std::ofstream((data_ / "ELABEPAR.TXT").string()) << "";
  seed("szlafej", {header("H6", ymd(2024, 6, 30), 8), header("H7", ymd(2024, 1, 1), 7, 0)});
  seed("szlatet", {line("H6", 1, "D-400", 1, 10, 5), line("H7", 1, "D-400", 2, 10, 5)});
  answers = {"C", "I"};  // by group code; only documents with a site code
  formValues["nPartKod"] = Value(7);
  run();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Csak a kitöltött raktárkódú forgalmat ?");
  EXPECT_EQ(std::count(fieldNames.begin(), fieldNames.end(), "nPartKod"), 1);
  EXPECT_EQ(row("D-400"), nullptr) << "H6 is another customer's, H7 has no site";
  EXPECT_NE(row("A-100"), nullptr);

  // The same without the site question answered "I": H7 (dated on the first day) counts.
  shown.clear();
  answers = {"C", "N"};
  formKeys = {3};
  run();
  ASSERT_EQ(browses, 2);
  ASSERT_NE(row("D-400"), nullptr);
  EXPECT_DOUBLE_EQ(row("D-400")->sold, 2);
}

TEST_F(CostReport, PlantedFilesOfTheSameSecondAreLeftAlone) {
  // Another run started at 14:25:30 (the fixture's clock) holds these names.
  std::vector<std::string> dirs{rt::workDir()};
  const std::string tmp = rt::callFunction("C_TEMPDIR").stringOr("");
  std::error_code ec;
  if (!tmp.empty() && !std::filesystem::equivalent(tmp, dirs[0], ec)) dirs.push_back(tmp);
  std::vector<std::string> planted;
  for (const auto& d : dirs)
    for (const char* f : {"WD142530.DBF", "WS142530.DBF", "W1142530.NTX", "WD142530.NTX"}) {
      planted.push_back((std::filesystem::path(d) / f).string());
      std::ofstream(planted.back()) << "other run";
    }
  run();
  ASSERT_EQ(browses, 1);
  EXPECT_NE(row("A-100"), nullptr);
  for (const auto& f : planted) {
    std::ifstream in(f);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "other run") << f;
    std::filesystem::remove(f);
  }
}

TEST_F(CostReport, TwoRunsInTheSameSecondKeepTheirOwnTables) {
  const auto before = reportFiles();
  std::set<std::string> outer, inner;
  size_t innerRows = 0;
  bool nested = false;
  inBrowse = [&] {
    if (nested) {
      inner = filesDuringBrowse;
      innerRows = shown.size();
      return;
    }
    outer = filesDuringBrowse;
    nested = true;
    formKeys = {3};
    formValues["nCikk"] = Value(rt::padr("C-300", 14));
    run();  // a second window of the report while the first is open
  };
  run();
  EXPECT_EQ(innerRows, 1u);
  auto count = [&](const std::set<std::string>& files, const char* prefix) {
    return std::count_if(files.begin(), files.end(), [&](const std::string& f) {
      const std::string name = rt::upper(std::filesystem::path(f).filename().string());
      return !before.count(f) && name.rfind(prefix, 0) == 0 && name.ends_with(".DBF");
    });
  };
  EXPECT_EQ(count(outer, "WD"), 1);
  EXPECT_EQ(count(inner, "WD"), 2) << "each run its own totals";
  EXPECT_EQ(count(inner, "WS"), 2);
  EXPECT_EQ(reportFiles(), before);
}

TEST_F(CostReport, AWorkDirectoryWithoutRoomIsSaid) {
  const std::string missing = (dir_ / "no-such-folder").string() + "/";
  rt::registerFunction("C_TEMPDIR", [missing](rt::Args) { return Value(missing); });
  const Value pathBefore = GETPATH();
  run();
  EXPECT_EQ(browses, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "A munkaállomány nem hozható létre !");
  auto paths = [](const Value& list) {
    std::vector<std::string> out;
    if (list.isArray())
      for (const Value& v : list.asArray()->items) out.push_back(v.stringOr(""));
    return out;
  };
  EXPECT_EQ(paths(GETPATH()), paths(pathBefore)) << "the path list is put back";
  EXPECT_TRUE(rt::currentTask().settings.deleted);
}

TEST_F(CostReport, InstallationWithGrossValuesAndPaymentModes) {
  rt::registerFunction("LFEMIR", [](rt::Args) { return Value(true); });
  seed("szlafej", {header("H8", ymd(2024, 6, 1), 7, 1, 0, "B")});
  seed("szlatet", {line("H8", 1, "A-100", 9, 150, 100)});
  prescribed = {{"H1/1", 381}, {"H2/1", -190.5}};
  formValues["cFizmod"] = Value("K ");
  run();
  EXPECT_EQ(std::count(fieldNames.begin(), fieldNames.end(), "cFizmod"), 1);
  EXPECT_EQ(pictures["cFizmod"].stringOr(""), "@!");
  EXPECT_EQ(window.asArray()->at(3).asInt(), 18);
  ASSERT_EQ(columns.asArray()->size(), 17u);
  EXPECT_EQ(sums.asArray()->size(), 7u);
  ASSERT_NE(row("A-100"), nullptr);
  EXPECT_DOUBLE_EQ(row("A-100")->sold, 2) << "the other payment mode's invoice is left out";
  EXPECT_DOUBLE_EQ(row("A-100")->prescribed, 190.5);
}

TEST_F(CostReport, ColumnChooserDecidesTheBrowseColumns) {
  chooseColumns = [](const Value& offered) {
    return Value::array({offered.asArray()->at(1), offered.asArray()->at(2), offered.asArray()->at(10)});
  };
  run();
  ASSERT_TRUE(chooserColumns.isArray());
  EXPECT_EQ(chooserColumns.asArray()->size(), 15u) << "offered the whole set";
  ASSERT_EQ(columns.asArray()->size(), 3u);
  EXPECT_EQ(columns.asArray()->at(3).asInt(), 7);
  EXPECT_EQ(edit.asArray()->size(), 3u) << "one flag per shown column";
  ASSERT_EQ(sums.asArray()->size(), 1u);
  EXPECT_EQ(sums.asArray()->at(1).asInt(), 7);
}

class CostReportNotes : public CostReport {};

TEST_F(CostReportNotes, DeliveryNotesNotYetInvoiced) {
  seed("szallfej", {header("W1", ymd(2024, 2, 1)), header("W2", ymd(2024, 2, 1), 7, 1, 9)});
  seed("szalltet", {line("W1", 1, "A-100", 4, 150, 100), line("W2", 1, "A-100", 6, 150, 100)});
  inBrowse = [&] { press(-8, "A-100"); };
  run(true);
  EXPECT_EQ(captions.front(), "Szállítók feldolgozása");
  ASSERT_NE(row("A-100"), nullptr);
  EXPECT_DOUBLE_EQ(row("A-100")->sold, 4) << "the invoiced note (status 9) is left out";
  EXPECT_DOUBLE_EQ(row("A-100")->cost, 400);
  EXPECT_DOUBLE_EQ(row("A-100")->sales, 600);
  EXPECT_EQ(row("B-200"), nullptr) << "invoices are not read";
  ASSERT_EQ(listArgs.size(), 4u);
  EXPECT_TRUE(listArgs[3].logicalOr(false));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].document, "W1");
}

class CostReportByAccount : public CostReport {
 protected:
  void SetUp() override {
    CostReport::SetUp();
    seed("arucsop", {{{"ACSOPKOD", Value("G1")}, {"ACSOPNEV", Value("Gyümölcs")}, {"ACSOPFOK", Value("311")}},
                     {{"ACSOPKOD", Value("G2")}, {"ACSOPNEV", Value("Déli")}, {"ACSOPFOK", Value("312")}}});
  }
};

TEST_F(CostReportByAccount, LedgerAccountsAndServices) {
  answers = {"F"};
  formValues["cTol"] = Value("G1");
  formValues["cIg"] = Value("G2");
  run();
  EXPECT_EQ(boxes.front(), "Csoportkód vagy főkönyvi szám szerint ?");
  ASSERT_NE(row("A-100"), nullptr);
  EXPECT_EQ(row("A-100")->key, "311");
  EXPECT_EQ(row("C-300")->key, "312") << "bought only: its own group's account";
  ASSERT_NE(row("S-1"), nullptr);
  EXPECT_EQ(row("S-1")->key, "Szolg.");
  EXPECT_DOUBLE_EQ(row("S-1")->computed.at("Halmozott;árrés"), 0) << "services carry no margin";
  EXPECT_EQ(title, std::string("Eladott áruk beszerzési értéken") + kNbsp + "(2024.01.01 - 2024.06.30)" + kNbsp +
                       "Árucsoport: G1 Gyümölcs - G2 Déli");
}

TEST_F(CostReportByAccount, GroupRangeOfOne) {
  answers = {"C"};
  formValues["cTol"] = Value("G2");
  run();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].article, "C-300");
  EXPECT_EQ(shown[0].key, "G2");
}

TEST(CostReportMargins, ComputedColumns) {
  using namespace stock::cos::views_detail;
  const struct {
    double w5, w6, w7;
    const char* w9;
    double unit, exactCum, plainCum, perUnit, percent;
  } cases[] = {
      {4, 300, 450, "G1", 112.5, 150, 150, 37.5, 50},
      {0, 0, 0, "G1", 0, 0, 0, 0, 0},           // purchases only
      {0, 0, 120, "G1", 0, 120, 0, 0, 0},        // sales value without quantity
      {2, 0, 500, "Szolg.", 250, 0, 0, 0, 0},    // a service
      {3, 90, 60, "G2", 20, -30, -30, -10, -33.333333333333343},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(unitPrice(c.w5, c.w7), c.unit) << c.w7;
    EXPECT_DOUBLE_EQ(cumulativeMargin(true, c.w6, c.w7, c.w9), c.exactCum) << c.w7;
    EXPECT_DOUBLE_EQ(cumulativeMargin(false, c.w6, c.w7, c.w9), c.plainCum) << c.w7;
    EXPECT_DOUBLE_EQ(marginPerUnit(c.w5, c.w6, c.w7), c.perUnit) << c.w7;
    EXPECT_NEAR(marginPercent(c.w6, c.w7), c.percent, 1e-9) << c.w7;
  }
}

}  // namespace
}  // namespace vab::testing
