// The header counts of one installation: a header's items summed per article into a new count
// file (never over an existing one), the header then closed, and the packaging units of a
// count's quantities.
#include "stock/stocktaking/post/count_post_fixture.h"
#include "db/dict/catalogue.h"
#include "platform/rt/numbers.h"
#include "stock/stocktaking/transfer.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class HeaderCountTest : public CountPostTest {
 protected:
  void extraTables() override {
    CountPostTest::extraTables();
    makeCatalogueTable("LFEJ", path("LFEJ.DBF"));
    makeCatalogueTable("LTET", path("LTET.DBF"));
  }
  void SetUp() override {
    CountPostTest::SetUp();
    seed("lfej", {header(7, 3, "1"), header(8, 0, "1"), header(9, 4, "9")});
    // Header 7: 100 twice and once excluded, 200 once; header 8 has an item of 100 as well.
    seed("ltet", {item(1, 7, 100, 2), item(2, 7, 200, 5), item(3, 8, 100, 9), item(4, 7, 100, 3), item(5, 7, 100, 4, "X")});
    // The picker: the header asked for when the filter still offers it.
    rt::registerFunction("KODEDIT", [this](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip(1))
        if (w->fieldGet(1).numberOr(0) == pick) return Value::array({w->fieldGet(1), w->fieldGet(2)});
      return Value();
    });
  }
  static FieldValues header(int n, int warehouse, const char* status) {
    return {{"LFSZAM", Value(n)}, {"LFRAKTAR", Value(warehouse)}, {"LFDATUM", Value(rt::Date::fromYmd(2019, 3, 15))},
            {"LFSTATUSZ", Value(status)}, {"LFIDO", Value("103000")}};
  }
  static FieldValues item(int id, int head, int article, double qty, const char* excluded = "") {
    return {{"LTAZON", Value(id)}, {"LTFEJ", Value(head)}, {"LTCIKK", Value(article)}, {"LTMENNY", Value::number(qty, 3)},
            {"LTKIZAR", Value(excluded)}};
  }
  static std::string status(int n) {
    const Value lfej = rt::publics::get("lfej");
    EXPECT_TRUE(DBSELECT(lfej, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    std::string s;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(1).numberOr(0) == n) s = std::string(rt::rtrim(w->fieldGet(6).stringOr("")));
    DB_IO(lfej, DBIO_CLOSE);
    return s;
  }
  double pick = 7;
};

TEST_F(HeaderCountTest, ItemsAreSummedPerArticleInTheOrderTheyFirstCome) {
  const auto totals = count::headerItemTotals(Value(7), "");
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].first.numberOr(0), 100);
  EXPECT_EQ(totals[0].second, 5);
  EXPECT_EQ(totals[1].first.numberOr(0), 200);
  EXPECT_EQ(totals[1].second, 5);
}

TEST_F(HeaderCountTest, TheTransferMakesANewCountAndClosesTheHeader) {
  answers = {"I"};
  rt::callFunction("VOZUJLELT");
  EXPECT_TRUE(shown("Raktár : 3, leltárfelvétel dátuma : " + rt::dtoc(rt::Date::fromYmd(2019, 3, 15)) + "|A leltár fedolgozása folytatható ?"));
  ASSERT_TRUE(fs::exists(data_ / "LEL90315.DBF"));
  EXPECT_EQ(text("LRK90315.TXT"), "3");
  EXPECT_TRUE(shown("LEL90315 leltár állomány feltöltése megtörtént !"));
  EXPECT_EQ(status(7), "9");
  table::workAreas().closeAll();
  const int area = table::workAreas().use({path("LEL90315.DBF"), "", true, true, {}});
  table::WorkArea* w = table::workAreas().area(area);
  std::vector<std::tuple<double, double, double>> rows;
  for (w->goTop(); !w->eof(); w->skip(1))
    rows.emplace_back(w->fieldGet(1).numberOr(0), rt::parseNumber(w->fieldGet(2).stringOr("")), w->fieldGet(3).numberOr(0));
  table::workAreas().close(area);
  EXPECT_EQ(rows, (std::vector<std::tuple<double, double, double>>{{1, 100, 5}, {2, 200, 5}}));
  // Closed, it is no longer offered: a second run does nothing.
  boxes.clear();
  rt::callFunction("VOZUJLELT");
  EXPECT_TRUE(boxes.empty());
}

// The browse of a header's items names each article: the item's article is a number, sought in
// the article table by its text (never by a prefix of a longer one).
TEST_F(HeaderCountTest, TheBrowseNamesEveryItemsArticle) {
  seed("agtor", {{{"ASZAM", Value("1000")}, {"ANEV", Value("Ezres")}}, {{"ASZAM", Value("100")}, {"ANEV", Value("Százas")}},
                 {{"ASZAM", Value("20")}, {"ANEV", Value("Húszas")}}});
  std::string title;
  std::vector<std::pair<double, std::string>> named;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    title = TableDesc(a[1]).title();
    const Value block = a[4].asArray()->at(2).asArray()->at(2);
    table::WorkArea* w = table::workAreas().currentArea();
    const uint32_t first = w->recNo();
    for (w->goTop(); !w->eof(); w->skip(1))
      named.emplace_back(w->fieldGet(4).numberOr(0), std::string(rt::rtrim(rt::evalBlock(block).stringOr("?"))));
    w->goTo(first);
    return Value();
  });
  rt::callFunction("VOZUJLELT", {Value(true)});
  EXPECT_EQ(title, "Raktár : 3, leltárfelvétel dátuma : " + rt::dtoc(rt::Date::fromYmd(2019, 3, 15)));
  EXPECT_EQ(named, (std::vector<std::pair<double, std::string>>{{100, "Százas"}, {200, ""}, {100, "Százas"}, {100, "Százas"}, {100, "Százas"}}));
  EXPECT_EQ(status(7), "1");
}

