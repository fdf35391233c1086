// The loading list of an offer and of a delivery note as the browse gets it (title, rows with
// stock, positions and weights, totals), the line table's title back however the list ends, the
// work-process offer, and the stock-position text of an article.
#include <filesystem>

#include "exchange/ledger/kept_values.h"
#include "exchange/ledger/loading_list.h"
#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "stock/movements/movement_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class LoadingList : public MovementTest {
 protected:
  void extraTables() override {
    // The article table with its optional weight and stock-position fields.
    for (const auto& e : fs::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.starts_with("AGTOR") && (n.ends_with(".NTX") || n.ends_with(".CDX"))) fs::remove(e.path());
    }
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), {{"ATOMEG", 'N', 10, 3}, {"ARAKPOS", 'M', 10, 0}});
    for (const char* t : {"RENDFEJA", "RENDTETA", "SZALLFEJ", "SZALLTET"})
      if (!fs::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }
  void SetUp() override {
    MovementTest::SetUp();
    ledger::helpers_detail::reset();
    seed("partner", {{{"PSZAM", Value(41)}, {"PNEV", Value("Kovács Kft   ")}}});
    seed("agtor", {{{"ASZAM", Value("W-1")}, {"ANEV", Value("Zsák cement")}, {"AMEE", Value("db")}, {"ATOMEG", Value::number(25, 3)},
                    {"ARAKPOS", Value("R1-02\r\nR7-11")}},
                   {{"ASZAM", Value("W-2")}, {"ANEV", Value("Vödör")}, {"AMEE", Value("db")}}});
    seed("raktar", {opening(1, "W-1", 40, 400)});
    seed("rendfeja", {{{"RRENDSZAM", Value(5)}, {"RVEVOKOD", Value(41)}}, {{"RRENDSZAM", Value(6)}, {"RVEVOKOD", Value(41)}}});
    seed("rendteta", {line(4, 1, "X-1", 9), line(5, 1, "W-1", 3), line(5, 1, "W-2", 2), line(5, 2, "NINCS", 1), line(7, 1, "W-1", 1)});
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      title = TableDesc(a[1]).title();
      heading = a[3].asArray()->at(1).stringOr("");
      sums = a[5];
      const Value columns = a[4];
      table::WorkArea* w = table::workAreas().currentArea();
      rows.clear();
      for (; !rt::evalBlock(a[11]).logicalOr(true); w->skip(1)) {
        std::vector<std::string> row;
        for (const Value& c : columns.asArray()->items) {
          const Value v = c.isArray() ? rt::evalBlock(c.asArray()->at(2)) : w->fieldGet(static_cast<int>(c.asInt()));
          row.push_back(v.isNumeric() ? std::string(rt::alltrim(rt::str(v.asNumber(), 12, 2))) : std::string(rt::rtrim(v.stringOr(""))));
        }
        rows.push_back(row);
      }
      if (throwInBrowse) throw rt::RuntimeError(rt::ErrorInfo{});
      return Value();
    });
  }
  static FieldValues line(int number, int item, const char* article, double qty) {
    return {{"RTRENDSZAM", Value(number)}, {"RTTETSZ", Value(item)}, {"RTCIKKSZAM", Value(article)}, {"RTMENNY", Value::number(qty, 2)}};
  }
  // The header `number` of the table current and standing on it.
  static void onHeader(const char* desc, int field, const Value& number) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::valuesEqual(w->fieldGet(field), number, false)) return;
    FAIL() << "no header";
  }
  std::string title, heading;
  Value sums;
  std::vector<std::vector<std::string>> rows;
  bool throwInBrowse = false;
};

TEST_F(LoadingList, AnOffersLinesWithStockPositionsAndWeights) {
  onHeader("rendfeja", 2, Value(5));
  const int header = table::workAreas().current();
  const std::string own = TableDesc(rt::publics::get("rendteta")).title();
  ledger::RAKJEGYZ(Value(true), Value(true));
  EXPECT_EQ(title, "5 sz. ajánlat\xC2\xA0Kovács Kft");
  EXPECT_EQ(heading, title);
  // Item, article, name, quantity, unit, stock, positions, weight; the unknown article weighs 0.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1.00", "W-1", "Zsák cement", "3.00", "db", "40.00", "R1-02\r\nR7-11", "75.00"},
                                                          {"1.00", "W-2", "Vödör", "2.00", "db", "0.00", "", "0.00"},
                                                          {"2.00", "NINCS", "", "1.00", "", "0.00", "", "0.00"}}));
  ASSERT_TRUE(sums.isArray());
  EXPECT_EQ(sums.asArray()->size(), 2u);
  EXPECT_EQ(sums.asArray()->at(2).asInt(), 8);
  EXPECT_EQ(TableDesc(rt::publics::get("rendteta")).title(), own);
  EXPECT_EQ(table::workAreas().current(), header);
  EXPECT_TRUE(boxes.empty()) << "an order asks for no work process";
}

