// The text scrambler: round trips for every code page 852 character, also through a character
// field of a table; the cycle of eight shifts; the shift table as a setting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rt/codepage.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/scrambler.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class ScramblerTest : public UtilTest {};

std::string all256() {
  std::string b;
  for (int c = 0; c < 256; ++c) b.push_back(static_cast<char>(c));
  return rt::toUtf8(b, rt::CodePage::Cp852);
}

TEST_F(ScramblerTest, RoundTripsAndTheCycle) {
  EXPECT_EQ(ENCRYPT("", 1), "");
  for (const std::string& text : {std::string("12345"), std::string("árvíztűrő tükörfúrógép"), all256()}) {
    const std::string s = ENCRYPT(text, 1);
    EXPECT_NE(s, text);
    EXPECT_EQ(rt::utf8Length(s), rt::utf8Length(text));
    EXPECT_EQ(ENCRYPT(s, -1), text);
  }
  // The ninth character gets the first shift again.
  const auto bytes = byteList(encode(ENCRYPT("AAAAAAAAA", 1)));
  ASSERT_EQ(bytes.size(), 9u);
  EXPECT_EQ(bytes[8], bytes[0]);
  EXPECT_EQ(bytes[0], 'A' + encryptShifts()[0]);
  // Near the ends of the range the sum wraps.
  const auto high = byteList(encode(ENCRYPT(cp852({255, 0}), 1)));
  EXPECT_EQ(high[0], (255 + encryptShifts()[0]) % 256);
  EXPECT_EQ(byteList(encode(ENCRYPT(cp852({0}), -1)))[0], 256 - encryptShifts()[0]);
}

TEST_F(ScramblerTest, ScrambledTextsSurviveACharacterField) {
  const std::string file = (dir_ / "SCR.DBF").string();
  table::createTable(file, {{"ADAT", 'C', 254, 0}}, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = file;
  table::WorkArea& a = *table::workAreas().area(table::workAreas().use(spec));
  const std::string text = all256();
  const std::vector<std::string> parts = {std::string(rt::utf8Left(text, 128)), std::string(rt::utf8Mid(text, 128))};
  for (const auto& part : parts) {
    ASSERT_TRUE(a.append());
    a.fieldPut("ADAT", Value(ENCRYPT(part, 1)));
    a.commit();
    a.unlockAll();
    a.goTo(a.recNo());
    const std::string back = a.fieldGet("ADAT").stringOr("");
    EXPECT_EQ(ENCRYPT(std::string(rt::utf8Left(back, rt::utf8Length(part))), -1), part);
  }
}

TEST_F(ScramblerTest, ShiftTableFromTheSetting) {
  ::setenv("VAB_ENCRYPT_SHIFTS", "1,2,3,4,5,6,7,8", 1);
  EXPECT_EQ(encode(ENCRYPT("AAAAAAAAA", 1)), "BCDEFGHIB");
  ::setenv("VAB_ENCRYPT_SHIFTS", "1,2,3", 1);  // incomplete: the built-in table
  EXPECT_EQ(encryptShifts()[0], 7);
  ::unsetenv("VAB_ENCRYPT_SHIFTS");
}

}  // namespace
