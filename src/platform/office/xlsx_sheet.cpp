#include "platform/office/xlsx_sheet.h"

#include "platform/office/xls_sheet.h"
#include "platform/rt/files.h"
#include "platform/rt/safe_write.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

namespace vab::office {

std::string columnLetters(std::uint32_t col) {
  std::string s;
  for (std::uint64_t c = std::uint64_t(col) + 1; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
}

const SheetCell& SheetData::at(std::uint32_t row, std::uint32_t col) const {
  static const SheetCell kEmpty;
  const auto it = cells.find({row, col});
  return it == cells.end() ? kEmpty : it->second;
}

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// One package opened for reading, with the bounds its parts are read under.
class Package {
 public:
  Package(zip_t* z, const SheetReadLimits& limits) : zip_(z), limits_(limits) {}

  bool has(const std::string& name) const { return locate(name) >= 0; }

  // Puts `bytes` (kept alive by the caller until close) in place of the part.
  bool replace(const std::string& name, const std::string& bytes) {
    const zip_int64_t idx = locate(name);
    zip_source_t* src = zip_source_buffer(zip_.get(), bytes.data(), bytes.size(), 0);
    if (idx < 0 || !src) {
      if (src) zip_source_free(src);
      return false;
    }
    if (zip_file_replace(zip_.get(), static_cast<zip_uint64_t>(idx), src, 0) != 0) {
      zip_source_free(src);
      return false;
    }
    return true;
  }

  // Writes the changes back (the file is replaced as a whole only when all went well).
  std::string close(const std::string& path) {
    if (zip_close(zip_.get()) != 0) {
      const std::string err = std::string(zip_strerror(zip_.get())) + ": " + path;
      return err;  // the destructor discards the changes
    }
    zip_.release();
    return {};
  }

  // The part's bytes; false with `err` set when it is missing, too large or cannot be read.
  bool read(const std::string& name, std::string& bytes, std::string& err) const {
    const zip_int64_t idx = locate(name);
    if (idx < 0) {
      err = "the workbook has no part " + name;
      return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), static_cast<zip_uint64_t>(idx), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      err = "the workbook's part " + name + " cannot be read";
      return false;
    }
    if (st.size > limits_.maxPartBytes) {
      err = "the workbook's part " + name + " is too large (" + std::to_string(st.size) + " bytes)";
      return false;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(idx), 0));
    if (!f) {
      err = "the workbook's part " + name + " cannot be read";
      return false;
    }
    // Read one byte past the stated size: a part that inflates to more than it says is refused.
    bytes.assign(static_cast<size_t>(st.size) + 1, '\0');
    zip_uint64_t got = 0;
    while (got < bytes.size()) {
      const zip_int64_t n = zip_fread(f.get(), bytes.data() + got, bytes.size() - got);
      if (n < 0) {
        err = "the workbook's part " + name + " is damaged";
        return false;
      }
      if (n == 0) break;
      got += static_cast<zip_uint64_t>(n);
    }
    if (got != st.size) {
      err = "the workbook's part " + name + " is damaged";
      return false;
    }
    bytes.resize(static_cast<size_t>(got));
    return true;
  }

