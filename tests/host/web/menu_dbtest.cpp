// The menu and the start of procedures on new threads of the user's host session.
#include <gtest/gtest.h>

#include <thread>

#include "host/web/menu.h"
#include "platform/session/session.h"
#include "suite/framework/rights.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

// What a procedure saw of the thread it ran on.
struct Seen {
  // Guards the fields below: procedures write them on their own threads while the test's thread
  // reads them.
  std::mutex m;
  // Never reset between tests, so a test takes the value first and compares the difference.
  int runs = 0;
  std::thread::id thread;
  // Copies of what the session, suite::ktb() and suite::glo() gave on the procedure's thread.
  // glo_admin is text, unlike ktb_admin, because blank or not blank is what matters there.
  std::string session_user, ktb_user, ktb_group, glo_user, glo_company, glo_name, glo_admin;
  bool ktb_admin = false, web = false;
  // Written by record2() only, also when it is reached through record1(); a plain record() leaves
  // the texts of an earlier run in place.
  std::string a, b;
} g_seen;

// Takes the whole snapshot under one lock, so a reader that holds the lock and sees the new count
// also sees the values of that run. Without a current session the user is empty and web is false.
void record() {
  std::lock_guard g(g_seen.m);
  ++g_seen.runs;
  g_seen.thread = std::this_thread::get_id();
  platform::Session* s = platform::Session::current();
  g_seen.session_user = s ? s->user() : "";
  g_seen.web = s && s->kind() == platform::Session::Kind::Web;
  g_seen.ktb_user = suite::ktb().USUARIO;
  g_seen.ktb_group = suite::ktb().GRUPO;
  g_seen.ktb_admin = suite::ktb().ESADMIN;
  g_seen.glo_user = suite::glo().USUARIO;
  g_seen.glo_company = suite::glo().CIAUSR;
  g_seen.glo_name = suite::glo().EMPRESA;
  g_seen.glo_admin = suite::glo().ESADMIN;
}
// The texts are stored in a block of their own because record() locks the same mutex, and
// std::mutex cannot be locked twice by one thread.
void record2(const std::string& a, const std::string& b) {
  {
    std::lock_guard g(g_seen.m);
    g_seen.a = a;
    g_seen.b = b;
  }
  record();  // counts the run once its texts are there
}
// The marker in the second text tells a call with one text from a call with two where the second
// is empty.
void record1(const std::string& a) { record2(a, "(ninguno)"); }
// Halts the session from inside a procedure; the text comes back to the page as halt_message.
void halt_it() { platform::Session::current()->halt("SELECT X FROM NADA: no existe la tabla"); }

