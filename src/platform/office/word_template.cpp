#include "platform/office/word_template.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/rt/files.h"
#include "platform/rt/safe_write.h"

namespace vab::office {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

std::string lowerExt(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

bool isElem(const xmlNode* n, const char* ns, const char* local) {
  return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

bool isParagraph(const xmlNode* n, TemplateFormat f) {
  if (f == TemplateFormat::Docx) return isElem(n, kWordNs, "p");
  return isElem(n, kTextNs, "p") || isElem(n, kTextNs, "h");
}

void collectParagraphs(xmlNode* n, TemplateFormat f, std::vector<xmlNode*>& out) {
  for (xmlNode* c = n; c; c = c->next) {
    if (isParagraph(c, f)) out.push_back(c);
    if (c->children) collectParagraphs(c->children, f, out);
  }
}

std::string nodeText(const xmlNode* n) {
  xmlChar* s = xmlNodeGetContent(n);
  std::string out = s ? reinterpret_cast<const char*>(s) : "";
  xmlFree(s);
  return out;
}

// The pieces of a paragraph's own text (nested paragraphs of text boxes and notes have theirs).
// Word: the w:t elements and w:tab; OpenDocument: text nodes, text:s and text:tab.
void ownPieces(xmlNode* p, TemplateFormat f, std::vector<xmlNode*>& out) {
  for (xmlNode* c = p->children; c; c = c->next) {
    if (isParagraph(c, f)) continue;
    if (f == TemplateFormat::Docx) {
      if (isElem(c, kWordNs, "t") || isElem(c, kWordNs, "tab")) {
        out.push_back(c);
        continue;
      }
    } else {
      if (c->type == XML_TEXT_NODE || isElem(c, kTextNs, "s") || isElem(c, kTextNs, "tab")) {
        out.push_back(c);
        continue;
      }
    }
    if (c->type == XML_ELEMENT_NODE) ownPieces(c, f, out);
  }
}

std::string attrOf(const xmlNode* n, const char* ns, const char* name) {
  xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

std::string paragraphText(xmlNode* p, TemplateFormat f) {
  std::vector<xmlNode*> pieces;
  ownPieces(p, f, pieces);
  std::string out;
  for (xmlNode* n : pieces) {
    if (isElem(n, kWordNs, "tab") || isElem(n, kTextNs, "tab")) {
      out += '\t';
    } else if (isElem(n, kTextNs, "s")) {
      const std::string c = attrOf(n, kTextNs, "c");
      long count = c.empty() ? 1 : std::strtol(c.c_str(), nullptr, 10);
      out.append(static_cast<size_t>(std::clamp(count, 1L, 1000L)), ' ');
    } else {
      out += nodeText(n);
    }
  }
  return out;
}

void setPlainText(xmlNode* n, const std::string& text) {
  xmlNodeSetContent(n, nullptr);
  // xmlNodeAddContentLen takes the text as it is: no entity of the value is interpreted.
  xmlNodeAddContentLen(n, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
}

void unlinkFree(xmlNode* n) {
  xmlUnlinkNode(n);
  xmlFreeNode(n);
}

// Word: the first w:t takes the whole text (blanks kept), every other piece goes; a paragraph
// without a text run gets one.
void replaceWord(xmlDoc* doc, xmlNode* p, const std::string& text) {
  std::vector<xmlNode*> pieces;
  ownPieces(p, TemplateFormat::Docx, pieces);
  xmlNode* first = nullptr;
  for (xmlNode* n : pieces) {
    if (!first && isElem(n, kWordNs, "t")) {
      first = n;
      continue;
    }
    unlinkFree(n);
  }
  if (!first) {
    xmlNs* ns = p->ns;
    xmlNode* run = xmlNewChild(p, ns, reinterpret_cast<const xmlChar*>("r"), nullptr);
    first = xmlNewChild(run, ns, reinterpret_cast<const xmlChar*>("t"), nullptr);
  }
  setPlainText(first, text);
  xmlNs* xmlns = xmlSearchNsByHref(doc, first, XML_XML_NAMESPACE);
  if (xmlns) xmlSetNsProp(first, xmlns, reinterpret_cast<const xmlChar*>("space"), reinterpret_cast<const xmlChar*>("preserve"));
}

// OpenDocument collapses blanks: a run of them is one blank and text:s for the rest, a tab is
// text:tab, all put where the first text piece stood.
void replaceOdt(xmlNode* p, const std::string& text) {
  std::vector<xmlNode*> pieces;
  ownPieces(p, TemplateFormat::Odt, pieces);
  xmlNode* anchor = nullptr;
  for (xmlNode* n : pieces) {
    if (!anchor && n->type == XML_TEXT_NODE) {
      anchor = n;
      continue;
    }
    unlinkFree(n);
  }
  xmlNs* ns = xmlSearchNsByHref(p->doc, p, reinterpret_cast<const xmlChar*>(kTextNs));
  xmlNode* parent = anchor ? anchor->parent : p;
  std::vector<xmlNode*> made;
  std::string chunk;
  auto flush = [&] {
    if (chunk.empty()) return;
    made.push_back(xmlNewTextLen(reinterpret_cast<const xmlChar*>(chunk.data()), static_cast<int>(chunk.size())));
    chunk.clear();
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\t') {
      flush();
      made.push_back(xmlNewNode(ns, reinterpret_cast<const xmlChar*>("tab")));
      ++i;
    } else if (text[i] == ' ') {
      size_t j = i;
      while (j < text.size() && text[j] == ' ') ++j;
      const size_t run = j - i;
      // A leading blank or a run of them would be dropped: all but one (or all, at the start) as text:s.
      const bool atStart = i == 0;
      if (!atStart) chunk += ' ';
      const size_t extra = atStart ? run : run - 1;
      if (extra > 0) {
        flush();
        xmlNode* s = xmlNewNode(ns, reinterpret_cast<const xmlChar*>("s"));
        if (extra > 1) xmlNewNsProp(s, ns, reinterpret_cast<const xmlChar*>("c"), reinterpret_cast<const xmlChar*>(std::to_string(extra).c_str()));
        made.push_back(s);
      }
      i = j;
    } else {
      chunk += text[i++];
    }
  }
  flush();
  // An element stands in for the first piece: libxml2 merges a text node added beside another
  // text node into it, which would take the new text into the node that goes.
  xmlNode* place = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("place"));
  if (anchor) {
    xmlAddPrevSibling(anchor, place);
    unlinkFree(anchor);
  } else {
    xmlAddChild(parent, place);
  }
  for (xmlNode* m : made) xmlAddPrevSibling(place, m);
  unlinkFree(place);
}

struct Package {
  TemplateFormat format = TemplateFormat::Other;
  std::string bytes;   // the package file
  std::string part;    // the document part's name
  std::string xml;     // its bytes
};

// Reads the template file and its document part, within the limits. Empty on success.
std::string loadPackage(const std::string& path, const TemplateLimits& limits, Package& pkg) {
  const std::string name = fileName(path);
  pkg.format = templateFormatOf(path);
  if (pkg.format == TemplateFormat::BinaryDoc)
    return "A(z) " + name + " bináris Word (.DOC) minta, ez nem tölthető ki: mentse .docx vagy .odt formában.";
  if (pkg.format == TemplateFormat::Other) return "A(z) " + name + " nem .docx vagy .odt minta állomány.";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "Nem található a(z) " + name + " minta állomány.";
  if (static_cast<std::uint64_t>(st.st_size) > limits.maxFileBytes) return "A(z) " + name + " minta állomány túl nagy.";
  std::string err;
  if (!rt::readFile(path, pkg.bytes, &err)) return "A(z) " + name + " minta állomány nem olvasható.";
  if (pkg.bytes.size() >= 4 && std::memcmp(pkg.bytes.data(), "\xD0\xCF\x11\xE0", 4) == 0)
    return "A(z) " + name + " bináris Word (.DOC) állomány, ez nem tölthető ki: mentse .docx vagy .odt formában.";
  if (pkg.bytes.size() < 4 || std::memcmp(pkg.bytes.data(), "PK\x03\x04", 4) != 0)
    return "A(z) " + name + " nem dokumentum csomag (sérült vagy nem .docx/.odt állomány).";
  pkg.part = pkg.format == TemplateFormat::Docx ? "word/document.xml" : "content.xml";

  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_buffer_create(pkg.bytes.data(), pkg.bytes.size(), 0, &ze);
  if (!src) return "A(z) " + name + " minta állomány nem olvasható.";
  std::unique_ptr<zip_t, ZipDiscard> z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze));
  zip_error_fini(&ze);
  if (!z) {
    zip_source_free(src);
    return "A(z) " + name + " sérült dokumentum csomag.";
  }
  const zip_int64_t idx = zip_name_locate(z.get(), pkg.part.c_str(), 0);
  if (idx < 0) return "A(z) " + name + " nem " + (pkg.format == TemplateFormat::Docx ? "Word" : "OpenDocument") + " dokumentum (nincs " + pkg.part + ").";
  zip_stat_t zs;
  zip_stat_init(&zs);
  if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(idx), 0, &zs) != 0 || !(zs.valid & ZIP_STAT_SIZE))
    return "A(z) " + name + " sérült dokumentum csomag.";
  if (zs.size > limits.maxPartBytes) return "A(z) " + name + " dokumentuma kibontva túl nagy.";
  std::unique_ptr<zip_file_t, ZipFileClose> f(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(idx), 0));
  if (!f) return "A(z) " + name + " sérült dokumentum csomag.";
  // One byte past the stated size is asked for: a part that unpacks to more than it says is refused.
  pkg.xml.assign(static_cast<size_t>(zs.size) + 1, '\0');
  zip_uint64_t got = 0;
  while (got < pkg.xml.size()) {
    const zip_int64_t n = zip_fread(f.get(), pkg.xml.data() + got, pkg.xml.size() - got);
    if (n < 0) return "A(z) " + name + " sérült dokumentum csomag.";
    if (n == 0) break;
    got += static_cast<zip_uint64_t>(n);
  }
  if (got != zs.size) return "A(z) " + name + " sérült dokumentum csomag.";
  pkg.xml.resize(static_cast<size_t>(got));
  return {};
}

