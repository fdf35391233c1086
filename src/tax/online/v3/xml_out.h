// A small writer of the interface 3.0 documents: one element a line, two blanks of indentation a
// level, texts and attribute values escaped for XML. The texts are UTF-8 already; nothing here
// converts a code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/codec.h"

namespace vab::tax::v3 {

using net::xmlEscaped;

class XmlOut {
 public:
  // Starts the document with the XML declaration.
  XmlOut();
  // "<name attributes>": `attributes` is written as it is (built with xmlEscaped values).
  void open(std::string_view name, std::string_view attributes = {});
  void close();
  // "<name>text</name>", the text escaped; `attributes` as for open.
  void data(std::string_view name, std::string_view text, std::string_view attributes = {});
  // As data, but nothing at all when the text is empty (an optional element left out).
  void optional(std::string_view name, std::string_view text);
  const std::string& text() const { return out_; }

 private:
  void indent();
  std::string out_;
  std::vector<std::string> open_;
};

}  // namespace vab::tax::v3
