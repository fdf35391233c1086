#include "sales/invoices/doc_state.h"

#include <map>
#include <mutex>

#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::sales {

namespace {

std::mutex gMutex;
std::map<int, DocState>& states() {
  static std::map<int, DocState> m;
  return m;
}

}  // namespace

DocState& docState() {
  std::lock_guard lock(gMutex);
  return states()[rt::currentTask().id()];  // map nodes stay put while others are added
}

void dropDocState() {
  std::lock_guard lock(gMutex);
  states().erase(rt::currentTask().id());
}

VAB_REGISTER(sales_doc_state) {
  // The line entry reads the collected order lines and the header's row count by name.
  rt::registerFunction("ARENDTET", [](rt::Args) { return docState().aRendTet; }, 0, 0);
  rt::registerFunction("ARENDTETREC", [](rt::Args) { return docState().aRendTetRec; }, 0, 0);
  rt::registerFunction("NCIKKSZPOS", [](rt::Args) { return rt::Value(docState().nCikkSzPos); }, 0, 0);
  rt::registerFunction("NFEJSOR", [](rt::Args) { return rt::Value(docState().nFejSor); }, 0, 0);
  rt::registerFunction("CJOVAIRJEL", [](rt::Args) { return rt::Value(kJovairJel); }, 0, 0, true);
}

}  // namespace vab::sales
