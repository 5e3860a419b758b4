#pragma once
// The framework's users (table USR): who may log in, their group and whether they administer
// the framework. Passwords are kept only as argon2id hashes (libsodium) and never logged.
#include <optional>
#include <string>
#include <string_view>

namespace suite {

struct User {
  std::string code;   // USR:USUARIO, up to 20 characters, stored upper-cased
  std::string name;   // full name, up to 60 characters
  std::string group;  // up to 4 characters, stored upper-cased; blank for none
  bool admin = false;
  bool active = true;
  std::string company;  // USR:COMPANIA, a CIA code; blank: the database's company
};

// A user code as the framework keeps it: without trailing blanks, upper-cased.
std::string user_code(std::string_view code);

// An argon2id hash string of `password`, with its own random salt and parameters.
std::string hash_password(std::string_view password);
// True when `hash` was made from `password`; false for a blank or malformed hash.
bool verify_password(std::string_view hash, std::string_view password);

// The user of that code, or nothing when there is none.
std::optional<User> find_user(const std::string& code);

// Adds a user without a password (it cannot log in until one is set); false when the code is
// taken. Throws std::invalid_argument for a blank code or a code, name, group or company too
// long.
bool add_user(const User& user);

// Sets a user's password; false when there is no such user. Throws std::invalid_argument for
// an empty password.
bool set_password(const std::string& user, std::string_view password);

// True when the user exists, is active, has a password and `password` is it.
bool verify_login(const std::string& user, std::string_view password);

}  // namespace suite

namespace suite {

// Turns a user's login on or off, or their administrator flag; false when there is no such
// user.
bool set_active(const std::string& user, bool active);
bool set_admin(const std::string& user, bool admin);

}  // namespace suite