// The document part parsed: no network, no entities, no document type.
std::string parsePart(const Package& pkg, const std::string& path, Doc& doc) {
  const std::string name = fileName(path);
  if (pkg.xml.size() > static_cast<size_t>(INT_MAX)) return "A(z) " + name + " dokumentuma kibontva túl nagy.";
  doc.reset(xmlReadMemory(pkg.xml.data(), static_cast<int>(pkg.xml.size()), pkg.part.c_str(), nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc || !xmlDocGetRootElement(doc.get())) return "A(z) " + name + " dokumentuma nem érvényes XML.";
  if (doc->intSubset || doc->extSubset) return "A(z) " + name + " dokumentuma dokumentumtípust hordoz, nem használható.";
  return {};
}

}  // namespace

TemplateFormat templateFormatOf(const std::string& path) {
  const std::string ext = lowerExt(path);
  if (ext == ".docx") return TemplateFormat::Docx;
  if (ext == ".odt") return TemplateFormat::Odt;
  if (ext == ".doc") return TemplateFormat::BinaryDoc;
  return TemplateFormat::Other;
}

bool fillableTemplateName(const std::string& path) {
  const TemplateFormat f = templateFormatOf(path);
  return f == TemplateFormat::Docx || f == TemplateFormat::Odt;
}

