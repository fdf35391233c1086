#include "ui/form/field_cipher.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "ui/form/form_values.h"
#include "form_fixture.h"

namespace vab::testing {
namespace field_cipher_tests {

using rt::Value;

// Text from code page 852 codes, and back.
std::string fromCodes(std::initializer_list<int> codes) {
  std::string b;
  for (int c : codes) b += static_cast<char>(c);
  return rt::cp852ToUtf8(b);
}
std::vector<int> codesOf(const std::string& text) {
  std::string b;
  EXPECT_TRUE(rt::utf8ToCp852(text, b).ok()) << text;
  std::vector<int> codes;
  for (char c : b) codes.push_back(static_cast<unsigned char>(c));
  return codes;
}
std::string allCodes() {
  std::string b;
  for (int c = 0; c < 256; ++c) b += static_cast<char>(c);
  return rt::cp852ToUtf8(b);
}

class FieldCipher : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    field_cipher_detail::reset();
    ::unsetenv("VAB_FIELD_KEY");
    // The form fixture stands in for the checksum; these tests use the program's own.
    for (const auto& f : replaced_)
      if (f.name == "R_CHKSUM") rt::registerFunction(f.name, f.fn, f.minArgs, f.maxArgs, f.pure);
  }
  void TearDown() override {
    ::unsetenv("VAB_FIELD_KEY");
    field_cipher_detail::reset();
    FormTest::TearDown();
  }
  static Value call(const char* fn, std::vector<Value> args) { return rt::callFunction(fn, std::move(args)); }
};

const std::string kBuiltIn = "r*Zc]QqlAVE/goM<?a~=5O-mQ%|cZ[~PP1JyOG-?F*POK(Y-%zqq?5bge|qy%><CX|RL$@U![&]R8ra.";

TEST_F(FieldCipher, RoundTripsKeepLengthAndInvert) {
  struct Case {
    std::string text, key;
  } cases[] = {
      {"", ""},
      {"", "kulcs"},
      {allCodes(), ""},                   // every code, the default key
      {allCodes(), fromCodes({255, 1})},  // sums past 255 wrap
      {"Árvíztűrő tükörfúrógép", "ő"},    // accented letters in text and key
      {std::string(200, 'x'), "AB"},      // longer than the key
      {"  blanks  ", "   "},              // a blank key means the default key
  };
  for (const auto& c : cases) {
    const Value enc = call("TDENC", {Value(c.text), Value(c.key)});
    EXPECT_EQ(rt::utf8Length(enc.asString()), rt::utf8Length(c.text)) << c.text;
    EXPECT_EQ(call("TDDEC", {enc, Value(c.key)}).asString(), c.text) << c.text;
    if (!c.text.empty()) {
      EXPECT_NE(enc.asString(), c.text);
    }
  }
  // A blank key is the default key; the key restarts with every value.
  EXPECT_EQ(TDENC("  blanks  ", "   "), TDENC("  blanks  "));
  EXPECT_EQ(codesOf(TDENC("AAAAA", "ab")), (std::vector<int>{162, 163, 162, 163, 162}));
  EXPECT_EQ(codesOf(TDENC(fromCodes({255, 0}), fromCodes({1, 255}))), (std::vector<int>{0, 255}));
  EXPECT_EQ(codesOf(TDDEC(fromCodes({0, 5}), "a")), (std::vector<int>{159, 164}));
}

TEST_F(FieldCipher, FixedVectorPinsTheBuiltInKey) {
  // Stored values depend on the built-in key: 'A'+'r', 'B'+'*', 'C'+'Z', 'é'(130)+'c'(99) mod 256.
  EXPECT_EQ(codesOf(TDENC("ABCé")), (std::vector<int>{179, 108, 157, 229}));
  EXPECT_EQ(rt::utf8Length(DEFKEY()), 80u);
}

TEST_F(FieldCipher, KeyStartBySetting) {
  struct Case {
    Value shift;
    size_t start;
  } cases[] = {{Value(), 1}, {Value(0), 1}, {Value(20), 1}, {Value(40), 1}, {Value(5), 5}, {Value(19), 19}, {Value(25), 5}, {Value(-3), 1}};
  for (const auto& c : cases) {
    rt::PrivateScope s;
    if (!c.shift.isNil()) s.declare("nEncShift", c.shift);
    EXPECT_EQ(DEFKEY(), kBuiltIn.substr(c.start - 1)) << rt::debugString(c.shift);
  }
  rt::PrivateScope s;
  s.declare("nEncShift", Value(5));
  DEFKEY(std::string(40, 'k'));
  EXPECT_EQ(DEFKEY(), std::string(40, 'k'));  // 40 characters are never cut
  DEFKEY(std::string(41, 'k'));
  EXPECT_EQ(DEFKEY(), std::string(37, 'k'));
}

