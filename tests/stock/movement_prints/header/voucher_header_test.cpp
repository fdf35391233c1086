// The page header of the movement voucher on the character printer: the rows of a first page,
// the title, the page number of later pages, the movement row's columns and the header texts.
#include <gtest/gtest.h>

#include "stock/movement_prints/voucher_header.h"
#include "stock/movement_prints/voucher_print_fixture.h"
#include "db/dict/catalogue.h"
#include "platform/table/dbf.h"

namespace vab::testing {
namespace {

using stock::FFEJNYOM;

class VhHeaderTest : public VoucherPrintTest {
 protected:
  // One movement line: issue from warehouse 1 to partner 7 unless told otherwise.
  void movement(FieldValues extra = {}) {
    FieldValues f{{"FSZAM", Value(1)},    {"FMOZGAS", Value(3)},       {"FKIRAKTAR", Value(1)},
                  {"FBERAKTAR", Value(0)}, {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 15))},
                  {"FCIKK", Value("A-100")}, {"FMENNY", Value::number(5, 2)}, {"FBIZSZAM", Value("B-17")},
                  {"FBEPART", Value(7)}};
    for (auto& e : extra) {
      bool set = false;
      for (auto& g : f)
        if (std::string(g.first) == e.first) g.second = e.second, set = true;
      if (!set) f.push_back(e);
    }
    seed("forg", {f});
    ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(w->lastRec());
  }
  std::vector<std::string> header(int pageBefore = 0, bool prices = true, bool condensed = false) {
    return printed([&] {
      Value page(pageBefore);
      FFEJNYOM(page, Value(1), Value(false), Value(prices));
      pageAfter = static_cast<int>(page.numberOr(0));
    }, condensed);
  }
  void kindName(int code, const std::string& name) {
    seed("mozgas", {{{"MOZGKOD", Value(code)}, {"MOZGNEV", Value(name)}, {"MOZGJELL", Value("-")}}});
  }
  void siteName(int site, const std::string& name) {
    seed("tphely", {{{"TPSZAM", Value(site)}, {"TPNEV", Value(name)}}});
  }
  int pageAfter = 0;
};

// K_ROW 3 and K_POS 4: header row r is line 3 + r, column c is printer column 4 + c.
TEST_F(VhHeaderTest, FirstPageFillsRowsZeroToThirteen) {
  movement();
  const auto lines = header();
  EXPECT_EQ(pageAfter, 1);
  const std::vector<std::string> want{
      "", "", "",
      row({{36, "Árumozgás bizonylat"}}),
      row({{11, "Minta Kft"}, {62, "Biz.szám: FB-17"}}),
      "",
      row({{11, "1111 Budapest, Fő u. 1"}, {51, "Átvevő:"}}),
      row({{11, "1400 Budapest Pf. 5"}, {51, "Vevő Bt"}}),
      row({{51, "9021 Győr"}}),
      row({{11, "Telefon:06-1-123-4567"}, {51, "Baross u. 2"}}),
      std::string(4, ' ') + rt::replicate("═", 80),
      row({{4, "Mozgás típusa   Bizonylat kelte    Átadó                 Átvevő"}}),
      row({{4, "Átadás"}, {22, "2024.05.15"}, {39, "Központ"}, {61, "Vevő Bt"}}),
      std::string(4, ' ') + rt::replicate("═", 80),
      row({{4, "Tét.Termék megnevezése     Biz.  ÁFA   Menny.     Menny.   Egységár        Érték"}}),
      row({{4, "sz. Cikkszám     ITJ/SZJ   sz.    %     egys.                 Ft/Me           Ft"}}),
      std::string(4, ' ') + rt::replicate("─", 80),
  };
  ASSERT_GE(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i;
  for (size_t i = want.size(); i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << "line " << i;
}

TEST_F(VhHeaderTest, TitleByWarehouses) {
  struct Case {
    int from, to, site, partner;
    const char* firm;
    const char* title;
  } cases[] = {
      {1, 2, 0, 0, "", "  S z á l l í t ó"},        // between two warehouses: a delivery note
      {1, 0, 0, 7, "", "Árumozgás bizonylat"},      // to a partner
      {0, 2, 0, 0, "", "Árumozgás bizonylat"},      // a receipt
      {1, 0, 0, 7, "Bilasz Kft", "  S z á l l í t ó"},  // that installation keeps the note for a partner
      {1, 0, 0, 0, "Bilasz Kft", "Árumozgás bizonylat"},
  };
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    movement({{"FKIRAKTAR", Value(c.from)}, {"FBERAKTAR", Value(c.to)}, {"FBEPART", Value(c.partner)}});
    const auto lines = header();
    EXPECT_EQ(at(lines, 3), row({{36, c.title}})) << c.from << "→" << c.to << " " << c.firm;
  }
}

TEST_F(VhHeaderTest, LaterPageNumberAndNoAddressBlock) {
  movement();
  const auto lines = header(1);
  EXPECT_EQ(pageAfter, 2);
  // Page 2: "  2.lap" at header columns 72 to 78, on the title row; no firm address, no receiver.
  const std::string title = at(lines, 3);
  EXPECT_EQ(colOf(title, "  2.lap"), 76u) << title;
  EXPECT_EQ(rt::utf8Length(title), 83u);
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("Átvevő:"), std::string::npos) << l;
    EXPECT_EQ(l.find("Telefon"), std::string::npos) << l;
  }
  EXPECT_EQ(at(lines, 7), std::string(4, ' ') + rt::replicate("═", 80)) << "the double rule follows the numbers";
}

