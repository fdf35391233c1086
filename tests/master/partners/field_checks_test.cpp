// The partner form's entry checks: address lengths, the duplicate tax number, the ledger
// account, the address entries filled from the stored address, and the marker-file switches.
#include <gtest/gtest.h>

#include "master/partners/field_checks.h"
#include "master/partners/partner_fixture.h"

namespace vab::testing {
namespace {

class FieldChecks : public PartnerTest {
 protected:
  // The partner table selected as the form edits it, standing on partner `code`.
  table::WorkArea* onPartner(int code) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->seek(Value(code), false);
    return wa;
  }
  static std::string chars(size_t n, char c = 'x') { return std::string(n, c); }
};

TEST_F(FieldChecks, AddressLinesAgainstTheFieldWidth) {
  seed("partner", {{{"PSZAM", Value(1)}}});
  onPartner(1);
  const struct {
    int a, b, c, d, e;
    bool fits;
  } cases[] = {{11, 11, 11, 11, 11, false}, {11, 11, 11, 11, 10, true}, {25, 4, 25, 0, 0, true}, {30, 4, 25, 0, 0, false}};
  for (const auto& c : cases) {
    boxes.clear();
    Value& get = values(35);
    int i = 31;
    for (int n : {c.a, c.b, c.c, c.d, c.e}) get.asArray()->at(static_cast<size_t>(i++)) = Value(" " + chars(static_cast<size_t>(n)) + "  ");
    EXPECT_EQ(partners::CIMLENELL(Value(31)), c.fits) << c.a << " " << c.e;
    EXPECT_EQ(boxes.size(), c.fits ? 0u : 1u);
    if (!c.fits) {
      EXPECT_EQ(titles.back(), "Cím hossz hiba !");
      EXPECT_EQ(boxes.back(), "A cím adatok rövidítendők !");
    }
  }
  // Characters, not bytes.
  Value& get = values(35);
  for (int i = 31; i <= 35; ++i) get.asArray()->at(static_cast<size_t>(i)) = Value("őőőőőőőőőő");
  EXPECT_TRUE(partners::CIMLENELL(Value(31)));
}

TEST_F(FieldChecks, DeliveryAddressAtMost80) {
  const struct {
    size_t line;
    bool fits;
  } cases[] = {{6, false}, {5, true}};
  for (const auto& c : cases) {
    boxes.clear();
    Value& get = values(38);
    get.asArray()->at(7) = Value(chars(60));
    for (size_t i = 36; i <= 38; ++i) get.asArray()->at(i) = Value(chars(c.line, 'y'));
    EXPECT_EQ(partners::CIMLENELLSZ(Value(36)), c.fits) << c.line;
    EXPECT_EQ(boxes.size(), c.fits ? 0u : 1u);
    if (!c.fits) {
      EXPECT_EQ(titles.back(), "Szállítási cím hossz hiba !");
    }
  }
}

TEST_F(FieldChecks, DuplicateTaxNumber) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Első Kft.")}, {"PADO", Value("12345678-1-42")}},
                   {{"PSZAM", Value(2)}, {"PNEV", Value("Második Bt.")}, {"PADO", Value("87654321-2-13")}}});
  table::WorkArea* wa = onPartner(1);
  activate(true, Value("12345678-1-42"));
  EXPECT_TRUE(partners::P_VANADO()) << "the partner's own number";
  EXPECT_TRUE(boxes.empty());

  wa = onPartner(2);
  const uint32_t here = wa->recNo();
  const int order = wa->order();
  const struct {
    const char* answer;
    bool accepted;
  } cases[] = {{"N", false}, {"I", true}};
  for (const auto& c : cases) {
    boxes.clear();
    answers = {c.answer};
    EXPECT_EQ(partners::P_VANADO(), c.accepted);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Az adott adószámmal rögzített már partnert:|   1 Első Kft.|Jóváhagyja ?");
    EXPECT_EQ(titles[0], "12345678-1-42");
    EXPECT_EQ(letters[0], "IN");
    EXPECT_EQ(wa->recNo(), here);
    EXPECT_EQ(wa->order(), order);
  }

  // Page Down accepts the form: the question comes all the same.
  boxes.clear();
  answers = {"N"};
  form::SETGETLASTKEY(Value(3));
  EXPECT_FALSE(partners::P_VANADO());
  EXPECT_EQ(boxes.size(), 1u);
  form::SETGETLASTKEY(Value(0));

  boxes.clear();
  activate(false, Value("12345678-1-42"));
  EXPECT_TRUE(partners::P_VANADO()) << "an entry left unchanged is not searched";
  activate(true, Value("99999999-9-99"));
  EXPECT_TRUE(partners::P_VANADO());
  activate(true, Value(""));
  EXPECT_TRUE(partners::P_VANADO());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FieldChecks, AddressEntriesFromTheStoredAddress) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PCIM", Value("Budapest|1111|Fő u. 1.||")}, {"PSZCIM", Value("Raktár|Győr|9000|Ipari út 2.")}}});
  onPartner(1);
  int asked = 0;
  rt::registerFunction("CIMHNOVEL", [&asked](rt::Args a) {
    ++asked;
    a.ref(1) = Value(10);
    return Value(true);
  });
  Value& fresh = values(35);
  Value extra(10);
  partners::CIMUPDATE(Value(1), Value(30), extra);
  EXPECT_TRUE(fresh.asArray()->at(31).isNil()) << "a new partner's entries stay blank";
  EXPECT_EQ(asked, 0);

  Value& get = values(38);
  partners::CIMUPDATE(Value(2), Value(30), extra);
  const auto at = [&get](size_t i) { return get.asArray()->at(i).stringOr("?"); };
  EXPECT_EQ(at(31), rt::padr("Budapest", 35));
  EXPECT_EQ(at(32), rt::padr("1111", 10));
  EXPECT_EQ(at(33), rt::padr("Fő u. 1.", 35));
  EXPECT_EQ(at(34), rt::padr("", 10));
  EXPECT_EQ(at(35), rt::padr("", 10));
  EXPECT_EQ(at(7), rt::padr("Raktár", 60));
  EXPECT_EQ(at(36), rt::padr("Győr", 25));
  EXPECT_EQ(at(37), rt::padr("9000", 10));
  EXPECT_EQ(at(38), rt::padr("Ipari út 2.", 25));

  // Without the lengthening (or without its switch at all) lines 1 and 3 are 25 wide.
  rt::unregisterFunction("CIMHNOVEL");
  partners::CIMUPDATE(Value(4), Value(30), extra);
  EXPECT_EQ(at(31), rt::padr("Budapest", 25));
}

