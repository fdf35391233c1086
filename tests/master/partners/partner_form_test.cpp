// The partner record form run against a real data directory; the form window itself is a
// stand-in that looks at the value array and fills it as a clerk would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "db/access/access.h"
#include "master/master_fixture.h"
#include "master/partners/partner_form.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class PartnerForm : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("partnerform");
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
    rt::registerFunction("MMG", [this](rt::Args) { return Value(confirm); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("SAVSETK", [](rt::Args) { return Value::array(); });
    rt::registerFunction("RESTSETK", [](rt::Args) { return Value(); });
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      hotKeys.push_back(static_cast<int>(a[1].numberOr(0)));
      return Value();
    });
    rt::registerFunction("REFRESHBROWSE", [this](rt::Args a) {
      refreshedAll.push_back(a[3].logicalOr(false));
      return Value();
    });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      ++forms;
      title = a[3];
      fields = a[4];
      pos = a[6];
      Value aGet;
      rt::findVar("aGet", aGet);
      return Value(clerk ? clerk(*aGet.asArray()) : 27);
    });
  }

  void TearDown() override { closeDataDir(); }

  // Partners written by field name.
  void seed(const std::vector<std::vector<std::pair<const char*, Value>>>& rows) {
    const Value desc = rt::publics::get("partner");
    ASSERT_TRUE(DBSELECT(desc));
    for (const auto& r : rows) {
      ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
      for (const auto& [name, v] : r) table::workAreas().currentArea()->fieldPut(name, v);
    }
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }

  void deleteFirst() {
    table::WorkArea* wa = partners();
    wa->goTo(1);
    ASSERT_TRUE(wa->rlock());
    wa->deleteRecord();
    wa->commit();
    wa->unlockAll();
  }

  table::WorkArea* partners() {
    DBSELECT(rt::publics::get("partner"));
    return table::workAreas().currentArea();
  }

  std::string text(int field) {
    table::WorkArea* wa = partners();
    return std::string(rt::rtrim(wa->fieldGet(field).stringOr("")));
  }

  int nGetLen() const { return static_cast<int>(TableDesc(rt::publics::get("partner")).array().at(2).asArray()->size()); }

  // Fills a new partner as the clerk would.
  std::function<int(rt::Array&)> newPartner(std::string name, std::string country = "H  ") {
    return [this, name, country](rt::Array& g) {
      proposed.push_back(g.at(1).numberOr(0));
      accounts = {g.at(12).stringOr(""), g.at(22).stringOr("")};
      defaultCountry = g.at(4).stringOr("");
      g.at(2) = Value(name);
      g.at(3) = Value(name.substr(0, 5));
      g.at(4) = Value(country);
      const int n = nGetLen();
      g.at(static_cast<size_t>(n + 1)) = Value("Budapest");
      g.at(static_cast<size_t>(n + 2)) = Value("1111");
      g.at(static_cast<size_t>(n + 3)) = Value("Fő u. 1.");
      return 3;
    };
  }

  void writeFile(const std::string& name, const std::string& content) { std::ofstream(data_ / name, std::ios::binary) << content; }
  std::string readFile(const std::string& name) {
    std::ifstream in(data_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::vector<std::string> boxes;
  std::vector<int> hotKeys;
  std::vector<bool> refreshedAll;
  std::vector<double> proposed;
  std::pair<std::string, std::string> accounts;
  std::string defaultCountry;
  Value title, fields, pos;
  Value confirm{false};
  std::string answer;
  int forms = 0;
  std::function<int(rt::Array&)> clerk;
};

TEST_F(PartnerForm, WindowTitlesInEachLanguage) {
  struct Case {
    int lang;
    const char* code;
    const char* want;
  } cases[] = {{1, "1", "Partnertörzs adat "}, {2, "1", "Kundendaten "},       {3, "1", "Customer record "},
               {1, "3", "Nemlétező partnerkód"}, {2, "3", "Falsche Kundennummer"}, {3, "3", "Customer record does not exist"},
               {1, "2", "Partner megjegyzések"}, {1, "5", "Partnertörzs leválogatás"}, {2, "6", "Kundenauswahl"},
               {1, "4", ""},                     {3, "x", ""}};
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    EXPECT_EQ(partners::P_WMG(c.code), c.want) << c.lang << " " << c.code;
  }
}

