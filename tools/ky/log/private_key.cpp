#include "tools/ky/log/private_key.h"

#include "diagnostics/rsa_blob.h"
#include "platform/desk/desk.h"
#include "tools/ky/bad_input.h"

namespace log_tool {

namespace {

constexpr std::size_t max_key_size = 65536;

}  // namespace

std::vector<std::uint8_t> read_private_key(const std::string& path) {
  std::string text;
  const std::string failure = desk::read_file(path, max_key_size, text);
  if (!failure.empty()) throw workbench::BadInput(failure);
  const std::vector<std::uint8_t> der = diagnostics::der_in_pem(text, diagnostics::private_key_label);
  if (der.empty()) throw workbench::BadInput(path + ": it holds no \"-----BEGIN PRIVATE KEY-----\"");
  std::vector<std::uint8_t> blob = diagnostics::private_key_blob(der);
  if (blob.empty()) throw workbench::BadInput(path + ": it is no RSA key");
  return blob;
}

}  // namespace log_tool
