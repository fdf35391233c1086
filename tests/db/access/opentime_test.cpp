#include "access_fixture.h"

#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace tb = table;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find("\r\n", pos);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

class OpenTimeTest : public AccessTest {
 protected:
  void makeList(const std::vector<std::string>& names) {
    tb::createTable(path("bdbflist.dbf"), {{"DBFNEV", 'C', 8, 0}});
    rt::Task t("maker");
    rt::TaskScope s(t);
    tb::OpenSpec o;
    o.file = path("bdbflist.dbf");
    int n = tb::workAreas().use(o);
    auto* wa = tb::workAreas().area(n);
    for (const auto& name : names) {
      ASSERT_TRUE(wa->append());
      wa->fieldPut(1, Value(name));
    }
    wa->commit();
    tb::workAreas().closeAll();
  }
};

TEST_F(OpenTimeTest, ClockFormsOfSeconds) {
  struct Case {
    double sec;
    const char* want;
  } cases[] = {{45296.25, "12:34:56.25"}, {3725.5, " 1:02:05.50"}, {0, " 0:00:00.00"}, {86399.99, "23:59:59.99"}};
  for (const auto& c : cases) EXPECT_EQ(SECTOHOUR(c.sec), c.want) << c.sec;
  EXPECT_EQ(TIMETOSEC("08:30:15"), 30615);
  EXPECT_EQ(TIMETOSEC("23:59:59"), 86399);
  EXPECT_EQ(rt::callFunction("SECTOHOUR", {Value(45296.25, 2)}).asString(), "12:34:56.25");
}

TEST_F(OpenTimeTest, LineFieldsAndThePreviousTime) {
  Value d = makeDescriptor(TableHead{"SZLAFEJKIEG", "", false, {}});
  std::string first = TIMEROGZ(d, "a very long event text");
  EXPECT_EQ(first, "SZLAFEJK a very long even34215.00  9:30:15.00\r\n");
  rt::clock::advance(std::chrono::milliseconds(1250));
  std::string second = TIMEROGZ(Value("        "), "PKOD");
  EXPECT_EQ(second, "         PKOD            34216.25  9:30:16.25 - 34215.00  9:30:15.00 =     1.25\r\n");
}

TEST_F(OpenTimeTest, RunWithTheLogVariableLogsEveryOpenStep) {
  makeTable("partner.dbf", 3);
  rt::publics::set("cFileNaplo", Value(""));
  Value d = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}});
  {
    VAB_PROC("PARTKARB");
    ASSERT_TRUE(DBSELECT(d));
  }
  auto l = lines(rt::publics::get("cFileNaplo").asString());
  ASSERT_GE(l.size(), 9u);
  EXPECT_EQ(l[0].substr(0, 25), "PARTNER  Open kezd F     ");
  EXPECT_EQ(l[0].find(" - "), std::string::npos);  // the first line of the run
  EXPECT_EQ(l[1].substr(0, 18), "PARTNER  Open vege");
  EXPECT_NE(l[1].find(" - "), std::string::npos);
  EXPECT_NE(l[1].find(" DBFNTX "), std::string::npos);
  EXPECT_NE(l[1].find(" PARTKARB "), std::string::npos);  // caller chain past DBSELECT
  EXPECT_EQ(l[1].find("DBSELECT"), std::string::npos);
  EXPECT_EQ(l[2].substr(0, 25), "PARTNER  Index open kezd ");
  // The missing index: closed, reopened exclusively, built, reopened shared.
  EXPECT_EQ(l[3].substr(0, 20), "PARTNER  Open kezd T");
  EXPECT_EQ(l[5].substr(0, 13), "         PKOD");
  EXPECT_EQ(l[6].substr(0, 20), "PARTNER  Open kezd F");
  EXPECT_EQ(l[8].substr(0, 24), "PARTNER  Index open vege");
  EXPECT_NE(l[8].find(" DBFNTX "), std::string::npos);
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[9], "");  // an empty line after each table
}

TEST_F(OpenTimeTest, RunWithoutTheVariableAtTheFirstOpenNeverLogs) {
  makeTable("partner.dbf", 1);
  makeTable("cikk.dbf", 1);
  Value d = partnerDesc();
  ASSERT_TRUE(DBSELECT(d));
  rt::publics::set("cFileNaplo", Value(""));
  ASSERT_TRUE(DBSELECT(makeDescriptor(TableHead{"CIKK", "", false, {}})));
  EXPECT_EQ(rt::publics::get("cFileNaplo").asString(), "");
}

TEST_F(OpenTimeTest, AliasOtherThanTheFileNameIsLogged) {
  makeTable("partner.dbf", 1, "A2019");
  rt::publics::set("cFileNaplo", Value(""));
  SETARCHIV(Value("A2019\\"), Value("_"));
  ASSERT_TRUE(DBSELECT(partnerDesc()));
  auto l = lines(rt::publics::get("cFileNaplo").asString());
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[1].find(" PARTNER_"), std::string::npos);
}

TEST_F(OpenTimeTest, NoticeListOnlyInTheMainTask) {
  ASSERT_EQ(rt::currentTask().id(), 1);  // the test thread's own task is the main one
  std::vector<std::string> opened;
  int closed = 0;
  rt::registerFunction("ABLAKNYIT", [&](rt::Args a) {
    opened.push_back(a[2].stringOr("") + "/");
    return Value();
  });
  // The caption is the window's centred text line.
  rt::registerFunction("ABLAKCENTER", [&](rt::Args a) {
    if (!opened.empty()) opened.back() += a[2].stringOr("");
    return Value();
  });
  rt::registerFunction("ABLAKZAR", [&](rt::Args) {
    ++closed;
    return Value();
  });
  makeTable("partner.dbf", 1);
  makeTable("cikk.dbf", 1);
  makeList({"PARTNER"});
  Value partner = partnerDesc({{"PKOD", "PKOD", {}, false, {}, {}}});
  Value cikk = makeDescriptor(TableHead{"CIKK", "Cikkek", false, {}}, Value::array(), Value(),
                              {{"CKOD", "PKOD", {}, false, {}, {}}});
  EXPECT_TRUE(BDBF(partner));
  EXPECT_FALSE(BDBF(cikk));
  EXPECT_EQ(tb::workAreas().areaOf("BDBFLIST"), 0);  // closed again
  ASSERT_TRUE(DBSELECT(partner));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "Állomány nyitás/Partnerek állomány megnyitása");
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(DBSELECT(cikk));
  EXPECT_EQ(opened.size(), 1u);
  {
    rt::Task t("window");
    rt::TaskScope s(t);
    EXPECT_FALSE(BDBF(partner));
  }
  rt::unregisterFunction("ABLAKNYIT");
  rt::unregisterFunction("ABLAKCENTER");
  rt::unregisterFunction("ABLAKZAR");
}

TEST_F(OpenTimeTest, NoListTableMeansNoNotice) {
  makeTable("partner.dbf", 1);
  EXPECT_FALSE(BDBF(partnerDesc()));
  makeList({"PARTNER"});
  EXPECT_FALSE(BDBF(partnerDesc()));  // decided at the first call
  EXPECT_EQ(openNoticeCaption(makeDescriptor(TableHead{"X", "", false, {}})), " állomány megnyitása");
}

}  // namespace
}  // namespace vab::testing