TEST_F(PartnerForm, ANewPartnerGetsTheNextCodeTheDefaultsAndItsAddressJoined) {
  clerk = newPartner("Első Kft.");
  EXPECT_TRUE(partners::PARTKARB(Value(0), 1));
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(proposed[0], 1);
  EXPECT_EQ(accounts.first, "311      ");
  EXPECT_EQ(accounts.second, "454      ");
  EXPECT_EQ(defaultCountry, "H  ");
  // Without manual codes the code entry cannot be entered.
  const Value when = fields.asArray()->at(1).asArray()->at(2);
  ASSERT_TRUE(when.isBlock());
  EXPECT_FALSE((*when.asBlock())().logicalOr(true));
  table::WorkArea* wa = partners();
  ASSERT_EQ(wa->lastRec(), 1u);
  wa->goTo(1);
  EXPECT_EQ(wa->fieldGet("PSZAM").numberOr(0), 1);
  EXPECT_EQ(text(wa->fieldPos("PCIM")), "Budapest|1111|Fő u. 1.||");
  EXPECT_EQ(text(wa->fieldPos("PVFOLY")), "311");
  EXPECT_EQ(text(wa->fieldPos("PSZFOLY")), "454");
  EXPECT_FALSE(wa->isLocked(1));
  // The accounts of the domestic partner are the next defaults.
  EXPECT_EQ(readFile("PARTFOK.TXT"), "311      \r\n454      ");
  clerk = newPartner("Második Kft.");
  EXPECT_TRUE(partners::PARTKARB(Value(0), 1));
  EXPECT_EQ(proposed.back(), 2);
}

TEST_F(PartnerForm, AccountDefaultsFileIsReadOnlyForUsableLinesAndRewrittenForDomesticPartnersOnly) {
  struct Case {
    const char* file;
    const char* customer;
    const char* supplier;
  } cases[] = {{"361\r\n455\r\n", "361      ", "455      "},
               {"0\r\n455\r\n", "311      ", "455      "},
               {"A12\r\n1\r\n", "311      ", "454      "},
               {"\r\n3612345678901\r\n", "311      ", "361234567"}};
  for (const Case& c : cases) {
    writeFile("PARTFOK.TXT", c.file);
    clerk = newPartner("Külföldi GmbH", "D  ");
    EXPECT_TRUE(partners::PARTKARB(Value(0), 1));
    EXPECT_EQ(accounts.first, c.customer) << c.file;
    EXPECT_EQ(accounts.second, c.supplier) << c.file;
    // A foreign partner leaves the defaults alone.
    EXPECT_EQ(readFile("PARTFOK.TXT"), c.file);
  }
  writeFile("PARTFOK.TXT", "361\r\n455\r\n");
  clerk = newPartner("Hazai Kft.");
  EXPECT_TRUE(partners::PARTKARB(Value(0), 1));
  EXPECT_EQ(readFile("PARTFOK.TXT"), "361      \r\n455      ");
}

TEST_F(PartnerForm, AnAbandonedNewFormLeavesNoRecordAndNoDefaultsFile) {
  clerk = [](rt::Array&) { return 27; };
  EXPECT_FALSE(partners::PARTKARB(Value(0), 1));
  EXPECT_EQ(partners()->lastRec(), 0u);
  EXPECT_FALSE(fs::exists(data_ / "PARTFOK.TXT"));
}

TEST_F(PartnerForm, AnAddressWithEmptyLinesRoundTrips) {
  seed({{{"PSZAM", Value(7)}, {"PNEV", Value("Régi Bt.")}, {"PRNEV", Value("Régi")}, {"PCIM", Value("A|1111|B||")}}});
  std::vector<std::string> lines;
  clerk = [&](rt::Array& g) {
    const int n = nGetLen();
    for (int k = 1; k <= 5; ++k) lines.push_back(g.at(static_cast<size_t>(n + k)).stringOr(""));
    return 3;
  };
  EXPECT_TRUE(partners::PARTKARB(Value(7), 2));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::string("A") + std::string(24, ' '));
  EXPECT_EQ(lines[1], std::string("1111") + std::string(6, ' '));
  EXPECT_EQ(lines[3], std::string(10, ' '));
  EXPECT_EQ(text(partners()->fieldPos("PCIM")), "A|1111|B||");
  ASSERT_EQ(refreshedAll.size(), 1u);
  EXPECT_FALSE(refreshedAll[0]);  // the name did not change: only the row
  EXPECT_FALSE(partners()->isLocked(1));
}

TEST_F(PartnerForm, AddressSplitAndJoin) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"A|1111|B||", "A|1111|B||"}, {"", "||||"}, {"Pécs", "Pécs||||"}, {" x |  | y|1|2|extra", "x||y|1|2"}};
  for (const Case& c : cases) EXPECT_EQ(partners::joinAddress(partners::splitAddress(c.in)), c.out) << c.in;
}

TEST_F(PartnerForm, AnUnknownOrDeletedCodeSaysSoWithoutAForm) {
  seed({{{"PSZAM", Value(3)}, {"PNEV", Value("Törölt")}}});
  deleteFirst();
  for (int mode : {2, 3, 4})
    for (int code : {3, 99}) {
      boxes.clear();
      EXPECT_FALSE(partners::PARTKARB(Value(code), mode));
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "Nemlétező partnerkód");
    }
  EXPECT_EQ(forms, 0);
}

