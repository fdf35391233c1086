// Posting a disposition choice: sale, sales return and return of received goods, each row lot
// first and then its link; a missing lot, a lot another station holds and a link table another
// station holds write nothing of their row and are named; the choice table goes on every way
// out; the plain lot of an incoming item is committed and let go.
#include <filesystem>

#include "other_workstation.h"
#include "platform/rt/task.h"
#include "stock/lots/dispo/dispo_fixture.h"
#include "stock/lots/dispositions/delivery.h"

namespace vab::testing {
namespace {

using namespace stock::dispo;

struct ChoiceRow {
  int item, lot;
  double quantity;
};

class DispoDelivery : public DispoTest {
 protected:
  void SetUp() override {
    DispoTest::SetUp();
    // The lot tables' indexes made while the tables are still the task's alone; from then on
    // they are shared, as between workstations.
    for (const char* d : {"beszall", "kgykszl"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(false), Value(1)));
      DB_IO(rt::publics::get(d), DBIO_CLOSE);
    }
    rt::publics::set("lNetwork", Value(true));
    // The lock question of the access layer, given up.
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
  }
  // A choice table with the usage table's layout under `alias`, as the choice leaves it.
  std::string choice(const std::vector<ChoiceRow>& rows, const std::string& alias = "KGYKSZLQ") {
    EXPECT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(false), Value(1))) << (boxes.empty() ? "" : boxes.back());
    const auto structure = table::workAreas().currentArea()->structure();
    base_ = rt::createWorkFile(alias, ".DBF");
    base_.resize(base_.size() - 4);
    const int area = makeWorkTable(base_, alias, structure, {{std::filesystem::path(base_).filename().string(), "KKSZTET"}});
    EXPECT_GT(area, 0);
    table::WorkArea* w = table::workAreas().area(area);
    for (const ChoiceRow& r : rows) {
      w->append();
      w->fieldPut(2, Value(r.item));
      w->fieldPut(3, Value(r.lot));
      w->fieldPut(4, Value::number(r.quantity));
    }
    w->commit();
    return alias;
  }
  bool choiceGone(const std::string& alias) {
    return table::workAreas().areaOf(alias) == 0 && !fileThere(base_, ".DBF") && !fileThere(base_, ".NTX");
  }
  std::string base_;
};

