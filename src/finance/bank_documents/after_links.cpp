#include "finance/bank_documents/document_save.h"
#include "finance/tables/switches.h"
#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab::finance::bank::save_detail {

using rt::Value;

// The installation routine is reached by its name only; an installation without it is not
// told anything.
void afterInvoiceLinks(const Value& invoices, const Value& amounts, bool deleting) {
  if (!LKIGI() || !rt::functionExists("ITKeszSet")) return;
  if (!invoices.isArray() || invoices.asArray()->items.empty()) return;
  std::vector<Value> args = {invoices, amounts};
  if (deleting) args.emplace_back(true);
  util::callIfExists("ITKeszSet", std::move(args));
}

}  // namespace vab::finance::bank::save_detail