TEST_F(PartnerForm, DeletionAnsweredNoKeepsTheRecordAndUnlocksIt) {
  seed({{{"PSZAM", Value(1)}, {"PNEV", Value("Marad Kft.")}}});
  clerk = [](rt::Array&) { return 3; };
  confirm = Value(false);
  EXPECT_FALSE(partners::PARTKARB(Value(1), 3));
  table::WorkArea* wa = partners();
  wa->goTo(1);
  EXPECT_FALSE(wa->deleted());
  EXPECT_FALSE(wa->isLocked(1));
  confirm = Value(true);
  rt::PrivateScope scope;
  scope.declare("lTor", Value(false));
  EXPECT_TRUE(partners::PARTKARB(Value(1), 3));
  wa = partners();
  wa->goTo(1);
  EXPECT_TRUE(wa->deleted());
  EXPECT_FALSE(wa->isLocked(1));
  Value tor;
  rt::findVar("lTor", tor);
  EXPECT_TRUE(tor.logicalOr(false));
}

TEST_F(PartnerForm, AManualCodeOfADeletedPartnerIsRefused) {
  seed({{{"PSZAM", Value(5)}, {"PNEV", Value("Volt Kft.")}}});
  deleteFirst();
  rt::registerFunction("PARTMANUAL", [](rt::Args) { return Value(true); });
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array({Value(5)}));
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = true;
  EXPECT_FALSE(partners::PARTKELL(1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Van már ilyen azonosító !");
  EXPECT_TRUE(hide);
  aGet.asArray()->at(1) = Value(6);
  EXPECT_TRUE(partners::PARTKELL(1));
  EXPECT_EQ(boxes.size(), 1u);
  hide = hid;
}

// A code typed by hand is claimed at save: a second workstation whose form holds the same code
// saves nothing, is told that the code exists and gets its form back.
TEST_F(PartnerForm, TwoWorkstationsTypingTheSameCodeSaveItOnce) {
  rt::registerFunction("PARTMANUAL", [](rt::Args) { return Value(true); });
  table::workAreas().closeAll();
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int shows = 0;
    Value shownAgain;
    clerk = [&](rt::Array& g) {
      // Refused at save, the form comes back with the typed code; then left with Esc.
      if (++shows > 1) {
        shownAgain = g.at(1);
        return 27;
      }
      newPartner("Másik Kft.")(g);
      g.at(1) = Value(77);
      char c = 'r';
      (void)!::write(toParent[1], &c, 1);
      (void)!::read(toChild[0], &c, 1);
      return 3;
    };
    const bool ok = partners::PARTKARB(Value(0), 1);
    char c = !ok && !boxes.empty() && boxes.back() == "Van már ilyen azonosító !" && shows == 2 && shownAgain.numberOr(0) == 77 ? 'y' : 'n';
    (void)!::write(toParent[1], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);  // the other form holds code 77
  clerk = [&](rt::Array& g) {
    newPartner("Egyik Kft.")(g);
    g.at(1) = Value(77);
    return 3;
  };
  EXPECT_TRUE(partners::PARTKARB(Value(0), 1));
  table::workAreas().closeAll();
  (void)!::write(toChild[1], "g", 1);
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  int status = 0;
  ::waitpid(pid, &status, 0);
  table::WorkArea* wa = partners();
  ASSERT_EQ(wa->lastRec(), 1u);
  wa->goTo(1);
  EXPECT_EQ(wa->fieldGet("PSZAM").numberOr(0), 77);
  EXPECT_EQ(wa->fieldGet("PNEV").stringOr("").substr(0, 9), "Egyik Kft");
}

TEST_F(PartnerForm, TwoWorkstationsSavingAtOnceGetDifferentCodes) {
  table::workAreas().closeAll();
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The other workstation: shows its form with the same proposal, saves once told to.
    clerk = [&](rt::Array& g) {
      newPartner("Másik Kft.")(g);
      char c = 'r';
      (void)!::write(toParent[1], &c, 1);
      (void)!::read(toChild[0], &c, 1);
      return 3;
    };
    const bool ok = partners::PARTKARB(Value(0), 1);
    char c = ok && proposed.size() == 1 && proposed[0] == 1 ? 'y' : 'n';
    (void)!::write(toParent[1], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  clerk = newPartner("Egyik Kft.");
  EXPECT_TRUE(partners::PARTKARB(Value(0), 1));
  EXPECT_EQ(proposed.back(), 1);
  (void)!::write(toChild[1], "g", 1);
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  int status = 0;
  ::waitpid(pid, &status, 0);
  table::WorkArea* wa = partners();
  ASSERT_EQ(wa->lastRec(), 2u);
  std::vector<double> codes;
  for (uint32_t r = 1; r <= 2; ++r) {
    wa->goTo(r);
    codes.push_back(wa->fieldGet("PSZAM").numberOr(0));
  }
  EXPECT_NE(codes[0], codes[1]);
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// Field numbers of the list entries; an address line as 100 + its line.
std::vector<int> entryFields(const Value& list) {
  std::vector<int> out;
  for (const Value& e : list.asArray()->items) {
    const Value& f = e.asArray()->at(1);
    out.push_back(f.isArray() ? 100 + std::stoi(f.asArray()->at(5).stringOr("CIM0").substr(3)) : static_cast<int>(f.numberOr(0)));
  }
  return out;
}

TEST_F(PartnerForm, TheOptionalFieldsOfTheTableJoinTheList) {
  clerk = [](rt::Array&) { return 27; };
  partners::PARTKARB(Value(0), 1);
  ASSERT_TRUE(fields.isArray());
  table::WorkArea* wa = partners();
  const std::vector<int> got = entryFields(fields);
  std::string shown;
  for (int n : got) shown += std::to_string(n) + " ";
  const int eu = wa->fieldPos("PEUADO");
  // The EU tax number follows the tax number.
  const auto tax = std::find(got.begin(), got.end(), 10);
  ASSERT_NE(tax, got.end()) << shown;
  EXPECT_EQ(*(tax + 1), eu) << shown;
  // Payment mode, price category, e-mail, fax and paying firm are appended; each field once.
  for (const char* name : {"PFIZMOD", "PARTIP", "PMAIL", "PFAX", "PFIZKOD"})
    EXPECT_EQ(std::count(got.begin(), got.end(), wa->fieldPos(name)), 1) << name << ": " << shown;
  std::vector<int> sorted = got;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << shown;
}

TEST_F(PartnerForm, AStoredFieldChoicePutsTheAddressAfterTheCounty) {
  writeFile("PARTNPAR.TXT", "{'PNEV','PMEGYE','PADO'}");
  std::string file;
  rt::registerFunction("ROGZFLDSEL", [&file](rt::Args a) {
    file = a[1].stringOr("");
    // The stored names, in the file's order: name, county, tax number.
    std::vector<Value> kept;
    for (int want : {2, 5, 10})
      for (const Value& e : a[2].asArray()->items)
        if (e.asArray()->at(1).isNumeric() && e.asArray()->at(1).numberOr(0) == want) kept.push_back(e);
    return Value::array(std::move(kept));
  });
  clerk = [](rt::Array&) { return 27; };
  partners::PARTKARB(Value(0), 1);
  EXPECT_EQ(entryFields(fields), (std::vector<int>{2, 5, 101, 102, 103, 104, 105, 10}));
  EXPECT_TRUE(pos.isNil());
  // The selection gets the stored file as it was found on the path, its name once.
  EXPECT_EQ(std::filesystem::path(file).filename().string(), "PARTNPAR.TXT") << file;
}

}  // namespace
}  // namespace vab::testing

#include "master/partners/partner_deletion.h"

namespace vab::testing {
namespace {

class PartnerDeletion : public PartnerForm {
 protected:
  void refer(const char* descName, std::vector<std::pair<const char*, Value>> row) {
    const Value desc = rt::publics::get(descName);
    ASSERT_TRUE(TableDesc::isDescriptor(desc)) << descName;
    ASSERT_TRUE(DBSELECT(desc));
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    for (const auto& [name, v] : row) table::workAreas().currentArea()->fieldPut(name, v);
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    DB_IO(desc, DBIO_CLOSE);
  }
  bool isOpen(const char* alias) { return table::workAreas().areaOf(alias) > 0; }
};

TEST_F(PartnerDeletion, ReferencesAreNamedInOneMessage) {
  refer("szlafej", {{"SZAMLSZAM", Value("S1")}, {"VEVOKOD", Value(9)}, {"FIZETOKOD", Value(5)}});
  refer("srendfej", {{"SRENDSZAM", Value(1)}, {"SSZALLKOD", Value(6)}});
  refer("szlafej", {{"SZAMLSZAM", Value("S2")}, {"VEVOKOD", Value(6)}});
  struct Case {
    int code;
    bool hun;
    bool ok;
    const char* text;
  } cases[] = {{5, true, false, "A partnerre számlában|hivatkozás van, nem törölhető !"},
               {6, true, false, "A partnerre szállítói rendelésben, számlában|hivatkozás van, nem törölhető !"},
               {5, false, false, "Es gibt Rechnung datei|Nicht löschbar !"},
               {7, true, true, ""}};
  for (const Case& c : cases) {
    rt::publics::set("lHun", c.hun);
    boxes.clear();
    EXPECT_EQ(partners::PTOROLHETO(Value(c.code)), c.ok) << c.code;
    if (c.ok) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.text);
    }
  }
  // Tables opened for the search are closed again; one the caller had open stays open.
  EXPECT_FALSE(isOpen("SZLAFEJ"));
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  const int area = table::workAreas().currentArea()->number();
  partners()->goTop();
  EXPECT_FALSE(partners::PTOROLHETO(Value(5)));
  EXPECT_EQ(table::workAreas().areaOf("SZLAFEJ"), area);
  EXPECT_FALSE(isOpen("SRENDFEJ"));
}

TEST_F(PartnerDeletion, MarkingTwiceUnmarksAndAReferencedPartnerIsNotMarked) {
  seed({{{"PSZAM", Value(1)}, {"PNEV", Value("Egy")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Kettő")}}});
  refer("rendfej", {{"RRENDSZAM", Value(1)}, {"RVEVOKOD", Value(2)}});
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = false;
  table::WorkArea* wa = partners();
  wa->goTo(1);
  partners::PARTTOROL();
  wa = partners();
  wa->goTo(1);
  EXPECT_TRUE(wa->deleted());
  partners::PARTTOROL();
  wa = partners();
  wa->goTo(1);
  EXPECT_FALSE(wa->deleted());
  EXPECT_FALSE(wa->isLocked(1));
  wa->goTo(2);
  boxes.clear();
  partners::PARTTOROL();
  wa = partners();
  wa->goTo(2);
  EXPECT_FALSE(wa->deleted());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A partnerre vevői rendelésben|hivatkozás van, nem törölhető !");
  hide = hid;
  // The record form does not open a deletion of it either.
  boxes.clear();
  EXPECT_FALSE(partners::PARTKARB(Value(2), 3));
  EXPECT_EQ(forms, 0);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(PartnerDeletion, PhysicalRemovalKeepsReferencedPartnersAndNamesThem) {
  seed({{{"PSZAM", Value(1)}, {"PNEV", Value("Megy Kft.")}}, {{"PSZAM", Value(2)}, {"PNEV", Value("Marad Kft.")}}, {{"PSZAM", Value(3)}, {"PNEV", Value("Él Kft.")}}});
  table::WorkArea* wa = partners();
  for (uint32_t r : {1u, 2u}) {
    wa->goTo(r);
    ASSERT_TRUE(wa->rlock());
    wa->deleteRecord();
  }
  wa->commit();
  wa->unlockAll();
  // Since it was marked, an invoice came to refer to partner 2.
  refer("szlafej", {{"SZAMLSZAM", Value("S1")}, {"VEVOKOD", Value(2)}});
  table::workAreas().closeAll();
  rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value(boxes.size() == 1 ? answer : "");
  });
  answer = "N";
  partners::PARTCLEAR();
  EXPECT_EQ(partners()->lastRec(), 3u);
  table::workAreas().closeAll();
  boxes.clear();
  answer = "I";
  partners::PARTCLEAR();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Hivatkozás miatt nem törölt partnerek:|2 Marad Kft.");
  wa = partners();
  ASSERT_EQ(wa->lastRec(), 2u);
  std::vector<double> codes;
  for (wa->goTop(); !wa->eof(); wa->skip()) {
    EXPECT_FALSE(wa->deleted());
    codes.push_back(wa->fieldGet(1).numberOr(0));
  }
  EXPECT_EQ(codes, (std::vector<double>{2, 3}));
}

}  // namespace
}  // namespace vab::testing

#include "master/partners/partner_criteria.h"

namespace vab::testing {
namespace {

class PartnerCriteria : public PartnerForm {
 protected:
  void SetUp() override {
    PartnerForm::SetUp();
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      genlevArgs.assign(a.count() >= 11 ? 11 : a.count(), Value());
      for (size_t i = 1; i <= genlevArgs.size(); ++i) genlevArgs[i - 1] = a[i];
      if (a.count() >= 11) a.ref(11) = Value("Partnerkód: 1-5");
      return criteria;
    });
  }
  std::vector<int> numbers(const Value& list) {
    std::vector<int> out;
    for (const Value& v : list.asArray()->items) out.push_back(static_cast<int>(v.numberOr(0)));
    return out;
  }
  std::vector<Value> genlevArgs;
  Value criteria = Value::array();
};

TEST_F(PartnerCriteria, ThePartnerRowsAndTheWindowByCaller) {
  const int eu = partners()->fieldPos("PEUADO"), mail = partners()->fieldPos("PMAIL");
  table::workAreas().closeAll();
  criteria = Value::array({Value::array({Value(1), Value(5)})});
  const Value r = partners::PART_LEV2(Value(0), false);
  ASSERT_EQ(genlevArgs.size(), 11u);
  std::vector<int> want{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 12, 22, 13, 14, 15, 16, 17, 18, 19, 20, eu, mail};
  EXPECT_EQ(numbers(genlevArgs[4]), want);
  EXPECT_EQ(genlevArgs[5].asArray()->size(), want.size());
  EXPECT_EQ(genlevArgs[2].asArray()->at(2).numberOr(0), 10);
  EXPECT_EQ(genlevArgs[2].asArray()->at(4).numberOr(0), 67);
  EXPECT_EQ(genlevArgs[6].numberOr(0), 13);
  EXPECT_EQ(genlevArgs[7].numberOr(0), 35);
  EXPECT_EQ(genlevArgs[3].stringOr(""), "Partnertörzs leválogatás");
  // The from-to rows: code, statistical number, the two dates and the EU tax number.
  const rt::Array& specs = *genlevArgs[5].asArray();
  for (size_t i : {1u, 9u, 21u, 22u, 23u}) EXPECT_TRUE(specs.at(i).isArray() && specs.at(i).asArray()->at(1).logicalOr(false)) << i;
  EXPECT_TRUE(specs.at(24).isArray() && specs.at(24).asArray()->at(1).isNil());
  ASSERT_EQ(r.asArray()->size(), 4u);
  EXPECT_EQ(r.asArray()->at(1).asArray()->size(), 1u);
  EXPECT_EQ(numbers(r.asArray()->at(2)), want);
  EXPECT_EQ(r.asArray()->at(4).stringOr(""), "Partnerkód: 1-5");
  // From an item list: beside the caller's criteria, narrower text fields.
  partners::PART_LEV2(Value(6), true);
  EXPECT_EQ(genlevArgs[0].numberOr(0), 6);
  EXPECT_EQ(genlevArgs[2].asArray()->at(2).numberOr(0), 30);
  EXPECT_EQ(genlevArgs[2].asArray()->at(4).numberOr(0), 77);
  EXPECT_EQ(numbers(genlevArgs[2].asArray()->at(7)), (std::vector<int>{15, 0}));
  EXPECT_EQ(genlevArgs[7].numberOr(0), 25);
  // With LVOZOVE: no statistical check, and field 34 after the e-mail.
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); });
  partners::PART_LEV2(Value(0), false);
  const std::vector<int> got = numbers(genlevArgs[4]);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[got.size() - 2], mail);
  EXPECT_EQ(got.back(), 34);
  EXPECT_TRUE(genlevArgs[5].asArray()->at(9).isNil());
  // Left with Esc: no criteria.
  criteria = Value::array();
  EXPECT_TRUE(rt::isEmpty(partners::PART_LEV2(Value(0), false).asArray()->at(1)));
}

