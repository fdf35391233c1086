// Small .docx and .odt packages written for the tests: paragraphs of runs, as a word processor
// splits a paragraph's text over runs of different formatting.
#pragma once

#include <zip.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vab::testing {

using Runs = std::vector<std::string>;

inline std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// A package of the named parts, in order; `stored` parts are not compressed.
inline void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts,
                     const std::string& storedPart = "") {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return;
  for (const auto& [name, bytes] : parts) {
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    const zip_int64_t idx = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    if (name == storedPart) zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
  }
  zip_close(z);
}

inline std::string docxDocument(const std::vector<Runs>& paragraphs) {
  std::string body;
  for (const Runs& p : paragraphs) {
    body += "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>";
    for (const std::string& r : p) body += "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + xmlEscaped(r) + "</w:t></w:r>";
    body += "</w:p>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
         body + "</w:body></w:document>";
}

inline void writeDocx(const std::string& path, const std::vector<Runs>& paragraphs) {
  writeZip(path, {{"[Content_Types].xml",
                   "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                   "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
                  {"word/document.xml", docxDocument(paragraphs)}});
}

inline void writeOdt(const std::string& path, const std::vector<Runs>& paragraphs) {
  std::string body;
  for (const Runs& p : paragraphs) {
    body += "<text:p text:style-name=\"P1\">";
    for (size_t i = 0; i < p.size(); ++i)
      body += i == 0 ? xmlEscaped(p[i]) : "<text:span text:style-name=\"T1\">" + xmlEscaped(p[i]) + "</text:span>";
    body += "</text:p>";
  }
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
      "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>";
  writeZip(path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                  {"content.xml", content},
                  {"META-INF/manifest.xml",
                   "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>"}},
           "mimetype");
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes of one part of a package ("" when it has none).
inline std::string partBytes(const std::string& path, const std::string& part) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return {};
  std::string out;
  zip_stat_t st;
  if (zip_stat(z, part.c_str(), 0, &st) == 0) {
    out.resize(st.size);
    zip_file_t* f = zip_fopen(z, part.c_str(), 0);
    if (f) {
      zip_fread(f, out.data(), st.size);
      zip_fclose(f);
    }
  }
  zip_discard(z);
  return out;
}

// The name of the first entry of a package (an OpenDocument package's must be "mimetype").
inline std::string firstEntry(const std::string& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return {};
  const char* n = zip_get_name(z, 0, 0);
  std::string out = n ? n : "";
  zip_discard(z);
  return out;
}

}  // namespace vab::testing
