#include "tools/ky/keys/new_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/script/script_key.h"
#include "platform/desk/desk.h"
#include "tests/support/refusal_of.h"
#include "tests/support/temporary_folder.h"

namespace {

/// Makes the same keys each time, until it is told to fail.
class KnownKeys final : public ports::KeyMaker {
 public:
  bool fails = false;

  bool random(std::span<std::uint8_t> into) override {
    std::fill(into.begin(), into.end(), std::uint8_t{7});
    return true;
  }
  bool rsa_pair(std::uint32_t bits, ports::RsaPair& out) override {
    out.private_key.assign(bits / 8, 1);
    out.public_key.assign(3, 2);
    return !fails;
  }
};

class NewKeys : public testing::Test {
 protected:
  [[nodiscard]] std::string text_of(const char* name) const { return support::text_of(desk::join(folder_, name)); }
  [[nodiscard]] std::string refusal() {
    return support::refusal_of([this] { return keys::make_new_keys(folder_, key_maker_); });
  }

  support::TemporaryFolder around_;
  std::string folder_ = around_ / "keys";
  KnownKeys key_maker_;
};

TEST_F(NewKeys, ThreeFilesAreWrittenInTheirForms) {
  EXPECT_EQ(keys::make_new_keys(folder_, key_maker_).size(), 3U);
  host::ScriptKey key{};
  EXPECT_EQ(host::parse_script_key(text_of("script.key"), key), "");
  EXPECT_EQ(key[31], 7);
  EXPECT_EQ(text_of("log-public.pem"), "-----BEGIN PUBLIC KEY-----\nAgIC\n-----END PUBLIC KEY-----\n");
  EXPECT_TRUE(text_of("log-private.pem").starts_with("-----BEGIN PRIVATE KEY-----\n" + std::string("AQEB") + "AQEB"));
  EXPECT_EQ(text_of("log-private.pem").find('\n', 28), 28U + 64);
}

TEST_F(NewKeys, AKeyIsNeverReplaced) {
  ASSERT_EQ(desk::make_folders(folder_), "");
  const std::string old = desk::join(folder_, "log-public.pem");
  ASSERT_EQ(desk::write_file(old, "old"), "");
  EXPECT_EQ(refusal(), old + ": exists, and a key is never replaced");
  EXPECT_EQ(text_of("log-public.pem"), "old");
  EXPECT_FALSE(desk::exists(desk::join(folder_, "script.key")));
}

TEST_F(NewKeys, AFailureLeavesNothingBehind) {
  key_maker_.fails = true;
  EXPECT_EQ(refusal(), "the system makes no keys");
  EXPECT_FALSE(desk::exists(folder_));
  key_maker_.fails = false;
  ASSERT_EQ(desk::write_file(folder_, "a file in the folder's place"), "");
  EXPECT_NE(refusal(), "none");
}

}  // namespace
