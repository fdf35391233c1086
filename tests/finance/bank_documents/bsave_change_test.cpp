// A stored bank document changed, deleted and taken into a statement, and its generated bank
// cost and rounding lines: what each writes, what it refuses, and a station stopped before
// each write of a change.
#include <algorithm>
#include <fstream>

#include "bsave_fixture.h"
#include "finance/bank_posting/cost_lines.h"
#include "sales/helpers/variants.h"
#include "other_workstation.h"
#include "station_process.h"

namespace vab::finance::bank::bsave_test {

namespace {

class BsaveChange : public BsaveTest {
 protected:
  // The first document marked handed over ("X") as the posting would leave it; the tables closed.
  void markHandedOver() {
    {
      CurrentAreaBack back;
      ASSERT_TRUE(DBSELECT(rt::publics::get("bankbiz"), Value(false), Value(1)));
      table::WorkArea& w = *table::workAreas().currentArea();
      w.goTo(1);
      ASSERT_TRUE(w.rlock());
      w.fieldPut("BBFELJEL", Value("X"));
      w.commit();
      w.unlockAll();
    }
    table::workAreas().closeAll();
  }
  // A stored document, loaded for `mode` as the window would hold it.
  DocumentInput stored(DocumentInput in, int mode) {
    EXPECT_TRUE(saveNewDocument(in));
    table::workAreas().closeAll();
    DocumentInput m = in;
    m.mode = mode;
    m.serial = in.values.asArray()->at(1);
    m.settles = m.fromSelection = false;
    m.values = Value::array(in.values.asArray()->items);
    return m;
  }
  DocumentInput linked(const char* kind = "+AT ") {
    DocumentInput in = newDocument(kind, 150);
    in.settles = in.fromSelection = true;
    in.callerKind = kind;
    in.invoices = Value::array({Value("1021"), Value("1022")});
    in.amounts = Value::array({Value::number(100, 2), Value::number(50, 2)});
    return in;
  }
  void memoryFile(const char* name, const std::string& bytes) { std::ofstream(root_ + "/" + name, std::ios::binary) << bytes; }
  std::string fileBytes(const char* name) {
    std::ifstream f(root_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
};

TEST_F(BsaveChange, BankCostLineOfAForintDocument) {
  memoryFile("BBBNKKTG.TXT", "384\r\n454\r\n");
  struct Case {
    const char* kind;
    const char* side;
    const char* lineKind;
    double amount;
    const char* account;
  };
  const Case cases[] = {{"-AT ", "B", "-ABK", 500, "454"}, {"+AT ", "K", "+ABK", -500, "384"}, {"-AT ", "k", "-ABK", 500, "454"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + std::string(c.side));
    makeBank(fullBankFields());
    DocumentInput in = newDocument(c.kind, 10000);
    in.side = c.side;
    put(in, 26, Value::number(500, 2));
    ASSERT_TRUE(saveNewDocument(in));
    const auto d = docs();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].kind, c.lineKind);
    EXPECT_DOUBLE_EQ(d[1].amount, c.amount);
    EXPECT_EQ(d[1].remark, "1 BB Dev. utalás bankköltsége");
    EXPECT_EQ(rt::rtrim(field(2, "BBFOK").stringOr("")), c.account);
    EXPECT_EQ(d[1].serial, 2);
  }
}

TEST_F(BsaveChange, MemoryFileReadAsBlanksWhenUnreadableAndWrittenWhole) {
  struct Case {
    const char* bytes;
    const char* side;
    std::string want;
  };
  const Case cases[] = {{"384\r\n454\r\n", "B", "454      "},
                        {"384", "B", "         "},
                        {"3841234567890\r\n", "K", "384123456"},
                        {"\x01\x02\x03\x00\xff", "K", "         "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    memoryFile("BBBNKKTG.TXT", std::string(c.bytes, std::strlen(c.bytes) + (c.bytes[0] == '\x01' ? 2 : 0)));
    EXPECT_EQ(memoryAccount("BBBNKKTG.TXT", c.side), c.want);
  }
  std::filesystem::remove(root_ + "/BBBNKKTG.TXT");
  EXPECT_EQ(memoryAccount("BBBNKKTG.TXT", "K"), "");
  memoryFile("BBBNKKTG.TXT", "384\r\n454\r\n");
  ASSERT_TRUE(writeMemoryAccount("BBBNKKTG.TXT", "B", "455"));
  EXPECT_EQ(fileBytes("BBBNKKTG.TXT"), "384      \r\n455      ");
  // A missing file is made with the other side blank.
  std::filesystem::remove(root_ + "/BBBNDKTG.TXT");
  ASSERT_TRUE(writeMemoryAccount("BBBNDKTG.TXT", "K", "3841"));
  EXPECT_EQ(fileBytes("BBBNDKTG.TXT"), "3841     \r\n         ");
  EXPECT_EQ(memoryFileName("BBBNKKTG.TXT", "BKK"), "BBBKKKTG.TXT");
}

// A resave rewrites the line wherever it stands; a zero deletes it while another amount stays;
// a remark beginning with the serial is no line of it.
TEST_F(BsaveChange, ResaveRewritesZeroDeletesAndFarLinesAreFound) {
  DocumentInput in = newDocument("-AT ", 0, kEurAccount);
  put(in, 23, Value("EUR"));
  put(in, 24, Value::number(25, 2));
  put(in, 25, Value::number(400, 5));
  put(in, 26, Value::number(5, 2));
  DocumentInput m = stored(in, 2);
  // 41 other documents between, one of them remarked with the document's serial.
  for (int i = 0; i < 41; ++i) {
    DocumentInput o = newDocument("-AT ", 1);
    if (i == 3) put(o, 14, Value(rt::padr("1 BB Dev. utalás", 40)));
    ASSERT_TRUE(saveNewDocument(o));
  }
  table::workAreas().closeAll();
  put(m, 26, Value::number(7, 2));
  put(m, 31, Value::number(0.4, 2));
  ASSERT_TRUE(saveChangedDocument(m)) << (messages_.empty() ? "" : messages_.back());
  int costs = 0, roundings = 0;
  for (const Doc& d : docs()) {
    if (d.deleted) continue;
    if (d.remark == "1 BB Dev. utalás bankköltsége") {
      ++costs;
      EXPECT_DOUBLE_EQ(d.amount, 2800);  // 7 EUR at 400
      EXPECT_EQ(d.record, 2u);
    }
    if (d.remark == "1 BB D.ut.Kerekítési különbözet") {
      ++roundings;
      EXPECT_DOUBLE_EQ(d.amount, 160);
    }
  }
  EXPECT_EQ(costs, 1);
  EXPECT_EQ(roundings, 1);
  table::workAreas().closeAll();
  put(m, 26, Value::number(0, 2));
  ASSERT_TRUE(saveChangedDocument(m));
  costs = 0;
  for (const Doc& d : docs()) costs += !d.deleted && d.remark.find("bankköltsége") != std::string::npos && d.remark[0] == '1';
  EXPECT_EQ(costs, 0);
  EXPECT_EQ(docs().size(), 44u);
  // All three cleared: the rounding line goes too.
  table::workAreas().closeAll();
  put(m, 31, Value::number(0, 2));
  ASSERT_TRUE(saveChangedDocument(m));
  int lines = 0;
  for (const Doc& d : docs()) lines += !d.deleted && d.remark.starts_with("1 BB ");
  EXPECT_EQ(lines, 1);  // only the other document's remark that begins with the serial
}

// A line another station holds is skipped, and the user is told; the document itself is saved.
TEST_F(BsaveChange, LineHeldElsewhereIsSkippedAndSaid) {
  DocumentInput in = newDocument("-AT ", 0, kEurAccount);
  put(in, 24, Value::number(25, 2));
  put(in, 25, Value::number(400, 5));
  put(in, 26, Value::number(5, 2));
  DocumentInput m = stored(in, 2);
  ASSERT_EQ(docs().size(), 2u);
  testing::OtherWorkstation other(root_ + "/BANKBIZ.DBF", testing::OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  put(m, 26, Value::number(7, 2));
  put(m, 14, Value(rt::padr("Javítva", 40)));
  messages_.clear();
  ASSERT_TRUE(saveChangedDocument(m));
  other.release();
  bool said = false;
  for (const std::string& t : messages_) said = said || t.find("zárolt") != std::string::npos;
  EXPECT_TRUE(said);
  const auto d = docs();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_DOUBLE_EQ(d[1].amount, 2000);  // 5 EUR at 400, as it was
  EXPECT_EQ(d[0].remark, "Javítva");
}

// A table without the second currency keeps its bank cost and rounding in its fields 27-28.
TEST_F(BsaveChange, TableWithoutSecondCurrencyKeepsItsLastFields) {
  std::vector<table::FieldDef> f = fullBankFields(false);
  f.erase(f.begin() + 26, f.begin() + 29);  // no BBSZDEVIZA, BBSZDEVERT, BBSZDEVSZ
  f.resize(28);
  makeBank(f);
  DocumentInput in = newDocument("-AT ", 1000);
  put(in, 30, Value::number(3, 2));
  put(in, 31, Value::number(0.25, 2));
  DocumentInput m = stored(in, 2);
  EXPECT_DOUBLE_EQ(field(1, "BBDDBNKKTG").numberOr(0), 3);
  EXPECT_DOUBLE_EQ(field(1, "BBDKERELT").numberOr(0), 0.25);
  table::workAreas().closeAll();
  put(m, 14, Value(rt::padr("Más", 40)));
  ASSERT_TRUE(saveChangedDocument(m)) << (messages_.empty() ? "" : messages_.back());
  EXPECT_DOUBLE_EQ(field(1, "BBDDBNKKTG").numberOr(0), 3);
  EXPECT_DOUBLE_EQ(field(1, "BBDKERELT").numberOr(0), 0.25);
  EXPECT_EQ(rt::rtrim(field(1, "BBKOZLEM").stringOr("")), "Más");
}

TEST_F(BsaveChange, ModifyRefusesALinkedAmountAndMarksAHandedOverDocument) {
  DocumentInput m = stored(linked(), 2);
  put(m, 15, Value::number(120, 2));
  messages_.clear();
  EXPECT_FALSE(saveChangedDocument(m));
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("számlához kapcsolódik"), std::string::npos);
  EXPECT_DOUBLE_EQ(field(1, "BBOSSZEG").numberOr(0), 150);
  // Replaced by the caller's amounts: stored without the check.
  m.amountFromSelection = true;
  EXPECT_TRUE(saveChangedDocument(m));
  EXPECT_DOUBLE_EQ(field(1, "BBOSSZEG").numberOr(0), 120);
  // Handed over ("X"), no comparison routine: counts as changed.
  ASSERT_NO_FATAL_FAILURE(markHandedOver());
  put(m, 14, Value(rt::padr("Javítva", 40)));
  ASSERT_TRUE(saveChangedDocument(m));
  EXPECT_EQ(field(1, "BBFELJEL").stringOr(""), "M");
  EXPECT_FALSE(settled_.empty());
}

// A document another station holds is neither changed nor deleted here.
TEST_F(BsaveChange, DocumentHeldElsewhereIsLeftAsItIs) {
  DocumentInput m = stored(newDocument("-AT ", 100), 2);
  testing::OtherWorkstation other(root_ + "/BANKBIZ.DBF", testing::OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  put(m, 14, Value(rt::padr("Javítva", 40)));
  messages_.clear();
  EXPECT_FALSE(saveChangedDocument(m));
  m.askDelete = false;
  EXPECT_FALSE(deleteDocument(m));
  other.release();
  EXPECT_EQ(messages_.size(), 2u);
  const auto d = docs();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0].deleted);
  EXPECT_EQ(d[0].remark, "Átutalás");
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
}

// A transfer order's print goes with its change; a currency document's account stock is made
// again after it, a forint one's is not.
TEST_F(BsaveChange, ModifyErasesTheOrderPrintAndRestocksACurrencyDocument) {
  struct Case {
    const char* account;
    bool order;
    int restocked;
  };
  for (const Case c : {Case{kHufAccount, true, 0}, Case{kEurAccount, false, 1}}) {
    SCOPED_TRACE(c.account);
    makeBank(fullBankFields());
    recomputed_ = 0;
    DocumentInput in = newDocument("-AT ", 100, c.account);
    put(in, 17, Value(1));
    DocumentInput m = stored(in, 2);
    testing::touch(root_ + "/UT1.PRN");
    m.transferOrder = c.order;
    put(m, 14, Value(rt::padr("Javítva", 40)));
    ASSERT_TRUE(saveChangedDocument(m));
    EXPECT_EQ(std::filesystem::exists(root_ + "/UT1.PRN"), !c.order);
    EXPECT_EQ(field(1, "BBNYOMT").numberOr(-1), c.order ? 0 : 1);
    EXPECT_EQ(recomputed_, c.restocked);
  }
}

TEST_F(BsaveChange, DeleteRemovesLinksLinesAndMarksHandedOver) {
  DocumentInput in = linked("-AT ");
  put(in, 26, Value::number(500, 2));
  DocumentInput m = stored(in, 3);
  ASSERT_EQ(docs().size(), 2u);
  ASSERT_NO_FATAL_FAILURE(markHandedOver());
  settled_.clear();
  m.askDelete = false;
  ASSERT_TRUE(deleteDocument(m));
  const auto d = docs();
  EXPECT_TRUE(d[0].deleted);
  EXPECT_TRUE(d[1].deleted);  // its bank cost line
  EXPECT_EQ(field(1, "BBFELJEL").stringOr(""), "T");
  EXPECT_TRUE(links("bszamban").empty());
  EXPECT_EQ(settled_, std::vector<std::string>{"-2"});
}

TEST_F(BsaveChange, DeleteRefusedOnAClosedStatement) {
  DocumentInput in = newDocument("-AT ", 100, kEurAccount);
  put(in, 2, Value(2));
  DocumentInput m = stored(in, 3);
  m.askDelete = false;
  messages_.clear();
  EXPECT_FALSE(deleteDocument(m));
  EXPECT_FALSE(docs()[0].deleted);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("törölhető"), std::string::npos) << messages_.back();
}

TEST_F(BsaveChange, StatementRemarkAndPartialPayment) {
  DocumentInput m = stored(linked(), 5);
  m.statement = 1;
  m.values.asArray()->items[1] = Value(0);
  prepareForStatement(m);
  EXPECT_EQ(rt::rtrim(m.values.asArray()->at(14).stringOr("")), "1021;1022 KJ telj. Átutalás");
  const std::string remark = m.values.asArray()->at(14).stringOr("");
  EXPECT_EQ(std::count_if(remark.begin(), remark.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }), 40);
  EXPECT_EQ(m.side, "K");
  // Left with Enter, the partial-payment list first left with Esc: nothing taken in.
  std::vector<Value> answers = {Value(), Value::number(75, 2)};
  size_t asked = 0;
  replace("RESZFIZF", [&](rt::Args) { return asked < answers.size() ? answers[asked++] : Value(); });
  m.formResult = 13;
  EXPECT_FALSE(takeIntoStatement(m));
  EXPECT_DOUBLE_EQ(field(1, "BBKIVONAT").numberOr(-1), 0);
  EXPECT_DOUBLE_EQ(field(1, "BBOSSZEG").numberOr(0), 150);
  table::workAreas().closeAll();
  // Then 100 → 75: taken in with the statement's date.
  put(m, 15, Value::number(150, 2));
  EXPECT_TRUE(takeIntoStatement(m));
  EXPECT_DOUBLE_EQ(field(1, "BBKIVONAT").numberOr(0), 1);
  EXPECT_DOUBLE_EQ(field(1, "BBOSSZEG").numberOr(0), 75);
  EXPECT_EQ(field(1, "BBDATUM").asDate(), rt::Date::fromYmd(2024, 5, 6));
  EXPECT_EQ(rt::rtrim(field(1, "BBKOZLEM").stringOr("")), "1021;1022 KJ telj. Átutalás");
}

