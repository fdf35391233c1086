// What the conversion tests share: a data directory with the order, offer, delivery-note and
// invoice tables, the message boxes recorded and answered from a queue, stand-ins for the
// editors the conversions open, table read-backs, and a second station as a child process
// that can be stopped at a chosen write.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sales/helpers/named_stand_in.h"
#include "docstore/write_unit.h"
#include "sales/sales_fixture.h"

namespace vab::testing {

class ConversionTest : public SalesTest {
 protected:
  void open(const char* prefix) {
    makeDataDir(prefix);
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
  }
  void TearDown() override {
    docstore::write_unit_detail::setWriteHook({});
    SalesTest::TearDown();
  }

  // Every record of a table, deleted ones left out, each as its field values.
  std::vector<std::vector<rt::Value>> records(const char* desc) {
    std::vector<std::vector<rt::Value>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), rt::Value(false), rt::Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) {
      if (w->deleted()) continue;
      std::vector<rt::Value> r;
      for (int k = 1; k <= w->fieldCount(); ++k) r.push_back(w->fieldGet(k));
      out.push_back(r);
    }
    return out;
  }
  // The named fields of every record of a table, deleted ones left out (a field the table lacks
  // fails the test).
  std::vector<std::vector<rt::Value>> recordsByName(const char* desc, const std::vector<const char*>& names) {
    std::vector<std::vector<rt::Value>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), rt::Value(false), rt::Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) {
      if (w->deleted()) continue;
      std::vector<rt::Value> r;
      for (const char* n : names) {
        EXPECT_GT(w->fieldPos(n), 0) << desc << "." << n;
        r.push_back(w->fieldPos(n) > 0 ? w->fieldGet(n) : rt::Value());
      }
      out.push_back(r);
    }
    return out;
  }
  // Stands on record `rec` of a table, current.
  void standOn(const char* desc, uint32_t rec) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), rt::Value(false), rt::Value(1)));
    table::workAreas().currentArea()->goTo(rec);
  }

  // Runs `fn` in a child process (a second station) and waits for it; `stopAt` stops it without
  // any clean-up at that write of a unit ("line" 2, "header" 0, ...). Every table is closed
  // first, so the child opens its own files and its locks are its own. The child's exit code.
  int station(const std::function<void()>& fn, const std::string& stopStep = {}, int stopN = 0) {
    table::workAreas().closeAll();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!stopStep.empty())
        docstore::write_unit_detail::setWriteHook([=](const std::string& step, int n) {
          if (step == stopStep && n == stopN) ::_exit(3);
        });
      fn();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A second station that runs `fn` and waits at that write of a unit ("line" 1, ...) until it
  // is resumed; returns once the station waits there (every table closed first, as above).
  struct Paused {
    pid_t pid = -1;
    int go = -1;  // the pipe end that resumes it
  };
  Paused pausedStation(const std::function<void()>& fn, const std::string& step, int n) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return {};
    table::workAreas().closeAll();
    const pid_t pid = ::fork();
    if (pid == 0) {
      docstore::write_unit_detail::setWriteHook([=](const std::string& s, int i) {
        if (s == step && i == n) {
          char c;
          (void)!::write(ready[1], "r", 1);
          (void)!::read(go[0], &c, 1);
        }
      });
      fn();
      ::_exit(0);
    }
    char c = 0;
    const bool waits = ::read(ready[0], &c, 1) == 1;
    for (int fd : {ready[0], ready[1], go[0]}) ::close(fd);
    if (!waits) {
      ::close(go[1]);
      ::waitpid(pid, nullptr, 0);
      return {};
    }
    return {pid, go[1]};
  }
  // Lets a paused station go on and waits for it; its exit code.
  static int resume(Paused& p) {
    if (p.pid < 0) return -1;
    (void)!::write(p.go, "g", 1);
    ::close(p.go);
    int status = 0;
    ::waitpid(p.pid, &status, 0);
    p.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> boxes;
  std::deque<std::string> answers;  // letters, in order; "I" when none is left
  NamedStandIn box_{"RMESSAGEBOX", [this](rt::Args a) {
                      boxes.push_back(a[3].stringOr(""));
                      if (a[5].isNil()) return rt::Value("");
                      std::string l = answers.empty() ? "I" : answers.front();
                      if (!answers.empty()) answers.pop_front();
                      return rt::Value(l);
                    }};
  // The table layer's error box: a held lock or a refused append is not retried.
  NamedStandIn errorBox_{"MESSAGEBOX", [this](rt::Args a) {
                           boxes.push_back(a[3].stringOr(""));
                           return rt::Value("N");
                         }};
};

}  // namespace vab::testing
