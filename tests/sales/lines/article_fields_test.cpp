// A document line's article data: read from the article table the descriptor in `agtor` names
// (the commercial range after the header switched to it), VAT codes at the performance date, the
// partner's VAT code of the line under entry, the unit in the user's language, the date taken
// from the line's own header while stepping between documents, and the line form's computed
// entries.
#include "sales/lines/article_fields.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/arrays.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "sales/lines/lines_fixture.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using namespace sales::lines;

// The VAT code at the performance date, as the VAT rules would give it: marked, to be seen.
Value vatAtDateStandIn(rt::Args a) { return Value("*" + a[1].stringOr("?")); }

class ArticleFieldsTest : public LineFormTest {
 protected:
  void SetUp() override {
    LineFormTest::SetUp();
    add("agtor", {{"ASZAM", Value("N1")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db ")}, {"AAFA", Value("27")},
                  {"AAFAE", Value("18")}});
    add("agtor", {{"ASZAM", Value("N2")}, {"ANEV", Value("Lemez")}, {"AMEE", Value("kg ")}, {"AAFA", Value("27")}});
    add("agtor", {{"ASZAM", Value("N3")}, {"ANEV", Value("Rúd")}, {"AMEE", Value("xx ")}, {"AAFA", Value(" 5")}});
    invoice("K", {{"SZMEGJ", Value("2007.03 telj")}});
    storedLine("K", 1, "N1", 1, 100, 0, "27");
    storedLine("K", 2, "NINCS", 1, 100, 0, "27");
    rt::registerFunction("AFAELL2006", vatAtDateStandIn, 1, 1);
  }
  int aafaePos() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor")));
    return table::workAreas().currentArea()->fieldPos("AAFAE");
  }
  // The line table current on its record `rec`.
  void onLine(uint32_t rec) {
    onLines();
    table::workAreas().currentArea()->goTo(rec);
  }
};

TEST_F(ArticleFieldsTest, FieldsOfTheLinesArticle) {
  onLine(1);
  struct Case {
    Value field;
    const char* expected;
  } cases[] = {
      {Value(2), "Csavar"}, {Value(3), "db"}, {Value(6), "*27"}, {Value("AAFAE"), "*18"}, {Value("ANEV"), "Csavar"},
  };
  for (const Case& c : cases) {
    const Value v = AGKIF(c.field);
    EXPECT_EQ(rt::rtrim(v.stringOr("?")), c.expected) << c.field.stringOr("") << c.field.numberOr(0);
  }
  // The line's own work area stays current and on its record.
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "SZLATET");
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 1u);
  // An article the table lacks: the field's empty value.
  onLine(2);
  EXPECT_EQ(AGKIF(Value(2)).stringOr("?"), std::string(40, ' '));
  EXPECT_EQ(AGKIF(Value(7)).numberOr(-1), 0);
}

TEST_F(ArticleFieldsTest, TheArticleTableInUseIsTheOneTheDescriptorNames) {
  // The commercial range: a copy of the article table under its own name, its name changed there.
  EXPECT_TRUE(DB_IO(rt::publics::get("agtor"), DBIO_CLOSE));
  std::filesystem::copy_file(data_ / "AGTOR.DBF", data_ / "AGTORK.DBF");
  Value agtor = rt::publics::get("agtor");
  agtor.asArray()->at(1).asArray()->at(1) = Value("AGTORK");
  const char* indexes[] = {"AGTORKSZ", "AGTORKNV", "AGTORKVK"};
  for (size_t n = 1; n <= 3; ++n) agtor.asArray()->at(3 + n).asArray()->at(1) = Value(indexes[n - 1]);
  ASSERT_TRUE(DBSELECT(agtor, Value(false), Value(1)));
  table::WorkArea* k = table::workAreas().currentArea();
  ASSERT_TRUE(k->seek(Value(rt::padr("N1", 14)), false));
  ASSERT_TRUE(DB_IO(agtor, DBIO_RLOCK));
  k->fieldPut("ANEV", Value("Csavar (ker.)"));
  DB_IO(agtor, DBIO_UNLOCK);
  EXPECT_EQ(MELYAGTOR().asArray()->at(1).asArray()->at(1).stringOr(""), "AGTORK");
  EXPECT_EQ(ACTAGTOR(), table::workAreas().areaOf("AGTORK"));
  onLine(1);
  EXPECT_EQ(rt::rtrim(AGKIF(Value(2)).stringOr("")), "Csavar (ker.)");
  set(3, Value("N1"));
  EXPECT_EQ(rt::rtrim(TAGKIF(Value(2)).stringOr("")), "Csavar (ker.)");
}