// Sets up a menu whose entries differ in what can be done with them. FrmPendiente is in the menu
// but not registered here, SlcUno is registered but not in the menu, and BrwGuardado and BrwHEV
// carry a rights key.
class WebMenuTest : public WebServerTest {
 protected:
  void SetUp() override {
    auto& r = suite::ProcedureRegistry::instance();
    // The function goes in as void*, so the kind alone says how to call it and must match the
    // signature: Procedure takes no text, Procedure1 takes one and Procedure2 takes two.
    r.add({"QXEV:BRWPRUEBA", suite::EntryKind::Procedure, reinterpret_cast<void*>(&record)});
    r.add({"QXEV:SLCPRUEBA", suite::EntryKind::Procedure2, reinterpret_cast<void*>(&record2)});
    r.add({"QXEV:FRMALTO", suite::EntryKind::Procedure, reinterpret_cast<void*>(&halt_it)});
    r.add({"QXEV:BRWGUARDADO", suite::EntryKind::Procedure, reinterpret_cast<void*>(&record)});
    r.add({"QXEV:SLCUNO", suite::EntryKind::Procedure1, reinterpret_cast<void*>(&record1)});
    // The headings are interleaved on purpose for the grouping test: the fourth row returns to
    // Catálogos after an Informes row. The optional fourth text is the key under which rights are
    // granted; a row without it is open to every user.
    menu = {{"Catálogos", "BrwPrueba", "Factores de Prueba"},
            {"Catálogos", "FrmPendiente", "Registro Pendiente"},
            {"Informes", "SlcPrueba", "Consulta de Prueba"},
            {"Catálogos", "FrmAlto", "Registro que se Detiene"},
            {"Informes", "BrwGuardado", "Lista Guardada", "Qxev:BrwGuardado"},
            {"Informes", "BrwHEV", "Preparacion de Evaluaciones", "Qxev:BrwHEV"}};
    // Keyed by the registry name, with one text for each argument. SLCUNO has no entry, so
    // starting it without texts is refused.
    defaults = {{"QXEV:SLCPRUEBA", {"", "sin filtro"}}};
    add_user("ANA", "clave-de-ana", false, true, "Ana", "RRHH");
    config.company = {"01", "Industrias del Sur S.A."};
    start_server();
  }
  void TearDown() override {
    // The base class shuts down while the entries are still registered. They are removed
    // afterwards because the registry is one instance for the whole process and would carry them
    // into other tests.
    WebServerTest::TearDown();
    for (const char* n :
         {"QXEV:BRWPRUEBA", "QXEV:SLCPRUEBA", "QXEV:FRMALTO", "QXEV:BRWGUARDADO", "QXEV:SLCUNO"})
      suite::ProcedureRegistry::instance().remove(n);
  }
  // A 202 means only that the start was accepted: the procedure may still be running, or not have
  // begun, when this returns.
  HttpResponse start(const Login& l, const std::string& body) {
    return client.post("/api/start", body, l.with_csrf());
  }
};

TEST_F(WebMenuTest, TheMenuGroupsProceduresUnderTheirHeadingsInOrder) {
  Login ana = login("ANA", "clave-de-ana");
  HttpResponse r = client.get("/api/menu", ana.cookie());
  ASSERT_EQ(r.status, 200);
  auto groups = r.json()["groups"];
  // Rows 1, 2 and 4 of the menu fall under Catálogos and rows 3, 5 and 6 under Informes, so six
  // rows give two groups of three, each in the order of its rows.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]["title"], "Catálogos");
  ASSERT_EQ(groups[0]["procedures"].size(), 3u);
  EXPECT_EQ(groups[0]["procedures"][0], nlohmann::json({{"name", "BrwPrueba"},
                                                        {"label", "Factores de Prueba"},
                                                        {"title", "Factores de Prueba"},
                                                        {"available", true},
                                                        {"allowed", true},
                                                        {"arguments", 0}}));
  // The comparison is exact: an entry without a registered procedure has no "arguments" member at
  // all. It is still allowed, since availability and rights are separate answers.
  EXPECT_EQ(groups[0]["procedures"][1], nlohmann::json({{"name", "FrmPendiente"},
                                                        {"label", "Registro Pendiente"},
                                                        {"title", "Registro Pendiente"},
                                                        {"available", false},
                                                        {"allowed", true}}));
  EXPECT_EQ(groups[0]["procedures"][2]["name"], "FrmAlto");
  EXPECT_EQ(groups[1]["title"], "Informes");
  // The count follows from the registered kind, Procedure2.
  EXPECT_EQ(groups[1]["procedures"][0]["arguments"], 2);
  // The host's own words for a window of the module, accents and all; the title as spelled.
  EXPECT_EQ(groups[1]["procedures"][2]["label"], "Preparación de Evaluaciones");
  EXPECT_EQ(groups[1]["procedures"][2]["title"], "Preparacion de Evaluaciones");
}

