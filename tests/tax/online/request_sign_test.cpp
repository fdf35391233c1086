// The request signature, the password hash and the CRC text, against `openssl dgst -sha512`
// (upper-cased), `openssl base64 -A` and python's zlib.crc32 run on the same inputs.
#include "tax/online/request_sign.h"

#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "platform/rt/value.h"

namespace vab::tax {
namespace {

using rt::Value;

constexpr const char* kKey = "ce-8f5e-215119fa7dd621DLMRHRLH2S";
constexpr const char* kStamp = "2018-10-04T15:30:12.000Z";

TEST(TaxRequestSign, SignaturesOfTheRequestKinds) {
  const struct {
    const char* what;
    const char* key;
    const char* crc;
    const char* signature;
  } cases[] = {
      {"token exchange: no CRC", kKey, "",
       "1EFB5EA59F36457480248B3B62F1DED1518DE3DC14BA3242C0779F12485C9DEA67446DEAC8C9895626A510A27C24F80DAC18584107B693E28869B9120CD4A004"},
      {"manage invoice: the CRC text after the key", kKey, "2867558907",
       "F53826597A7CFBD4C415D3336D7DB20C97947D9AC23491763CA3662B3E872F7E4634944AE7619D4505EAB5AC4B2F508803CB5B6D8A9B5DD28670139C617614B9"},
      {"the key's trailing blanks dropped", "ce-8f5e-215119fa7dd621DLMRHRLH2S   ", "",
       "1EFB5EA59F36457480248B3B62F1DED1518DE3DC14BA3242C0779F12485C9DEA67446DEAC8C9895626A510A27C24F80DAC18584107B693E28869B9120CD4A004"},
      {"no signing key: identifier and time alone", "", "",
       "3EF1EF5871D64A6654123070644092783EE6011CACB887F67CCEAB16E77BA2B20E96CBE41874427FFAE6762740614F66B82F51D0AAD64EB7A7AF6F0376992FA0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(REQUESTSIGN("ZT0001_153012", kStamp, c.key, c.crc), c.signature) << c.what;
    EXPECT_EQ(rt::callFunction("REQUESTSIGN", {Value("ZT0001_153012"), Value(kStamp), Value(c.key), Value(c.crc)}).asString(),
              c.signature)
        << c.what << " (by name)";
  }
  EXPECT_EQ(signatureTime(kStamp), "20181004153012");
  // The CRC of the manage case is the CRC text of the invoice's Base64 text ("<xml>").
  EXPECT_EQ(CRCSZAMSTR(rt::callFunction("BASE64ENCODE", {Value("<xml>")}).asString()), "2867558907");
}

TEST(TaxRequestSign, PasswordHashThroughTheNamedDigest) {
  const std::string expected =
      "CF4D799AEBA41DF9E53AD9194C61BABF3C0B1C04D1292480C3F41707764B731C27BC50F247D517770E186755FEFE2B96513854751C55F57073A32C31620A25F4";
  EXPECT_EQ(passwordHash("Jelszo-123"), expected);
  EXPECT_EQ(passwordHash("Jelszo-123      "), expected) << "the field's padding is not part of the password";
  const Value digest = rt::callFunction("Sha_512", {Value("Jelszo-123")});
  ASSERT_TRUE(digest.isString());
  EXPECT_EQ(digest.asString().size(), 64u);
  EXPECT_EQ(rt::callFunction("StrToHex", {digest}).asString(), expected);
  EXPECT_EQ(rt::callFunction("StrToHex", {Value(std::string("\x00\x0a\xff", 3))}).asString(), "000AFF");
}

TEST(TaxRequestSign, CrcAndBase64ByName) {
  const struct {
    const char* in;
    const char* crcText;
  } crcs[] = {{"abc", "891568578"}, {"PHhtbD4=", "2867558907"}, {"", "0"}};
  for (const auto& c : crcs) {
    EXPECT_EQ(rt::callFunction("CRCSZAMSTR", {Value(c.in)}).asString(), c.crcText) << c.in;
    EXPECT_EQ(rt::callFunction("CRC32", {Value(c.in)}).asNumber(), std::stod(c.crcText)) << c.in << ": never negative";
  }
  const std::string text = "árvíztűrő tükörfúrógép <a&b>";
  const std::string b64 = "w6FydsOtenTFsXLFkSB0w7xrw7ZyZsO6csOzZ8OpcCA8YSZiPg==";
  EXPECT_EQ(rt::callFunction("BASE64ENCODE", {Value(text)}).asString(), b64);
  EXPECT_EQ(rt::callFunction("BASE64DECODE", {Value(b64)}).asString(), text);
  EXPECT_EQ(rt::callFunction("BASE64DECODE", {Value("not base64!")}).asString(), "") << "no error, the empty text";
}

}  // namespace
}  // namespace vab::tax
