// Partner contracts against a data directory that has the contracts table; the form, the
// letter maker and the questions are stand-ins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "db/access/access.h"
#include "master/master_fixture.h"
#include "master/partners/contacts.h"
#include "master/partners/contracts.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class Contracts : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("contracts");
    makeCatalogueTable("SZERZOD", (data_ / "SZERZOD.DBF").string());
    openDataDir(false);
    rt::clock::setFixedLocal(2024, 1, 15, 12);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      if (answers.empty()) return Value("N");
      const std::string ans = answers.front();
      answers.pop_front();
      return Value(ans);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("SAVSETK", [](rt::Args) { return Value::array(); });
    rt::registerFunction("RESTSETK", [](rt::Args) { return Value(); });
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      keys[static_cast<int>(a[1].numberOr(0))] = a[2];
      return Value();
    });
    rt::registerFunction("VANSZERZ", [](rt::Args) { return Value(true); });
    rt::registerFunction("WKORLEVEL", [this](rt::Args a) {
      letters.push_back(a[5].stringOr(""));
      std::ofstream(a[5].stringOr(""), std::ios::binary) << "doc";
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      browseTitle = a[3].asArray()->at(1).stringOr("");
      browseHelp = a[3].asArray()->at(2).stringOr("");
      top = a[10];
      bottom = a[11];
      return Value::array();
    });
    rt::registerFunction("AGETINP", [this](rt::Args) {
      Value aGet;
      rt::findVar("aGet", aGet);
      ++forms;
      return Value(clerk ? clerk(*aGet.asArray()) : 27);
    });
    seedPartner(1, "Fa Bt.");
  }

  void TearDown() override {
    table::workAreas().closeAll();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  void seedPartner(int code, const char* shortName) {
    const Value desc = rt::publics::get("partner");
    ASSERT_TRUE(DBSELECT(desc));
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->fieldPut("PSZAM", Value(code));
    wa->fieldPut("PNEV", Value(std::string(shortName) + " teljes neve"));
    wa->fieldPut("PRNEV", Value(shortName));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }

  table::WorkArea* contracts() {
    DBSELECT(rt::publics::get("Szerzod"));
    return table::workAreas().currentArea();
  }

  // A new contract of the date with a template named in its document field.
  std::function<int(rt::Array&)> contractOf(rt::Date date) {
    return [date](rt::Array& g) {
      g.at(2) = Value("K-1");
      g.at(4) = Value(date);
      g.at(12) = Value("wszerz1.docx");
      return 3;
    };
  }

  std::vector<std::string> boxes, letters;
  std::deque<std::string> answers;
  std::map<int, Value> keys;
  int browses = 0, forms = 0;
  std::string browseTitle, browseHelp;
  Value top, bottom;
  std::function<int(rt::Array&)> clerk;
};

TEST_F(Contracts, FolderNamesKeepLettersAndDigitsWithoutAccents) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Fűrész-Ipar & Társa Bt.", "FureszIparTarsaBt"}, {"ÁÉÍÓÖŐÚÜŰ áéíóöőúüű", "AEIOOOUUUaeiooouuu"},
               {"../..\\x", "x"}, {"Kft. 2000", "Kft2000"}, {"€ß", ""}};
  for (const Case& c : cases) EXPECT_EQ(partners::contractFolderName(c.in), c.out) << c.in;
}

TEST_F(Contracts, TwoContractsOfOneDateMakeTwoDocumentsAndTheWorkingDirectoryStays) {
  const fs::path cwd = fs::current_path();
  const rt::Date day = rt::Date::fromYmd(2024, 1, 15);
  for (int i = 0; i < 2; ++i) {
    answers = {"I"};
    clerk = contractOf(day);
    EXPECT_TRUE(partners::PSZERZKARB(Value(1), 1));
  }
  EXPECT_EQ(fs::current_path(), cwd);
  const fs::path folder = data_ / "Szerz" / "FaBt";
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0], (folder / "20240115.docx").string());
  EXPECT_EQ(letters[1], (folder / "20240115_2.docx").string());
  table::WorkArea* wa = contracts();
  ASSERT_EQ(wa->lastRec(), 2u);
  for (uint32_t r = 1; r <= 2; ++r) {
    wa->goTo(r);
    EXPECT_EQ(wa->fieldGet("SZPARTNER").numberOr(0), 1);
    EXPECT_EQ(rt::rtrim(wa->fieldGet("SZDOKU").stringOr("")), letters[r - 1]);
    EXPECT_FALSE(wa->isLocked(r));
  }
  // An empty date names the document after today.
  answers = {"I"};
  clerk = contractOf(rt::Date());
  EXPECT_TRUE(partners::PSZERZKARB(Value(1), 1));
  EXPECT_EQ(letters.back(), (folder / "20240115_3.docx").string());
}