// An entry the framework guards is offered to the users it grants, and to the others it says
// so when they choose it: the procedure itself would close without a word.
TEST_F(WebMenuTest, AnEntryTheUserHasNoRightToSaysSo) {
  add_user("JEFE", "clave-de-jefe", true);
  add_user("LUIS", "clave-de-luis");
  // Luis holds only the last of the four flags, and Ana's group only the first three on another
  // key. Either is enough to make an entry allowed, so no single flag decides it.
  suite::grant_rights(suite::Grantee::User, "LUIS", "QXEV", "Qxev:BrwGuardado", {0, 0, 0, 1});
  suite::grant_rights(suite::Grantee::Group, "RRHH", "QXEV", "Qxev:BrwHEV", {1, 1, 1, 0});
  struct Case {
    const char* user;
    const char* password;
    bool allowed;  // on BrwGuardado
    long status;   // of its start
  };
  // Ana's group has a grant, but on BrwHEV, so BrwGuardado stays closed to her. Luis gets in by
  // his own grant, and JEFE as administrator without any.
  const Case cases[] = {{"ANA", "clave-de-ana", false, 403},
                        {"LUIS", "clave-de-luis", true, 202},
                        {"JEFE", "clave-de-jefe", true, 202}};
  for (const auto& c : cases) {
    Login l = login(c.user, c.password);
    auto informes = client.get("/api/menu", l.cookie()).json()["groups"][1]["procedures"];
    ASSERT_EQ(informes.size(), 3u) << c.user;
    EXPECT_EQ(informes[1]["name"], "BrwGuardado");
    EXPECT_EQ(informes[1]["allowed"], c.allowed) << c.user;
    EXPECT_EQ(informes[0]["allowed"], true) << "an entry the framework does not guard";
    HttpResponse r = start(l, R"({"procedure":"BrwGuardado"})");
    EXPECT_EQ(r.status, c.status) << c.user << " " << r.body;
    if (c.status == 403) {
      EXPECT_EQ(r.json()["error"], "forbidden");
      // The message names the entry by its menu title, while the request named the procedure.
      EXPECT_EQ(r.json()["message"],
                std::string("El usuario ") + c.user + " no tiene acceso a «Lista Guardada».");
    }
    client.post("/api/logout", "{}", l.with_csrf());
  }
  // Ana's group has the rights on the evaluation register: her own menu says so.
  Login ana = login("ANA", "clave-de-ana");
  EXPECT_EQ(client.get("/api/menu", ana.cookie()).json()["groups"][1]["procedures"][2]["allowed"],
            true);
}

