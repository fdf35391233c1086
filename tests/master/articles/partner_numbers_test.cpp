// Partner article numbers: the work table of one partner's run (where it lives, its name, its
// name order), what the answer to the closing question writes into MCIKK, a row another
// workstation holds, the partner prompt and the article-name look-up.
#include "master/articles/partner_numbers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "master/articles/article_fixture.h"
#include "other_workstation.h"
#include "platform/rt/strings.h"
#include "ui/texts/keyhelp.h"

namespace vab::testing {
namespace {

constexpr int F5 = -4;

std::string trimmed(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

struct NumberRow {
  std::string article;
  int partner;
  std::string number, name;
  bool operator==(const NumberRow&) const = default;
};

class PartnerNumbers : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    makeCatalogueTable("MCIKK", (data_ / "MCIKK.DBF").string());
    openDataDir();  // described again, now with MCIKK
    work_ = dir_ / "work";
    std::filesystem::create_directories(work_);
    rt::registerFunction("RDRIVE", [this](rt::Args) { return Value(work_.string() + "/"); }, 0, 0);
    seed("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Pálinka")}},
                   {{"ASZAM", Value("B-2")}, {"ANEV", Value("Oroszlán")}},
                   {{"ASZAM", Value("C-3")}, {"ANEV", Value("Ócska")}}});
    seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Teszt Kereskedelmi Kft.")}, {"PRNEV", Value("Teszt  ")}}});
    seed("MCikk", {{{"MSCIKK", Value("B-2")}, {"MSVEVO", Value(8)}, {"MSMCIKK", Value("OTHER")}}});
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      desc = a[1];
      help = a[3].asArray()->at(2).stringOr("");
      columns = a[4];
      enter = a[12];
      f5 = key(F5);
      work = table::workAreas().currentArea();
      rows.clear();
      for (work->goTop(); !work->eof(); work->skip())
        rows.push_back({trimmed(work->fieldGet(1)), 0, trimmed(work->fieldGet(3)), trimmed(work->fieldGet(4))});
      workFiles.clear();
      for (const auto& e : std::filesystem::directory_iterator(work_)) workFiles.push_back(e.path().filename().string());
      std::sort(workFiles.begin(), workFiles.end());
      if (inside) inside();
      return Value();
    });
    // The row form: types the next values into fields 3 and 4 and accepts.
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      formTitle = a[3].asArray()->at(1).stringOr("");
      Value get;
      rt::findVar("aGet", get);
      formCode = trimmed(get.asArray()->at(1));
      if (typing.empty()) return Value(27);
      get.asArray()->at(3) = Value(typing.front().first);
      get.asArray()->at(4) = Value(typing.front().second);
      typing.pop_front();
      return Value(3);
    });
    for (const char* n : {"ABLAKZAR", "REFRESHBROWSE", "MOZIZ"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  }

  static Value key(int k) { return rt::callFunction("SETKEY_R", {Value(k)}); }

  // Opens the row form on the work row of `article` with the values typed into it.
  void edit(const std::string& article, const std::string& number, const std::string& name) {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && trimmed(w->fieldGet(1)) != article; w->skip()) {
    }
    ASSERT_FALSE(w->eof()) << article;
    typing.push_back({number, name});
    enter.asBlock()->call(rt::Args{});
  }

  // The live rows of MCIKK in record order, and the record number of each.
  std::vector<NumberRow> numbers(std::vector<uint32_t>* recnos = nullptr) {
    std::vector<NumberRow> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("MCikk"), Value(false), Value(0)));
    table::WorkArea* m = table::workAreas().currentArea();
    for (m->goTop(); !m->eof(); m->skip()) {
      if (m->deleted()) continue;
      out.push_back({trimmed(m->fieldGet(1)), static_cast<int>(m->fieldGet(2).numberOr(0)), trimmed(m->fieldGet(3)), trimmed(m->fieldGet(4))});
      if (recnos) recnos->push_back(m->recNo());
    }
    return out;
  }

  void run(std::function<void()> inBrowse, const std::string& answer) {
    inside = std::move(inBrowse);
    answers = {answer};
    articles::PCIKKKARB(Value(7));
  }

  std::filesystem::path work_;
  int browses = 0;
  Value desc, columns, enter, f5;
  std::string help, formTitle, formCode;
  table::WorkArea* work = nullptr;
  std::vector<NumberRow> rows;
  std::vector<std::string> workFiles;
  std::deque<std::pair<std::string, std::string>> typing;
  std::function<void()> inside;
};