// Taken in by PgDn whatever the form showed; any code but 3 and 13 stores nothing.
TEST_F(BsaveChange, StatementTakenOnPgDnOnly) {
  struct Case {
    int code;
    bool taken;
  };
  for (const Case c : {Case{27, false}, Case{0, false}, Case{5, false}, Case{3, true}}) {
    SCOPED_TRACE(c.code);
    makeBank(fullBankFields());
    DocumentInput m = stored(newDocument("-AT ", 100), 5);
    m.statement = 1;
    prepareForStatement(m);
    m.formResult = c.code;
    EXPECT_EQ(takeIntoStatement(m), c.taken);
    EXPECT_DOUBLE_EQ(field(1, "BBKIVONAT").numberOr(-1), c.taken ? 1 : 0);
    EXPECT_EQ(rt::rtrim(field(1, "BBKOZLEM").stringOr("")), "Átutalás");  // no invoices: the remark stays
    table::workAreas().closeAll();
  }
}

// The installation routine after a document's links to sales invoices change: only in the KIGI
// installation, only on the sales side, with true when the links go with a deletion.
TEST_F(BsaveChange, InstallationRoutineAfterSalesLinks) {
  std::vector<std::string> calls;
  standIn("ITKeszSet", [&](rt::Args a) {
    calls.push_back(std::to_string(a[1].asArray()->size()) + (a.count() >= 3 && a[3].logicalOr(false) ? " deleted" : ""));
    return Value();
  });
  struct Case {
    const char* firm;
    const char* kind;
    std::vector<std::string> want;
  };
  const Case cases[] = {{"KIGI BT.", "+AT ", {"2", "2 deleted"}}, {"KIGI BT.", "-AT ", {}}, {"DEMO KFT.", "+AT ", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + c.kind);
    sales::variants_detail::reset();
    rt::publics::set("FelhNev", Value(c.firm));
    calls.clear();
    DocumentInput m = stored(linked(c.kind), 3);
    m.askDelete = false;
    ASSERT_TRUE(deleteDocument(m));
    EXPECT_EQ(calls, c.want);
  }
  sales::variants_detail::reset();
  rt::publics::release("FelhNev");
}

