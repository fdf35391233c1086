#include "ui/browse/kodbrowse.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/headings.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

class KodBrowseTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    gui::test::app();
    provide("RMAXROW", [](rt::Args) { return Value(30); });
    provide("APPDESKTOPY", [](rt::Args) { return Value(800); });
    // The window stack stands above this layer: a plain dialog in the calling thread.
    provide("ABLAKNYIT", [](rt::Args a) {
      auto w = gui::Window::createDialog(a[2].asArray()->items[0].stringOr(""), {0, 0}, {640, 400});
      return Value(rt::ObjectPtr(w));
    });
  }
  // The test table T (see makeTable) with KOD values "AA1", "AB2", "AC3", ... and its
  // descriptor; `indexed` adds an order on KOD and its index entry.
  Value openTable(int count, bool indexed) {
    const int n = makeTable("T", count, indexed ? "KOD" : "");
    for (int i = 1; i <= count; ++i) {
      wa(n).goTo(static_cast<uint32_t>(i));
      wa(n).rlock();
      wa(n).fieldPut(2, Value(std::string("A") + static_cast<char>('A' + i - 1) + std::to_string(i)));
    }
    wa(n).unlockAll();
    wa(n).goTop();
    std::vector<Value> d{arr({Value("T.DBF")}), arr({}), arr({Value("Szám"), Value("Kód"), Value("Log"), Value("Össz")})};
    if (indexed) d.push_back(arr({Value("T_X"), Value("KOD")}));
    return Value::array(std::move(d));
  }
  static browse::KodBrowseCall call(const Value& desc, const std::string& title) {
    browse::KodBrowseCall c;
    c.aDataBase = desc;
    c.aAblak = arr({Value(1), Value(1), Value(15), Value(60), Value(), Value(true), Value(1), Value(1)});
    c.title = Value(title);
    c.nKodFNo = Value(1);
    return c;
  }
  // Runs `fn` in a function thread; `drive` acts on the browse window once it shows.
  void run(const std::function<void()>& fn, const std::string& title,
           const std::function<void(gui::FunctionThread&, gui::Window&)>& drive) {
    std::string failure;
    auto t = gui::test::startThread([&] {
      try {
        fn();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    auto w = gui::test::waitWindow(*t, title);
    ASSERT_TRUE(w) << failure;
    // Input that comes before the browse takes its state (its window's cargo) is drained.
    ASSERT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject(); }));
    drive(*t, *w);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    EXPECT_EQ(failure, "");
  }
  static std::shared_ptr<gui::BrowseControl> gridOf(gui::Window& w) {
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
    return nullptr;
  }
  static std::shared_ptr<gui::EntryField> seekFieldOf(gui::Window& w) {
    for (auto& c : gui::test::controls(w))
      if (auto e = std::dynamic_pointer_cast<gui::EntryField>(c)) return e;
    return nullptr;
  }
};

TEST_F(KodBrowseTest, EnterInTheFirstColumnPicksTheCodeAndTheReturnFields) {
  const Value date = Value(rt::Date::fromYmd(2026, 12, 17));
  struct Case {
    Value retFld;
    std::vector<Value> want;
  } cases[] = {
      {Value(), {Value::number(2, 0)}},
      {Value(2), {Value::number(2, 0), Value("AB2       ")}},
      {arr({Value(2), blk([date](rt::Args) { return date; })}), {Value::number(2, 0), Value("AB2       "), date}},
  };
  for (const Case& k : cases) {
    Value result;
    run([&] {
          browse::KodBrowseCall c = call(openTable(3, false), "Kódok");
          c.retFld = k.retFld;
          result = browse::KODBROWSE(c);
        },
        "Kódok", [&](gui::FunctionThread& t, gui::Window& w) {
          auto g = gridOf(w);
          ASSERT_TRUE(g);
          gui::test::sendKey(t, gui::key::Down);
          gui::test::sendKey(t, gui::key::Enter);
        });
    ASSERT_TRUE(result.isArray());
    ASSERT_EQ(result.asArray()->size(), k.want.size()) << rt::debugString(result);
    for (size_t i = 0; i < k.want.size(); ++i) EXPECT_TRUE(rt::valuesEqual(result.asArray()->items[i], k.want[i], true)) << i;
  }
}

