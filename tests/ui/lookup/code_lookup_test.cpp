// The code look-up: text and value modes, found and missing codes, the code table's order and
// opening, the relation that spares the seek, and the column blocks' cached variants.
#include "ui/lookup/code_lookup.h"

#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "ui/lookup/lookup_fixture.h"

namespace vab::testing {
namespace {

using lookup::KODKIF;
using rt::Value;

using CodeLookupTest = LookupTest;

TEST_F(CodeLookupTest, TextModeFoundAndMissing) {
  EXPECT_EQ(KODKIF(partner, Value("B22")).asString(), "B22    Béta Bt.            ");
  const std::string missing = KODKIF(partner, Value("X9    ")).asString();
  EXPECT_EQ(missing, "X9     Hibás kód !         ");
  // Found and not found texts of a full-width code are equally wide.
  EXPECT_EQ(rt::utf8Length(missing), rt::utf8Length(KODKIF(partner, Value("A1    ")).asString()));
  // A numeric code comes back right-aligned to the code field's width; a five-character name
  // leaves room for the message's first word only.
  Value width;
  EXPECT_EQ(KODKIF(raktar, Value(7), Value(), Value(), &width).asString(), "  7 Hibás");
  EXPECT_EQ(width.asNumber(), 3);
  EXPECT_EQ(KODKIF(raktar, Value(12)).asString(), " 12 Külső");
  EXPECT_EQ(table::workAreas().current(), szlaArea);
}

TEST_F(CodeLookupTest, ValueModeFieldsAndArrays) {
  EXPECT_EQ(KODKIF(partner, Value("A1"), Value(3), Value(false)).asDate(), rt::Date::fromYmd(2019, 5, 12));
  EXPECT_EQ(lookup::kodkifLastType(), "D");
  EXPECT_TRUE(KODKIF(partner, Value("NO"), Value(3), Value(false)).asDate().empty());
  EXPECT_EQ(KODKIF(partner, Value("NO"), Value(4), Value(false)).asNumber(), 0);
  EXPECT_EQ(lookup::kodkifLastType(), "N");

  Value two = KODKIF(partner, Value("C333"), Value::array({Value(2), Value(4)}), Value(false));
  ASSERT_EQ(two.asArray()->size(), 2u);
  EXPECT_EQ(two.asArray()->at(1).asString(), "Gamma Zrt.          ");
  EXPECT_EQ(two.asArray()->at(2).asNumber(), 5);
  EXPECT_EQ(KODKIF(partner, Value("C333"), Value::array(), Value(false)).asArray()->size(), 4u);
  Value empties = KODKIF(partner, Value("NO"), Value::array({Value(2), Value(4)}), Value(false));
  EXPECT_EQ(empties.asArray()->at(1).asString(), std::string(20, ' '));
  EXPECT_EQ(lookup::kodkifLastType(), "N");  // the array forms leave the type alone

  // The block form runs with the code table positioned; the chained form looks up again.
  auto name = rt::CodeBlock::fromFunction([](rt::Args) { return table::workAreas().need("t").fieldGet(2); });
  EXPECT_EQ(KODKIF(partner, Value("A1"), Value::array({Value("x"), Value(name), Value("C")}), Value(false)).asString(),
            "Alfa Kft.           ");
  EXPECT_EQ(lookup::kodkifLastType(), "C");
  EXPECT_EQ(KODKIF(szla, Value("S1"), Value::array({raktar, Value(3), Value(2)}), Value(false)).asString(), "Külső");
  EXPECT_TRUE(KODKIF(szla, Value("S1"), Value::array({Value(true)}), Value(false)).isNil());
  EXPECT_EQ(table::workAreas().current(), szlaArea);
}

TEST_F(CodeLookupTest, OrderAndOpening) {
  // Not open: opened at order 1 and left open.
  ASSERT_EQ(areaOf("PARTNER"), nullptr);
  KODKIF(partner, Value("A1"));
  table::WorkArea* p = areaOf("PARTNER");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->order(), 1);
  EXPECT_TRUE(lookup::DBORDSAV(partner).isNil());
  EXPECT_TRUE(lookup::DBORDSAV(raktar).isNil());  // not open
  // At order 3 the seek runs in order 1 and order 3 comes back.
  p->setOrder(3);
  EXPECT_EQ(lookup::DBORDSAV(partner).asNumber(), 3);
  EXPECT_EQ(KODKIF(partner, Value("B22"), Value(2)).asString(), "B22    Béta Bt.            ");
  EXPECT_EQ(p->order(), 3);
  EXPECT_EQ(p->fieldGet(1).asString(), "B22   ");  // the record found stays current
  EXPECT_EQ(table::workAreas().current(), szlaArea);
}

TEST_F(CodeLookupTest, RelationSparesTheSeek) {
  KODKIF(partner, Value("A1"));
  table::WorkArea* p = areaOf("PARTNER");
  p->setOrder(2);  // names
  table::WorkArea* s = table::workAreas().area(szlaArea);
  s->addRelation(p->number(), "UPPER(\"BÉTA BT.\")");
  s->goTo(1);
  ASSERT_TRUE(p->found());
  // The relation stands on the code: no seek in order 1 (where a name is no code) is made.
  EXPECT_EQ(KODKIF(partner, Value("BÉTA BT.")).asString(), "B22    Béta Bt.            ");
  EXPECT_EQ(p->order(), 2);
  // A code the relation does not stand on is sought, in the order the relation uses.
  EXPECT_EQ(KODKIF(partner, Value("GAMMA ZRT.")).asString(), "C333   Gamma Zrt.          ");
  EXPECT_TRUE(lookup::VANDBREL(szlaArea, p->number()));
  bool expr = true;
  EXPECT_FALSE(lookup::VANDBREL(p->number(), szlaArea, &expr));
  EXPECT_FALSE(expr);  // SZLA's order is a plain field
  s->clearRelations();
}

TEST_F(CodeLookupTest, TableWithoutIndexSearchesFieldOne) {
  KODKIF(partner, Value("A1"));
  table::WorkArea* p = areaOf("PARTNER");
  table::workAreas().select(p->number());
  p->setOrder(0);
  EXPECT_TRUE(lookup::DBKERES(Value("B22   ")));
  EXPECT_TRUE(p->found());
  EXPECT_EQ(p->recNo(), 2u);
  EXPECT_FALSE(lookup::DBKERES(Value("B2")));  // the code must hold the field's whole value
  EXPECT_TRUE(p->eof());
  EXPECT_FALSE(p->found());
  EXPECT_EQ(lookup::KODCONV(Value("12")).asString(), "12");  // field 1 is text
}

TEST_F(CodeLookupTest, ColumnVariantsCacheTheKeyField) {
  KODKIF(raktar, Value(1));
  const int r = areaOf("RAKTAR")->number();
  Value pos, conv;
  // A text code for a numeric key is converted; the cache is filled on the first call.
  EXPECT_EQ(lookup::KODKIF0(Value(r), Value("12"), Value(2), Value(), &pos, &conv).asString(), "Külső");
  EXPECT_EQ(pos.asNumber(), 1);
  EXPECT_TRUE(conv.asLogical());
  // A filled cache is believed, not worked out again.
  pos = Value(2);
  EXPECT_EQ(lookup::KODKIF0(Value(r), Value("12"), Value(2), Value(), &pos, &conv).asString(), "Külső");
  EXPECT_EQ(pos.asNumber(), 2);
  EXPECT_EQ(lookup::KODKIF0(Value(r), Value(1), Value(true), Value(), &pos, &conv).asNumber(), 1);
  EXPECT_EQ(lookup::KODKIF00(Value("RAKTAR"), Value(12), Value(2), Value()).asString(), "Külső");
  EXPECT_EQ(lookup::KODKIF0S(Value(r), Value(99), Value(2), Value()).asString(), "     ");
  EXPECT_EQ(lookup::KODKIF0S(Value(r), Value(99), Value(2), Value(true)).asString(), "     ");  // FOUND() of the last
  Value both = lookup::KODKIF0A(Value(r), Value(12), Value::array({Value(2), Value(1)}), Value());
  EXPECT_EQ(both.asArray()->at(1).asString(), "Külső");
  EXPECT_EQ(both.asArray()->at(2).asNumber(), 12);
  EXPECT_EQ(table::workAreas().current(), szlaArea);
}

TEST_F(CodeLookupTest, CalledFromAText) {
  // By name, as column blocks and filters call it; the width comes back by reference.
  rt::PrivateScope scope;
  scope.declare("nW", Value());
  EXPECT_EQ(rt::macroEval("KODKIF(partner, 'A1', 2, .T., @nW)").asString(), "A1     Alfa Kft.           ");
  EXPECT_EQ(rt::macroEval("nW").asNumber(), 6);
}

}  // namespace
}  // namespace vab::testing