TEST_F(PartnerCriteria, TheExtraPartnerFields) {
  struct Case {
    int asked;
    int left;
    std::vector<int> seventh;
  } cases[] = {{0, 15, {}}, {6, 30, {15, 0}}, {30, 30, {20, 0}}};
  for (const Case& c : cases) {
    const Value r = partners::PART_LEV22(Value(c.asked));
    EXPECT_EQ(numbers(genlevArgs[4]), (std::vector<int>{27, 25, 28, 30, 34, 29, 31, 32, 33, 35, 36, 37}));
    EXPECT_EQ(genlevArgs[5].asArray()->size(), 12u);
    EXPECT_EQ(genlevArgs[2].asArray()->at(2).numberOr(0), c.left) << c.asked;
    if (c.seventh.empty())
      EXPECT_EQ(genlevArgs[2].asArray()->at(7).numberOr(0), 3);
    else
      EXPECT_EQ(numbers(genlevArgs[2].asArray()->at(7)), c.seventh);
    EXPECT_EQ(genlevArgs[7].numberOr(0), 25);
    EXPECT_EQ(r.asArray()->at(3).stringOr(""), "SUTU partnertörzs mezők");
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The WHEN and VALID of the entry of field n in the form's list.
std::pair<Value, Value> checksOf(const Value& list, int n) {
  for (const Value& e : list.asArray()->items) {
    const rt::Array& a = *e.asArray();
    if (a.at(1).isNumeric() && a.at(1).numberOr(0) == n) return {a.size() >= 2 ? a.at(2) : Value(), a.size() >= 3 ? a.at(3) : Value()};
  }
  ADD_FAILURE() << "no entry for field " << n;
  return {};
}

TEST_F(PartnerForm, WithRouteInstallationsTheAccountsAreEnteredOnlyInTheirRecordingModes) {
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); });
  clerk = [](rt::Array&) { return 27; };
  struct Case {
    double nRogz;
    bool entered;
  } cases[] = {{1, true}, {6, true}, {3, false}, {0, false}};
  for (const Case& c : cases) {
    rt::publics::set("nRogz", Value::number(c.nRogz));
    partners::PARTKARB(Value(0), 1);
    for (int account : {12, 22}) {
      const auto [when, valid] = checksOf(fields, account);
      // The account check stays wherever the account is entered.
      EXPECT_TRUE(valid.isBlock()) << c.nRogz;
      EXPECT_EQ(valid.isBlock() ? valid.asBlock()->source() : "", "{||P_FOKELL()}");
      if (c.entered)
        EXPECT_TRUE(when.isNil()) << c.nRogz;
      else
        EXPECT_FALSE(when.isBlock() && (*when.asBlock())().logicalOr(true)) << c.nRogz;
    }
  }
  // Field 24 of this table is the EU tax number, not a one-letter kind: the kind switch leaves it.
  rt::registerFunction("LKATOZE", [](rt::Args) { return Value(true); });
  partners::PARTKARB(Value(0), 1);
  const auto [when, valid] = checksOf(fields, 24);
  EXPECT_TRUE(when.isBlock());  // the EU entry's own WHEN
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The tax-number entry as the checks see it.
class ActiveEntry : public rt::Object {
 public:
  explicit ActiveEntry(Value v) : value_(std::move(v)) {}
  std::string className() const override { return "ACTIVEENTRY"; }
  Value getMember(std::string_view name) override { return rt::upper(name) == "CHANGED" ? Value(true) : Value(); }
  Value callMethod(std::string_view name, rt::Args) override { return rt::upper(name) == "GETDATA" ? value_ : Value(); }