TEST_F(PartnerNumbers, TwoNumbersThenAChangeInPlaceAndAClearedOne) {
  run([&] {
    edit("A-1", "P-100", "Pálinka 0,5");
    edit("C-3", "P-300", "");
  }, "I");
  EXPECT_EQ(rows, (std::vector<NumberRow>{{"A-1", 0, "", ""}, {"B-2", 0, "", ""}, {"C-3", 0, "", ""}}));
  EXPECT_EQ(formTitle, "Idegen cikkszám módosítása");
  EXPECT_EQ(formCode, "C-3");
  std::vector<uint32_t> recs;
  using R = std::vector<NumberRow>;
  EXPECT_EQ(numbers(&recs), (R{{"B-2", 8, "OTHER", ""}, {"A-1", 7, "P-100", "Pálinka 0,5"}, {"C-3", 7, "P-300", ""}}));

  // The second run shows them; a change stays in its record, a cleared number goes.
  run([&] {
    edit("A-1", "P-101", "Pálinka 0,7");
    edit("C-3", "", "");
  }, "I");
  EXPECT_EQ(rows, (std::vector<NumberRow>{{"A-1", 0, "P-100", "Pálinka 0,5"}, {"B-2", 0, "", ""}, {"C-3", 0, "P-300", ""}}));
  std::vector<uint32_t> after;
  EXPECT_EQ(numbers(&after), (R{{"B-2", 8, "OTHER", ""}, {"A-1", 7, "P-101", "Pálinka 0,7"}}));
  EXPECT_EQ(after[1], recs[1]);
  EXPECT_TRUE(boxes.size() == 2 && boxes[0] == "A rögzített adatok feldolgozhatók ?");
}

TEST_F(PartnerNumbers, NoLeavesTheTableAndNoFiles) {
  const auto before = numbers();
  run([&] { edit("A-1", "P-100", "x"); }, "N");
  EXPECT_EQ(numbers(), before);
  // The work table and its two indexes lived in the work directory, never in the data.
  ASSERT_EQ(workFiles.size(), 3u);
  EXPECT_EQ(workFiles[0], "WS120000.DBF");
  EXPECT_EQ(workFiles[1], "WS120000.NTX");
  EXPECT_EQ(workFiles[2], "WS12000W.NTX");
  EXPECT_FALSE(std::filesystem::exists(data_ / "WS120000.DBF"));
  EXPECT_TRUE(std::filesystem::is_empty(work_));
  // Esc in the row form changes nothing either.
  run([&] { enter.asBlock()->call(rt::Args{}); }, "I");
  EXPECT_EQ(numbers(), before);
}

TEST_F(PartnerNumbers, TheBrowseItsKeysAndTheNameOrder) {
  const Value oldF5 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||Mine()}"));
  rt::callFunction("SETKEY_R", {Value(F5), oldF5});
  std::vector<std::string> byName;
  run([&] {
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(2)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) byName.push_back(trimmed(w->fieldGet(1)));
  }, "N");
  // Ócska, Oroszlán, Pálinka: O and Ó sort alike, where the bytes would put Ó after P.
  EXPECT_EQ(byName, (std::vector<std::string>{"C-3", "B-2", "A-1"}));
  EXPECT_EQ(TableDesc(desc).title(), "Teszt partner cikkszámainak megadása");
  EXPECT_EQ(TableDesc(desc).index(1).title.stringOr(""), "Cikkszám");
  EXPECT_EQ(TableDesc(desc).index(2).title.stringOr(""), "Cikk neve");
  EXPECT_EQ(help, WMG("KM") + ",F5:Cikk megtekintés");
  EXPECT_EQ(f5.asBlock()->source(), "{||AGTOR_KARB(FieldGet(1),4)}");
  EXPECT_EQ(key(F5).asBlock()->source(), "{||Mine()}");
  EXPECT_EQ(enter.asBlock()->source(), "{||MscKarb(&cID.)}");
  ASSERT_EQ(columns.asArray()->size(), 4u);
  EXPECT_TRUE(TableDesc::isDescriptor(columns.asArray()->at(4).asArray()->at(1)));
}