TEST_F(KodBrowseTest, EscReturnsNothingAndWithoutCodeFieldsEnterPicksNothing) {
  for (bool codeField : {true, false}) {
    Value result = Value(1);
    Value after = Value(1);
    run([&] {
          browse::KodBrowseCall c = call(openTable(3, false), "Kódok");
          if (!codeField) c.nKodFNo = Value();
          result = browse::KODBROWSE(c);
          after = browse::GETKBROWS();
        },
        "Kódok", [&](gui::FunctionThread& t, gui::Window&) {
          if (!codeField) gui::test::sendKey(t, gui::key::Enter);  // stays open
          gui::test::sendKey(t, gui::key::Esc);
        });
    ASSERT_TRUE(result.isArray());
    EXPECT_EQ(result.asArray()->size(), 0u);
    EXPECT_TRUE(after.isNil());  // the registry is empty again
  }
}

TEST_F(KodBrowseTest, DoubleClickOnAFirstColumnCellPicks) {
  Value result;
  run([&] {
        browse::KodBrowseCall c = call(openTable(3, false), "Kódok");
        result = browse::KODBROWSE(c);
      },
      "Kódok",
      [&](gui::FunctionThread&, gui::Window& w) {
        auto g = gridOf(w);
        ASSERT_TRUE(g);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().filledRows() == 3; }));
        gui::Point at{-1, -1};
        for (int y = 0; y < 400 && at.x < 0; ++y) {
          auto h = g->browse().hitTest({5, static_cast<double>(y)});
          if (h.area == gui::Browse::Hit::Data && h.row == 1 && h.col == 1) at = {5, static_cast<double>(y)};
        }
        ASSERT_GE(at.x, 0);
        gui::postEvent(g, gui::ev::LbDblClick, arr({Value::number(at.x), Value::number(at.y)}));
      });
  ASSERT_TRUE(result.isArray());
  ASSERT_EQ(result.asArray()->size(), 1u);
  EXPECT_EQ(result.asArray()->items[0].numberOr(0), 1);
}

TEST_F(KodBrowseTest, KeysTypedBeforeTheWindowStartTheSearch) {
  Value result;
  run([&] {
        Value desc = openTable(5, true);
        gui::postKey(rt::currentTask(), 'a');  // upper-cased on the way in
        gui::postKey(rt::currentTask(), 'C');
        browse::KodBrowseCall c = call(desc, "Kódok");
        c.nKodFNo = Value(2);
        result = browse::KODBROWSE(c);
      },
      "Kódok", [&](gui::FunctionThread& t, gui::Window& w) {
        auto seek = seekFieldOf(w);
        ASSERT_TRUE(seek);
        EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text() == "AC"; })) << seek->text();
        gui::test::sendKey(t, 8);  // Backspace: "A"
        EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text() == "A"; })) << seek->text();
        gui::test::sendKey(t, 'C');
        EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text() == "AC"; })) << seek->text();
        gui::test::sendKey(t, gui::key::Up);  // no search key: the text goes, the cursor moves
        EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text().empty(); })) << seek->text();
        gui::test::sendKey(t, gui::key::Enter);
      });
  ASSERT_TRUE(result.isArray());
  ASSERT_EQ(result.asArray()->size(), 1u);
  EXPECT_EQ(result.asArray()->items[0].stringOr(""), "AB2       ");
}

// Codes are kept in capitals: letters typed in small find the code all the same, and the search
// goes on from there with the next letter.
TEST_F(KodBrowseTest, SmallLettersTypedInTheOpenListFindTheCode) {
  Value result;
  run([&] {
        browse::KodBrowseCall c = call(openTable(5, true), "Kódok");
        c.nKodFNo = Value(2);
        result = browse::KODBROWSE(c);
      },
      "Kódok", [&](gui::FunctionThread& t, gui::Window& w) {
        auto seek = seekFieldOf(w);
        ASSERT_TRUE(seek);
        gui::test::sendKey(t, 'a');
        gui::test::sendKey(t, 'd');
        EXPECT_TRUE(gui::test::pumpUntil([&] { return seek->text() == "AD"; })) << seek->text();
        gui::test::sendKey(t, gui::key::Enter);
      });
  ASSERT_TRUE(result.isArray());
  ASSERT_EQ(result.asArray()->size(), 1u);
  EXPECT_EQ(result.asArray()->items[0].stringOr(""), "AD4       ");
}

