// The bank document list in its modes, its browse caught as it opens: keys, key help, columns,
// rows and colours per mode; the currency columns; the pending documents of a kind and statement
// as an outside statement window asks for them; the unpaid list; the work tables gone and the
// hot keys and table back on every way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "finance/bank_documents/document_list.h"
#include <stdexcept>
#include "blist_fixture.h"

namespace vab::finance::bank::blist_test {

struct BlistSeen {
  std::string title, help;
  bool startsAtBottom = false, deletedShown = false;
  std::vector<Value> columns, totals;
  std::vector<double> rows, lit;
  std::string workFile;
  bool work = false;
  std::map<int, bool> keys;  // F-key code -> bound
  Value enter, edits;
};

class BlistDocumentList : public BlistTest {
 protected:
  void SetUp() override {
    BlistTest::SetUp();
    append(bbiztip(), {{Value("-AT "), Value("Átutalás")}, {Value("+IN "), Value("Inkasszó")}});
    statement(3, "K-3", d(2026, 3, 5), "11111111-22222222");
    stand("KODBROWSE", [this](rt::Args a) {
      if (throwInBrowse) throw std::runtime_error("browse");
      seen.emplace();
      BlistSeen& s = *seen;
      s.title = a[3].asArray()->at(1).stringOr("");
      s.help = a[3].asArray()->at(2).stringOr("");
      s.startsAtBottom = a[3].asArray()->size() >= 3 && a[3].asArray()->at(3).isBlock();
      s.deletedShown = !rt::currentTask().settings.deleted;
      s.columns = a[4].asArray()->items;
      if (a[5].isArray()) s.totals = a[5].asArray()->items;
      s.enter = a[12];
      s.edits = a[14];
      for (int k : {-1, -2, -3, -4, -5, -6, -7, -8, -40, -41}) s.keys[k] = util::callIfExists("SETKEY_R", {Value(k)}).isBlock();
      table::WorkArea* bank = table::workAreas().currentArea();
      const Value colours = a[8];
      const auto take = [&] {
        s.rows.push_back(bank->fieldGet(1).numberOr(0));
        if (colours.isArray() && colours.asArray()->size() >= 1 && colours.asArray()->at(1).isBlock() &&
            colours.asArray()->at(1).asBlock()->call({}).asArray()->at(1).numberOr(0) == 1)
          s.lit.push_back(s.rows.back());
      };
      if (a[13].isNumeric()) {
        s.work = true;
        table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].asNumber()));
        s.workFile = w->file().path();
        for (w->goTop(); !w->eof(); w->skip(1)) {
          bank->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
          take();
        }
        if (pressEnter) {
          w->goTop();
          bank->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        }
      } else {
        for (bank->goTop(); !bank->eof(); bank->skip(1)) take();
        bank->goTop();
      }
      table::workAreas().select(bank->number());
      if (pressEnter && s.enter.isBlock()) s.enter.asBlock()->call({});
      return Value();
    });
  }
  std::optional<BlistSeen> seen;
  bool throwInBrowse = false, pressEnter = false;
};

TEST_F(BlistDocumentList, DocumentListModesKeysAndRows) {
  doc(1, "+AT ", 10);
  doc(2, "-AT ", 20, [](BlistDoc& b) { b.deleted = true; });
  doc(3, "-AT ", 30);
  struct Case {
    int mode;
    const char* action;  // the Enter word of the key help
    bool f7, bottom, deletedShown, f12;
  } cases[] = {
      {2, "Módosítás:Enter", true, true, false, false},
      {3, "Törlés:Enter", true, true, true, false},
      {4, "Áttekintés:Enter", false, false, true, true},
  };
  rt::publics::set("lFelad", Value(true));
  for (const Case& c : cases) {
    seen.reset();
    BBIZ_LST(Value(c.mode));
    ASSERT_TRUE(seen) << c.mode;
    EXPECT_NE(seen->help.find(c.action), std::string::npos) << c.mode << " " << seen->help;
    EXPECT_NE(seen->help.find(",F6:Nyomtat,F5:Számlák,F4:Kivonat"), std::string::npos) << c.mode;
    EXPECT_NE(seen->help.find(",F3:Szla kapcs.törlés,F2:Összerendelés"), std::string::npos) << c.mode;
    EXPECT_EQ(seen->help.find(",F7:Kiv.feloldás") != std::string::npos, c.f7) << c.mode;
    EXPECT_EQ(seen->keys[-6], c.f7) << c.mode;
    EXPECT_EQ(seen->startsAtBottom, c.bottom) << c.mode;
    EXPECT_EQ(seen->deletedShown, c.deletedShown) << c.mode;
    EXPECT_EQ(seen->rows, c.deletedShown ? (std::vector<double>{1, 2, 3}) : (std::vector<double>{1, 3})) << c.mode;
    EXPECT_EQ(seen->lit, c.deletedShown ? (std::vector<double>{2}) : (std::vector<double>{})) << c.mode;
    EXPECT_EQ(seen->keys[-41], c.f12) << c.mode;
    EXPECT_EQ(seen->help.find(",F12:Könyvelési tételek") != std::string::npos, c.f12) << c.mode;
    EXPECT_EQ(seen->columns.size(), 13u) << c.mode;
    EXPECT_NE(seen->title.find("ok listája"), std::string::npos) << seen->title;
    // Everything the list bound is gone again, the deleted setting back.
    for (int k : {-1, -2, -3, -4, -5, -6, -41}) EXPECT_FALSE(util::callIfExists("SETKEY_R", {Value(k)}).isBlock()) << c.mode << " " << k;
    EXPECT_TRUE(rt::currentTask().settings.deleted);
  }
  rt::publics::set("lFelad", Value(false));
  BBIZ_LST(Value(4));
  EXPECT_FALSE(seen->keys[-41]);
}

