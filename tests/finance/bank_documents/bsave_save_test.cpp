// Saving a new bank document: the record with its serial and stamp, the currency defaults and
// stock, the invoice links and settled states, the rounding-difference record; refusals that
// store nothing; a station stopped before each write; two stations saving at once.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "bsave_fixture.h"
#include "station_process.h"
#include "util/value_text.h"

namespace vab::finance::bank::bsave_test {

namespace {

class BsaveSave : public BsaveTest {};

TEST_F(BsaveSave, NewDocumentGetsSerialStampAndStaysLocked) {
  DocumentInput a = newDocument();
  ASSERT_TRUE(saveNewDocument(a)) << (messages_.empty() ? "" : messages_.back());
  EXPECT_TRUE(a.locked);
  DocumentInput b = newDocument("+AT ", 50);
  ASSERT_TRUE(saveNewDocument(b));
  const auto d = docs();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].serial, 1);
  EXPECT_EQ(d[1].serial, 2);
  EXPECT_EQ(a.values.asArray()->at(1).numberOr(0), 1);
  EXPECT_EQ(field(1, "BBROGZKOD").numberOr(0), 4);
  EXPECT_FALSE(rt::isEmpty(field(1, "BBROGZDAT")));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

// The currency of a euro account and its stock from the documents before.
TEST_F(BsaveSave, CurrencyDefaultsAndStock) {
  struct Case {
    const char* kind;
    double amount, currencyAmount, rate;
    double wantAmount, wantCurrency, wantStock, wantValue;
  };
  const Case cases[] = {
      {"+AT ", 100, 0, 0, 0, 100, 0, 0},          // no rate: the typed amount is the currency amount, no stock
      {"+AT ", 0, 10, 400, 4000, 10, 110, 44000},  // a receipt adds to {100, 40000}
      {"-AT ", 0, 10, 400, 4000, 10, 90, 36000},   // a payment takes from it
  };
  stockBefore_[0] = 100;
  stockBefore_[1] = 40000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + std::to_string(c.rate));
    DocumentInput in = newDocument(c.kind, c.amount, kEurAccount);
    put(in, 24, Value::number(c.currencyAmount, 2));
    put(in, 25, Value::number(c.rate, 5));
    ASSERT_TRUE(saveNewDocument(in));
    const uint32_t r = in.record;
    EXPECT_EQ(field(r, "BBDEVIZA").stringOr(""), "EUR");
    EXPECT_DOUBLE_EQ(field(r, "BBOSSZEG").numberOr(-1), c.wantAmount);
    EXPECT_DOUBLE_EQ(field(r, "BBDEVERTEK").numberOr(-1), c.wantCurrency);
    EXPECT_DOUBLE_EQ(field(r, "BBDKESZL").numberOr(-1), c.wantStock);
    EXPECT_DOUBLE_EQ(field(r, "BBDKESZLFT").numberOr(-1), c.wantValue);
  }
}

// The own accounts' table, read again and again by a save, is left as the save found it: closed
// when the task had it closed, else open on its record.
TEST_F(BsaveSave, TheAccountsTableIsLeftAsTheSaveFoundIt) {
  const Value accounts = rt::publics::get("sbank");
  const std::string alias = TableDesc(accounts).alias();
  for (const bool taskHasIt : {false, true}) {
    SCOPED_TRACE(taskHasIt);
    if (const int n = table::workAreas().areaOf(alias); n > 0) table::workAreas().close(n);
    if (taskHasIt) {
      ASSERT_TRUE(DBSELECT(accounts, Value(false), Value(1)));
      table::workAreas().currentArea()->goTo(2);
      table::workAreas().select(0);
    }
    DocumentInput in = newDocument("+AT ", 0, kEurAccount);
    put(in, 24, Value::number(10, 2));
    put(in, 25, Value::number(400, 5));
    ASSERT_TRUE(saveNewDocument(in));
    EXPECT_EQ(field(in.record, "BBDEVIZA").stringOr(""), "EUR");
    EXPECT_DOUBLE_EQ(field(in.record, "BBOSSZEG").numberOr(-1), 4000);
    const int n = table::workAreas().areaOf(alias);
    if (!taskHasIt) {
      EXPECT_EQ(n, 0);
      continue;
    }
    ASSERT_GT(n, 0);
    EXPECT_EQ(table::workAreas().area(n)->recNo(), 2u);
  }
}

