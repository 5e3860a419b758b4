/*
 * Keeps the rows of USR and checks logins against them. Codes go through user_code before they are
 * stored or searched for, so case and trailing blanks do not matter. A password becomes a hash in
 * hash_password, set_password stores it, and verify_login reads it back for verify_password. The
 * functions that change a row report success by the number of rows changed, 1 or 0, as USUARIO is
 * unique.
 */
#include "suite/framework/users.h"

#include <sodium.h>

#include <stdexcept>

#include "platform/db/statement.h"
#include "platform/text/text.h"
#include "suite/framework/statement_guard.h"

namespace suite {

using platform::db::Query;

namespace {

void ensure_sodium() {
  // sodium_init returns 0 the first time, 1 when already done and -1 on failure. The static runs
  // it once, even when several threads arrive together, and a failure then holds for the life of
  // the process.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

// The hash compared against when the user does not exist, so that a login for an unknown
// user costs what a wrong password costs and does not tell the two apart.
const std::string& decoy_hash() {
  static const std::string hash = [] {
    ensure_sodium();
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    // Going through hash_password gives the decoy the same cost settings as the hashes that
    // set_password stores, so checking against it takes the same work.
    std::string h =
        hash_password(std::string_view(reinterpret_cast<const char*>(secret), sizeof secret));
    // A plain memset just before the array goes out of scope could be optimised away;
    // sodium_memzero is not.
    sodium_memzero(secret, sizeof secret);
    return h;
  }();
  return hash;
}

// A user's fields are one line each, of at most `width` characters.
void check_field(const std::string& what, const std::string& value, int width) {
  // Blank values pass, as group, name and company may be blank; add_user refuses a blank code
  // itself.
  if (const platform::text::BadCharacter bad = platform::text::refused_character(value, false))
    throw std::invalid_argument(what + " no puede contener " +
                                platform::text::character_name(bad.code));
  if (platform::text::length(value) > width)
    throw std::invalid_argument(what + " admite hasta " + std::to_string(width) +
                                " caracteres: " + value);
}

}  // namespace

std::string user_code(std::string_view code) {
  return platform::text::upper(platform::text::clip(code));
}

std::string hash_password(std::string_view password) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  // The resulting string holds the algorithm, salt and limits along with the hash, so verifying
  // needs nothing else, and other limits here leave stored hashes usable.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("not enough memory to hash a password");
  return out;
}

bool verify_password(std::string_view hash, std::string_view password) {
  ensure_sodium();
  // crypto_pwhash_STRBYTES counts the terminating zero, so a valid string is at least one shorter.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  std::string h(hash);  // the library wants it terminated
  return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

std::optional<User> find_user(const std::string& code) {
  auto& db = detail::session_database();
  Query q(db,
          "SELECT USUARIO, NOMBRE, GRUPO, ESADMIN, ACTIVO, COMPANIA FROM USR WHERE USUARIO = ?");
  q.bind(user_code(code));
  std::optional<User> user;
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      user = User{platform::db::row_text(r, 0), platform::db::row_text(r, 1),
                  platform::db::row_text(r, 2), platform::db::row_number(r, 3) != 0,
                  platform::db::row_number(r, 4) != 0, platform::db::row_text(r, 5)};
      return false;
    });
  });
  return user;
}

bool add_user(const User& user) {
  std::string code = user_code(user.code);
  std::string group = user_code(user.group);
  std::string name(platform::text::clip(user.name));
  if (code.empty()) throw std::invalid_argument("el código de usuario no puede estar en blanco");
  check_field("El código de usuario", code, 20);
  check_field("El grupo", group, 4);
  check_field("El nombre", name, 60);
  std::string company = user_code(user.company);
  check_field("La compañía", company, 20);
  auto& db = detail::session_database();
  // The insert and nothing else decides whether the code is free, so two administrators
  // adding the same user at once cannot both succeed.
  Query q(db,
          "INSERT INTO USR (USUARIO, NOMBRE, GRUPO, CLAVE, ESADMIN, ACTIVO, COMPANIA) "
          "VALUES (?, ?, ?, '', ?, ?, ?) ON CONFLICT (USUARIO) DO NOTHING");
  q.bind(code).bind(name).bind(group).bind(user.admin ? 1 : 0).bind(user.active ? 1 : 0);
  q.bind(company);
  return detail::execute_or_halt(q) == 1;
}

bool set_password(const std::string& user, std::string_view password) {
  if (password.empty()) throw std::invalid_argument("la contraseña no puede estar vacía");
  std::string hash = hash_password(password);
  Query q(detail::session_database(), "UPDATE USR SET CLAVE = ? WHERE USUARIO = ?");
  q.bind(hash).bind(user_code(user));
  return detail::execute_or_halt(q) == 1;
}

bool verify_login(const std::string& user, std::string_view password) {
  std::string hash;
  bool active = false, found = false;
  Query q(detail::session_database(), "SELECT CLAVE, ACTIVO FROM USR WHERE USUARIO = ?");
  q.bind(user_code(user));
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      hash = platform::db::row_text(r, 0);
      active = platform::db::row_number(r, 1) != 0;
      found = true;
      return false;
    });
  });
  // An unknown user and one without a password take the same path: the result of the decoy check
  // is dropped, so even a match is refused.
  if (!found || hash.empty()) {
    verify_password(decoy_hash(), password);
    return false;
  }
  // The password is checked before the active flag is looked at, so an inactive user costs the
  // same work as an active one.
  bool ok = verify_password(hash, password);
  return ok && active;
}

}  // namespace suite

namespace suite {

bool set_active(const std::string& user, bool active) {
  // verify_login and O_VERIFI read ACTIVO on each call, so neither holds an old value. The
  // password stays stored for when the login is turned on again.
  Query q(detail::session_database(), "UPDATE USR SET ACTIVO = ? WHERE USUARIO = ?");
  q.bind(active ? 1 : 0).bind(user_code(user));
  return detail::execute_or_halt(q) == 1;
}

bool set_admin(const std::string& user, bool admin) {
  // KTB:ESADMIN is not touched here; O_VERIFI goes by the stored flag instead.
  Query q(detail::session_database(), "UPDATE USR SET ESADMIN = ? WHERE USUARIO = ?");
  q.bind(admin ? 1 : 0).bind(user_code(user));
  return detail::execute_or_halt(q) == 1;
}

}  // namespace suite