TEST_F(KodBrowseTest, ANestedBrowseRestoresTheRegistryAndTheOuterSearchText) {
  Value outerGrid, insideGrid, afterGrid, afterSearch, innerResult;
  std::string afterField;
  hotKeys[11] = blk([&](rt::Args) {
    outerGrid = browse::GETKBROWS();
    Value desc = arr({arr({Value("T.DBF")}), arr({}), arr({Value("Szám")})});
    browse::KodBrowseCall c = call(desc, "Belső");
    c.title = arr({Value("Belső"), Value(), Value(), blk([&](rt::Args) {
                     insideGrid = browse::GETKBROWS();
                     return Value();
                   })});
    innerResult = browse::KODBROWSE(c);
    afterGrid = browse::GETKBROWS();
    auto outer = browse::asBrowseData(browse::GETKBROWSDATA());
    afterSearch = outer->getMember("cSearch");
    afterField = std::dynamic_pointer_cast<gui::EntryField>((*outer)[BrowseData::oRendKeres].asObject())->text();
    return Value();
  });
  run([&] {
        Value desc = openTable(5, true);
        gui::postKey(rt::currentTask(), 'a');
        gui::postKey(rt::currentTask(), 'B');
        browse::KodBrowseCall c = call(desc, "Külső");
        browse::KODBROWSE(c);
      },
      "Külső", [&](gui::FunctionThread& t, gui::Window& w) {
        auto seek = seekFieldOf(w);
        ASSERT_TRUE(seek);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return seek->text() == "AB"; }));
        gui::test::sendKey(t, 11);
        auto inner = gui::test::waitWindow(t, "Belső");
        ASSERT_TRUE(inner);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return inner->cargo.isObject(); }));
        gui::test::sendKey(t, gui::key::Esc);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return !afterGrid.isNil(); }));
        gui::test::sendKey(t, gui::key::Esc);
      });
  ASSERT_TRUE(outerGrid.isObject());
  ASSERT_TRUE(insideGrid.isObject());
  EXPECT_NE(insideGrid.asObject(), outerGrid.asObject());
  ASSERT_TRUE(afterGrid.isObject());
  EXPECT_EQ(afterGrid.asObject(), outerGrid.asObject());
  EXPECT_EQ(afterSearch.stringOr(""), "AB");
  EXPECT_EQ(afterField, "AB");
  EXPECT_EQ(innerResult.asArray()->size(), 0u);
}

TEST_F(KodBrowseTest, F8RunsItsBlockOnlyInAnUnboundedBrowse) {
  for (bool bounded : {false, true}) {
    int calls = 0;
    hotKeys[-7] = blk([&](rt::Args) {
      ++calls;
      return Value(false);
    });
    run([&] {
          browse::KodBrowseCall c = call(openTable(3, false), "Kódok");
          if (bounded) {
            c.bBof = blk([](rt::Args) { return Value(false); });
            c.bEof = blk([](rt::Args) { return Value(false); });
          }
          browse::KODBROWSE(c);
        },
        "Kódok", [&](gui::FunctionThread& t, gui::Window&) {
          gui::test::sendKey(t, -7);
          gui::test::sendKey(t, gui::key::Esc);
        });
    EXPECT_EQ(calls, bounded ? 0 : 1) << bounded;
  }
}

TEST_F(KodBrowseTest, EnterInALaterColumnEditsAndMovesRightOverTheEditableColumns) {
  std::vector<int> edited;
  Value result;
  run([&] {
        browse::KodBrowseCall c = call(openTable(3, false), "Kódok");
        Value specs = arr({Value(1), Value(2), Value(3), Value(4)});
        c.fldSpec = &specs;
        c.mezoEdit = arr({Value(), Value(), Value(), Value(false)});  // NIL: edited in place; .F.: not edited
        c.cellEdit = blk([&](rt::Args) {
          edited.push_back(browse::GETKBROWS().asObject()->getMember("COLPOS").numberOr(0));
          return Value(13);
        });
        result = browse::KODBROWSE(c);
      },
      "Kódok", [&](gui::FunctionThread& t, gui::Window&) {
        gui::test::sendKey(t, gui::key::Right);
        gui::test::sendKey(t, gui::key::Enter);
        gui::test::sendKey(t, gui::key::Esc);
      });
  EXPECT_EQ(edited, (std::vector<int>{2, 3}));
  EXPECT_EQ(result.asArray()->size(), 0u);
}

