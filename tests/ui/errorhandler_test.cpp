// The error handler and its log: the silent routine answers, the box's buttons by what the
// failing operation allows, retry and ignore, closing down with a log; the log's content and
// its names in the work directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "ui/errorhandler.h"
#include "ui/errorlog.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class ErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    gui::test::resetLastKey();  // the log shows LASTKEY: no key an earlier test took
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("vab-eh-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "data");
    ::setenv("VAB_WORK_DIR", (dir_ / "work").c_str(), 1);
    rt::setDefaultDataDir((dir_ / "data").string());
    setProgramExitCode(0);
    // ERRORSYS installs the handler for this task and for every task started later, and the
    // hook for unreadable numbers: all put back at the end.
    savedErrorBlock_ = rt::setErrorBlock(Value());
    rt::setErrorBlock(savedErrorBlock_);
    savedStartErrorBlock_ = rt::startErrorBlock();
  }
  void TearDown() override {
    rt::setErrorBlock(savedErrorBlock_);
    rt::setStartErrorBlock(savedStartErrorBlock_);
    table::DbfFile::setBadNumberHook(nullptr);
    rt::clock::setFixed(std::nullopt);
    rt::setDefaultDataDir("");
    ::unsetenv("VAB_WORK_DIR");
    setProgramEndHook(nullptr);
    fs::remove_all(dir_);
  }
  std::vector<fs::path> logs() const {
    std::vector<fs::path> out;
    for (auto& f : fs::directory_iterator(dir_ / "work")) out.push_back(f.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string readLog(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return rt::cp852ToUtf8(ss.str());
  }
  fs::path dir_;
  Value savedErrorBlock_, savedStartErrorBlock_;
};

rt::ErrorInfo record(int gen, bool retry, bool def, int os = 0) {
  rt::ErrorInfo e = rt::makeError(gen, "DBUSEAREA", "Open error", {Value("SZLAFEJ")}, "DBFNTX", 1001);
  e.canRetry = retry;
  e.canDefault = def;
  e.osCode = os;
  e.fileName = "SZLAFEJ.DBF";
  e.callStack = {"SZAMLAKARB(120)", "MDOPROC(40)"};
  return e;
}

// ---- texts

TEST(ErrorTexts, LineSplitWrapsAndJoinsWithSemicolons) {
  struct Case {
    std::string text;
    int width;
    std::string want;
  };
  const Case cases[] = {
      {"", 50, ""},
      {"rövid szöveg", 50, "rövid szöveg"},
      {"egy ketto harom negy", 9, "egy ketto;harom;negy"},
      {"első sor\r\nmásodik", 50, "első sor;második"},
      {"szo   ", 50, "szo"},
  };
  for (const auto& c : cases) EXPECT_EQ(LINESPLIT(c.text, c.width), c.want) << c.text;
}

TEST(ErrorTexts, MessageHasItsLinesInOrder) {
  rt::ErrorInfo e = record(rt::EG_OPEN, false, false);
  e.operation = "DBUSEAREA";
  EXPECT_EQ(ERRORMESSAGE(e),
            "Error DBFNTX/1001;Leírás : Open error  Feljegyzendő !!!;File : SZLAFEJ.DBF;"
            "Művelet : DBUSEAREA  Feljegyzendő !!!;Thread ID : 1");
  e.severity = rt::Severity::Warning;
  e.fileName.clear();
  e.operation.clear();
  e.cargo = Value::array({"régi cargo", 7001, std::string(60, 'x') + " vége"});
  EXPECT_EQ(ERRORMESSAGE(e), "Warning DBFNTX/1001;Leírás : Open error  Feljegyzendő !!!;Thread ID : 1;régi cargo;" +
                                 std::string(50, 'x') + ";" + std::string(10, 'x') + " vége");
  e.cargo = Value::array({1, 2, "csak a harmadik"});  // a first item that is no text is left out
  EXPECT_EQ(ERRORMESSAGE(e), "Warning DBFNTX/1001;Leírás : Open error  Feljegyzendő !!!;Thread ID : 1;csak a harmadik");
}

// ---- the routine answers: nothing shown, nothing logged

TEST_F(ErrorHandlerTest, RoutineCasesAnswerSilently) {
  struct Case {
    const char* what;
    rt::ErrorInfo e;
    Value want;
  };
  std::vector<Case> cases = {
      {"division by zero", record(rt::EG_ZERODIV, false, false), Value(0)},
      {"open, file in use, default allowed", record(rt::EG_OPEN, true, true, 32), Value(false)},
      {"append lock refused, default allowed", record(rt::EG_APPENDLOCK, true, true), Value(false)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Value got = STANDARDEH(c.e);
    EXPECT_EQ(got.type(), c.want.type());
    EXPECT_TRUE(rt::valuesEqual(got, c.want, true));
  }
  EXPECT_TRUE(logs().empty());
}

// Runs an error through the installed handler in a function thread.
struct Fault {
  std::shared_ptr<gui::FunctionThread> thread;
  std::shared_ptr<gui::Window> box;
  std::string outcome = "none";
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (auto& c : gui::test::controls(*box, gui::ControlKind::PushButton)) out.push_back(gui::test::textOf(*c));
    return out;
  }
};

std::shared_ptr<Fault> raise(rt::ErrorInfo e, bool expectBox = true) {
  auto f = std::make_shared<Fault>();
  f->thread = gui::test::startThread([f, e]() mutable {
    ERRORSYS();
    VAB_PROC("SZAMLAKARB");
    rt::ErrorAnswer a = rt::signalError(e);
    f->outcome = a == rt::ErrorAnswer::Retry ? "retry" : a == rt::ErrorAnswer::Default ? "default" : "substitute";
  });
  if (expectBox) f->box = gui::test::waitWindow(*f->thread, "vab Error Message");
  return f;
}

TEST_F(ErrorHandlerTest, ButtonsFollowWhatTheOperationAllows) {
  struct Case {
    bool retry, def;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {true, true, {"Abort", "Retry", "Ignore"}},
      {true, false, {"Retry", "Cancel"}},
      {false, true, {"OK", "Cancel"}},
      {false, false, {"OK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.retry) + std::to_string(c.def));
    auto f = raise(record(rt::EG_CORRUPTION, c.retry, c.def));
    ASSERT_TRUE(f->box);
    EXPECT_EQ(f->buttons(), c.buttons);
    gui::test::sendKey(*f->thread, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
  }
}

TEST_F(ErrorHandlerTest, OpenErrorWithAnotherOsCodeShowsTheBox) {
  auto f = raise(record(rt::EG_OPEN, false, true, 5));
  ASSERT_TRUE(f->box);
  auto texts = gui::test::texts(*f->box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Operating system error : 5"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hívó rutin :  SZAMLAKARB(120)  Feljegyzendő !!!"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hívó rutin :  MDOPROC(40)"), texts.end());
  if (!gui::test::pngDir().empty()) gui::test::savePng(*f->box, gui::test::pngDir() + "/error_box.png");
  gui::test::answer(*f->thread, "C");
  ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
}

TEST_F(ErrorHandlerTest, RetryAndIgnoreGoBackToTheOperation) {
  struct Case {
    const char* letter;
    const char* outcome;
  };
  const Case cases[] = {{"R", "retry"}, {"I", "default"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    auto f = raise(record(rt::EG_LOCK, true, true));
    ASSERT_TRUE(f->box);
    gui::test::answer(*f->thread, c.letter);
    ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
    EXPECT_EQ(f->outcome, c.outcome);
    EXPECT_EQ(f->thread->lastError(), "");
  }
  EXPECT_TRUE(logs().empty());
  EXPECT_EQ(programExitCode(), 0);
}

TEST_F(ErrorHandlerTest, OtherAnswersWriteTheLogAndEndTheThread) {
  struct Case {
    bool retry, def;
    const char* letter;
  };
  const Case cases[] = {{true, true, "A"}, {true, false, "C"}, {false, true, "O"}, {false, true, "C"}, {false, false, "O"}};
  size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    auto f = raise(record(rt::EG_CORRUPTION, c.retry, c.def));
    ASSERT_TRUE(f->box);
    gui::test::answer(*f->thread, c.letter);
    ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
    EXPECT_EQ(f->outcome, "none");  // the operation never got an answer
    EXPECT_EQ(f->thread->lastError(), "quit");
    EXPECT_EQ(logs().size(), ++n);
    EXPECT_EQ(programExitCode(), 1);
  }
}

TEST_F(ErrorHandlerTest, AnErrorInsideTheHandlerClosesDownWithoutBoxOrLog) {
  rt::ErrorInfo e = record(rt::EG_CORRUPTION, true, true);
  e.callStack = {"ERRORLOG(3)", "STANDARDEH(10)", "SZAMLAKARB(120)"};
  auto f = raise(e, false);
  ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
  EXPECT_EQ(f->thread->lastError(), "quit");
  EXPECT_TRUE(logs().empty());
}

TEST_F(ErrorHandlerTest, SpinButtonErrorWritesTheMarkerFile) {
  rt::ErrorInfo e = record(rt::EG_CORRUPTION, false, false);
  e.callStack = {"XbpSpinButton:handleEvent(5)", "SZAMLAKARB(120)"};
  auto f = raise(e);
  ASSERT_TRUE(f->box);
  gui::test::answer(*f->thread, "O");
  ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
  std::ifstream in(dir_ / "data" / "HOTFIXN.TXT");
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "Nincs spinbutton");
}

TEST_F(ErrorHandlerTest, QuitInTheMainThreadEndsTheProgramWithItsExitCode) {
  int ended = -1;
  setProgramEndHook([&ended](int code) { ended = code; });
  setProgramExitCode(1);
  EXPECT_THROW(RQUIT(), ThreadQuit);
  EXPECT_EQ(ended, 1);
}

// ---- the log file

TEST_F(ErrorHandlerTest, LogHoldsTheRecordAndTheCallStack) {
  rt::ErrorInfo e = record(rt::EG_OPEN, true, false, 5);
  auto dialog = gui::Window::createDialog("x", {0, 0}, {10, 10});
  struct Closed {
    std::shared_ptr<gui::Window> w;
    ~Closed() { w->destroy(); }  // no window of this test stays open for the next
  } closed{dialog};
  e.args = {Value(12), Value("SZLAFEJ"), Value(true), Value(rt::ObjectPtr(dialog))};
  e.tries = 2;
  std::string path = ERRORLOG(e, 2);
  EXPECT_EQ(fs::path(path).parent_path(), dir_ / "work");
  std::string log = readLog(path);
  EXPECT_EQ(log.rfind("\r\n", 0), 0u);  // every line starts with its line break
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  // Who and where: the user and station identity, the program file.
  std::string who;
  if (rt::functionExists("NNETWHOAMI"))
    who = rt::callFunction("NNETWHOAMI").stringOr("") + "   " + rt::callFunction("NNETSTAID").stringOr("");
  else
    who = "   ";
  const std::vector<std::string> want = {
      "\r\n" + who + "\r\n" + std::string(78, '-') + "\r\nERROR LOG of \"" + fs::read_symlink("/proc/self/exe").string() + "\" (",
      "\r\nDate: ",
      "\r\nOperating system    : ",
      "\r\noError:args         :\r\n"
      "          -> VALTYPE: N VALUE:         12\r\n"
      "          -> VALTYPE: C VALUE: SZLAFEJ\r\n"
      "          -> VALTYPE: L VALUE: .T.\r\n"
      "          -> VALTYPE: O CLASS: XbpDialog\r\n"
      "oError:canDefault   : .F.\r\n"
      "oError:canRetry     : .T.\r\n"
      "oError:canSubstitute: .F.\r\n"
      "oError:cargo        : NIL\r\n"
      "oError:description  : Open error\r\n"
      "oError:filename     : SZLAFEJ.DBF\r\n"
      "oError:genCode      :         21\r\n"
      "oError:operation    : DBUSEAREA\r\n"
      "oError:osCode       :          5\r\n"
      "oError:severity     :          2\r\n"
      "oError:subCode      :       1001\r\n"
      "oError:subSystem    : DBFNTX\r\n"
      "oError:thread       :          1\r\n"
      "oError:tries        :          2\r\n" +
          std::string(78, '-') + "\r\nCALLSTACK:\r\n" + std::string(78, '-') +
          "\r\nHívó rutin : SZAMLAKARB(120)\r\nHívó rutin : MDOPROC(40)\r\n\r\n\r\nLastKey=         0\r\n"
          "              Összes file=  0\r\n",
  };
  size_t at = 0;
  for (const std::string& w : want) {
    size_t p = log.find(w, at);
    ASSERT_NE(p, std::string::npos) << w << "\n--- in ---\n" << log;
    at = p + w.size();
  }
}

TEST_F(ErrorHandlerTest, ArgumentsThatAreNoneAndTheListEnvironment) {
  rt::ErrorInfo e = record(rt::EG_OPEN, false, false);
  e.args.clear();
  rt::PrivateScope scope;
  scope.declare("aFelt", Value::array({Value::array({"ABC", 5}), Value::array({Value("Q")}), Value(3)}));
  scope.declare("aSor", Value::array({"PARTNEV", "", "KOD"}));
  std::string log = readLog(ERRORLOG(e, 2));
  EXPECT_NE(log.find("\r\noError:args         :\r\noError:canDefault"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nFeltételek:\r\n  1. ABC -          5\r\n  2. Q - NIL\r\n  3. NIL - NIL\r\n\r\nRendezettség:\r\nPARTNEV - KOD\r\n"),
            std::string::npos)
      << log;
}

// A further error while the log is gathered (here a list entry that is no text) cuts it short:
// what was gathered is in the file, with a line saying so, and the file is closed.
TEST_F(ErrorHandlerTest, NestedErrorWhileLoggingKeepsWhatWasGathered) {
  auto openFiles = [] {
    size_t n = 0;
    for ([[maybe_unused]] auto& f : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  rt::ErrorInfo e = record(rt::EG_OPEN, false, false);
  rt::PrivateScope scope;
  scope.declare("aSor", Value::array({"PARTNEV", 5}));
  size_t before = openFiles();
  EXPECT_THROW(ERRORLOG(e, 2), rt::RuntimeError);
  EXPECT_EQ(openFiles(), before);
  ASSERT_EQ(logs().size(), 1u);
  std::string log = readLog(logs()[0]);
  EXPECT_NE(log.find("oError:description  : Open error"), std::string::npos) << log;
  EXPECT_NE(log.find("Hívó rutin : SZAMLAKARB(120)"), std::string::npos) << log;
  EXPECT_NE(log.find("A further error occurred while this log was written"), std::string::npos) << log;
}

TEST_F(ErrorHandlerTest, TwoErrorsInTheSameSecondKeepBothLogs) {
  rt::clock::setFixedLocal(2026, 12, 17, 9, 5, 7);
  rt::ErrorInfo first = record(rt::EG_OPEN, false, false);
  rt::ErrorInfo second = record(rt::EG_CORRUPTION, false, false);
  second.description = "Második hiba";
  std::string p1 = ERRORLOG(first, 2);
  std::string p2 = ERRORLOG(second, 2);
  std::string p3 = ERRORLOG(second, 2);
  EXPECT_EQ(fs::path(p1).filename(), "XP090507.LOG");
  EXPECT_EQ(fs::path(p2).filename(), "XP090507.001");
  EXPECT_EQ(fs::path(p3).filename(), "XP090507.002");
  EXPECT_NE(readLog(p1).find("Open error"), std::string::npos);
  EXPECT_NE(readLog(p2).find("Második hiba"), std::string::npos);
  EXPECT_EQ(logs().size(), 3u);
}

TEST_F(ErrorHandlerTest, LogIsWrittenToTheWorkDirectoryNotTheCurrentOne) {
  fs::path cwd = fs::current_path();
  fs::create_directories(dir_ / "elsewhere");
  fs::current_path(dir_ / "elsewhere");
  std::string p = ERRORLOG(record(rt::EG_OPEN, false, false), 2);
  fs::current_path(cwd);
  EXPECT_EQ(fs::path(p).parent_path(), dir_ / "work");
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

table::OpenSpec openSpec(const std::string& file) {
  table::OpenSpec o;
  o.file = file;
  return o;
}
table::WorkArea::IndexCreate indexSpec(const std::string& bag, const std::string& key) {
  table::WorkArea::IndexCreate c;
  c.bagPath = bag;
  c.keyText = key;
  return c;
}

TEST_F(ErrorHandlerTest, EnvironmentDumpListsTheOpenTablesAndClosesThem) {
  using table::FieldDef;
  auto& areas = table::workAreas();
  std::string data = (dir_ / "data").string();
  table::createTable(data + "/PARTNER.DBF", {FieldDef{"KOD", 'N', 5, 0}, FieldDef{"NEV", 'C', 20, 0}});
  table::createTable(data + "/MASIK.DBF", {FieldDef{"KOD", 'N', 5, 0}, FieldDef{"NEV", 'C', 20, 0}});
  ASSERT_EQ(areas.use(openSpec(data + "/PARTNER.DBF"), 1), 1);
  table::WorkArea* p = areas.area(1);
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(p->append());
    p->fieldPut("KOD", Value(i));
  }
  p->commit();
  p->createIndex(indexSpec(data + "/PARTK1", "KOD"));
  p->createIndex(indexSpec(data + "/PARTK2", "NEV"));
  ASSERT_TRUE(p->setOrder(1));
  p->unlockAll();
  p->goTo(1);
  ASSERT_TRUE(p->rlock());
  p->goTo(2);
  ASSERT_EQ(areas.use(openSpec(data + "/MASIK.DBF"), 2), 2);
  ASSERT_TRUE(areas.area(2)->append());
  areas.area(2)->commit();
  areas.area(2)->unlockAll();

  // Inside an entry form: the form's values, with the type mismatch against the current table.
  VAB_PROC("AGETKARB");
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array({5, 7, Value(), 0, "  "}));  // empty values are left out
  // The last key the task read from its queue.
  gui::postEvent(rt::currentTask(), gui::Event{gui::ev::Keyboard, Value(gui::key::PgDn), {}, nullptr});
  ASSERT_EQ(gui::nextEvent(0).code, gui::ev::Keyboard);
  std::string dump = DBFENV();
  EXPECT_EQ(dump,
            "\r\n"
            "  1   N:         5\r\n"
            "  2 C!N:         7\r\n"
            "\r\nLastKey=     65570\r\n"
            "   1: PARTNER          2.R  3 Ind.:KOD           2  Lock:1\r\n"
            "-> 2: MASIK            1.R  1                    2\r\n"
            "              Összes file=  4\r\n");
  EXPECT_TRUE(areas.usedAreas().empty());
}

// Characters a table's code page could not hold (stored as "?") are counted on its line.
TEST_F(ErrorHandlerTest, EnvironmentDumpCountsCharactersStoredAsQuestionMarks) {
  auto& areas = table::workAreas();
  std::string data = (dir_ / "data").string();
  table::createTable(data + "/ARU.DBF", {table::FieldDef{"NEV", 'C', 20, 0}});
  ASSERT_EQ(areas.use(openSpec(data + "/ARU.DBF"), 1), 1);
  table::WorkArea* a = areas.area(1);
  ASSERT_TRUE(a->append());
  a->fieldPut("NEV", Value("5€ és 7€"));
  a->commit();
  a->unlockAll();
  const std::string dump = DBFENV();
  EXPECT_NE(dump.find("\r\n-> 1: ARU              1.R  1                    1  ?:2\r\n"), std::string::npos) << dump;
}

TEST_F(ErrorHandlerTest, SessionErrorIsShownAfterTheThreadLine) {
  struct Session : rt::Object {
    std::string className() const override { return "DacSession"; }
    Value callMethod(std::string_view name, rt::Args) override {
      if (rt::upperName(name) == "GETLASTERROR") return Value(7008);
      return Value("The table is locked by another user of the database server, try again later");
    }
  };
  auto session = std::make_shared<Session>();
  rt::registerFunction("ADSSESSION", [session](rt::Args) { return Value(rt::ObjectPtr(session)); }, 0, 0);
  auto f = raise(record(rt::EG_LOCK, false, false));
  ASSERT_TRUE(f->box);
  auto texts = gui::test::texts(*f->box);
  auto thread = std::find(texts.begin(), texts.end(), "Thread ID : " + std::to_string(f->thread->number()));
  ASSERT_NE(thread, texts.end());
  ASSERT_GE(texts.end() - thread, 3);
  EXPECT_EQ(thread[1], "The table is locked by another user of the");
  EXPECT_EQ(thread[2], "database server, try again later");
  gui::test::answer(*f->thread, "O");
  ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
  rt::unregisterFunction("ADSSESSION");
  ASSERT_EQ(logs().size(), 1u);
  EXPECT_NE(readLog(logs()[0]).find("oError:cargo        : {NIL, 7008, \"The table"), std::string::npos) << readLog(logs()[0]);
}

// A number field whose bytes are no number: the read goes on with the empty value, and the error
// log names the table, the field and the bytes, once for the table.
TEST_F(ErrorHandlerTest, NumberFieldWithBadBytesIsLoggedOnceAndReadsEmpty) {
  Value prev = rt::setErrorBlock({});
  ERRORSYS();
  rt::setErrorBlock(prev);
  auto& areas = table::workAreas();
  table::createTable((dir_ / "data" / "TET").string(), {{"OSSZ", 'N', 8, 2}});
  table::OpenSpec spec;
  spec.file = (dir_ / "data" / "TET").string();
  int n = areas.use(spec);
  ASSERT_GT(n, 0);
  std::string file;
  {
    table::WorkArea& a = *areas.area(n);
    file = a.file().path();
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(a.append());
      a.fieldPut(1, Value(1.5, 2));
    }
    a.unlockAll();
  }
  areas.close(n);
  {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    unsigned char h[12];
    io.read(reinterpret_cast<char*>(h), sizeof h);
    const unsigned header = h[8] | h[9] << 8, record = h[10] | h[11] << 8;
    io.seekp(header + 1);
    io.write("     nan", 8);
    io.seekp(header + record + 1);
    io.write("********", 8);
  }
  n = areas.use(spec);
  ASSERT_GT(n, 0);
  double sum = 0;
  for (uint32_t r = 1; r <= 2; ++r) {
    areas.area(n)->goTo(r);
    sum += areas.area(n)->fieldGet(1).asNumber();
  }
  areas.close(n);
  table::DbfFile::setBadNumberHook({});
  EXPECT_EQ(sum, 0);
  ASSERT_EQ(logs().size(), 1u);
  const std::string log = readLog(logs()[0]);
  EXPECT_NE(log.find("Not a number: \"     nan\""), std::string::npos) << log;
  EXPECT_NE(log.find("OSSZ"), std::string::npos) << log;
  EXPECT_NE(log.find(fs::path(file).filename().string()), std::string::npos) << log;
}

TEST_F(ErrorHandlerTest, DivisionByZeroThroughTheRuntimeGivesZero) {
  Value prev = rt::setErrorBlock({});
  ERRORSYS();
  Value r = rt::callFunction("MOD", {Value(7), Value(0)});
  rt::setErrorBlock(prev);
  EXPECT_TRUE(r.isNumeric());
  EXPECT_EQ(r.numberOr(-1), 0);
  EXPECT_TRUE(logs().empty());
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

TEST_F(ErrorHandlerTest, NoNameForTheLogTellsTheUserAndClosesDown) {
  std::ofstream(dir_ / "blocker") << "x";
  ::setenv("VAB_WORK_DIR", (dir_ / "blocker" / "work").c_str(), 1);  // cannot be made
  auto f = std::make_shared<Fault>();
  f->thread = gui::test::startThread([f] {
    ERRORSYS();
    ERRORLOG(record(rt::EG_CORRUPTION, false, false), 2);
    f->outcome = "returned";
  });
  f->box = gui::test::waitWindow(*f->thread);
  ASSERT_TRUE(f->box);
  auto texts = gui::test::texts(*f->box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Unable to open error log file"), texts.end());
  gui::test::answer(*f->thread, "O");
  ASSERT_TRUE(gui::test::waitThreadEnd(*f->thread));
  EXPECT_EQ(f->outcome, "none");
  EXPECT_EQ(f->thread->lastError(), "quit");
  EXPECT_EQ(programExitCode(), 1);
}

// A background OS thread has nobody to ask: the error is logged and that thread ends; the
// program goes on (the thread answers as itself, never as the main thread).
TEST_F(ErrorHandlerTest, WithoutAGuiThreadTheErrorIsLoggedAndOnlyThatThreadEnds) {
  int ended = -1;
  setProgramEndHook([&ended](int code) { ended = code; });
  std::string outcome;
  int number = 0;
  bool fiber = true;
  std::thread worker([&] {
    number = gui::threadNumber();
    fiber = gui::inFiber() || gui::currentThread() != nullptr;
    rt::ErrorInfo e = record(rt::EG_CORRUPTION, true, true);
    try {
      STANDARDEH(e);
      outcome = "returned";
    } catch (const ThreadQuit&) {
      outcome = "quit";
    }
  });
  worker.join();
  EXPECT_EQ(outcome, "quit");
  EXPECT_EQ(ended, -1);
  EXPECT_GT(number, 1);
  EXPECT_FALSE(fiber);
  EXPECT_EQ(logs().size(), 1u);
}

}  // namespace
}  // namespace vab
