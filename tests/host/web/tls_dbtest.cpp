// HTTPS from the configuration's certificate, and the cookie it calls for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/session/session.h"
#include "platform/ui/message_box.h"
#include "suite/modules/registry.h"
#include "tests/host/web/web_fixture.h"

// Starts the server with a certificate made on the spot by openssl and checks the session cookie,
// the Strict-Transport-Security header, the accepted protocol versions and a large download; two
// tests use plain HTTP to show when cookie and header change. make_certificate() has to run before
// start_server(), as it fills config.tls, from which the server is built. The same cert.pem is
// passed to start_server() as the CA file by which the client trusts the server. The variable
// declared here is the process environment, which run() hands on to openssl.
extern char** environ;

namespace qxtest::web {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program (no shell) with no input and its output thrown away; its exit code, or -1.
int run(std::vector<std::string> args) {
  // The pointers lead into the strings of args, which is taken by value and so outlives the spawn.
  // posix_spawnp needs the closing null to find the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as input, openssl s_client meets end of file at once and exits after the
  // handshake instead of waiting for someone to type.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Searches PATH for the program and returns the error number itself rather than setting errno.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by a signal has no exit code and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A global, because open_document is registered as a plain function pointer and cannot be given
// the path; set it before the procedure starts.
std::filesystem::path g_document;

// Hands the session a file, as the calculation hands it its log, and waits.
void open_document() {
  platform::Session::current()->document_handler()(g_document.string());
  platform::ui::message({.text = "Listo"});
}

class WebTlsTest : public WebServerTest {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // directory.
    dir = std::filesystem::temp_directory_path() /
          ("qxev-tls-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    add_user("ANA", "clave-de-ana");
  }
  void TearDown() override {
    WebServerTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // A throwaway self-signed certificate for 127.0.0.1, made for this test.
  void make_certificate() {
    // -nodes leaves the key without a passphrase, which nobody could enter here. The
    // subjectAltName is needed because the client connects to an IP address and checks the
    // certificate against it.
    ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                   "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", (dir / "key.pem").string(),
                   "-out", (dir / "cert.pem").string()}),
              0)
        << "openssl (scripts/setup installs it)";
    // The configuration takes the PEM text itself, while start_server() takes a path.
    config.tls.cert_pem = read_all(dir / "cert.pem");
    config.tls.key_pem = read_all(dir / "key.pem");
  }
  std::filesystem::path dir;
};

TEST_F(WebTlsTest, UnderTlsTheCookieIsSecureWithTheHostPrefix) {
  make_certificate();
  start_server("https", (dir / "cert.pem").string());
  ASSERT_TRUE(server->tls());
  Login ana = login("ANA", "clave-de-ana");
  ASSERT_EQ(ana.response.status, 200);
  std::string cookie = ana.response.header("set-cookie");
  // rfind from position 0 tests for a prefix. Browsers accept a __Host- cookie only with Secure,
  // with Path=/ and without Domain, so the checks below belong together.
  EXPECT_EQ(cookie.rfind("__Host-qxev_session=", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; Path=/"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Domain"), std::string::npos) << "the prefix forbids it: " << cookie;
  EXPECT_EQ(ana.token.size(), 43u);
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 200);
  EXPECT_EQ(client.get("/api/session", {"Cookie: qxev_session=" + ana.token}).status, 401)
      << "only the prefixed cookie counts";
  HttpResponse out = client.post("/api/logout", "{}", ana.with_csrf());
  // The emptied cookie must bear the same prefixed name, or the browser would keep the old one
  // beside it.
  EXPECT_NE(out.header("set-cookie").find("__Host-qxev_session=; "), std::string::npos);

  // Plain HTTP on the TLS port gets nothing.
  HttpClient plain("http://127.0.0.1:" + std::to_string(server->port()));
  // Stays 0 if get() throws, so a broken connection and an error status both pass; only a served
  // page fails.
  long status = 0;
  try {
    status = plain.get("/").status;
  } catch (const std::exception&) {
  }
  EXPECT_NE(status, 200);
}

TEST_F(WebTlsTest, OnlyTls12AndLaterAreSpokenAndBrowsersAreToldToStayOnTls) {
  make_certificate();
  start_server("https", (dir / "cert.pem").string());
  HttpResponse page = client.get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("strict-transport-security"), "max-age=31536000");
  EXPECT_EQ(client.get("/api/session").header("strict-transport-security"), "max-age=31536000")
      << "a refusal carries it too";

  // The client is let offer anything; the server decides.
  struct Case {
    const char* version;
    bool accepted;
  };
  for (Case c : {Case{"-tls1", false}, Case{"-tls1_1", false}, Case{"-tls1_2", true},
                 Case{"-tls1_3", true}}) {
    // SECLEVEL=0 lets the client offer TLS 1.0 and 1.1, which its own OpenSSL might otherwise
    // refuse, and the test would then say nothing about the server.
    int rc = run({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(server->port()),
                  c.version, "-cipher", "DEFAULT@SECLEVEL=0"});
    EXPECT_EQ(rc == 0, c.accepted) << c.version << " exit " << rc;
  }
}

TEST_F(WebTlsTest, PlainHttpSendsNoStrictTransportSecurity) {
  start_server();
  EXPECT_EQ(client.get("/").header("strict-transport-security"), "");
}

TEST_F(WebTlsTest, BehindAProxyThatSpeaksTlsTheCookieIsSecureToo) {
  // The server has no certificate here and speaks plain HTTP; this setting alone brings the prefix
  // and Secure.
  config.secure_cookies = true;
  start_server();
  Login ana = login("ANA", "clave-de-ana");
  std::string cookie = ana.response.header("set-cookie");
  EXPECT_EQ(cookie.rfind("__Host-qxev_session=", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
  EXPECT_EQ(ana.response.header("strict-transport-security"), "max-age=31536000")
      << "the browser reaches the proxy over TLS";
}

// A file is sent as it is read from disk over TLS too, whole and byte for byte.
TEST_F(WebTlsTest, ADocumentDownloadsWholeOverTls) {
  g_document = dir / "registro.txt";
  std::string text;
  // Grows the text to at least 3 MiB (3 << 20 = 3145728 bytes). The numbered lines make a lost,
  // repeated or swapped piece show up in the comparison.
  for (int i = 0; text.size() < 3u << 20; ++i) text += "línea " + std::to_string(i) + "\n";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the server reads it.
  std::ofstream(g_document, std::ios::binary) << text;
  suite::ProcedureRegistry::instance().add(
      {"QXEV:DOCUMENTO", suite::EntryKind::Procedure, reinterpret_cast<void*>(&open_document)});
  make_certificate();
  start_server("https", (dir / "cert.pem").string());
  Login ana = login("ANA", "clave-de-ana");
  nlohmann::json a =
      client.post("/api/start", R"({"procedure":"Documento"})", ana.with_csrf()).json();
  // Removed before the first assertion on the answer, since a failed ASSERT leaves the test and
  // the entry would stay in the shared registry.
  suite::ProcedureRegistry::instance().remove("QXEV:DOCUMENTO");
  ASSERT_EQ(a["documents"].size(), 1u) << a.dump();
  HttpResponse got = client.get(a["documents"][0]["download"], ana.cookie());
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body.size(), text.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print both texts of 3 MiB.
  EXPECT_TRUE(got.body == text) << "byte for byte";
}

}  // namespace
}  // namespace qxtest::web