TEST_F(FieldChecks, MarkerSwitches) {
  EXPECT_FALSE(partners::PARTMANUAL(Value(1)));
  EXPECT_FALSE(partners::HITELKERET());
  Value line("kept");
  EXPECT_FALSE(partners::NOVENYVED(&line));
  EXPECT_EQ(line.stringOr(""), "kept");

  marker("PKODMANU.TXT");
  marker("PHKERET.TXT");
  EXPECT_TRUE(partners::PARTMANUAL(Value(1)));
  EXPECT_FALSE(partners::PARTMANUAL(Value(2))) << "an existing partner's code is never retyped";
  EXPECT_TRUE(partners::HITELKERET());
  EXPECT_TRUE(rt::callFunction("PARTMANUAL", {Value(1)}).logicalOr(false));

  marker("NOVENYV.TXT", "Engedély 12/2024   \r\nsecond line\r\n");
  EXPECT_TRUE(partners::NOVENYVED(&line));
  EXPECT_EQ(line.stringOr(""), "Engedély 12/2024");
  marker("NOVENYV.TXT");
  EXPECT_TRUE(partners::NOVENYVED(&line));
  EXPECT_EQ(line.stringOr("?"), "");
}

TEST_F(FieldChecks, TaxNumberOfAPartner) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PADO", Value("12345678142")}},
                   {{"PSZAM", Value(2)}, {"PADO", Value("12345678-1-42")}},
                   {{"PSZAM", Value(3)}},
                   {{"PSZAM", Value(4)}, {"PADO", Value("HU12345678")}}});
  const struct {
    int code;
    const char* text;
  } cases[] = {{1, "12345678-1-42"}, {2, "12345678-1-42"}, {3, ""}, {4, ""}, {99, ""}};
  for (const auto& c : cases) EXPECT_EQ(partners::PARTADO(Value(c.code)), c.text) << c.code;
  EXPECT_EQ(partners::taxNumberText("123"), "        -1-23");
  EXPECT_EQ(partners::taxNumberText("123456789012"), "********-*-**");
}

TEST_F(FieldChecks, LedgerAccountEmptyWhereAllowed) {
  form::SETOGETACTIVE(Value());
  EXPECT_TRUE(partners::P_FOKELL()) << "no active entry";
  // The chart of accounts lies in the data directory itself: an empty account is allowed.
  activate(true, Value(""));
  EXPECT_TRUE(partners::P_FOKELL());
}

}  // namespace
}  // namespace vab::testing
