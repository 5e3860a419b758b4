// One whole window driven through the documented HTTP API alone: start the procedure by name,
// read its window (controls by name, rows in view, the message box), send it the events a user
// would, and see what the procedure kept.
#include <gtest/gtest.h>

#include "tests/host/web/test_window.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

using nlohmann::json;

// Plays the browser's part for one test window: it starts the procedure, sends events as JSON and
// reads the view that comes back. SetUp registers the procedure and its menu entry, starts the
// server and logs a user in; TearDown removes the procedure after the base class has shut down.
// send() posts an event and checks its status, while to_window() first adds the stack and window
// ids, which a test must have copied from the start's answer. control() and rows() pick controls
// and list cells out of an answer. What the procedure kept is read from saved() under its mutex.
class WebProtocolTest : public WebServerTest {
 protected:
  void SetUp() override {
    register_test_window();
    menu = {{"Catálogos", "Prueba", "Ventana de Prueba"}};
    add_user("ANA", "clave-de-ana");
    start_server();
    ana = login("ANA", "clave-de-ana");
    ASSERT_EQ(ana.response.status, 200);
  }
  void TearDown() override {
    WebServerTest::TearDown();
    suite::ProcedureRegistry::instance().remove(kTestProcedure);
  }

  // Sends the event to the top window of `stack`; the answer's JSON, its status in `status`.
  json send(json event, long expected = 200) {
    HttpResponse r = client.post("/api/event", event.dump(), ana.with_csrf());
    EXPECT_EQ(r.status, expected) << event.dump() << " -> " << r.body;
    // The body is returned for refusals too, so a test can read the error and the view that come
    // with them.
    return r.json();
  }
  // Expects status 200; an event that should be refused goes through send() directly. The event is
  // taken by value, so adding the ids does not change the caller's object.
  json to_window(json event) {
    event["stack"] = stack;
    event["window"] = window;
    return send(std::move(event));
  }

  // The control of that name in the top window of the answer's first stack.
  static json control(const json& answer, const std::string& name) {
    // The last window of a stack is the top one. Only the first stack is searched, so a test with
    // several stacks has to index the others itself.
    for (const auto& c : answer["view"]["stacks"][0]["windows"].back()["controls"])
      if (c["name"] == name) return c;
    // Records a failure without ending the test; the caller gets a null value.
    ADD_FAILURE() << "no control " << name;
    return json();
  }
  // The cell texts of the list's rows in view.
  static std::vector<std::vector<std::string>> rows(const json& answer, const std::string& list) {
    std::vector<std::vector<std::string>> out;
    // The copy must outlive the loop: iterating straight over a part of the temporary that
    // control() returns would leave the references dangling.
    const json c = control(answer, list);
    for (const auto& r : c["list"]["rows"]) {
      std::vector<std::string> cells;
      // A cell with an icon is given by the icon's name, such as ~check.ico, and any other cell by
      // its text.
      for (const auto& cell : r["cells"])
        cells.push_back(cell["icon"] == "" ? cell["text"] : cell["icon"]);
      out.push_back(cells);
    }
    return out;
  }

  Login ana;
  // Both stay 0 until a test fills them in; to_window() addresses nothing useful before that.
  int stack = 0, window = 0;
};

