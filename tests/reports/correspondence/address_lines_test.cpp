// A partner's address as the printouts take it: the address text of a partner code in each way
// an address may be stored, and the five address lines of the current record with the P.O. box
// and the mailing-address choice.
#include "reports/correspondence/address_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/box_menu_recorder.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::testing {
namespace {

using correspondence::CIMGEN;
using correspondence::PARTCIM;
using rt::Value;
using Lines = std::array<std::string, 5>;

class CorrAddress : public HelpersTest {
 protected:
  // A partner table (descriptor `partner`) of code 7 and the fields given, file PART<n>.
  void partnerTable(const std::vector<table::FieldDef>& fields, const std::vector<Value>& values) {
    std::vector<table::FieldDef> all{{"PSZAM", 'N', 6, 0}};
    all.insert(all.end(), fields.begin(), fields.end());
    std::vector<Value> row{Value(7)};
    row.insert(row.end(), values.begin(), values.end());
    makeTable("PART" + std::to_string(++tables_), "partner", all, {"PSZAM"}, {row});
  }
  // CIMGEN on the partner table's record of code 7.
  Lines linesOf(const Value& withPoBox = {}) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    EXPECT_TRUE(table::workAreas().currentArea()->seek(Value(7), false));
    return CIMGEN(withPoBox);
  }
  int tables_ = 0;
};

const table::FieldDef kPcim{"PCIM", 'C', 120, 0};

TEST_F(CorrAddress, TheAddressTextOfEachLayout) {
  const struct {
    const char* name;
    std::vector<table::FieldDef> fields;
    std::vector<Value> values;
    const char* text;
  } cases[] = {
      {"three lines", {kPcim}, {Value("Szeged|6720|Kárász u. 2.")}, "Szeged\r\n6720\r\nKárász u. 2."},
      {"blanks beside a bar stay", {kPcim}, {Value("  Szeged | 6720|Kárász u. 2.  ")}, "Szeged \r\n 6720\r\nKárász u. 2."},
      {"five lines", {kPcim}, {Value("Vác|2600|Fő u. 1.|2601|Pf. 12")}, "Vác\r\n2600\r\nFő u. 1.\r\n2601\r\nPf. 12"},
      {"second free field", {{"SPCIM", 'C', 60, 0}}, {Value("Eger|3300|Dobó tér 1.")}, "Eger\r\n3300\r\nDobó tér 1."},
      {"two fields", {{"PCIM1", 'C', 30, 0}, {"PCIM2", 'C', 30, 0}}, {Value("672 -Szeged"), Value("Tisza L. krt. 5.")},
       "Szeged\r\n672 \r\nTisza L. krt. 5."},
      {"parts, no P.O. box",
       {{"PHELYSEG", 'C', 20, 0}, {"PIRSZAM", 'C', 4, 0}, {"PUTCA", 'C', 30, 0}, {"PFIRSZAM", 'C', 4, 0}, {"PFSZAM", 'C', 10, 0}},
       {Value("Győr"), Value("9021"), Value("Baross u. 3."), Value(""), Value("")}, "Győr\r\n9021\r\nBaross u. 3.\r\n\r\n"},
      {"parts with a P.O. box",
       {{"PHELYSEG", 'C', 20, 0}, {"PIRSZAM", 'C', 4, 0}, {"PUTCA", 'C', 30, 0}, {"PFIRSZAM", 'C', 4, 0}, {"PFSZAM", 'C', 10, 0}},
       {Value("Győr"), Value("9021"), Value("Baross u. 3."), Value("9002"), Value("Pf. 7")},
       "Győr\r\n9021\r\nBaross u. 3.\r\n9002\r\nPf. 7"},
      {"no address layout", {{"PNEV", 'C', 30, 0}}, {Value("Név")}, ""},
  };
  for (const auto& c : cases) {
    partnerTable(c.fields, c.values);
    EXPECT_EQ(PARTCIM(Value(7)), c.text) << c.name;
    EXPECT_EQ(rt::callFunction("PARTCIM", {Value(7)}).stringOr("?"), c.text) << c.name;
    table::workAreas().closeAll();
  }
}