  // The part parsed as XML; null with `err` set when missing, too large or not well-formed.
  Doc parse(const std::string& name, std::string& err) const {
    std::string bytes;
    if (!read(name, bytes, err)) return nullptr;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
      err = "the workbook's part " + name + " is too large";
      return nullptr;
    }
    // No network, no entity substitution, no messages on the console; parts never carry a
    // document type, so one is refused outright (no entity can expand).
    Doc doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
    if (!doc || !xmlDocGetRootElement(doc.get())) {
      err = "the workbook's part " + name + " is not valid XML";
      return nullptr;
    }
    if (doc->intSubset || doc->extSubset) {
      err = "the workbook's part " + name + " carries a document type";
      return nullptr;
    }
    return doc;
  }

  // The part read as a stream of XML nodes, each handed to `onNode` (which answers an error text
  // to stop): the part is never held whole, so its size in memory is what `onNode` keeps.
  std::string stream(const std::string& name, const std::function<std::string(xmlTextReaderPtr)>& onNode) const {
    const zip_int64_t idx = locate(name);
    if (idx < 0) return "the workbook has no part " + name;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), static_cast<zip_uint64_t>(idx), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      return "the workbook's part " + name + " cannot be read";
    if (st.size > limits_.maxPartBytes)
      return "the workbook's part " + name + " is too large (" + std::to_string(st.size) + " bytes)";
    std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(idx), 0));
    if (!f) return "the workbook's part " + name + " cannot be read";
    struct Source {
      zip_file_t* f;
      zip_uint64_t left;
      bool damaged = false;
    } src{f.get(), st.size};
    // A part that inflates to more than it says is refused.
    auto readCb = [](void* ctx, char* buf, int len) -> int {
      auto* s = static_cast<Source*>(ctx);
      if (len <= 0) return 0;
      const zip_int64_t n = zip_fread(s->f, buf, static_cast<zip_uint64_t>(len));
      if (n < 0 || static_cast<zip_uint64_t>(n) > s->left) {
        s->damaged = true;
        return -1;
      }
      s->left -= static_cast<zip_uint64_t>(n);
      return static_cast<int>(n);
    };
    std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
        xmlReaderForIO(readCb, nullptr, &src, name.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeTextReader);
    if (!reader) return "the workbook's part " + name + " cannot be read";
    int r;
    while ((r = xmlTextReaderRead(reader.get())) == 1) {
      // Parts never carry a document type: one is refused before any entity of it can expand.
      if (xmlTextReaderNodeType(reader.get()) == XML_READER_TYPE_DOCUMENT_TYPE)
        return "the workbook's part " + name + " carries a document type";
      std::string err = onNode(reader.get());
      if (!err.empty()) return err;
    }
    if (r != 0 || src.damaged || src.left != 0)
      return src.damaged || src.left != 0 ? "the workbook's part " + name + " is damaged"
                                          : "the workbook's part " + name + " is not valid XML";
    return {};
  }

 private:
  zip_int64_t locate(const std::string& name) const {
    zip_int64_t idx = zip_name_locate(zip_.get(), name.c_str(), 0);
    if (idx < 0) idx = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
    return idx;
  }

  std::unique_ptr<zip_t, ZipCloser> zip_;
  const SheetReadLimits& limits_;
};

bool named(const xmlNode* n, const char* local) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

std::string attr(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

const xmlNode* child(const xmlNode* n, const char* local) {
  for (const xmlNode* c = n->children; c; c = c->next)
    if (named(c, local)) return c;
  return nullptr;
}

// A relationship's target taken relative to the folder of the part that names it.
std::string resolve(const std::string& baseDir, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : baseDir + target;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string folderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relsOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return dir + "_rels/" + file + ".rels";
}

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// "B12" into column 1, row 11; false when malformed or outside the bounds.
bool cellRef(const std::string& ref, const SheetReadLimits& lim, std::uint32_t& row, std::uint32_t& col) {
  size_t i = 0;
  std::uint64_t c = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4) c = c * 26 + static_cast<std::uint64_t>(ref[i++] - 'A' + 1);
  if (i == 0 || i >= ref.size() || c > lim.maxColumns) return false;
  std::uint64_t r = 0;
  for (size_t j = i; j < ref.size(); ++j) {
    if (ref[j] < '0' || ref[j] > '9' || j - i >= 8) return false;
    r = r * 10 + static_cast<std::uint64_t>(ref[j] - '0');
  }
  if (r == 0 || r > lim.maxRows) return false;
  row = static_cast<std::uint32_t>(r - 1);
  col = static_cast<std::uint32_t>(c - 1);
  return true;
}

bool parseNumber(const std::string& s, double& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
  if (b < e && *b == '+') ++b;
  if (b == e) return false;
  const auto res = std::from_chars(b, e, v);
  // "nan" and "inf" are no numbers a cell may hold.
  return res.ec == std::errc() && res.ptr == e && std::isfinite(v);
}

std::string localName(xmlTextReaderPtr r) {
  const xmlChar* n = xmlTextReaderConstLocalName(r);
  return n ? reinterpret_cast<const char*>(n) : std::string();
}

