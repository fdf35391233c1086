// The order and offer line tables: computed columns, installation variants, the offer copy and
// the invoiced-value field added to an older order line table.
#include <gtest/gtest.h>

#include <fstream>

#include "db/dict/dict_fixture.h"
#include "platform/table/python_reader.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class OrderLineTest : public testing::DictTest {
 protected:
  std::vector<std::string> titles(const char* desc) {
    std::vector<std::string> r;
    for (const Value& v : db::titlesOf(pub(desc)).items) r.push_back(v.asString());
    return r;
  }
  size_t fieldsOnDisk() {
    EXPECT_TRUE(DBSELECT(pub("rendtet"), Value(false), Value(1)));
    const size_t n = table::workAreas().need("t").structure().size();
    table::workAreas().closeAll();
    return n;
  }
};

TEST_F(OrderLineTest, ComputedColumnsRoundAsNumbers) {
  // Quantities with more decimals than any column shows.
  std::vector<FieldDef> f = catalogueFields("RENDTET");
  f[3].len = 12;
  f[3].dec = 5;
  f[6].len = 12;
  f[6].dec = 5;
  remake("RENDTET", f);
  double unit = 0;
  stand("KEREK1AR", [&](rt::Args) { return Value::number(unit); });
  stand("NET1AR", [&](rt::Args) { return Value::number(unit * 3); });
  runAll();
  const Value fo = pub("RendtetFoSp");
  ASSERT_TRUE(DBSELECT(pub("rendtet"), Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("t");
  ASSERT_TRUE(a.append());
  auto eval = [&](int col) { return (*fo.asArray()->at(col).asArray()->at(2).asBlock())().asNumber(); };
  struct Case {
    double ordered, delivered, unit;
    double netUnit, toDeliver, valueToDeliver;
  } cases[] = {
      {3, 0, 0.333, 0.33, 3, 1.00},             // 3 × 0.333 shows 1.00
      {2, 5, 10, 10, 0, 0},                     // more delivered than ordered
      {1.23456, 0, 2, 2, 1.235, 2.47},          // three decimals of quantity
      {1, 0, 123456789.004, 123456789, 1, 123456789},  // wider than any picture: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ordered);
    unit = c.unit;
    a.fieldPut(4, Value::number(c.ordered));
    a.fieldPut(7, Value::number(c.delivered));
    EXPECT_DOUBLE_EQ(eval(8), c.netUnit);
    EXPECT_DOUBLE_EQ(eval(11), c.toDeliver);
    EXPECT_DOUBLE_EQ(eval(12), c.valueToDeliver);
  }
  table::workAreas().closeAll();
  // Totals and the offer columns share the order columns.
  EXPECT_EQ(pub("RendtetLstSp").asArray(), fo.asArray());
  EXPECT_EQ(pub("RendtetSumSp").asArray()->at(5).asArray(), fo.asArray()->at(12).asArray());
  const Value aj = pub("AjtetFoSp");
  ASSERT_EQ(aj.asArray()->size(), 12u);
  EXPECT_EQ(aj.asArray()->at(9).asArray(), fo.asArray()->at(9).asArray());
  EXPECT_EQ(aj.asArray()->at(11).asArray()->at(1).asArray(), pub("rendfeja").asArray());
  EXPECT_EQ(pub("AjtetSumSp").asArray()->size(), 3u);
}

TEST_F(OrderLineTest, VariantsAndTheOfferCopy) {
  switchTo("LW_C", true);
  switchTo("RIZEVAZIT", true);
  marker("KOLTSEGV.TXT");
  runAll();
  const std::vector<std::string> order = titles("rendtet"), offer = titles("rendteta");
  ASSERT_EQ(order.size(), 14u);
  EXPECT_EQ(order[7], "Tömeg");
  EXPECT_EQ(order[8], "Rendelésszám");
  EXPECT_EQ(order[9], "Szorzószám");
  EXPECT_EQ(order[13], order[10]);  // both the invoice notes title
  EXPECT_EQ(db::titlesOf(pub("agtor")).at(5).asString(), "Rajzszám");
  EXPECT_EQ(pub("RendtetFoSp").asArray()->size(), 17u);
  ASSERT_EQ(offer.size(), 14u);
  EXPECT_EQ(offer[0], "Ajánlatszám");
  EXPECT_EQ(offer[3], "Ajánlott mennyiség");
  EXPECT_EQ(offer[7], "Tömeg");
  TableDesc o(pub("rendteta"));
  ASSERT_EQ(o.indexCount(), 4);
  EXPECT_EQ(o.index(1).name, "RTETA_SZ");
  EXPECT_EQ(o.index(1).title.asString(), "Rendelésszám");
  EXPECT_EQ(o.index(4).name, "RTETA_SFT");
  EXPECT_EQ(o.index(4).title.asString(), "Száll.megr.");
  EXPECT_EQ(TableDesc(pub("rendtet")).index(4).name, "RTET_SFT");
}

TEST_F(OrderLineTest, ItemSetsShowTheirHeader) {
  struct Case {
    bool lwc, byCode;
    size_t list, report;
  } cases[] = {{false, false, 19, 13}, {true, true, 22, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lwc);
    switchTo("LW_C", c.lwc);
    std::filesystem::remove(std::filesystem::path(root_) / "ACIKKSOR.TXT");
    if (c.byCode) marker("ACIKKSOR.TXT");
    runAll();
    const Value fo = pub("RendFoSp"), kim = pub("RendKimSp"), aj = pub("AjFoSp");
    ASSERT_EQ(fo.asArray()->size(), c.list);
    ASSERT_EQ(kim.asArray()->size(), c.report);
    ASSERT_EQ(aj.asArray()->size(), 19u);
    EXPECT_EQ(pub("AjKimSp").asArray()->size(), 13u);
    EXPECT_EQ(pub("RendLstSp").asArray(), fo.asArray());
    EXPECT_EQ(pub("RendSumSp").asArray()->at(5).asArray(), fo.asArray()->at(15).asArray());
    EXPECT_EQ(pub("RendKimSumSp").asArray()->at(2).asArray(), fo.asArray()->at(14).asArray());
    EXPECT_EQ(kim.asArray()->at(1).asArray(), fo.asArray()->at(5).asArray());
    EXPECT_EQ(kim.asArray()->at(2).isNumeric(), c.byCode);
    // The customer through the header: {rendfej, 1, {partner, 6, 3}}; offers through theirs.
    const rt::Array& customer = *fo.asArray()->at(5).asArray();
    EXPECT_EQ(customer.at(1).asArray(), pub("rendfej").asArray());
    EXPECT_EQ(customer.at(3).asArray()->at(1).asArray(), pub("partner").asArray());
    EXPECT_EQ(aj.asArray()->at(5).asArray()->at(1).asArray(), pub("rendfeja").asArray());
    EXPECT_EQ(pub("AjKimSp").asArray()->at(9).asArray()->at(1).asArray(), pub("rendfeja").asArray());
  }
  // Year and month of the offer's deadline, from the offer header.
  std::string asked;
  stand("KODKIF", [&asked](rt::Args a) -> Value {
    asked = TableDesc(a[1]).alias() + " " + std::to_string(a[3].asInt());
    return Value(rt::Date::fromYmd(2019, 3, 15));
  });
  const Value deadline = pub("AjFoSp").asArray()->at(17);
  EXPECT_EQ((*deadline.asArray()->at(2).asBlock())().asString(), "2019.03");
  EXPECT_EQ(asked, "RENDFEJA 8");
}

const char* kRead = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w')
out.write('%s %d %s %d\n' % (t.field_names[-1].upper(), len(t), ','.join(str(r['rtrendszam']) for r in t),
                             sum(1 for r in t if dbf.is_deleted(r))))
t.close()
)PY";

TEST_F(OrderLineTest, AnOlderOrderLineTableGainsTheInvoicedValueOnce) {
  remake("RENDTET", catalogueFields("RENDTET", 10));
  {
    table::OpenSpec os;
    os.file = root_ + "/RENDTET.DBF";
    os.alias = "L";
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(os));
    for (int n : {7, 8}) {
      ASSERT_TRUE(a.append());
      a.fieldPut(1, Value(n));
    }
    a.deleteRecord();
    a.commit();
    table::workAreas().closeAll();
  }
  runAll();  // its index files
  table::workAreas().closeAll();
  switchTo("RIGEP", true);
  // Held by another station: neither converted nor titled for the missing field.
  {
    OtherStation other(root_, pub("rendtet"));
    ASSERT_TRUE(other.opened);
    boxes.clear();
    runAll();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(titles("rendtet")[10], "Hét");
    EXPECT_EQ(pub("RendtetFoSp").asArray()->size(), 15u);
  }
  EXPECT_EQ(fieldsOnDisk(), 10u);
  runAll();
  EXPECT_EQ(titles("rendtet")[10], "Kiszámlázott");
  EXPECT_EQ(titles("rendtet")[8], titles("szlafej")[16]);
  EXPECT_EQ(pub("RendtetFoSp").asArray()->size(), 16u);
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  EXPECT_EQ(fieldsOnDisk(), 11u);
  const std::string out = root_ + "/read.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/read.py", kRead, {root_ + "/RENDTET.DBF", out}), 0);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "RTKISZAML 2 7,8 1");
  const std::string before = bytes("RENDTET.DBF");
  runAll();
  EXPECT_EQ(bytes("RENDTET.DBF"), before);
}

}  // namespace
}  // namespace vab