TEST_F(FieldCipher, InstallationKeyBySettingOrDefkey) {
  ::setenv("VAB_FIELD_KEY", "telepites", 1);
  EXPECT_EQ(call("DEFKEY", {}).asString(), "telepites");
  EXPECT_EQ(TDENC("abc"), TDENC("abc", "telepites"));
  EXPECT_EQ(call("DEFKEY", {Value("sajat")}).asString(), "sajat");  // kept for the run
  EXPECT_EQ(call("DEFKEY", {Value("")}).asString(), "sajat");
  EXPECT_EQ(TDDEC(TDENC("abc", "sajat")), "abc");
}

TEST_F(FieldCipher, EncipheredTablesAndTheirFields) {
  openTelep();
  auto& p = openPartner();  // current
  (void)p;
  rt::publics::set("aEncrypt", Value::array({Value::array({Value("PARTNER")}),
                                             Value::array({Value("TELEP"), Value::array({Value(2)})}),
                                             Value::array({Value("PARTNER"), Value::array({Value(1)})})}));
  struct Case {
    const char* alias;
    bool on;
    std::vector<int> fields;
  } cases[] = {{"PARTNER", true, {1, 2, 9}},  // no list: the current table's character fields
               {"TELEP", true, {2}},
               {"partner", false, {}},  // compared exactly
               {"RAKTAR", false, {}}};
  for (const auto& c : cases) {
    std::vector<Value> argv{Value(c.alias), Value("old")};
    const Value on = rt::callFunction("ENCRYPTKELL", rt::Args(std::span<Value>(argv)));
    EXPECT_EQ(on.asLogical(), c.on) << c.alias;
    if (!c.on) {
      EXPECT_TRUE(argv[1].isNil()) << c.alias;
      continue;
    }
    std::vector<int> got;
    for (const Value& v : argv[1].asArray()->items) got.push_back(static_cast<int>(v.asInt()));
    EXPECT_EQ(got, c.fields) << c.alias;
  }
  // The switch is looked at once per run.
  rt::publics::clearAll();
  EXPECT_TRUE(call("VANENCRYPT", {}).asLogical());
  field_cipher_detail::reset();
  EXPECT_FALSE(call("VANENCRYPT", {}).asLogical());
  rt::publics::set("aEncrypt", Value::array({Value::array({Value("PARTNER")})}));
  EXPECT_FALSE(call("VANENCRYPT", {}).asLogical());
}

TEST_F(FieldCipher, EveryCodeSurvivesACharacterField) {
  table::createTable(root_ + "/KODOK.DBF", {table::FieldDef{"SZOVEG", 'C', 256, 0}});
  table::OpenSpec o;
  o.file = root_ + "/KODOK.DBF";
  auto& wa = table::workAreas();
  ASSERT_EQ(wa.use(o, 3), 3);
  wa.select(3);
  ASSERT_TRUE(wa.area(3)->append());
  const std::string stored = TDENC(allCodes());
  wa.area(3)->fieldPut(1, Value(stored));
  wa.area(3)->commit();
  wa.close(3);
  ASSERT_EQ(wa.use(o, 3), 3);
  wa.area(3)->goTop();
  const Value back = wa.area(3)->fieldGet(1);
  EXPECT_EQ(codesOf(back.asString()), codesOf(stored));
  EXPECT_EQ(TDDEC(back.asString()), allCodes());
}

