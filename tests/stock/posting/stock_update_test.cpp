// The stock-balance update: the field arithmetic on an existing and on an appended record, what
// posts nothing, the storage warehouse, exact-price batches, the settlement-price columns, a
// record held by another workstation, and two workstations posting into one record at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "db/keys/keys.h"
#include "other_workstation.h"
#include "stock/posting/posting_fixture.h"
#include "stock/posting/stock_update.h"

namespace vab::testing {
namespace {

class StockUpdate : public PostingTest {};

TEST_F(StockUpdate, FieldsOfAnExistingAndOfAnAppendedRecord) {
  seedMasters();
  // 2 pieces at 5 on a record holding +10/100 and -4/40 (warehouse 1), and where there is no
  // record (warehouse 2); each case on an article of its own.
  const struct {
    const char* article;
    const char* dir;
    const char* kind;
    Value factor;
    StockRec existing, appended;
  } cases[] = {
      {"E1", "+", "u", Value(), turnover(1, "E1", 12, 110, 4, 40), turnover(2, "E1", 2, 10, 0, 0)},
      {"E2", "+", "m", Value(), turnover(1, "E2", 10, 100, 2, 30), turnover(2, "E2", 2, 10, 0, 0)},
      {"E3", "-", "u", Value(), turnover(1, "E3", 10, 100, 6, 50), turnover(2, "E3", 0, 0, 2, 10)},
      {"E4", "-", "m", Value(), turnover(1, "E4", 8, 90, 4, 40), turnover(2, "E4", 0, 0, 2, 10)},
      // A document's posting taken back: the same issue with the factor -1.
      {"E5", "-", "u", Value(-1), turnover(1, "E5", 10, 100, 2, 30), turnover(2, "E5", 0, 0, -2, -10)},
  };
  std::vector<FieldValues> rows;
  for (const auto& c : cases) rows.push_back(stockRow(1, c.article, 10, 100, 4, 40));
  seed("raktar", rows);
  // The caller stands on an article of the article table.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* caller = table::workAreas().currentArea();
  ASSERT_TRUE(caller->seek(Value("B-200"), false));
  const int callerArea = caller->number();
  const uint32_t callerRec = caller->recNo();
  for (const auto& c : cases) {
    EXPECT_TRUE(post(1, Value(c.article), 2, 5, c.dir, c.kind, c.factor));
    EXPECT_TRUE(post(2, Value(c.article), 2, 5, c.dir, c.kind, c.factor));
    EXPECT_EQ(table::workAreas().current(), callerArea);
    EXPECT_EQ(caller->recNo(), callerRec);
  }
  std::vector<StockRec> want;
  for (const auto& c : cases) want.push_back(c.existing);
  for (const auto& c : cases) want.push_back(c.appended);
  EXPECT_EQ(records(), want);
  EXPECT_TRUE(titles.empty());
}

// The key seek runs on the stock key's own order only. Another key's file put in the place of
// the stock key's is found at the next attach and rebuilt, so the postings go on into the one
// record; should the order attached still not be the stock key's (the descriptor's key changed
// while the table stands open), every posting is refused with the index message, and no second
// record is appended for the key.
TEST_F(StockUpdate, APostingOnAnOrderThatIsNotTheStockKeysIsRefused) {
  seedMasters();
  seed("raktar", {stockRow(1, "A-100", 10, 100, 0, 0)});
  EXPECT_TRUE(post(1, Value("A-100"), 1, 5, "-", "u"));
  table::workAreas().closeAll();
  std::filesystem::path own, other;
  for (const auto& e : std::filesystem::directory_iterator(data_)) {
    const std::string n = rt::upper(e.path().filename().string());
    if (n == "RAKTAR_S.NTX") own = e.path();
    if (n == "RAKTAR_A.NTX") other = e.path();
  }
  ASSERT_FALSE(own.empty());
  ASSERT_FALSE(other.empty());
  std::filesystem::copy_file(other, own, std::filesystem::copy_options::overwrite_existing);
  boxes.clear();
  EXPECT_TRUE(post(1, Value("A-100"), 1, 5, "-", "u"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 10, 100, 2, 10)}));
  const Value raktar = rt::publics::get("raktar");
  ASSERT_TRUE(DBSELECT(raktar, Value(false), Value(1)));
  const TableDesc d(raktar);
  const std::string key = d.index(1).key;
  d.setIndexKey(1, "RASZAM");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(post(1, Value("A-100"), 1, 5, "-", "u"));
  d.setIndexKey(1, key);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].find("indexe hibás a "), std::string::npos) << boxes[0];
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 10, 100, 2, 10)}));
}

