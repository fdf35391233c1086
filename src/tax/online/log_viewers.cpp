#include "tax/online/log_viewers.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "tax/online/exchange_files.h"
#include "tax/online/xml_readers.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/value_text.h"

namespace vab::tax {

using rt::Value;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kAnswers = "xmlfogad\\xmlment\\";
constexpr const char* kRequests = "xmlkuld\\";

std::string value(std::string_view xml, std::string_view name) {
  int64_t pos = 0;
  return XMLVAG1(xml, name, 1, pos);
}

// A name read from a log field or a setting names one file or folder of its own directory.
bool plainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool fileThere(const std::string& folder, const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(exchangePath(folder + file), ec);
}

std::vector<std::string> settingList(const char* name) {
  std::vector<std::string> out;
  const char* v = std::getenv(name);
  if (!v) return out;
  std::string_view rest(v);
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    const std::string part(rt::alltrim(rest.substr(0, semi)));
    if (plainName(part)) out.push_back(part);
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  return out;
}
std::string setting(const char* name) {
  const std::vector<std::string> l = settingList(name);
  return l.empty() ? std::string() : l.front();
}

// The current row's field, or NIL when there is no such row.
Value rowField(int n) {
  table::WorkArea* w = table::workAreas().currentArea();
  return w && !w->eof() && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}
std::string rowNumber() {
  const Value f = rowField(1);
  return f.isString() ? std::string(rt::rtrim(f.asString())) : std::string(rt::alltrim(DATATOSTR(f)));
}

void show(const std::string& text, const std::string& file) {
  const Value win = Value::array({Value(4), Value(0), Value(19), Value(79), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("MEDIT", {Value(text), win, Value(file + " xml tartalma"), Value(false), Value(), Value(true)});
}

// The file `name` under `folder` or a sibling installation's; the path, "" when there is none.
std::string located(std::string folder, const std::string& name) {
  if (!plainName(name)) return {};
  if (!fileThere(folder, name)) OSALDIRKERES(folder, name);
  return fileThere(folder, name) ? exchangePath(folder + name) : std::string();
}

std::string readWhole(const std::string& path) {
  std::string text;
  rt::readFile(path, text);
  return text;
}

// The contents of each businessValidationMessages element, in document order, each once; the
// elements may carry a namespace prefix.
std::vector<std::string_view> validationMessages(std::string_view xml) {
  static constexpr std::string_view kName = "businessValidationMessages";
  std::vector<std::string_view> out;
  size_t from = 0;
  while (true) {
    const size_t at = xml.find(kName, from);
    if (at == std::string_view::npos) break;
    from = at + kName.size();
    // Only an opening tag starts an element: "<" or "<prefix:" right before the name.
    size_t lt = xml.rfind('<', at);
    if (lt == std::string_view::npos || xml.substr(lt + 1, at - lt - 1).find_first_of("/> \t\r\n") != std::string_view::npos)
      continue;
    const size_t gt = xml.find('>', from);
    if (gt == std::string_view::npos) break;
    if (xml[gt - 1] == '/') {  // an empty element
      from = gt + 1;
      continue;
    }
    const std::string closing = "</" + std::string(xml.substr(lt + 1, at - lt - 1)) + std::string(kName);
    const size_t end = xml.find(closing, gt + 1);
    if (end == std::string_view::npos) break;
    out.push_back(xml.substr(gt + 1, end - gt - 1));
    from = end + closing.size();
  }
  return out;
}

}  // namespace

std::string maskedSecret(std::string_view v) { return rt::alltrim(v).empty() ? std::string() : std::string("********"); }

std::string OSFELDSZOV(std::string_view status) {
  if (status.starts_with("DONE")) return " : BEFOGADVA";
  if (status.starts_with("ABORTED")) return " : ELUTASÍTVA";
  return {};
}

std::string answerDigest(std::string_view xml, int kind, std::string_view result) {
  std::string digest;
  const bool error = !value(xml, "error").empty();
  if (const std::string id = value(xml, "requestId"); !id.empty()) digest += "RequestId : " + id;
  if (const std::string fc = value(xml, "funcCode"); !fc.empty()) digest += kCrLf + std::string("Fukciókód : ") + fc;

  std::string collected;
  for (std::string_view m : validationMessages(xml)) {
    if (!collected.empty()) collected += kCrLf;
    // The answer readers' own text of a validation message.
    collected += rt::strtran(util::callIfExists("OSEREDMFELD", {Value(std::string(m))}).stringOr(""), "|", kCrLf);
  }

  if (!error) {
    if (kind == 5) {
      digest += kCrLf + std::string("Token : ") + maskedSecret(result);
      digest += kCrLf + std::string("Érvényesség : ") + value(xml, "tokenValidityFrom") + " - " + value(xml, "tokenValidityTo");
    } else if (kind == 1) {
      digest += kCrLf + std::string("Tranz.azonosító : ") + value(xml, "transactionId");
    } else if (kind == 3) {
      const std::string status = value(xml, "invoiceStatus");
      digest += kCrLf + std::string("Eredmény  : ") + status + OSFELDSZOV(status);
    }
    if (const std::string m = value(xml, "message"); !m.empty()) digest += kCrLf + m;
  } else {
    digest += kCrLf + std::string("Hibakód : ") + value(xml, "errorCode");
    digest += kCrLf + std::string("Hibaüznet : ") + util::callIfExists("HIBAFELD", {Value(std::string(xml)), Value(1)}).stringOr("");
  }
  digest += collected;
  return digest;
}

void OSALDIRKERES(std::string& folder, const std::string& file) {
  if (!plainName(file)) return;
  const std::string path = rt::upper(rt::taskDataDir());
  const std::string firm = rt::upper(FELHNEV());
  auto contains = [&](const std::string& name) { return !name.empty() && path.find(rt::upper(name)) != std::string::npos; };
  std::vector<std::string> tries;
  if (firm.starts_with("VOZOVE")) {
    const std::string wholesale = setting("VAB_OS_WHOLESALE_DIR");
    if (wholesale.empty()) return;
    folder = contains(wholesale) ? "..\\" + folder : wholesale + "\\" + folder;
    return;
  }
  if (util::logicalIfExists("FUNKCIO", {}, false)) {
    const std::vector<std::string> sib = settingList("VAB_OS_SIBLING_DIRS");
    size_t hit = sib.size();
    for (size_t i = 0; i < sib.size() && hit == sib.size(); ++i)
      if (contains(sib[i])) hit = i;
    if (hit < sib.size()) {
      tries.push_back("..\\");
      for (size_t i = 0; i < sib.size(); ++i)
        if (i != hit) tries.push_back("..\\" + sib[i] + "\\");
    } else {
      for (const std::string& s : sib) tries.push_back(s + "\\");
    }
  } else if (util::logicalIfExists("LVOGAP", {}, false)) {
    const std::string fin = rt::upper(setting("VAB_OS_FINANCE_DIR"));
    const size_t at = fin.empty() ? std::string::npos : path.find(fin);
    if (at == std::string::npos) return;
    const size_t n = at + 1;
    if (static_cast<long>(n) < static_cast<long>(rt::utf8Length(path)) - 8) {
      tries = {"..\\", "..\\..\\QOV\\"};
    } else {
      tries = {"..\\QOV\\"};
      if (firm.find("ZRT") != std::string::npos) {
        for (const std::string& d : settingList("VAB_OS_DEPARTMENT_DIRS")) tries.push_back(d + "\\");
      } else if (firm.find("PELVAN KFT") != std::string::npos || firm.find("GAKIB KFT") != std::string::npos ||
                 firm.find("FEMUSUZIT") != std::string::npos) {
        tries.push_back("SZAMLAZO\\");
      }
    }
  } else {
    return;
  }
  for (const std::string& t : tries)
    if (fileThere(t + folder, file)) {
      folder = t + folder;
      return;
    }
}

void OSXMLDISP() {
  VAB_PROC("OSXMLDISP");
  const std::string number = rowNumber();
  const int kind = static_cast<int>(rowField(6).numberOr(0));
  const char* suffix = kind == 5 ? "_T" : kind == 1 ? "_I" : kind == 3 ? "_S" : "";
  const std::string name = number + suffix + ".xml";
  const std::string path = plainName(number) ? located(kAnswers, name) : std::string();
  if (path.empty()) return;
  const std::string digest = answerDigest(readWhole(path), kind, rowField(5).stringOr(""));
  if (!digest.empty()) show(digest, name);
}

void OSSZXMLDISP() {
  VAB_PROC("OSSZXMLDISP");
  const std::string number = rowNumber();
  const std::string name = number + ".xml";
  const std::string path = plainName(number) ? located(kRequests, name) : std::string();
  if (path.empty()) return;
  show(FROM_WIN2(readWhole(path)), name);
}

void OSSZHIBADISP() {
  VAB_PROC("OSSZHIBADISP");
  const std::string number = rowNumber();
  const std::string name = number + ".hiba";
  const std::string path = plainName(number) ? located(kRequests, name) : std::string();
  if (path.empty()) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nem keletkezett xml hibát jelző állomány !")});
    return;
  }
  show(readWhole(path), name);
}

VAB_REGISTER(tax_log_viewers) {
  using rt::Args;
  rt::registerFunction("OSXMLDISP", [](Args) { OSXMLDISP(); return Value(); }, 0, 0);
  rt::registerFunction("OSSZXMLDISP", [](Args) { OSSZXMLDISP(); return Value(); }, 0, 0);
  rt::registerFunction("OSSZHIBADISP", [](Args) { OSSZHIBADISP(); return Value(); }, 0, 0);
  rt::registerFunction("OSFELDSZOV", [](Args a) { return Value(OSFELDSZOV(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("OSALDIRKERES", [](Args a) {
    std::string folder = a[1].stringOr("");
    OSALDIRKERES(folder, a[2].stringOr(""));
    if (a.count() >= 1) a.ref(1) = Value(folder);
    return Value();
  }, 2, 2);
}

}  // namespace vab::tax
