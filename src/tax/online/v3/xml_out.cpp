#include "tax/online/v3/xml_out.h"

namespace vab::tax::v3 {

XmlOut::XmlOut() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

void XmlOut::indent() { out_.append(open_.size() * 2, ' '); }

void XmlOut::open(std::string_view name, std::string_view attributes) {
  indent();
  out_ += '<';
  out_ += name;
  if (!attributes.empty()) out_ += ' ', out_ += attributes;
  out_ += ">\n";
  open_.emplace_back(name);
}

void XmlOut::close() {
  if (open_.empty()) return;
  const std::string name = open_.back();
  open_.pop_back();
  indent();
  out_ += "</" + name + ">\n";
}

void XmlOut::data(std::string_view name, std::string_view text, std::string_view attributes) {
  indent();
  out_ += '<';
  out_ += name;
  if (!attributes.empty()) out_ += ' ', out_ += attributes;
  out_ += '>';
  out_ += xmlEscaped(text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlOut::optional(std::string_view name, std::string_view text) {
  if (!text.empty()) data(name, text);
}

}  // namespace vab::tax::v3