TEST_F(BsaveSave, SecondCurrencyGivesTheForintAmount) {
  rt::publics::set("lBbMasDev", Value(true));
  DocumentInput in = newDocument("+AT ", 0, kEurAccount);
  put(in, 23, Value("USD"));
  put(in, 24, Value::number(99, 2));
  put(in, 25, Value::number(400, 5));
  put(in, 27, Value("EUR"));
  put(in, 28, Value::number(12, 2));
  put(in, 29, Value::number(350, 5));
  ASSERT_TRUE(saveNewDocument(in));
  EXPECT_DOUBLE_EQ(field(in.record, "BBOSSZEG").numberOr(0), 4200);
  rt::publics::set("lBbMasDev", Value(false));
}

// Links of a document chosen from the invoice selection, each once, and their settled states.
TEST_F(BsaveSave, InvoiceLinksFollowTheDirection) {
  struct Case {
    const char* kind;
    bool creditNote;
    const char* table;
    const char* settled;
  };
  const Case cases[] = {{"+AT ", false, "kszamban", "+2"}, {"-AT ", false, "bszamban", "-2"}, {"+NBM", true, "bszamban", "-2"}};
  double serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    settled_.clear();
    DocumentInput in = newDocument(c.kind, 150);
    in.settles = in.fromSelection = true;
    in.creditNote = c.creditNote;
    in.callerKind = c.kind;
    in.invoices = Value::array({Value("1021"), Value("1022")});
    in.amounts = Value::array({Value::number(100, 2), Value::number(50, 2)});
    ASSERT_TRUE(saveNewDocument(in));
    serial = in.values.asArray()->at(1).numberOr(0);
    size_t n = 0;
    for (const auto& [inv, s, amount] : links(c.table)) n += s == serial;
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(settled_, std::vector<std::string>{c.settled});
  }
}

TEST_F(BsaveSave, MissingSettlementRoutineRefusesBeforeTheAppend) {
  for (const char* name : {"KAPOCS", "SZKESZALL"}) {
    SCOPED_TRACE(name);
    rt::unregisterFunction(name);
    DocumentInput in = newDocument("+AT ", 100);
    in.settles = in.fromSelection = true;
    in.callerKind = "+AT ";
    in.invoices = Value::array({Value("1021")});
    in.amounts = Value::array({Value::number(100, 2)});
    messages_.clear();
    EXPECT_FALSE(saveNewDocument(in));
    EXPECT_TRUE(docs().empty());
    ASSERT_FALSE(messages_.empty());
    EXPECT_NE(messages_.back().find(name), std::string::npos) << messages_.back();
    standIns_.erase(name);
    standIns();
  }
}

// The selection's rounding difference as a record of its own: over 0.1 only, the forint
// difference without currency, costs or stock.
TEST_F(BsaveSave, RoundingDifferenceRecord) {
  standIn("KERJCKERES", [](rt::Args) { return Value::array({Value("010"), Value("969"), Value("Kerekítés")}); });
  for (double diff : {0.1, -0.1, 0.11, -0.11}) {
    SCOPED_TRACE(diff);
    makeBank(fullBankFields());
    DocumentInput in = newDocument("+AT ", 100, kEurAccount);
    put(in, 24, Value::number(10, 2));
    put(in, 25, Value::number(400, 5));
    in.roundingDifference = diff;
    ASSERT_TRUE(saveNewDocument(in));
    const auto d = docs();
    if (std::fabs(diff) <= 0.1) {
      EXPECT_EQ(d.size(), 1u);
      EXPECT_EQ(in.roundingRecord, 0u);
      continue;
    }
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].serial, 2);
    EXPECT_EQ(d[1].remark, "Kerekítési eltérés");
    EXPECT_DOUBLE_EQ(d[1].amount, diff);
    const Value title = rt::callFunction("KERJCKERES", {Value("B"), Value::number(diff, 2)});
    EXPECT_EQ(rt::rtrim(field(2, "BBFOK").stringOr("")), rt::rtrim(title.asArray()->at(2).stringOr("")));
    for (const char* f : {"BBDEVIZA", "BBDEVERTEK", "BBDEVSZORZ", "BBDKESZL", "BBDKESZLFT"})
      EXPECT_TRUE(rt::isEmpty(field(2, f))) << f;
    EXPECT_FALSE(rt::isEmpty(field(2, "BBROGZDAT")));
    EXPECT_EQ(in.roundingRecord, 2u);
  }
}

