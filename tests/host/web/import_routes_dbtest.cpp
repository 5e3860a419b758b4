// The import of a company's file through the web server: administrators only; a check that
// writes nothing, then the import; the same answers as the command; bodies bounded.
#include <gtest/gtest.h>
#include <sodium.h>

#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

using nlohmann::json;

// The encoded length from sodium counts the terminating zero: 3 bytes need 5 characters, trimmed
// to 4 at the end. Empty input gives an empty string.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// Each test starts with a running server, an ordinary user ANA and a logged-in administrator. The
// two small body limits differ, so that a test can exceed one and stay under the other.
class WebImportTest : public WebServerTest {
 protected:
  void SetUp() override {
    config.limits.max_body = 4 * 1024;
    config.limits.max_upload = 64 * 1024;
    add_user("ADMIN", "clave-del-admin", true);
    add_user("ANA", "clave-de-ana");
    start_server();
    admin = login("ADMIN", "clave-del-admin");
    ASSERT_EQ(admin.response.status, 200);
  }

  // Posts with the session's CSRF header as well; the test that needs it absent calls the client
  // directly with the cookie alone.
  HttpResponse send(const Login& who, const json& body) {
    return client.post("/api/import", body.dump(), who.with_csrf());
  }
  // The file travels in base64 because its bytes may be Windows-1252, and dumping a JSON string
  // that is not valid UTF-8 throws.
  json request(const std::string& bytes, bool dry_run, const std::string& mode = "insert") {
    return {{"table", "EMP"}, {"mode", mode}, {"dry_run", dry_run}, {"file", base64(bytes)}};
  }
  // Counts in the database itself, so a test does not depend on what the server says it wrote.
  double employees() { return tdb.scalar("SELECT COUNT(*) FROM EMP"); }

  Login admin;
};

TEST_F(WebImportTest, OnlyAnAdministratorImports) {
  Login ana = login("ANA", "clave-de-ana");
  // The login must succeed first, so that the 403 answers below come from the user's role and not
  // from a missing session.
  ASSERT_EQ(ana.response.status, 200);
  auto r = client.get("/api/import", ana.cookie());
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.json()["message"], "Solo un administrador puede importar datos.");
  r = send(ana, request("EMPLEADO\nE1\n", false));
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(employees(), 0);

  r = client.get("/api/import", admin.cookie());
  ASSERT_EQ(r.status, 200);
  const json tables = r.json()["tables"];
  ASSERT_TRUE(tables.is_array());
  EXPECT_EQ(tables[0], json({{"code", "EMP"}, {"description", "Empleados"}}));
  // The users table must not be offered here; a direct request to import it is refused in a later
  // test.
  bool users = false;
  for (const auto& t : tables) users |= t["code"] == "USR";
  EXPECT_FALSE(users);
  // Base64 turns 3 bytes into 4 characters, so an upload limit of 64 KiB leaves room for a file of
  // 48 KiB.
  EXPECT_EQ(r.json()["max_bytes"], 48 * 1024);
}

TEST_F(WebImportTest, ACheckWritesNothingAndTheImportWritesAll) {
  // Windows-1252, semicolons, a bad date on line 3: the whole file is refused.
  const std::string bad = "EMPLEADO;APELLIDOS;FECHAINGRESO\r\nE1;N\xFA\xF1" "ez;01/02/2020\r\nE2;Paz;30/02/2020\r\n";
  // The check and the real import must report the same problem, and neither may keep the valid row
  // E1.
  for (bool dry_run : {true, false}) {
    auto r = send(admin, request(bad, dry_run));
    ASSERT_EQ(r.status, 200) << r.body;
    json j = r.json();
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["written"], false);
    ASSERT_EQ(j["problems"].size(), 1u) << j.dump();
    EXPECT_EQ(j["problems"][0],
              json({{"line", 3},
                    {"column", "FECHAINGRESO"},
                    {"reason", "\"30/02/2020\" no es una fecha válida (dd/mm/aaaa o aaaa-mm-dd)"},
                    {"text", "línea 3, columna FECHAINGRESO: \"30/02/2020\" no es una fecha válida "
                             "(dd/mm/aaaa o aaaa-mm-dd)"}}));
    EXPECT_EQ(employees(), 0);
  }

  // The literal is split after \xF1 because the e that follows is a hex digit and would be read as
  // part of the escape. Only the last date differs from the refused file.
  const std::string good = "EMPLEADO;APELLIDOS;FECHAINGRESO\r\nE1;N\xFA\xF1" "ez;01/02/2020\r\nE2;Paz;28/02/2020\r\n";
  auto r = send(admin, request(good, true));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["ok"], true);
  EXPECT_EQ(r.json()["written"], false);
  // A check reports the rows it would insert, though the table stays empty.
  EXPECT_EQ(r.json()["inserted"], 2);
  EXPECT_EQ(employees(), 0);

  r = send(admin, request(good, false));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["written"], true);
  EXPECT_EQ(r.json()["rows"], 2);
  EXPECT_EQ(employees(), 2);
  // Finding the name by its accented spelling shows that the Windows-1252 bytes were converted
  // before being stored.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP WHERE APELLIDOS = 'Núñez'"), 1);
  EXPECT_NE(log_text().find("importación de EMP por ADMIN: 2 filas (insert)"), std::string::npos)
      << log_text();

  // The same file again in insert mode: every key exists already.
  r = send(admin, request(good, false));
  EXPECT_EQ(r.json()["ok"], false);
  EXPECT_EQ(r.json()["problems"].size(), 2u);
  // Upsert accepts the existing keys: both rows are updated and the count stays at 2.
  r = send(admin, request(good, false, "upsert"));
  EXPECT_EQ(r.json()["updated"], 2);
  EXPECT_EQ(employees(), 2);
}

