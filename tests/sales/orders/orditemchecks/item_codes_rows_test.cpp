// The code checks and pick lists of item fields, the offer's value at purchase prices, and the
// row delete and recall, the price choice and the customer check.
#include <fstream>

#include "other_workstation.h"
#include "platform/rt/task.h"
#include "sales/orders/orditemchecks/item_checks_fixture.h"
#include "ui/lookup/switches.h"

namespace vab::testing {
namespace {

using sales::orders::AJBARON;
using sales::orders::ARVALASZ;
using sales::orders::CIKKVAL;
using sales::orders::CZSETIGEN;
using sales::orders::FRENDPBSET;
using sales::orders::RTTOROL;
using sales::orders::SZALLELLP;
using sales::orders::SZKODELL;
using sales::orders::VEVELL;

class ItemCodes : public ItemChecksTest {
 protected:
  void SetUp() override {
    ItemChecksTest::SetUp();
    article({{"ASZAM", Value("A1")}, {"ADEVBEAR", Value(0.0, 2)}, {"AELSZAR", Value(4.0, 2)}});
    article({{"ASZAM", Value("A2")}, {"ADEVBEAR", Value(10.0, 2)}, {"AELSZAR", Value(7.0, 2)}});
    rt::registerFunction("KODELL", [this](rt::Args a) {
      kodellEmptyAllowed.push_back(a[3].logicalOr(false));
      return Value(verdict);
    });
  }
  bool verdict = true;
  std::vector<bool> kodellEmptyAllowed;
};

TEST_F(ItemCodes, SupplierCheckGivesTheCodeChecksVerdictAndClearsItsDependentField) {
  struct Case {
    const char* firm;
    bool verdict;
    Value supplier;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"FOFA Kft.", true, Value(0), true},   {"FOFA Kft.", false, Value(0), true}, {"FOFA Kft.", true, Value(12), false},
      {"Demo Kft.", true, Value(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + (c.verdict ? " good" : " refused"));
    firm(c.firm);
    verdict = c.verdict;
    field(9, c.supplier, true);
    set(11, Value("I"));
    auto dependent = field(11, Value("I"));
    EXPECT_EQ(SZALLELLP(), c.verdict);
    EXPECT_EQ(rt::isEmpty(dependent->value), c.cleared);
  }
  // Empty codes are allowed only when the caller says so.
  SZALLELLP(Value("x"));
  SZALLELLP(Value(""));
  EXPECT_EQ(kodellEmptyAllowed, (std::vector<bool>{false, false, false, false, true, false}));
}

TEST_F(ItemCodes, FieldElevenDefaultsForANewItemOnly) {
  struct Case {
    const char* firm;
    const char* article;
    const char* eleven;
    const char* want;
  };
  for (const Case& c : {Case{"FOFA Kft.", "", "", "I"}, Case{"FOFA Kft.", "A1", "", ""}, Case{"FOFA Kft.", "", "N", "N"},
                        Case{"Demo Kft.", "", "", ""}}) {
    SCOPED_TRACE(std::string(c.firm) + " '" + c.article + "' '" + c.eleven + "'");
    firm(c.firm);
    set(3, Value(c.article));
    set(11, Value(c.eleven));
    auto f = field(11, Value(c.eleven));
    EXPECT_TRUE(CZSETIGEN());
    EXPECT_EQ(f->value.stringOr("?"), c.want);
  }
}

TEST_F(ItemCodes, CodeCheckWithItsOwnMessageAndPickList) {
  std::vector<std::string> messages, buttons;
  rt::registerFunction("GET_ERROR", [&](rt::Args a) {
    messages.push_back(a[2].stringOr(""));
    buttons.push_back(a[3].stringOr(""));
    return Value();
  });
  int picks = 0;
  Value chosen = Value::array({Value("A2")});
  const Value pick(rt::CodeBlock::fromFunction([&](rt::Args) { return ++picks, chosen; }, "{||Pick()}"));
  const Value agtor = rt::publics::get("agtor");
  // A changed code that exists passes and the table stays on it.
  auto f = field(3, Value("A2"), true);
  f->changed = true;
  EXPECT_TRUE(SZKODELL(agtor, pick));
  ASSERT_TRUE(DBSELECT(agtor));
  EXPECT_EQ(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr("")), "A2");
  // A wrong code: the message, once.
  f->value = Value("ZZ");
  EXPECT_FALSE(SZKODELL(agtor, pick));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Hibás kód !|Visszatérés után javíthat,|vagy Enterrel táblázatból választhat.");
  EXPECT_EQ(buttons[0], "Nyomjon meg egy billentyľt !");
  EXPECT_EQ(picks, 0);
  // The same wrong text confirmed again: the pick list instead, its choice put in the field.
  EXPECT_TRUE(SZKODELL(agtor, pick));
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(f->value.stringOr(""), "A2");
  // An unchanged code passes without a seek, even a wrong one.
  f->value = Value("QQ");
  f->changed = false;
  EXPECT_TRUE(SZKODELL(agtor, pick));
  // An empty field opens the pick list at once; nothing chosen: refused without a message.
  f->value = Value("");
  chosen = Value::array();
  EXPECT_FALSE(SZKODELL(agtor, pick));
  EXPECT_EQ(picks, 2);
  EXPECT_EQ(messages.size(), 1u);
  // A pick list given as a text is compiled and run.
  int textPicks = 0;
  rt::registerFunction("ITEMPICK", [&](rt::Args) { return ++textPicks, Value::array({Value("A1")}); });
  EXPECT_TRUE(SZKODELL(agtor, Value("ItemPick()")));
  f->value = Value("");
  EXPECT_TRUE(SZKODELL(agtor, Value("{||ItemPick()}")));  // and so is one spelled as a block
  EXPECT_EQ(textPicks, 2);
  EXPECT_EQ(f->value.stringOr(""), "A1");
  // Without lHun the German texts, in every language.
  rt::publics::set("lHun", Value(false));
  f->value = Value("XX");
  f->changed = true;
  EXPECT_FALSE(SZKODELL(agtor, pick));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Falsche Kode !|Nach der Rückkehr Korrigieren,|oder mit der Enter Taste von einer Tabelle wählen!");
  EXPECT_EQ(buttons[1], "Betätigen Sie eine beliebige Taste!");
  // Not reachable from a stored text.
  EXPECT_FALSE(rt::isEntryPoint("SZKODELL"));
}

TEST_F(ItemCodes, CodeCheckRemembersPerWindow) {
  int messages = 0, picks = 0;
  rt::registerFunction("GET_ERROR", [&](rt::Args) { return ++messages, Value(); });
  const Value pick(rt::CodeBlock::fromFunction([&](rt::Args) { return ++picks, Value::array({Value("A1")}); }, "{||Pick()}"));
  const Value agtor = rt::publics::get("agtor");
  auto f = field(3, Value("ZZ"), true);
  f->changed = true;
  EXPECT_FALSE(SZKODELL(agtor, pick));
  // Another window's check of the same wrong text is its first: the message, not the pick list.
  {
    rt::Task other("other");
    rt::TaskScope scope(other);
    rt::setTaskDataDir(data_.string());
    EXPECT_FALSE(SZKODELL(agtor, pick));
    table::workAreas().closeAll();
    sales::orders::item_checks_detail::reset();
  }
  EXPECT_EQ(messages, 2);
  EXPECT_EQ(picks, 0);
  // This window's second confirmation opens the pick list.
  EXPECT_TRUE(SZKODELL(agtor, pick));
  EXPECT_EQ(picks, 1);
}

TEST_F(ItemCodes, ArticlePickListOrderFollowsTheMarkerFile) {
  int order = -1;
  Value columns, title;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    order = table::workAreas().currentArea()->order();
    columns = a[4];
    return Value::array({Value("A1"), Value("A1")});
  });
  const int before = table::workAreas().current();
  for (bool marker : {true, false}) {
    SCOPED_TRACE(marker);
    lookup::switches_detail::reset();
    if (marker) std::ofstream(data_ / "ACIKKSOR.TXT").flush();
    else std::filesystem::remove(data_ / "ACIKKSOR.TXT");
    const Value r = CIKKVAL(rt::publics::get("agtor"));
    EXPECT_EQ(order, marker ? 1 : 2);
    ASSERT_TRUE(r.isArray());
    EXPECT_EQ(r.asArray()->size(), 2u);
    EXPECT_EQ(table::workAreas().current(), before);
  }
  std::vector<double> shown;
  for (const Value& c : columns.asArray()->items) shown.push_back(c.numberOr(0));
  EXPECT_EQ(shown, (std::vector<double>{1, 2, 3, 8, 6, 12, 7, 15, 16, 17}));
}