TEST_F(FieldCipher, GeneratedFormShowsPlainAndStoresEnciphered) {
  rt::publics::set("aEncrypt", Value::array({Value::array({Value("PARTNER"), Value::array({Value(2)})})}));
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  p.fieldPut(1, Value("K1"));
  p.fieldPut(2, Value(TDENC(rt::padr("Kovács Éva", 20))));
  rt::PrivateScope s;
  Value aGet = s.declare("aGet", Value::array(std::vector<Value>(9)));
  Value fields = Value::array({spec(Value(1)), spec(Value(2))});
  AGETGEN(Value(), fields, 2);
  EXPECT_EQ(aGet.asArray()->at(2).asString(), rt::padr("Kovács Éva", 20));
  EXPECT_EQ(aGet.asArray()->at(1).asString(), rt::padr("K1", 5));  // not listed: as stored
  aGet.asArray()->at(2) = Value(rt::padr("Új Név", 20));
  AGETFELD(fields, 2);
  EXPECT_EQ(p.fieldGet(2).asString(), TDENC(rt::padr("Új Név", 20)));
  EXPECT_EQ(p.fieldGet(1).asString(), rt::padr("K1", 5));
  // The write-back stamped the program's checksum of what it wrote.
  EXPECT_EQ(rt::rtrim(p.fieldGet(9).asString()), R_CHKSUM());
  EXPECT_EQ(R_CHKSUM().size(), 6u);
}

class RecordChecksum : public FieldCipher {
 protected:
  table::WorkArea& openChecked() {
    using table::FieldDef;
    table::createTable(root_ + "/SZAMLA.DBF",
                       {FieldDef{"KOD", 'C', 5, 0}, FieldDef{"NEV", 'C', 10, 0}, FieldDef{"DB", 'N', 5, 0},
                        FieldDef{"DATUM", 'D', 8, 0}, FieldDef{"AKTIV", 'L', 1, 0}, FieldDef{"MEGJ", 'M', 10, 0},
                        FieldDef{"SZLAPLD", 'N', 3, 0}, FieldDef{"SZPELDANY", 'N', 3, 0},
                        FieldDef{"SZFELADSZ", 'C', 5, 0}, FieldDef{"RCHKSUM", 'C', 6, 0}});
    table::OpenSpec o;
    o.file = root_ + "/SZAMLA.DBF";
    auto& wa = table::workAreas();
    EXPECT_EQ(wa.use(o, 4), 4);
    wa.select(4);
    auto& a = *wa.area(4);
    EXPECT_TRUE(a.append());
    a.fieldPut("KOD", Value("A1"));
    a.fieldPut("NEV", Value("Kovács"));
    a.fieldPut("DB", Value(12));
    a.fieldPut("DATUM", Value(rt::Date::fromYmd(2026, 12, 17)));
    a.fieldPut("AKTIV", Value(true));
    return a;
  }
};

TEST_F(RecordChecksum, NoChecksumFieldGivesEmptyText) {
  auto& t = openTelep();
  table::workAreas().select(2);
  ASSERT_TRUE(t.append());
  EXPECT_EQ(call("R_CHKSUM", {}).asString(), "");
}

TEST_F(RecordChecksum, FixedVectorAndTheFieldsThatCount) {
  auto& a = openChecked();
  const std::string base = call("R_CHKSUM", {}).asString();
  EXPECT_EQ(base, "376252");  // pins the accumulators and the digit reduction
  EXPECT_NE(call("R_CHKSUM", {Value(0)}).asString(), base);  // a given 0 counts
  struct Case {
    const char* field;
    Value value;
    bool changes;
  } cases[] = {{"SZLAPLD", Value(3), false},     {"SZPELDANY", Value(2), false}, {"SZFELADSZ", Value("X"), false},
               {"MEGJ", Value("memo"), false},    {"RCHKSUM", Value("999999"), false},
               {"KOD", Value("A2"), true},        {"NEV", Value("Kovacs"), true},  {"DB", Value(13), true},
               {"DATUM", Value(rt::Date::fromYmd(2026, 12, 18)), true}, {"AKTIV", Value(false), true}};
  for (const auto& c : cases) {
    const Value before = a.fieldGet(c.field);
    a.fieldPut(c.field, c.value);
    EXPECT_EQ(R_CHKSUM() != base, c.changes) << c.field;
    a.fieldPut(c.field, before);
    EXPECT_EQ(R_CHKSUM(), base) << c.field;
  }
}

TEST_F(RecordChecksum, DeletedFormBothWays) {
  auto& a = openChecked();
  const std::string live = R_CHKSUM();
  a.deleteRecord();
  const std::string deleted = R_CHKSUM();
  EXPECT_NE(deleted, live);
  for (size_t i = 0; i < 6; ++i) EXPECT_NE(deleted[i], live[i]);
  EXPECT_EQ(call("R_CHKSUMDEL", {Value(live)}).asString(), deleted);
  EXPECT_EQ(R_CHKSUMDEL(deleted), live);
  a.recall();
  EXPECT_EQ(R_CHKSUM(), live);
}

}  // namespace field_cipher_tests
}  // namespace vab::testing
