// The program's entry: the start hook APPSYS (splash window), the entry function MAIN (the
// start-up sequence, then the event loop), the event loop with its hot-key scan, and quitting.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class Window;
}

// The language chosen from the start parameter's marker and the program file's name.
struct LanguageChoice {
  int code = 1;           // R_Nyelv
  bool hun = true;        // lHun
  std::string nyelvKod;   // cNyelvKod; empty: not created
};
LanguageChoice chooseLanguage(std::string_view marker, std::string_view programFile);
// A firm name longer than 30 characters becomes its first word and its last blank and word.
std::string shortFirmName(const std::string& name);

// Runs the start hooks in their order: ERRORSYS, DBESYS, APPSYS.
void runStartHooks();
// Qt's own dialogs (file and font dialogs, standard buttons) in the interface language: 1
// Hungarian, 2 German, anything else English. False when Qt's translation is not installed.
bool useQtTranslation(int languageCode);
void APPSYS();
// The start-up step that finishes the documents, goods movements and supplies whose save or
// delete a stopped workstation left part way.
void finishStoppedDocuments();
// The entry function: returns the exit code when the program ends.
int MAIN(const std::string& site = {}, const std::string& language = {});

// The event loop of the main thread; returns when the program ends.
void eventLoop();
void KEYSCAN(int code, const rt::Value& mp1);
// Returns true whenever it returns; a confirmed quit ends the program (see end_of_run.h).
bool APPQUIT(const rt::Value& noQuestion = {});

// The splash window while it lives, and the start-up progress line in it.
std::shared_ptr<gui::Window> splashWindow();
void destroySplashWindow();
void STARTDISP(const std::string& text);

}  // namespace vab
