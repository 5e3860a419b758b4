// The session cookie's token, as any client may send it: a token is taken only in its one
// canonical form (32 bytes in base64url without padding), so that no two cookie texts reach
// one session, and a taken token gives the digest under which the store keeps its session.
#include <sodium.h>

#include <cstdint>
#include <string>

#include "host/web/tokens.h"
#include "tests/fuzz/check.h"

namespace {

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

// The text that the bytes it decodes to encode back to; empty when it does not decode.
std::string canonical(const std::string& text) {
  unsigned char raw[host::web::kTokenBytes];
  size_t size = 0;
  const char* end = nullptr;
  if (sodium_base642bin(raw, sizeof raw, text.data(), text.size(), nullptr, &size, &end,
                        kVariant) != 0 ||
      end != text.data() + text.size())
    return {};
  char out[sodium_base64_ENCODED_LEN(host::web::kTokenBytes, kVariant)];
  sodium_bin2base64(out, sizeof out, raw, size, kVariant);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = sodium_init() >= 0;
  FUZZ_CHECK(ready, "libsodium could not be initialised");
  const std::string text(reinterpret_cast<const char*>(data), size);

  const auto digest = host::web::token_digest(text);
  if (digest) {
    FUZZ_CHECK(digest->size() == crypto_generichash_BYTES, "a digest of %zu bytes",
               digest->size());
    FUZZ_CHECK(text.size() == 43 && canonical(text) == text,
               "the cookie \"%s\" is taken, but is no canonical token", text.c_str());
    FUZZ_CHECK(host::web::token_digest(text) == digest, "one token, two digests");
    FUZZ_CHECK(host::web::same_secret(*digest, *digest), "a digest differs from itself");
  } else {
    FUZZ_CHECK(text.size() != 43 || canonical(text) != text,
               "the canonical token \"%s\" is refused", text.c_str());
  }

  // The CSRF check compares the header's text with the session's in constant time; it must
  // still agree with plain comparison.
  const size_t half = size / 2;
  const std::string a = text.substr(0, half), b = text.substr(half);
  FUZZ_CHECK(host::web::same_secret(a, b) == (a == b), "same_secret(\"%s\", \"%s\") is wrong",
             a.c_str(), b.c_str());
  return 0;
}
