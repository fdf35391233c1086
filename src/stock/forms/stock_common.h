// What the stock forms and lists share: blocks made from C++ with their source text, texts in the
// three interface languages, the storage warehouse.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"
#include "ui/dialog_words.h"

namespace vab::stock {

// A text in Hungarian, German and English.
struct Tri {
  const char* hu;
  const char* de;
  const char* en;
};

// The variant of R_Nyelv (1 Hungarian, 2 German, 3 English; any other: Hungarian).
inline std::string byLanguage(const Tri& t) {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 ? t.de : n == 3 ? t.en : t.hu;
}

using vab::yes;

inline rt::Value block(std::function<rt::Value()> fn, std::string src) {
  return rt::Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}

// The storage (consignment) warehouse, 0 when none is configured.
inline double storageWarehouse() { return rt::publics::get("nTaroloRak").numberOr(0); }

}  // namespace vab::stock
