// The tax XML text writer: layout, values, dates, amounts, month ends and edition switches.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "tax/exports/xml_writer.h"

namespace vab::tax {
namespace {

using rt::Date;
using rt::Value;

// Each test builds on a task of its own, so a level left by one never reaches the next.
class TaxXmlWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    task_ = std::make_unique<rt::Task>("xml writer test");
    scope_ = std::make_unique<rt::TaskScope>(*task_);
    detail::resetEditionSwitch();
  }
  void TearDown() override {
    detail::resetEditionSwitch();
    scope_.reset();
    task_.reset();
  }

 private:
  std::unique_ptr<rt::Task> task_;
  std::unique_ptr<rt::TaskScope> scope_;
};

TEST_F(TaxXmlWriterTest, DocumentLayout) {
  SETALSEGM(1);
  std::string doc = "<adatszolgaltatas>\r\n";
  doc += XMLSZADAT("export_datuma", DTOX(Date::fromYmd(2019, 1, 31)));
  doc += XMLSZNYIT("szamla");
  doc += XMLSZNYIT("fejlec");
  doc += XMLSZADAT("szamlaszam", "  A-123 ");
  doc += XMLSZADAT("megjegyzes", "   ");
  doc += XMLSZADAT("osszeg", LSTRX(1234.5, 12, 2));
  doc += XMLSZZAR("fejlec");
  doc += XMLSZZAR("szamla");
  EXPECT_EQ(writerLevel(), 1);  // a balanced document leaves the level where it found it
  doc += XMLSZZAR("adatszolgaltatas", true);
  EXPECT_EQ(doc,
            "<adatszolgaltatas>\r\n"
            "  <export_datuma>2019-01-31</export_datuma>\r\n"
            " <szamla>\r\n"
            "  <fejlec>\r\n"
            "    <szamlaszam>A-123</szamlaszam>\r\n"
            "    <osszeg>1234.50</osszeg>\r\n"
            "  </fejlec>\r\n"
            " </szamla>\r\n"
            "</adatszolgaltatas>");
  SETALSEGM(std::nullopt);
  EXPECT_FALSE(writerLevel().has_value());
}

TEST_F(TaxXmlWriterTest, LevelEdges) {
  // Unset: the first opening tag starts at level 1.
  EXPECT_FALSE(writerLevel().has_value());
  EXPECT_EQ(XMLSZNYIT("a"), " <a>\r\n");
  EXPECT_EQ(writerLevel(), 2);
  // Empty values write nothing and leave the level.
  for (const char* empty : {"", " ", "      "}) EXPECT_EQ(XMLSZADAT("b", empty), "") << '"' << empty << '"';
  EXPECT_EQ(rt::callFunction("XMLSZADAT", {Value("b")}).asString(), "");
  EXPECT_EQ(writerLevel(), 2);
  EXPECT_EQ(XMLSZZAR("a"), " </a>\r\n");
  // At level 1 or below a closing tag has no indentation.
  EXPECT_EQ(XMLSZZAR("r"), "</r>\r\n");
  EXPECT_EQ(writerLevel(), 0);
  EXPECT_EQ(XMLSZZAR("q", true), "</q>");
  EXPECT_EQ(rt::callFunction("XMLSZZAR", {Value("q"), Value(".T.")}).asString(), "</q>");
  EXPECT_EQ(rt::callFunction("XMLSZZAR", {Value("q"), Value(false)}).asString(), "</q>\r\n");
  rt::callFunction("SETALSEGM", {Value(3)});
  EXPECT_EQ(XMLSZADAT("c", "1"), "    <c>1</c>\r\n");
  rt::callFunction("SETALSEGM");
  EXPECT_FALSE(writerLevel().has_value());
}

// Whatever a writer hands over, the element stays well-formed; what is escaped already stays so.
TEST_F(TaxXmlWriterTest, EveryValueIsMadeSafeOnce) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Kis & Nagy <Kft.>", "Kis &amp; Nagy &lt;Kft.&gt;"},
      {"Kis &amp; Nagy &lt;Kft.&gt; &quot;x&quot; &apos;", "Kis &amp; Nagy &lt;Kft.&gt; &quot;x&quot; &apos;"},  // as RTRIMW gives it
      {"Kett&#337; &#x151; &#0; &#xD800; &#; &x; &amp", "Kett&#337; &#x151; &amp;#0; &amp;#xD800; &amp;#; &amp;x; &amp;amp"},
      {"\x8B\x81 t\xA0r", "őü tár"},  // bytes read raw from a file: code page 852
      {"a\x01" "b\x1F" "\tc\r\nd", "ab\tc\r\nd"},
      {"Árvíztűrő tükörfúrógép", "Árvíztűrő tükörfúrógép"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xmlContent(c.in), c.out) << c.in;
    EXPECT_EQ(xmlContent(xmlContent(c.in)), c.out) << c.in;
  }
  EXPECT_EQ(XMLSZADAT("nev", "  A & B  "), "  <nev>A &amp; B</nev>\r\n");
  EXPECT_EQ(XMLSZADAT("nev", "\x01\x02"), "");
}

