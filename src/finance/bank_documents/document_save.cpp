#include "finance/bank_documents/document_save.h"

#include "util/byname.h"

namespace vab::finance::bank {

using rt::Value;

namespace {
bool notYet() {
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A bankbizonylat mentése ebben a változatban nem érhető el.")});
  return false;
}
}  // namespace

bool saveNewDocument(DocumentInput&) { return notYet(); }
void printAfterEntry(const DocumentInput&) {}
bool saveChangedDocument(DocumentInput&) { return notYet(); }
bool deleteDocument(DocumentInput&) { return notYet(); }
void prepareForStatement(DocumentInput&) {}
bool takeIntoStatement(DocumentInput&) { return notYet(); }

}  // namespace vab::finance::bank
