#include "platform/office/xlsx_sheet.h"

#include "platform/office/xls_sheet.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <charconv>
#include <cstring>
#include <memory>

namespace vab::office {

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

std::string content(const xmlNode* n) {
  std::string s;
  for (const xmlNode* c = n->children; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      s += reinterpret_cast<const char*>(c->content);
  return s;
}

const xmlNode* child(const xmlNode* n, const char* local) {
  for (const xmlNode* c = n->children; c; c = c->next)
    if (named(c, local)) return c;
  return nullptr;
}

// The text of a shared or inline string: its own <t>, or the <t> of every run; phonetic hints
// are not part of it.
std::string stringItem(const xmlNode* item) {
  std::string s;
  for (const xmlNode* c = item->children; c; c = c->next) {
    if (named(c, "t")) s += content(c);
    else if (named(c, "r"))
      for (const xmlNode* t = c->children; t; t = t->next)
        if (named(t, "t")) s += content(t);
  }
  return s;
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
  return res.ec == std::errc() && res.ptr == e;
}

std::string readSheet(const Package& pkg, const std::string& sheetPart, const std::vector<std::string>& shared,
                      const SheetReadLimits& lim, SheetData& out) {
  std::string err;
  const Doc doc = pkg.parse(sheetPart, err);
  if (!doc) return err;
  const xmlNode* data = child(xmlDocGetRootElement(doc.get()), "sheetData");
  if (!data) return {};  // a sheet without cells
  std::uint64_t nextRow = 0;
  for (const xmlNode* r = data->children; r; r = r->next) {
    if (!named(r, "row")) continue;
    std::uint64_t row = nextRow;
    const std::string rAttr = attr(r, "r");
    if (!rAttr.empty()) {
      double v = 0;
      if (!parseNumber(rAttr, v) || v < 1 || v > lim.maxRows || v != static_cast<double>(static_cast<std::uint64_t>(v)))
        return "the first sheet has a bad row number: " + rAttr.substr(0, 20);
      row = static_cast<std::uint64_t>(v) - 1;
    }
    if (row >= lim.maxRows) return "the first sheet has more rows than allowed";
    nextRow = row + 1;
    std::uint64_t nextCol = 0;
    for (const xmlNode* c = r->children; c; c = c->next) {
      if (!named(c, "c")) continue;
      std::uint32_t cr = static_cast<std::uint32_t>(row), cc = 0;
      const std::string ref = attr(c, "r");
      if (!ref.empty()) {
        if (!cellRef(ref, lim, cr, cc)) return "the first sheet has a bad cell reference: " + ref.substr(0, 20);
      } else {
        if (nextCol >= lim.maxColumns) return "the first sheet has more columns than allowed";
        cc = static_cast<std::uint32_t>(nextCol);
      }
      nextCol = static_cast<std::uint64_t>(cc) + 1;
      const std::string type = attr(c, "t");
      const xmlNode* v = child(c, "v");
      SheetCell cell;
      if (type == "inlineStr") {
        if (const xmlNode* is = child(c, "is")) cell = SheetCell::str(stringItem(is));
      } else if (!v) {
        continue;  // styled but empty
      } else if (type == "s") {
        double idx = -1;
        if (!parseNumber(content(v), idx) || idx < 0 || idx >= static_cast<double>(shared.size()) ||
            idx != static_cast<double>(static_cast<size_t>(idx)))
          return "the first sheet's cell " + ref.substr(0, 20) + " names a missing shared text";
        cell = SheetCell::str(shared[static_cast<size_t>(idx)]);
      } else if (type == "str" || type == "e" || type == "d") {
        cell = SheetCell::str(content(v));
      } else {  // "n", "b" or none
        double num = 0;
        if (!parseNumber(content(v), num))
          return "the first sheet's cell " + ref.substr(0, 20) + " holds a bad number";
        cell = SheetCell::num(num);
      }
      if (cell.empty()) continue;
      auto [it, added] = out.cells.insert_or_assign({cr, cc}, std::move(cell));
      (void)it;
      if (added && out.cells.size() > lim.maxCells) return "the first sheet has more cells than allowed";
      out.rows = std::max(out.rows, cr + 1);
      out.columns = std::max(out.columns, cc + 1);
    }
  }
  return {};
}

// Where the first sheet (in the workbook's order) and the shared texts are kept, and the sheet's
// name.
std::string locateParts(const Package& pkg, std::string& sheetPart, std::string& sharedPart, std::string* sheetName = nullptr) {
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
  if (sheetPart.empty()) return "the workbook does not say where its first sheet is";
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

std::string columnName(std::uint32_t col) {
  std::string s;
  for (std::uint64_t c = std::uint64_t(col) + 1; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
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
  if (isXlsWorkbook(path)) return readXlsFirstSheet(path, out, limits);
  out = SheetData();
  zip_t* z = nullptr;
  std::string err = openPackage(path, ZIP_RDONLY, z);
  if (!err.empty()) return err;
  const Package pkg(z, limits);
  std::string sheetPart, sharedPart, sheetName;
  err = locateParts(pkg, sheetPart, sharedPart, &sheetName);
  if (!err.empty()) return err;

  std::vector<std::string> shared;
  if (!sharedPart.empty()) {
    const Doc sst = pkg.parse(sharedPart, err);
    if (!sst) return err;
    for (const xmlNode* n = xmlDocGetRootElement(sst.get())->children; n; n = n->next)
      if (named(n, "si")) shared.push_back(stringItem(n));
  }
  err = readSheet(pkg, sheetPart, shared, limits, out);
  if (!err.empty()) out = SheetData();
  else out.name = sheetName;
  return err;
}

std::string updateFirstSheet(const std::string& path, const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>& cells,
                             const SheetReadLimits& limits) {
  for (const auto& [pos, cell] : cells)
    if (pos.first >= limits.maxRows || pos.second >= limits.maxColumns) return "a cell outside the sheet cannot be written";
  if (isXlsWorkbook(path)) return path + " is an .xls workbook, which cannot be written";
  zip_t* z = nullptr;
  std::string err = openPackage(path, 0, z);
  if (!err.empty()) return err;
  Package pkg(z, limits);
  std::string sheetPart, sharedPart;
  err = locateParts(pkg, sheetPart, sharedPart);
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
  for (const auto& [pos, cell] : cells) {
    const auto [row, col] = pos;
    xmlNode* rowNode = nullptr;
    xmlNode* nextRowNode = nullptr;
    std::uint64_t nextRow = 0;
    for (xmlNode* r = data->children; r; r = r->next) {
      if (!named(r, "row")) continue;
      double v = static_cast<double>(nextRow + 1);
      const std::string rAttr = attr(r, "r");
      if (!rAttr.empty() && !parseNumber(rAttr, v)) return "the first sheet has a bad row number: " + rAttr.substr(0, 20);
      const std::uint64_t idx = v < 1 ? 0 : static_cast<std::uint64_t>(v) - 1;
      nextRow = idx + 1;
      if (idx == row) rowNode = r;
      if (idx > row) {
        nextRowNode = r;
        break;
      }
      if (rowNode) break;
    }
    if (!rowNode) {
      rowNode = newElement(data, "row");
      place(data, rowNode, nextRowNode);
      setAttr(rowNode, "r", std::to_string(row + 1));
    }
    xmlNode* cellNode = nullptr;
    xmlNode* nextCellNode = nullptr;
    std::uint64_t nextCol = 0;
    for (xmlNode* c = rowNode->children; c; c = c->next) {
      if (!named(c, "c")) continue;
      std::uint32_t cr = row, cc = static_cast<std::uint32_t>(nextCol);
      const std::string ref = attr(c, "r");
      if (!ref.empty() && !cellRef(ref, limits, cr, cc)) return "the first sheet has a bad cell reference: " + ref.substr(0, 20);
      nextCol = std::uint64_t(cc) + 1;
      if (cc == col) {
        cellNode = c;
        break;
      }
      if (cc > col) {
        nextCellNode = c;
        break;
      }
    }
    if (!cellNode) {
      cellNode = newElement(rowNode, "c");
      place(rowNode, cellNode, nextCellNode);
      setAttr(cellNode, "r", columnName(col) + std::to_string(row + 1));
    }
    putValue(cellNode, cell);
  }
  xmlChar* buf = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc.get(), &buf, &size, "UTF-8");
  if (!buf) return "the first sheet cannot be written: " + path;
  const std::string bytes(reinterpret_cast<const char*>(buf), static_cast<size_t>(size));
  xmlFree(buf);
  if (!pkg.replace(sheetPart, bytes)) return "the first sheet cannot be written: " + path;
  return pkg.close(path);
}

namespace {

// A new workbook of one sheet; `fill` is handed the call that puts one cell by row and column.
template <class Fill>
std::string writeWorkbook(const std::string& path, const std::string& sheetName, Fill fill) {
  lxw_workbook* wb = workbook_new(path.c_str());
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
  return err == LXW_NO_ERROR ? std::string() : std::string(lxw_strerror(err)) + ": " + path;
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

}  // namespace vab::office