TEST_F(WebProtocolTest, AWholeWindowThroughTheApi) {
  // The menu lists the procedure; the start answers with its first window.
  json menu = client.get("/api/menu", ana.cookie()).json();
  EXPECT_EQ(menu["groups"][0]["procedures"][0]["name"], "Prueba");
  EXPECT_EQ(menu["groups"][0]["procedures"][0]["available"], true);
  HttpResponse started = client.post("/api/start", R"({"procedure":"Prueba"})", ana.with_csrf());
  ASSERT_EQ(started.status, 202) << started.body;
  json a = started.json();
  // The answer is held until the procedure waits for the user, so its first window is already in
  // the view.
  EXPECT_EQ(a["state"], "waiting");
  // The thread number doubles as the id of the stack.
  stack = a["thread"];
  ASSERT_EQ(a["view"]["stacks"].size(), 1u);
  const json& s = a["view"]["stacks"][0];
  EXPECT_EQ(s["id"], stack);
  EXPECT_EQ(s["name"], "Prueba");
  EXPECT_EQ(s["working"], false);
  EXPECT_TRUE(s["modal"].is_null());
  ASSERT_EQ(s["windows"].size(), 1u);
  window = s["windows"][0]["id"];
  EXPECT_EQ(s["windows"][0]["title"], "Ventana de Prueba");
  EXPECT_EQ(s["windows"][0]["status_bar"], "Listo");
  EXPECT_EQ(s["windows"][0]["focus"], "?TST:CODIGO");
  EXPECT_EQ(s["windows"][0]["alert_keys"], json::array({734}));
  json code = control(a, "?TST:CODIGO");
  EXPECT_EQ(code["kind"], "entry");
  EXPECT_EQ(code["picture"], "@s10");
  EXPECT_EQ(code["required"], true);
  EXPECT_EQ(control(a, "?Prompt:Codigo")["mnemonic"], "C");
  // A choice has a shown text and a stored value; events send the value, as the "H" for this
  // control further down.
  EXPECT_EQ(control(a, "?TST:TIPO")["choices"][1], json({{"text", "Eventual"}, {"value", "E"}}));
  EXPECT_EQ(control(a, "?OK")["default"], true);
  json list = control(a, "?List")["list"];
  EXPECT_EQ(list["columns"][0]["group"], "Empleado");
  EXPECT_EQ(list["columns"][2]["icon"], true);
  EXPECT_EQ(list["first"], 0);
  EXPECT_EQ(list["total"], 8);
  EXPECT_EQ(list["more_below"], true);
  EXPECT_EQ(rows(a, "?List")[0], (std::vector<std::string>{"E01", "Ana Belén Ruiz", "~check.ico"}));
  EXPECT_EQ(rows(a, "?List")[1][2], "~uncheck.ico");
  // Reading the windows again gives the same view.
  json again = client.get("/api/windows", ana.cookie()).json();
  EXPECT_EQ(again["state"], "waiting");
  // Reading has no side effects: ids, values and focus are as before.
  EXPECT_EQ(again["view"]["stacks"], a["view"]["stacks"]);

  // Aceptar without a code: the message box, and its answer.
  a = to_window({{"kind", "press"}, {"control", "?OK"}});
  json box = a["view"]["stacks"][0]["modal"];
  EXPECT_EQ(box["kind"], "message");
  EXPECT_EQ(box["icon"], "exclamation");
  EXPECT_EQ(box["lines"], json::array({"Falta el código.", "Escríbalo antes de aceptar."}));
  EXPECT_EQ(box["buttons"], json::array({"ok"}));
  send({{"kind", "press"}, {"control", "?OK"}, {"stack", stack}}, 409);  // the box waits first
  // An answer names the stack and the button, not a window, since a stack has at most one box in
  // front.
  a = send({{"kind", "answer"}, {"button", "ok"}, {"stack", stack}});
  EXPECT_TRUE(a["view"]["stacks"][0]["modal"].is_null());

  // The form: values typed, a check box clicked, a choice made.
  EXPECT_EQ(control(to_window({{"kind", "accept"}, {"control", "?TST:CODIGO"}, {"text", "A-07"}}),
                    "?TST:CODIGO")["value"],
            "A-07");
  to_window({{"kind", "accept"}, {"control", "?TST:NOMBRE"}, {"text", "Julia Pérez"}});
  EXPECT_EQ(
      control(to_window({{"kind", "press"}, {"control", "?TST:ACTIVO"}}), "?TST:ACTIVO")["value"],
      "0");
  to_window({{"kind", "accept"}, {"control", "?TST:TIPO"}, {"text", "H"}});

  // The list: sorted by a header click, down with Shift; paged; located; a row selected.
  a = to_window({{"kind", "header_click"}, {"control", "?List"}, {"column", 1}, {"key", 1}});
  EXPECT_EQ(control(a, "?List")["list"]["columns"][1]["mark"], "[+]");
  EXPECT_EQ(control(a, "?List")["list"]["columns"][1]["header"], "Nombre[+]");
  // The Shift click turns the order around, so E08, the last of the eight rows, comes first.
  a = to_window({{"kind", "header_click"}, {"control", "?List"}, {"column", 0}, {"key", 257}});
  EXPECT_EQ(control(a, "?List")["list"]["columns"][0]["mark"], "[-]");
  EXPECT_EQ(rows(a, "?List")[0][0], "E08");
  a = to_window({{"kind", "scroll"}, {"control", "?List"}, {"scroll", "bottom"}});
  // Row positions count from 0. With eight rows and five in view, the bottom starts at 3 and shows
  // 3 to 7; two lines up then gives 3 - 2 = 1.
  EXPECT_EQ(control(a, "?List")["list"]["first"], 3);
  EXPECT_EQ(control(a, "?List")["list"]["more_below"], false);
  EXPECT_EQ(rows(a, "?List").back()[0], "E01");
  a = to_window({{"kind", "scroll"}, {"control", "?List"}, {"scroll", "lines"}, {"amount", -2}});
  EXPECT_EQ(control(a, "?List")["list"]["first"], 1);
  a = to_window({{"kind", "header_click"}, {"control", "?List"}, {"column", 0}, {"key", 513}});
  EXPECT_EQ(control(a, "?List")["list"]["columns"][0]["mark"], "") << "Ctrl clears the order";
  a = to_window({{"kind", "locate"}, {"control", "?List"}, {"text", "E06"}});
  EXPECT_EQ(control(a, "?List")["list"]["locator"], "E06");
  json located = control(a, "?List")["list"];
  // "selected" counts within the rows in view, not within the whole list, so it can index rows()
  // directly.
  EXPECT_EQ(rows(a, "?List")[located["selected"].get<int>()][0], "E06");
  a = to_window({{"kind", "select_row"}, {"control", "?List"}, {"row", 0}});
  // Selecting a row runs the window's own code, which puts the row's second cell, the name, in the
  // status bar.
  EXPECT_EQ(a["view"]["stacks"][0]["windows"][0]["status_bar"], rows(a, "?List")[0][1]);
  // Kept for the end, where the procedure must have saved this same row.
  std::string chosen = rows(a, "?List")[0][0];

  // The ditto key, an alert key of the window, on the name.
  a = to_window({{"kind", "alert_key"}, {"key", 734}, {"control", "?TST:NOMBRE"}});
  // The key copied the code over the name, which is why the name is typed again on the next line.
  EXPECT_EQ(control(a, "?TST:NOMBRE")["value"], "A-07");
  to_window({{"kind", "accept"}, {"control", "?TST:NOMBRE"}, {"text", "Julia Pérez"}});

  // Aceptar with a code asks; "no" keeps the window, "yes" saves and ends it.
  a = to_window({{"kind", "press"}, {"control", "?OK"}});
  box = a["view"]["stacks"][0]["modal"];
  EXPECT_EQ(box["text"], "¿Guardar el registro A-07?");
  EXPECT_EQ(box["buttons"], json::array({"yes", "no"}));
  EXPECT_EQ(box["default"], "yes");
  // The refused answer leaves the box open, so the next one can still reply to it.
  send({{"kind", "answer"}, {"button", "cancel"}, {"stack", stack}}, 409);  // not offered
  a = send({{"kind", "answer"}, {"button", "no"}, {"stack", stack}});
  // "no" closes only the box; the typed values survive, and the next press asks the same question
  // again.
  EXPECT_EQ(a["view"]["stacks"][0]["windows"].size(), 1u);
  to_window({{"kind", "press"}, {"control", "?OK"}});
  a = send({{"kind", "answer"}, {"button", "yes"}, {"stack", stack}});
  // With no window left the session still reports "waiting", now with an empty list of stacks.
  EXPECT_EQ(a["state"], "waiting");
  EXPECT_EQ(a["view"]["stacks"].size(), 0u) << "the window ended with its thread";
  std::lock_guard g(saved().mutex);
  EXPECT_EQ(saved().code, "A-07");
  EXPECT_EQ(saved().name, "Julia Pérez");
  EXPECT_EQ(saved().active, "0");
  EXPECT_EQ(saved().kind, "H");
  EXPECT_EQ(saved().chosen, chosen);
}

