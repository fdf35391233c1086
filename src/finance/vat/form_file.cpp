#include "finance/vat/form_file.h"

#include "finance/vat/invoice_report_text.h"

namespace vab::finance::vat {

namespace {
constexpr const char* kCrLf = "\r\n";
}  // namespace

std::string formFileHead(const FormFileHead& h) {
  std::string out;
  auto line = [&](const std::string& l) { out += l + kCrLf; };
  line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  line("  <nyomtatvanyok xmlns=\"http://www.apeh.hu/abev/nyomtatvanyok/2005/01\">");
  line("  <abev>");
  line("    <hibakszama>0</hibakszama>");
  line("    <hash>" + h.hash + "</hash>");
  line("    <programverzio>" + h.programVersion + "</programverzio>");
  line("  </abev>");
  line("  <nyomtatvany>");
  line("    <nyomtatvanyinformacio>");
  line("      <nyomtatvanyazonosito>" + h.identifier + "</nyomtatvanyazonosito>");
  line("      <nyomtatvanyverzio>" + h.version + "</nyomtatvanyverzio>");
  line("      <adozo>");
  line("        <nev>" + h.name + "</nev>");
  line("        <adoszam>" + report_text::plain(h.taxNumber) + "</adoszam>");
  line("      </adozo>");
  line("      <idoszak>");
  line("        <tol>" + h.from + "</tol>");
  line("        <ig>" + h.to + "</ig>");
  line("      </idoszak>");
  if (h.noteLine) line("        <megjegyzes></megjegyzes>");
  line("    </nyomtatvanyinformacio>");
  line("    <mezok>");
  return out;
}

std::string formFileClosing() { return std::string("    </mezok>") + kCrLf + "  </nyomtatvany>" + kCrLf + "</nyomtatvanyok>" + kCrLf; }

}  // namespace vab::finance::vat
