// The program's side of PDF output: loading the PDF back end, the page geometry and pitch of a
// PDF job, print codes on the PDF object, images into character cells, and the end of a document
// (the output file name and saving).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/rt/value.h"

namespace vab {

// LOADPDFDLL: loads the PDF library module; `handle`, when given, receives its handle. True when
// loaded; from then on "QPdfN" makes PDF print objects.
bool LOADPDFDLL(rt::Value* handle = nullptr);
// The left margin: the larger of 20 and SMBalMargo (when that exists and is not empty).
double PDFMARGOX();
double PDFMARGOY();
void VARYPDFFONT(const rt::Value& pdf, const rt::Value& code);
void NYOMTATBMPPDF(const std::string& file, double col1, double row1, double col2, double row2);
std::string CHARTRIM(const std::string& text, double& removed);
// The name of an output file, or "" when the user gave none.
std::string OUTPDFFILE(const rt::Value& name, const rt::Value& ext);
// Saves oPrint to the file. `oldFile`, when a text and the file exists, first moves the old file
// aside and receives its new name; `dir` (when given) is the directory of batch saves: a text is
// put in front of the name, anything else asks once and receives the chosen directory.
void PDFSAVE(const rt::Value& name, rt::Value* oldFile = nullptr, rt::Value* dir = nullptr);

// The save-as file dialog: what it shows and the name it starts with; nothing when cancelled.
struct SaveDialogRequest {
  std::string title;    // "Mentés"
  std::string filter;   // "PDF (*.pdf)"
  std::string pattern;  // "*.pdf"
  std::string defaultExt;
  std::string name;     // offered file name
};
using SaveDialog = std::function<std::optional<std::string>(const SaveDialogRequest&)>;
// A non-native Qt file dialog unless a test puts its own.
void setSaveDialog(SaveDialog dialog);
std::optional<std::string> askSaveName(const SaveDialogRequest& request);

}  // namespace vab