TEST_F(BlistDocumentList, CurrencyColumnsAndTheCurrencyOfF2) {
  doc(1, "+AT ", 10, [](BlistDoc& b) {
    b.currency = "EUR";
    b.currencyValue = 1;
    b.rate = 10;
  });
  doc(2, "+AT ", 10, [](BlistDoc& b) { b.currency = "HUF"; });
  std::vector<Value> passed;
  stand("TSZLAKERES", [&](rt::Args a) { return passed.push_back(a[4]), Value(); });
  rt::publics::set("DEVIZAS", Value(true));
  BBIZ_LST(Value(4));
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->columns.size(), 16u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(seen->columns[13 + i].numberOr(0), 23 + static_cast<double>(i));
  ASSERT_EQ(seen->totals.size(), 2u);
  EXPECT_EQ(seen->totals[0].numberOr(0), 15);
  EXPECT_EQ(seen->totals[1].numberOr(0), 24);
  // F2 as the list binds it, on each document.
  stand("KODBROWSE", [&](rt::Args) {
    table::WorkArea* bank = table::workAreas().currentArea();
    const Value f2 = util::callIfExists("SETKEY_R", {Value(-1)});
    for (bank->goTop(); !bank->eof(); bank->skip(1)) f2.asBlock()->call({});
    return Value();
  });
  BBIZ_LST(Value(4));
  rt::publics::set("DEVIZAS", Value(false));
  ASSERT_EQ(passed.size(), 2u);
  EXPECT_EQ(passed[0].stringOr(""), "EUR");
  EXPECT_TRUE(passed[1].isNil());
}

TEST_F(BlistDocumentList, PendingDocumentsOfAKindAndStatement) {
  doc(1, "-AT ", 10);
  doc(2, "-AT ", 20, [](BlistDoc& b) { b.account = "55555555-66666666"; });
  doc(3, "-AT ", 30, [](BlistDoc& b) { b.statement = 3; });
  doc(4, "+AT ", 40);
  doc(5, "-AT ", 50, [](BlistDoc& b) { b.deleted = true; });
  doc(6, "-AT ", 60);
  absent("BBIZ_KARB");
  BBIZ_LST(Value(5), Value("-AT "), Value(3));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->rows, (std::vector<double>{1, 6}));
  EXPECT_TRUE(seen->lit.empty());
  EXPECT_EQ(seen->title, "11111111-22222222 banksz. függő Átutalások");
  EXPECT_NE(seen->help.find(",Enter:Választ,F6:Visszavon,F5:Számlák,F8:Rendezettség"), std::string::npos);
  EXPECT_TRUE(seen->keys[-5] && seen->keys[-4] && seen->keys[-7]);
  EXPECT_TRUE(seen->work);
  EXPECT_FALSE(std::filesystem::exists(seen->workFile));
  // Enter without the bank document window: said, nothing taken.
  pressEnter = true;
  BBIZ_LST(Value(5), Value("-AT "), Value(3));
  EXPECT_NE(messages.back().find("BBIZ_KARB"), std::string::npos) << messages.back();
  EXPECT_EQ(field(1, kKivonat).numberOr(-1), 0);
  // With it: the row's document in mode 5 within the statement, the window's flags by reference.
  std::vector<Value> args;
  stand("BBIZ_KARB", [&](rt::Args a) {
    for (size_t i = 1; i <= a.count(); ++i) args.push_back(a[i]);
    return Value(true);
  });
  BBIZ_LST(Value(5), Value("-AT "), Value(3));
  ASSERT_GE(args.size(), 9u);
  EXPECT_EQ(args[0].numberOr(0), 1);
  EXPECT_EQ(args[1].numberOr(0), 5);
  EXPECT_EQ(args[2].numberOr(0), 3);
}

TEST_F(BlistDocumentList, PendingTitleEnding) {
  EXPECT_EQ(pendingTitle("1111  ", " Átutalás "), "1111 banksz. függő Átutalások");
  EXPECT_EQ(pendingTitle("1111", "Díjbeszedo"), "1111 banksz. függő Díjbeszedo-k");
  EXPECT_EQ(pendingTitle("1111", "Inkasszó"), "1111 banksz. függő Inkasszóok");
}

