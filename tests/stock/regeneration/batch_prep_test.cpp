// The batch side before a regeneration: opening-stock batches made and refilled, links of one
// article found and removed, and the batch table sorted, renumbered and cleaned, for all
// articles or one.
#include "platform/rt/memvar.h"
#include "stock/regeneration/batch_prep.h"
#include "stock/regeneration/opening_batches.h"
#include "stock/regeneration/regen_fixture.h"

namespace vab::testing {
namespace {

class BatchPrep : public RegenTest {
 protected:
  BatchPrep() { exact = true; }
  void SetUp() override {
    RegenTest::SetUp();
    stock::opening_batches_detail::resetForTests();
    rt::publics::set("lNetwork", Value(false));
  }
  static FieldValues batch(int number, const char* article, const char* design, double source, int line, double qty = 1,
                           double used = 0, double price = 5) {
    return {{"BSZSORSZ", Value(number)}, {"BSZRAKTAR", Value(1)},          {"BSZCIKK", Value(article)},
            {"BSZMENNY", Value::number(qty)}, {"BSZKMENNY", Value::number(used)}, {"BSZBSZLA", Value::number(source)},
            {"BSZBSZTET", Value(line)},   {"BSZBESZAR", Value::number(price)}, {"BSZDESIGN", Value(design)}};
  }
  static FieldValues link(const char* doc, int item, int batchNo) {
    return {{"KKSZLA", Value(doc)}, {"KKSZTET", Value(item)}, {"KSORSZ", Value(batchNo)}, {"KMENNY", Value::number(1)}};
  }
  // BSZSORSZ, article, source, quantity, used, price of the live batches in record order.
  static std::vector<std::string> batches() {
    std::vector<std::string> out;
    for (const auto& r : rowsOf("beszall", {1, 3, 6, 4, 5, 8}))
      out.push_back(std::to_string(r[0].asInt()) + " " + std::string(rt::rtrim(r[1].stringOr(""))) + " " +
                    std::to_string(r[2].asInt()) + " " + rt::fixedText(r[3].numberOr(0), 3) + " " + rt::fixedText(r[4].numberOr(0), 3) +
                    " " + rt::fixedText(r[5].numberOr(0), 2));
    return out;
  }
  static std::vector<std::string> links() {
    std::vector<std::string> out;
    for (const auto& r : rowsOf("kgykszl", {1, 2})) out.push_back(r[0].stringOr("") + "/" + std::to_string(r[1].asInt()));
    return out;
  }
};

TEST_F(BatchPrep, OpeningStockLookUp) {
  seed("raktar", {stock(1, "A-100", 4), stock(2, "A-100", 0)});
  Value save;
  const auto q = [](int wh, const char* a) {
    const Value r = stock::NYITOKERES(Value(wh), Value(a));
    return std::pair<double, double>(r.asArray()->at(1).numberOr(-1), r.asArray()->at(2).numberOr(-1));
  };
  // The value of the record: 10.
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(db::RAKKULCS(Value(1), Value("A-100")), false));
  table::workAreas().currentArea()->rlock();
  table::workAreas().currentArea()->fieldPut(4, Value::number(10, 2));
  table::workAreas().currentArea()->commit();
  table::workAreas().currentArea()->unlockAll();
  EXPECT_EQ(q(1, "A-100"), std::make_pair(4.0, 2.5));
  EXPECT_EQ(q(2, "A-100"), std::make_pair(0.0, 0.0));
  EXPECT_EQ(q(3, "A-100"), std::make_pair(0.0, 0.0));
}

TEST_F(BatchPrep, OpeningBatchesMadeOnce) {
  seed("raktar", {stock(1, "A-100", 4), stock(1, "B-200", 0), stock(1, "C-300", 3), stock(2, "A-100", -2)});
  seed("beszall", {batch(1, "C-300", "20000101", 11111111, 0)});
  seed("beszall", {batch(2, "A-100", "20000101", 11111111, 0)}, true);
  const Value beszall = rt::publics::get("beszall");
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(DBSELECT(beszall, Value(true), Value(1)));
    stock::NYITOELL();
    EXPECT_EQ(table::workAreas().currentArea()->order(), 1);
    DB_IO(beszall, DBIO_CLOSE);
  }
  const auto rows = rowsOf("beszall", {1, 2, 3, 6, 11});
  ASSERT_EQ(rows.size(), 3u) << "a deleted opening batch does not count; a second run adds nothing";
  EXPECT_EQ(rows[1][0].asInt(), 101);
  EXPECT_EQ(rows[1][1].asInt(), 1);
  EXPECT_EQ(rt::rtrim(rows[1][2].stringOr("")), "A-100");
  EXPECT_EQ(rows[1][3].asInt(), 11111111);
  EXPECT_EQ(rows[1][4].stringOr(""), "20000101  ");
  EXPECT_EQ(rows[2][0].asInt(), 102);
  EXPECT_EQ(rows[2][1].asInt(), 2) << "a negative opening quantity gets its batch too";
}