TEST_F(ArticleFieldsTest, NotOpenIsAreaZero) {
  EXPECT_TRUE(DB_IO(rt::publics::get("agtor"), DBIO_CLOSE));
  EXPECT_EQ(ACTAGTOR(), 0);
  // A look-up opens it rather than fail.
  onLine(1);
  EXPECT_EQ(rt::rtrim(AGKIF(Value(2)).stringOr("")), "Csavar");
  EXPECT_GT(ACTAGTOR(), 0);
  EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), "SZLATET");
}

TEST_F(ArticleFieldsTest, TheVatCodeOfTheLineUnderEntryByPartner) {
  const int aafae = aafaePos();
  ASSERT_GT(aafae, 0);
  onLines();
  struct Case {
    const char* article;
    Value field, domestic, alt;
    const char* expected;
  } cases[] = {
      {"N1", Value(6), Value(false), Value(0), "* 0"},       // foreign, no export field: zero rate
      {"N1", Value(6), Value(false), Value(aafae), "*18"},   // foreign: the export code
      {"N1", Value(6), Value(true), Value(aafae), "*27"},    // domestic: the article's code
      {"N1", Value(6), Value(), Value(), "*27"},             // not said: domestic
      {"N1", Value(3), Value(), Value(), "db "},
      {"N1", Value(2), Value(), Value(), "Csavar"},
      {"", Value(6), Value(true), Value(0), "*  "},          // no article: the empty code, dated
      {"", Value(6), Value(false), Value(0), "* 0"},
      {"", Value(3), Value(), Value(), "   "},
  };
  for (const Case& c : cases) {
    set(3, Value(c.article));
    const Value v = TAGKIF(c.field, c.domestic, c.alt);
    EXPECT_EQ(c.field.asNumber() == 2 ? rt::rtrim(v.stringOr("?")) : v.stringOr("?"), c.expected)
        << "'" << c.article << "' field " << c.field.asNumber() << " domestic " << c.domestic.logicalOr(true);
  }
  set(3, Value(""));
  EXPECT_EQ(TAGKIF(Value(7)).numberOr(-1), 0);  // a number field's empty value
}

TEST_F(ArticleFieldsTest, TheUnitInTheUsersLanguage) {
  seedTable("meegys", std::vector<Fields>{{{"KOD", Value("db ")}, {"NEV", Value("darab")}, {"NEVA", Value("piece")}},
                                          {{"KOD", Value("kg ")}, {"NEV", Value("kilogramm")}}});
  DBSELECT(rt::publics::get("meegys"));
  const int neva = table::workAreas().currentArea()->fieldPos("NEVA");
  onLines();
  rt::publics::set("nMEMezo", Value(neva));
  struct Case {
    int language;
    const char* article;
    const char* expected;
  } cases[] = {
      {3, "N1", "piece"},  // English name
      {3, "N2", "kg "},    // no English name: the code
      {3, "N3", "xx "},    // a unit the table lacks: the code
      {1, "N1", "db "},    // Hungarian: the code
  };
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", Value(c.language));
    set(3, Value(c.article));
    EXPECT_EQ(rt::rtrim(TAGKIF(Value(3)).stringOr("?")), rt::rtrim(c.expected)) << c.article << " " << c.language;
  }
  rt::publics::set("R_Nyelv", Value(1));
}