TEST_F(Contracts, WithoutTheLetterMakerOrAFolderNoDocumentIsNamed) {
  rt::unregisterFunction("WKORLEVEL");
  answers = {"I"};
  clerk = contractOf(rt::Date::fromYmd(2024, 2, 1));
  EXPECT_TRUE(partners::PSZERZKARB(Value(1), 1));
  EXPECT_NE(boxes.back().find("nem érhető el ebben a változatban."), std::string::npos) << boxes.back();
  table::WorkArea* wa = contracts();
  wa->goTo(1);
  EXPECT_EQ(rt::rtrim(wa->fieldGet("SZDOKU").stringOr("")), "wszerz1.docx");
  // A file where the folder should be: a message, nothing made anywhere else.
  rt::registerFunction("WKORLEVEL", [this](rt::Args a) {
    letters.push_back(a[5].stringOr(""));
    return Value();
  });
  fs::remove_all(data_ / "Szerz");
  std::ofstream(data_ / "Szerz") << "x";
  boxes.clear();
  answers = {"I"};
  EXPECT_TRUE(partners::PSZERZKARB(Value(1), 1));
  EXPECT_TRUE(letters.empty());
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("nem hozható létre"), std::string::npos) << boxes.back();
  wa = contracts();
  wa->goTo(2);
  EXPECT_EQ(rt::rtrim(wa->fieldGet("SZDOKU").stringOr("")), "wszerz1.docx");
}

