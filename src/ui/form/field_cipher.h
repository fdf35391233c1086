// The field-value cipher of enciphered table fields and the record checksum of tables that carry
// an RCHKSUM field.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

// Adds (TDENC) or subtracts (TDDEC) the key's code page 852 codes to the text's, modulo 256; the
// key restarts at the first character of every value and the result is as long as the text. An
// empty key means DEFKEY().
std::string TDENC(std::string_view text, std::string_view key = {});
std::string TDDEC(std::string_view text, std::string_view key = {});
// A non-empty key becomes the default key for the rest of the run; returns the key to use, cut to
// start at Max(nEncShift mod 20, 1) when nEncShift is above 0 and the key is over 40 characters.
std::string DEFKEY(std::string_view key = {});
// Whether the memvar aEncrypt held an array when first asked (kept for the run).
bool VANENCRYPT();
// Whether the table of that alias is enciphered; fields receives its field numbers (NIL when not).
bool ENCRYPTKELL(std::string_view alias, rt::Value& fields);

// The six-digit checksum of the current record; "" when its table has no RCHKSUM field.
std::string R_CHKSUM(const rt::Value& addend = {});
// The stored checksum in its deleted form (and back).
std::string R_CHKSUMDEL(std::string_view sum);

namespace field_cipher_detail {
// Forgets the kept default key and the kept aEncrypt answer (tests only).
void reset();
}  // namespace field_cipher_detail

}  // namespace vab
