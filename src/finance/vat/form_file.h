// The file that the tax authority's form-filling program imports: one writer for every form the
// system prepares (its identifier, version, the form program's hash and version), the taxpayer and
// the period in the head, the fields in between, and the closing lines.
#pragma once

#include <string>

namespace vab::finance::vat {

struct FormFileHead {
  std::string identifier;      // the form's identifier ("PTGSZLAH", "19A60")
  std::string version;         // the form's version ("2.0")
  std::string hash;            // the form program's hash of the form
  std::string programVersion;  // "v.2.64.0"
  std::string name;            // the taxpayer's name, ready for an element
  std::string taxNumber;       // the tax number as text (made safe here)
  std::string from, to;        // the period's first and last day, yyyymmdd
  bool noteLine = false;       // the empty note line some forms carry
};

// The lines up to and including "    <mezok>", each followed by CR LF.
std::string formFileHead(const FormFileHead& h);
// "    </mezok>", "  </nyomtatvany>", "</nyomtatvanyok>", each followed by CR LF.
std::string formFileClosing();

}  // namespace vab::finance::vat