TEST_F(Contracts, APartnerWithoutContractsIsOfferedNewOnesUntilAFormIsLeft) {
  answers = {"I", "N", "N"};  // new contract; no template for either
  int round = 0;
  std::vector<double> preset;
  clerk = [&](rt::Array& g) {
    preset.push_back(g.at(3).numberOr(0));
    if (++round > 2) return 27;
    g.at(12) = Value("");
    return 3;
  };
  partners::SZERZLST(Value(1));
  EXPECT_EQ(boxes.front(), "Az adott ügyfélhez nincs szerződés rögzítve|Új adatot rögzít ?");
  EXPECT_EQ(preset, (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(contracts()->lastRec(), 2u);
  EXPECT_EQ(browses, 0);
}

TEST_F(Contracts, TheListShowsOnePartnersContractsUnderItsName) {
  clerk = [](rt::Array& g) {
    g.at(12) = Value("");
    return 3;
  };
  seedPartner(2, "Más");
  EXPECT_TRUE(partners::PSZERZKARB(Value(2), 1));
  EXPECT_TRUE(partners::PSZERZKARB(Value(1), 1));
  const Value oldTitle = TableDesc(rt::publics::get("Szerzod")).head().at(2);
  partners::SZERZLST(Value(1));
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(browseTitle, "Fa Bt. teljes neve szerződései");
  EXPECT_NE(browseHelp.find(",F3:Felvitel,F4:Módosítás,F9:Törlés,F5:Megtekint"), std::string::npos) << browseHelp;
  EXPECT_TRUE(rt::valuesEqual(TableDesc(rt::publics::get("Szerzod")).head().at(2), oldTitle, true));
  ASSERT_TRUE(top.isBlock() && bottom.isBlock());
  // The limits hold the other partner's contract out.
  table::WorkArea* wa = contracts();
  wa->goTo(1);  // partner 2
  EXPECT_TRUE((*bottom.asBlock())().logicalOr(false));
  wa->goTo(2);  // partner 1
  EXPECT_FALSE((*bottom.asBlock())().logicalOr(true));
  EXPECT_FALSE((*top.asBlock())().logicalOr(true));
  // Without a code: every contract, the table's own title.
  partners::SZERZLST(Value());
  EXPECT_EQ(browses, 2);
  EXPECT_TRUE(top.isNil());
}

TEST_F(Contracts, AnOlderContractsTableGainsTheDocumentField) {
  table::workAreas().closeAll();
  fs::remove(data_ / "SZERZOD.DBF");
  std::vector<table::FieldDef> fields;
  for (const auto& t : db::Catalogue::builtin().tables())
    if (t.file == "SZERZOD")
      for (const auto& f : t.fields)
        if (f.name != "SZDOKU") fields.push_back({f.name, f.type, f.width, f.decimals});
  table::createTable((data_ / "SZERZOD.DBF").string(), fields);
  {
    const Value desc = rt::publics::get("Szerzod");
    ASSERT_TRUE(DBSELECT(desc));
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    table::workAreas().currentArea()->fieldPut("SZPARTNER", Value(1));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    table::workAreas().closeAll();
  }
  rt::callFunction("FILES");
  table::WorkArea* wa = contracts();
  ASSERT_GT(wa->fieldPos("SZDOKU"), 0);
  ASSERT_EQ(wa->lastRec(), 1u);
  wa->goTo(1);
  EXPECT_EQ(wa->fieldGet("SZPARTNER").numberOr(0), 1);
}

TEST_F(Contracts, OnlyAnExistingDocumentFileIsOpened) {
  fs::create_directories(data_ / "Szerz");
  for (const char* f : {"a.pdf", "b.DOCX", "c.exe", "d.odt"}) std::ofstream(data_ / "Szerz" / f) << "x";
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {{(data_ / "Szerz/a.pdf").string(), true}, {"Szerz/b.DOCX", true}, {"Szerz/d.odt", true},
               {"Szerz/c.exe", false}, {"Szerz/none.pdf", false}, {"", false}, {(data_ / "Szerz").string(), false}};
  for (const Case& c : cases) EXPECT_EQ(partners::viewableDocument(c.path), c.ok) << c.path;
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(Contracts, TheSelectiveListAsksAgainUntilLeftAndSaysWhenNothingMatches) {
  std::vector<Value> specsSeen;
  std::vector<std::string> titles;
  int asked = 0, noData = 0;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    titles.push_back(a[4].stringOr(""));
    specsSeen.push_back(a[6]);
    return ++asked == 1 ? Value::array({Value::array({Value(9), Value(9)})}) : Value::array();
  });
  rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
  rt::registerFunction("TEMPLSTGEN", [](rt::Args) { return Value(); });
  rt::registerFunction("MMG", [&](rt::Args a) {
    if (a[1].numberOr(0) == 2) ++noData;
    return Value();
  });
  rt::registerFunction("WORKDEL", [](rt::Args) { return Value(); });
  partners::SZERZLEV();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(browses, 0);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "Szerződések leválogatása");
  // The partner and the dates are asked from-to.
  table::WorkArea* wa = contracts();
  const rt::Array& specs = *specsSeen[0].asArray();
  for (const char* f : {"SZPARTNER", "SZDATUM"}) {
    const Value& s = specs.at(static_cast<size_t>(wa->fieldPos(f)));
    EXPECT_TRUE(s.isArray() && s.asArray()->at(1).logicalOr(false)) << f;
  }
  EXPECT_TRUE(specs.at(static_cast<size_t>(wa->fieldPos("SZSZAM"))).isNil());
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(Contracts, TheSelectiveListShowsTheSelectedContractsWithTheirKeys) {
  clerk = [](rt::Array& g) {
    g.at(12) = Value("");
    return 3;
  };
  EXPECT_TRUE(partners::PSZERZKARB(Value(1), 1));
  int asked = 0, deleted = 0;
  rt::registerFunction("GENLEV", [&](rt::Args) { return ++asked == 1 ? Value::array({Value::array({Value(1), Value(1)})}) : Value::array(); });
  rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
  rt::registerFunction("TEMPLSTGEN", [](rt::Args) {
    // The selection: the contracts table itself stands in for the work table.
    return Value(table::workAreas().areaOf("SZERZOD"));
  });
  rt::registerFunction("WORKDEL", [&](rt::Args) {
    ++deleted;
    return Value();
  });
  const Value oldTitle = TableDesc(rt::publics::get("Szerzod")).head().at(2);
  partners::SZERZLEV();
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(browseTitle.rfind("Szerződések leválogatása", 0), 0u) << browseTitle;
  EXPECT_NE(browseHelp.find(",F4:Módosítás,F9:Törlés,F5:Megtekint"), std::string::npos) << browseHelp;
  EXPECT_TRUE(keys.count(-3) && keys.count(-8) && keys.count(-4));
  EXPECT_FALSE(keys.count(-2));  // no new contract from the selection
  EXPECT_TRUE(rt::valuesEqual(TableDesc(rt::publics::get("Szerzod")).head().at(2), oldTitle, true));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// A data directory made as `--create-data` makes it has neither the contracts nor the contact
// persons: their selections say that the installation does not keep the table, and end.
class PartnerTablesNotKept : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("bare-partners");
    openDataDir(false);
  }
  void TearDown() override { closeDataDir(); }
};

TEST_F(PartnerTablesNotKept, TheSelectionsSaySo) {
  std::vector<std::string> boxes;
  bool listed = false;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value("O");
  });
  for (const char* f : {"GENLEV", "KODBROWSE"})
    rt::registerFunction(f, [&](rt::Args) {
      listed = true;
      return Value();
    });
  for (const auto& [run, file] : {std::pair{&partners::SZERZLEV, "SZERZOD"}, std::pair{&partners::SZEMLEV, "PSZEMELY"}}) {
    boxes.clear();
    run();
    EXPECT_FALSE(listed) << file;
    ASSERT_EQ(boxes.size(), 1u) << file;
    EXPECT_NE(boxes[0].find(std::string("(") + file + ")|ebben a telepítésben nincs."), std::string::npos) << boxes[0];
  }
}

}  // namespace
}  // namespace vab::testing