// The offer's items in rendteta, the walk bounded by the offer number.
class OfferValue : public ItemCodes {
 protected:
  void SetUp() override {
    ItemCodes::SetUp();
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) { return opened.push_back(a[2]), Value(); });
    rt::registerFunction("ABLAKCENTER", [this](rt::Args a) { return shown.push_back(a[2].stringOr("")), Value(); });
    rt::registerFunction("INKEY", [this](rt::Args) { return ++keys, Value(13); });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
  }
  void item(int offer, int n, const char* code, double qty) {
    appendRecord("rendteta", Fields{{"RTRENDSZAM", Value(offer)}, {"RTTETSZ", Value(n)}, {"RTCIKKSZAM", Value(code)}, {"RTMENNY", Value(qty, 2)}});
  }
  // AJBARON as F5 calls it: from the offer's first item to its end block.
  void press(int offer) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendteta"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    uint32_t first = 0;
    for (; !w->eof(); w->skip(1))
      if (w->fieldGet(1).numberOr(0) == offer) {
        first = w->recNo();
        break;
      }
    if (first == 0) first = w->lastRec() + 1;
    w->goTop();
    here = w->recNo();
    const int area = table::workAreas().current();
    const Value end(rt::CodeBlock::fromFunction([area, offer](rt::Args) {
      table::WorkArea* a = table::workAreas().area(area);
      return Value(a->eof() || a->fieldGet(1).numberOr(0) != offer);
    }, "{||RTRENDSZAM>nRendSzam.or.Eof()}"));
    AJBARON(Value(static_cast<int>(first)), end);
  }
  std::vector<Value> opened;
  std::vector<std::string> shown;
  int keys = 0, closed = 0;
  uint32_t here = 0;
};