TEST_F(WebProtocolTest, WhatAWindowCannotTakeIsRefusedAndReachesNoProcedure) {
  json a = client.post("/api/start", R"({"procedure":"Prueba"})", ana.with_csrf()).json();
  stack = a["thread"];
  window = a["view"]["stacks"][0]["windows"][0]["id"];
  struct Case {
    json event;
    long status;
    const char* error;
  };
  // 409 is for a well-formed event that the window cannot take now: an unknown control, a value
  // that is not among the choices, a key it does not watch, an answer with no box open. Row 7
  // exists in the list of eight but lies outside the five in view. 400 is for an event that cannot
  // be read: an unknown kind, a control that is not text, or a row such as 1e12 that does not fit
  // an int.
  const Case cases[] = {
      {{{"kind", "press"}, {"control", "?Nada"}, {"stack", stack}}, 409, "refused"},
      {{{"kind", "press"}, {"control", "?OK"}, {"window", window + 50}}, 409, "refused"},
      {{{"kind", "press"}, {"control", "?OK"}}, 409, "refused"},  // names no thread
      {{{"kind", "accept"}, {"control", "?TST:TIPO"}, {"text", "X"}, {"stack", stack}},
       409,
       "refused"},
      {{{"kind", "select_row"}, {"control", "?List"}, {"row", 7}, {"stack", stack}},
       409,
       "refused"},
      {{{"kind", "alert_key"}, {"key", 1146}, {"stack", stack}}, 409, "refused"},
      {{{"kind", "answer"}, {"button", "ok"}, {"stack", stack}}, 409, "refused"},
      {{{"kind", "volar"}, {"stack", stack}}, 400, "bad_request"},
      {{{"kind", "press"}, {"control", 5}, {"stack", stack}}, 400, "bad_request"},
      {{{"kind", "select_row"}, {"row", 1e12}, {"stack", stack}}, 400, "bad_request"},
  };
  for (const auto& c : cases) {
    // Sent without to_window(), which would fill in the ids that some cases leave out or get
    // wrong.
    json r = send(c.event, c.status);
    EXPECT_EQ(r["error"], c.error) << c.event.dump();
    EXPECT_TRUE(r["message"].is_string()) << c.event.dump();
    if (c.status == 409) {
      EXPECT_FALSE(r["reason"].get<std::string>().empty()) << c.event.dump();
      EXPECT_EQ(r["view"]["stacks"][0]["windows"][0]["id"], window) << "the view comes along";
    }
  }
  EXPECT_EQ(client.post("/api/event", "[1]", ana.with_csrf()).status, 400);
  // Nothing reached the window: it still shows what it showed.
  json now = client.get("/api/windows", ana.cookie()).json();
  // Comparing whole stacks catches any change, also in controls the cases did not name.
  EXPECT_EQ(now["view"]["stacks"], a["view"]["stacks"]);
}

