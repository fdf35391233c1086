// Repairs of the movement numbers and codes.
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_repairs.h"

namespace vab::testing {
namespace {

class MovementRepairs : public MovementTest {
 protected:
  static FieldValues movement(int number, int code, int out, int in) {
    return {{"FSZAM", Value(number)}, {"FMOZGAS", Value(code)}, {"FKIRAKTAR", Value(out)}, {"FBERAKTAR", Value(in)}};
  }
  // Field n of every movement record in record order.
  static std::vector<int> column(int field) {
    std::vector<int> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (uint32_t rec = 1; rec <= wa->lastRec(); ++rec) {
      wa->goTo(rec);
      r.push_back(static_cast<int>(wa->fieldGet(field).numberOr(0)));
    }
    return r;
  }
  static double counter() {
    Value save;
    EXPECT_TRUE(DBSET(rt::publics::get("allomany"), save, Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    const double n = wa->seek(Value("FORG    "), false) ? wa->fieldGet(2).numberOr(0) : -1;
    DBREST(save);
    return n;
  }
};

TEST_F(MovementRepairs, NumbersRepairedOnlyWhereEmptyOrTwice) {
  seed("allomany", {{{"ALLNEV", Value("FORG    ")}, {"ALLSORSZ", Value(3)}}});
  seed("forg", {movement(1, 1, 1, 0), movement(7, 1, 1, 0), movement(0, 1, 1, 0), movement(7, 1, 1, 0), movement(3, 1, 1, 0)});
  answers = {"N"};
  EXPECT_FALSE(stock::FORGELL());
  EXPECT_EQ(column(1), (std::vector<int>{1, 7, 0, 7, 3})) << "nothing without a yes";
  answers = {"I"};
  EXPECT_TRUE(stock::FORGELL());
  EXPECT_EQ(column(1), (std::vector<int>{1, 7, 8, 9, 3})) << "numbers that stand are kept";
  EXPECT_EQ(counter(), 9);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("FORG"), std::string::npos) << "the question names what changes";
}

TEST_F(MovementRepairs, MovementCodes) {
  marker("MOZGKOD.TXT", "3");
  seed("forg", {movement(1, 1, 1, 0), movement(2, 1, 1, 2), movement(3, 0, 1, 2), movement(4, 0, 1, 0)});
  stock::FORGJAV();
  EXPECT_EQ(column(2), (std::vector<int>{3, 1, 1, 0}));
}

TEST_F(MovementRepairs, RunningNumberFromTheRecord) {
  seed("forg", {movement(0, 1, 1, 0), movement(5, 1, 1, 0)});
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  for (uint32_t rec : {1u, 2u}) {
    wa->goTo(rec);
    ASSERT_TRUE(wa->rlock());
    EXPECT_TRUE(stock::FSORSZGEN());
    wa->commit();
  }
  wa->unlockAll();
  EXPECT_EQ(column(1), (std::vector<int>{1, 5}));
}

}  // namespace
}  // namespace vab::testing
