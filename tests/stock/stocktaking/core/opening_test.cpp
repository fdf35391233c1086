// Opening a count: the count lines, the frozen stock with each article's prices and the count's
// warehouse for today; a second opening the same day keeps what stands; files of the same code
// from another year are refused; the header installation writes one header per count.
#include <gtest/gtest.h>

#include "platform/table/dbf.h"
#include "station_process.h"
#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/core/count_fixture.h"
#include "stock/stocktaking/opening.h"

namespace vab::testing {
namespace {

using namespace stock::count;
using Rows = std::vector<std::vector<std::pair<const char*, Value>>>;

class CountOpening : public CountTest {
 protected:
  void SetUp() override {
    CountTest::SetUp();
    seedTable("agtor", Rows{{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AELSZAR", Value::number(12.5, 2)},
                             {"AAR1", Value::number(20, 2)}},
                            {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}, {"AELSZAR", Value::number(3, 2)},
                             {"AAR1", Value::number(5.5, 2)}}});
    seedTable("raktar", Rows{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A-100")}, {"RNYITOKM", Value::number(4)}},
                             {{"RAKSZAM", Value(2)}, {"RASZAM", Value("B-200")}, {"RNYITOKM", Value::number(7)}},
                             {{"RAKSZAM", Value(2)}, {"RASZAM", Value("X-999")}, {"RNYITOKM", Value::number(1)}}});
  }
  void threeSites() {
    seedTable("tphely", Rows{{{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}}, {{"TPSZAM", Value(3)}, {"TPNEV", Value("Raktár")}}});
    pick = [] { return Value::array({Value(2), Value("Bolt")}); };
  }
  // The frozen copy's rows: warehouse, article, opening quantity, settlement and sale price.
  std::vector<std::tuple<int, std::string, double, double, double>> frozen(const std::string& name) {
    std::vector<std::tuple<int, std::string, double, double, double>> rows;
    table::OpenSpec spec;
    spec.file = (data_ / name).string();
    spec.alias = "FROZENCHK";
    const int area = table::workAreas().use(spec, 0);
    EXPECT_GT(area, 0);
    if (area == 0) return rows;
    table::WorkArea* w = table::workAreas().area(area);
    for (w->goTop(); !w->eof(); w->skip(1))
      rows.emplace_back(static_cast<int>(w->fieldGet(1).numberOr(0)), std::string(rt::rtrim(w->fieldGet(2).stringOr(""))),
                        w->fieldGet(3).numberOr(0), w->fieldGet("RBESZERZAR").numberOr(-1), w->fieldGet("RELADAR").numberOr(-1));
    table::workAreas().close(area);
    return rows;
  }
  rt::DateFormatScope ansi{"yyyy.mm.dd"};
};

TEST_F(CountOpening, TodaysCountWithThreeSitesThenAgain) {
  threeSites();
  answers = {"I"};
  LELTARINIT();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Új leltár felvételét kezdeményezi 2024.03.15 napra ?");
  EXPECT_TRUE(exists("LEL40315.DBF"));
  EXPECT_EQ(read("LRK40315.TXT"), "2");
  EXPECT_EQ(pickers, std::vector<std::string>{"TPHELY"});
  const auto rows = frozen("RAK40315.DBF");
  EXPECT_EQ(rows, (std::vector<std::tuple<int, std::string, double, double, double>>{
                      {1, "A-100", 4, 12.5, 20}, {2, "B-200", 7, 3, 5.5}, {2, "X-999", 1, 0, 0}}));
  EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);

  // The same day again: both files kept as they stand, no warehouse question.
  seedTable("raktar", Rows{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("B-200")}, {"RNYITOKM", Value::number(9)}}});
  boxes.clear();
  answers = {"I"};
  LELTARINIT();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Új leltár felvételét kezdeményezi 2024.03.15 napra ?",
                                             "Az adott napi leltár állomány már létezik !",
                                             "Az adott napi készlet mentés állomány már létezik !"}));
  EXPECT_EQ(frozen("RAK40315.DBF"), rows);
  EXPECT_EQ(pickers.size(), 1u);
}

TEST_F(CountOpening, AnyOtherAnswerChangesNothing) {
  answers = {"N"};
  LELTARINIT();
  EXPECT_FALSE(exists("LEL40315.DBF"));
  EXPECT_FALSE(exists("RAK40315.DBF"));
}

TEST_F(CountOpening, OneSiteOrTheInstallationWithoutWarehouseAsksNothing) {
  answers = {"I"};
  LELTARINIT();
  EXPECT_TRUE(exists("LEL40315.DBF"));
  EXPECT_FALSE(exists("LRK40315.TXT"));
  EXPECT_TRUE(pickers.empty());
  EXPECT_EQ(LELTRAKGET(Value("LEL40315")), 1);

  std::filesystem::remove(data_ / "LEL40315.DBF");
  std::filesystem::remove(data_ / "RAK40315.DBF");
  threeSites();
  rt::registerFunction("LFOGASZ", [](rt::Args) { return Value(true); });
  answers = {"I"};
  LELTARINIT();
  EXPECT_TRUE(exists("LEL40315.DBF"));
  EXPECT_FALSE(exists("LRK40315.TXT"));
  EXPECT_TRUE(pickers.empty());
}

