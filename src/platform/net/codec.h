// Digests, ciphers and encodings of the network exchanges: SHA-512, AES-128 in ECB mode with
// PKCS#7 padding (decryption), Base64 (RFC 4648 alphabet, "=" padding, no line breaks) and the
// CRC-32 of zlib. Texts are byte strings here: no code page is applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vab::net {

// The 64-byte SHA-512 digest.
std::string sha512(std::string_view bytes);
// Two upper-case hexadecimal digits per byte.
std::string hexUpper(std::string_view bytes);
// Decrypts `cipher` with the 16-byte `key`; empty when the key is not 16 bytes long, the cipher
// text is not whole blocks or its padding is not sound (a wrong key, as a rule).
std::optional<std::string> aes128EcbDecrypt(std::string_view cipher, std::string_view key);
// One line, no breaks.
std::string base64Encode(std::string_view bytes);
// Line breaks and blanks between the characters are allowed; empty when anything else is not of
// the alphabet, or the text ends in the middle of a character group.
std::optional<std::string> base64Decode(std::string_view text);
// The text with &, <, >, " and ' written as entities.
std::string xmlEscaped(std::string_view text);
// zlib's CRC-32 (ISO 3309 / ITU-T V.42) from the start value 0.
uint32_t crc32(std::string_view bytes);

}  // namespace vab::net
