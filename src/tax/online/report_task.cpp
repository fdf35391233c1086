#include "tax/online/report_task.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "app/start/end_of_run.h"
#include "db/access/access.h"
#include "docstore/numbers.h"
#include "platform/gui/fiber.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_tables.h"
#include "tax/online/notices.h"
#include "tax/online/station_key.h"
#include "ui/entry/yesno.h"
#include "util/byname.h"
#include "util/holidays.h"
#include "util/value_text.h"

namespace vab::tax {

using rt::Value;
namespace fs = std::filesystem;
namespace pub = rt::publics;

namespace {

constexpr const char* kTestKey = "6PEOLFSEMK";  // the connection test's rows
constexpr const char* kCrLf = "\r\n";

std::atomic<int> gState{0};
std::atomic<bool> gPassRunning{false};
std::atomic<bool> gTaskRunning{false};
std::atomic<bool> gNoSendSaid{false};
std::mutex gHookMutex;
std::function<bool(int)> gWait;

void publish() { pub::set("nKommStat", Value(gState.load())); }

void setState(int s) {
  gState.store(s);
  publish();
}
bool changeState(int from, int to) {
  int expected = from;
  const bool changed = gState.compare_exchange_strong(expected, to);
  if (changed) publish();
  return changed;
}

// A pause of `hundredths`; false when the task is to end (the program ends, or a test says so).
bool pause(int hundredths) {
  std::function<bool(int)> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gWait;
  }
  if (hook) return hook(hundredths);
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(hundredths * 10);
  while (!programEnding()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    // In slices, so that the end of the program is seen soon.
    gui::waitUntil([] { return programEnding(); }, static_cast<int>(std::min<long long>(left, 1000)));
  }
  return !programEnding();
}

// Waits until the running background pass has ended (at most 12 hours, as long as a pass may
// take with its waits). Not cut short by the end of the program: that is what it waits for.
void waitForPassEnd() {
  std::function<bool(int)> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gWait;
  }
  if (hook) {
    while (gPassRunning.load())
      if (!hook(20)) return;
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::hours(12);
  while (gPassRunning.load() && std::chrono::steady_clock::now() < until)
    gui::waitUntil([] { return !gPassRunning.load(); }, 200);
}

bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
std::string trimmed(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

void setTaskFlag(bool on) {
  if (rt::varExists("lOSTaskFut")) rt::assignVar("lOSTaskFut", Value(on));
}

Value logDesc() { return pub::get("OSSZAMLA"); }

// The log selected in this task, in record order; null when it cannot be opened.
table::WorkArea* selectLog() {
  if (!DBSELECT(logDesc(), Value(false), Value(1))) return nullptr;
  table::WorkArea* w = table::workAreas().currentArea();
  if (w) w->setOrder(0);
  return w;
}

bool isTestRow(const Value& number) {
  if (number.isString()) return trimmed(number) == kTestKey;
  return number.isNumeric() && number.asNumber() == 1;
}

// The number as text without leading blanks (a text keeps its width: the dates after it line up).
std::string numberText(const Value& number) { return std::string(rt::ltrim(DATATOSTR(number))); }

// The number as the list tells invoices apart: a text trimmed, a number by its value (a text
// and a number are never the same invoice).
std::string numberKey(const Value& number) {
  if (number.isNumeric()) return "N" + rt::fixedText(number.asNumber(), 6);
  return "T" + trimmed(number);
}

// The single-invoice send; a send this edition lacks is said once per run, a failing invoice
// never stops the pass.
void send(const PendingReport& e, std::vector<Value> more = {}) {
  if (!rt::functionExists("ONLSZLAKULD")) {
    if (!gNoSendSaid.exchange(true)) {
      if (unattendedReport()) notice("", "Az online számla beküldés nem érhető el ebben a változatban.");
      else util::callOrSay("ONLSZLAKULD", {}, "Az online számla beküldés");
    }
    return;
  }
  std::vector<Value> args{e.number.isString() ? Value(trimmed(e.number)) : e.number};
  for (Value& v : more) args.push_back(std::move(v));
  try {
    rt::callFunction("ONLSZLAKULD", rt::Args(std::span<Value>(args)));
  } catch (const rt::RuntimeError&) {
    // Its trace is in the log (or is missing): the next pass sees the invoice again.
  } catch (const std::exception&) {
  }
}

// What the exit check collects for its summary.
struct ExitLists {
  std::string sent, late;
  int width = 0;
  struct Faulty {
    Value number;
    rt::Date date;
    std::string answer;
  };
  std::vector<Faulty> faulty;
  bool progress = false;
  uint32_t step = 0;
};

std::vector<PendingReport> scan(table::WorkArea& w, ExitLists* lists) {
  std::vector<PendingReport> list;
  std::unordered_map<std::string, size_t> listed;  // an invoice's entry in the list, by its number
  const rt::Date limit = rt::clock::today() + (-static_cast<int64_t>(OSVISSZANAP()));
  const bool keyed = w.fieldCount() > 8;
  const std::string key = keyed ? std::string(rt::rtrim(OSUSERAZON(w.fieldDef(9).len))) : std::string();
  const uint32_t count = lists && lists->progress ? w.lastRec() : 0;
  w.goBottom();
  while (!w.eof() && !w.bof()) {
    const Value number = w.fieldGet(1);
    if (w.deleted() || rt::isEmpty(number) || isTestRow(number)) {
      w.skip(-1);
      continue;
    }
    const Value sub = w.fieldGet(2);
    const bool counts = !rt::isEmpty(sub) && (!keyed || trimmed(w.fieldGet(9)) == key);
    if (counts) {
      const std::string result = trimmed(w.fieldGet(5));
      const auto [at, first] = listed.try_emplace(numberKey(number), list.size());
      if (first) {
        const Value date = w.fieldGet(3);
        list.push_back(PendingReport{number, date.isDate() ? date.asDate() : rt::Date(), result, w.recNo(),
                                     sub.numberOr(0), trimmed(w.fieldGet(7)), w.fieldGet(6).numberOr(0)});
      } else if (beginsWith(result, "DONE")) {
        list[at->second].result = "DONE";
      }
    }
    w.skip(-1);
    if (w.bof() || w.eof()) break;
    const Value date = w.fieldGet(3);
    if ((date.isDate() ? date.asDate() : rt::Date()).julian() < limit.julian()) break;
    if (count > 0 && lists->step < count) util::callIfExists("MOZIZ", {Value::number(static_cast<double>(++lists->step))});
  }
  return list;
}

// Takes the finished invoices out; at exit the ones of sub-number 1 are listed as sent once
// (their row gets sub-number 9).
void takeOutFinished(std::vector<PendingReport>& list, ExitLists* lists) {
  for (size_t i = list.size(); i-- > 0;) {
    const PendingReport& e = list[i];
    if (!beginsWith(e.result, "DONE")) continue;
    if (lists && e.subNumber == 1) {
      if (lists->width != 0) lists->sent += ", ";
      lists->sent += DATATOSTR(e.number);
      lists->width += 12;
      if (lists->width > 60) {
        lists->sent += kCrLf;
        lists->width = 0;
      }
      if (table::WorkArea* w = selectLog()) {
        w->goTo(e.record);
        if (!w->eof() && DB_IO(logDesc(), DBIO_RLOCK)) {
          w->fieldPut(2, Value(9));
          DB_IO(logDesc(), DBIO_COMMIT);
          DB_IO(logDesc(), DBIO_UNLOCK);
        }
      }
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The decisions of a pass, from the last entry to the first; true when something was sent.
bool decide(std::vector<PendingReport>& list, ExitLists* lists) {
  bool sent = false;
  for (size_t i = list.size(); i-- > 0;) {
    PendingReport& e = list[i];
    if (OSMUNKANAP(e.date) > 2) {
      if (lists) lists->late += numberText(e.number) + "  " + rt::dtoc(e.date) + kCrLf;
      continue;
    }
    const size_t len = rt::utf8Length(e.result);
    if (e.result.empty() || beginsWith(e.result, "Lezárt")) {
      send(e);
      sent = true;
    } else if (!rowTransaction(e.result, e.kind).empty()) {
      send(e, {Value(e.result)});
      sent = true;
    } else if (beginsWith(e.answer2, "RECEIVED") || beginsWith(e.answer2, "PROCESSING")) {
      if (selectLog() && TRANSIDKERES(e)) {
        send(e, {Value(e.result)});
        sent = true;
      }
    } else if (len == 48) {
      bool valid = false;
      if (table::WorkArea* w = selectLog()) {
        w->goTo(e.record);
        valid = !w->eof() && TOKENERV();
      }
      if (valid) send(e, {Value(e.result)});
      else send(e);
      sent = true;
    } else if (!ONLSZELES() && beginsWith(e.result, "ABORTED")) {
      send(e);
    } else if (lists) {
      if (rt::daysBetween(rt::clock::today(), e.date) <= 5)
        lists->faulty.push_back({e.number, e.date, e.answer2});
    }
  }
  return sent;
}

void closeProgress(ExitLists& lists) {
  if (lists.progress) util::callIfExists("MOZIZ", {Value("U")});
  lists.progress = false;
}

void summary(const ExitLists& lists) {
  std::string m;
  if (!lists.sent.empty()) m += std::string("Elküldött számlák: ") + kCrLf + lists.sent + kCrLf;
  if (!lists.late.empty()) {
    if (!m.empty()) m += kCrLf;
    m += std::string("Bejelentendő lejárt számlák: ") + kCrLf + lists.late + kCrLf;
  }
  if (!lists.faulty.empty()) {
    if (!m.empty()) m += kCrLf;
    m += std::string("Bejelentendő hibás számlák: ") + kCrLf;
    for (const auto& f : lists.faulty) m += numberText(f.number) + " (" + rt::dtoc(f.date) + " ) " + f.answer + kCrLf;
  }
  if (m.empty()) return;
  const Value place = Value::array({Value(4), Value(0), Value(19), Value(79), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("MEDIT", {Value(m), place, Value("Számla bejelentés eredménye"), Value(false), Value(), Value(true)});
}

bool yesAnswer(const std::string& a) {
  if (a == "I") return true;
  const std::string letters = INGEN(2);
  return !a.empty() && !letters.empty() && a[0] == letters[0];
}

// The end of the program asked for by the exit check during a pass: in order, once.
std::function<void()> gQuit;
void quitProgram() {
  std::function<void()> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gQuit;
  }
  if (hook) return hook();
  if (!programEnding()) endProgram(0);
}

void exitCheck() {
  ExitLists lists;
  if (gState.load() == 1) {
    const std::string answer =
        util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                           Value("A online számla jelentés még folyamatban van,|a kilépéskori ellenőrzés "
                                                 "nem futtatható !|Ennek ellenére kilép ?"),
                                           Value(), Value("IN")})
            .stringOr("");
    if (yesAnswer(answer)) {
      // The program ends now; the pass running stops at its end, no later check runs.
      setState(2);
      quitProgram();
      return;
    }
    // The program ends in order once the running pass is over; the check goes on after it.
    changeState(1, 3);
    waitForPassEnd();
  }
  // Without a technical user nothing can be sent: the list shown before named the invoices
  // waiting, so on the way out the clerk is not stopped at a box for each of them.
  std::optional<UnattendedReport> quiet;
  if (!technicalUserSetUp()) {
    noticeNoTechnicalUser();
    quiet.emplace();
  }
  table::WorkArea* w = selectLog();
  if (!w) return;
  if (w->lastRec() > 100) {
    util::callIfExists("MOZIZ", {Value("E"), Value("Online számla jelentés ellenőrzése")});
    lists.progress = true;
  }
  setTaskFlag(false);
  for (;;) {
    w = selectLog();
    if (!w || gState.load() == 2) break;
    std::vector<PendingReport> list = scan(*w, &lists);
    takeOutFinished(list, &lists);
    setTaskFlag(!list.empty());
    setState(2);
    const bool sent = decide(list, &lists);
    setTaskFlag(sent);
    if (sent) {
      if (!pause(100)) break;
      continue;
    }
    closeProgress(lists);
    summary(lists);
    break;
  }
  closeProgress(lists);
}

struct RunningFlag {
  ~RunningFlag() { gTaskRunning = false; }
};

void backgroundTask() {
  // One background task per program: a second start (a call text naming it) ends at once.
  if (gTaskRunning.exchange(true)) return;
  RunningFlag running;
  // Nobody waits at this task's screen: what goes wrong is logged and noticed, never a box.
  UnattendedReport unattended;
  setTaskFlag(false);
  for (;;) {
    if (programEnding()) return;
    if (FILEPATH("OSSZAMLA.DBF").empty()) {
      if (!pause(6000)) return;
      continue;
    }
    gPassRunning = true;
    if (table::WorkArea* w = selectLog()) {
      std::vector<PendingReport> list = scan(*w, nullptr);
      takeOutFinished(list, nullptr);
      setTaskFlag(!list.empty());
      changeState(0, 1);
      setTaskFlag(decide(list, nullptr));
    }
    // The end of a pass.
    DB_IO(logDesc(), DBIO_CLOSE);
    changeState(1, 0);
    table::workAreas().closeAll();
    gPassRunning = false;
    for (int round = 0; round < 2; ++round) {
      const int s = gState.load();
      if (s == 2 || programEnding()) return;
      if (s > 2) {
        quitProgram();
        return;
      }
      if (round == 0 && !pause(6000)) return;
    }
  }
}

}  // namespace

int kommStat() { return gState.load(); }

void ONLSZLATASK(bool atExit) {
  if (!pub::exists("nKommStat")) publish();
  if (!OSSZLADBF()) return;
  DIRSTRUELL();
  OSTAKARIT();
  if (atExit) exitCheck();
  else backgroundTask();
}

int OSMUNKANAP(rt::Date from) {
  const rt::Date today = rt::clock::today();
  if (from.empty() || from.julian() >= today.julian()) return 0;
  int days = 0;
  for (rt::Date d = from; d.julian() < today.julian(); d = d + 1) {
    const int dow = d.dow();
    if (dow != 1 && dow != 7 && !SPECUNNEP(d)) ++days;
  }
  return days;
}

int OSVISSZANAP() {
  const std::string path = rt::resolveTaskPath("OSPOTLAS.TXT");
  std::error_code ec;
  if (!fs::exists(path, ec)) return 30;
  const auto stamp = fs::last_write_time(path, ec);
  if (ec) return 30;
  const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      stamp - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
  ::localtime_r(&tt, &tm);
  const rt::Date written = rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  const rt::Date today = rt::clock::today();
  if (written.julian() > (today + (-2)).julian()) {
    std::string text;
    if (rt::readFile(path, text)) {
      const rt::Date back = rt::ctod(rt::alltrim(text));
      if (!back.empty()) return static_cast<int>(rt::daysBetween(today, back)) + 1;
    }
    return 30;
  }
  fs::remove(path, ec);
  return 30;
}

bool TRANSIDKERES(PendingReport& entry) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  w->goTo(entry.record);
  while (!w->eof() && !w->bof() && docstore::sameDocumentNumber(w->fieldGet(1), entry.number)) {
    if (std::string id = rowTransaction(w->fieldGet(5).stringOr(""), w->fieldGet(6).numberOr(0)); !id.empty()) {
      entry.result = std::move(id);
      return true;
    }
    w->skip(-1);
    if (w->bof()) break;
  }
  return false;
}

bool TOKENERV() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof() || w->fieldCount() < 8) return false;
  const std::string from = w->fieldGet(7).stringOr(""), to = w->fieldGet(8).stringOr("");
  std::string day = to.substr(0, 10);
  std::erase(day, '-');
  if (day != rt::clock::today().dtos()) return false;
  const std::string now = rt::clock::timeString().substr(0, 8);
  const auto part = [](const std::string& s) { return s.size() >= 12 ? s.substr(11, 8) : std::string(); };
  return part(from) < now && part(to) > now;
}

