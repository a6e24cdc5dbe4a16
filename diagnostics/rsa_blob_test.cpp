#include "diagnostics/rsa_blob.h"

#include <gtest/gtest.h>

#include "diagnostics/log_public_key.h"
#include "tests/support/development_key.h"
#include "tests/support/temporary_folder.h"

namespace diagnostics {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes part(const Bytes& bytes, std::size_t from, std::size_t size) {
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(from);
  return {begin, begin + static_cast<std::ptrdiff_t>(size)};
}

TEST(RsaBlob, AKeyPairGivesItsTwoBlobs) {
  const Bytes open = support::log_public_key();
  const Bytes secret = support::log_private_key();
  const Bytes header = {'R', 'S', 'A', '1', 0, 4, 0, 0, 3, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  ASSERT_EQ(open.size(), 155U);
  EXPECT_EQ(part(open, 0, header.size()), header);
  ASSERT_EQ(secret.size(), 155U + 2 * 64);
  EXPECT_EQ(part(secret, 0, 4), (Bytes{'R', 'S', 'A', '2'}));
  EXPECT_EQ(part(secret, 16, 8), (Bytes{64, 0, 0, 0, 64, 0, 0, 0}));
  EXPECT_EQ(part(secret, 24, 131), part(open, 24, 131)) << "one exponent and one modulus";
}

TEST(RsaBlob, TheBuildHasTheBlobOfTheKeyThatItWasGiven) {
  const auto built_in = log_public_key();
  EXPECT_EQ(Bytes(built_in.begin(), built_in.end()),
            public_key_blob(der_in_pem(support::text_of(KY_LOG_PUBLIC_KEY), public_key_label)));
}

TEST(RsaBlob, WhatIsNoKeyGivesNone) {
  const Bytes open = support::development_key("log-public.pem", public_key_label);
  const Bytes secret = support::development_key("log-private.pem", private_key_label);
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