TEST_F(CountOpening, TheSameCodeTenYearsBackIsRefused) {
  plantTable("LEL40315.DBF", "LELTAR", 2014);
  answers = {"I"};
  LELTARINIT();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("LEL40315.DBF"), std::string::npos) << boxes[1];
  EXPECT_NE(boxes[1].find("2014"), std::string::npos) << boxes[1];
  EXPECT_FALSE(exists("RAK40315.DBF")) << "nothing opened";
}

TEST_F(CountOpening, AStockTableWithPriceFieldsIsCopiedAsItIs) {
  // Stock already carrying a sale price field: no fields added, both filled from the articles.
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (rt::upper(e.path().filename().string()).starts_with("RAKTAR")) std::filesystem::remove(e.path());
  makeCatalogueTable("RAKTAR", (data_ / "RAKTAR.DBF").string(), {{"RBESZERZAR", 'N', 12, 2}, {"RELADAR", 'N', 12, 2}});
  seedTable("raktar", Rows{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A-100")}, {"RNYITOKM", Value::number(4)}}});
  answers = {"I"};
  LELTARINIT();
  EXPECT_EQ(frozen("RAK40315.DBF"), (std::vector<std::tuple<int, std::string, double, double, double>>{{1, "A-100", 4, 12.5, 20}}));
  table::OpenSpec spec;
  spec.file = (data_ / "RAK40315.DBF").string();
  const int area = table::workAreas().use(spec, 0);
  ASSERT_GT(area, 0);
  EXPECT_EQ(table::workAreas().area(area)->fieldCount(), 12);
  table::workAreas().close(area);
}

TEST_F(CountOpening, KilledAtAnyWriteLeavesWholeFilesOrNone) {
  const auto expected = std::vector<std::tuple<int, std::string, double, double, double>>{
      {1, "A-100", 4, 12.5, 20}, {2, "B-200", 7, 3, 5.5}, {2, "X-999", 1, 0, 0}};
  table::workAreas().closeAll();
  int finished = -1;
  for (int k = 1; k <= 400 && finished < 0; ++k) {
    const pid_t child = elsewhere([k, this] {
      int writes = 0;
      table::DbfFile::setWriteHook([&writes, k] {
        if (++writes == k) ::_exit(7);  // the station dies before this write
      });
      answers = {"I"};
      LELTARINIT();
      return 0;
    });
    const int rc = reap(child);
    ASSERT_TRUE(rc == 0 || rc == 7) << "at write " << k << ": " << rc;
    if (rc == 0) finished = k;
    // Whatever stands is whole: the count lines open, the frozen copy holds every stock row priced.
    if (exists("RAK40315.DBF")) {
      EXPECT_EQ(frozen("RAK40315.DBF"), expected) << "killed at write " << k;
    }
    if (exists("LEL40315.DBF")) {
      table::OpenSpec spec;
      spec.file = (data_ / "LEL40315.DBF").string();
      spec.alias = "LINESCHK";
      const int area = table::workAreas().use(spec, 0);
      EXPECT_GT(area, 0) << "killed at write " << k;
      if (area) table::workAreas().close(area);
    }
    // The next opening completes what is missing.
    if (rc == 7) {
      answers = {"I"};
      LELTARINIT();
      table::workAreas().closeAll();
      EXPECT_TRUE(exists("LEL40315.DBF")) << k;
      EXPECT_EQ(frozen("RAK40315.DBF"), expected) << "rerun after write " << k;
    }
    for (const char* f : {"LEL40315.DBF", "RAK40315.DBF"}) std::filesystem::remove(data_ / f);
  }
  EXPECT_GT(finished, 2) << "the opening writes";
}

// The header installation: one header per count, numbered after the last one, deleted ones
// counted; the same minute again writes none.
class CountHeaderOpening : public CountOpening {
 protected:
  void SetUp() override {
    CountOpening::SetUp();
    rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); });
    table::createTable((data_ / "LFEJ.DBF").string(), {{"LFSZAM", 'N', 6, 0}, {"LFRAKT", 'N', 3, 0}, {"LFDATUM", 'D', 8, 0},
                                                       {"LFMEGJ1", 'C', 20, 0}, {"LFMEGJ2", 'C', 20, 0}, {"LFSTATUSZ", 'C', 1, 0},
                                                       {"LFIDO", 'C', 6, 0}});
    table::createTable((data_ / "LTET.DBF").string(), {{"LTCIKK", 'C', 14, 0}, {"LTMENNY", 'N', 12, 3}});
    rt::publics::set("lfej", makeDescriptor({"LFEJ", "Leltár fejek"}, Value(), Value(), {{"LFEJ1", "LFSZAM"}}));
    rt::publics::set("ltet", makeDescriptor({"LTET", "Leltár tételek"}));
    seedTable("lfej", Rows{{{"LFSZAM", Value(4)}, {"LFSTATUSZ", Value("9")}}}, true);
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      formTitles.push_back(a[3].stringOr(""));
      formFields = a[4];
      return Value(27);
    });
  }
  std::vector<std::vector<Value>> headers() {
    std::vector<std::vector<Value>> rows;
    rt::ShowDeletedScope all(true);
    EXPECT_TRUE(DBSELECT(rt::publics::get("lfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted()) rows.push_back({w->fieldGet(1), w->fieldGet(2), w->fieldGet(3), w->fieldGet(6), w->fieldGet(7)});
    return rows;
  }
  std::vector<std::string> formTitles;
  Value formFields;
};

TEST_F(CountHeaderOpening, OneHeaderPerCount) {
  threeSites();
  pick = [] { return Value::array({Value(3), Value("Raktár")}); };
  answers = {"I"};
  LELTARINIT();
  EXPECT_TRUE(exists("LE075276.DBF"));
  EXPECT_TRUE(exists("RA075276.DBF"));
  EXPECT_FALSE(exists("LEL40315.DBF"));
  EXPECT_EQ(read("LRKTAR.TXT"), "3") << "asked while the descriptor names the base table";
  auto rows = headers();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].numberOr(0), 5) << "after the deleted header 4";
  EXPECT_EQ(rows[0][1].numberOr(0), 3);
  EXPECT_EQ(rows[0][2].asDate(), rt::Date::fromYmd(2024, 3, 15));
  EXPECT_EQ(rows[0][3].stringOr(""), "1");
  EXPECT_EQ(rows[0][4].stringOr(""), "103045");
  ASSERT_EQ(formTitles.size(), 1u);
  EXPECT_EQ(formTitles[0], "Leltár fejek módosítása");
  // The clerk fills the two free fields; number, warehouse, date, status and time are shown only.
  ASSERT_TRUE(formFields.isArray());
  ASSERT_EQ(formFields.asArray()->size(), 7u);
  for (size_t i = 1; i <= 7; ++i) {
    const auto& spec = *formFields.asArray()->at(i).asArray();
    const bool shownOnly = spec.size() >= 7 && !rt::isEmpty(spec.at(7));
    EXPECT_EQ(shownOnly, i != 4 && i != 5) << "header field " << i;
  }
  ASSERT_TRUE(DBSELECT(rt::publics::get("ltet"), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 1u) << "one empty line";

  // The same minute again: the count stands with its one header.
  answers = {"I"};
  LELTARINIT();
  EXPECT_EQ(headers().size(), 1u);
  // A minute later: a new count and a second header.
  rt::clock::setFixedLocal(2024, 3, 15, 10, 31, 5);
  answers = {"I"};
  LELTARINIT();
  EXPECT_TRUE(exists("LE075277.DBF"));
  rows = headers();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].numberOr(0), 6);
  ASSERT_TRUE(DBSELECT(rt::publics::get("ltet"), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->lastRec(), 1u);
}