TEST_F(WebProtocolTest, SeveralWindowsStayOpenOnThreadsOfTheirOwn) {
  json first = client.post("/api/start", R"({"procedure":"Prueba"})", ana.with_csrf()).json();
  json second = client.post("/api/start", R"({"procedure":"Prueba"})", ana.with_csrf()).json();
  EXPECT_EQ(first["thread"], 1);
  EXPECT_EQ(second["thread"], 2);
  ASSERT_EQ(second["view"]["stacks"].size(), 2u);
  // An event for the second leaves the first as it was.
  stack = 2;
  json a = send({{"kind", "accept"}, {"control", "?TST:CODIGO"}, {"text", "B"}, {"stack", 2}});
  // The code entry is found by position because control() looks only at the first stack; the label
  // before it is number 0.
  EXPECT_EQ(a["view"]["stacks"][1]["windows"][0]["controls"][1]["value"], "B");
  EXPECT_EQ(a["view"]["stacks"][0]["windows"][0]["controls"][1]["value"], "");
  a = send({{"kind", "close"}, {"stack", 1}});
  ASSERT_EQ(a["view"]["stacks"].size(), 1u);
  // The remaining stack moves to position 0 but keeps id 2: the id follows the thread, not the
  // place in the list.
  EXPECT_EQ(a["view"]["stacks"][0]["id"], 2);
}

TEST_F(WebProtocolTest, LogoutEndsTheWindowsThatWaitForTheUser) {
  int runs;
  {
    std::lock_guard g(saved().mutex);
    // A running total that other tests also raise, so only the difference counts.
    runs = saved().runs;
  }
  ASSERT_EQ(client.post("/api/start", R"({"procedure":"Prueba"})", ana.with_csrf()).status, 202);
  ASSERT_EQ(client.post("/api/start", R"({"procedure":"Prueba"})", ana.with_csrf()).status, 202);
  // Both procedures are waiting for a user who will not come, so the logout itself has to end
  // them, or it would never return.
  EXPECT_EQ(client.post("/api/logout", "{}", ana.with_csrf()).status, 200);
  EXPECT_EQ(server->app().sessions(), 0u);
  std::lock_guard g(saved().mutex);
  EXPECT_EQ(saved().runs, runs + 2);
  EXPECT_EQ(client.get("/api/windows", ana.cookie()).status, 401);
}

TEST_F(WebProtocolTest, APollDoesNotCountAsActivity) {
  config.timeouts.idle = std::chrono::minutes(10);
  // SetUp has already started a server with the former timeout; it is stopped and started again to
  // take the new one.
  server->stop();
  start_server();
  // The login made in SetUp belonged to the stopped server.
  ana = login("ANA", "clave-de-ana");
  clock.advance(std::chrono::minutes(6));
  EXPECT_EQ(client.get("/api/wait", ana.cookie()).json()["state"], "waiting");
  // The two steps make 12 minutes without activity, over the limit of 10. Had the poll at minute 6
  // counted, only 6 would have passed and the session would still be alive.
  clock.advance(std::chrono::minutes(6));
  EXPECT_EQ(client.get("/api/wait", ana.cookie()).json()["error"], "session_expired");
}

}  // namespace
}  // namespace qxtest::web