TEST_F(DispoDelivery, EachKindPostsItsRows) {
  struct Case {
    const char* what;
    void (*post)(const Value&, const Value&, const Value&);
    Value deliveryNote;
    std::vector<std::string> links;
    std::pair<double, double> lot11, lot12;
  };
  // Each case its own document and lots {10n+1: 5 received, 4 used; 10n+2: 3, 1}.
  const std::vector<Case> cases = {
      {"sale", [](const Value& c, const Value& d, const Value& n) { DISZPOKISZLA(c, d, n); }, Value(),
       {"SZ1 1 11 2.50", "SZ1 2 11 1.00"}, {5, 7.5}, {3, 1}},
      {"sale on a delivery note", [](const Value& c, const Value& d, const Value& n) { DISZPOKISZLA(c, d, n); }, Value(true),
       {"SZ2 1 21 2.50 I", "SZ2 2 21 1.00 I"}, {5, 7.5}, {3, 1}},
      {"sales return", [](const Value& c, const Value& d, const Value& n) { DISZPOKIVISSZA(c, d, n); }, Value(),
       {"SZ3 1 31 -2.50", "SZ3 2 31 -1.00"}, {5, 0.5}, {3, 1}},
      {"return of received goods", [](const Value& c, const Value&, const Value&) { DISPBEVISSZA(c); }, Value(), {}, {1.5, 4}, {3, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const std::string doc = "SZ" + std::to_string(n);
    lots({{10 * n + 1, 5, 4}, {10 * n + 2, 3, 1}});
    line(1, "A-100", 1);
    const int here = table::workAreas().current();
    // Two lines drawing on one lot; a row of 0 is passed over.
    const std::string alias = choice({{1, 10 * n + 1, 2.5}, {2, 10 * n + 1, 1}, {3, 10 * n + 2, 0}});
    table::workAreas().select(here);
    c.post(Value(alias), Value(doc), c.deliveryNote);
    EXPECT_EQ(table::workAreas().current(), here);
    EXPECT_EQ(usageLinks(doc), c.links);
    EXPECT_EQ(lot(10 * n + 1), c.lot11);
    EXPECT_EQ(lot(10 * n + 2), c.lot12);
    EXPECT_TRUE(choiceGone(alias));
    EXPECT_TRUE(boxes.empty());
  }
  EXPECT_TRUE(usageLinks("SZ4").empty());
}

TEST_F(DispoDelivery, RowsOfZeroPostNothingAndTheTableStillGoes) {
  lots({{11, 5, 0}});
  const std::string alias = choice({{1, 11, 0}, {2, 11, -1}});
  DISZPOKISZLA(Value(alias), Value("SZ9"));
  EXPECT_TRUE(usageLinks().empty());
  EXPECT_EQ(lot(11), (std::pair<double, double>{5, 0}));
  EXPECT_TRUE(choiceGone(alias));
  // An empty first argument touches nothing.
  const std::string kept = choice({{1, 11, 1}}, "KGYKSZLR");
  DISZPOKISZLA(Value(), Value("SZ9"));
  EXPECT_GT(table::workAreas().areaOf(kept), 0);
}

TEST_F(DispoDelivery, MissingOrHeldLotWritesNeitherAndIsNamed) {
  lots({{11, 5, 0}, {12, 5, 0}, {13, 5, 0}});
  // Lot 12 (record 2) held by another workstation.
  OtherWorkstation other(data_ / "BESZALL.DBF", OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  const std::string alias = choice({{1, 11, 1}, {2, 999, 1}, {3, 12, 1}, {4, 13, 2}});
  DISZPOKISZLA(Value(alias), Value("SZ9"));
  EXPECT_EQ(usageLinks(), (std::vector<std::string>{"SZ9 1 11 1.00", "SZ9 4 13 2.00"}));
  EXPECT_EQ(lot(11), (std::pair<double, double>{5, 1}));
  EXPECT_EQ(lot(12), (std::pair<double, double>{5, 0}));
  EXPECT_EQ(lot(13), (std::pair<double, double>{5, 2}));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(),
            "A következő diszpozíciók nem kerültek könyvelésre:|Tétel 2, sorszám 999: nincs ilyen beszállítási tétel|"
            "Tétel 3, sorszám 12: a tétel nem zárolható");
  EXPECT_NE(boxes.front().find("kizárólagos használat"), std::string::npos) << "the lock was asked about first";
  EXPECT_TRUE(choiceGone(alias));
}

TEST_F(DispoDelivery, LinkThatCannotBeAppendedLeavesItsLotAlone) {
  lots({{11, 5, 0}});
  OtherWorkstation other(data_ / "KGYKSZL.DBF", OtherWorkstation::Holds::File);
  ASSERT_TRUE(other.took());
  const std::string alias = choice({{1, 11, 1}});
  DISZPOKISZLA(Value(alias), Value("SZ9"));
  other.release();
  EXPECT_TRUE(usageLinks().empty());
  EXPECT_EQ(lot(11), (std::pair<double, double>{5, 0}));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "A következő diszpozíciók nem kerültek könyvelésre:|Tétel 1, sorszám 11: a felhasználás nem rögzíthető");
  // The lot is not left locked: another workstation takes it at once.
  OtherWorkstation after(data_ / "BESZALL.DBF", OtherWorkstation::Holds::Record, 1);
  EXPECT_TRUE(after.took());
}

TEST_F(DispoDelivery, PlainLotOfAnIncomingItemIsCommittedAndLetGo) {
  const std::string path = (data_ / "BSZTWORK.DBF").string();
  table::createTable(path, {{"BSZLSZM", 'N', 10, 0}, {"BTETSZ", 'N', 2, 0}, {"BCIKKSZAM", 'C', 14, 0}, {"BEMENNY", 'N', 10, 2},
                            {"BEEGYSAR", 'N', 10, 2}, {"BEELSZAR", 'N', 10, 2}, {"BEX", 'C', 1, 0}, {"BERVDAT", 'C', 10, 0}});
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = "BSZTWORK";
  const int area = table::workAreas().use(spec, 0);
  table::WorkArea* item = table::workAreas().area(area);
  item->append();
  item->fieldPut(1, Value(777));
  item->fieldPut(2, Value(3));
  item->fieldPut(3, Value("A-100"));
  item->fieldPut(4, Value::number(12.5, 2));
  item->fieldPut(8, Value("2026.06.30"));
  item->commit();
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array({Value(1), Value(777), Value(""), Value(rt::Date::fromYmd(2025, 3, 10))}));
  BSZHFELD();
  BSZHFELD();
  EXPECT_EQ(table::workAreas().current(), area);
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<double> numbers;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    numbers.push_back(w->fieldGet(1).numberOr(0));
    EXPECT_EQ(w->fieldGet(2).numberOr(0), 1);
    EXPECT_EQ(rt::rtrim(w->fieldGet(3).stringOr("")), "A-100");
    EXPECT_EQ(w->fieldGet(4).numberOr(0), 12.5);
    EXPECT_EQ(w->fieldGet(5).numberOr(-1), 0);
    EXPECT_EQ(w->fieldGet(6).numberOr(0), 777);
    EXPECT_EQ(w->fieldGet(7).numberOr(0), 3);
    EXPECT_EQ(rt::rtrim(w->fieldGet(9).stringOr("")), "2026.06.30");
  }
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_GT(numbers[0], 0);
  EXPECT_EQ(numbers[1], numbers[0] + 1) << "numbers drawn from the year's counter";
  // Both lots are free for another workstation at once.
  for (uint32_t rec : {1u, 2u}) {
    OtherWorkstation other(data_ / "BESZALL.DBF", OtherWorkstation::Holds::Record, rec);
    EXPECT_TRUE(other.took()) << rec;
  }
}

}  // namespace
}  // namespace vab::testing