// A header table where counts are not selected through their headers: the day's plain count,
// which the selection lists, and a header for it with the warehouse picked for it.
class CountHeaderTableOpening : public CountHeaderOpening {
 protected:
  void SetUp() override {
    CountHeaderOpening::SetUp();
    rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(false); });
  }
};

TEST_F(CountHeaderTableOpening, APlainCountWithItsHeader) {
  threeSites();
  pick = [] { return Value::array({Value(3), Value("Raktár")}); };
  answers = {"I"};
  LELTARINIT();
  EXPECT_TRUE(exists("LEL40315.DBF"));
  EXPECT_FALSE(exists("LE075276.DBF"));
  EXPECT_EQ(read("LRK40315.TXT"), "3");
  EXPECT_EQ(std::get<3>(frozen("RAK40315.DBF").at(0)), 12.5) << "the frozen stock with its prices";
  auto rows = headers();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].numberOr(0), 5);
  EXPECT_EQ(rows[0][1].numberOr(0), 3);
  ASSERT_EQ(formTitles.size(), 1u);
  EXPECT_EQ(formTitles[0], "Leltár fejek módosítása");
  // The count is the one the entry, the lists and the posting then select.
  ASSERT_TRUE(stock::count::LELTARSET());
  EXPECT_EQ(stock::count::selectedLinesFile(), "LEL40315");
  stock::count::LELTARRESET();

  // Again the same day: the count stands, and no second header is written for it.
  answers = {"I"};
  LELTARINIT();
  EXPECT_EQ(headers().size(), 1u);
}

}  // namespace
}  // namespace vab::testing