TEST_F(OfferValue, PurchasePriceOrSettlementPriceTimesQuantity) {
  item(1, 1, "X", 1);  // another offer's item before
  item(2, 1, "A1", 2);
  item(2, 2, "A2", 3);
  item(3, 1, "A2", 100);
  press(2);
  ASSERT_EQ(shown.size(), 1u);
  // 2 x 4 (no purchase price: the settlement price) + 3 x 10.
  EXPECT_EQ(shown[0], "Összes érték :      38.00");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].asArray()->at(1).stringOr(""), "Összegzés");
  EXPECT_EQ(opened[0].asArray()->at(2).stringOr(""), "Nyomjon egy tetszőleges gombot !");
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), here);  // back on the remembered item
  // An offer without items shows 0.00.
  press(9);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "Összes érték :       0.00");
}

TEST_F(ItemCodes, PushButtonsGoToTheInstallationsFunctionOnly) {
  FRENDPBSET(Value(1));  // none present: nothing, no message
  std::vector<Value> got;
  rt::registerFunction("PBKAPCS", [&](rt::Args a) {
    got = {a[1], a[2], a[3]};
    return Value();
  });
  FRENDPBSET(Value("x"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].numberOr(-1), 0);  // no item browse open: no buttons
  EXPECT_EQ(got[2].stringOr(""), "x");
}

// The rows of an order's items: the current one is deleted or recalled.
class ItemRows : public ItemChecksTest {
 protected:
  void SetUp() override {
    ItemChecksTest::SetUp();
    for (int n = 1; n <= 2; ++n)
      appendRecord("rendtet", Fields{{"RTRENDSZAM", Value(5)}, {"RTTETSZ", Value(n)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(1.0, 2)}});
    rt::registerFunction("MMG", [this](rt::Args a) {
      asked.push_back("MMG " + std::to_string(static_cast<int>(a[1].numberOr(0))));
      return Value(yes);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      asked.push_back(a[3].stringOr("") + " " + a[5].stringOr(""));
      return Value(yes ? "I" : "N");
    });
    rt::publics::set("lTorolt", Value(false));
  }
  table::WorkArea* onItem(uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    return w;
  }
  bool deletedOnDisk(uint32_t rec) {
    table::WorkArea* w = onItem(rec);
    return w->deleted();
  }
  bool yes = true;
  std::vector<std::string> asked;
};

TEST_F(ItemRows, DeleteAndRecallTheCurrentRow) {
  struct Step {
    const char* name;
    bool yes;
    bool deletedAfter;
    bool flagAfter;
    std::string question;
  };
  const std::vector<Step> steps = {
      {"no to the delete question", false, false, false, "MMG 1"},
      {"yes: deleted, the flag set", true, true, true, "MMG 1"},
      {"no to the recall: stays deleted", false, true, false, "Törölt adatsor !|Visszaállítja ? IN"},
      {"yes to the recall: back, the flag untouched", true, false, false, "Törölt adatsor !|Visszaállítja ? IN"},
  };
  const Value rendtet = rt::publics::get("rendtet");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    rt::publics::set("lTorolt", Value(false));
    asked.clear();
    yes = s.yes;
    onItem(2);
    RTTOROL(rendtet);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], s.question);
    EXPECT_EQ(deletedOnDisk(2), s.deletedAfter);
    EXPECT_FALSE(deletedOnDisk(1));
    EXPECT_EQ(rt::publics::get("lTorolt").logicalOr(false), s.flagAfter);
  }
  // Bound to F9 of the item entry: reached by name.
  onItem(1);
  asked.clear();
  rt::callFunction("RTTOROL", {rendtet});
  EXPECT_TRUE(deletedOnDisk(1));
}

