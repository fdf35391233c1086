// The transfer voucher's unit column reaches the order module's article values: the unit of the
// typed article comes through RTAGKIF, no longer through the voucher's own look-up.
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_state.h"
#include "stock/movements/movement_transfer.h"

namespace vab::testing {
namespace {

using TransferUnit = MovementTest;

TEST_F(TransferUnit, TheUnitColumnAsksTheOrderModule) {
  seed("agtor", {{{"ASZAM", Value("D-400")}, {"ANEV", Value("Szeg")}, {"AMEE", Value("db")}}});
  const rt::FunctionInfo* real = rt::findFunction("RTAGKIF");
  ASSERT_NE(real, nullptr);
  const rt::NativeFn forward = real->fn;
  std::vector<std::pair<double, std::string>> asked;
  rt::registerFunction("RTAGKIF", [&](rt::Args a) {
    const Value r = forward(a);
    asked.emplace_back(a[1].numberOr(0), r.stringOr("?"));
    return r;
  });
  std::string unit;
  rt::registerFunction("TETBROWSE", [&](rt::Args) {
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array(std::vector<Value>(20)));
    stock::setAt(3, Value("D-400"));
    stock::FTETSZAM();
    unit = std::string(rt::rtrim(stock::getAt(15).stringOr("")));
    return Value();
  });
  std::vector<Value> head(15);
  head[2] = Value(1);
  head[3] = Value(2);
  head[4] = Value(rt::Date::fromYmd(2024, 5, 15));
  head[9] = Value(0);
  stock::ARUROGZ(Value::array(std::move(head)), Value("H"), {}, Value("-"), Value(1), {});
  EXPECT_EQ(unit, "db");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), (std::pair<double, std::string>{3, "db "}));
}

}  // namespace
}  // namespace vab::testing