TEST_F(BsaveSave, PrintAfterSavingOnlyWhereAsked) {
  int printed = 0;
  standIn("BBizPrint", [&](rt::Args) {
    ++printed;
    return Value();
  });
  struct Case {
    const char* kind;
    bool selection, marker;
    int want;
  };
  const Case cases[] = {{"-AT ", true, true, 1}, {"-AT ", true, false, 0}, {"-INA", true, true, 0}, {"+NBM", true, true, 0},
                        {"-AT ", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.selection ? " S" : "") + (c.marker ? " marker" : ""));
    printed = 0;
    if (c.marker) testing::touch(root_ + "/BBIZPRNT.TXT");
    else std::filesystem::remove(root_ + "/BBIZPRNT.TXT");
    DocumentInput in = newDocument(c.kind);
    in.fromSelection = c.selection;
    in.callerKind = c.kind;
    ASSERT_TRUE(saveNewDocument(in));
    EXPECT_EQ(printed, c.want);
  }
  // Without the routine: silent.
  rt::unregisterFunction("BBizPrint");
  standIns_.erase("BBizPrint");
  testing::touch(root_ + "/BBIZPRNT.TXT");
  messages_.clear();
  DocumentInput in = newDocument();
  in.fromSelection = true;
  ASSERT_TRUE(saveNewDocument(in));
  EXPECT_TRUE(messages_.empty());
}