TEST_F(CorrAddress, AnUnknownCodeGivesNothingAndLeavesThePartnersAtTheEnd) {
  partnerTable({kPcim}, {Value("Szeged|6720|Kárász u. 2.")});
  makeTable("OTHER", "other", {{"X", 'C', 5, 0}}, {"X"}, {{Value("a")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("other"), Value(false), Value(1)));
  table::WorkAreas& areas = table::workAreas();
  const int mine = areas.current();
  EXPECT_EQ(PARTCIM(Value(8)), "");
  EXPECT_EQ(areas.current(), mine);
  const table::WorkArea* partners = areas.area(areas.areaOf(TableDesc(rt::publics::get("partner")).alias()));
  ASSERT_NE(partners, nullptr);
  EXPECT_TRUE(partners->eof());
  EXPECT_EQ(PARTCIM(Value(7)), "Szeged\r\n6720\r\nKárász u. 2.");
  EXPECT_EQ(areas.current(), mine);
}

TEST_F(CorrAddress, TheAddressLinesOfEachLayout) {
  const std::string line4 = rt::padr("2601", 79), line5 = rt::padr("Pf. 12", 79);
  const std::vector<table::FieldDef> parts{
      {"PHELYSEG", 'C', 20, 0}, {"PIRSZAM", 'C', 4, 0}, {"PUTCA", 'C', 30, 0}, {"PFIRSZAM", 'C', 4, 0}, {"PFSZAM", 'C', 10, 0}};
  const struct {
    const char* name;
    std::vector<table::FieldDef> fields;
    std::vector<Value> values;
    Value withPoBox;
    Lines lines;
  } cases[] = {
      {"three lines", {kPcim}, {Value("Szeged|6720|Kárász u. 2.")}, Value(), {"Szeged", "6720", "Kárász u. 2.", "", ""}},
      {"blanks beside a bar go", {kPcim}, {Value(" Szeged | 6720 | Kárász u. 2. ")}, Value(), {"Szeged", "6720", "Kárász u. 2.", "", ""}},
      {"the P.O. box takes the street's place", {kPcim}, {Value("Vác|2600|Fő u. 1.|2601|Pf. 12")}, Value(),
       {"Vác", "2601", "Pf. 12", "", ""}},
      {"the P.O. box asked apart", {kPcim}, {Value("Vác|2600|Fő u. 1.|2601|Pf. 12")}, Value(true),
       {"Vác", "2600", "Fő u. 1.", line4, line5}},
      {"a P.O. box postcode without its number", {kPcim}, {Value("Vác|2600|Fő u. 1.|2601|")}, Value(),
       {"Vác", "2600", "Fő u. 1.", "", ""}},
      {"the same, asked apart", {kPcim}, {Value("Vác|2600|Fő u. 1.|2601| ")}, Value(true), {"Vác", "2600", "Fő u. 1.", "", ""}},
      {"a line past 79 wraps", {kPcim},
       {Value(std::string("Budapest|1111|") + std::string(75, 'x') + " Utca 1.")}, Value(), {"Budapest", "1111", std::string(75, 'x'), "", ""}},
      {"the table's other free field", {{"TCIM", 'C', 60, 0}}, {Value("Eger|3300|Dobó tér 1.")}, Value(),
       {"Eger", "3300", "Dobó tér 1.", "", ""}},
      {"two fields", {{"PCIM1", 'C', 30, 0}, {"PCIM2", 'C', 30, 0}}, {Value("672 -Szeged"), Value("Tisza L. krt. 5.")}, Value(),
       {"Szeged", "672 ", "Tisza L. krt. 5.", "", ""}},
      {"parts, no P.O. box", parts, {Value("Győr"), Value("9021"), Value("Baross u. 3."), Value(""), Value("")}, Value(),
       {"Győr", "9021", "Baross u. 3.", "", ""}},
      {"parts with a P.O. box", parts, {Value("Győr"), Value("9021"), Value("Baross u. 3."), Value("9002"), Value("Pf. 7")}, Value(),
       {"Győr", "9002", "Pf. 7", "", ""}},
      {"no address layout", {{"PNEV", 'C', 30, 0}}, {Value("Név")}, Value(), {"", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    partnerTable(c.fields, c.values);
    EXPECT_EQ(linesOf(c.withPoBox), c.lines) << c.name;
    table::workAreas().closeAll();
  }
  // By name, as the labels and letters ask for it.
  partnerTable({kPcim}, {Value("Vác|2600|Fő u. 1.|2601|Pf. 12")});
  linesOf();
  const Value got = rt::callFunction("CIMGEN", {Value(true)});
  ASSERT_TRUE(got.isArray());
  ASSERT_EQ(got.asArray()->size(), 5u);
  EXPECT_EQ(got.asArray()->at(3).stringOr(""), "Fő u. 1.");
  EXPECT_EQ(got.asArray()->at(5).stringOr(""), line5);
}

TEST_F(CorrAddress, AMailingAddressIsOfferedForEveryRecordThatHasOne) {
  std::vector<BoxMenuCall> shown;
  int answer = 2, closed = 0;
  recordBoxMenu([&](const BoxMenuCall& c) { shown.push_back(c); }, [&] { return answer; });
  rt::registerFunction("ABLAKZAR", [&](rt::Args) { return ++closed, Value(); });
  partnerTable({kPcim, {"PLEVCIM", 'C', 80, 0}}, {Value("Vác|2600|Fő u. 1.|2601|Pf. 12"), Value(" Pécs , 7621,Fő tér 1. , 4. em.")});
  EXPECT_EQ(linesOf(), (Lines{"Pécs", "7621", "Fő tér 1.", "", ""}));  // a fourth part is dropped
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Levelezési cím");
  EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"Normál cím", "Levelezési cím"}));
  ASSERT_EQ(shown[0].helps.size(), 2u);  // the fields as stored
  EXPECT_EQ(rt::rtrim(shown[0].helps[0]), "Vác,2600,Fő u. 1.,2601,Pf. 12");
  EXPECT_EQ(rt::rtrim(shown[0].helps[1]), " Pécs , 7621,Fő tér 1. , 4. em.");
  EXPECT_EQ(shown[0].start, 1);
  EXPECT_EQ(shown[0].kind, 9);
  EXPECT_EQ(closed, 1);
  for (int a : {1, 0}) {  // the normal address, and Esc
    answer = a;
    EXPECT_EQ(linesOf(), (Lines{"Vác", "2601", "Pf. 12", "", ""})) << a;
  }
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(closed, 3);
  // An empty mailing address asks nothing.
  table::workAreas().closeAll();
  partnerTable({kPcim, {"PLEVCIM", 'C', 80, 0}}, {Value("Vác|2600|Fő u. 1."), Value("")});
  EXPECT_EQ(linesOf(), (Lines{"Vác", "2600", "Fő u. 1.", "", ""}));
  EXPECT_EQ(shown.size(), 3u);
}

}  // namespace
}  // namespace vab::testing
