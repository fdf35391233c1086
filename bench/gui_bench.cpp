// Cost of the function-thread machinery: a fiber switch (yield and resume) and a posted-event
// round trip (post to a task, its fiber wakes and answers).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/gui/testdriver.h"

namespace {

using namespace vab::gui;

// Two fibers take turns: each yield is one switch out and one switch back in.
void BM_FiberSwitch(benchmark::State& state) {
  test::app();
  bool stop = false;
  long switches = 0;
  auto t = test::startThread([&] {
    while (!stop) {
      yield();
      ++switches;
    }
  });
  test::pumpUntil([&] { return switches > 0; });
  for (auto _ : state) {
    long before = switches;
    while (switches == before) QCoreApplication::processEvents();
  }
  stop = true;
  test::waitThreadEnd(*t);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiberSwitch);

// The main context posts an event to a function thread; the thread's loop wakes, takes it
// and posts the answer back; the main context waits for it with its own loop.
void BM_PostedEventRoundTrip(benchmark::State& state) {
  test::app();
  vab::rt::Task& mainTask = vab::rt::currentTask();
  auto t = test::startThread([&mainTask] {
    for (;;) {
      Event e = nextEvent();
      if (e.code == ev::Quit) break;
      postEvent(mainTask, Event{ev::User + 1, e.mp1, {}, nullptr});
    }
  });
  test::pumpUntil([&] { return t->task() != nullptr; });
  long n = 0;
  for (auto _ : state) {
    postEvent(*t->task(), Event{ev::User, ++n, {}, nullptr});
    Event answer = nextEvent(1000);
    if (answer.code != ev::User + 1) state.SkipWithError("no answer");
  }
  postEvent(*t->task(), Event{ev::Quit, {}, {}, nullptr});
  test::waitThreadEnd(*t);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedEventRoundTrip);

}  // namespace

BENCHMARK_MAIN();
