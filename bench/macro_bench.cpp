// Speed of compiled texts: an index-key style text evaluated over and over, and the compile of
// a text not seen before.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"

using namespace vab::rt;

namespace {

const char* const kKey = "Str(N,5)+Left(C,10)";

void checkKey(benchmark::State& st, const Value& v) {
  if (!v.isString() || v.asString() != "12345Kovács és ") st.SkipWithError(("unexpected key " + debugString(v)).c_str());
}

void BM_EvalKeyPrivate(benchmark::State& st) {
  PrivateScope s;
  s.declare("N", 12345);
  s.declare("C", "Kovács és Társa Kft.");
  // A realistic private stack: the routines up the call chain made their own.
  for (int i = 0; i < st.range(0); ++i) s.declare("XPRIV" + std::to_string(i), i);
  MacroPtr m = macroCompile(kKey);
  checkKey(st, m->eval());
  for (auto _ : st) benchmark::DoNotOptimize(m->eval());
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_EvalKeyPrivate)->Arg(0)->Arg(30);

void BM_EvalKeyPublic(benchmark::State& st) {
  publics::set("N", 12345);
  publics::set("C", "Kovács és Társa Kft.");
  for (int i = 0; i < 200; ++i) publics::set("XPUB" + std::to_string(i), i);
  MacroPtr m = macroCompile(kKey);
  checkKey(st, m->eval());
  for (auto _ : st) benchmark::DoNotOptimize(m->eval());
  st.SetItemsProcessed(st.iterations());
  publics::release("N");
  publics::release("C");
}
BENCHMARK(BM_EvalKeyPublic);

// The same through macroEval(text): the cache look-up by text on top of the evaluation.
void BM_EvalKeyByText(benchmark::State& st) {
  PrivateScope s;
  s.declare("N", 12345);
  s.declare("C", "Kovács és Társa Kft.");
  checkKey(st, macroEval(kKey));
  for (auto _ : st) benchmark::DoNotOptimize(macroEval(kKey));
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_EvalKeyByText);

// Each iteration compiles a text the cache has not seen.
void BM_CompileNewText(benchmark::State& st) {
  static long serial = 0;
  std::string text;
  for (auto _ : st) {
    text = "Str(N," + std::to_string(++serial % 1000000000) + ")+Left(C,10)+HUpper(ANEV)";
    benchmark::DoNotOptimize(macroCompile(text));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_CompileNewText);

}  // namespace

BENCHMARK_MAIN();