TEST_F(ItemRows, AnotherTableCurrentChangesNothing) {
  onItem(1);
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor")));
  RTTOROL(rt::publics::get("rendtet"));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(deletedOnDisk(1));
}

TEST_F(ItemRows, RowLockedAtAnotherWorkstationStaysAsItIs) {
  OtherWorkstation other(data_ / "RENDTET.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  int retries = 0;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) { return ++retries, Value("N"); });
  onItem(1);
  RTTOROL(rt::publics::get("rendtet"));
  other.release();
  EXPECT_GE(retries, 1);
  EXPECT_FALSE(deletedOnDisk(1));
  EXPECT_FALSE(rt::publics::get("lTorolt").logicalOr(true));
}

TEST_F(ItemRows, PriceChoiceShowsTheFourPriceLevels) {
  article({{"ASZAM", Value("A1")}, {"AAR1", Value(100.0, 2)}, {"AAR2", Value(90.5, 2)}, {"AAR3", Value(80.0, 2)}, {"AAR4", Value(70.0, 2)}});
  int answer = 3;
  std::vector<std::string> texts;
  Value start, spec, title;
  int closes = 0;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    texts.clear();
    for (const Value& e : a[1].asArray()->items) texts.push_back(std::string(rt::alltrim(e.asArray()->at(1).stringOr(""))));
    title = a[3];
    start = a[4];
    spec = a[5];
    return Value(answer);
  });
  rt::registerFunction("MENUZAR", [&](rt::Args) { return ++closes, Value(); });
  onItem(1);
  const int items = table::workAreas().current();
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();  // the article record current, as the item form leaves it
  table::workAreas().select(items);
  auto f = field(5, Value(0.0, 2), true);
  EXPECT_TRUE(ARVALASZ(Value(2)));
  EXPECT_EQ(texts, (std::vector<std::string>{"100.00", "90.50", "80.00", "70.00"}));
  EXPECT_EQ(title.stringOr(""), "Árak");
  EXPECT_EQ(start.numberOr(0), 2);
  EXPECT_EQ(spec.asArray()->at(1).numberOr(0), 4);
  EXPECT_EQ(spec.asArray()->at(4).numberOr(0), 75);
  EXPECT_DOUBLE_EQ(f->value.numberOr(0), 80);
  EXPECT_EQ(table::workAreas().current(), items);
  // Esc: nothing written, still .T.
  answer = 0;
  f->value = Value(1.0, 2);
  EXPECT_TRUE(ARVALASZ(Value(1)));
  EXPECT_EQ(f->value.numberOr(0), 1);
  EXPECT_EQ(closes, 2);
}

TEST_F(ItemRows, CustomerCheckGivesThePriceCategoryAndTheVerdict) {
  appendRecord("partner", Fields{{"PSZAM", Value(3)}, {"PNEV", Value("Vevő Kft.")}, {"PARTIP", Value(3)}});
  const Value partner = rt::publics::get("partner");
  bool verdict = true;
  std::vector<Value> kodellArgs;
  rt::registerFunction("KODELL", [&](rt::Args a) {
    kodellArgs = {a[1], a[2], a[3], a[4]};
    // The code check leaves the partner table on the customer found.
    DBSELECT(partner);
    table::workAreas().currentArea()->goTop();
    return Value(verdict);
  });
  field(6, Value(3), true);
  struct Case {
    const char* name;
    bool verdict;
    int lastKey;
    bool want;
    double level;
  };
  for (const Case& c : {Case{"good code", true, 13, true, 3}, Case{"refused code", false, 13, false, 3},
                        Case{"left with Esc in the pick list", true, 27, true, 1}}) {
    SCOPED_TRACE(c.name);
    verdict = c.verdict;
    form::SETGETLASTKEY(Value(c.lastKey));
    Value level(9);
    EXPECT_EQ(VEVELL(level), c.want);
    EXPECT_EQ(level.numberOr(0), c.level);
    ASSERT_EQ(kodellArgs.size(), 4u);
    EXPECT_FALSE(kodellArgs[2].logicalOr(true));  // an empty code is not allowed
    EXPECT_TRUE(kodellArgs[3].logicalOr(false));
    EXPECT_EQ(kodellArgs[1].isBlock() ? kodellArgs[1].asBlock()->source() : "", "{||VevoEdit(partner,2)}");
  }
  // By name, the level by reference.
  form::SETGETLASTKEY(Value(13));
  std::vector<Value> args{Value(), Value(0)};
  EXPECT_TRUE(rt::callFunction("VEVELL", rt::Args(std::span<Value>(args))).logicalOr(false));
  EXPECT_EQ(args[1].numberOr(0), 3);
}

}  // namespace
}  // namespace vab::testing
