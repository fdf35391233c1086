// Partners and articles as a clerk meets them, over a data directory made as `vab --create-data`
// makes it, with the ledger accounts 311 and 454, a unit, the VAT code "27", the countries H and
// DE with DE's EU VAT-number pattern, the online check opted out and the article "B-1" on an
// invoice line. The real forms, checks, browses and dictionary run; the entry window, the browse
// window and the message box are played by stand-ins that type, press keys and answer as the
// clerk would, running each entry's own checks as the window does when the entry is left.
// python3-dbf reads both tables back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/menu/menutable.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "master/partners/partner_form.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/form/entry_state.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

constexpr int kF2 = -1, kF3 = -2;

// One entry as the clerk fills it: the value array's place (-k: address line k) and the values
// tried in turn until the entry's check lets the clerk on.
struct Typing {
  int slot;
  std::vector<Value> tries;
};

class MasterDataAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::freshDir("vab-accept-master");
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    // The EU country table is one the installation adds.
    testing::addCatalogueTables(dir_, {"EUORSZAG"});
    testing::startIn(dir_);
    rt::callFunction("FILES");
    testing::seed("foksz", {{Value("311"), Value("Vevők")}, {Value("454"), Value("Szállítók")}});
    testing::seed("meegys", {{Value("db"), Value("darab")}});
    testing::seed("Fado", {{Value("27"), Value::number(27, 2)}});
    testing::seed("orszag", {{Value("H"), Value("Magyarország")}, {Value("DE"), Value("Németország")}});
    testing::seed("euorszag", {{Value("DE"), Value("DE999999999")}});
    testing::seed("agtor", {{Value("B-1"), Value("Számlázott áru"), Value("db")}});
    testing::seed("szlatet", {{Value("S0001"), Value(1), Value("B-1"), Value::number(1, 2)}});
    // The online EU VAT-number check opted out for this user.
    const std::string settings = rt::callFunction("SETMEMFILE").stringOr("");
    ASSERT_FALSE(settings.empty());
    const fs::path optOut = rt::resolveTaskPath(rt::strtran(settings, "MENT", "EU_E") + ".TXT");
    if (optOut.has_parent_path()) fs::create_directories(optOut.parent_path());
    std::ofstream(optOut.string()) << "";

    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [this](rt::Args a) {
      boxes.push_back("MMG " + std::to_string(static_cast<int>(a[1].numberOr(0))));
      return Value(true);
    });
    rt::registerFunction("REFRESHBROWSE", [this](rt::Args a) {
      refreshed.push_back({static_cast<uint32_t>(a[2].numberOr(0)), a[3].logicalOr(false)});
      return Value();
    });
    for (const char* n : {"RMESSAGEBOX", "MESSAGEBOX"})
      rt::registerFunction(n, [this](rt::Args a) {
        const std::string text = a[3].stringOr("");
        boxes.push_back(text);
        if (text.starts_with("Az adott adószámmal")) return Value("N");
        if (a[5].stringOr("") == "JEM") return Value("J");  // the pattern box: "Javít"
        return Value("");
      });
    // Stock until the stock functions are there: 5 of everything.
    for (const char* n : {"AKTKESZC", "AKTKESZ"}) rt::registerFunction(n, [](rt::Args) { return Value::number(5, 2); });
    // The entry window: the clerk types each entry and leaves it, its check deciding.
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      const int mode = static_cast<int>(a[5].numberOr(0));
      modes.push_back(mode);
      formFields = a[4];
      Value aGet;
      rt::findVar("aGet", aGet);
      if (!clerk.empty() && shown) shown(*aGet.asArray());
      const bool accept = !clerk.empty() || (mode == 3);
      for (const Typing& t : clerk) {
        bool passed = false;
        const int slot = t.slot > 0 ? t.slot : addressSlot(-t.slot);
        EXPECT_GT(slot, 0) << t.slot;
        for (const Value& v : t.tries) {
          aGet.asArray()->at(static_cast<size_t>(slot)) = v;
          form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<testing::ClerkEntry>(v))));
          const Value valid = entryOf(slot, 3);
          passed = !valid.isBlock() || (*valid.asBlock())().logicalOr(false);
          refusedValues.push_back(passed ? "" : v.stringOr("?"));
          if (passed) break;
        }
        form::SETOGETACTIVE(Value());
        if (!passed) return Value(27);
      }
      clerk.clear();
      return Value(accept ? 3 : 27);
    });
  }

  void TearDown() override {
    form::SETOGETACTIVE(Value());
    testing::leaveDataDir(dir_);
  }

  // Element `element` of the form's entry for value place `slot` (a field or an address line).
  Value entryOf(int slot, int element) const {
    if (!formFields.isArray()) return Value();
    for (const Value& e : formFields.asArray()->items) {
      if (!e.isArray() || e.asArray()->size() < 1) continue;
      const Value& f = e.asArray()->at(1);
      const int at = f.isArray() && f.asArray()->size() >= 4 ? static_cast<int>(f.asArray()->at(4).numberOr(0)) : static_cast<int>(f.numberOr(0));
      if (at == slot) return e.asArray()->size() >= static_cast<size_t>(element) ? e.asArray()->at(element) : Value();
    }
    return Value();
  }

  // The value place of address line k: the form's entry named "CIMk".
  int addressSlot(int k) const {
    for (const Value& e : formFields.asArray()->items) {
      const Value& f = e.isArray() ? e.asArray()->at(1) : Value();
      if (f.isArray() && f.asArray()->size() >= 5 && f.asArray()->at(5).stringOr("") == "CIM" + std::to_string(k))
        return static_cast<int>(f.asArray()->at(4).numberOr(0));
    }
    return 0;
  }
  int partnerField(const char* name) {
    DBSELECT(rt::publics::get("partner"));
    return table::workAreas().currentArea()->fieldPos(name);
  }

  fs::path dir_;
  std::vector<std::string> boxes, refusedValues;
  std::vector<int> modes;
  std::vector<std::pair<uint32_t, bool>> refreshed;
  std::vector<Typing> clerk;
  std::function<void(rt::Array&)> shown;
  Value formFields;
};