TEST_F(TaxXmlWriterTest, EachTaskKeepsItsOwnLevel) {
  SETALSEGM(1);
  std::string mine = XMLSZNYIT("szamla");
  std::string theirs;
  // Another thread (the background report) builds and unsets its own level meanwhile.
  std::thread other([&] {
    SETALSEGM(std::nullopt);
    // One call per statement: each moves the level, and the operands of + run in no set order.
    theirs = XMLSZNYIT("a");
    theirs += XMLSZADAT("b", "1");
    theirs += XMLSZZAR("a");
    SETALSEGM(std::nullopt);
  });
  other.join();
  mine += XMLSZADAT("b", "2");
  mine += XMLSZZAR("szamla");
  EXPECT_EQ(theirs, " <a>\r\n   <b>1</b>\r\n </a>\r\n");
  EXPECT_EQ(mine, " <szamla>\r\n   <b>2</b>\r\n </szamla>\r\n");
  EXPECT_EQ(writerLevel(), 1);
}

TEST_F(TaxXmlWriterTest, Amounts) {
  const struct {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {1234.5, 12, 2, "1234.50"}, {100, 12, 2, "100"},       {-20, 12, 2, "-20"},      {7.6, 0, 0, "8"},
      {0, 0, 0, "0"},             {2.5, 12, 2, "2.50"},      {2, 12, 2, "2"},          {0.001, 12, 2, "0"},
      {-0.001, 12, 2, "0"},       {2.675, 12, 2, "2.68"},    {-2.675, 12, 2, "-2.68"}, {0.125, 12, 4, "0.1250"},
      {-0.5, 12, 2, "-0.50"},     {1270.10 - 1000.05, 12, 2, "270.05"},
      {123456789012345.5, 12, 2, "123456789012345.50"},  // wider than its field: whole, no stars
  };
  for (const auto& c : cases) EXPECT_EQ(LSTRX(c.value, c.width, c.decimals), c.text) << c.value;
  EXPECT_EQ(rt::callFunction("LSTRX", {Value(7.6, 1)}).asString(), "8");
  EXPECT_EQ(rt::callFunction("LSTRX", {Value(1234.5, 1), Value(12), Value(2)}).asString(), "1234.50");
  EXPECT_EQ(rt::callFunction("LSTRX", {Value(8, 0), Value(), Value()}).asString(), "8");
}

TEST_F(TaxXmlWriterTest, DatesAndMonthEnds) {
  EXPECT_EQ(DTOX(Date::fromYmd(2019, 1, 31)), "2019-01-31");
  EXPECT_EQ(DTOX(Date::fromYmd(2008, 12, 1)), "2008-12-01");
  EXPECT_EQ(DTOX(Date()), "");
  EXPECT_EQ(rt::callFunction("DTOX", {Value(Date::fromYmd(2020, 2, 29))}).asString(), "2020-02-29");
  const struct {
    int y, m, d, last;
  } months[] = {{2024, 2, 10, 29}, {2023, 2, 1, 28}, {2023, 12, 5, 31}, {2023, 4, 30, 30},
                {2000, 2, 1, 29},  {2100, 2, 1, 28}, {2019, 1, 31, 31}};
  for (const auto& c : months) EXPECT_EQ(HOVEGNAP(Date::fromYmd(c.y, c.m, c.d)), c.last) << c.y << "." << c.m;
  EXPECT_EQ(HOVEGNAP(Date()), 0);
}

TEST_F(TaxXmlWriterTest, EditionSwitches) {
  // This edition's own program code.
  std::string code = "x";
  EXPECT_FALSE(LFURO(&code));
  EXPECT_EQ(code, "VAB");
  // Read once: a later call neither asks again nor changes its answer.
  int asked = 0;
  rt::registerFunction("PROGNEV", [&](rt::Args) { ++asked; return Value("FURO"); });
  std::vector<Value> args{Value("")};
  EXPECT_FALSE(rt::callFunction("LFURO", rt::Args(std::span<Value>(args))).asLogical());
  EXPECT_EQ(args[0].asString(), "VAB");
  EXPECT_EQ(asked, 0);

  for (const char* furo : {"FURO", "FURO2", "KP", "KPV"}) {
    detail::resetEditionSwitch();
    rt::registerFunction("PROGNEV", [furo](rt::Args) { return Value(furo); });
    EXPECT_TRUE(LFURO()) << furo;
  }
  detail::resetEditionSwitch();
  rt::unregisterFunction("PROGNEV");
  EXPECT_FALSE(LFURO(&code));
  EXPECT_EQ(code, "");

  EXPECT_FALSE(LKOZPONT());
  rt::registerFunction("KOZPONT", [](rt::Args) { return Value(true); });
  EXPECT_TRUE(LKOZPONT());
  rt::registerFunction("KOZPONT", [](rt::Args) { return Value("I"); });
  EXPECT_FALSE(LKOZPONT());
}

}  // namespace
}  // namespace vab::tax