std::string readerAttr(xmlTextReaderPtr r, const char* name) {
  xmlChar* v = xmlTextReaderGetAttribute(r, reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

bool isText(xmlTextReaderPtr r) {
  const int t = xmlTextReaderNodeType(r);
  return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
         t == XML_READER_TYPE_WHITESPACE;
}

// The open elements of a streamed part, by local name, with the text of the innermost.
struct ElementPath {
  std::vector<std::string> open;
  // Follows one node; answers 1 when an element opened, -1 when one closed (an empty element
  // gives both, opened first: call `closeEmpty` after handling the opening), 0 otherwise.
  int follow(xmlTextReaderPtr r) {
    const int t = xmlTextReaderNodeType(r);
    if (t == XML_READER_TYPE_ELEMENT) {
      open.push_back(localName(r));
      return 1;
    }
    if (t == XML_READER_TYPE_END_ELEMENT) return -1;
    return 0;
  }
  bool at(std::initializer_list<const char*> tail) const {
    if (open.size() < tail.size()) return false;
    size_t i = open.size() - tail.size();
    for (const char* n : tail)
      if (open[i++] != n) return false;
    return true;
  }
};

// The shared texts, read as a stream and refused beyond the limit on their number.
std::string readSharedStrings(const Package& pkg, const std::string& part, const SheetReadLimits& lim,
                              std::vector<std::string>& shared) {
  ElementPath path;
  bool inItem = false;
  return pkg.stream(part, [&](xmlTextReaderPtr r) -> std::string {
    const int step = path.follow(r);
    const bool empty = step == 1 && xmlTextReaderIsEmptyElement(r);
    if (step == 1 && path.open.size() == 2 && path.open.back() == "si") {
      if (shared.size() >= lim.maxStrings) return "the workbook has more shared texts than allowed";
      shared.emplace_back();
      inItem = true;
    }
    if (step == 0 && inItem && isText(r) && (path.at({"si", "t"}) || path.at({"si", "r", "t"}))) {
      const xmlChar* v = xmlTextReaderConstValue(r);
      if (v) shared.back() += reinterpret_cast<const char*>(v);
    }
    if (step == -1 || empty) {
      if (path.open.size() == 2 && path.open.back() == "si") inItem = false;
      if (!path.open.empty()) path.open.pop_back();
    }
    return {};
  });
}

std::string readSheet(const Package& pkg, const std::string& sheetPart, const std::vector<std::string>& shared,
                      const SheetReadLimits& lim, SheetData& out) {
  ElementPath path;
  std::uint64_t nextRow = 0, row = 0, nextCol = 0;
  // The cell being read.
  struct Cell {
    std::string ref, type, value, inlineText;
    bool hasValue = false, hasInline = false;
  } cell;
  auto finishCell = [&]() -> std::string {
    std::uint32_t cr = static_cast<std::uint32_t>(row), cc = 0;
    const std::string& ref = cell.ref;
    if (!ref.empty()) {
      if (!cellRef(ref, lim, cr, cc)) return "the first sheet has a bad cell reference: " + ref.substr(0, 20);
    } else {
      if (nextCol >= lim.maxColumns) return "the first sheet has more columns than allowed";
      cc = static_cast<std::uint32_t>(nextCol);
    }
    nextCol = static_cast<std::uint64_t>(cc) + 1;
    SheetCell value;
    if (cell.type == "inlineStr") {
      if (cell.hasInline) value = SheetCell::str(cell.inlineText);
    } else if (!cell.hasValue) {
      return {};  // styled but empty
    } else if (cell.type == "s") {
      double idx = -1;
      if (!parseNumber(cell.value, idx) || idx < 0 || idx >= static_cast<double>(shared.size()) ||
          idx != static_cast<double>(static_cast<size_t>(idx)))
        return "the first sheet's cell " + ref.substr(0, 20) + " names a missing shared text";
      value = SheetCell::str(shared[static_cast<size_t>(idx)]);
    } else if (cell.type == "str" || cell.type == "e" || cell.type == "d") {
      value = SheetCell::str(cell.value);
    } else {  // "n", "b" or none
      double num = 0;
      if (!parseNumber(cell.value, num)) return "the first sheet's cell " + ref.substr(0, 20) + " holds a bad number";
      value = SheetCell::num(num);
    }
    if (value.empty()) return {};
    auto [it, added] = out.cells.insert_or_assign({cr, cc}, std::move(value));
    (void)it;
    if (added && out.cells.size() > lim.maxCells) return "the first sheet has more cells than allowed";
    out.rows = std::max(out.rows, cr + 1);
    out.columns = std::max(out.columns, cc + 1);
    return {};
  };
  return pkg.stream(sheetPart, [&](xmlTextReaderPtr r) -> std::string {
    const int step = path.follow(r);
    const bool empty = step == 1 && xmlTextReaderIsEmptyElement(r);
    std::string err;
    if (step == 1) {
      if (path.at({"sheetData", "row"}) && path.open.size() == 3) {
        row = nextRow;
        const std::string rAttr = readerAttr(r, "r");
        if (!rAttr.empty()) {
          double v = 0;
          if (!parseNumber(rAttr, v) || v < 1 || v > lim.maxRows || v != static_cast<double>(static_cast<std::uint64_t>(v)))
            return "the first sheet has a bad row number: " + rAttr.substr(0, 20);
          row = static_cast<std::uint64_t>(v) - 1;
        }
        if (row >= lim.maxRows) return "the first sheet has more rows than allowed";
        nextRow = row + 1;
        nextCol = 0;
      } else if (path.at({"sheetData", "row", "c"}) && path.open.size() == 4) {
        cell = Cell();
        cell.ref = readerAttr(r, "r");
        cell.type = readerAttr(r, "t");
      } else if (path.at({"row", "c", "v"}) && path.open.size() == 5) {
        cell.hasValue = true;
      } else if (path.at({"row", "c", "is"}) && path.open.size() == 5) {
        cell.hasInline = true;
      }
    } else if (step == 0 && isText(r) && path.open.size() >= 5 && path.open[3] == "c") {
      const xmlChar* v = xmlTextReaderConstValue(r);
      const char* text = v ? reinterpret_cast<const char*>(v) : "";
      if (path.at({"c", "v"})) cell.value += text;
      else if (path.at({"c", "is", "t"}) || path.at({"c", "is", "r", "t"})) cell.inlineText += text;
    }
    if (step == -1 || empty) {
      if (path.at({"sheetData", "row", "c"}) && path.open.size() == 4) err = finishCell();
      if (!path.open.empty()) path.open.pop_back();
    }
    return err;
  });
}

// Where sheet `index` (from 0, in the workbook's order) and the shared texts are kept, and the
// sheet's name.
std::string locateParts(const Package& pkg, std::string& sheetPart, std::string& sharedPart, std::string* sheetName = nullptr,
                        unsigned index = 0) {
  std::string err;
  std::string workbook = "xl/workbook.xml";
  if (pkg.has("_rels/.rels")) {
    const Doc rels = pkg.parse("_rels/.rels", err);
    if (!rels) return err;
    for (const xmlNode* n = xmlDocGetRootElement(rels.get())->children; n; n = n->next)
      if (named(n, "Relationship") && endsWith(attr(n, "Type"), "/officeDocument")) {
        workbook = resolve("", attr(n, "Target"));
        break;
      }
  }
  const Doc wb = pkg.parse(workbook, err);
  if (!wb) return err;
  const xmlNode* sheets = child(xmlDocGetRootElement(wb.get()), "sheets");
  const xmlNode* first = sheets ? child(sheets, "sheet") : nullptr;
  if (!first) return "the workbook has no sheet";
  for (unsigned i = 0; i < index && first; ++i) {
    do first = first->next;
    while (first && !named(first, "sheet"));
  }
  if (!first) return "the workbook has no sheet " + std::to_string(index + 1);
  const std::string firstId = attr(first, "id");
  if (sheetName) *sheetName = attr(first, "name");

  const Doc wbRels = pkg.parse(relsOf(workbook), err);
  if (!wbRels) return err;
  for (const xmlNode* n = xmlDocGetRootElement(wbRels.get())->children; n; n = n->next) {
    if (!named(n, "Relationship")) continue;
    const std::string type = attr(n, "Type");
    if (attr(n, "Id") == firstId && !firstId.empty()) sheetPart = resolve(folderOf(workbook), attr(n, "Target"));
    else if (endsWith(type, "/sharedStrings")) sharedPart = resolve(folderOf(workbook), attr(n, "Target"));
  }
  if (sheetPart.empty()) return "the workbook does not say where its sheet " + std::to_string(index + 1) + " is";
  return {};
}

std::string openPackage(const std::string& path, int flags, zip_t*& z) {
  xmlInitParser();
  int zerr = 0;
  z = zip_open(path.c_str(), flags, &zerr);
  if (z) return {};
  if (zerr == ZIP_ER_NOENT || zerr == ZIP_ER_OPEN || zerr == ZIP_ER_READ) return "cannot open " + path;
  return path + " is not an .xlsx workbook";
}


std::string numberText(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

xmlNode* newElement(xmlNode* parent, const char* name) {
  return xmlNewDocNode(parent->doc, parent->ns, reinterpret_cast<const xmlChar*>(name), nullptr);
}

// Puts `node` before `before`, or last when there is none.
void place(xmlNode* parent, xmlNode* node, xmlNode* before) {
  if (before) xmlAddPrevSibling(before, node);
  else xmlAddChild(parent, node);
}

void setAttr(xmlNode* n, const char* name, const std::string& v) {
  xmlSetProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(v.c_str()));
}

// The cell's value replaced; its style stays.
void putValue(xmlNode* c, const SheetCell& cell) {
  while (c->children) {
    xmlNode* k = c->children;
    xmlUnlinkNode(k);
    xmlFreeNode(k);
  }
  xmlUnsetProp(c, reinterpret_cast<const xmlChar*>("t"));
  if (cell.kind == SheetCell::Kind::Number) {
    xmlNode* v = newElement(c, "v");
    xmlAddChild(c, v);
    xmlNodeAddContent(v, reinterpret_cast<const xmlChar*>(numberText(cell.number).c_str()));
  } else if (cell.kind == SheetCell::Kind::Text) {
    setAttr(c, "t", "inlineStr");
    xmlNode* is = newElement(c, "is");
    xmlAddChild(c, is);
    xmlNode* t = newElement(is, "t");
    xmlAddChild(is, t);
    xmlNodeSetSpacePreserve(t, 1);
    xmlNodeAddContent(t, reinterpret_cast<const xmlChar*>(cell.text.c_str()));
  }
}

}  // namespace

std::string readFirstSheet(const std::string& path, SheetData& out, const SheetReadLimits& limits) {
  return readSheet(path, 0, out, limits);
}

std::string readSheet(const std::string& path, unsigned index, SheetData& out, const SheetReadLimits& limits) {
  if (isXlsWorkbook(path)) return readXlsSheet(path, index, out, limits);
  out = SheetData();
  zip_t* z = nullptr;
  std::string err = openPackage(path, ZIP_RDONLY, z);
  if (!err.empty()) return err;
  const Package pkg(z, limits);
  std::string sheetPart, sharedPart, sheetName;
  err = locateParts(pkg, sheetPart, sharedPart, &sheetName, index);
  if (!err.empty()) return err;

  std::vector<std::string> shared;
  if (!sharedPart.empty()) {
    err = readSharedStrings(pkg, sharedPart, limits, shared);
    if (!err.empty()) return err;
  }
  err = readSheet(pkg, sheetPart, shared, limits, out);
  if (!err.empty()) out = SheetData();
  else out.name = sheetName;
  return err;
}

std::string sheetCount(const std::string& path, unsigned& count, const SheetReadLimits& limits) {
  count = 0;
  if (isXlsWorkbook(path)) return xlsSheetCount(path, count);
  zip_t* z = nullptr;
  std::string err = openPackage(path, ZIP_RDONLY, z);
  if (!err.empty()) return err;
  const Package pkg(z, limits);
  // Every sheet the workbook lists must be found where it says, so a count is one that reads.
  for (unsigned i = 0;; ++i) {
    std::string sheetPart, sharedPart;
    err = locateParts(pkg, sheetPart, sharedPart, nullptr, i);
    if (!err.empty()) {
      if (i > 0 && err == "the workbook has no sheet " + std::to_string(i + 1)) break;
      return err;
    }
    if (!pkg.has(sheetPart)) return "the workbook has no part " + sheetPart;
    count = i + 1;
  }
  return {};
}

std::string updateFirstSheet(const std::string& path, const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>& cells,
                             const SheetReadLimits& limits) {
  return updateSheet(path, 0, cells, limits);
}

std::string updateSheet(const std::string& path, unsigned index,
                        const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>& cells, const SheetReadLimits& limits) {
  for (const auto& [pos, cell] : cells)
    if (pos.first >= limits.maxRows || pos.second >= limits.maxColumns) return "a cell outside the sheet cannot be written";
  if (isXlsWorkbook(path)) return path + " is an .xls workbook, which cannot be written";
  zip_t* z = nullptr;
  std::string err = openPackage(path, 0, z);
  if (!err.empty()) return err;
  Package pkg(z, limits);
  std::string sheetPart, sharedPart;
  err = locateParts(pkg, sheetPart, sharedPart, nullptr, index);
  if (!err.empty()) return err;
  const Doc doc = pkg.parse(sheetPart, err);
  if (!doc) return err;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* data = const_cast<xmlNode*>(child(root, "sheetData"));
  if (!data) {
    data = newElement(root, "sheetData");
    xmlAddChild(root, data);
  }
  // Rows and cells are kept in order; one not there is made at its place, with its reference.
  // The rows are looked up in one map, and the cells of a row in one map made when the first
  // cell of that row is written (the cells come sorted), so a long sheet costs no more per cell.
  std::map<std::uint64_t, xmlNode*> rows;
  {
    std::uint64_t nextRow = 0;
    for (xmlNode* r = data->children; r; r = r->next) {
      if (!named(r, "row")) continue;
      double v = static_cast<double>(nextRow + 1);
      const std::string rAttr = attr(r, "r");
      if (!rAttr.empty() && !parseNumber(rAttr, v)) return "the sheet has a bad row number: " + rAttr.substr(0, 20);
      const std::uint64_t idx = v < 1 ? 0 : static_cast<std::uint64_t>(v) - 1;
      nextRow = idx + 1;
      rows.emplace(idx, r);  // the first of a number stands
    }
  }
  xmlNode* cellsOf = nullptr;
  std::map<std::uint64_t, xmlNode*> rowCells;
  for (const auto& [pos, cell] : cells) {
    const auto [row, col] = pos;
    xmlNode* rowNode = nullptr;
    if (auto it = rows.find(row); it != rows.end()) {
      rowNode = it->second;
    } else {
      auto next = rows.upper_bound(row);
      rowNode = newElement(data, "row");
      place(data, rowNode, next == rows.end() ? nullptr : next->second);
      setAttr(rowNode, "r", std::to_string(row + 1));
      rows.emplace(row, rowNode);
    }
    if (cellsOf != rowNode) {
      cellsOf = rowNode;
      rowCells.clear();
      std::uint64_t nextCol = 0;
      for (xmlNode* c = rowNode->children; c; c = c->next) {
        if (!named(c, "c")) continue;
        std::uint32_t cr = row, cc = static_cast<std::uint32_t>(nextCol);
        const std::string ref = attr(c, "r");
        if (!ref.empty() && !cellRef(ref, limits, cr, cc)) return "the sheet has a bad cell reference: " + ref.substr(0, 20);
        nextCol = std::uint64_t(cc) + 1;
        rowCells.emplace(cc, c);
      }
    }
    xmlNode* cellNode = nullptr;
    if (auto it = rowCells.find(col); it != rowCells.end()) {
      cellNode = it->second;
    } else {
      auto next = rowCells.upper_bound(col);
      cellNode = newElement(rowNode, "c");
      place(rowNode, cellNode, next == rowCells.end() ? nullptr : next->second);
      setAttr(cellNode, "r", columnLetters(col) + std::to_string(row + 1));
      rowCells.emplace(col, cellNode);
    }
    putValue(cellNode, cell);
  }
  xmlChar* buf = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc.get(), &buf, &size, "UTF-8");
  if (!buf) return "the sheet cannot be written: " + path;
  const std::string bytes(reinterpret_cast<const char*>(buf), static_cast<size_t>(size));
  xmlFree(buf);
  if (!pkg.replace(sheetPart, bytes)) return "the sheet cannot be written: " + path;
  return pkg.close(path);
}