void ONLTASKZAR() {
  Value threads;
  if (!rt::findVar("aThread", threads) || !threads.isArray()) return;
  for (const Value& t : threads.asArray()->items) {
    if (!t.isObject()) continue;
    Value last;
    try {
      last = t.asObject()->getMember("oLastWin");
    } catch (const rt::RuntimeError&) {
      continue;
    }
    if (last.isLogical()) {
      ONLSZLATASK(true);
      return;
    }
  }
}

std::vector<PendingReport> scanReportLog(bool atExit) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return {};
  ExitLists lists;
  return scan(*w, atExit ? &lists : nullptr);
}

namespace report_task_detail {
void setWait(std::function<bool(int)> wait) {
  std::lock_guard lock(gHookMutex);
  gWait = std::move(wait);
}
void setQuit(std::function<void()> quit) {
  std::lock_guard lock(gHookMutex);
  gQuit = std::move(quit);
}
void reset(int state) {
  gState = state;
  gPassRunning = false;
  gTaskRunning = false;
  gNoSendSaid = false;
}
bool passRunning() { return gPassRunning.load(); }
void setPassRunning(bool running) { gPassRunning = running; }
}  // namespace report_task_detail

VAB_REGISTER(tax_report_task) {
  rt::registerEntryPoint("ONLSZLATASK", [](rt::Args a) {
    ONLSZLATASK(a.count() >= 1 && a[1].logicalOr(false));
    return Value();
  }, 0, 1);
  rt::registerFunction("OSMUNKANAP", [](rt::Args a) { return Value(OSMUNKANAP(a[1].isDate() ? a[1].asDate() : rt::Date())); }, 1, 1);
  rt::registerFunction("OSVISSZANAP", [](rt::Args) { return Value(OSVISSZANAP()); }, 0, 0);
  rt::registerFunction("TOKENERV", [](rt::Args) { return Value(TOKENERV()); }, 0, 0);
  rt::registerFunction("ONLTASKZAR", [](rt::Args) { ONLTASKZAR(); return Value(); }, 0, 0);
}

}  // namespace vab::tax