TEST_F(LoadingList, TheTitleComesBackWhenTheListEndsInAnError) {
  onHeader("rendfeja", 2, Value(5));
  const std::string own = TableDesc(rt::publics::get("rendteta")).title();
  throwInBrowse = true;
  EXPECT_THROW(ledger::RAKJEGYZ(Value(true), Value(true)), rt::RuntimeError);
  EXPECT_EQ(TableDesc(rt::publics::get("rendteta")).title(), own);
}

TEST_F(LoadingList, ADocumentWithoutLinesShowsNothing) {
  onHeader("rendfeja", 2, Value(6));
  ledger::RAKJEGYZ(Value(true), Value(true));
  EXPECT_TRUE(title.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LoadingList, ADeliveryNoteOffersAWorkProcess) {
  seed("szallfej", {{{"SZAMLSZAM", Value("SZ0001")}, {"VEVOKOD", Value(99)}}});
  seed("szalltet", {{{"SZAMLSZM", Value("SZ0001")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("W-1")}, {"ELMENNY", Value::number(2, 2)}}});
  onHeader("szallfej", 1, Value("SZ0001"));
  answers = {"I"};
  ledger::RAKJEGYZ(Value(true), Value(false));
  EXPECT_TRUE(title.starts_with("SZ0001 sz. szállító\xC2\xA0")) << title;
  EXPECT_NE(title, "SZ0001 sz. szállító\xC2\xA0") << "an unknown customer shows the look-up's text";
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Akar munkafolyamat bejegyzést készíteni ?");
  EXPECT_EQ(titles[0], "Figyelem!");
  EXPECT_TRUE(boxes[1].starts_with("A munkafolyamat bejegyzés|")) << "the missing work-process form is said";

  // With the work-process form there, an answer "I" opens it for the document in mode 1.
  Value opened;
  rt::registerFunction("DESEM_KARB", [&](rt::Args a) { opened = Value::array({a[1], a[2]}); return Value(); });
  answers = {"I"};
  ledger::FBEJEGYEZ(Value("SZ0001"));
  ASSERT_TRUE(opened.isArray());
  EXPECT_EQ(opened.asArray()->at(1).stringOr(""), "SZ0001");
  EXPECT_EQ(opened.asArray()->at(2).asInt(), 1);
  opened = Value();
  answers = {"N"};
  ledger::FBEJEGYEZ(Value("SZ0001"));
  EXPECT_TRUE(opened.isNil());
}

TEST_F(LoadingList, StockPositionText) {
  const std::string longLine(69, 'x');
  struct Case {
    std::string memo, want;
  };
  const Case cases[] = {
      {"R1-02\r\nR7-11", "Rakt.pozíció: R1-02, R7-11"},
      {"  R1-02  \r\n\r\n R7-11\n", "Rakt.pozíció: R1-02, R7-11"},
      {"", ""},
      {"   \r\n \r\n", ""},
      {"A1\r\n" + longLine, "Rakt.pozíció: A1, " + longLine + ", "},
  };
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* a = table::workAreas().currentArea();
  ASSERT_TRUE(a->seek(Value("W-2"), false));
  ASSERT_TRUE(DB_IO(rt::publics::get("agtor"), DBIO_RLOCK));
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int here = table::workAreas().current();
  for (const Case& c : cases) {
    a->fieldPut("ARAKPOS", Value(c.memo));
    const uint32_t rec = a->recNo();
    EXPECT_EQ(rt::callFunction("RAKPOS").stringOr("?"), c.want) << c.memo;
    EXPECT_EQ(table::workAreas().current(), here);
    EXPECT_EQ(a->recNo(), rec);
  }
}

}  // namespace
}  // namespace vab::testing