namespace {

// A new workbook of one sheet; `fill` is handed the call that puts one cell by row and column.
template <class Fill>
std::string writeWorkbook(const std::string& path, const std::string& sheetName, Fill fill) {
  // Written beside the target and renamed over it; a link planted at the target is refused.
  rt::FileReplacement out(path);
  std::string why;
  if (!out.begin(&why)) return why;
  lxw_workbook* wb = workbook_new(out.tempPath().c_str());
  if (!wb) return "cannot create " + path;
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.empty() ? nullptr : sheetName.c_str());
  if (!ws) {
    workbook_close(wb);
    return "bad sheet name: " + sheetName;
  }
  fill([ws](std::uint32_t r, std::uint32_t c, const SheetCell& cell) {
    const auto row = static_cast<lxw_row_t>(r);
    const auto col = static_cast<lxw_col_t>(c);
    if (cell.kind == SheetCell::Kind::Number) worksheet_write_number(ws, row, col, cell.number, nullptr);
    else if (cell.kind == SheetCell::Kind::Text) worksheet_write_string(ws, row, col, cell.text.c_str(), nullptr);
  });
  const lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) return std::string(lxw_strerror(err)) + ": " + path;
  return out.commit(&why) ? std::string() : why;
}

}  // namespace

std::string writeSheetWorkbook(const std::string& path, const std::string& sheetName,
                               const std::vector<std::vector<SheetCell>>& rows) {
  return writeWorkbook(path, sheetName, [&rows](const auto& put) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) put(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), rows[r][c]);
  });
}