// A value that the stock record's field cannot hold refuses the posting before anything is
// written: the record never keeps a quantity without its value, and no record is made for it.
TEST_F(StockUpdate, AValueThatDoesNotFitRefusesThePostingWhole) {
  seedMasters();
  seed("raktar", {stockRow(1, "A-100", 10, 100, 0, 0)});
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  const table::FieldDef value = table::workAreas().currentArea()->fieldDef(7);
  const double edge = std::pow(10.0, value.len - value.dec - 1) - 1;  // the widest whole value that fits
  const struct {
    int warehouse;
    double qty, price;
    const char* dir;
  } cases[] = {
      {1, 1, edge, "+"},             // onto the existing 100
      {2, 1, edge * 10 + 9, "+"},    // a record of its own would not hold it either
      {2, 9999999.99, 999999999.99, "-"},
  };
  boxes.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warehouse);
    EXPECT_FALSE(post(c.warehouse, Value("A-100"), c.qty, c.price, c.dir, "u"));
  }
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 10, 100, 0, 0)}));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].find("nem fér el"), std::string::npos) << boxes[0];
  // What fits is posted.
  EXPECT_TRUE(post(1, Value("A-100"), 1, edge - 100, "+", "u"));
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 11, edge, 0, 0)}));
}

TEST_F(StockUpdate, NothingPostedForWarehouseZeroAnEmptyArticleOrWithPostingSwitchedOff) {
  seedMasters();
  seed("raktar", {stockRow(1, "A-100", 10, 100, 0, 0)});
  rt::publics::set("lEgzaktAr", true);
  int batchCalls = 0;
  for (const char* n : {"KSZALL", "BSZHFELDE"}) rt::registerFunction(n, [&batchCalls](rt::Args) { return ++batchCalls, Value(); });
  const std::vector<Value> more{Value(), Value(), Value(), Value(), Value(), Value(123)};
  double price = 5;
  EXPECT_TRUE(postRef(0, Value("A-100"), 2, price, "-", "u", Value(), more));
  EXPECT_TRUE(postRef(1, Value(""), 2, price, "-", "u", Value(), more));
  EXPECT_EQ(batchCalls, 0);
  marker("KESZLETN.TXT");
  stock::posting_detail::forgetSwitch();
  EXPECT_TRUE(postRef(1, Value("A-100"), 2, price, "+", "u", Value(), more));
  EXPECT_TRUE(postRef(1, Value("C-300"), 2, price, "-", "u", Value(), more));
  EXPECT_EQ(batchCalls, 0);
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 10, 100, 0, 0)}));
}

TEST_F(StockUpdate, DeletedRecordUnderTheKeyGetsASecondRecord) {
  seed("raktar", {stockRow(1, "A-100", 10, 100, 0, 0)}, true);
  rt::currentTask().settings.deleted = false;  // deleted records visible, as during the rebuild
  EXPECT_TRUE(post(1, Value("A-100"), 3, 2, "+", "u"));
  rt::currentTask().settings.deleted = true;
  StockRec deleted = turnover(1, "A-100", 10, 100, 0, 0);
  deleted.deleted = true;
  EXPECT_EQ(records(), (std::vector<StockRec>{deleted, turnover(1, "A-100", 3, 6, 0, 0)}));
}

class StorageWarehouse : public PostingTest {
 protected:
  void extraTables() override { marker("TRAKTKOD.TXT", "5"); }
};

