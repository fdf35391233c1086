#include "ui/form/form_values.h"

#include <gtest/gtest.h>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "form_fixture.h"

namespace vab {
namespace {

using rt::Value;
using testing::spec;

class FormValues : public testing::FormTest {
 protected:
  // The form's fields: KOD, NEV, OSSZEG, KICSI, DB, AKTIV, MEGJ, DATUM.
  Value allFields() {
    std::vector<Value> f;
    for (int i = 1; i <= 8; ++i) f.push_back(spec(Value(i)));
    return Value::array(f);
  }
  Value& declareAGet(rt::PrivateScope& s, size_t n = 9) {
    return s.declare("aGet", Value::array(std::vector<Value>(n)));
  }
  const Value& slot(const Value& aGet, size_t n) { return aGet.asArray()->at(static_cast<int64_t>(n)); }
};

TEST_F(FormValues, NewRecordGivesEmptyValuesByTypeAndDefaults) {
  auto& p = openPartner();
  p.goBottom();  // no record: the phantom record gives the field widths
  rt::PrivateScope s;
  Value aGet = declareAGet(s);
  Value fields = allFields();
  setElem(elem(fields, 8), 6, Value(rt::Date::fromYmd(2026, 12, 17)));  // DATUM defaults to a date
  AGETGEN(Value(), fields, 1, Value(15));
  EXPECT_EQ(slot(aGet, 1).asString(), std::string(5, ' '));
  EXPECT_EQ(slot(aGet, 2).asString(), std::string(20, ' '));
  EXPECT_EQ(slot(aGet, 3).asNumber(), 0);
  EXPECT_EQ(slot(aGet, 6).asString(), "N");
  EXPECT_EQ(slot(aGet, 7).asString(), std::string(15, ' '));
  EXPECT_EQ(slot(aGet, 8).asDate(), rt::Date::fromYmd(2026, 12, 17));
  Value remarks = remarkArray();
  EXPECT_EQ(elem(remarks, 7).asString(), std::string(15, ' '));
  EXPECT_TRUE(elem(remarks, 6).asLogical());
  EXPECT_TRUE(elem(remarks, 1).isNil());

  // A memo with a default keeps NIL in the remark array; the write-back then stores the slot.
  setElem(elem(fields, 7), 6, Value("előre"));
  AGETGEN(Value(), fields, 1);
  EXPECT_TRUE(elem(remarkArray(), 7).isNil());
  ASSERT_TRUE(p.append());
  AGETFELD(fields, 1);
  EXPECT_EQ(p.fieldGet(7).asString(), "előre");
  EXPECT_TRUE(p.fieldGet(8).asDate() == rt::Date::fromYmd(2026, 12, 17));
  EXPECT_FALSE(p.fieldGet(6).asLogical());
}

TEST_F(FormValues, MemoViews) {
  struct Case {
    std::string memo;
    std::string view;
  } cases[] = {
      {"ab\r\ncd", rt::padr("ab\r\ncd", 20)},
      {"első sor\r\nmásodik sor\r\nharmadik", "első sor|második sor"},
      {"abcdefghij\r\nklmnopq\r\n   \r\n ", "abcdefghij|klmnopq  "},
  };
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  for (const auto& c : cases) {
    p.fieldPut(7, Value(c.memo));
    rt::PrivateScope s;
    Value aGet = declareAGet(s);
    AGETGEN(Value(), Value::array({spec(Value(7))}), 2);
    EXPECT_EQ(slot(aGet, 7).asString(), c.view) << c.memo;
    EXPECT_EQ(elem(remarkArray(), 7).asString(), c.memo);
    AGETMEGJR();
  }
}

TEST_F(FormValues, NumericAndLogicalPictures) {
  struct Case {
    int field;
    Value wish;
    bool tagol;
    int mode;
    std::string picture;
  } cases[] = {
      {3, Value(), true, 1, "9999999.99"},   {3, Value(), true, 2, "9999999.99"},
      {3, Value(), true, 3, "9,999,999.99"}, {3, Value(), true, 4, "9,999,999.99"},
      {3, Value(), false, 4, "9999999.99"},  {4, Value(), true, 4, "99999.99"},
      {4, Value(true), false, 4, "99,999.99"}, {4, Value(true), false, 2, "99999.99"},
      {5, Value(), true, 4, "99999"},        {6, Value(), true, 2, "@!"},
  };
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  for (const auto& c : cases) {
    rt::publics::set("SMTagol", Value(c.tagol));
    rt::PrivateScope s;
    declareAGet(s);
    Value f = spec(Value(c.field), {Value(), Value(), c.wish});
    AGETGEN(Value(), Value::array({f}), c.mode);
    EXPECT_EQ(elem(f, 4).asString(), c.picture) << c.field << " mode " << c.mode;
    EXPECT_EQ(f.asArray()->size(), 5u);
    AGETMEGJR();
  }
  // A second fill finds the picture built and keeps it.
  rt::PrivateScope s;
  declareAGet(s);
  Value f = spec(Value(3));
  AGETGEN(Value(), Value::array({f}), 4);
  rt::publics::set("SMTagol", Value(false));
  AGETGEN(Value(), Value::array({f}), 4);
  EXPECT_EQ(elem(f, 4).asString(), "9,999,999.99");
  EXPECT_EQ(STRUPICGEN(RFIELDINFO(42), Value(true), 4), "");
  EXPECT_TRUE(elem(RFIELDINFO(42), 1).isNil());
}

TEST_F(FormValues, PictureFromMask) {
  EXPECT_EQ(PIC_GEN("123.45", false, 4), "999.99");
  EXPECT_EQ(PIC_GEN("   123.45", true, 2), "999999.99");
  EXPECT_EQ(PIC_GEN("    123.45", true, 3), "9,999,999.99");
  EXPECT_EQ(PIC_GEN("1,234", false, 1), "9,999");
}

TEST_F(FormValues, LogicalFieldValidAndWriteBack) {
  std::string buffer;
  standIn("XGETACTIVE", [](rt::Args) { return Value("entry"); });
  standIn("GETBUFFER", [&buffer](rt::Args) { return Value(buffer); });
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  p.fieldPut(6, Value(true));
  rt::PrivateScope s;
  Value aGet = declareAGet(s);
  Value f = spec(Value(6));
  Value fields = Value::array({f});
  AGETGEN(Value(), fields, 2);
  EXPECT_EQ(slot(aGet, 6).asString(), "I");
  ASSERT_TRUE(elem(f, 3).isBlock());
  EXPECT_EQ(elem(f, 3).asBlock()->source(), "{||Log_Ell()}");
  struct Case {
    int lang;
    std::string buffer;
    bool ok;
  } cases[] = {{1, "I", true}, {1, "N", true}, {1, "J", false}, {2, "J", true}, {2, "I", false}, {3, "Y", true}};
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", Value(c.lang));
    buffer = c.buffer;
    EXPECT_EQ(evalBlock(elem(f, 3)).asLogical(), c.ok) << c.lang << c.buffer;
  }
  aGet.asArray()->at(6) = Value("N");
  AGETFELD(fields, 2);
  EXPECT_FALSE(p.fieldGet(6).asLogical());
  aGet.asArray()->at(6) = Value("J");
  AGETFELD(fields, 2);
  EXPECT_TRUE(p.fieldGet(6).asLogical());
  // A VALID of the caller's own stays.
  Value own = spec(Value(6), {Value(), Value(rt::macroBlock("{||.F.}"))});
  AGETGEN(Value(), Value::array({own}), 2, Value(), Value(1));
  EXPECT_EQ(elem(own, 3).asBlock()->source(), "{||.F.}");
}

TEST_F(FormValues, EncipheredFieldRoundTripAndChecksumWrittenLast) {
  // The cipher keeps NEV (field 2) enciphered: each letter one code up.
  rt::publics::set("aEncrypt", Value::array({Value::array({Value("PARTNER")})}));
  standIn("ENCRYPTKELL", [](rt::Args a) {
    a.ref(2) = Value::array({Value(2)});
    return Value(a[1].stringOr("") == "PARTNER");
  });
  auto shift = [](std::string t, int d) {
    for (char& c : t)
      if (c != ' ') c = static_cast<char>(c + d);
    return Value(t);
  };
  standIn("TDENC", [shift](rt::Args a) { return shift(a[1].stringOr(""), 1); });
  standIn("TDDEC", [shift](rt::Args a) { return shift(a[1].stringOr(""), -1); });
  std::string checksumSaw;
  standIn("R_CHKSUM", [&checksumSaw](rt::Args a) {
    auto* area = table::workAreas().currentArea();
    checksumSaw = std::string(rt::rtrim(area->fieldGet(1).asString())) + "/" +
                  std::string(rt::rtrim(area->fieldGet(2).asString())) + "/" + rt::debugString(a[1]);
    return Value("SUM:" + checksumSaw);
  });
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  p.fieldPut(1, Value("ABC"));
  p.fieldPut(2, Value("Jbo"));  // "Ian" enciphered
  rt::PrivateScope s;
  Value aGet = declareAGet(s);
  Value fields = Value::array({spec(Value(1)), spec(Value(2))});
  AGETGEN(Value(), fields, 2);
  EXPECT_EQ(rt::rtrim(slot(aGet, 1).asString()), "ABC");  // not in the list: unchanged
  EXPECT_EQ(rt::rtrim(slot(aGet, 2).asString()), "Ian");
  aGet.asArray()->at(1) = Value("XY");
  aGet.asArray()->at(2) = Value("Pal");
  AGETFELD(fields, 2, Value(12.5, 1));
  EXPECT_EQ(rt::rtrim(p.fieldGet(1).asString()), "XY");
  EXPECT_EQ(rt::rtrim(p.fieldGet(2).asString()), "Qbm");
  // The checksum saw the values just written, and the addend.
  EXPECT_EQ(checksumSaw, "XY/Qbm/12.5");
  EXPECT_EQ(rt::rtrim(p.fieldGet(9).asString()), "SUM:XY/Qbm/12.5");

  // Modes 3 and 4 write nothing, the checksum included.
  for (int mode : {3, 4}) {
    aGet.asArray()->at(1) = Value("ZZ");
    checksumSaw.clear();
    AGETFELD(fields, mode);
    EXPECT_EQ(rt::rtrim(p.fieldGet(1).asString()), "XY");
    EXPECT_EQ(rt::rtrim(p.fieldGet(9).asString()), "SUM:XY/Qbm/12.5");
    EXPECT_TRUE(checksumSaw.empty());
  }
}

TEST_F(FormValues, CipherSwitchedOnWithoutItsServiceIsReported) {
  withdraw("ENCRYPTKELL");
  rt::publics::set("aEncrypt", Value::array({}));
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  rt::PrivateScope s;
  declareAGet(s);
  EXPECT_THROW(AGETGEN(Value(), Value::array({spec(Value(2))}), 2), rt::RuntimeError);
}

TEST_F(FormValues, OtherTablesFieldAndUnboundValue) {
  auto& t = openTelep();
  ASSERT_TRUE(t.append());
  t.fieldPut(2, Value("Győr"));
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  Value telep = Value::array({Value::array({Value("TELEP"), Value("Telephelyek"), Value(false)})});
  Value otherRef = spec(Value::array({telep, Value(9), Value(2)}));  // slot 11
  Value unbound = spec(Value::array({Value("Összeg"), Value(), Value("C"), Value(12), Value("")}));
  Value fields = Value::array({spec(Value(1)), otherRef, unbound});
  rt::PrivateScope s;
  Value aGet = declareAGet(s, 12);
  aGet.asArray()->at(12) = Value("caller's");
  AGETGEN(Value(), fields, 2);
  EXPECT_EQ(rt::rtrim(slot(aGet, 11).asString()), "Győr");
  EXPECT_EQ(slot(aGet, 12).asString(), "caller's");
  EXPECT_EQ(table::workAreas().current(), 1);  // the form's table stays selected
  aGet.asArray()->at(11) = Value("Pécs");
  AGETFELD(fields, 2);
  EXPECT_EQ(rt::rtrim(t.fieldGet(2).asString()), "Pécs");
  EXPECT_EQ(table::workAreas().current(), 1);

  // The other table closed: the write-back reports it through the error handler and, on the
  // handler's default, goes on with the other fields.
  table::workAreas().close(2);
  table::workAreas().select(1);
  std::vector<std::string> seen;
  Value prev = rt::setErrorBlock(Value(rt::errorHandlerBlock([&seen](rt::ErrorInfo& e) {
    seen.push_back(e.operation + ":" + rt::debugString(e.args.empty() ? Value() : e.args[0]));
    return Value(false);
  })));
  aGet.asArray()->at(1) = Value("KK");
  AGETFELD(fields, 2);
  rt::setErrorBlock(prev);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "AGETFELD:\"TELEP\"");
  EXPECT_EQ(rt::rtrim(p.fieldGet(1).asString()), "KK");
  // Without a handler that chooses to go on, the fault stops the write-back.
  EXPECT_THROW(AGETFELD(fields, 2), rt::RuntimeError);
}

