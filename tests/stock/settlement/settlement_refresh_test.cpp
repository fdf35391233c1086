// The refresh of settlement prices in the document lines: which lines of an article take their
// stock record's prices (warehouse of the line or of its header, both ends of a movement), which
// keep theirs (other warehouses, a missing header, a closed period, a record without prices), and
// a second run that writes nothing.
#include "platform/rt/types.h"
#include "stock/settlement/settlement_fixture.h"
#include "stock/settlement/settlement_refresh.h"

namespace vab::testing {
namespace {

class SettlementRefresh : public SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    seedMasters();
    const auto priced = [](int wh, const char* article, double p1, double p2, double p3) -> FieldValues {
      return {{"RAKSZAM", Value(wh)}, {"RASZAM", Value(article)}, {"RELSZAR1", Value::number(p1)}, {"RELSZAR2", Value::number(p2)},
              {"RELSZAR3", Value::number(p3)}};
    };
    seed("raktar", {priced(1, "A-100", 100, 120, 110), priced(2, "A-100", 50, 60, 55), priced(1, "B-200", 0, 0, 0), priced(1, "C-300", 7, 0, 0)});
    seed("naplo", {{{"NKEZDNAP", Value(day(2018, 12, 1))}, {"NVEGNAP", Value(day(2018, 12, 31))}},
                   {{"NKEZDNAP", Value(day(2018, 11, 1))}, {"NVEGNAP", Value(day(2018, 11, 30))}}});
    seed("szlafej", {{{"SZAMLSZAM", Value("SZ1")}, {"SZALLDAT", Value(day(2019, 2, 1))}},
                     {{"SZAMLSZAM", Value("SZ2")}, {"SZALLDAT", Value(day(2019, 2, 1))}, {"KTELEPKOD", Value(1)}},
                     {{"SZAMLSZAM", Value("SZC")}, {"SZALLDAT", Value(day(2018, 12, 31))}}});
    seed("szallfej", {{{"SZAMLSZAM", Value("SL1")}, {"SZALLDAT", Value(day(2019, 2, 1))}}});
    seed("bszfej", {{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(5)}, {"BSZLDAT", Value(day(2019, 2, 1))}}});
    const auto line = [](const char* doc, const char* article, int wh) -> FieldValues {
      return {{"SZAMLSZM", Value(doc)}, {"CIKKSZAM", Value(article)}, {"ELSZAMAR", Value::number(90)}, {"ELSZAMAR2", Value::number(90)},
              {"ELSZAMAR3", Value::number(90)}, {"STRAKTAR", Value(wh)}};
    };
    seed("szlatet", {line("SZ1", "A-100", 1), line("SZ1", "A-100", 2), line("SZ1", "A-100", 3), line("SZ2", "A-100", 0), line("SZX", "A-100", 0),
                     line("SZC", "A-100", 1), line("SZ1", "B-200", 1)});
    seed("szalltet", {line("SL1", "A-100", 1)});
    seed("bsztet", {{{"BSZLSZM", Value(5)}, {"BCIKKSZAM", Value("A-100")}, {"BEELSZAR", Value::number(90)}}});
    seed("forg", {{{"FKIRAKTAR", Value(1)}, {"FBERAKTAR", Value(1)}, {"FDATUM", Value(day(2019, 2, 1))}, {"FCIKK", Value("A-100")}}});
  }
  // Price 1, 2, 3 of each line of a table, in record order.
  static std::vector<std::vector<double>> prices(const char* table, const char* p1, const char* p2, const char* p3) {
    std::vector<std::vector<double>> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    std::vector<uint32_t> recs;
    for (uint32_t n = 1; n <= wa->lastRec(); ++n) {
      wa->goTo(n);
      r.push_back({wa->fieldGet(p1).numberOr(-1), wa->fieldGet(p2).numberOr(-1), wa->fieldGet(p3).numberOr(-1)});
    }
    return r;
  }
};

TEST_F(SettlementRefresh, LinesOfTheRecordsWarehouseTakeItsPricesOnce) {
  EXPECT_EQ(stock::lastClosedDay(), day(2018, 12, 31));
  EXPECT_EQ(stock::SUTUEARSET(), 6);
  const std::vector<double> w1{100, 120, 110}, w2{50, 60, 55}, kept{90, 90, 90};
  EXPECT_EQ(prices("szlatet", "ELSZAMAR", "ELSZAMAR2", "ELSZAMAR3"),
            (std::vector<std::vector<double>>{w1, w2, kept, w1, kept, kept, kept}))
      << "warehouse 1, warehouse 2, a warehouse without a record, the header's site, no header, a closed period, no prices";
  EXPECT_EQ(prices("szalltet", "ELSZAMAR", "ELSZAMAR2", "ELSZAMAR3"), (std::vector<std::vector<double>>{w1}));
  EXPECT_EQ(prices("bsztet", "BEELSZAR", "BEELSZAR2", "BEELSZAR3"), (std::vector<std::vector<double>>{w1}));
  EXPECT_EQ(prices("forg", "FAR", "FAR2", "FAR3"), (std::vector<std::vector<double>>{w1}));
  EXPECT_EQ(stock::SUTUEARSET(), 0) << "a second run writes nothing";
}

TEST_F(SettlementRefresh, WithoutJournalPeriodsEveryLineCounts) {
  EXPECT_EQ(stock::SUTU_EARSET(Value(1), Value("A-100"), Value::array({Value::number(1), Value::number(2), Value::number(3)})), 6);
  EXPECT_EQ(prices("szlatet", "ELSZAMAR", "ELSZAMAR2", "ELSZAMAR3")[5], (std::vector<double>{1, 2, 3}));
}

}  // namespace
}  // namespace vab::testing
