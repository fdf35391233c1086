#include "sales/invoices/doc_state.h"

#include "platform/rt/registry.h"
#include "platform/rt/per_task.h"
#include "platform/rt/task.h"

namespace vab::sales {

namespace {

// Dropped when its task ends.
rt::PerTask<DocState>& states() {
  static rt::PerTask<DocState> m;
  return m;
}

}  // namespace

DocState& docState() { return states().mine(); }

void dropDocState() { states().drop(rt::currentTask().id()); }

VAB_REGISTER(sales_doc_state) {
  // The line entry reads the collected order lines and the header's row count by name.
  rt::registerFunction("ARENDTET", [](rt::Args) { return docState().aRendTet; }, 0, 0);
  rt::registerFunction("ARENDTETREC", [](rt::Args) { return docState().aRendTetRec; }, 0, 0);
  rt::registerFunction("NCIKKSZPOS", [](rt::Args) { return rt::Value(docState().nCikkSzPos); }, 0, 0);
  rt::registerFunction("NFEJSOR", [](rt::Args) { return rt::Value(docState().nFejSor); }, 0, 0);
  rt::registerFunction("CJOVAIRJEL", [](rt::Args) { return rt::Value(kJovairJel); }, 0, 0, true);
}

}  // namespace vab::sales
