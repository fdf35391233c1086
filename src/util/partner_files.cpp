#include "util/partner_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/dbf.h"

namespace vab::util {

namespace {

uint32_t le(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool hungarian() { return rt::publics::get("R_Nyelv").numberOr(1) == 1; }

}  // namespace

std::string dbfHeaderFault(const std::string& path) {
  const bool hu = hungarian();
  // The name as the engine finds it: in any case.
  const std::filesystem::path given(path);
  const std::optional<std::string> name = rt::findInDir(given.parent_path().string(), given.filename().string());
  std::ifstream in(name ? given.parent_path() / *name : given, std::ios::binary);
  if (!in) return hu ? "nem olvasható" : "cannot be read";
  in.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
  in.seekg(0);
  std::array<unsigned char, 32> head{};
  if (size < 32 || !in.read(reinterpret_cast<char*>(head.data()), 32)) return hu ? "sérült fejléc (rövid)" : "damaged header (short)";
  const uint64_t records = le(&head[4], 4), headerLen = le(&head[8], 2), recordLen = le(&head[10], 2);
  if (headerLen < 32 + 32 + 1 || headerLen > size) return hu ? "sérült fejléc (fejléchossz)" : "damaged header (header length)";
  std::vector<unsigned char> fields(static_cast<size_t>(headerLen - 32));
  if (!in.read(reinterpret_cast<char*>(fields.data()), static_cast<std::streamsize>(fields.size())))
    return hu ? "sérült fejléc" : "damaged header";
  uint64_t sum = 1;  // the deletion flag
  size_t n = 0;
  for (size_t off = 0;; off += 32, ++n) {
    if (off >= fields.size()) return hu ? "sérült fejléc (nincs záró jel)" : "damaged header (no end mark)";
    if (fields[off] == 0x0D) break;
    if (off + 32 > fields.size()) return hu ? "sérült fejléc (mezőleírás)" : "damaged header (field descriptor)";
    const unsigned char* f = &fields[off];
    const char type = static_cast<char>(f[11]);
    // A character field wider than 255 keeps the high byte in the decimals.
    const uint64_t len = type == 'C' ? f[16] + 256u * f[17] : f[16];
    const std::string name(reinterpret_cast<const char*>(f), strnlen(reinterpret_cast<const char*>(f), 11));
    if (len == 0) return (hu ? "0 hosszú mező: " : "field of length 0: ") + name;
    if (std::string_view("CNFDLMIBTYGPVQW0@+").find(type) == std::string_view::npos)
      return (hu ? "ismeretlen mezőtípus: " : "unknown field type: ") + name;
    sum += len;
  }
  if (n == 0) return hu ? "sérült fejléc (nincs mező)" : "damaged header (no field)";
  if (sum != recordLen) return hu ? "sérült fejléc (rekordhossz)" : "damaged header (record length)";
  if (headerLen + records * recordLen > size) return hu ? "csonka állomány" : "truncated file";
  return {};
}

bool cleanCode(std::string_view code) {
  for (unsigned char c : code)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return code.find("..") == std::string_view::npos;
}

std::string visibleText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

std::string fieldMisfit(const rt::Value& v, const table::FieldDef& f) {
  const bool hu = hungarian();
  switch (f.type) {
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
      if (!v.isNumeric()) return hu ? "nem szám" : "not a number";
      if (!std::isfinite(v.asNumber())) return hu ? "nem véges szám" : "not a finite number";
      if (!table::numberFits(v.asNumber(), f)) return hu ? "a szám nem fér el a mezőben" : "the number does not fit its field";
      return {};
    case 'C':
      if (!v.isString()) return hu ? "nem szöveg" : "not a text";
      if (rt::utf8Length(rt::rtrim(v.asString())) > static_cast<size_t>(f.len))
        return hu ? "a szöveg nem fér el a mezőben" : "the text does not fit its field";
      return {};
    case 'M': return v.isString() ? std::string() : (hu ? "nem szöveg" : "not a text");
    case 'D': return v.isDate() ? std::string() : (hu ? "nem dátum" : "not a date");
    case 'L': return v.isLogical() ? std::string() : (hu ? "nem logikai érték" : "not a logical value");
    default: return {};
  }
}

std::string partnerFileMessage(const std::string& file, const PartnerFault& fault) {
  const bool hu = hungarian();
  const std::string where = fault.line == 0 ? (hu ? "az állomány" : "the file")
                                            : hu ? std::to_string(fault.line) + ". sor" : "line " + std::to_string(fault.line);
  return file + ": " + where + ": " + fault.why +
         (hu ? "|Az állomány nem került feldolgozásra, a helyén marad." : "|The file was not processed, it stays where it is.");
}

QuietErrors::QuietErrors() : saved_(rt::currentTask().errorBlock) { rt::currentTask().errorBlock = rt::Value(); }
QuietErrors::~QuietErrors() { rt::currentTask().errorBlock = std::move(saved_); }

}  // namespace vab::util