std::string writeSheetWorkbook(const std::string& path, const SheetData& sheet) {
  return writeWorkbook(path, sheet.name, [&sheet](const auto& put) {
    for (const auto& [pos, cell] : sheet.cells) put(pos.first, pos.second, cell);
  });
}

namespace {

// A new empty file beside `path` under a name no other writer gets ("~" + name + a random
// suffix); "" when none can be made there.
std::string besideFile(const std::string& path) {
  const std::filesystem::path target(path);
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x", rd(), rd());
    const std::string name = (dir / ("~" + target.filename().string() + suffix)).string();
    const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// The format bits of a cell.
enum : unsigned { kBold = 1, kUpward = 2, kFramed = 4 };

// Code points of a UTF-8 text (continuation bytes not counted).
std::size_t charCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The width a cell's content takes, in the format's column unit (the width of one digit of the
// default font): its characters, a tenth more in bold, plus the cell's margins; text turned
// upward takes about one line's height.
double contentWidth(std::size_t chars, unsigned bits) {
  if (bits & kUpward) return 3;
  return static_cast<double>(chars) * ((bits & kBold) ? 1.1 : 1.0) + 1;
}

}  // namespace

std::string writeFormattedWorkbook(const std::string& path, const FormattedSheet& sheet, const SheetReadLimits& limits) {
  using Pos = std::pair<std::uint32_t, std::uint32_t>;
  const std::uint32_t maxRows = std::min<std::uint32_t>(limits.maxRows, 1048576);
  const std::uint32_t maxCols = std::min<std::uint32_t>(limits.maxColumns, kMaxSheetColumns);
  auto outside = [&](std::uint32_t r, std::uint32_t c) { return r >= maxRows || c >= maxCols; };
  auto cellName = [](std::uint32_t r, std::uint32_t c) { return columnLetters(c) + std::to_string(std::uint64_t(r) + 1); };
  if (sheet.printScale < 10 || sheet.printScale > 400) return "print scale out of range: " + std::to_string(sheet.printScale);

  std::map<Pos, unsigned> bits;
  std::size_t cells = 0;
  const std::pair<const std::vector<SheetRange>*, unsigned> groups[] = {{&sheet.bold, kBold}, {&sheet.upward, kUpward}, {&sheet.framed, kFramed}};
  for (const auto& [ranges, bit] : groups)
    for (const SheetRange& g : *ranges) {
      if (g.lastRow < g.firstRow || g.lastColumn < g.firstColumn) continue;  // an empty block
      if (outside(g.lastRow, g.lastColumn)) return "range beyond the sheet: " + cellName(g.lastRow, g.lastColumn);
      cells += std::size_t(g.lastRow - g.firstRow + 1) * (g.lastColumn - g.firstColumn + 1);
      if (cells > limits.maxCells) return "too many formatted cells";
      for (std::uint32_t r = g.firstRow; r <= g.lastRow; ++r)
        for (std::uint32_t c = g.firstColumn; c <= g.lastColumn; ++c) bits[{r, c}] |= bit;
    }
  for (const auto& [pos, cell] : sheet.data.cells) {
    if (outside(pos.first, pos.second)) return "cell beyond the sheet: " + cellName(pos.first, pos.second);
    if (!cell.empty()) bits.try_emplace(pos, 0u);
  }
  for (const auto& [pos, f] : sheet.formulas) {
    if (outside(pos.first, pos.second)) return "cell beyond the sheet: " + cellName(pos.first, pos.second);
    bits.try_emplace(pos, 0u);
  }
  if (bits.size() > limits.maxCells) return "too many cells";

  // Written beside the target and renamed over it: a reader never sees half a workbook, and two
  // stations writing the same file leave one whole. A link planted at the target is refused.
  if (rt::isLinkAt(path)) return rt::linkRefusedText(path);
  const std::string tmp = besideFile(path);
  if (tmp.empty()) return "cannot create " + path;
  struct Scratch {
    std::string path;
    ~Scratch() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove(path, ec);
    }
  } scratch{tmp};
  lxw_workbook* wb = workbook_new(tmp.c_str());
  if (!wb) return "cannot create " + path;
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.data.name.empty() ? nullptr : sheet.data.name.c_str());
  if (!ws) {
    workbook_close(wb);
    return "bad sheet name: " + sheet.data.name;
  }
  lxw_format* formats[8] = {};
  auto format = [&](unsigned b) -> lxw_format* {
    if (b == 0) return nullptr;
    if (!formats[b]) {
      lxw_format* f = workbook_add_format(wb);
      if (b & kBold) format_set_bold(f);
      if (b & kUpward) format_set_rotation(f, 90);
      if (b & kFramed) format_set_border(f, LXW_BORDER_THIN);
      formats[b] = f;
    }
    return formats[b];
  };
  std::map<std::uint32_t, double> widths;
  lxw_error err = LXW_NO_ERROR;
  for (const auto& [pos, b] : bits) {
    const auto row = static_cast<lxw_row_t>(pos.first);
    const auto col = static_cast<lxw_col_t>(pos.second);
    std::size_t chars = 0;
    lxw_error e = LXW_NO_ERROR;
    if (const auto f = sheet.formulas.find(pos); f != sheet.formulas.end()) {
      const std::string text = f->second.text.empty() || f->second.text[0] == '=' ? f->second.text : "=" + f->second.text;
      e = worksheet_write_formula_num(ws, row, col, text.c_str(), format(b), f->second.value);
      chars = numberText(f->second.value).size();
    } else {
      const SheetCell& cell = sheet.data.at(pos.first, pos.second);
      if (cell.kind == SheetCell::Kind::Number) {
        e = worksheet_write_number(ws, row, col, cell.number, format(b));
        chars = numberText(cell.number).size();
      } else if (cell.kind == SheetCell::Kind::Text) {
        e = worksheet_write_string(ws, row, col, cell.text.c_str(), format(b));
        chars = charCount(cell.text);
      } else {
        e = worksheet_write_blank(ws, row, col, format(b));
      }
    }
    if (e != LXW_NO_ERROR && err == LXW_NO_ERROR) err = e;
    if (sheet.fitColumns && chars > 0) {
      double& w = widths[pos.second];
      w = std::max(w, std::min(255.0, contentWidth(chars, b)));
    }
  }
  for (const auto& [col, w] : widths)
    worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), w, nullptr);
  if (sheet.printScale != 100) worksheet_set_print_scale(ws, static_cast<uint16_t>(sheet.printScale));
  const lxw_error closed = workbook_close(wb);
  if (err != LXW_NO_ERROR) return std::string(lxw_strerror(err)) + ": " + path;
  if (closed != LXW_NO_ERROR) return std::string(lxw_strerror(closed)) + ": " + path;
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) return "cannot replace " + path + ": " + ec.message();
  scratch.path.clear();
  rt::syncDir(std::filesystem::path(path).parent_path().string());
  return {};
}

}  // namespace vab::office