 private:
  Value value_;
};

// The VALID rules the form puts on its entries, run as the form engine would: the typed value
// through GETVAR, the other values through aGet, code checks through KODELLEDIT.
TEST_F(PartnerForm, FieldRulesOfTheEntries) {
  clerk = [](rt::Array&) { return 27; };
  Value typed;
  rt::registerFunction("GETVAR", [&typed](rt::Args) { return typed; });
  std::vector<std::string> codeTables;
  rt::registerFunction("KODELLEDIT", [&codeTables](rt::Args a) {
    codeTables.push_back(TableDesc(a[1]).file() + (a[3].logicalOr(false) ? " empty" : " filled"));
    return Value(!rt::isEmpty(rt::callFunction("GETVAR", rt::Args{})));
  });
  rt::publics::set("partkat1", rt::publics::get("orszag"));
  rt::publics::set("uzlkoto", rt::publics::get("megye"));
  const int partip = partners()->fieldPos("PARTIP");
  struct Case {
    const char* installation;  // a switch turned on, "" for none
    int field;
    const char* country;
    Value value;
    bool ok;
    const char* asked;  // the code table asked, "" for none
  };
  const Case cases[] = {
      {"", 2, "H  ", Value(""), false, ""},
      {"", 2, "H  ", Value("Név"), true, ""},
      {"", 5, "HU ", Value(""), false, "MEGYE empty"},
      {"", 5, "H  ", Value("13"), true, "MEGYE empty"},
      {"", 5, "D  ", Value("XY"), true, ""},
      {"", partip, "H  ", Value(4), true, ""},
      {"", partip, "H  ", Value(5), false, ""},
      {"", partip, "H  ", Value(-1), true, ""},
      {"VANAR8", partip, "H  ", Value(8), true, ""},
      {"VANAR8", partip, "H  ", Value(9), false, ""},
      {"FOFADO", 13, "H  ", Value(""), false, "ORSZAG empty"},
      {"FOFADO", 14, "H  ", Value(""), false, "MEGYE filled"},
  };
  for (const Case& c : cases) {
    if (*c.installation) rt::registerFunction(c.installation, [](rt::Args) { return Value(true); });
    partners::PARTKARB(Value(0), 1);
    if (*c.installation) rt::unregisterFunction(c.installation);
    rt::PrivateScope scope;
    Value& get = scope.declare("aGet", Value::array(std::vector<Value>(40)));
    get.asArray()->at(4) = Value(c.country);
    typed = c.value;
    codeTables.clear();
    const Value valid = checksOf(fields, c.field).second;
    ASSERT_TRUE(valid.isBlock()) << c.installation << " " << c.field;
    EXPECT_EQ((*valid.asBlock())().logicalOr(false), c.ok) << c.installation << " " << c.field << " " << c.country;
    EXPECT_EQ(codeTables, *c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{}) << c.installation << " " << c.field;
  }
}