// A procedure that takes texts starts with its documented ones when the page gives none;
// texts given, even empty ones, are used as given.
TEST_F(WebMenuTest, AProcedureThatTakesTextsStartsWithItsDefaults) {
  Login ana = login("ANA", "clave-de-ana");
  struct Case {
    const char* body;
    long status;
    const char* a;
    const char* b;
  };
  // Leaving args out and sending an empty array differ: the first asks for the defaults, the
  // second gives no texts where two are needed and gets 400.
  const Case cases[] = {
      {R"({"procedure":"SlcPrueba"})", 202, "", "sin filtro"},
      {R"({"procedure":"SlcPrueba","args":["E01","x"]})", 202, "E01", "x"},
      {R"({"procedure":"SlcPrueba","args":["",""]})", 202, "", ""},
      {R"({"procedure":"SlcPrueba","args":[]})", 400, nullptr, nullptr},
      {R"({"procedure":"SlcUno"})", 400, nullptr, nullptr},  // no default: the caller must say
      {R"({"procedure":"SlcUno","args":["T1"]})", 202, "T1", "(ninguno)"},
  };
  for (const auto& c : cases) {
    int runs;
    {
      std::lock_guard g(g_seen.m);
      // Taken before the start, since the new thread could finish before the answer is read.
      runs = g_seen.runs;
    }
    HttpResponse r = start(ana, c.body);
    ASSERT_EQ(r.status, c.status) << c.body << " " << r.body;
    if (c.status != 202) {
      EXPECT_EQ(r.json()["error"], "bad_request") << c.body;
      continue;
    }
    // The procedure runs on a thread of its own: wait for it.
    for (int i = 0; i < 2000; ++i) {
      {
        // Locked anew in each round and released before the sleep, or the procedure could not
        // record its run.
        std::lock_guard g(g_seen.m);
        if (g_seen.runs > runs) break;
      }
      // 2000 rounds of 5 ms wait at least ten seconds before the check below reports a run that
      // never came.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard g(g_seen.m);
    // Exactly one more run also proves that the texts below belong to this case.
    ASSERT_EQ(g_seen.runs, runs + 1) << c.body;
    EXPECT_EQ(g_seen.a, c.a) << c.body;
    EXPECT_EQ(g_seen.b, c.b) << c.body;
  }
  EXPECT_EQ(start(ana, R"({"procedure":"SlcUno"})").json()["message"],
            "El procedimiento SlcUno recibe 1 argumento(s).");
}

TEST_F(WebMenuTest, AProcedureRunsOnANewThreadOfTheUsersHostSession) {
  Login ana = login("ANA", "clave-de-ana");
  int runs = g_seen.runs;
  HttpResponse r = start(ana, R"({"procedure":"BrwPrueba"})");
  ASSERT_EQ(r.status, 202) << r.body;
  EXPECT_EQ(r.json()["procedure"], "BrwPrueba");
  EXPECT_EQ(r.json()["thread"], 1);
  // Thread numbers go on counting within the session: this one is 2 even if the first procedure
  // has already ended.
  EXPECT_EQ(start(ana, R"({"procedure":"SlcPrueba","args":["uno","dos"]})").json()["thread"], 2);
  // The logout ends the session once its threads have ended.
  ASSERT_EQ(client.post("/api/logout", "{}", ana.with_csrf()).status, 200);
  std::lock_guard g(g_seen.m);
  // Both runs are in by now, in either order. The checks hold whichever came last, because user,
  // group and company are the same for both and only SlcPrueba writes the two texts.
  EXPECT_EQ(g_seen.runs, runs + 2);
  EXPECT_NE(g_seen.thread, std::this_thread::get_id());
  EXPECT_EQ(g_seen.session_user, "ANA");
  EXPECT_TRUE(g_seen.web);
  EXPECT_EQ(g_seen.ktb_user, "ANA");
  // The group comes from the last argument of add_user() in SetUp, the company below from
  // config.company.
  EXPECT_EQ(g_seen.ktb_group, "RRHH");
  EXPECT_FALSE(g_seen.ktb_admin);
  EXPECT_EQ(g_seen.glo_user, "ANA");
  EXPECT_EQ(g_seen.glo_admin, "") << "non-blank would show her every evaluator's employees";
  EXPECT_EQ(g_seen.glo_company, "01");
  EXPECT_EQ(g_seen.glo_name, "Industrias del Sur S.A.");
  EXPECT_EQ(g_seen.a, "uno");
  EXPECT_EQ(g_seen.b, "dos");
}

// GLO:ESADMIN counts as set when it is not blank, so only an administrator may carry a value.
TEST_F(WebMenuTest, OnlyAnAdministratorsSessionHasANonBlankAdministratorFlag) {
  add_user("JEFE", "clave-de-jefe", true);
  struct Case {
    const char* user;
    const char* password;
    bool ktb_admin;
    const char* glo_admin;
  };
  const Case cases[] = {{"ANA", "clave-de-ana", false, ""}, {"JEFE", "clave-de-jefe", true, "1"}};
  for (const auto& c : cases) {
    Login l = login(c.user, c.password);
    ASSERT_EQ(start(l, R"({"procedure":"BrwPrueba"})").status, 202) << c.user;
    // The logout waits for the procedure's thread, so g_seen holds this user's run without any
    // polling.
    ASSERT_EQ(client.post("/api/logout", "{}", l.with_csrf()).status, 200);
    std::lock_guard g(g_seen.m);
    EXPECT_EQ(g_seen.session_user, c.user);
    EXPECT_EQ(g_seen.ktb_admin, c.ktb_admin) << c.user;
    EXPECT_EQ(g_seen.glo_admin, c.glo_admin) << c.user;
  }
}

TEST_F(WebMenuTest, WhatCannotStartIsRefusedAndSaysWhy) {
  Login ana = login("ANA", "clave-de-ana");
  struct Case {
    const char* body;
    long status;
    const char* error;
  };
  // 501 is for a menu entry whose procedure is not registered, found without regard to case; 404
  // is for a name that cannot be started at all, the full registry name and INIT or KILL included.
  // 400 is for a request of the wrong shape: a name that is missing or not text, or args that are
  // not an array of texts of the expected length.
  const Case cases[] = {
      {R"({"procedure":"FrmPendiente"})", 501, "not_implemented"},
      {R"({"procedure":"frmpendiente"})", 501, "not_implemented"},
      {R"({"procedure":"NoExiste"})", 404, "unknown_procedure"},
      {R"({"procedure":"INIT"})", 404, "unknown_procedure"},
      {R"({"procedure":"KILL"})", 404, "unknown_procedure"},
      {R"({"procedure":"QXEV:BRWPRUEBA"})", 404, "unknown_procedure"},
      {R"({"procedure":"../BrwPrueba"})", 404, "unknown_procedure"},
      {R"({"procedure":""})", 404, "unknown_procedure"},
      {R"({"procedure":5})", 400, "bad_request"},
      {R"({})", 400, "bad_request"},
      {R"({"procedure":"BrwPrueba","args":["x"]})", 400, "bad_request"},
      {R"({"procedure":"SlcPrueba","args":["x"]})", 400, "bad_request"},
      {R"({"procedure":"SlcPrueba","args":[1,2]})", 400, "bad_request"},
      {R"({"procedure":"SlcPrueba","args":"x y"})", 400, "bad_request"},
  };
  int runs = g_seen.runs;
  for (const auto& c : cases) {
    HttpResponse r = start(ana, c.body);
    EXPECT_EQ(r.status, c.status) << c.body;
    EXPECT_EQ(r.json()["error"], c.error) << c.body;
    EXPECT_TRUE(r.json()["message"].is_string()) << c.body;
  }
  EXPECT_EQ(start(ana, R"({"procedure":"FrmPendiente"})").json()["message"],
            "El procedimiento FrmPendiente aún no está disponible.");
  // Logging out first lets any procedure that had started after all finish, so the unchanged count
  // proves that none ran.
  client.post("/api/logout", "{}", ana.with_csrf());
  EXPECT_EQ(g_seen.runs, runs);
}

TEST_F(WebMenuTest, AHaltEndsTheSessionsWorkButNotTheServer) {
  Login ana = login("ANA", "clave-de-ana");
  add_user("LUIS", "clave-de-luis");
  Login luis = login("LUIS", "clave-de-luis");
  // The start is still accepted with 202, because the halt happens later on the procedure's own
  // thread.
  ASSERT_EQ(start(ana, R"({"procedure":"FrmAlto"})").status, 202);
  // Wait for the halt through the session's state, as the page polls it.
  HttpResponse s;
  for (int i = 0; i < 2000; ++i) {
    // The halted session still answers reads; what it refuses, below, is a new start, with 409.
    s = client.get("/api/session", ana.cookie());
    if (s.json()["halted"] == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(s.json()["halted"], true);
  EXPECT_EQ(s.json()["halt_message"], "SELECT X FROM NADA: no existe la tabla");
  HttpResponse refused = start(ana, R"({"procedure":"BrwPrueba"})");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.json()["error"], "halted");
  EXPECT_EQ(start(luis, R"({"procedure":"BrwPrueba"})").status, 202) << "others go on";
  // The log gives the registry name of the procedure, not the name the page sent.
  EXPECT_NE(log_text().find("sesión de ANA detenida en QXEV:FRMALTO"), std::string::npos);
}

}  // namespace
}  // namespace qxtest::web