TEST_F(MasterDataAcceptance, PartnersFromTheMenuThroughTheFormsToTheFile) {
  // The Partners menu row opens the partner browse.
  const auto plan = menugen_detail::planCalls();
  ASSERT_NE(std::find(plan.begin(), plan.end(), "PartMod(4)"), plan.end());
  Value browsed;
  std::function<void(rt::Args)> browse = [&](rt::Args a) { browsed = a[1]; };
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    browse(a);
    return Value();
  });
  rt::callFunction("PARTMOD", {Value(4)});
  ASSERT_TRUE(TableDesc::isDescriptor(browsed));
  EXPECT_EQ(TableDesc(browsed).file(), "PARTNER");

  const int eu = partnerField("PEUADO");
  ASSERT_GT(eu, 0);
  // A domestic partner: code 1 proposed and read-only, the defaults, the address, the tax number.
  Value proposed, codeWhen, country, accounts[2];
  shown = [&](rt::Array& g) {
    proposed = g.at(1);
    country = g.at(4);
    accounts[0] = g.at(12);
    accounts[1] = g.at(22);
    const Value when = entryOf(1, 2);
    codeWhen = when.isBlock() ? (*when.asBlock())() : Value(true);
  };
  clerk = {{2, {Value("Első Kereskedő Kft.")}}, {3, {Value("Első")}}, {-1, {Value("Budapest")}}, {-2, {Value("1111")}},
           {-3, {Value("Fő u. 1.")}}, {10, {Value("12345678-1-42")}}};
  ASSERT_TRUE(partners::PARTKARB(Value(0), 1));
  EXPECT_EQ(proposed.numberOr(0), 1);
  EXPECT_FALSE(codeWhen.logicalOr(true)) << "the code entry is read-only";
  EXPECT_EQ(country.stringOr(""), "H  ");
  EXPECT_EQ(rt::rtrim(accounts[0].stringOr("")), "311");
  EXPECT_EQ(rt::rtrim(accounts[1].stringOr("")), "454");

  // A German partner: the pattern box for a short EU VAT number, "Javít", the right one taken.
  boxes.clear();
  refusedValues.clear();
  shown = nullptr;
  clerk = {{2, {Value("Zweite Handels GmbH")}}, {3, {Value("Zweite")}}, {4, {Value("DE ")}}, {-1, {Value("Berlin")}},
           {-2, {Value("10115")}}, {-3, {Value("Hauptstr. 1")}}, {eu, {Value("DE12345678"), Value("DE123456789")}}};
  ASSERT_TRUE(partners::PARTKARB(Value(0), 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("DE999999999"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("hossz : 10"), std::string::npos) << boxes[0];
  EXPECT_EQ(refusedValues, (std::vector<std::string>{"", "", "", "", "", "", "DE12345678", ""}));

  // A third partner with the first one's tax number: named, refused, nothing stored.
  boxes.clear();
  clerk = {{2, {Value("Harmadik Bt.")}}, {3, {Value("Harm")}}, {10, {Value("12345678-1-42")}}};
  EXPECT_FALSE(partners::PARTKARB(Value(0), 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az adott adószámmal rögzített már partnert:|   1 Első Kereskedő Kft.|Jóváhagyja ?");

  // The browse finds the partners by name; Enter views one, F2 changes its city and only its
  // row is drawn again.
  std::vector<double> found;
  browse = [&](rt::Args a) {
    table::WorkArea* wa = table::workAreas().currentArea();
    for (const char* name : {"Zweit", "Első "}) {
      ASSERT_TRUE(wa->seek(rt::callFunction("HUPPER", {Value(name)}))) << name;
      found.push_back(wa->fieldGet(1).numberOr(0));
    }
    (*a[12].asBlock())();
    clerk = {{-1, {Value("Szeged")}}};
    const Value f2 = rt::callFunction("SETKEY_R", {Value(kF2)});
    ASSERT_TRUE(f2.isBlock());
    (*f2.asBlock())();
  };
  modes.clear();
  rt::callFunction("PARTMOD", {Value(4)});
  EXPECT_EQ(found, (std::vector<double>{2, 1}));
  EXPECT_EQ(modes, (std::vector<int>{4, 2}));
  ASSERT_FALSE(refreshed.empty());
  EXPECT_FALSE(refreshed.back().second) << "the name stayed: the current row only";

  EXPECT_EQ(testing::readBack(dir_, "PARTNER", "PSZAM,PNEV,PCIM,PVFOLY,PSZFOLY,PADO,PEUADO"),
            (std::vector<std::string>{"1|Első Kereskedő Kft.|Szeged|1111|Fő u. 1.|||311|454|12345678-1-42|",
                                      "2|Zweite Handels GmbH|Berlin|10115|Hauptstr. 1|||311|454||DE123456789"}));
}

TEST_F(MasterDataAcceptance, ArticlesFromTheFormThroughTheListToTheFile) {
  rt::publics::set("AG_AUTOKOD", Value(false));
  auto newArticle = [&](const char* code) {
    clerk = {{1, {Value(rt::padr(code, 14))}}, {2, {Value("Csavar M6")}}, {3, {Value("db ")}}, {6, {Value("27")}},
             {14, {Value::number(5, 2)}}};
  };
  newArticle("A-100");
  EXPECT_TRUE(rt::callFunction("AGTOR_KARB", {Value(0), Value(1)}).logicalOr(false));
  // The same code again: the code entry does not let the clerk on, nothing is stored.
  refusedValues.clear();
  newArticle("A-100");
  EXPECT_FALSE(rt::callFunction("AGTOR_KARB", {Value(0), Value(1)}).logicalOr(true));
  EXPECT_EQ(refusedValues, std::vector<std::string>{rt::padr("A-100", 14)});

  // The article browse finds it; its stock cell (5 at a minimum of 5) is marked; Enter views it;
  // F3 is the key of its stock by site.
  Value cell, colour;
  bool f3 = false;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    table::WorkArea* wa = table::workAreas().currentArea();
    const int order = wa->order();
    wa->setOrder(1);
    EXPECT_TRUE(wa->seek(Value(rt::padr("A-100", 14))));
    wa->setOrder(order);
    const auto& colours = a[8].asArray()->items;
    for (size_t i = colours.size(); i-- > 1;)
      if (colours[i].isBlock()) {
        colour = (*colours[i].asBlock())();
        const Value& column = a[4].asArray()->items[i];
        cell = column.isArray() ? (*column.asArray()->at(2).asBlock())() : Value();
        break;
      }
    f3 = rt::callFunction("SETKEY_R", {Value(kF3)}).isBlock();
    (*a[12].asBlock())();
    return Value();
  });
  modes.clear();
  rt::callFunction("AGTOR_LST", {Value(4)});
  ASSERT_TRUE(colour.isArray());
  EXPECT_EQ(colour.asArray()->at(1).numberOr(0), 1);
  EXPECT_EQ(colour.asArray()->at(2).numberOr(0), 2);
  EXPECT_NE(rt::alltrim(cell.isString() ? cell.asString() : std::to_string(cell.numberOr(-1))).find('5'), std::string::npos);
  EXPECT_TRUE(f3);
  EXPECT_EQ(modes, std::vector<int>{4});

  // The article picker of the documents finds it too.
  std::string picked;
  rt::registerFunction("KODBROWSE", [&](rt::Args) {
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->setOrder(1);
    if (wa->seek(Value(rt::padr("A-100", 14)))) picked = std::string(rt::rtrim(wa->fieldGet(2).stringOr("")));
    return Value();
  });
  rt::callFunction("CIKKEDIT", {rt::publics::get("agtor"), Value(1)});
  EXPECT_EQ(picked, "Csavar M6");

  // An article on an invoice is not deleted.
  boxes.clear();
  EXPECT_FALSE(rt::callFunction("AGTOR_KARB", {Value(rt::padr("B-1", 14)), Value(3)}).logicalOr(true));
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Az árura|számlánk|van ! Nem törölhető !"), boxes.end());

  EXPECT_EQ(testing::readBack(dir_, "AGTOR", "ASZAM,ANEV,AMEE,AAFA,AMINKESZL"),
            (std::vector<std::string>{"B-1|Számlázott áru|db||None", "A-100|Csavar M6|db|27|5.0"}));
}

}  // namespace
}  // namespace vab
