// The standard button pictures (the container "ZT_FEM.DAT"), button sizes, and the program
// font's choice by the user.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Fills aTransBmp with the eight pairs of button pictures of the container.
void TRANSBMPLOAD2();
// A bitmap from image bytes; an empty colour takes the bitmap's background and hands it back.
rt::Value BMPLOAD2(const std::string& bytes, rt::Value& colour);
// The file on the data path, the wide path, or beside the program; "" when nowhere.
std::string FILEPATHE(const std::string& name);
int BUTTONSIZEMOD(double height);
int BUTTONSIZEMODI(double width);
// The font dialog; a chosen font, once the user agrees to restart, ends the program.
void ZTBETUSEL();

}  // namespace vab