TEST_F(BatchPrep, LinksOfOneArticle) {
  seed("szlatet", {{{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}},
                   {{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("B-200")}},
                   {{"SZAMLSZM", Value("SZ9")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-1000")}}});
  seed("forg", {{{"FSZAM", Value(123)}, {"FKIRAKTAR", Value(1)}, {"FCIKK", Value("A-100")}},
                {{"FSZAM", Value(124)}, {"FBERAKTAR", Value(1)}, {"FCIKK", Value("A-100")}}});
  seed("kgykszl", {link("SZ1", 1, 1), link("SZ1", 2, 1), link("SZ9", 1, 2), link("     123  ", 0, 3), link("     124  ", 0, 4)});
  ASSERT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(true), Value(1)));
  const int area = table::workAreas().current();
  EXPECT_EQ(stock::CPICKERES(area), "99999999");
  stock::KGYKSZLURIT(Value("A-100"));
  EXPECT_EQ(table::workAreas().current(), area);
  DB_IO(rt::publics::get("kgykszl"), DBIO_CLOSE);
  EXPECT_EQ(links(), (std::vector<std::string>{"SZ1       /2", "SZ9       /1", "     124  /0"}));
}

TEST_F(BatchPrep, AllArticlesSortedRenumberedCleaned) {
  seed("raktar", {stock(1, "A-100", 4)});
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  table::workAreas().currentArea()->rlock();
  table::workAreas().currentArea()->fieldPut(4, Value::number(10, 2));
  table::workAreas().currentArea()->commit();
  table::workAreas().currentArea()->unlockAll();
  seed("forg", {{{"FSZAM", Value(1234)}, {"FBERAKTAR", Value(1)}, {"FCIKK", Value("B-200")}, {"FAR", Value::number(7)}}});
  seed("beszall", {batch(1, "A-100", "20240301", 500, 1, 5, 3), batch(2, "B-200", "20240101", 501, 1),
                   batch(3, "A-100", "20240101", 22222222, 0), batch(4, "A-100", "20000101", 11111111, 0, 99),
                   batch(5, "B-200", "20240201", 1234, 0), batch(6, "B-200", "20240202", 1234, 0), batch(7, "C-300", "20240105", 999, 0)});
  seed("kgykszl", {link("SZ1", 1, 1)});
  stock::regen::Run run;
  ASSERT_TRUE(stock::regen::prepareBatches(run));
  EXPECT_EQ(batches(), (std::vector<std::string>{"1 A-100 11111111 4.000 0.000 2.50", "3 A-100 500 5.000 0.000 5.00",
                                                 "4 B-200 501 1.000 0.000 5.00", "5 B-200 1234 1.000 0.000 7.00"}));
  EXPECT_TRUE(links().empty());
  EXPECT_TRUE(rt::currentTask().settings.deleted) << "deleted records hidden from then on";
}

TEST_F(BatchPrep, OneArticleLeavesTheOthers) {
  seed("forg", {{{"FSZAM", Value(1234)}, {"FBERAKTAR", Value(1)}, {"FCIKK", Value("B-200")}, {"FAR", Value::number(5)}}});
  seed("beszall", {batch(1, "A-100", "20240301", 22222222, 0), batch(2, "B-200", "20240201", 1234, 0, 1, 1),
                   batch(3, "B-200", "20240101", 1234, 0), batch(4, "A-100", "20240101", 500, 1, 1, 1)});
  seed("szlatet", {{{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}},
                   {{"SZAMLSZM", Value("SZ2")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("B-200")}}});
  seed("kgykszl", {link("SZ1", 1, 4), link("SZ2", 1, 2)});
  stock::regen::Run run;
  run.single = true;
  run.nCikkszam = Value("B-200");
  ASSERT_TRUE(stock::regen::prepareBatches(run));
  EXPECT_EQ(batches(), (std::vector<std::string>{"1 A-100 22222222 1.000 0.000 5.00", "2 B-200 1234 1.000 0.000 5.00",
                                                 "4 A-100 500 1.000 1.000 5.00"}));
  EXPECT_EQ(links(), std::vector<std::string>{"SZ1       /1"});
}

}  // namespace
}  // namespace vab::testing