// A station stopped before each write of a save leaves the document whole or nothing, its
// links once each, after the next start.
TEST_F(BsaveSave, StationStoppedBeforeEachWriteIsFinishedWholeOnce) {
  int stop = 1;
  for (; stop < 30; ++stop) {
    SCOPED_TRACE(stop);
    makeBank(fullBankFields());
    for (const char* t : {"kszamban"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      auto tick = [&] {
        if (++n == stop) ::_exit(7);
      };
      docstore::write_unit_detail::setWriteHook([&](const std::string&, int) { tick(); });
      table::DbfFile::setWriteHook(tick);
      DocumentInput in = newDocument("+AT ", 150);
      in.settles = in.fromSelection = true;
      in.callerKind = "+AT ";
      in.invoices = Value::array({Value("1021"), Value("1022")});
      in.amounts = Value::array({Value::number(100, 2), Value::number(50, 2)});
      ::_exit(saveNewDocument(in) ? 0 : 1);
    }
    const int code = testing::reap(pid);
    ASSERT_TRUE(code == 0 || code == 7) << code;
    docstore::writeUnitsFinish(kBankDocumentKind);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    size_t live = 0;
    for (const Doc& d : docs()) live += !d.deleted;
    const auto l = links("kszamban");
    if (live == 0) {
      EXPECT_TRUE(l.empty());
    } else {
      EXPECT_EQ(live, 1u);
      EXPECT_EQ(l, (std::multiset<std::tuple<std::string, double, double>>{{"1021", 1, 100}, {"1022", 1, 50}}));
    }
    if (code == 0) break;
  }
  EXPECT_GE(stop, 3);
  EXPECT_LT(stop, 30);
}

// The document and its generated lines are one unit: a station stopped before any write of the
// save, then the start of the program on another station, leaves the document with every one of
// its lines (as an unstopped save writes them, each once, no blank record), its links and its
// coding account, or nothing at all; nothing is said at the start and no journal is left.
TEST_F(BsaveSave, StationStoppedBeforeEachWriteKeepsTheDocumentWithItsCostLines) {
  struct Case {
    const char* name;
    const char* account;
    bool links;
  };
  const Case cases[] = {{"forint cost line and links", kHufAccount, true}, {"currency cost, second cost and rounding", kEurAccount, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(root_ + "/BBBNKKTG.TXT", std::ios::binary) << "384\r\n454\r\n";
    std::ofstream(root_ + "/BBBNDKTG.TXT", std::ios::binary) << "385\r\n455\r\n";
    // Every live record as it stands: what a save leaves.
    auto rows = [&] {
      std::vector<std::string> out;
      CurrentAreaBack back;
      table::workAreas().closeAll();
      EXPECT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(1)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        if (w.deleted()) continue;
        std::string row;
        for (const char* f : {"BBSORSZAM", "BBTIPUS", "BBFOK", "BBKOZLEM", "BBOSSZEG", "BBDEVIZA", "BBDEVERTEK", "BBDKESZL", "BBDKESZLFT"})
          row += std::string(rt::alltrim(DATATOSTR(w.fieldGet(f)))) + "|";
        out.push_back(row);
      }
      table::workAreas().closeAll();
      return out;
    };
    std::vector<std::string> whole;
    // What each stopped save left, compared with the whole save's below.
    std::vector<std::vector<std::string>> stopped;
    int stop = 1;
    for (; stop < 80; ++stop) {
      SCOPED_TRACE(stop);
      makeBank(fullBankFields());
      ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
      const pid_t pid = ::fork();
      if (pid == 0) {
        int n = 0;
        auto tick = [&] {
          if (++n == stop) ::_exit(7);
        };
        docstore::write_unit_detail::setWriteHook([&](const std::string&, int) { tick(); });
        table::DbfFile::setWriteHook(tick);
        DocumentInput in = newDocument("+AT ", 150, c.account);
        in.side = "K";
        if (c.links) {
          in.settles = in.fromSelection = true;
          in.callerKind = "+AT ";
          in.invoices = Value::array({Value("1021"), Value("1022")});
          in.amounts = Value::array({Value::number(100, 2), Value::number(50, 2)});
          put(in, 26, Value::number(500, 2));
        } else {
          put(in, 15, Value::number(0, 2));
          put(in, 24, Value::number(25, 2));
          put(in, 25, Value::number(400, 5));
          put(in, 26, Value::number(5, 2));
          put(in, 30, Value::number(2, 2));
          put(in, 31, Value::number(0.4, 2));
        }
        ::_exit(saveNewDocument(in) ? 0 : 1);
      }
      const int code = testing::reap(pid);
      ASSERT_TRUE(code == 0 || code == 7) << code;
      messages_.clear();
      if (code == 7) {
        // The start of the program on another station.
        const pid_t start = testing::elsewhere([] { return docstore::writeUnitsFinish() >= 0 ? 0 : 1; });
        ASSERT_EQ(testing::reap(start), 0);
      }
      // Here nothing is left to finish and nothing is said.
      EXPECT_EQ(docstore::writeUnitsFinish(), 0);
      EXPECT_TRUE(messages_.empty()) << messages_.front();
      EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
      const std::vector<std::string> now = rows();
      const auto l = links("kszamban");
      if (code == 0) whole = now;
      if (now.empty()) {
        EXPECT_TRUE(l.empty());
      } else if (c.links) {
        EXPECT_EQ(l, (std::multiset<std::tuple<std::string, double, double>>{{"1021", 1, 100}, {"1022", 1, 50}}));
      }
      stopped.push_back(now);
      if (code == 0) break;
    }
    EXPECT_LT(stop, 80);
    // The whole save: the document and each of its lines once.
    ASSERT_EQ(whole.size(), c.links ? 2u : 4u);
    EXPECT_EQ(whole[1].substr(0, 2), "2|");
    EXPECT_NE(whole[1].find("+ABK|384|1 BB Dev. utalás bankköltsége|"), std::string::npos) << whole[1];
    if (!c.links) {
      EXPECT_NE(whole[2].find("|1 BB Dev1. utalás bankköltsége|"), std::string::npos) << whole[2];
      EXPECT_NE(whole[3].find("|1 BB D.ut.Kerekítési különbözet|"), std::string::npos) << whole[3];
    }
    // Every stopped save ended as nothing or as the whole one.
    int ended = 0;
    for (const auto& now : stopped) {
      if (now.empty()) continue;
      EXPECT_EQ(now, whole);
      ++ended;
    }
    EXPECT_GE(ended, 2);  // stops after the journal was in place were finished, not dropped
  }
}

TEST_F(BsaveSave, TwoStationsSavingAtOnceGetTwoSerials) {
  const std::string go = root_ + "/go";
  std::vector<pid_t> pids;
  for (int s = 0; s < 2; ++s)
    pids.push_back(testing::elsewhere([&] {
      if (!testing::waitFor(go)) return 3;
      DocumentInput in = newDocument("+AT ", 100);
      return saveNewDocument(in) ? 0 : 1;
    }));
  testing::touch(go);
  for (pid_t p : pids) EXPECT_EQ(testing::reap(p), 0);
  std::set<double> serials;
  for (const Doc& d : docs()) serials.insert(d.serial);
  EXPECT_EQ(serials, (std::set<double>{1, 2}));
}

// The stock of two stations' receipts on one account adds up: each is reckoned from the
// documents before its own record.
TEST_F(BsaveSave, TwoStationsReceiptsOnOneAccountAddUp) {
  walkStock_ = true;
  const std::string go = root_ + "/go";
  std::vector<pid_t> pids;
  for (int s = 0; s < 2; ++s)
    pids.push_back(testing::elsewhere([&] {
      if (!testing::waitFor(go)) return 3;
      DocumentInput in = newDocument("+AT ", 0, kEurAccount);
      put(in, 24, Value::number(100, 2));
      put(in, 25, Value::number(400, 5));
      return saveNewDocument(in) ? 0 : 1;
    }));
  testing::touch(go);
  for (pid_t p : pids) EXPECT_EQ(testing::reap(p), 0);
  ASSERT_EQ(docs().size(), 2u);
  EXPECT_DOUBLE_EQ(field(1, "BBDKESZL").numberOr(0), 100);
  EXPECT_DOUBLE_EQ(field(2, "BBDKESZL").numberOr(0), 200);
  EXPECT_DOUBLE_EQ(field(2, "BBDKESZLFT").numberOr(0), 80000);
}

}  // namespace

}  // namespace vab::finance::bank::bsave_test
