// The cash-invoice report for the tax authority's form-filling program: the period asked, the
// cash-paid sales invoices of it collected, one file written (envelope, page A, pages B), and
// the form program's import of it started on request.
#include "finance/vat/invoice_report.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/vat/address_split.h"
#include "finance/vat/form_file.h"
#include "finance/vat/invoice_report_text.h"
#include "finance/vat/tax_xml_text.h"
#include "platform/os/process_runner.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/list_helpers.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/sheet_columns.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::vat {

using rt::Value;
using util::callIfExists;

namespace {

std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); }

Value elem(const Value& a, int64_t i) {
  return a.isArray() && i >= 1 && static_cast<size_t>(i) <= a.asArray()->size() ? a.asArray()->at(i) : Value();
}

// The firm's tax number: a number right-aligned in 11 places; a text as it stands.
std::string taxText(const Value& v) {
  if (v.isNumeric()) return rt::str(v.asNumber(), 11, 0);
  return trimmed(v);
}

struct Installation {
  bool rafu = false, nepo = false, kaditezit = false;
};

// The firm data and the shop block from the firms table when the installation has one, else from
// site 1. The fixed shop names, addresses, clerk and phone that three installations print are
// their own installation data, not kept by the system: the firm's name and its addresses stand
// for them. False when neither table can be read.
bool firmData(const Installation& inst, ReportFirmData& firm, ShopBlock& shop, std::vector<std::string>& seat) {
  Value cegek;
  if (rt::findVar("cegek", cegek) && cegek.isArray()) {
    const Value v = lookup::KODKIF(cegek, Value(1), Value::array({Value(2), Value(4), Value(7), Value(6)}), Value(false));
    firm.name = RTRIMW(trimmed(elem(v, 1)));
    firm.address = trimmed(elem(v, 2));
    firm.taxNumber = taxText(elem(v, 3));
    firm.phone = RTRIMW(trimmed(elem(v, 4)));
    seat = report_text::shopAddress(firm.address);
    shop = {firm.name, seat};
    return true;
  }
  if (!VANDBFILE("tphely")) return false;
  Value tphely = util::varValue("tphely");
  if (!tphely.isArray()) tphely = Value("tphely");
  std::vector<Value> fields{Value(3), Value(inst.rafu ? 5 : 4), Value(7), Value(6), Value(9)};
  if (inst.rafu) fields.push_back(Value(4));
  if (inst.nepo) fields.push_back(Value(5));
  const Value v = lookup::KODKIF(tphely, Value(1), Value::array(fields), Value(false));
  if (!v.isArray()) return false;
  firm.name = RTRIMW(trimmed(elem(v, 1)));
  firm.address = trimmed(elem(v, 2));
  firm.taxNumber = taxText(elem(v, 3));
  firm.phone = RTRIMW(trimmed(elem(v, 4)));
  firm.clerk = RTRIMW(trimmed(elem(v, 5)));
  firm.second = trimmed(elem(v, 6));
  seat = report_text::shopAddress(firm.address);
  // One installation shows its site address as the shop, its postal address as the seat.
  shop = {firm.name, inst.rafu ? report_text::shopAddress(firm.second) : seat};
  return true;
}

std::string envelope(const ReportFirmData& firm, rt::Date first, rt::Date last) {
  FormFileHead h;
  h.identifier = "PTGSZLAH";
  h.version = "2.0";
  h.hash = "db57c04c0a500ca258a7712ba3515e13a9e88e36";
  h.programVersion = "v.2.64.0";
  h.name = firm.name;
  h.taxNumber = firm.taxNumber;
  h.from = first.dtos();
  h.to = last.dtos();
  h.noteLine = true;
  return formFileHead(h);
}

std::string pageA(const ReportFirmData& firm, const std::vector<std::string>& seat, rt::Date first, rt::Date last, int pages) {
  const auto part = [&](size_t i) { return i < seat.size() ? seat[i] : std::string(); };
  const std::pair<const char*, std::string> fields[] = {
      {"0A0001C001A", report_text::plain(firm.taxNumber)},
      {"0A0001C004A", firm.name},
      {"0A0001C007A", part(0)},
      {"0A0001C008A", part(1)},
      {"0A0001C009A", part(2)},
      {"0A0001C010A", part(4)},
      {"0A0001C011A", part(3)},
      {"0A0001C018A", part(0)},
      {"0A0001C019A", part(1)},
      {"0A0001C020A", part(2)},
      {"0A0001C021A", part(4)},
      {"0A0001C022A", part(3)},
      {"0A0001C027A", firm.clerk},
      {"0A0001C028A", firm.phone},
      {"0A0001D001A", first.dtos()},
      {"0A0001D002A", last.dtos()},
      {"0A0001D005A", rt::fixedText(pages, 0)},
  };
  std::string out;
  for (const auto& [id, value] : fields) out += report_text::mezo(id, value);
  return out;
}

const std::string kClosing = formFileClosing();

