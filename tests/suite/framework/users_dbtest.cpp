// The framework's users: adding them, setting passwords, verifying logins.
#include <gtest/gtest.h>

#include <stdexcept>

#include "suite/framework/users.h"
#include "tests/support/testdb.h"

namespace {

// Each test gets its own fixture and with it a user table without rows; the counts over the whole
// of USR below depend on that.
class UsersTest : public ::testing::Test {
 protected:
  qxtest::TestDatabase tdb;
};

TEST_F(UsersTest, AddedUserIsStoredUpperCasedWithoutPassword) {
  // The code is trimmed and upper-cased and the group upper-cased, but the name is kept as typed.
  // find_user folds its argument too, so \"Ana\" finds ANA.
  ASSERT_TRUE(suite::add_user({"ana ", "Ana Núñez", "rrhh", false, true, ""}));
  auto u = suite::find_user("Ana");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->code, "ANA");
  EXPECT_EQ(u->name, "Ana Núñez");
  EXPECT_EQ(u->group, "RRHH");
  EXPECT_FALSE(u->admin);
  EXPECT_TRUE(u->active);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR WHERE USUARIO = 'ANA' AND CLAVE = ''"), 1);
  // No password yet: no password logs in, not even a blank one.
  EXPECT_FALSE(suite::verify_login("ANA", ""));
  EXPECT_FALSE(suite::verify_login("ANA", "x"));
}

TEST_F(UsersTest, DuplicateCodeIsRefused) {
  ASSERT_TRUE(suite::add_user({"ANA", "Ana", "", false, true, ""}));
  // \"ana\" becomes ANA and collides. A duplicate is answered with false, while invalid data
  // throws, and the stored row keeps its name and its administrator flag.
  EXPECT_FALSE(suite::add_user({"ana", "Otra Ana", "", true, true, ""}));
  EXPECT_EQ(suite::find_user("ANA")->name, "Ana");
  EXPECT_FALSE(suite::find_user("ANA")->admin);
}

TEST_F(UsersTest, InvalidUsersAreRefused) {
  EXPECT_THROW(suite::add_user({"  ", "", "", false, true, ""}), std::invalid_argument);
  // 21 characters are too many for a user code; below, the five of GRUPO are too many for a group.
  EXPECT_THROW(suite::add_user({std::string(21, 'X'), "", "", false, true, ""}), std::invalid_argument);
  EXPECT_THROW(suite::add_user({"ANA", "", "GRUPO", false, true, ""}), std::invalid_argument);
  // A code or name of one line: one with a line break could never be typed at the login.
  EXPECT_THROW(suite::add_user({"AN\nA", "", "", false, true, ""}), std::invalid_argument);
  // The name is checked as well as the code, and for other control characters besides line breaks.
  EXPECT_THROW(suite::add_user({"ANA", "Ana\x01", "", false, true, ""}), std::invalid_argument);
  // EXPECT_THROW would not show the message, so the exception is caught by hand; ADD_FAILURE
  // covers the case where nothing is thrown. The 13 in the text is the character code of \\r.
  try {
    suite::add_user({"AN\rA", "", "", false, true, ""});
    ADD_FAILURE() << "a line break in a user code was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "El código de usuario no puede contener un salto de línea (código 13)");
  }
  // Checks run before anything is written, so none of the refused users leaves a row.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR"), 0);
}

TEST_F(UsersTest, LoginVerifiesThePasswordAndTheActiveFlag) {
  ASSERT_TRUE(suite::add_user({"ANA", "Ana", "", false, true, ""}));
  ASSERT_TRUE(suite::add_user({"BAJA", "De baja", "", false, false, ""}));
  ASSERT_TRUE(suite::set_password("ana", "una clave larga"));
  // An inactive user can still be given a password. The login of BAJA further down therefore uses
  // the right one, and fails only because of the active flag.
  ASSERT_TRUE(suite::set_password("BAJA", "otra clave"));
  EXPECT_TRUE(suite::verify_login("ANA", "una clave larga"));
  EXPECT_TRUE(suite::verify_login("ana", "una clave larga"));
  EXPECT_FALSE(suite::verify_login("ANA", "una clave larg"));
  EXPECT_FALSE(suite::verify_login("ANA", ""));
  EXPECT_FALSE(suite::verify_login("BAJA", "otra clave"));
  EXPECT_FALSE(suite::verify_login("NADIE", "una clave larga"));
  // What is stored is a hash, not the password.
  double clear = tdb.scalar("SELECT COUNT(*) FROM USR WHERE CLAVE LIKE '%una clave larga%'");
  EXPECT_EQ(clear, 0);
  // Both ANA and BAJA were given passwords, hence two hashes.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR WHERE CLAVE LIKE '$argon2id$%'"), 2);
}

TEST_F(UsersTest, NewPasswordReplacesTheOld) {
  ASSERT_TRUE(suite::add_user({"ANA", "Ana", "", false, true, ""}));
  ASSERT_TRUE(suite::set_password("ANA", "primera"));
  ASSERT_TRUE(suite::set_password("ANA", "segunda"));
  // There is one password per user: the new hash overwrites the old, which stops working at once.
  EXPECT_FALSE(suite::verify_login("ANA", "primera"));
  EXPECT_TRUE(suite::verify_login("ANA", "segunda"));
}

TEST_F(UsersTest, PasswordOfUnknownUserOrEmptyPasswordIsRefused) {
  // An unknown user is answered with false, but an empty password throws, so callers have to
  // handle both.
  EXPECT_FALSE(suite::set_password("NADIE", "clave"));
  ASSERT_TRUE(suite::add_user({"ANA", "Ana", "", false, true, ""}));
  EXPECT_THROW(suite::set_password("ANA", ""), std::invalid_argument);
  // After the refusal the user still has no password, and a blank one must not match that blank
  // column.
  EXPECT_FALSE(suite::verify_login("ANA", ""));
}

}  // namespace