TEST_F(ArticleFieldsTest, StepToAnotherDocumentTakesItsPerformanceDate) {
  rt::PrivateScope scope;
  Value& date = scope.declare("dTeljDat", Value(ymd(2024, 1, 1)));
  onLine(1);
  const Value header = rt::publics::get("szlafej");
  // Not stepping, or not viewing: the date stays.
  EXPECT_EQ(MAGKIF(Value(6), Value(4), header).stringOr(""), "*27");
  EXPECT_EQ(date.asDate(), ymd(2024, 1, 1));
  {
    VAB_PROC("SZLAMOVE");
    onLine(1);
    MAGKIF(Value(6), Value(2), header);
    EXPECT_EQ(date.asDate(), ymd(2024, 1, 1));
    // Stepping in view: the header's performance date (the VAT rules not there keep it).
    rt::unregisterFunction("AFADAT");
    EXPECT_EQ(MAGKIF(Value(6), Value(4), header).stringOr(""), "*27");
    EXPECT_EQ(date.asDate(), ymd(2025, 3, 10));
    // With the VAT rules, the date they read from the date and the remark.
    rt::registerFunction("AFADAT", [](rt::Args a) {
      return rt::rtrim(a[2].stringOr("")) == "2007.03 telj" ? Value(ymd(2007, 3, 1)) : a[1];
    }, 2, 2);
    MAGKIF(Value(6), Value(4), header);
    EXPECT_EQ(date.asDate(), ymd(2007, 3, 1));
    // Whatever field is asked, the result goes through the VAT-code rule.
    EXPECT_EQ(MAGKIF(Value(2), Value(4), header).stringOr("").substr(0, 7), "*Csavar");
  }
}

TEST_F(ArticleFieldsTest, ComputedEntriesOfTheLineForm) {
  set(4, Value(3.0, 2));
  auto block = [](std::function<Value()> f) { return Value(rt::CodeBlock::fromFunction([f](rt::Args) { return f(); })); };
  auto spec = [](const char* heading, int slot) {
    return Value::array({Value(heading), Value(), Value("N"), Value(slot), Value("")});
  };
  double price = 10;
  const Value list = Value::array({
      Value::array({Value(4), Value(), Value(), Value(), block([] { return Value(-1); })}),  // a table field: skipped
      Value::array({spec("Nettó", 16), Value(), Value(), Value(), block([&] { return Value::number(price * 3); })}),
      Value::array({spec("Dupla", 17), Value(), Value(), Value(), block([] {
                      Value aGet;
                      rt::findVar("aGet", aGet);
                      return Value::number(aGet.asArray()->at(4).numberOr(0) * 2);
                    })}),
  });
  rt::PrivateScope scope;
  scope.declare("TBFldVez", list);
  // The form shows entry 2 in a display field; entry 3 is not placed on it.
  auto shown = fakeObj({{"cargo", Value(2)}});
  auto other = fakeObj({{"cargo", Value()}});
  auto data = fakeObj({{"aSpecKod", Value::array({val(other), val(shown)})}});
  form::SETOGETDATA(val(data));
  EXPECT_TRUE(KSTETSZAM());
  Value aGet;
  rt::findVar("aGet", aGet);
  EXPECT_EQ(aGet.asArray()->at(4).numberOr(0), 3);  // the table field untouched
  EXPECT_EQ(aGet.asArray()->at(16).numberOr(0), 30);
  EXPECT_EQ(aGet.asArray()->at(17).numberOr(0), 6);
  ASSERT_EQ(shown->count("SETDATA"), 1);
  EXPECT_EQ(shown->members["VALUE"].numberOr(0), 30);
  EXPECT_EQ(other->count("SETDATA"), 0);
  // A range: only its entries.
  price = 20;
  set(4, Value(5.0, 2));
  EXPECT_TRUE(KSTETSZAM(Value(3)));
  EXPECT_EQ(aGet.asArray()->at(16).numberOr(0), 30);
  EXPECT_EQ(aGet.asArray()->at(17).numberOr(0), 10);
  EXPECT_TRUE(KSTETSZAM(Value(1), Value(2)));
  EXPECT_EQ(aGet.asArray()->at(16).numberOr(0), 60);
  EXPECT_EQ(shown->count("SETDATA"), 2);
  form::entry_state_detail::reset();
}

TEST_F(ArticleFieldsTest, LineTableSelectedByItsArea) {
  onLines();
  const int lines = table::workAreas().current();
  DBSELECT(rt::publics::get("agtor"));
  KSTETFILE(Value(lines));
  EXPECT_EQ(table::workAreas().current(), lines);
  // By name, as the field list's block calls it.
  DBSELECT(rt::publics::get("agtor"));
  rt::callFunction("KSTETFILE", {Value(lines)});
  EXPECT_EQ(table::workAreas().current(), lines);
}

}  // namespace
}  // namespace vab::testing
