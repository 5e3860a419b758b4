// The web server's error reporter: a user reads the sentence of a table error; the data
// source's text and the statement go to the server's log.
#include "host/web/reporter.h"

#include <gtest/gtest.h>

#include "platform/session/session.h"

namespace {

// Runs a table of cases through host::web::ServerErrorReporter and compares where each text lands.
// The sink given to the reporter's constructor fills log; the message sink set on a
// platform::Session fills user, and only when the case opens a SessionScope. Both lists are
// compared whole, so an empty expected list also proves that nothing went to that side.
struct Seen {
  std::vector<std::string> log, user;
};

TEST(ServerErrorReporter, WhatTheDataSourceSaidGoesToTheLogNotToTheUser) {
  const std::string source = "FOREIGN KEY constraint failed";
  struct Case {
    const char* what;
    platform::ErrorCode code;
    const char* text;
    const char* statement;
    bool in_session;
    std::vector<std::string> user;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"a refused delete in a session", platform::ErrorCode::DatabaseRefused,
       "No se puede borrar el factor F01: tiene preguntas.", "DELETE FROM FTE WHERE CNSFTE = ?",
       true,
       {"No se puede borrar el factor F01: tiene preguntas."},
       {"Qxev:FrmFTE: No se puede borrar el factor F01: tiene preguntas. [FOREIGN KEY constraint "
        "failed] DELETE FROM FTE WHERE CNSFTE = ?"}},
      {"a notice in a session keeps its reason for the user", platform::ErrorCode::Message,
       "No se pudo crear el archivo", "", true,
       {"No se pudo crear el archivo|FOREIGN KEY constraint failed"},
       {}},
      {"outside a session everything is logged", platform::ErrorCode::DuplicateKey,
       "Ya existe el factor F01.", "INSERT INTO FTE (CNSFTE) VALUES (?)", false,
       {},
       {"Qxev:FrmFTE: Ya existe el factor F01. [FOREIGN KEY constraint failed] INSERT INTO FTE "
        "(CNSFTE) VALUES (?)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop, so each case starts with two empty lists and outlives the lambdas
    // that capture it by reference.
    Seen seen;
    host::web::ServerErrorReporter reporter(
        [&](const std::string& line) { seen.log.push_back(line); });
    // The procedure name is set before the report and cleared after it. It is the "Qxev:FrmFTE: "
    // that opens the expected log lines, followed by the text, the source in brackets and the
    // statement.
    auto report = [&] {
      reporter.set_procedure_name("Qxev:FrmFTE");
      reporter.report(c.code, c.text, source, c.statement);
      reporter.set_procedure_name("");
    };
    if (c.in_session) {
      platform::Session session;
      session.set_message_sink(
          [&](const std::string&, const std::string& t) { seen.user.push_back(t); });
      // The session is declared before its scope, so the scope is destroyed first; report() has to
      // run while both are alive.
      platform::SessionScope scope(session);
      report();
    } else {
      report();
    }
    EXPECT_EQ(seen.user, c.user);
    EXPECT_EQ(seen.log, c.log);
  }
}

}  // namespace
