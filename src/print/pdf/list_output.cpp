#include "print/pdf/list_output.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/pdf/pdf_output.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab {

using rt::Value;

namespace {

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

bool isYes(const std::string& a) { return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos; }

// The overwrite question; a yes erases exactly the file that was asked about.
bool overwrite(const std::string& path, int lang) {
  const char* texts[] = {"Létező adatállomány !|Felülírja ?", "Datei existiert schon!|Überschreiben ?",
                         "File exists !|Overwrite ?"};
  const std::string a = rt::upper(
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(texts[std::clamp(lang, 1, 3) - 1]), Value(), Value("IN")})
          .stringOr(""));
  if (!isYes(a)) return false;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return true;
}

std::string inTaskDir(const std::string& name) {
  std::string path;
  return rt::tryResolvePath(rt::taskDataDir(), name, path) ? path : std::string();
}

}  // namespace

std::string hungarianDestination(const std::string& letter, int lang) {
  if (lang == 2) {
    if (letter == "V") return "F";
    if (letter == "R") return "N";
  } else if (lang == 3) {
    if (letter == "F") return "P";
    if (letter == "E") return "F";
    if (letter == "P") return "N";
  }
  return letter;
}

bool RENDSZERFILE(const std::string& name, int lang) {
  if (!VANDBFILE(name)) return false;
  // The typed name is looked up among the descriptors, never run as an expression.
  Value desc;
  if (!rt::publics::tryGet(trim(name), desc) || !TableDesc::isDescriptor(desc)) return false;
  const std::string file = TableDesc(desc).file();
  const std::string texts[] = {"A rendszer adatállományainak egyikével egyező név !|" + file + "|Adjon másik nevet !",
                               "Diese Name ist schon vom Programm benutzt !|" + file + "|Ändern Sie die Name !",
                               "This name is already taken by the program !|" + file + "|Please rename it !"};
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(texts[std::clamp(lang, 1, 3) - 1])});
  return true;
}

bool JOFILENEV(const std::string& nameIn, const std::string& letter, int lang) {
  const std::string name = trim(nameIn);
  std::string ext = ".PRN";
  if (letter == "D" || letter == "X" || letter == "P") {
    if (RENDSZERFILE(name, lang) || RENDSZERFILE(EKTELEN(name), lang)) return false;
    ext = letter == "D" ? ".DBF" : letter == "X" ? ".XLS" : ".PDF";
    const std::string found = FILEPATH(name + ext);
    if (!found.empty()) return overwrite(rt::resolveTaskPath(found), lang);
    return true;
  }
  if (letter == "T") ext = ".TXT";
  const std::string path = inTaskDir(name + ext);
  std::error_code ec;
  if (!path.empty() && std::filesystem::exists(path, ec)) return overwrite(path, lang);
  return true;
}