TEST_F(VhHeaderTest, KindNameOfEighteenIsCondensed) {
  struct Case {
    std::string name;
    bool kibav, condensed;
    std::string shown;
  } cases[] = {
      {"Tizenhét betűs ne", false, false, "Tizenhét betűs ne"},
      {"Tizennyolc betűs n", false, true, "<C>Tizennyolc betűs n<c>"},
      {"Tizennyolc betűnél hosszabb", true, false, "Tizennyolc betűnél"},
  };
  int code = 20;
  for (const Case& c : cases) {
    kindName(++code, c.name);
    sw("LKIBAV", c.kibav);
    movement({{"FMOZGAS", Value(code)}});
    const auto lines = header(0, true, true);
    EXPECT_EQ(colOf(at(lines, 12), c.shown), 4u) << at(lines, 12) << "\n" << at(lines, 11) << "\n" << at(lines, 13);
    EXPECT_EQ(at(lines, 12).find("<C>") != std::string::npos, c.condensed) << c.name;
  }
}

TEST_F(VhHeaderTest, LongGiverMovesLeft) {
  struct Case {
    size_t length, col;
  } cases[] = {{21, 39}, {22, 38}, {30, 34}};  // header columns 35, 34 and 30
  int site = 10;
  for (const Case& c : cases) {
    const std::string name = std::string(c.length - 1, 'g') + "Z";
    siteName(++site, name);
    movement({{"FKIRAKTAR", Value(site)}});
    const auto lines = header();
    EXPECT_EQ(colOf(at(lines, 12), name), c.col) << c.length;
  }
}

// Without the postal row the receiver's name goes below the label, never over it.
TEST_F(VhHeaderTest, ReceiverKeepsOffTheLabelWithoutPostalRow) {
  siteOne({{"TPPOSTCIM", Value("")}});
  movement();
  const auto lines = header();
  EXPECT_EQ(at(lines, 6), row({{11, "1111 Budapest, Fő u. 1"}, {51, "Átvevő:"}}));
  EXPECT_EQ(at(lines, 7), row({{51, "Vevő Bt"}}));
  EXPECT_EQ(at(lines, 8), row({{51, "9021 Győr"}}));
  EXPECT_EQ(at(lines, 9), row({{11, "Telefon:06-1-123-4567"}, {51, "Baross u. 2"}}));
}