TEST_F(PartnerForm, TheTaxNumberIsCheckedForItsFormBeforeItsDuplicates) {
  clerk = [](rt::Array&) { return 27; };
  writeFile("ADOSZELL.TXT", "");
  int duplicateChecks = 0;
  rt::registerFunction("P_VANADO", [&duplicateChecks](rt::Args) {
    ++duplicateChecks;
    return Value(true);
  });
  partners::PARTKARB(Value(0), 1);
  const Value valid = checksOf(fields, partners()->fieldPos("PADO")).second;
  ASSERT_TRUE(valid.isBlock());
  const struct {
    const char* number;
    bool ok;
    int duplicateChecks;
  } cases[] = {{"12345676-6-42", false, 0}, {"8123456786", true, 1}, {"", true, 2}};
  for (const auto& c : cases) {
    form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<ActiveEntry>(Value(c.number)))));
    EXPECT_EQ((*valid.asBlock())().logicalOr(false), c.ok) << c.number;
    EXPECT_EQ(duplicateChecks, c.duplicateChecks) << c.number;
  }
  form::SETOGETACTIVE(Value());
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The partner-code criterion picks by name with the installation's columns.
TEST_F(PartnerCriteria, ThePartnerCodeIsPickedWithTheInstallationsColumns) {
  size_t columns = 0;
  rt::registerFunction("KODELLEDIT", [&columns](rt::Args a) {
    columns = a[6].isArray() ? a[6].asArray()->size() : 0;
    EXPECT_EQ(a[5].numberOr(0), 2);
    return Value(true);
  });
  for (const auto& [zafatline, expected] : std::vector<std::pair<bool, size_t>>{{false, 7}, {true, 5}}) {
    rt::registerFunction("ZAFATLINE", [zafatline](rt::Args) { return Value(zafatline); });
    partners::PART_LEV2(Value(0), false);
    const Value valid = genlevArgs[5].asArray()->at(1).asArray()->at(2);
    ASSERT_TRUE(valid.isBlock());
    columns = 0;
    (*valid.asBlock())();
    EXPECT_EQ(columns, expected) << zafatline;
  }
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// The classifying installation's extra fields (30 to 37) join the form with their rules.
TEST_F(PartnerForm, TheClassifyingInstallationsExtraFields) {
  table::workAreas().closeAll();
  for (const auto& e : fs::directory_iterator(data_))
    if (rt::upper(e.path().filename().string()).starts_with("PART")) fs::remove(e.path());
  std::vector<table::FieldDef> extra;
  for (int n = 30; n <= 37; ++n) extra.push_back({"PX" + std::to_string(n), 'C', 2, 0});
  makeCatalogueTable("PARTNER", (data_ / "PARTNER.DBF").string(), extra);
  rt::callFunction("FILES", rt::Args{});
  rt::registerFunction("CSAKBIDOMOZI", [](rt::Args) { return Value(true); });
  clerk = [](rt::Array&) { return 27; };
  // Fields the dictionary does not describe stay off the form.
  partners::PARTKARB(Value(0), 1);
  ASSERT_TRUE(fields.isArray());
  for (const Value& e : fields.asArray()->items) EXPECT_LT(e.asArray()->at(1).numberOr(0), 30);
  // The installation's dictionary describes its extra fields.
  for (size_t k : {size_t{2}, size_t{3}}) {
    auto& titles = TableDesc(rt::publics::get("partner")).array().at(k).asArray()->items;
    for (int n = static_cast<int>(titles.size()) + 1; n <= 37; ++n) titles.push_back(Value("Mező " + std::to_string(n)));
  }
  rt::registerFunction("CSAKBIDOMOZI", [](rt::Args) { return Value(true); });
  for (const char* t : {"iabc", "iszkod", "imarket", "ielado", "ivevotip", "iorszkod", "ivcsop"}) rt::publics::set(t, rt::publics::get("orszag"));
  std::vector<std::string> asked;
  rt::registerFunction("KODELLEDIT", [&asked](rt::Args a) {
    asked.push_back(a[3].logicalOr(false) && a[4].logicalOr(false) ? "empty shown" : "other");
    return Value(true);
  });
  Value typed;
  rt::registerFunction("GETVAR", [&typed](rt::Args) { return typed; });
  clerk = [](rt::Array&) { return 27; };
  partners::PARTKARB(Value(0), 1);
  ASSERT_EQ(partners()->fieldCount(), 37);
  for (int n : {30, 31, 32, 33, 34, 35}) {
    asked.clear();
    const Value valid = checksOf(fields, n).second;
    ASSERT_TRUE(valid.isBlock()) << n;
    EXPECT_TRUE((*valid.asBlock())().logicalOr(false));
    EXPECT_EQ(asked, std::vector<std::string>{"empty shown"}) << n;
  }
  const Value letters = checksOf(fields, 37).second;
  ASSERT_TRUE(letters.isBlock());
  for (const auto& [v, ok] : std::vector<std::pair<const char*, bool>>{{" ", true}, {"E", true}, {"W", true}, {"X", false}}) {
    typed = Value(v);
    EXPECT_EQ((*letters.asBlock())().logicalOr(false), ok) << v;
  }
  EXPECT_TRUE(checksOf(fields, 36).second.isNil());
}

}  // namespace
}  // namespace vab::testing