TEST_F(StorageWarehouse, EachPartnerHasItsOwnRecord) {
  ASSERT_EQ(rt::publics::get("nTaroloRak").numberOr(0), 5);
  const std::vector<Value> partner7{Value(), Value(), Value(), Value(), Value(7)};
  const std::vector<Value> partner8{Value(), Value(), Value(), Value(), Value(8)};
  double price = 2;
  EXPECT_TRUE(postRef(5, Value("A-100"), 3, price, "+", "u", Value(), partner7));
  EXPECT_TRUE(postRef(5, Value("A-100"), 4, price, "+", "u", Value(), partner8));
  EXPECT_TRUE(postRef(5, Value("A-100"), 1, price, "-", "u", Value(), partner7));
  StockRec p7{5, "A-100", 7, 3, 6, 1, 2, false}, p8{5, "A-100", 8, 4, 8, 0, 0, false};
  EXPECT_EQ(records(), (std::vector<StockRec>{p7, p8}));
}

TEST_F(StockUpdate, ExactPriceIssueIsValuedAtItsBatches) {
  rt::publics::set("lEgzaktAr", true);
  std::vector<std::string> calls;
  rt::registerFunction("KSZALL", [&calls](rt::Args a) {
    const rt::Array& src = *a[5].asArray();
    calls.push_back(std::to_string(a[1].asInt()) + " " + std::to_string(a[2].asInt()) + " " + src.at(1).stringOr("") + " " +
                    std::to_string(src.at(2).asInt()) + " " + std::to_string(src.at(3).asInt()));
    // The batches of 5 pieces cost 1,000.
    a.ref(3) = Value::number(a[5].asArray()->at(2).numberOr(0) * 200);
    return Value();
  });
  seed("raktar", {stockRow(1, "A-100", 10, 100, 0, 0)});
  const std::vector<Value> doc{Value(), Value(), Value(), Value(), Value(), Value(4711)};
  double price = 7;
  EXPECT_TRUE(postRef(1, Value("A-100"), 5, price, "-", "u", Value(), doc));
  EXPECT_EQ(price, 200);
  double none = 7;
  EXPECT_TRUE(postRef(1, Value("A-100"), 0, none, "-", "u", Value(), doc));
  EXPECT_EQ(none, 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "1 1 A-100 5 4711");
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 10, 100, 5, 1000)}));
}

class SettlementPrices : public PostingTest {
 protected:
  void extraTables() override {
    std::filesystem::remove(data_ / "RAKTAR.DBF");
    makeCatalogueTable("RAKTAR", (data_ / "RAKTAR.DBF").string(),
                       {{"RELSZAR1", 'N', 12, 2}, {"RELSZDAT1", 'D', 8, 0}, {"RELSZAR2", 'N', 12, 2}, {"RELSZDAT2", 'D', 8, 0},
                        {"RELSZAR3", 'N', 12, 2}, {"RELSZDAT3", 'D', 8, 0}, {"RNYITOKE2", 'N', 14, 2}, {"RNOVEKE2", 'N', 14, 2},
                        {"RCSOKKE2", 'N', 14, 2}, {"RNYITOKE3", 'N', 14, 2}, {"RNOVEKE3", 'N', 14, 2}, {"RCSOKKE3", 'N', 14, 2}});
  }
  void SetUp() override {
    PostingTest::SetUp();
    rt::registerFunction("SUTU_UJAR", [](rt::Args) { return Value(true); });
  }
  static std::vector<double> values() {
    std::vector<double> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    EXPECT_TRUE(wa->seek(db::RAKKULCS(Value(1), Value("A-100")), false));
    for (const char* n : {"RNOVEKE", "RNOVEKE2", "RNOVEKE3", "RCSOKKE", "RCSOKKE2", "RCSOKKE3"}) r.push_back(wa->fieldGet(n).numberOr(0));
    return r;
  }
};