// A station stopped before each write of a modification, a deletion or the taking into a
// statement: after the next start the document stands as it was or as changed, whole, its
// links whole.
TEST_F(BsaveChange, StationStoppedBeforeEachWriteOfAChange) {
  for (const int mode : {2, 3, 5}) {
    int stop = 1;
    for (; stop < 40; ++stop) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(stop));
      makeBank(fullBankFields());
      ASSERT_TRUE(DBSELECT(rt::publics::get("bszamban"), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
      DocumentInput m = stored(linked("-AT "), mode);
      const pid_t pid = ::fork();
      if (pid == 0) {
        int n = 0;
        table::DbfFile::setWriteHook([&] {
          if (++n == stop) ::_exit(7);
        });
        m.askDelete = false;
        if (mode == 5) {
          m.statement = 1;
          prepareForStatement(m);
          ::_exit(takeIntoStatement(m) ? 0 : 1);
        }
        put(m, 14, Value(rt::padr("Javítva", 40)));
        put(m, 4, Value("B-2"));
        ::_exit((mode == 2 ? saveChangedDocument(m) : deleteDocument(m)) ? 0 : 1);
      }
      const int code = testing::reap(pid);
      ASSERT_TRUE(code == 0 || code == 7) << code;
      docstore::changeUnitsFinish(kBankChangeKind);
      EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
      const auto d = docs();
      ASSERT_EQ(d.size(), 1u);
      const std::string remark = d[0].remark, number(rt::rtrim(field(1, "BBSZAM").stringOr("")));
      const auto l = links("bszamban");
      if (mode == 2) {
        EXPECT_TRUE((remark == "Átutalás" && number == "A-1") || (remark == "Javítva" && number == "B-2")) << remark << number;
        EXPECT_EQ(l.size(), 2u);
      } else if (mode == 5) {
        const double statement = field(1, "BBKIVONAT").numberOr(-1);
        const bool dated = field(1, "BBDATUM").asDate() == rt::Date::fromYmd(2024, 5, 6);
        EXPECT_TRUE((statement == 0 && remark == "Átutalás") || (statement == 1 && dated && remark == "1021;1022 BS telj. Átutalás"))
            << statement << " " << remark;
        EXPECT_EQ(l.size(), 2u);
      } else if (d[0].deleted) {
        EXPECT_TRUE(l.empty());
      } else {
        EXPECT_EQ(l.size(), 2u);
      }
      if (code == 0) break;
    }
    // Stopped at least before the record's write and its journal's going.
    EXPECT_GE(stop, 3);
    EXPECT_LT(stop, 40);
  }
}

}  // namespace

}  // namespace vab::finance::bank::bsave_test
