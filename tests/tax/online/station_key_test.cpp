#include "tax/online/station_key.h"

#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"

namespace vab::tax {
namespace {

using rt::Value;

TEST(TaxStationKey, FormsTheKeyFromTheSettingsFileName) {
  struct Case {
    const char* file;
    const char* edition;
    int width;
    const char* key;
  } cases[] = {
      {"C:\\VAB\\MENT0007.XPF", "", 6, "0007  "},
      {"/data/vab/MENT0007", "", 4, "0007"},
      {"MENT", "", 6, "MENT  "},            // "MENT" alone is not shortened
      {"WS12", "", 4, "WS12"},              // no folder, no extension: whole
      {"a.b\\MENTX.Y.Z", "", 3, "X.Y"},    // after the last separator, before the last dot
      {"MENT0007", "P", 6, "P0007 "},
      {"MENT0007", "S", 3, "S00"},          // cut to the width
      {"MENTŐRS", "", 4, "ŐRS "},           // width counts letters
  };
  for (const Case& c : cases) EXPECT_EQ(stationKeyFrom(c.file, c.edition, c.width), c.key) << c.file;
}

class TaxStationKeyRun : public ::testing::Test {
 protected:
  void SetUp() override { station_key_detail::reset(); }
  void TearDown() override { station_key_detail::reset(); }
  void standIn(const char* file, const char* program, bool marker) {
    rt::registerFunction("SETMEMFILE", [file](rt::Args) { return Value(file); }, 0, 0);
    rt::registerFunction("PROGNEV", [program](rt::Args) { return Value(program); }, 0, 0);
    rt::registerFunction("VANFILE", [this](rt::Args a) {
      return Value(markerOn_ && a[1].stringOr("") == "SZAMLAZO.TXT");
    }, 1, 1);
    markerOn_ = marker;
  }
  bool markerOn_ = false;
};

TEST_F(TaxStationKeyRun, FirstCallFixesTheKeyForTheRun) {
  standIn("/srv/MENT0042", "VAB", false);
  EXPECT_EQ(OSUSERAZON(10), "0042      ");
  EXPECT_EQ(OSUSERAZON(4), "0042      ");
  EXPECT_EQ(rt::callFunction("OSUSERAZON", {Value(2)}).stringOr(""), "0042      ");
}

TEST_F(TaxStationKeyRun, EditionLetterFollowsTheMarkerAtTheFirstCall) {
  standIn("MENT0042", "ROZI", false);
  EXPECT_EQ(OSUSERAZON(5), "P0042");
  markerOn_ = true;  // created later: the key keeps its letter for the run
  EXPECT_EQ(OSUSERAZON(5), "P0042");
  station_key_detail::reset();
  EXPECT_EQ(OSUSERAZON(5), "S0042");
  station_key_detail::reset();
  standIn("MENT0042", "ROZIX", true);  // only the exact program code takes a letter
  EXPECT_EQ(OSUSERAZON(5), "0042 ");
}

}  // namespace
}  // namespace vab::tax
