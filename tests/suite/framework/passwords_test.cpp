// Password hashes: argon2id strings that verify the right password and no other.
#include <gtest/gtest.h>

#include "suite/framework/users.h"

namespace {

// The wrong guesses are near misses: n for ñ, a trailing blank, and nothing at all. Unlike a user
// code, a password is never trimmed or folded before it is compared.
TEST(PasswordHash, VerifiesTheRightPasswordOnly) {
  std::string hash = suite::hash_password("Clave de Núñez 2026");
  EXPECT_TRUE(suite::verify_password(hash, "Clave de Núñez 2026"));
  EXPECT_FALSE(suite::verify_password(hash, "Clave de Nuñez 2026"));
  EXPECT_FALSE(suite::verify_password(hash, "Clave de Núñez 2026 "));
  EXPECT_FALSE(suite::verify_password(hash, ""));
}

TEST(PasswordHash, IsAnArgon2idStringThatDoesNotHoldThePassword) {
  std::string hash = suite::hash_password("secreto-largo");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("secreto-largo"), std::string::npos);
  EXPECT_LE(hash.size(), 128u);  // fits USR:CLAVE
}

// Two hashes of one password differ, so a check must go through verify_password, not hash again
// and compare strings.
TEST(PasswordHash, SaltsEveryHash) {
  std::string a = suite::hash_password("misma"), b = suite::hash_password("misma");
  EXPECT_NE(a, b);
  EXPECT_TRUE(suite::verify_password(a, "misma"));
  EXPECT_TRUE(suite::verify_password(b, "misma"));
}

TEST(PasswordHash, BlankOrMalformedHashVerifiesNothing) {
  EXPECT_FALSE(suite::verify_password("", ""));
  EXPECT_FALSE(suite::verify_password("", "x"));
  EXPECT_FALSE(suite::verify_password("x", "x"));
  // The prefix and parameters look real and only the tail is broken; the answer must still be
  // false, not an exception.
  EXPECT_FALSE(suite::verify_password("$argon2id$v=19$m=65536,t=2,p=1$garbage", "x"));
}

}  // namespace
