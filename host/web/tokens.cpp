#include "host/web/tokens.h"

#include <sodium.h>

#include <stdexcept>

namespace host::web {

namespace {

void ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

std::string digest_of(const unsigned char* bytes, size_t size) {
  unsigned char out[crypto_generichash_BYTES];
  crypto_generichash(out, sizeof out, bytes, size, nullptr, 0);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

Token new_token() {
  ensure_sodium();
  unsigned char raw[kTokenBytes];
  randombytes_buf(raw, sizeof raw);
  char text[sodium_base64_ENCODED_LEN(kTokenBytes, kVariant)];
  sodium_bin2base64(text, sizeof text, raw, sizeof raw, kVariant);
  Token t{text, digest_of(raw, sizeof raw)};
  sodium_memzero(raw, sizeof raw);
  return t;
}

std::optional<std::string> token_digest(std::string_view text) {
  ensure_sodium();
  if (text.size() != sodium_base64_ENCODED_LEN(kTokenBytes, kVariant) - 1) return std::nullopt;
  // The decoder takes some bytes outside the alphabet (0xFF) for digits, which would let
  // other cookie texts than the one handed out reach the same session.
  if (text.find_first_not_of(kAlphabet) != std::string_view::npos) return std::nullopt;
  unsigned char raw[kTokenBytes];
  size_t size = 0;
  const char* end = nullptr;
  if (sodium_base642bin(raw, sizeof raw, text.data(), text.size(), nullptr, &size, &end,
                        kVariant) != 0 ||
      size != kTokenBytes || end != text.data() + text.size())
    return std::nullopt;
  std::string d = digest_of(raw, sizeof raw);
  sodium_memzero(raw, sizeof raw);
  return d;
}

bool same_secret(std::string_view a, std::string_view b) {
  ensure_sodium();
  // Lengths are not secret: every token of a kind has the same one.
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string random_password(size_t length) {
  ensure_sodium();
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string p;
  p.reserve(length);
  for (size_t i = 0; i < length; ++i)
    p += kAlphabet[randombytes_uniform(static_cast<uint32_t>(sizeof kAlphabet - 1))];
  return p;
}

}  // namespace host::web