TEST_F(WebImportTest, RequestsThatAreNotAnImport) {
  struct Case {
    const char* name;
    json body;
    int status;
    const char* message;
  };
  // Each case expects an exact status and message. A dry_run of the wrong type gets the same
  // answer as a missing file, and the text that is not base64 fails on its line breaks, among
  // other things.
  const Case cases[] = {
      {"no file", {{"table", "EMP"}}, 400, "Indique la tabla y el archivo."},
      {"a table that is not imported", {{"table", "USR"}, {"file", base64("USUARIO\nx\n")}}, 404,
       "No se puede importar la tabla USR."},
      {"an unknown mode", {{"table", "EMP"}, {"mode", "merge"}, {"file", base64("EMPLEADO\nE1\n")}}, 400,
       "El modo es insert, upsert o replace."},
      {"not base64", {{"table", "EMP"}, {"dry_run", false}, {"file", "EMPLEADO\nE1\n"}}, 400,
       "El archivo no llegó completo."},
      {"dry_run not a flag", {{"table", "EMP"}, {"dry_run", "no"}, {"file", base64("EMPLEADO\nE1\n")}}, 400,
       "Indique la tabla y el archivo."},
  };
  for (const auto& c : cases) {
    auto r = send(admin, c.body);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.json()["message"], c.message) << c.name;
  }
  EXPECT_EQ(employees(), 0);
  // Without the session's CSRF token nothing is imported.
  auto r = client.post("/api/import", request("EMPLEADO\nE1\n", false).dump(), admin.cookie());
  // The request is well formed and carries the administrator's cookie, so only the missing token
  // can explain the refusal.
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(employees(), 0);
}

TEST_F(WebImportTest, AnUploadMayExceedOtherBodiesButHasItsOwnBound) {
  std::string file = "EMPLEADO,APELLIDOS\n";
  // Rows of 22 to 24 bytes bring the file to 8213 bytes after 346 rows. In base64 that is 10952
  // characters, over the 4 KiB body limit but well under the 64 KiB for uploads.
  for (int i = 0; file.size() < 8 * 1024; ++i) file += "E" + std::to_string(i) + ",Apellido de prueba\n";
  auto r = send(admin, request(file, false));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["written"], true);
  // Kept to show at the end that the refused upload changed nothing.
  const double rows = employees();
  EXPECT_GT(rows, 300);

  // Other routes keep their own bound.
  r = client.post("/api/event", json({{"kind", "close"}, {"text", file}}).dump(), admin.with_csrf());
  // The same text sent as an event is held to the 4 KiB limit.
  EXPECT_EQ(r.status, 413);

  while (file.size() < 64 * 1024) file += "X" + std::to_string(file.size()) + ",Apellido de prueba\n";
  // A file of 64 KiB grows to over 87,000 characters in base64, past the upload limit. Upsert
  // keeps the rows already stored from being a reason to refuse it.
  r = send(admin, request(file, false, "upsert"));
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(employees(), rows);
}

}  // namespace
}  // namespace qxtest::web
