#include "diagnostics/rsa_blob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "diagnostics/log_public_key.h"
#include "platform/desk/desk.h"

namespace diagnostics {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes der_of(const char* name, std::string_view label) {
  std::string text;
  EXPECT_EQ(desk::read_file(std::string(KY_SOURCE_FOLDER "/keys/development/") + name, 10'000, text), "");
  return der_in_pem(text, label);
}

Bytes part(const Bytes& bytes, std::size_t from, std::size_t size) {
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(from);
  return {begin, begin + static_cast<std::ptrdiff_t>(size)};
}

TEST(RsaBlob, AKeyPairGivesItsTwoBlobs) {
  const Bytes open = public_key_blob(der_of("log-public.pem", public_key_label));
  const Bytes secret = private_key_blob(der_of("log-private.pem", private_key_label));
  const Bytes header = {'R', 'S', 'A', '1', 0, 4, 0, 0, 3, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  ASSERT_EQ(open.size(), 155U);
  EXPECT_EQ(part(open, 0, header.size()), header);
  ASSERT_EQ(secret.size(), 155U + 2 * 64);
  EXPECT_EQ(part(secret, 0, 4), (Bytes{'R', 'S', 'A', '2'}));
  EXPECT_EQ(part(secret, 16, 8), (Bytes{64, 0, 0, 0, 64, 0, 0, 0}));
  EXPECT_EQ(part(secret, 24, 131), part(open, 24, 131)) << "one exponent and one modulus";
}

TEST(RsaBlob, TheBuildHasTheBlobOfTheKeyThatItWasGiven) {
  std::string text;
  ASSERT_EQ(desk::read_file(KY_LOG_PUBLIC_KEY, 10'000, text), "");
  const auto built_in = log_public_key();
  EXPECT_EQ(Bytes(built_in.begin(), built_in.end()), public_key_blob(der_in_pem(text, public_key_label)));
}

TEST(RsaBlob, WhatIsNoKeyGivesNone) {
  const Bytes open = der_of("log-public.pem", public_key_label);
  const Bytes secret = der_of("log-private.pem", private_key_label);
  EXPECT_TRUE(public_key_blob(secret).empty());
  EXPECT_TRUE(private_key_blob(open).empty());
  for (std::size_t size = 0; size < secret.size(); ++size) {
    EXPECT_TRUE(private_key_blob(part(secret, 0, size)).empty()) << size;
    if (size < open.size()) {
      EXPECT_TRUE(public_key_blob(part(open, 0, size)).empty()) << size;
    }
  }
  for (const char* text :
       {"", "-----BEGIN PUBLIC KEY-----\n", "-----BEGIN PUBLIC KEY-----\n*\n-----END PUBLIC KEY-----",
        "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----"}) {
    EXPECT_TRUE(der_in_pem(text, public_key_label).empty()) << text;
  }
}

}  // namespace
}  // namespace diagnostics