TEST_F(BlistDocumentList, UnpaidList) {
  doc(1, "-AT ", 10, [](BlistDoc& b) { b.due = d(2026, 3, 12); });
  doc(2, "-AT ", 20);                                                                       // no due date
  doc(3, "+IN ", 30, [](BlistDoc& b) { b.due = d(2026, 3, 12); b.statement = 3; });          // in a statement
  doc(4, "+AT ", 40, [](BlistDoc& b) { b.due = d(2026, 3, 12); });                           // other kind
  doc(5, "+IN ", 50, [](BlistDoc& b) { b.due = d(2026, 3, 9); });
  BBIZ_LST(Value(6));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->title, "Teljesítetlen bizonylatok");
  std::vector<double> rows = seen->rows;
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<double>{1, 5}));
  const Value days = seen->columns[0];
  ASSERT_TRUE(days.isArray());
  EXPECT_EQ(days.asArray()->at(1).stringOr(""), "Határidő;nap");
  // Enter prints through the installation's hook; without one the user is told.
  absent("BBizPrint");
  pressEnter = true;
  BBIZ_LST(Value(6));
  EXPECT_NE(messages.back().find("BBizPrint"), std::string::npos) << messages.back();
  std::vector<double> printed;
  stand("BBizPrint", [&](rt::Args a) {
    EXPECT_FALSE(a[2].logicalOr(true));
    return printed.push_back(a[1].numberOr(0)), Value();
  });
  BBIZ_LST(Value(6));
  EXPECT_EQ(printed.size(), 1u);
}

TEST_F(BlistDocumentList, UncodedListLeavesOutWhatTheClosingCovers) {
  statement(4, "K-4", d(2026, 2, 20), "11111111-22222222");
  doc(1, "-AT ", 10, [](BlistDoc& b) { b.date = d(2026, 3, 1); });                     // after the closing
  doc(2, "-AT ", 20, [](BlistDoc& b) { b.date = d(2026, 2, 28); });                    // on the closing day
  doc(3, "-AT ", 30, [](BlistDoc& b) { b.date = d(2026, 3, 5); b.statement = 4; });    // its statement is before it
  doc(4, "-AT ", 40, [](BlistDoc& b) { b.date = d(2026, 3, 5); });                     // coded
  doc(5, "-AT ", 50, [](BlistDoc& b) { b.date = d(2026, 3, 6); b.deleted = true; });   // deleted
  {
    table::WorkArea& w = on(4);
    ASSERT_TRUE(w.dbrlock(w.recNo()));
    fieldsOf(w).put(w, kFok, Value("384"));
    w.unlockAll();
  }
  stand("UTZARDAT", [](rt::Args) { return d(2026, 2, 28); });
  stand("FOKSZJO", [](rt::Args a) { return Value(!rt::isEmpty(a[1])); });
  BBIZ_LST(Value(7));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->title, "Kontírozatlan bankbizonylatok");
  EXPECT_EQ(seen->rows, (std::vector<double>{1}));
  EXPECT_EQ(seen->columns[1].numberOr(0), 9);
  // Only the account is edited in the cell.
  ASSERT_TRUE(seen->edits.isArray());
  const auto& e = seen->edits.asArray()->items;
  ASSERT_EQ(e.size(), seen->columns.size());
  for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].isBlock(), i == 1) << i;
}

TEST_F(BlistDocumentList, WorkTablesGoneAndTheTableBackOnEveryWayOut) {
  doc(1, "-AT ", 10);
  doc(2, "-AT ", 20);
  const auto workFiles = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.path().filename().string().rfind("WD", 0) == 0) ++n;
    return n;
  };
  const int before = workFiles();
  // Nothing pending of the kind: the message after the restore, no browse.
  BBIZ_LST(Value(5), Value("+IN "), Value(3));
  EXPECT_FALSE(seen);
  EXPECT_EQ(messages.back(), "Nincs függő bankbizonylat !");
  EXPECT_EQ(workFiles(), before);
  // The browse fails: the work table goes all the same.
  throwInBrowse = true;
  EXPECT_ANY_THROW(BBIZ_LST(Value(5), Value("-AT "), Value(3)));
  throwInBrowse = false;
  EXPECT_EQ(workFiles(), before);
  EXPECT_FALSE(util::callIfExists("SETKEY_R", {Value(-5)}).isBlock());
  // Esc puts the table back on the record it stood on.
  table::WorkArea& w = on(2);
  const uint32_t rec = w.recNo();
  BBIZ_LST(Value(5), Value("-AT "), Value(3));
  ASSERT_TRUE(seen);
  EXPECT_EQ(workFiles(), before);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
}

}  // namespace vab::finance::bank::blist_test
