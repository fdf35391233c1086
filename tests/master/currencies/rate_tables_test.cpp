// The currency and rate tables as the dictionary run describes them from the files present: the
// rate model, the currency table of the code check, the captions of the layouts and
// installations, the keys of the bank rates under four-digit years, and the newest-first index
// of the forint rates as an independent reader of the index file sees it.
#include <fstream>
#include <iterator>

#include "currency_fixture.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/table/index_test_util.h"

namespace vab::testing::currencies {
namespace {

namespace cur = vab::currencies;

class CurTables : public ::testing::Test {
 protected:
  void TearDown() override { dir.close(); }
  // A descriptor's element (2 titles, 3 headings) as one text.
  static std::string joined(const char* desc, int element) {
    const Value d = rt::publics::get(desc);
    if (!TableDesc::isDescriptor(d)) return "<none>";
    std::string out;
    for (const Value& v : d.asArray()->at(element).asArray()->items) out += (out.empty() ? "" : "|") + v.stringOr("?");
    return out;
  }
  static std::string indexKey(const char* desc, int n) { return TableDesc(rt::publics::get(desc)).index(n).key; }
  static std::string indexName(const char* desc, int n) { return TableDesc(rt::publics::get(desc)).index(n).name; }
  CurrencyDir dir;
};

TEST_F(CurTables, TheFilesPresentFixTheRateModel) {
  struct Case {
    const char* name;
    RateFiles files;
    const char* firm;
    int model;
    const char* checkedAgainst;  // DEVDBF's file
    bool deviza0, arf;
    const char* devizaField2;  // the title of field 2 of `deviza`
  } cases[] = {
      {"none", {}, "Demo Kft.", 0, "DEVIZA", false, false, "Deviza név"},
      {"DEVIZA alone", {"DATED4"}, "Demo Kft.", 0, "DEVIZA", false, false, "Deviza név"},
      {"forint rates", {"DATED4", true}, "Demo Kft.", 1, "DEVIZA0", true, false, "Dátum"},
      {"bank rates", {nullptr, false, true}, "Demo Kft.", 2, "DEVIZA", false, true, "Deviza név"},
      {"both sets", {"DATED4", true, true}, "Demo Kft.", 2, "DEVIZA", true, true, "Dátum"},
      {"ZIPENIZ keeps out the bank rates", {"DATED4", true, true}, "Zipeniz Kft", 1, "DEVIZA0", true, false, "Dátum"},
      {"ZIPENIZ without forint rates", {nullptr, false, true}, "ZIPENIZ", 0, "DEVIZA", false, false, "Deviza név"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.make(c.files);
    dir.open([&] { rt::publics::set("FelhNev", Value(c.firm)); });
    EXPECT_EQ(cur::DEVTIP(), c.model);
    EXPECT_EQ(rt::callFunction("DEVTIP").numberOr(-1), c.model);
    EXPECT_EQ(TableDesc(cur::DEVDBF()).file(), c.checkedAgainst);
    EXPECT_EQ(TableDesc::isDescriptor(rt::publics::get("deviza0")), c.deviza0);
    EXPECT_EQ(TableDesc::isDescriptor(rt::publics::get("arf")), c.arf);
    EXPECT_EQ(TableDesc::isDescriptor(rt::publics::get("arfm")), c.arf);
    EXPECT_EQ(rt::publics::get("deviza").asArray()->at(2).asArray()->at(2).stringOr(""), c.devizaField2);
    EXPECT_TRUE(rt::publics::get("bDtoChar").isBlock());
    dir.close();
  }
}

TEST_F(CurTables, LayoutsAndInstallationsSetTheCaptions) {
  struct Case {
    const char* name;
    const char* layout;
    bool kavadazoti, kozepArf;
    const char* titles;
    const char* headings;
  } cases[] = {
      {"four fields", "DATED4", false, false, "Devizanem|Dátum|Vételi;árfolyam|Eladási;árfolyam",
       "Devizanem|Dátum|Vételi;árfolyam|Eladási;árfolyam"},
      {"four fields, middle rate", "DATED4", true, true, "Devizanem|Dátum|Közép-;árfolyam|Közép-;árfolyam",
       "Devizanem|Dátum|Közép-;árfolyam|Közép-;árfolyam"},
      {"five fields", "DATED5", false, false, "Deviza kód|Egység|Vétel|Eladás|Dátum",
       "Dev.kód|Egys.|Vétel|Eladás|Dátum"},
      {"five fields, KAVADAZOTI", "DATED5", true, false, "Deviza kód|Egység|Unicredit|MNB|Dátum",
       "Dev.kód|Egys.|Unicredit|MNB|Dátum"},
      {"five fields, KAVADAZOTI and the middle rate", "DATED5", true, true,
       "Deviza kód|Egység|Középárfolyam|Középárfolyam|Dátum", "Dev.kód|Egys.|Közép-;árfolyam|Közép-;árfolyam|Dátum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::registerFunction("KAVADAZOTI", [on = c.kavadazoti](rt::Args) { return Value(on); }, 0, 0);
    dir.make({c.layout, true});
    dir.open([&] {
      if (c.kozepArf) rt::publics::set("lKozepArf", Value(true));
    });
    EXPECT_EQ(joined("deviza", 2), c.titles);
    EXPECT_EQ(joined("deviza", 3), c.headings);
    EXPECT_EQ(cur::devizaHasUnit(), std::string(c.layout) == "DATED5");
    // The index titles stay those of the four-field list.
    const TableDesc d(rt::publics::get("deviza"));
    EXPECT_EQ(d.index(1).title.stringOr(""), "Devizanem");
    EXPECT_EQ(d.index(2).title.stringOr(""), "Dev.nem+Dátum");
    EXPECT_EQ(d.index(3).title.stringOr(""), "Dátum");
    EXPECT_EQ(d.index(2).key, "Dev_Ind(DEVKOD,DEVDAT)");
    EXPECT_EQ(joined("deviza0", 2), "Devizanem kód|Deviza neve|Egység");
    EXPECT_EQ(joined("deviza0", 3), "Dev.kód|Deviza név|Egys.");
    dir.close();
  }
  rt::unregisterFunction("KAVADAZOTI");
}

TEST_F(CurTables, FourDigitYearsChangeTheBankRateKeysAndTheDateBlock) {
  rt::DateFormatScope format("yyyy.mm.dd");
  struct Case {
    const char* name;
    bool arf;
    Value ev2000;
    const char* firm;
    const char* key3;
    const char* key4;
    const char* dateText;
    const char* names;  // index names of arf, then arfm
  } cases[] = {
      {"two-digit keys", true, Value(false), "Demo Kft.", "ARBANK+ARDEV+DtoC(ARDAT)", "ARBANK+DtoC(ARDAT)+ARDEV",
       "2019.03.05", "ARF_B ARF_BD ARF_BDI ARF_BID ARFM_KOD"},
      {"four-digit years", true, Value(true), "Demo Kft.", "ARBANK+ARDEV+DtoS(ARDAT)", "ARBANK+DtoS(ARDAT)+ARDEV",
       "20190305", "ARF_B ARF_BD ARF_BDI ARF_BID ARFM_KOD"},
      {"without ARF the block stays", false, Value(true), "Demo Kft.", "", "", "2019.03.05", ""},
      {"VOGAP", true, Value(true), "Vogap Bt", "ARBANK+ARDEV+DtoS(ARDAT)", "ARBANK+DtoS(ARDAT)+ARDEV", "20190305",
       "ARF_DEV ARF_BAN ARF_OSZ ARF_OSZ1 ARFM_DEV"},
      {"FEMUS", true, Value(), "FEMUS KFT", "ARBANK+ARDEV+DtoC(ARDAT)", "ARBANK+DtoC(ARDAT)+ARDEV", "2019.03.05",
       "ARF_DEV ARF_BAN ARF_OSZ ARF_OSZ1 ARFM_DEV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.make({nullptr, false, c.arf});
    dir.open([&] {
      rt::publics::set("lEv2000", c.ev2000);
      rt::publics::set("FelhNev", Value(c.firm));
    });
    Value arg[] = {Value(ymd(2019, 3, 5))};
    EXPECT_EQ(rt::evalBlock(rt::publics::get("bDtoChar"), arg).stringOr(""), c.dateText);
    EXPECT_EQ(cur::dateKeyText(ymd(2019, 3, 5)), c.dateText);
    if (c.arf) {
      EXPECT_EQ(indexKey("arf", 3), c.key3);
      EXPECT_EQ(indexKey("arf", 4), c.key4);
      std::string names;
      for (int n = 1; n <= 4; ++n) names += indexName("arf", n) + " ";
      names += indexName("arfm", 1);
      EXPECT_EQ(names, c.names);
      const bool variant = std::string(c.names).find("ARF_DEV") != std::string::npos;
      EXPECT_EQ(indexKey("arf", 1), variant ? "ARDEV" : "UPPER(ARDEV)");
      EXPECT_EQ(indexKey("arfm", 1), variant ? "Hupper(ARDEV)" : "UPPER(ARDEV)");
      EXPECT_EQ(TableDesc(rt::publics::get("arf")).index(3).title.stringOr(""), "bank+dev.nem+Dátum");
      EXPECT_EQ(joined("arf", 2), "Deviza|Bank|Dátum|Egység|Vétel|Eladás|Közép|Dollár|Keresztárfolyam|1 $");
      EXPECT_EQ(joined("arfm", 3), "Deviza|Egység|Vétel|Eladás|Közép|Dollár|1 $");
      // The keys written and the seek key agree: a rate of the day is found by bDtoChar.
      dir.seed("arf", {{{"ARDEV", Value("EUR")}, {"ARBANK", Value("MNB  ")}, {"ARDAT", Value(ymd(2019, 3, 5))}}});
      ASSERT_TRUE(DBSELECT(rt::publics::get("arf"), Value(false), Value(3)));
      EXPECT_TRUE(table::workAreas().currentArea()->seek(Value("MNB  EUR" + cur::dateKeyText(ymd(2019, 3, 5)))));
    }
    dir.close();
  }
}

TEST_F(CurTables, TheDatedIndexHoldsEachCurrencyNewestFirst) {
  dir.make({"DATED4", true});
  dir.open();
  auto rate = [](const char* code, rt::Date d, double buy) {
    return Row{{"DEVKOD", Value(code)}, {"DEVDAT", Value(d)}, {"DEVVETEL", Value::number(buy)}};
  };
  dir.seed("deviza", {rate("EUR", ymd(2019, 3, 1), 315), rate("USD", ymd(2019, 3, 4), 280),
                      rate("EUR", ymd(2019, 3, 5), 317), rate("EUR", ymd(2019, 3, 3), 316),
                      rate("EUR", ymd(2018, 12, 31), 320)});
  table::workAreas().closeAll();
  std::ifstream in(dir.file("DEV_KDAT.NTX"), std::ios::binary);
  ASSERT_TRUE(in) << "DEV_KDAT.NTX";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const table::testutil::Entries entries = table::testutil::readNtxIndependently(bytes);
  std::vector<uint32_t> order;
  for (const auto& e : entries) order.push_back(e.second);
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 4, 1, 5, 2}));
  // The key: the code and each digit of the date complemented.
  ASSERT_FALSE(entries.empty());
  std::string want = "EUR";
  for (char ch : std::string("20190305")) want.push_back(static_cast<char>(256 - static_cast<unsigned char>(ch)));
  EXPECT_EQ(entries.front().first, want);
  EXPECT_EQ(cur::DEV_IND("EUR", ymd(2019, 3, 5)), "EUR" + rt::descend("20190305"));
  ASSERT_NE(rt::findFunction("DEV_IND"), nullptr);
  EXPECT_TRUE(rt::findFunction("DEV_IND")->pure);  // index keys run in restricted mode
}

TEST_F(CurTables, TheBankCodesAreDescribedWhenTheirTableIsThere) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    dir.make({nullptr, false, true, present});
    dir.open();
    EXPECT_EQ(TableDesc::isDescriptor(rt::publics::get("vbank")), present);
    if (present) {
      EXPECT_EQ(TableDesc(rt::publics::get("vbank")).file(), "VBANK");
      EXPECT_EQ(joined("vbank", 2), "Bankkód|Bank neve");
    }
    dir.close();
  }
}

}  // namespace
}  // namespace vab::testing::currencies
