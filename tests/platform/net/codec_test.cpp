// Digests, AES, Base64 and CRC-32 against values made by the reference tools: `openssl dgst
// -sha512`, `openssl base64 -A`, `openssl enc -aes-128-ecb` and python's zlib.crc32.
#include <gtest/gtest.h>

#include "platform/net/codec.h"

namespace vab::net {
namespace {

TEST(NetCodec, Sha512AsUpperHex) {
  const struct {
    std::string in;
    const char* hex;
  } cases[] = {
      {"abc",
       "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
      {"",
       "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E"},
  };
  for (const auto& c : cases) {
    const std::string d = sha512(c.in);
    EXPECT_EQ(d.size(), 64u) << c.in;
    EXPECT_EQ(hexUpper(d), c.hex) << c.in;
  }
  // Bytes below 16 keep their leading zero; the top of the range stays unsigned.
  EXPECT_EQ(hexUpper(std::string("\x00\x01\x0f\x10\x7f\x80\xff", 7)), "00010F107F80FF");
}

TEST(NetCodec, Base64BothWays) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {std::string("\x00\x01\xfe\xff", 4), "AAH+/w=="},
      {"árvíztűrő tükörfúrógép <a&b>", "w6FydsOtenTFsXLFkSB0w7xrw7ZyZsO6csOzZ8OpcCA8YSZiPg=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(c.bytes), c.text);
    const std::optional<std::string> back = base64Decode(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(*back, c.bytes) << c.text;
  }
  // A long text stays on one line; one broken into lines (as openssl writes it without -A) reads back.
  const std::string x200(200, 'x');
  const std::string flat = base64Encode(x200);
  EXPECT_EQ(flat.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(flat.size(), 268u);
  std::string broken;
  for (size_t i = 0; i < flat.size(); i += 64) broken += flat.substr(i, 64) + "\n";
  EXPECT_EQ(base64Decode(broken).value_or("?"), x200);
  for (const char* bad : {"YWJ", "YW=j", "Y===", "YWJj*", "YWJj\x01", "YQ==YQ=="})
    EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(NetCodec, Crc32AsZlibComputesIt) {
  const struct {
    const char* in;
    uint32_t crc;
  } cases[] = {
      {"abc", 891568578u},
      {"", 0u},
      {"The quick brown fox jumps over the lazy dog", 1095738169u},
      {"PHhtbD4=", 2867558907u},  // the top bit set: stays unsigned
      {"a", 3904355907u},
  };
  for (const auto& c : cases) EXPECT_EQ(crc32(c.in), c.crc) << c.in;
}

TEST(NetCodec, AesEcbDecryptsWhatOpensslEncrypted) {
  const std::string key = "b5c2a9e4d7f31086";
  const struct {
    const char* cipherB64;
    const char* plain;
  } cases[] = {
      // a 48-character exchange token: three blocks and a block of padding
      {"u8WNbXWu+4GqJVWbE8CYEcJoDwXZkjgOX36xnYezHDg/vBb3QjQ4EfA3ksKjTnFK7uQGFIgq+O+PgytjLBt5OA==",
       "7f3a9c2e-5b14-4d8e-a6f0-91c3e2b7d45a0b6c8e1f2a3d"},
      {"cDE/AqXZiTgjj0JuaSCVcu7kBhSIKvjvj4MrYywbeTg=", "abcdefghijklmnop"},
      {"7uQGFIgq+O+PgytjLBt5OA==", ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> plain = aes128EcbDecrypt(base64Decode(c.cipherB64).value(), key);
    ASSERT_TRUE(plain) << c.cipherB64;
    EXPECT_EQ(*plain, c.plain);
  }
  const std::string token = base64Decode(cases[0].cipherB64).value();
  EXPECT_FALSE(aes128EcbDecrypt(token, "b5c2a9e4d7f31087")) << "a wrong key breaks the padding";
  EXPECT_FALSE(aes128EcbDecrypt(token, "short")) << "only a 16-byte key";
  EXPECT_FALSE(aes128EcbDecrypt(token.substr(0, 40), key)) << "whole blocks only";
  EXPECT_FALSE(aes128EcbDecrypt("", key));
}

}  // namespace
}  // namespace vab::net
