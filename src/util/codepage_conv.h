// Conversions of texts at the edges of the system. Texts in memory are Unicode (UTF-8) standing
// for the code page 852 texts of the tables, so a conversion keeps every character it does not
// change, and its result is always well-formed UTF-8: bytes that are not UTF-8 (text read raw
// from a file) are read as bytes of the source code page first.
//  - TO_437 / TO_852: the older DOS form of the Hungarian letters (code page 437 letters standing
//    in for the missing ones) and back; TO_852 also takes the older form bytes as code page 852
//    reads them (Ć, ľ, ô).
//  - TO_WIN / FROM_WIN: the characters are the same in Windows 1250; the bytes are made where the
//    text leaves the program. FROM_WIN reads bytes that are not UTF-8 as Windows 1250.
//  - TO_WIN2 / FROM_WIN2: UTF-8 with the five XML entities, for XML files.
//  - TO_WIN6 / FROM_WIN6: URL percent forms of the 18 Hungarian letters.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

std::string TO_437(std::string_view text);
std::string TO_852(std::string_view text);
// TO_852 for the screen, and for the printer when its code page (SMPrKod) is 852; else TO_437.
std::string W_CONV(std::string_view text);
// TO_852 of every character item of the inner arrays, in place.
void W_ELL(const rt::Value& array);
std::string TO_WIN(std::string_view text);
std::string FROM_WIN(std::string_view text);
// The 42 items of the pair list: 1 the code page 852 column, anything else the UTF-8 column.
rt::Value ASCWIN2(const rt::Value& which);
// With the XML flag, characters XML cannot hold (control characters but tab, LF and CR) are left out.
std::string TO_WIN2(std::string_view text, bool xml = false);
std::string FROM_WIN2(std::string_view text);
std::string TO_WIN6(std::string_view text);
std::string FROM_WIN6(std::string_view text);

namespace detail {
// Forgets the printer code page kept by W_CONV (tests).
void resetPrinterCodePage();
}  // namespace detail

}  // namespace vab