std::string readTemplateParagraphs(const std::string& path, std::vector<std::string>& out, const TemplateLimits& limits) {
  out.clear();
  Package pkg;
  std::string err = loadPackage(path, limits, pkg);
  if (!err.empty()) return err;
  Doc doc;
  if (!(err = parsePart(pkg, path, doc)).empty()) return err;
  std::vector<xmlNode*> paragraphs;
  collectParagraphs(xmlDocGetRootElement(doc.get()), pkg.format, paragraphs);
  if (paragraphs.size() > limits.maxParagraphs) return "A(z) " + fileName(path) + " túl sok bekezdést tartalmaz.";
  for (xmlNode* p : paragraphs) out.push_back(paragraphText(p, pkg.format));
  return {};
}

std::string fillTemplate(const std::string& source, const std::string& target, const ParagraphFill& fill,
                         const TemplateLimits& limits) {
  std::error_code ec;
  if (fs::equivalent(source, target, ec))
    return "A kitöltött dokumentum nem kerülhet a(z) " + fileName(source) + " minta helyére.";
  Package pkg;
  std::string err = loadPackage(source, limits, pkg);
  if (!err.empty()) return err;
  Doc doc;
  if (!(err = parsePart(pkg, source, doc)).empty()) return err;
  std::vector<xmlNode*> paragraphs;
  collectParagraphs(xmlDocGetRootElement(doc.get()), pkg.format, paragraphs);
  if (paragraphs.size() > limits.maxParagraphs) return "A(z) " + fileName(source) + " túl sok bekezdést tartalmaz.";

  bool changed = false;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const std::optional<std::string> text = fill(paragraphText(paragraphs[i], pkg.format), i + 1);
    if (!text) continue;
    changed = true;
    if (pkg.format == TemplateFormat::Docx) replaceWord(doc.get(), paragraphs[i], *text);
    else replaceOdt(paragraphs[i], *text);
  }

  std::string out = pkg.bytes;
  if (changed) {
    xmlChar* buf = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &buf, &size, "UTF-8");
    if (!buf) return "A(z) " + fileName(target) + " nem írható: a dokumentum nem állítható elő.";
    const std::string xml(reinterpret_cast<const char*>(buf), static_cast<size_t>(size));
    xmlFree(buf);

    // The package rebuilt in memory: the other parts are copied as they are (the OpenDocument
    // "mimetype" stays first and stored).
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(pkg.bytes.data(), pkg.bytes.size(), 0, &ze);
    if (!src) return "A(z) " + fileName(target) + " nem írható.";
    zip_source_keep(src);
    zip_t* z = zip_open_from_source(src, 0, &ze);
    zip_error_fini(&ze);
    if (!z) {
      zip_source_free(src);
      zip_source_free(src);
      return "A(z) " + fileName(source) + " sérült dokumentum csomag.";
    }
    zip_source_t* part = zip_source_buffer(z, xml.data(), xml.size(), 0);
    const zip_int64_t idx = zip_name_locate(z, pkg.part.c_str(), 0);
    if (!part || idx < 0 || zip_file_replace(z, static_cast<zip_uint64_t>(idx), part, 0) != 0) {
      if (part) zip_source_free(part);
      zip_discard(z);
      zip_source_free(src);
      return "A(z) " + fileName(target) + " nem írható.";
    }
    if (zip_close(z) != 0) {
      zip_discard(z);
      zip_source_free(src);
      return "A(z) " + fileName(target) + " nem írható.";
    }
    out.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    bool ok = zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(src) == 0;
    if (ok) {
      out.resize(static_cast<size_t>(st.size));
      const zip_int64_t n = zip_source_read(src, out.data(), st.size);
      ok = n == static_cast<zip_int64_t>(st.size);
      zip_source_close(src);
    }
    zip_source_free(src);
    if (!ok) return "A(z) " + fileName(target) + " nem írható.";
  }
  std::string why;
  if (!rt::writeFileReplacing(target, out, &why)) return "A(z) " + fileName(target) + " nem írható: " + why;
  return {};
}

}  // namespace vab::office
