#include "tools/ky/log/log_read.h"

#include <gtest/gtest.h>

#include <sstream>

#include "installer/utils/base/strings/utf8.h"
#include "platform/desk/desk.h"
#include "tests/support/log_maker.h"
#include "tests/support/refusal_of.h"
#include "tests/support/temporary_folder.h"
#include "tools/ky/log/record_text.h"

namespace {

class LogRead : public testing::Test {
 protected:
  int read(workbench::LogReadOptions options) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = log_tool::log_read(options, out, err);
    out_ = out.str();
    err_ = err.str();
    return code;
  }
  const std::string key_ = KY_SOURCE_FOLDER "/keys/development/log-private.pem";
  support::LogMaker maker_;
  support::TemporaryFolder folder_;
  std::string out_;
  std::string err_;
};

TEST_F(LogRead, RecordsAreShownSoThatNoneCanPassForAnother) {
  const std::string path =
      folder_.write("s.7.1.v2.bin", maker_.header() + maker_.record("23:59:59:007", L"plain\n") +
                                        maker_.record("00:00:00:000", L"two\n[00:00:00:000] 9 lines\r\n") +
                                        maker_.record("00:00:00:001", L"\x1B[2J\u0085 \u65E5\xD83D\xDE00 \xD800\n\n"));
  EXPECT_EQ(read({{path}, key_}), 0) << err_;
  EXPECT_EQ(out_,
            "[23:59:59:007] 1 plain\n"
            "[00:00:00:000] 1 two\n"
            "                 [00:00:00:000] 9 lines\n"
            "[00:00:00:001] 1 \\x1b[2J\\x85 \xE6\x97\xA5\xF0\x9F\x98\x80 \xEF\xBF\xBD\n                 \n");
  EXPECT_EQ(err_, "");
}

TEST_F(LogRead, JsonLosesNothingAndHoldsTheProblemsToo) {
  const std::string path = folder_.write(
      "s.7.kyinstall.v2.bin", maker_.header() + maker_.first_record("08:00:00:000", 4) +
                                  maker_.record("08:00:01:050", L"\"\\\t\xD800 \xD83D\xDE00 \u65E5\x1B\n") + "cut");
  workbench::LogReadOptions options{{path}, key_};
  options.json = true;
  EXPECT_EQ(read(options), 1);
  std::string shown;
  log_tool::append_json(shown, base::strings::to_wide(path));
  shown = shown.substr(1, shown.size() - 2);
  EXPECT_EQ(out_, "{\"run\":\"s.7\",\"file\":\"" + shown +
                      "\",\"offset\":132,\"thread\":4,\"date\":\"2025-11-14\",\"time\":\"08:00:00.000\",\"message\":"
                      "\"=========== Started logging for thread 4 (test) on 14.11.2025 ===========\"}\n"
                      "{\"run\":\"s.7\",\"file\":\"" +
                      shown +
                      "\",\"offset\":328,\"thread\":4,\"date\":\"2025-11-14\",\"time\":\"08:00:01.050\",\"message\":"
                      "\"\\\"\\\\\\u0009\\ud800 \xF0\x9F\x98\x80 \xE6\x97\xA5\\u001b\"}\n"
                      "{\"problem\":\"cut-short\",\"file\":\"" +
                      shown +
                      "\",\"offset\":396,\"bytes\":3,\"text\":\"cut short: the last 3 bytes are no whole record\"}\n");
  EXPECT_EQ(err_, path + ": offset 396: cut short: the last 3 bytes are no whole record\n");
}

TEST_F(LogRead, AFolderGivesAllItsRunsAndAFileItsOwn) {
  const std::string one = maker_.header() + maker_.record("08:00:00:000", L"one\n");
  const std::string two = maker_.header() + maker_.record("07:00:00:000", L"two\n");
  const std::string path = folder_.write("s.7.1.v2.bin", one);
  folder_.write("s.7.2.v2.bin", two);
  folder_.write("s.6.3.v2.bin", one);
  folder_.write("other.txt", "");
  EXPECT_EQ(read({{folder_.path()}, key_}), 0) << err_;
  EXPECT_EQ(out_, "== s.6\n[08:00:00:000] 3 one\n== s.7\n[07:00:00:000] 2 two\n[08:00:00:000] 1 one\n");
  workbench::LogReadOptions options{{path}, key_};
  options.run = true;
  EXPECT_EQ(read(options), 0);
  EXPECT_EQ(out_, "[07:00:00:000] 2 two\n[08:00:00:000] 1 one\n");
  options.by_thread = true;
  EXPECT_EQ(read(options), 0);
  EXPECT_EQ(out_, "[08:00:00:000] 1 one\n[07:00:00:000] 2 two\n");
  // A run that is over is shown and left.
  options = {{folder_.write("t.8.kyinstall.v2.bin", one)}, key_};
  options.follow = true;
  EXPECT_EQ(read(options), 0);
  EXPECT_EQ(out_, "[08:00:00:000] ? one\n");
}

TEST_F(LogRead, WhatIsWrongFromTheStartIsRefused) {
  const std::string path = folder_.write("s.7.1.v2.bin", maker_.header());
  const std::string no_key = folder_.write("no.pem", "-----BEGIN PUBLIC KEY-----\n");
  const std::string bad_key =
      folder_.write("bad.pem", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  ASSERT_EQ(desk::make_folders(folder_ / "empty"), "");
  workbench::LogReadOptions absent{{folder_ / "s.9.1.bin"}, {}};
  absent.follow = true;
  const struct {
    workbench::LogReadOptions options;
    std::string refusal;
  } cases[] = {
      {{{path}, folder_ / "absent"}, folder_ / "absent" + ": cannot be read: it does not exist"},
      {{{path}, no_key}, no_key + ": it holds no \"-----BEGIN PRIVATE KEY-----\""},
      {{{path}, bad_key}, bad_key + ": it is no RSA key"},
      {{{path}, key_, "ROT13"}, "ROT13: no such algorithm is known"},
      {{{folder_ / "empty"}, {}}, folder_ / "empty" + ": it holds no logs"},
      {absent, folder_ / "s.9.1.bin" + ": cannot be read: it does not exist"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(support::refusal_of([&] { return read(row.options); }), row.refusal);
  }
  EXPECT_EQ(read({{path, folder_ / "absent"}, {}}), 1);
  EXPECT_EQ(err_, path + ": it is sealed, and no private key was given\n" + (folder_ / "absent") +
                      ": cannot be read: it does not exist\n");
}

}  // namespace
