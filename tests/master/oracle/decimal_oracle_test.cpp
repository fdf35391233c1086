// The decimal oracle of the line being typed: unit price, line value, VAT, gross and forint
// values driven with generated quantities, prices, discounts and rates (many of them ties at the
// half fillér), each compared with the same computation done exactly in whole units. The seed is
// fixed; the first case that differs is named with its inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decimal_oracle.h"
#include "master/master_fixture.h"
#include "master/prices/decimals.h"
#include "master/prices/entry_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing::oracle {
namespace {

using rt::Value;

class DecimalOracle : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("oracle");
    openDataDir();
  }
  void markers(const char* szekerek, const char* sztkerek) {
    std::filesystem::remove(data_ / "SZEKEREK.TXT");
    std::filesystem::remove(data_ / "SZTKEREK.TXT");
    if (szekerek) std::ofstream(data_ / "SZEKEREK.TXT", std::ios::binary) << szekerek;
    if (sztkerek) std::ofstream(data_ / "SZTKEREK.TXT", std::ios::binary) << sztkerek;
    prices::SETKEREKIT();
  }
  void TearDown() override {
    markers(nullptr, nullptr);
    closeDataDir();
  }
};

// The line being typed (unit price, line value, VAT, gross and forint values, with a line
// discount and a header discount) in three settings of decimals, domestic and in EUR.
TEST_F(DecimalOracle, LineValuesVatAndForintValuesOfTheLineBeingTyped) {
  Gen g;
  Tally t;
  std::string vatCode;
  rt::registerFunction("TAGKIF", [&vatCode](rt::Args) { return Value(vatCode); }, 0, 3);
  rt::registerFunction("DEVKEREK", [](rt::Args) { return Value(2); }, 0, 1);
  struct Profile {
    const char *sze, *szt;
    int unitDom, unitDev, lineDom, lineDev;
  };
  const Profile profiles[] = {{nullptr, nullptr, 1, 2, 1, 2}, {"0\r\n2\r\n", "0\r\n3\r\n", 0, 2, 0, 3}, {"2\r\n4\r\n", "2\r\n4\r\n", 2, 4, 2, 4}};
  for (const Profile& p : profiles) {
    markers(p.sze, p.szt);
    for (int n = 0; n < 1200; ++n) {
      const bool domestic = n % 2 == 0;
      // Amounts are told at six decimals at most: a header discount of as many decimals as a
      // line value of the setting leaves room for.
      const int lineDecimals = domestic ? p.lineDom : p.lineDev;
      const Dec qty = g.quantity(200000), price = g.amount(2000000), disc = g.percent(), head = g.percent(std::min(2, 4 - lineDecimals));
      const Dec vat = g.vat();
      const Dec rate = g.rate();
      const bool withHead = n % 3 == 0;
      vatCode = rt::str(static_cast<double>(vat.u), 2, 0);
      rt::PrivateScope scope;
      std::vector<Value> get(12), fej(30);
      get[3] = Value(nearest(qty), 3);
      get[4] = Value(nearest(price), 2);
      get[5] = Value(nearest(disc), 2);
      fej[18] = Value(domestic ? "" : "EUR");
      fej[24] = Value(nearest(head), 2);
      scope.declare("aGet", Value::array(get));
      scope.declare("aFejGet", Value::array(fej));
      scope.declare("nFejEngPos", Value(withHead ? 25 : 0));
      table::workAreas().select(table::workAreas().freeArea());
      const std::string inputs = text(qty) + " x " + text(price) + " less " + text(disc) + " %, header " +
                                 (withHead ? text(head) : std::string("-")) + " %, VAT " + text(vat) + ", rate " + text(rate) +
                                 (domestic ? ", HUF" : ", EUR") + ", decimals " + std::to_string(p.unitDom) + "/" + std::to_string(p.lineDev);

      const Dec unitExact = percentOff(price, disc);
      const Dec unit = at(unitExact, domestic ? p.unitDom : p.unitDev);
      t.noteTie(unitExact, domestic ? p.unitDom : p.unitDev);
      t.check("GKEREKEAR", inputs, prices::GKEREKEAR(), unit);
      const Dec netExact = mul(qty, unit);
      const Dec net = at(netExact, domestic ? p.lineDom : p.lineDev);
      t.noteTie(netExact, domestic ? p.lineDom : p.lineDev);
      t.check("GNETAR", inputs, prices::GNETAR(), net);
      const Dec base = withHead ? percentOff(net, head) : net;
      const Value dom(domestic);
      // Without a rate: the VAT in whole forints.
      {
        const Dec vatExact = percentOf(base, vat);
        t.noteTie(vatExact, 0);
        const Dec v = at(vatExact, 0);
        t.check("GBRUTTOSZAM(0)", inputs, prices::GBRUTTOSZAM(0, Value(), Value(6), dom), v);
        t.check("GBRUTTOSZAM(1)", inputs, prices::GBRUTTOSZAM(1, Value(), Value(6), dom), add(v, base));
      }
      // With a rate: the VAT in the currency's decimals, then forints.
      {
        const Value r(nearest(rate), 5);
        const Dec v = at(percentOf(base, vat), 2);
        const Dec vatForint = mul(v, rate), grossForint = mul(add(base, v), rate);
        t.noteTie(vatForint, 2);
        t.noteTie(grossForint, p.lineDev);
        t.check("GBRUTTOSZAM(0,rate)", inputs, prices::GBRUTTOSZAM(0, r, Value(6), dom), at(vatForint, 2));
        t.check("GBRUTTOSZAM(1,rate)", inputs, prices::GBRUTTOSZAM(1, r, Value(6), dom), at(grossForint, p.lineDev));
        t.check("GBRUTTOSZAM(2,rate)", inputs, prices::GBRUTTOSZAM(2, r, Value(6), dom), v);
        t.check("GBRUTTOSZAM(3,rate)", inputs, prices::GBRUTTOSZAM(3, r, Value(6), dom), add(base, v));
        const Dec forint = mul(net, rate);
        t.noteTie(forint, p.lineDev);
        t.check("GNETARDFT", inputs, prices::GNETARDFT(nearest(rate)), at(forint, p.lineDev));
      }
    }
  }
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 300) << "the generated figures meet ties at the half fillér";
  EXPECT_EQ(t.cases, 3 * 1200 * 9);
}

}  // namespace
}  // namespace vab::testing::oracle