TEST_F(KodBrowseTest, AMemoCellIsEditableOnlyUnderTheRecordLock) {
  for (bool lockFree : {true, false}) {
    std::vector<int> ops;
    Value shownEditable, stored;
    provide("DB_IO", [&](rt::Args a) {
      const int op = static_cast<int>(a[2].numberOr(0));
      ops.push_back(op);
      table::WorkArea& area = *table::workAreas().area(static_cast<int>(a[1].numberOr(0)));
      if (op == 4 && lockFree) area.rlock();
      if (op == 6) area.unlockAll();
      return Value(op != 4 || lockFree);
    });
    provide("MEDIT", [&](rt::Args a) {
      shownEditable = a[4];
      EXPECT_EQ(a[1].stringOr(""), "régi szöveg");
      return a[4].logicalOr(false) ? Value("új szöveg") : Value();
    });
    run([&] {
          const std::string file = (dir_ / "M.DBF").string();
          table::createTable(file, {{"N", 'N', 5, 0}, {"MEGJ", 'M', 10, 0}}, table::Engine::DbfNtx);
          table::OpenSpec spec;
          spec.file = file;
          const int n = table::workAreas().use(spec, 0);
          wa(n).append();
          wa(n).fieldPut(1, Value(1));
          wa(n).fieldPut(2, Value("régi szöveg"));
          wa(n).unlockAll();
          table::workAreas().select(n);
          wa(n).goTop();
          browse::KodBrowseCall c = call(arr({arr({Value("M.DBF")}), arr({}), arr({Value("Szám"), Value("Megj")})}), "Memo");
          Value specs = arr({Value(1), Value(2)});
          c.fldSpec = &specs;
          browse::KODBROWSE(c);
          stored = wa(n).fieldGet(2);
        },
        "Memo", [&](gui::FunctionThread& t, gui::Window&) {
          gui::test::sendKey(t, gui::key::Right);
          gui::test::sendKey(t, gui::key::Enter);
          gui::test::sendKey(t, gui::key::Esc);
        });
    EXPECT_EQ(shownEditable.logicalOr(true), lockFree);
    EXPECT_EQ(ops, lockFree ? (std::vector<int>{4, 7, 6}) : (std::vector<int>{4}));
    EXPECT_EQ(stored.stringOr(""), lockFree ? "új szöveg" : "régi szöveg");
  }
}

TEST_F(KodBrowseTest, AMemoEditAfterTheColumnsChangeReadsAndWritesTheColumnsOwnField) {
  provide("DB_IO", [&](rt::Args a) {
    table::WorkArea& area = *table::workAreas().area(static_cast<int>(a[1].numberOr(0)));
    const int op = static_cast<int>(a[2].numberOr(0));
    if (op == 4) area.rlock();
    if (op == 6) area.unlockAll();
    return Value(true);
  });
  // The chooser keeps the first and the third field: the grid loses its second column.
  provide("BRFLDSPEC", [](rt::Args a) {
    a[1].asObject()->setMember("aFldSpecW", arr({Value(1), Value(3)}));
    return Value(true);
  });
  provide("BROSZLUPDATE", [](rt::Args a) {
    const Value grid = a[1].asObject()->getMember("OBROWSE");
    std::dynamic_pointer_cast<gui::BrowseControl>(grid.asObject())->browse().delColumn(2);
    return Value();
  });
  Value shown;
  provide("MEDIT", [&](rt::Args a) {
    shown = a[1];
    return Value("új szöveg");
  });
  Value first, second;
  run([&] {
        const std::string file = (dir_ / "M2.DBF").string();
        table::createTable(file, {{"N", 'N', 5, 0}, {"MEGJ", 'M', 10, 0}, {"MEGJ2", 'M', 10, 0}}, table::Engine::DbfNtx);
        table::OpenSpec spec;
        spec.file = file;
        const int n = table::workAreas().use(spec, 0);
        wa(n).append();
        wa(n).fieldPut(1, Value(1));
        wa(n).fieldPut(2, Value("első"));
        wa(n).fieldPut(3, Value("második"));
        wa(n).unlockAll();
        table::workAreas().select(n);
        wa(n).goTop();
        browse::KodBrowseCall c =
            call(arr({arr({Value("M2.DBF")}), arr({}), arr({Value("Szám"), Value("Megj"), Value("Megj2")})}), "Memo");
        Value specs = arr({Value(1), Value(2), Value(3)});
        c.fldSpec = &specs;
        browse::KODBROWSE(c);
        first = wa(n).fieldGet(2);
        second = wa(n).fieldGet(3);
      },
      "Memo", [&](gui::FunctionThread& t, gui::Window&) {
        gui::test::sendKey(t, 12);  // Ctrl+L: the column chooser
        gui::test::sendKey(t, gui::key::Right);
        gui::test::sendKey(t, gui::key::Enter);
        gui::test::sendKey(t, gui::key::Esc);
      });
  EXPECT_EQ(shown.stringOr(""), "második");
  EXPECT_EQ(first.stringOr(""), "első");
  EXPECT_EQ(second.stringOr(""), "új szöveg");
}