// Two headers of one day give one name: the count file standing there is never written over.
TEST_F(HeaderCountTest, AnExistingCountFileIsNeverWrittenOver) {
  makeCatalogueTable("LELTAR", path("LEL90315.DBF"));
  lines({{"C-300", 1}}, "LEL90315.DBF");
  answers = {"I"};
  rt::callFunction("VOZUJLELT");
  EXPECT_TRUE(shown("A leltár állomány már létezik: LEL90315.DBF"));
  EXPECT_EQ(countLines("LEL90315.DBF"), (std::vector<CountedLine>{{"C-300", 1}}));
  EXPECT_EQ(status(7), "1");
  EXPECT_FALSE(fs::exists(data_ / "LRK90315.TXT"));
}

TEST_F(HeaderCountTest, AHeaderWithoutWarehouseOrItemsChangesNothing) {
  pick = 8;  // warehouse 0
  rt::callFunction("VOZUJLELT");
  EXPECT_TRUE(boxes.empty());
  seed("lfej", {header(10, 2, "1")});
  pick = 10;  // no items
  answers = {"I"};
  rt::callFunction("VOZUJLELT");
  EXPECT_TRUE(shown("Nincs leltár tétel adat a kiválasztott azonosítóval !"));
  EXPECT_EQ(status(10), "1");
  EXPECT_FALSE(fs::exists(data_ / "LEL90315.DBF"));
}

// The header installation's posting fills an empty count from its header's items first and
// dates it by the header.
TEST_F(HeaderCountTest, PostingAnEmptyHeaderCountTakesItsItems) {
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); });
  makeCatalogueTable("LELTAR", path("LE074276.DBF"));
  makeCatalogueTable("RAKTAR", path("RA074276.DBF"));
  count::selectCount("074276", false);
  appendStock(count::countStock(), {{3, "100", 1, 10}});
  count::LELTARRESET();
  answers = {"I"};
  rt::callFunction("LELTARFELD");
  EXPECT_EQ(movements(), (std::vector<PostedCorrection>{{10, 0, 3, "20190315", "100", 4, 10, "L190315N"}, {10, 0, 3, "20190315", "200", 5, 0, "L190315N"}}));
  EXPECT_EQ(countLines("LE074276.DBF"), (std::vector<CountedLine>{{"100", 5}, {"200", 5}}));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The packaging pairs are the header installation's own article layout: fields 22 to 25.
class PackagingTest : public CountPostTest {
 protected:
  void extraTables() override {
    CountPostTest::extraTables();
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "AGTOR") continue;
      std::vector<table::FieldDef> fields;
      for (size_t i = 0; i < 21 && i < t.fields.size(); ++i) fields.push_back({t.fields[i].name, t.fields[i].type, t.fields[i].width, t.fields[i].decimals});
      for (const table::FieldDef& f : std::vector<table::FieldDef>{{"ACSOMAG1", 'N', 6, 0}, {"ACSDB1", 'N', 5, 0}, {"ACSOMAG2", 'N', 6, 0}, {"ACSDB2", 'N', 5, 0}})
        fields.push_back(f);
      table::createTable(path("AGTOR.DBF"), fields);
    }
  }
  static void packaging(const char* article, double p1, double n1, double p2, double n2) {
    const Value agtor = rt::publics::get("agtor");
    ASSERT_TRUE(DBSELECT(agtor, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(rt::padr(article, 14)), false));
    ASSERT_TRUE(DB_IO(agtor, DBIO_RLOCK));
    w->fieldPut(22, Value(p1, 0));
    w->fieldPut(23, Value(n1, 0));
    w->fieldPut(24, Value(p2, 0));
    w->fieldPut(25, Value(n2, 0));
    DB_IO(agtor, DBIO_COMMIT);
    DB_IO(agtor, DBIO_UNLOCK);
  }
};

TEST_F(PackagingTest, PackagesOfBothPairsAreTotalledAndAPairWithoutUnitsNamed) {
  table::workAreas().closeAll();
  if (table::workAreas().use({path("AGTOR.DBF"), "", true, true, {}}) > 0) {
    ASSERT_GE(table::workAreas().currentArea()->fieldCount(), 25);
    table::workAreas().closeAll();
  }
  packaging("A-100", 900, 12, 901, 10);
  packaging("B-200", 900, 12, 902, 0);
  lines({{"A-100", 25}, {"B-200", 30}});
  rt::callFunction("VOZGONGY");
  EXPECT_EQ(text("CIKKSZ.TXT"), "   900\r\n   901\r\n");
  EXPECT_EQ(text("DARAB.TXT"), "     4\r\n     2\r\n");
  EXPECT_TRUE(shown("B-200 (902)"));
}

}  // namespace
}  // namespace vab::testing