Value NYOMFILE(rt::Args a) {
  const int lang = R_NYELVM();
  const std::string target = FILEPATH("PRTARGET.TXT");
  if (!util::logicalIfExists("RMENTESLEHET", {}, true)) return Value(" ");
  const size_t argc = a.count();
  auto ref = [&](size_t i) -> Value* { return argc >= i ? &a.ref(i) : nullptr; };
  bool pdf = false;
  if (ref(4) && !rt::isEmpty(*ref(4))) {
    pdf = true;
  } else {
    Value handle;
    pdf = LOADPDFDLL(&handle);
    if (ref(4)) *ref(4) = handle;
  }
  const bool withT = argc >= 5;
  const int li = std::clamp(lang, 1, 3) - 1;
  static const char* promptsT[] = {"Nyomtatja/Feldolgozza/DBF-be/Excel-be/Tagolt txt-be (N/F/D/X/T)",
                                   "Drucken/Verarbeiten/DBF/Excel/Txt (R/V/D/X/T)",
                                   "Print/Elaborate/DBF/X:Excel/Txt (P/E/D/X/T)"};
  static const char* prompts[] = {"Nyomtatja/Feldolgozza/DBF-be/Excel-be (N/F/D/X)",
                                  "Drucken/Verarbeiten/DBF/Excel (R/V/D/X)", "Print/Elaborate/DBF/X:Excel (P/E/D/X)"};
  std::string prompt = withT ? promptsT[li] : prompts[li];
  std::string letters = std::string(lang == 2 ? "RVDX" : lang == 3 ? "PEDX" : "NFDX") + (withT ? "T" : "");
  Value localName, localDest;
  Value& name = ref(1) ? *ref(1) : localName;
  Value& dest = ref(2) ? *ref(2) : localDest;
  dest = Value(std::string(1, "NDP"[li]));
  if (ref(3)) *ref(3) = Value(true);
  if (ref(5)) *ref(5) = Value(false);
  double right = 64;
  if (pdf) {
    auto replace = [&](const std::string& from, const std::string& to) {
      for (size_t at = 0; (at = prompt.find(from, at)) != std::string::npos; at += to.size()) prompt.replace(at, from.size(), to);
    };
    replace("/X/T", "/X/P/T");
    if (li == 0) {
      replace("Excel-be", "Excel-be/PDF-be");
      letters += "P";
    } else if (li == 1) {
      replace("Excel", "Excel/PDF");
      letters += "P";
    } else {
      replace("/X/P/T", "/X/F/T");
      replace("Excel", "Excel/pdF");
      letters += "F";
    }
    right = 66;
  }
  const double col = 0.75 * static_cast<double>(rt::utf8Length(prompt));
  std::string remembered;
  if (!target.empty()) {
    rt::readFile(rt::resolveTaskPath(target), remembered);
    remembered = remembered.substr(0, remembered.find('.'));
  }
  Value cDataBase(rt::padr(remembered, 8));
  Value cFeldolg = dest;

  // The entry list of the running function is put back afterwards.
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);

  const char* titles[] = {"Lista eredmény irányítása", "Ausgangslistenname", "Output filename"};
  const char* labels[] = {"Állománynév, amelybe a listát kéri", "Gewünschte Ausgangslistenname", "Desired output filename"};
  const Value spec = Value::array({Value(9), Value(16), Value(16), Value::number(right), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("ABLAKNYIT", {spec, Value::array({Value(titles[li]), util::callIfExists("WMG", {Value("KJ")})}),
                                   Value(), Value(), Value(4)});
  util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value(labels[li])});
  util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(2), Value(2), Value(prompt)});
  auto dataBlock = [](Value& v) {
    return Value(rt::CodeBlock::fromFunction([&v](rt::Args b) {
      if (b.count() >= 1 && !b[1].isNil()) v = b[1];
      return v;
    }));
  };
  const Value nameValid(rt::CodeBlock::fromFunction([&cDataBase](rt::Args) { return Value(!rt::isEmpty(cDataBase)); }));
  const Value letterValid(rt::CodeBlock::fromFunction([&cFeldolg, letters](rt::Args) {
    const std::string l = cFeldolg.stringOr("");
    return Value(l.size() == 1 && letters.find(l) != std::string::npos);
  }));
  std::vector<Value> gets;
  gets.push_back(util::callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value::number(col), Value(), nameValid,
                                               dataBlock(cDataBase), Value("cDataBase")}));
  gets.push_back(util::callIfExists("GETGEN", {Value(), Value(), Value(), Value(2), Value::number(col), Value(), letterValid,
                                               dataBlock(cFeldolg), Value("cFeldolg"), Value("!")}));
  for (const Value& g : gets) getList.asArray()->items.push_back(g);
  util::callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array({Value("ALLNEV"), Value("NYOMTTIP")})});

  int key = 27;
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    if (key == 27) break;
    const std::string l = rt::upper(cFeldolg.stringOr(""));
    if (key == 3 && l.size() == 1 && letters.find(l) != std::string::npos &&
        JOFILENEV(cDataBase.stringOr(""), hungarianDestination(l, lang), lang))
      break;
  }
  util::callIfExists("HELPCLOSE");
  if (hadGetList) rt::assignVar("GetList", oldGetList);

  std::string letter = hungarianDestination(rt::upper(cFeldolg.stringOr("")), lang);
  std::string out = cDataBase.stringOr("");
  if (letter == "D" || letter == "X" || letter == "P" || letter == "T") out = trim(out);
  else out = rt::padr(trim(out), 8);
  if ((letter == "D" || letter == "X") && ref(3)) *ref(3) = Value(false);
  if (letter == "T" && ref(5)) *ref(5) = Value(true);
  util::callIfExists("ABLAKZAR");
  name = Value(out);
  if (key == 27) {
    letter = " ";
  } else {
    const std::string path = target.empty() ? inTaskDir("PRTARGET.TXT") : rt::resolveTaskPath(target);
    if (!path.empty()) rt::writeFileAtomic(path, out);
  }
  dest = Value(letter);
  return Value(letter != "N");
}

VAB_REGISTER(print_list_output) {
  using rt::Args;
  rt::registerFunction("NYOMFILE", [](Args a) { return NYOMFILE(a); }, 0, 5);
  rt::registerFunction("JOFILENEV", [](Args a) {
    return Value(JOFILENEV(a[1].stringOr(""), a[2].stringOr(""), static_cast<int>(a[3].numberOr(1))));
  }, 0, 3);
  rt::registerFunction("RENDSZERFILE", [](Args a) {
    return Value(RENDSZERFILE(a[1].stringOr(""), static_cast<int>(a[2].numberOr(1))));
  }, 0, 2);
}

}  // namespace vab
