// Session tokens: their form, their stored digest, and what is not a token.
#include "host/web/tokens.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the form of session tokens, the digest derived from them, the comparison of secrets and
// the making of random passwords. new_token() gives text and digest together, and token_digest()
// must reach the same digest from the text alone, or no value if the text is not a token. The
// length follows from the encoding: 32 bytes are 256 bits, which at 6 bits a character take 43
// characters without padding.
TEST(WebTokensTest, ATokenIs32RandomBytesInBase64UrlAndItsDigestIsNotTheToken) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    host::web::Token t = host::web::new_token();
    ASSERT_EQ(t.text.size(), 43u);
    EXPECT_EQ(t.text.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << t.text;
    EXPECT_EQ(t.digest.size(), 32u);
    EXPECT_EQ(host::web::token_digest(t.text), t.digest);
    EXPECT_EQ(t.text.find(t.digest), std::string::npos);
    EXPECT_TRUE(seen.insert(t.text).second) << "a token came twice";
  }
}

TEST(WebTokensTest, WhatIsNotATokenHasNoDigest) {
  std::string good = host::web::new_token().text;
  // Apart from the empty, the 42-character and the 44-character entries, all have the right length
  // of 43, so a length check alone would let them through.
  const std::string bad[] = {
      "",
      good.substr(1),
      good + "A",
      good.substr(0, 42) + "=",
      good.substr(0, 42) + "+",
      good.substr(0, 42) + "/",
      std::string(43, ' '),
      good.substr(0, 20) + '\0' + good.substr(21),
      // Bytes outside the alphabet that the decoder would take for digits.
      good.substr(0, 42) + "\xff",
      "\xff" + good.substr(1),
      good.substr(0, 8) + std::string(4, '\xff') + good.substr(12),
      good.substr(0, 42) + "\x80",
  };
  for (const auto& b : bad) EXPECT_FALSE(host::web::token_digest(b).has_value()) << b;
}

TEST(WebTokensTest, SecretsCompareByContentOnly) {
  EXPECT_TRUE(host::web::same_secret("abc", "abc"));
  EXPECT_FALSE(host::web::same_secret("abc", "abd"));
  // A prefix must not match: comparing just the two shared characters would call these equal.
  EXPECT_FALSE(host::web::same_secret("abc", "ab"));
  EXPECT_FALSE(host::web::same_secret("", "a"));
}

TEST(WebTokensTest, RandomPasswordsUseTheUnambiguousAlphabet) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string p = host::web::random_password(20);
    ASSERT_EQ(p.size(), 20u);
    // These characters are easily mistaken for one another when a password is read and typed.
    EXPECT_EQ(p.find_first_of("0O1lI"), std::string::npos) << p;
    EXPECT_TRUE(seen.insert(p).second);
  }
}

}  // namespace