// The referenced invoice of a corrective or storno invoice, named in its note.
std::string referencedNumber(const Value& note) {
  return rt::callFunction("SZSZAMKERES", {Value(note.isString() ? note.asString() : std::string())}).stringOr("");
}

std::string buyerAddressOfPartner(const std::string& address) {
  if (address.empty()) return {};
  std::vector<std::string> p = CIMBONT(address, false);
  p.resize(3);
  return p[0] + " " + p[1] + ", " + p[2];
}

// The row of the current invoice header.
InvoiceReportRow rowOfHeader(table::WorkArea& h, int currencyPos, int cashCustomerPos) {
  InvoiceReportRow r;
  r.number = trimmed(h.fieldGet(1));
  r.date = h.fieldGet(3).isDate() ? h.fieldGet(3).asDate() : rt::Date();
  const bool credit = h.fieldGet(7).stringOr("").starts_with("Jóváír");
  const int kind = SPECSZLA();
  r.kind = "NOR";
  if (credit) {
    if (kind == 1) r.kind = "MN";
    else if (kind == 2) r.kind = "SZN";
    r.referenced = referencedNumber(h.fieldGet(17));
  } else if (kind == 1) {
    r.kind = "MN";
    r.referenced = referencedNumber(h.fieldGet(17));
  }
  const std::string cashCustomer = cashCustomerPos > 0 ? trimmed(h.fieldGet(cashCustomerPos)) : std::string();
  std::string name, address;
  if (!cashCustomer.empty()) {
    std::vector<std::string> p = KPVEVOFELD(cashCustomer);
    p.resize(3);
    name = p[0];
    address = p[2];
  } else {
    Value partner = util::varValue("partner");
    if (!partner.isArray()) partner = Value("partner");
    const Value pcim = DBFLDPOS(partner, Value("PCIM"));
    const int pcimPos = static_cast<int>(pcim.numberOr(0));
    std::vector<Value> fields{Value(2)};
    if (pcimPos > 0) fields.push_back(Value(pcimPos));
    const Value v = lookup::KODKIF(partner, h.fieldGet(6), Value::array(fields), Value(false));
    table::workAreas().select(h.number());
    name = trimmed(elem(v, 1));
    address = buyerAddressOfPartner(pcimPos > 0 ? trimmed(elem(v, 2)) : std::string());
  }
  r.buyerName = RTRIMW(name);
  r.buyerAddress = RTRIMW(address);
  const std::string currency = currencyPos > 0 ? trimmed(h.fieldGet(currencyPos)) : std::string();
  r.currency = currency.empty() ? "HUF" : currency;
  r.gross = h.fieldGet(r.currency == "HUF" ? 12 : 21).numberOr(0);
  if (r.kind == "NOR" && credit) r.gross = -r.gross;
  return r;
}

// The period's pair of dates from the criteria window; false after Esc.
bool askPeriod(const Value& szlafej, rt::Date& first, rt::Date& last) {
  if (!rt::functionExists("GENLEV")) {
    util::callOrSay("GENLEV", {}, "A jelentés időszakának bekérése");
    return false;
  }
  const Value required = rt::CodeBlock::fromFunction([](rt::Args) {
    const Value v = callIfExists("GETVAR");
    return Value(!rt::isEmpty(v));
  });
  std::vector<Value> args{Value(),
                          szlafej,
                          Value::array({Value(10), Value(30), Value(18), Value(60), Value(), Value(true), Value(3), Value(1), Value(-1)}),
                          Value("Jelentés időszaka"),
                          Value::array({Value(2)}),
                          Value::array({Value::array({Value(true), required})}),
                          Value(15),
                          Value(30)};
  const Value felt = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
  callIfExists("ABLAKZAR");
  const Value row = elem(felt, 1);
  const Value from = elem(row, 1), to = elem(row, 2);
  if (!from.isDate() || !to.isDate()) return false;
  first = from.asDate();
  last = to.asDate();
  return true;
}

// The form program named by the marker file, as it may be run: an absolute path (a drive path
// through the drive map) to an executable file outside the data directory.
std::string formProgram(const std::string& line, std::string& why) {
  std::string path = line;
  if (line.find('\\') != std::string::npos || (line.size() >= 2 && line[1] == ':')) {
    if (!rt::tryResolvePath(rt::taskDataDir(), line, path, &why)) return {};
    if (path.empty() || path.front() != '/') {
      why = "a program is named by its absolute path: " + line;
      return {};
    }
  }
  return os::settingProgram(path, {}, &why);
}

using vab::say;