TEST_F(PartnerNumbers, ASecondRunInTheSameSecondTakesTheNextName) {
  std::filesystem::create_directories(work_);
  std::ofstream(work_ / "WS120000.DBF") << "planted";
  run([] {}, "N");
  EXPECT_EQ(TableDesc(desc).file(), "WS120001");
  std::ifstream in(work_ / "WS120000.DBF");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "planted");
}

TEST_F(PartnerNumbers, ARowAnotherWorkstationHoldsIsSkippedAndCounted) {
  seed("MCikk", {{{"MSCIKK", Value("A-1")}, {"MSVEVO", Value(7)}, {"MSMCIKK", Value("OLD")}}});
  OtherWorkstation other(data_ / "MCIKK.DBF", OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  run([&] {
    edit("A-1", "NEW", "");
    edit("B-2", "P-200", "");
  }, "I");
  using R = std::vector<NumberRow>;
  EXPECT_EQ(numbers(), (R{{"B-2", 8, "OTHER", ""}, {"A-1", 7, "OLD", ""}, {"B-2", 7, "P-200", ""}}));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "1 cikkszám nem módosult: más munkahely használja.");
}

TEST_F(PartnerNumbers, ThePromptAsksAgainUntilEsc) {
  std::deque<std::pair<int, int>> script{{3, 0}, {3, 7}, {27, 0}};
  int prompts = 0;
  Value valid;
  std::vector<Value> gets;
  rt::registerFunction("READMODALR", [&](rt::Args a) {
    ++prompts;
    EXPECT_EQ(a[1].asArray()->size(), 1u);
    const auto [k, code] = script.front();
    script.pop_front();
    std::vector<Value> v{Value(code)};
    rt::evalBlock(gets.back(), std::span<Value>(v));
    return Value(k);
  });
  rt::registerFunction("GETGEN", [&](rt::Args a) {
    valid = a[7];
    gets.push_back(a[8]);
    return a[8];
  });
  answers = {"N"};
  EXPECT_TRUE(rt::isEntryPoint("MSCIKK"));
  rt::callFunction("MSCIKK");
  EXPECT_EQ(prompts, 3);
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(TableDesc(desc).title(), "Teszt partner cikkszámainak megadása");
  EXPECT_EQ(valid.asBlock()->source(), "{||KODELLEDIT(partner,.F.,.F.,,2,{1,2,3,4},2)}");
}

TEST_F(PartnerNumbers, TheArticleNameLookUpLeavesTheTableAsItWas) {
  table::WorkArea* art = onArticle("B-2");
  ASSERT_NE(art, nullptr);
  const uint32_t rec = art->recNo();
  const int area = table::workAreas().current();
  const std::string blanks(40, ' ');
  struct Case {
    Value code;
    std::string want;
  } cases[] = {{Value("A-1"), rt::padr("Pálinka", 40)}, {Value("X-9"), blanks}, {Value(""), blanks}, {Value(), blanks}};
  for (const Case& c : cases) {
    EXPECT_EQ(rt::callFunction("MCNEV", {c.code}).stringOr("?"), c.want) << trimmed(c.code);
    EXPECT_EQ(art->recNo(), rec);
    EXPECT_EQ(art->order(), 1);
  }
  EXPECT_EQ(table::workAreas().current(), area);
}

}  // namespace
}  // namespace vab::testing