TEST_F(FormValues, RemarkArrayNestsOneLevelAndIsKeptPerTask) {
  auto& p = openPartner();
  ASSERT_TRUE(p.append());
  p.fieldPut(7, Value("outer memo"));
  rt::PrivateScope s;
  declareAGet(s);
  Value fields = Value::array({spec(Value(7))});
  AGETGEN(Value(), fields, 2);
  Value outer = remarkArray();
  MGJSET(Value(3), Value("x"));
  MGJSET(Value(99), Value("beyond"));  // beyond the array: nothing
  EXPECT_EQ(elem(outer, 3).asString(), "x");
  SETCLIPMEMO("pasted");
  p.commit();
  p.unlockAll();

  // Another function thread fills a form of its own meanwhile.
  {
    rt::Task other("other");
    rt::TaskScope ts(other);
    table::OpenSpec o;
    o.file = root_ + "/PARTNER.DBF";
    ASSERT_EQ(table::workAreas().use(o, 1), 1);
    table::workAreas().area(1)->goTo(1);
    ASSERT_TRUE(table::workAreas().area(1)->rlock());
    table::workAreas().area(1)->fieldPut(7, Value("their memo"));
    rt::PrivateScope s2;
    s2.declare("aGet", Value::array(std::vector<Value>(9)));
    EXPECT_EQ(memoClipboard(), "");
    SETCLIPMEMO("theirs");
    AGETGEN(Value(), fields, 2);
    EXPECT_EQ(elem(remarkArray(), 7).asString(), "their memo");
    table::workAreas().closeAll();
  }
  EXPECT_EQ(remarkArray().asArray().get(), outer.asArray().get());
  EXPECT_EQ(memoClipboard(), "pasted");

  // A nested fill saves the outer array; AGETMEGJR brings it back.
  AGETGEN(Value(), fields, 2);
  EXPECT_NE(remarkArray().asArray().get(), outer.asArray().get());
  EXPECT_EQ(memoClipboard(), "");
  AGETMEGJR();
  EXPECT_EQ(remarkArray().asArray().get(), outer.asArray().get());
}

}  // namespace
}  // namespace vab