// Starts the form program's import of the report file and waits until it ends. The program gets
// one argument, "cmd:file.import <file>", and runs in its own folder; no command interpreter
// stands between, so nothing in the file's name can change what runs.
void runImport(const std::string& line, const std::string& reportPath) {
  std::string why;
  const std::string program = formProgram(line, why);
  if (program.empty()) {
    say("Az adat import nem indítható !|" + why);
    return;
  }
  QProcess p;
  p.setProgram(QString::fromStdString(program));
  p.setArguments(QStringList{QString::fromStdString("cmd:file.import " + reportPath)});
  p.setWorkingDirectory(QString::fromStdString(std::filesystem::path(program).parent_path().string()));
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start();
  if (!p.waitForStarted(10000)) {
    say("Az adat import nem indítható !|" + program);
    return;
  }
  // The other windows keep running while the form program works; its outcome is its own.
  while (p.state() != QProcess::NotRunning && !p.waitForFinished(5)) rt::taskSleep(20);
}

}  // namespace

bool SZLAJELENT() {
  const std::string user = FELHNEV();
  Installation inst;
  inst.rafu = user.starts_with("RAFU");
  inst.nepo = user.starts_with("NEPO");
  inst.kaditezit = user.starts_with("KADITEZIT");
  const Value szlafej = util::varValue("szlafej");
  if (!DBSELECT(szlafej, Value(false), Value(1))) return false;
  const int headerArea = table::workAreas().current();

  rt::Date first, last;
  if (!askPeriod(szlafej, first, last)) return false;
  // The number a corrective or storno invoice refers to is read by the tax exports' rule.
  if (!rt::functionExists("SZSZAMKERES")) {
    util::callOrSay("SZSZAMKERES", {}, "A hivatkozott számlaszám keresése");
    return false;
  }

  ReportFirmData firm;
  ShopBlock shop;
  std::vector<std::string> seat;
  if (!firmData(inst, firm, shop, seat)) {
    say("A cég adatai nem olvashatók (telephely 1) !");
    return false;
  }

  // The collection: the whole table once, in its first order.
  table::WorkArea* h = table::workAreas().area(headerArea);
  if (!h) return false;
  table::workAreas().select(headerArea);
  const int currencyPos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  const int cashCustomerPos = h->fieldPos("SZKPVEVO");
  std::vector<InvoiceReportRow> rows;
  rows.reserve(100);
  {
    DeletedHidden hidden;
    callIfExists("MOZIZ", {Value("E"), Value("Értékesítési számlák gyűjtése")});
    int read = 0;
    for (h->goTop(); !h->eof(); h->skip(1)) {
      callIfExists("MOZIZ", {Value(++read)});
      table::workAreas().select(headerArea);
      const Value done = h->fieldGet(2);
      if (!done.isDate() || done.asDate().empty() || done.asDate() < first || done.asDate() > last) continue;
      if (inst.nepo && !(SZSZKIREND(h->fieldGet(1)) < "3")) continue;
      if (!h->fieldGet(10).stringOr("").starts_with("KP")) continue;
      rows.push_back(rowOfHeader(*h, currencyPos, cashCustomerPos));
      table::workAreas().select(headerArea);
    }
    callIfExists("MOZIZ", {Value("U")});
  }
  rows.shrink_to_fit();
  if (rows.empty()) return false;

  const auto key = [&](const InvoiceReportRow& r) {
    return (inst.nepo ? report_text::fifthChar(r.number) : std::string()) + r.date.dtos() + r.number;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const InvoiceReportRow& a, const InvoiceReportRow& b) { return key(a) < key(b); });

  int pages = 1;
  const std::string pagesB = SZLAJELTET(rows, pages, firm, shop);
  const std::string text = URESSZEGMDEL(envelope(firm, first, last)) + URESSZEGMDEL(pageA(firm, seat, first, last, pages)) + pagesB +
                           kClosing;

  // ABEVPAR.TXT: line 1 the form program, line 2 the folder of the report file.
  std::vector<std::string> par;
  if (const auto t = sales::pathFileText("ABEVPAR.TXT")) par = sales::textLines(*t);
  for (std::string& l : par) l = std::string(rt::alltrim(l));
  const std::string program = !par.empty() ? par[0] : std::string();
  const std::string name = (par.size() >= 2 ? par[1] : std::string()) + "PTGSZ_" + first.dtos() + "_" + last.dtos() + ".xml";

  std::string path, detail;
  if (!rt::tryResolvePath(rt::taskDataDir(), name, path, &detail)) {
    say("Hiba az " + name + " megnyitásakor");
    return false;
  }
  // Written beside its place and renamed over it: a reader never meets half a report.
  if (!rt::writeFileAtomic(path, text, &detail)) {
    say(detail.starts_with("Cannot create") ? "Hiba az " + name + " megnyitásakor" : "Hiba az " + name + " írásakor|" + detail);
    return false;
  }
  if (!program.empty() &&
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adat import indítható ?"), Value(), Value("IN")}).stringOr("") == "I")
    runImport(program, path);
  return true;
}

VAB_REGISTER(finance_vat_invoice_report) {
  rt::registerEntryPoint("SZLAJELENT", [](rt::Args) { return Value(SZLAJELENT()); }, 0, 0);
}

}  // namespace vab::finance::vat
