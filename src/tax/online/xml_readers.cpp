#include "tax/online/xml_readers.h"

#include <climits>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"

namespace vab::tax {

using rt::Value;

namespace {

constexpr size_t npos = std::string_view::npos;

// The byte offset of 1-based character position `pos` (a position below 1 is the first).
size_t byteOf(std::string_view xml, int64_t pos) {
  if (pos <= 1) return 0;
  return rt::utf8Offset(xml, static_cast<size_t>(pos - 1));
}
// The 1-based character position of byte offset `off`.
int64_t charOf(std::string_view xml, size_t off) {
  return static_cast<int64_t>(rt::utf8Length(xml.substr(0, off))) + 1;
}

size_t find(std::string_view xml, std::string_view what, size_t from) {
  if (what.empty() || from >= xml.size()) return npos;
  return xml.find(what, from);
}

// XMLVAG1 and XMLVAG2: the value after the found name's ">" up to `end` (found from there).
std::string valueAfter(std::string_view xml, std::string_view name, std::string_view end, int64_t start,
                       int64_t& pos) {
  const size_t at = find(xml, name, byteOf(xml, start));
  if (at == npos) {
    pos = 0;
    return {};
  }
  const size_t gt = xml.find('>', at);
  if (gt == npos) {
    // The name stands in no tag: nothing is read, as for a name not found.
    pos = 0;
    return {};
  }
  const size_t stop = xml.find(end, gt);
  if (stop == npos) {
    pos = 1;
    return {};
  }
  pos = charOf(xml, stop) + 1;
  return std::string(xml.substr(gt + 1, stop - gt - 1));
}

}  // namespace

std::string XMLVAG(std::string_view xml, std::string_view tag, int64_t start, int64_t& pos) {
  const size_t at = find(xml, tag, byteOf(xml, start));
  if (at == npos) return {};
  const std::string_view rest = xml.substr(at + tag.size());
  const std::string closing = rt::strtran(tag, "<", "</");
  const size_t end = rest.find(closing);
  const size_t lt = xml.find('<', at);
  pos = lt == npos ? 0 : charOf(xml, lt);
  return end == npos ? std::string() : std::string(rest.substr(0, end));
}

std::string XMLVAG1(std::string_view xml, std::string_view name, int64_t start, int64_t& pos) {
  return valueAfter(xml, name, "<", start, pos);
}

std::string XMLVAG2(std::string_view xml, std::string_view name, int64_t start, int64_t& pos) {
  if (name.empty()) {
    pos = 0;
    return {};
  }
  return valueAfter(xml, name, "</" + std::string(name), start, pos);
}

std::string XMLVAG3(std::string_view xml, std::string_view tag, int64_t start, int64_t& pos) {
  pos = 0;
  const size_t at = find(xml, tag, byteOf(xml, start));
  if (at == npos) return {};
  const size_t gt = xml.find('>', at);
  if (gt == npos) return {};
  const size_t stop = find(xml, rt::strtran(tag, "<", "</"), gt + 1);
  if (stop == npos) return {};
  pos = charOf(xml, stop) + 1;
  return std::string(xml.substr(gt + 1, stop - gt - 1));
}

VAB_REGISTER(tax_xml_readers) {
  using rt::Args;
  // (document, name, start, @position): the position goes back through the fourth argument.
  using Reader = std::string (*)(std::string_view, std::string_view, int64_t, int64_t&);
  auto reg = [](const char* fn, Reader reader) {
    rt::registerFunction(
        fn,
        [reader](Args a) {
          const std::string xml = a[1].stringOr(""), name = a[2].stringOr("");
          const int64_t start = a[3].isNumeric() ? rt::truncClamp(a[3].asNumber()) : 1;
          // XMLVAG leaves the position alone when it finds nothing: the mark shows that.
          constexpr int64_t kUntouched = INT64_MIN;
          int64_t pos = kUntouched;
          std::string value = reader(xml, name, start, pos);
          if (a.count() >= 4 && pos != kUntouched) a.ref(4) = Value(static_cast<long long>(pos));
          return Value(std::move(value));
        },
        2, 4);
  };
  reg("XMLVAG", &XMLVAG);
  reg("XMLVAG1", &XMLVAG1);
  reg("XMLVAG2", &XMLVAG2);
  reg("XMLVAG3", &XMLVAG3);
}

}  // namespace vab::tax