// The movement table of an installation with the voucher's own fields.
class VhVoucherFieldsTest : public VhHeaderTest {
 protected:
  void extraTables() override {
    const db::CatalogueTable* layout = db::Catalogue::builtin().variant("FORG", "VOUCHER");
    ASSERT_NE(layout, nullptr);
    std::vector<table::FieldDef> fields;
    for (const auto& f : layout->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    std::filesystem::remove(data_ / "FORG.DBF");
    table::createTable((data_ / "FORG.DBF").string(), fields);
  }
};

// A remark stands on its own row and, on the character printer too, the double rule below it.
TEST_F(VhVoucherFieldsTest, RuleBelowTheRemark) {
  movement({{"FBIZMEGJ", Value("Sürgős szállítás")}});
  const auto lines = header();
  EXPECT_EQ(at(lines, 9), row({{11, "Telefon:06-1-123-4567"}, {51, "Baross u. 2"}}));
  EXPECT_EQ(at(lines, 10), row({{11, "Sürgős szállítás"}}));
  EXPECT_EQ(at(lines, 11), std::string(4, ' ') + rt::replicate("═", 80));
  EXPECT_NE(at(lines, 12).find("Mozgás típusa"), std::string::npos);
}

TEST_F(VhVoucherFieldsTest, SerialNumberRowAndLargeWarehouse) {
  siteName(60, "Nagyraktár");
  movement({{"FBIZSZAM1", Value("  S-9")}, {"FBEPART", Value(0)}, {"FBERAKTAR", Value(60)}});
  const auto lines = header();
  EXPECT_EQ(at(lines, 5), row({{56, "Sorszám : S-9"}}));
  // No known receiver; a receiving warehouse above 50 gets the block of its site.
  EXPECT_NE(at(lines, 7).find("Átvevő :"), std::string::npos) << at(lines, 7);
  EXPECT_EQ(colOf(at(lines, 7), "Átvevő :"), 49u);
}

TEST_F(VhHeaderTest, HeaderTextFiles) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    int answer;        // the choice box's answer; -1: no box expected
    std::vector<std::string> printedLines;
    bool stops;        // Esc: the header ends after the address block
  } cases[] = {
      {{}, -1, {}, false},
      {{{"AMFEJL1.TXT", "Első sor\r\n\r\n  Második sor  \r\n"}}, -1, {"Első sor", "Második sor"}, false},
      {{{"AMFEJL1.TXT", "Egyes"}, {"AMFEJL2.TXT", "Kettes"}}, 2, {"Kettes"}, false},
      {{{"AMFEJL1.TXT", "Egyes"}, {"AMFEJL2.TXT", "Kettes"}}, 0, {}, true},
  };
  for (const Case& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.path().filename().string().rfind("AMFEJL", 0) == 0) std::filesystem::remove(e.path());
    for (const auto& [name, body] : c.files) marker(name.c_str(), body);
    std::vector<std::string> offered;
    int asked = 0;
    rt::registerFunction("BOXMENU", [&](rt::Args a) {
      ++asked;
      offered.clear();
      for (const Value& e : a[1].asArray()->items) offered.push_back(e.asArray()->at(1).stringOr(""));
      return Value(c.answer);
    });
    movement();
    const auto lines = header();
    EXPECT_EQ(asked, c.answer < 0 ? 0 : 1);
    if (c.answer >= 0) {
      EXPECT_EQ(offered, (std::vector<std::string>{"Terítőjárat AMFEJL1.TXT", "Terítőjárat AMFEJL2.TXT"}));
    }
    // The texts follow the phone row (line 9), at column 0 of the header.
    for (size_t i = 0; i < c.printedLines.size(); ++i) EXPECT_EQ(at(lines, 10 + i), row({{4, c.printedLines[i]}}));
    bool rule = false;
    for (const auto& l : lines) rule = rule || l.find("Mozgás típusa") != std::string::npos;
    EXPECT_EQ(rule, !c.stops);
    if (!c.stops) {
      // One blank row after the text, then the double rule.
      const size_t ruleLine = c.printedLines.empty() ? 10 : 10 + c.printedLines.size() + 1;
      EXPECT_EQ(at(lines, ruleLine), std::string(4, ' ') + rt::replicate("═", 80)) << c.printedLines.size();
    }
    EXPECT_EQ(rt::currentTask().settings.dateFormat, "yyyy.mm.dd");
  }
}

TEST_F(VhHeaderTest, DateFormatComesBack) {
  movement();
  rt::currentTask().settings.dateFormat = "dd/mm/yyyy";
  const auto lines = header();
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "dd/mm/yyyy");
  rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
  EXPECT_NE(at(lines, 12).find("2024.05.15"), std::string::npos) << at(lines, 12);
}

TEST_F(VhHeaderTest, MixingAndNoPriceHeadings) {
  movement();
  const auto noPrice = header(0, false);
  EXPECT_EQ(at(noPrice, 14), row({{4, "Tét.Termék megnevezése     Biz.  ÁFA   Menny.     Menny.    Vonalkód"}}));
  EXPECT_EQ(at(noPrice, 15), row({{4, "sz. Cikkszám     ITJ/SZJ   sz.    %     egys."}}));
  const auto mix = printed([&] {
    Value page(0);
    FFEJNYOM(page, Value(1), Value(true), Value(true));
  });
  EXPECT_EQ(at(mix, 14), row({{4, "Tét.Termék megnevezése     Biz.  ÁFA   Menny.     Menny.    Keverék bevét"}}));
  EXPECT_EQ(at(mix, 15), row({{4, "sz. Cikkszám     ITJ/SZJ   sz.    %     egys."}}));
}

}  // namespace
}  // namespace vab::testing
