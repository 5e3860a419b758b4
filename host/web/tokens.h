#pragma once
// The secrets of web sessions: random tokens as the browser carries them, the only form in
// which the server keeps a session token, and their comparison.
#include <optional>
#include <string>
#include <string_view>

namespace host::web {

inline constexpr size_t kTokenBytes = 32;

struct Token {
  std::string text;    // what the client carries: the bytes in base64url, without padding
  std::string digest;  // what the server keeps: a BLAKE2b hash of the bytes
};

// A new token of 32 random bytes.
Token new_token();

// The digest of the token a client sent; nothing when it is not a well-formed token.
std::optional<std::string> token_digest(std::string_view text);

// True when `a` and `b` are equal, in a time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

// A random password of `length` characters from letters and digits that cannot be mistaken
// for one another.
std::string random_password(size_t length);

}  // namespace host::web
