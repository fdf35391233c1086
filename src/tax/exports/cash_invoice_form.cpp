// The cash-invoice report's form file: four text blocks with placeholder words, filled per file,
// per page (invoice date) and per reported invoice; buyers that are businesses, that show a tax
// number in their address or that live at the installation's foreign place are left out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finance/vat/invoice_report_text.h"
#include "finance/vat/tax_xml_text.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "tax/exports/cash_invoice_report.h"
#include "tax/exports/xml_writer.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/hungarian.h"

namespace vab::tax::exports::cash_report {

using finance::RTRIMW;
using finance::URESSZEGMDEL;
using rt::Value;
namespace report_text = finance::vat::report_text;

namespace {

constexpr const char* kCrLf = "\r\n";

std::string lines(std::initializer_list<std::string_view> list) {
  std::string out;
  for (std::string_view l : list) {
    out += l;
    out += kCrLf;
  }
  return out;
}

std::string mezo(std::string_view id, std::string_view content) {
  return "      <mezo eazon=\"" + std::string(id) + "\">" + std::string(content) + "</mezo>" + kCrLf;
}

using Pairs = std::vector<std::pair<std::string_view, std::string>>;

// The block with its placeholder words replaced, the pairs tried in order at each place of the
// block. Only the block's own text is searched: a value that happens to hold a placeholder word
// (a firm called "TELEPNEV Kft.") is written as it stands.
std::string fill(std::string_view block, const Pairs& given) {
  // Every value is an element's content: it passes the XML writer's last guard.
  Pairs pairs = given;
  for (auto& p : pairs) p.second = xmlContent(p.second);
  std::string out;
  out.reserve(block.size() + 64);
  size_t i = 0;
  while (i < block.size()) {
    bool hit = false;
    for (const auto& [word, value] : pairs) {
      if (block.compare(i, word.size(), word) == 0) {
        out += value;
        i += word.size();
        hit = true;
        break;
      }
    }
    if (!hit) out += block[i++];
  }
  return out;
}

std::string four(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

bool endsWith(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }
bool contains(std::string_view hay, std::string_view needle) { return !needle.empty() && hay.find(needle) != std::string_view::npos; }

std::string part(const std::vector<std::string>& seat, size_t i) { return i < seat.size() ? seat[i] : std::string(); }

// Per-installation texts: the site name of every page and the foreign place whose buyers are
// not reported (both empty when unset).
std::string installationText(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(rt::alltrim(v)) : std::string();
}

// The company forms whose buyers the report leaves out (upper case, as H_UPPER gives them).
constexpr std::string_view kCompanyForms[] = {"KFT", " BT", "BETÉTI TÁRSASÁG", "SZÖVETKEZET", "ÖNKORMÁNYZAT", "IGAZGATÓSÁG", "E.V."};

using vab::say;

}  // namespace

std::string KPSZLAHEADER() {
  return lines({"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                "  <nyomtatvanyok xmlns=\"http://www.apeh.hu/abev/nyomtatvanyok/2005/01\">",
                "  <abev>",
                "    <hibakszama>0</hibakszama>",
                "    <hash>827ecdca4cbc5242fa3c0130f4bb94c1defacf38</hash>",
                "    <programverzio>v.2.91.0</programverzio>",
                "  </abev>",
                "  <nyomtatvany>",
                "    <nyomtatvanyinformacio>",
                "      <nyomtatvanyazonosito>PTGSZLAH</nyomtatvanyazonosito>",
                "      <nyomtatvanyverzio>5.0</nyomtatvanyverzio>",
                "      <adozo>",
                "        <nev>ADOZONEV</nev>",
                "        <adoszam>ADOZOADOSZ</adoszam>",
                "      </adozo>",
                "      <idoszak>",
                "        <tol>DATTOL</tol>",
                "        <ig>DATIG</ig>",
                "      </idoszak>",
                "    </nyomtatvanyinformacio>",
                "    <mezok>"});
}

std::string KPSZLAFEJ() {
  return mezo("0A0001C001A", "ADOZOADOSZ") + mezo("0A0001C004A", "ADOZONEV") + mezo("0A0001C007A", "CEGIRSZAM") +
         mezo("0A0001C008A", "CEGVAROS") + mezo("0A0001C009A", "CEGUTCA") + mezo("0A0001C010A", "CEGKOZTER") +
         mezo("0A0001C011A", "CEGHSZAM") + mezo("0A0001C018A", "TELEPIRSZAM") + mezo("0A0001C019A", "TELEPVAROS") +
         mezo("0A0001C020A", "TELEPUTCA") + mezo("0A0001C021A", "TELEPKOZTER") + mezo("0A0001C022A", "TELEPHSZAM") +
         mezo("0A0001C027A", "UGYINT") + mezo("0A0001C028A", "UITELEFON") + mezo("0A0001D001A", "DATTOL") +
         mezo("0A0001D002A", "DATIG") + mezo("0A0001D005A", "DATUMDB");
}

std::string KPSZLADAT() {
  return mezo("0BDLAPB001A", "BIZDAT") + mezo("0BDLAPB002A", "1") + mezo("0BDLAPB003A", "ADOZOADOSZ") +
         mezo("0BDLAPB005A", "TELEPNEV") + mezo("0BDLAPB006A", "ADOZONEV") + mezo("0BDLAPB007A", "TELEPIRSZAM") +
         mezo("0BDLAPB008A", "TELEPVAROS") + mezo("0BDLAPB009A", "TELEPUTCA") + mezo("0BDLAPB010A", "TELEPKOZTER") +
         mezo("0BDLAPB011A", "TELEPHSZAM");
}

std::string KPSZLATET() {
  return mezo("0BDLAPC_SSZAA", "SZLASZAM") + mezo("0BDLAPC_SSZBA", "SZLATIP") + mezo("0BDLAPC_SSZCA", "ELOZMENY") +
         mezo("0BDLAPC_SSZDA", "VEVONEV") + mezo("0BDLAPC_SSZEA", "VEVOCIM") + mezo("0BDLAPC_SSZFA", "DEVNEM") +
         mezo("0BDLAPC_SSZGA", "ERTEK");
}

std::string cashReportText(const ReportPeriod& period, const IssuerData& issuer, const std::vector<std::string>& seat,
                           std::vector<CashInvoiceRow> rows, std::string* sideNames, std::string* sideAddresses) {
  const std::string tax = report_text::plain(issuer.taxNumber);
  const std::string from = period.first.dtos(), to = period.last.dtos();
  const Pairs common{{"ADOZOADOSZ", tax}, {"ADOZONEV", issuer.name}, {"DATTOL", from}, {"DATIG", to}, {"UGYINT", ""}, {"UITELEFON", ""}};
  std::string out = fill(KPSZLAHEADER(), common);

  Pairs fields = common;
  const std::pair<const char*, size_t> seatWords[] = {{"CEGIRSZAM", 0},   {"CEGVAROS", 1},   {"CEGUTCA", 2},    {"CEGKOZTER", 4},
                                                      {"CEGHSZAM", 3},    {"TELEPIRSZAM", 0}, {"TELEPVAROS", 1}, {"TELEPUTCA", 2},
                                                      {"TELEPKOZTER", 4}, {"TELEPHSZAM", 3}};
  for (const auto& [word, i] : seatWords) fields.emplace_back(word, part(seat, i));
  // The page count is known at the end: its placeholder stays until then.
  const std::string fieldList = URESSZEGMDEL(fill(KPSZLAFEJ(), fields));

  std::stable_sort(rows.begin(), rows.end(), [](const CashInvoiceRow& a, const CashInvoiceRow& b) { return a.date < b.date; });
  const std::string siteName = TO_WIN2(installationText("VAB_CASH_REPORT_SITE"));
  const std::string foreignPlace = H_UPPER(installationText("VAB_CASH_REPORT_FOREIGN_PLACE"));

  util::callIfExists("MOZIZ", {Value("E"), Value("Xml állomány létrehozása"), Value(), Value(), Value(static_cast<int64_t>(rows.size()))});
  std::string pages, names, addresses;
  rt::Date pageDate;
  int page = 0, row = 0, done = 0;
  for (CashInvoiceRow& r : rows) {
    util::callIfExists("MOZIZ", {Value(++done)});
    if (page == 0 || r.date != pageDate) {
      pageDate = r.date;
      ++page;
      row = 0;
      Pairs p{{"DLAP", four(page)}, {"BIZDAT", r.date.dtos()}, {"ADOZOADOSZ", tax}, {"ADOZONEV", issuer.name}, {"TELEPNEV", siteName}};
      for (size_t k = 5; k < std::size(seatWords); ++k) p.emplace_back(seatWords[k].first, part(seat, seatWords[k].second));
      pages += fill(KPSZLADAT(), p);  // the page's empty fields stay
    }
    std::string name(rt::rtrim(r.buyer.size() >= 1 ? r.buyer[0] : std::string()));
    if (endsWith(name, ",")) name.pop_back();
    std::string address(rt::rtrim(r.buyer.size() >= 3 ? r.buyer[2] : std::string()));
    if (contains(H_UPPER(address), "ADÓSZ")) continue;
    const std::string upperName = H_UPPER(name);
    if (std::any_of(std::begin(kCompanyForms), std::end(kCompanyForms), [&](std::string_view f) { return contains(upperName, f); }))
      continue;
    if (endsWith(address, ",")) address.pop_back();
    if (contains(H_UPPER(address), foreignPlace)) continue;
    r.number = std::string(rt::rtrim(r.number));
    names += r.number + " szla  " + TO_WIN(name) + kCrLf;
    addresses += r.number + " szla  " + TO_WIN(address) + kCrLf;
    ++row;
    const Pairs p{{"DLAP", four(page)},
                  {"_SSZ", four(row)},
                  {"SZLASZAM", report_text::plain(r.number)},
                  {"SZLATIP", r.kind == 0 ? "NOR" : "MN"},
                  {"ELOZMENY", r.kind == 0 ? std::string() : report_text::plain(rt::alltrim(r.referenced))},
                  {"VEVONEV", RTRIMW(name)},
                  {"VEVOCIM", RTRIMW(address)},
                  {"DEVNEM", r.currency.empty() ? std::string("HUF") : report_text::plain(r.currency)},
                  // Whole units however many digits they take: a form field never gets a cut amount.
                  {"ERTEK", report_text::wholeUnits(r.value)}};
    pages += URESSZEGMDEL(fill(KPSZLATET(), p));
  }
  out += fill(fieldList, {{"DATUMDB", std::to_string(page)}});
  out += pages;
  out += std::string("  </mezok>") + kCrLf + " </nyomtatvany>" + kCrLf + "</nyomtatvanyok>";
  util::callIfExists("MOZIZ", {Value("U")});
  if (sideNames) *sideNames = std::move(names);
  if (sideAddresses) *sideAddresses = std::move(addresses);
  return out;
}

bool KPSZLAXML(const ReportPeriod& period, const IssuerData& issuer, const std::vector<std::string>& seat,
               std::vector<CashInvoiceRow> rows) {
  std::string names, addresses;
  const std::string text = cashReportText(period, issuer, seat, std::move(rows), &names, &addresses);
  const std::string proposed = "KPSzlaJel" + rt::clock::today().dtos() + ".xml";

  // The save dialog; cancelled, the file goes into the data directory under the proposed name.
  std::vector<Value> args{Value(proposed), Value()};
  std::string chosen;
  if (rt::functionExists("MENTDIRSET")) chosen = rt::callFunction("MENTDIRSET", rt::Args(std::span<Value>(args))).stringOr("");
  if (std::string(rt::alltrim(chosen)).empty()) chosen = proposed;

  bool ok = true;
  const auto write = [&](const std::string& name, const std::string& data) {
    std::string path, detail;
    if (!rt::tryResolvePath(rt::taskDataDir(), name, path, &detail) || !rt::writeFileAtomic(path, data, &detail)) {
      say("Hiba az " + name + " írásakor !|" + detail);
      ok = false;
    }
  };
  write(chosen, text);
  // The lists are for the clerk's Windows tools: code page 1250.
  write("KPNEVEK.TXT", rt::fromUtf8Subst(names, rt::CodePage::Cp1250));
  write("KPCIMEK.TXT", rt::fromUtf8Subst(addresses, rt::CodePage::Cp1250));
  return ok;
}

}  // namespace vab::tax::exports::cash_report