TEST_F(SettlementPrices, ValuesAtTheRecordsThreePrices) {
  FieldValues row = stockRow(1, "A-100", 0, 0, 0, 0);
  row.insert(row.end(), {{"RELSZAR1", Value::number(10)}, {"RELSZAR2", Value::number(11)}, {"RELSZAR3", Value::number(12)}});
  seed("raktar", {row});
  // Whatever the document's price: a receipt of 3 at the record's prices, then taken back.
  EXPECT_TRUE(post(1, Value("A-100"), 3, 99, "+", "u"));
  EXPECT_EQ(values(), (std::vector<double>{30, 33, 36, 0, 0, 0}));
  EXPECT_TRUE(post(1, Value("A-100"), 3, 99, "-", "m"));
  EXPECT_EQ(values(), (std::vector<double>{0, 0, 0, 0, 0, 0}));
  // An issue of 2, then taken back: the decrease falls at every price, as its quantity does.
  EXPECT_TRUE(post(1, Value("A-100"), 2, 99, "-", "u"));
  EXPECT_EQ(values(), (std::vector<double>{0, 0, 0, 20, 22, 24}));
  EXPECT_TRUE(post(1, Value("A-100"), 2, 99, "+", "m"));
  EXPECT_EQ(values(), (std::vector<double>{0, 0, 0, 0, 0, 0}));
  const Value prices = Value::array({Value(), Value()});
  EXPECT_EQ(stock::SUTUELSZAR(Value(1), Value("A-100"), prices), 10);
  EXPECT_EQ(prices.asArray()->at(1).numberOr(-1), 11);
  EXPECT_EQ(prices.asArray()->at(2).numberOr(-1), 12);
  EXPECT_EQ(stock::SUTUELSZAR(Value(2), Value("A-100"), prices), 0);
  EXPECT_EQ(prices.asArray()->at(1).numberOr(-1), 0);
  EXPECT_EQ(prices.asArray()->at(2).numberOr(-1), 0);
}

TEST_F(StockUpdate, ErrorTextInTheThreeLanguages) {
  const struct {
    int lang;
    const char* text;
  } cases[] = {
      {1, "Raktár:3, áru:125|adat-karbantartási hiba !|Léptesse ki a raktárállomány használóit !|Megtörtént ?"},
      {2, "Lager:3, Artikel:125|Datenpflegefehler !|Lassen Sie die Benutzer des Lagerbestands austreten !|Erledigt ?"},
      {3, "Warehouse:3, article:125|data maintenance error !|Let the users of the stock log out !|Done ?"},
  };
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    EXPECT_EQ(rt::callFunction("R_MSGEN", {Value(3), Value(125)}).stringOr(""), c.text);
  }
  rt::publics::set("R_Nyelv", 1);
  // A text code keeps its trailing blanks.
  EXPECT_EQ(stock::R_MSGEN(Value(3), Value("A-1  ")).substr(0, 22), "Raktár:3, áru:A-1  |");
}

// Another workstation holds the stock record: the clerk is asked, and "I" gives the posting up
// with the record unchanged and the answer false.
TEST_F(StockUpdate, RecordHeldElsewhereIsGivenUpOnYes) {
  seed("raktar", {stockRow(1, "A-100", 10, 100, 0, 0)});
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "RAKTAR.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  answers = {"N", "I"};
  EXPECT_FALSE(post(1, Value("A-100"), 2, 5, "+", "u"));
  other.release();
  EXPECT_EQ(titles, (std::vector<std::string>{"Raktár adat foglalt !", "Raktár adat foglalt !"}));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("|adat-karbantartási hiba !|"), std::string::npos) << boxes[0];
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 10, 100, 0, 0)}));
  // Freed, the next posting goes through.
  EXPECT_TRUE(post(1, Value("A-100"), 2, 5, "+", "u"));
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 12, 110, 0, 0)}));
}

// Two workstations post into a warehouse and article that has no record yet: 1,000 receipts of 2
// on one, 1,000 issues of 1 on the other, every question answered "N". One record comes of it,
// holding every posting.
TEST_F(StockUpdate, TwoWorkstationsPostIntoOneRecord) {
  table::workAreas().closeAll();
  answers.clear();
  rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
  access_detail::setRetryWait([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  constexpr int kPostings = 1000;
  const auto run = [](const char* dir, double q) {
    int failed = 0;
    for (int i = 0; i < kPostings; ++i)
      if (!post(3, Value("A-100"), q, 10, dir, "u")) ++failed;
    return failed;
  };
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      const int failed = run("-", 1);
      table::workAreas().closeAll();
      ::_exit(failed == 0 ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  EXPECT_EQ(run("+", 2), 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  table::workAreas().closeAll();
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(3, "A-100", 2000, 20000, 1000, 10000)}));
  const Value both = rt::callFunction("AKTKESZ", {Value(3), Value("A-100"), Value(true), Value(true)});
  EXPECT_EQ(both.asArray()->at(1).numberOr(0), 1000);
  EXPECT_EQ(both.asArray()->at(2).numberOr(0), 10000);
}

}  // namespace
}  // namespace vab::testing
