// Saving a new bank document: the record with its serial and stamp, the currency defaults and
// stock, the invoice links and settled states, the rounding-difference record; refusals that
// store nothing; a station stopped before each write; two stations saving at once.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "bsave_fixture.h"
#include "station_process.h"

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
  EXPECT_EQ(sales::write_unit_detail::journalCount(), 0);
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
      sales::write_unit_detail::setWriteHook([&](const std::string&, int) { tick(); });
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
    sales::writeUnitsFinish(kBankDocumentKind);
    EXPECT_EQ(sales::write_unit_detail::journalCount(), 0);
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