TEST_F(KodBrowseTest, ADigitWithoutAnOrderAsksForARecordNumber) {
  for (int end : {13, 27}) {
    provide("RECNOADATBE", [end](rt::Args a) {
      a.ref(2) = Value(3);
      return Value(end);
    });
    Value result;
    run([&] {
          Value desc = openTable(4, false);
          desc.asArray()->items.push_back(arr({Value("T_X"), Value("KOD")}));  // an order named, none open
          browse::KodBrowseCall c = call(desc, "Kódok");
          result = browse::KODBROWSE(c);
        },
        "Kódok", [&](gui::FunctionThread& t, gui::Window&) {
          gui::test::sendKey(t, '3');
          gui::test::sendKey(t, gui::key::Enter);
        });
    ASSERT_EQ(result.asArray()->size(), 1u);
    EXPECT_EQ(result.asArray()->items[0].numberOr(0), end == 13 ? 3 : 1) << end;
  }
}

TEST_F(KodBrowseTest, APrintedListLeavesTheCursorWhereItWas) {
  Value listKey;
  provide("LISTAZ", [&](rt::Args a) {
    listKey = a[10];
    return Value();
  });
  Value result;
  run([&] {
        rt::PrivateScope scope;
        scope.declare("Felhnev", Value("Próba Kft."));
        browse::KodBrowseCall c = call(openTable(4, false), "Kódok");
        result = browse::KODBROWSE(c);
      },
      "Kódok", [&](gui::FunctionThread& t, gui::Window&) {
        gui::test::sendKey(t, gui::key::Down);
        gui::test::sendKey(t, 16);  // Ctrl+P
        gui::test::sendKey(t, gui::key::Enter);
      });
  EXPECT_EQ(listKey.numberOr(0), 16);
  ASSERT_EQ(result.asArray()->size(), 1u);
  EXPECT_EQ(result.asArray()->items[0].numberOr(0), 2);
}

TEST_F(KodBrowseTest, OpeningAndPagingReadOnlyTheVisibleRows) {
  // Per step: the grid's rows read and the table engine's record reads (the browse's own cursor
  // moves and the key look-ups read records too, so a small allowance over the rows).
  std::vector<long> reads;
  std::vector<uint64_t> engineReads;
  int rows = 0;
  const table::DbfFile* file = nullptr;
  uint64_t atOpen = 0;
  run([&] {
        const int n = makeTable("T", 5000, "N");
        file = &wa(n).file();
        atOpen = file->recordReads();
        Value desc = arr({arr({Value("T.DBF")}), arr({}), arr({Value("Szám"), Value("Kód")}), arr({Value("T_X"), Value("N")})});
        browse::KodBrowseCall c = call(desc, "Nagy");
        browse::KODBROWSE(c);
      },
      "Nagy", [&](gui::FunctionThread& t, gui::Window& w) {
        auto g = gridOf(w);
        ASSERT_TRUE(g);
        rows = g->browse().rowCount();
        reads.push_back(g->browse().rowsRead());
        engineReads.push_back(file->recordReads() - atOpen);
        for (int key : {gui::key::PgDn, gui::key::ctrl(gui::key::PgDn), gui::key::PgUp}) {
          const long before = g->browse().rowsRead();
          const uint64_t engineBefore = file->recordReads();
          gui::test::sendKey(t, key);
          ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().rowsRead() != before; }));
          gui::test::pump(20);
          reads.push_back(g->browse().rowsRead() - before);
          engineReads.push_back(file->recordReads() - engineBefore);
        }
        gui::test::sendKey(t, gui::key::Esc);
      });
  ASSERT_GT(rows, 0);
  ASSERT_EQ(reads.size(), 4u);
  ASSERT_EQ(engineReads.size(), 4u);
  for (size_t i = 0; i < reads.size(); ++i) {
    EXPECT_LE(reads[i], 2 * rows + 2) << i;
    EXPECT_GT(engineReads[i], 0u) << i;
    EXPECT_LE(engineReads[i], uint64_t(4 * rows + 8)) << i;
  }
}

