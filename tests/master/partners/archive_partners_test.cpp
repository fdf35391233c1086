// Taking an archive partner over into the partner form, its contact persons written once the
// form is saved under the partner's code, and the archive partner list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "master/partners/archive_partners.h"
#include "master/partners/partner_fixture.h"
#include "db/dict/dictionary.h"
#include "master/partners/partner_form.h"
#include "platform/rt/numbers.h"

namespace vab::testing {
namespace {

// The partner form of partner 1 opened for a change and left at once: whether it bound F7 to the
// take-over from the archive, and the key help it showed.
std::pair<bool, std::string> formTakeOver() {
  for (const char* n : {"ABLAKZAR", "SAVSETK", "RESTSETK", "REFRESHBROWSE"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  rt::registerFunction("MMG", [](rt::Args) { return Value(true); });
  bool bound = false;
  std::string help;
  rt::registerFunction("SETKEY_R", [&bound](rt::Args a) {
    if (a[1].numberOr(0) == -6 && a[2].isBlock()) bound = true;
    return Value();
  });
  rt::registerFunction("AGETINP", [&help](rt::Args a) {
    help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
    return Value(27);
  });
  partners::PARTKARB(Value(1), 2);
  return {bound, help};
}

class ArchivePartnersTest : public PartnerTest {
 protected:
  // The installation keeps an archive: the dictionary describes it.
  void extraTables() override {
    makeCatalogueTable("RPARTNER");
    makeCatalogueTable("RSZEMELY");
  }
  void SetUp() override {
    PartnerTest::SetUp();
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Élő Kft.")}}});
    seed("rpartner", {{{"PSZAM", Value(5)}, {"PNEV", Value("Archív Kft.")}, {"PCIM", Value("Budapest|1011|Fő u. 1")}, {"PTEL", Value("")}},
                      {{"PSZAM", Value(6)}, {"PNEV", Value("Egy Bt.")}},
                      {{"PSZAM", Value(7)}, {"PNEV", Value("Magányos Bt.")}}});
    seed("rszemely", {{{"SZKOD", Value(5)}, {"VEZETEKNEV", Value("Kovács")}, {"EMAIL", Value("k@x.hu")}},
                      {{"SZKOD", Value(5)}, {"VEZETEKNEV", Value("Nagy")}},
                      {{"SZKOD", Value(6)}, {"VEZETEKNEV", Value("Más")}}});
    seedTable("rszemely", std::vector<FieldValues>{{{"SZKOD", Value(5)}, {"VEZETEKNEV", Value("Törölt")}}}, true);
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return active ? Value(true) : Value(); });
    rt::registerFunction("VEVOEDIT", [this](rt::Args) {
      if (pick == 0) return Value(false);
      table::WorkArea* w = table::workAreas().currentArea();
      w->setOrder(1);
      return Value(w->seek(Value(pick), false));
    });
    rt::registerFunction("GETSET", [this](rt::Args a) {
      sets[static_cast<int>(a[1].numberOr(0))] = a[2];
      return Value();
    });
    rt::registerFunction("MGJSET", [](rt::Args) { return Value(); });
  }

  // F7 in a form whose entries hold partner `code`; what the form keeps for after the save.
  Value takeOver(const Value& code) {
    rt::PrivateScope form;
    Value& aGet = form.declare("aGet", Value::array(std::vector<Value>(40)));
    aGet.asArray()->at(1) = code;
    form.declare(partners::kArchivePersons, Value());
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    partners::PARTROGZR(Value(30), Value::array());
    Value kept;
    rt::findVar(partners::kArchivePersons, kept);
    return kept;
  }

  std::vector<std::string> livePersons() {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("pszemely"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip())
      out.push_back(rt::str(w.fieldGet(1).numberOr(0), 1, 0) + " " + std::string(rt::rtrim(w.fieldGet(2).stringOr(""))) + " " +
                    std::string(rt::rtrim(w.fieldGet("EMAIL").stringOr(""))));
    return out;
  }

  bool active = true;
  int pick = 5;
  std::map<int, Value> sets;
};

TEST_F(ArchivePartnersTest, TheArchivePartnerFillsTheFormAndItsPersonsWaitForTheSave) {
  answers = {"I"};
  const Value kept = takeOver(Value(1));
  EXPECT_EQ(rt::rtrim(sets[2].stringOr("")), "Archív Kft.");
  EXPECT_EQ(rt::rtrim(sets[31].stringOr("")), "Budapest");
  EXPECT_EQ(rt::rtrim(sets[32].stringOr("")), "1011");
  EXPECT_EQ(rt::rtrim(sets[33].stringOr("")), "Fő u. 1");
  EXPECT_EQ(sets.count(34) + sets.count(35), 0u);  // the fourth and fifth address lines stay
  EXPECT_EQ(sets.count(1), 0u);                     // the form's own code stays
  EXPECT_EQ(sets.count(8), 0u);                     // an empty phone leaves its entry
  EXPECT_EQ(boxes, std::vector<std::string>{"2 kapcsolattartó átvétele indítható ?"});
  ASSERT_TRUE(kept.isArray());
  EXPECT_TRUE(livePersons().empty());  // nothing written before the save
  partners::writeArchivePersons(kept, Value(1));
  EXPECT_EQ(livePersons(), (std::vector<std::string>{"1 Kovács k@x.hu", "1 Nagy "}));
}

TEST_F(ArchivePartnersTest, NothingIsTakenOverOnEscNoOrWithoutPersons) {
  const struct {
    const char* name;
    bool active;
    int pick;
    std::vector<std::string> answers, boxes;
    bool filled, kept;
  } cases[] = {
      {"Esc in the picker", true, 0, {}, {}, false, false},
      {"no active entry", false, 5, {}, {}, false, false},
      {"persons refused", true, 5, {"N"}, {"2 kapcsolattartó átvétele indítható ?"}, true, false},
      {"no persons", true, 7, {}, {}, true, false},
  };
  for (const auto& c : cases) {
    active = c.active;
    pick = c.pick;
    sets.clear();
    boxes.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(takeOver(Value(1)).isArray(), c.kept) << c.name;
    EXPECT_EQ(!sets.empty(), c.filled) << c.name;
    EXPECT_EQ(boxes, c.boxes) << c.name;
  }
  EXPECT_TRUE(livePersons().empty());
}

TEST_F(ArchivePartnersTest, ThePartnerFormWritesTheTakenPersonsOnlyWhenSaved) {
  for (const char* n : {"ABLAKZAR", "SAVSETK", "RESTSETK", "SETKEY_R", "REFRESHBROWSE"})
    rt::registerFunction(n, [](rt::Args) { return Value(); });
  rt::registerFunction("MMG", [](rt::Args) { return Value(true); });
  for (int exit : {27, 3}) {
    rt::registerFunction("AGETINP", [exit](rt::Args) {
      rt::assignVar(partners::kArchivePersons, Value::array({Value::array({Value(5), Value("Kovács"), Value("Péter")})}));
      return Value(exit);
    });
    partners::PARTKARB(Value(1), 2);
    EXPECT_EQ(livePersons(), exit == 27 ? std::vector<std::string>{} : std::vector<std::string>{"1 Kovács "}) << exit;
  }
}

TEST_F(ArchivePartnersTest, TheArchiveListShowsEveryFieldAndOpensTheForm) {
  Value window, title, columns, enter;
  std::map<int, Value> keys;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    window = a[2];
    title = a[3];
    columns = a[4];
    enter = a[12];
    table::workAreas().currentArea()->goTop();
    rt::evalBlock(enter);
    return Value();
  });
  rt::registerFunction("SETKEY_R", [&](rt::Args a) { return keys[static_cast<int>(a[1].numberOr(0))] = a[2], Value(); });
  for (const char* n : {"SAVSETK", "RESTSETK"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  std::vector<std::string> forms;
  rt::registerFunction("PARTKARB", [&](rt::Args a) {
    forms.push_back(rt::str(a[1].numberOr(0), 1, 0) + "/" + rt::str(a[2].numberOr(0), 1, 0));
    return Value();
  });
  partners::RPARTLIST();
  ASSERT_TRUE(columns.isArray());
  table::WorkArea* archive = table::workAreas().area(table::workAreas().areaOf("RPARTNER"));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(static_cast<int>(columns.asArray()->size()), archive->fieldCount());
  EXPECT_EQ(window.asArray()->at(3).numberOr(0), 24);
  EXPECT_EQ(forms, std::vector<std::string>{"5/4"});  // by name: Archív first
  EXPECT_NE(title.asArray()->at(2).stringOr("").find(",F6:Személyek listája"), std::string::npos);
  EXPECT_TRUE(keys.count(-5));
}

TEST_F(ArchivePartnersTest, TheDictionaryDescribesTheArchiveAsTheLiveTablesUnderTheirOwnFiles) {
  const struct {
    const char* archive;
    const char* live;
    std::vector<std::string> tags;
  } cases[] = {
      {"rpartner", "partner", {"RPARTSZ", "RPARTNEV", "RPARTKSH", "RPARTCIM"}},
      {"rszemely", "pszemely", {"RSZEMKOD", "RSZEMNEV"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const Value a = rt::publics::get(c.archive), l = rt::publics::get(c.live);
    ASSERT_TRUE(TableDesc::isDescriptor(a));
    const TableDesc archive(a), live(l);
    EXPECT_EQ(archive.file(), rt::upper(c.archive));
    EXPECT_EQ(live.file(), rt::upper(c.live));
    ASSERT_EQ(archive.indexCount(), static_cast<int>(c.tags.size()));
    for (int i = 1; i <= archive.indexCount(); ++i) {
      EXPECT_EQ(archive.index(i).name, c.tags[static_cast<size_t>(i - 1)]);
      EXPECT_EQ(archive.index(i).key, live.index(i).key);
    }
    EXPECT_EQ(archive.title(), live.title());
    // Its own copy: the live descriptor keeps its own file and titles.
    db::titlesOf(a).at(1) = Value("x");
    EXPECT_NE(db::titlesOf(l).at(1).stringOr(""), "x");
    // Opened through the access layer, the archive table has its indexes.
    ASSERT_TRUE(DBSELECT(a, Value(false), Value(1)));
    EXPECT_EQ(rt::upper(table::workAreas().currentArea()->alias()), rt::upper(c.archive));
    EXPECT_EQ(table::workAreas().currentArea()->orderCount(), archive.indexCount());
  }
  // The partner form offers the take-over.
  const auto [bound, help] = formTakeOver();
  EXPECT_TRUE(bound);
  EXPECT_NE(help.find(",F7:Átvétel archívumból"), std::string::npos) << help;
}

using NoArchiveTest = PartnerTest;

TEST_F(NoArchiveTest, WithoutAnArchiveTheListSaysSoAndTheFormOffersNoTakeOver) {
  EXPECT_FALSE(rt::publics::exists("rpartner"));
  EXPECT_FALSE(rt::publics::exists("rszemely"));
  rt::registerFunction("KODBROWSE", [](rt::Args) -> Value { ADD_FAILURE() << "no archive to browse"; return Value(); });
  partners::RPARTLIST();
  EXPECT_EQ(boxes, std::vector<std::string>{"Az archív partnertörzs|ebben a telepítésben nincs."});
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Élő Kft.")}}});
  const auto [bound, help] = formTakeOver();
  EXPECT_FALSE(bound);
  EXPECT_EQ(help.find("F7"), std::string::npos) << help;
}

}  // namespace
}  // namespace vab::testing
