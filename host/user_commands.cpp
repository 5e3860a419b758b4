// qxev user add|passwd|disable|enable|admin|grant: the framework's users and their rights.
// What changes a user's access (password, active, administrator) ends the user's web
// sessions, and the command says how many.
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/batch.h"
#include "host/web/session_registry.h"
#include "platform/db/database.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/rights.h"
#include "suite/framework/users.h"

namespace host {

namespace {

// Every subcommand here calls this first inside its batch and returns 1 on false, so none of them
// reads or changes users or rights when the installed version is 0 or less.
bool schema_ready(platform::Session& s) {
  if (suite::installed_version(s.database()) > 0) return true;
  std::cerr << "qxev: la base de datos no tiene esquema; ejecute primero qxev db init\n";
  return false;
}

// A secret that is wiped from memory when it goes.
struct Secret {
  std::string text;
  // Wipes size() bytes of the buffer that the string holds at this moment. A smaller buffer left
  // behind by growth would be out of its reach, which is why read_secret_line reserves room before
  // it reads.
  ~Secret() { sodium_memzero(text.data(), text.size()); }
};

// One line of standard input. On a terminal the prompt goes to standard error and the typing
// is not echoed. False at the end of the input.
bool read_secret_line(const char* prompt, Secret& out) {
  // Decides prompt, echo and restore together: input from a pipe or a file leaves the terminal
  // settings alone and prints nothing.
  bool terminal = isatty(STDIN_FILENO) == 1;
  termios saved{};
  if (terminal) {
    std::cerr << prompt << std::flush;
    // The settings are kept whole, so the restore after reading puts back what the terminal had
    // and not merely a set ECHO bit.
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also throws away what was typed but not yet read, so keys pressed before the
    // prompt do not end up in the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  out.text.reserve(1024);  // so that the line is not copied while it grows
  // getline fails only when the input ends before it reads anything. An empty line succeeds with
  // an empty text, and a last line without a newline still counts.
  bool got = static_cast<bool>(std::getline(std::cin, out.text));
  if (terminal) {
    // Runs before anyone looks at `got`, so the echo comes back at the end of the input too. The
    // newline that follows stands in for the Enter that was not echoed.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << '\n';
  }
  // getline removes only the '\n', so a line from a file with CRLF endings arrives as "abc\r" and
  // becomes "abc" here.
  if (!out.text.empty() && out.text.back() == '\r') out.text.pop_back();
  return got;
}

// The new password: from a terminal typed twice, otherwise the first line of the input.
bool read_new_password(Secret& password) {
  if (!read_secret_line("Contraseña nueva: ", password)) {
    std::cerr << "qxev: no se recibió la contraseña\n";
    return false;
  }
  // An empty line counts as received by read_secret_line, so it has to be refused apart from the
  // end of the input.
  if (password.text.empty()) {
    std::cerr << "qxev: la contraseña no puede estar vacía\n";
    return false;
  }
  // Input that is not a terminal is read once and a second line is ignored. On a terminal, the end
  // of the input at the repeat counts as a mismatch, and `again` is wiped when this block ends.
  if (isatty(STDIN_FILENO) == 1) {
    Secret again;
    if (!read_secret_line("Repita la contraseña: ", again) || again.text != password.text) {
      std::cerr << "qxev: las contraseñas no coinciden\n";
      return false;
    }
  }
  return true;
}

// Ends the user's web sessions on every server, which follow within a second or two, and says
// how many there were.
void end_sessions_of(platform::Session& s, const std::string& code) {
  platform::db::Database& db = s.database();
  // The list is made first because a database that no server has opened yet may lack it. A server
  // drops its own live sessions when App::revoke_changed no longer finds their ids in the list.
  web::create_session_list(db);
  long ended = web::end_listed_sessions(db, code);
  std::cout << "sesiones web de " << code << " terminadas: " << ended << "\n";
}

// Carries a batch's result out of a CLI11 callback, which returns nothing: a code other than 0
// leaves as a RuntimeError holding that exit code, and 0 simply returns.
void finish(int rc) {
  if (rc != 0) throw CLI::RuntimeError(rc);
}

void add_add(CLI::App& user) {
  struct Options {
    std::string url, code, group, name, company;
    bool admin = false;
  };
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The callback's copy of the pointer keeps them alive until then; locals on the stack
  // would be gone.
  auto o = std::make_shared<Options>();
  auto* add = user.add_subcommand("add", "crea un usuario (sin contraseña: use user passwd)");
  add_db_option(*add, o->url);
  add->add_option("NAME", o->code, "código del usuario (hasta 20 caracteres)")->required();
  add->add_option("--group", o->group, "grupo del usuario (hasta 4 caracteres)");
  add->add_option("--name", o->name, "nombre completo");
  add->add_option("--company", o->company,
                  "compañía del usuario (hasta 20 caracteres; sin ella, la de la base de datos)");
  add->add_flag("--admin", o->admin, "administrador: todos los derechos en todo procedimiento");
  add->callback([o] {
    finish(run_batch(o->url, [o](platform::Session& s) {
      if (!schema_ready(s)) return 1;
      // The fields are given by position: code, name, group, administrator flag, a fixed true,
      // company. A field inserted in the middle of suite::User would shift the values after it.
      suite::User u{o->code, o->name, o->group, o->admin, true, o->company};
      // A false result is taken to mean a duplicate code, and the command then exits with 1.
      if (!suite::add_user(u)) {
        std::cerr << "qxev: el usuario " << suite::user_code(o->code) << " ya existe\n";
        return 1;
      }
      std::cout << "usuario " << suite::user_code(o->code) << " creado; asigne su contraseña con "
                << "qxev user passwd " << suite::user_code(o->code) << "\n";
      return 0;
    }));
  });
}

void add_passwd(CLI::App& user) {
  struct Options {
    std::string url, code;
  };
  auto o = std::make_shared<Options>();
  auto* passwd = user.add_subcommand(
      "passwd", "asigna la contraseña de un usuario, leída de la entrada estándar");
  add_db_option(*passwd, o->url);
  passwd->add_option("NAME", o->code, "código del usuario")->required();
  passwd->callback([o] {
    finish(run_batch(o->url, [o](platform::Session& s) {
      if (!schema_ready(s)) return 1;
      std::string code = suite::user_code(o->code);
      // Looks for the user before asking for the password, so a mistyped code fails without
      // anybody typing a secret twice.
      if (!suite::find_user(code)) {
        std::cerr << "qxev: el usuario " << code << " no existe\n";
        return 1;
      }
      Secret password;
      if (!read_new_password(password)) return 1;
      // Checked again although find_user succeeded: the user may have gone while the password was
      // being typed.
      if (!suite::set_password(code, password.text)) {
        std::cerr << "qxev: el usuario " << code << " no existe\n";
        return 1;
      }
      std::cout << "contraseña de " << code << " cambiada\n";
      // Reached only once the password has changed; a refused or mistyped one leaves the user's
      // web sessions running.
      end_sessions_of(s, code);
      return 0;
    }));
  });
}

// disable / enable: whether the user may log in at all.
void add_active(CLI::App& user, const char* name, bool active) {
  struct Options {
    std::string url, code;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = user.add_subcommand(
      name, active ? "permite de nuevo que un usuario inicie sesión"
                   : "impide que un usuario inicie sesión y termina sus sesiones web");
  add_db_option(*cmd, o->url);
  cmd->add_option("NAME", o->code, "código del usuario")->required();
  // `active` is captured by value because the callback runs after add_active has returned. Each of
  // the two registrations, disable and enable, keeps its own value and its own options.
  cmd->callback([o, active] {
    finish(run_batch(o->url, [o, active](platform::Session& s) {
      if (!schema_ready(s)) return 1;
      std::string code = suite::user_code(o->code);
      if (!suite::set_active(code, active)) {
        std::cerr << "qxev: el usuario " << code << " no existe\n";
        return 1;
      }
      std::cout << "usuario " << code << (active ? " activado" : " desactivado") << "\n";
      // Only disabling has sessions to end; enabling just prints its line.
      if (!active) end_sessions_of(s, code);
      return 0;
    }));
  });
}

// admin NAME [--remove]: gives or takes away the administrator flag.
void add_admin(CLI::App& user) {
  struct Options {
    std::string url, code;
    bool remove = false;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = user.add_subcommand(
      "admin", "hace administrador a un usuario, o con --remove se lo quita; termina sus "
               "sesiones web");
  add_db_option(*cmd, o->url);
  cmd->add_option("NAME", o->code, "código del usuario")->required();
  cmd->add_flag("--remove", o->remove, "quita la administración en lugar de darla");
  cmd->callback([o] {
    finish(run_batch(o->url, [o](platform::Session& s) {
      if (!schema_ready(s)) return 1;
      std::string code = suite::user_code(o->code);
      // Without --remove this passes true and gives the flag, with it false. Both directions go on
      // to end the sessions, unlike enable.
      if (!suite::set_admin(code, !o->remove)) {
        std::cerr << "qxev: el usuario " << code << " no existe\n";
        return 1;
      }
      std::cout << "usuario " << code << (o->remove ? " ya no es" : " es ahora")
                << " administrador\n";
      end_sessions_of(s, code);
      return 0;
    }));
  });
}

void add_grant(CLI::App& user) {
  struct Options {
    std::string url, group, application = "QXEV";
    std::vector<std::string> args;
    bool add = false, change = false, remove = false, view_only = false;
  };
  auto o = std::make_shared<Options>();
  auto* grant = user.add_subcommand(
      "grant",
      "da a un usuario (NAME PROCEDURE_KEY) o a un grupo (--group G PROCEDURE_KEY) acceso a un "
      "procedimiento con exactamente los derechos indicados");
  add_db_option(*grant, o->url);
  grant->add_option("NAME_AND_KEY", o->args, "NAME PROCEDURE_KEY, o PROCEDURE_KEY con --group")
      ->required()
      ->expected(1, 2);
  grant->add_option("--group", o->group, "grupo que recibe los derechos");
  grant->add_option("--application", o->application, "aplicación del procedimiento")
      ->capture_default_str();
  grant->add_flag("--add", o->add, "derecho de adicionar");
  grant->add_flag("--change", o->change, "derecho de modificar");
  grant->add_flag("--delete", o->remove, "derecho de borrar");
  grant->add_flag("--view-only", o->view_only, "derecho de solo consultar");
  grant->callback([o] {
    // The group option alone chooses the form, so an empty --group is the same as none.
    bool to_group = !o->group.empty();
    // expected(1, 2) admits both forms, so the exact count is checked here: "--group G KEY" leaves
    // one argument and "NAME KEY" two. A lone KEY without --group is refused, and that happens
    // before run_batch is called.
    if (o->args.size() != (to_group ? 1u : 2u))
      throw CLI::ValidationError("grant", to_group ? "con --group indique solo PROCEDURE_KEY"
                                                   : "indique NAME y PROCEDURE_KEY, o --group");
    finish(run_batch(o->url, [o, to_group](platform::Session& s) {
      if (!schema_ready(s)) return 1;
      std::string code = to_group ? o->group : o->args[0];
      // The key is the last argument in both forms: args[1] after a NAME, args[0] with a group.
      const std::string& key = o->args.back();
      // Only a user has to exist beforehand; a group code goes to grant_rights as it was given.
      if (!to_group && !suite::find_user(code)) {
        std::cerr << "qxev: el usuario " << suite::user_code(code) << " no existe\n";
        return 1;
      }
      // A flag that was not typed is passed as false, so the rights are stated in full each time.
      // With --add and --delete the line printed below ends in " adicionar borrar"; with no flag
      // at all it ends in " solo acceso".
      suite::Rights r{o->add, o->change, o->remove, o->view_only};
      // No sessions are ended after a grant, unlike a change of password, active state or
      // administrator flag.
      suite::grant_rights(to_group ? suite::Grantee::Group : suite::Grantee::User, code,
                          o->application, key, r);
      std::cout << (to_group ? "grupo " : "usuario ") << suite::user_code(code) << ", " << key
                << ":" << (o->add ? " adicionar" : "") << (o->change ? " modificar" : "")
                << (o->remove ? " borrar" : "") << (o->view_only ? " consultar" : "")
                << (o->add || o->change || o->remove || o->view_only ? "" : " solo acceso") << "\n";
      return 0;
    }));
  });
}

}  // namespace

// Only registers the subcommands; their work happens in the callbacks while CLI11 parses.
// require_subcommand(1) makes a bare "user" an error.
void add_user_commands(CLI::App& app) {
  auto* user = app.add_subcommand("user", "usuarios y derechos");
  user->require_subcommand(1);
  add_add(*user);
  add_passwd(*user);
  add_active(*user, "disable", false);
  add_active(*user, "enable", true);
  add_admin(*user);
  add_grant(*user);
}

}  // namespace host