TEST_F(KodBrowseTest, AHeadingDoubleClickSwitchesToTheColumnsOrder) {
  // Order 1 on KOD keeps record order; order 2 on N, stored in reverse, turns it round.
  std::string orderAfter;
  int ordNr = 0;
  Value cargoOrd;
  std::vector<std::string> before, after;
  long activeFirst = 0, activeSecond = 0, activeSecondAfter = 0;
  run([&] {
        Value desc = openTable(3, true);
        const int n = table::workAreas().current();
        for (int i = 1; i <= 3; ++i) {
          wa(n).goTo(static_cast<uint32_t>(i));
          wa(n).rlock();
          wa(n).fieldPut(1, Value::number(10 - i, 0));
        }
        wa(n).unlockAll();
        table::WorkArea::IndexCreate ic;
        ic.bagPath = (dir_ / "T_Y").string();
        ic.keyText = "N";
        wa(n).createIndex(ic);
        wa(n).setOrder(1);
        wa(n).goTop();
        desc.asArray()->items.push_back(arr({Value("T_Y"), Value("N")}));
        browse::KodBrowseCall c = call(desc, "Kódok");
        browse::KODBROWSE(c);
        orderAfter = wa(n).orderKey();
      },
      "Kódok", [&](gui::FunctionThread& t, gui::Window& w) {
        auto g = gridOf(w);
        ASSERT_TRUE(g);
        gui::Browse& b = g->browse();
        ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 3; }));
        ASSERT_TRUE(b.getColumn(1)->headingCargo.isString());
        ASSERT_EQ(b.getColumn(1)->headingCargo.asString(), "N");
        auto rows = [&] {
          std::vector<std::string> r;
          for (int i = 1; i <= 3; ++i) r.emplace_back(rt::alltrim(b.cellText(i, 2)));
          return r;
        };
        before = rows();
        activeFirst = browse::headingBG(*b.getColumn(1));
        activeSecond = browse::headingBG(*b.getColumn(2));
        // A real double click on the first column's heading.
        QWidget* vp = static_cast<QAbstractScrollArea*>(b.widget())->viewport();
        const QRect cell = b.cellRect(1, 1);
        const QPointF at(cell.left() - vp->geometry().left() + 5, 4);
        QMouseEvent e(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
        auto data = std::dynamic_pointer_cast<BrowseData>(w.cargo.asObject());
        ASSERT_TRUE(data);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return data->num(BrowseData::nOrdNr) == 2; }));
        gui::test::pump(20);
        ordNr = data->num(BrowseData::nOrdNr);
        cargoOrd = g->cargo.isArray() && g->cargo.asArray()->size() >= 2 ? g->cargo.asArray()->items[1] : Value();
        after = rows();
        activeSecondAfter = browse::headingBG(*b.getColumn(1));
        EXPECT_NE(browse::headingBG(*b.getColumn(2)), browse::AKTINDEXCOLOR());
        gui::test::sendKey(t, gui::key::Esc);
      });
  EXPECT_EQ(activeSecond, browse::AKTINDEXCOLOR());
  EXPECT_NE(activeFirst, browse::AKTINDEXCOLOR());
  EXPECT_EQ(before, (std::vector<std::string>{"AA1", "AB2", "AC3"}));
  EXPECT_EQ(ordNr, 2);
  EXPECT_EQ(cargoOrd.numberOr(0), 2);
  EXPECT_EQ(after, (std::vector<std::string>{"AC3", "AB2", "AA1"}));
  EXPECT_EQ(activeSecondAfter, browse::AKTINDEXCOLOR());
  EXPECT_EQ(orderAfter, "N");
}

}  // namespace
