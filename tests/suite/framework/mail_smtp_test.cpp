// The report's mail against a real SMTP server on loopback (tests/suite/framework/
// smtp_server.py, started here): the pages arrive as attachments byte for byte, the server's
// certificate is checked against the configured authority, and every failure says why in
// Spanish, keeps the password to itself and leaves the page files where they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "suite/framework/output.h"
#include "suite/framework/program_run.h"
#include "tests/suite/framework/output_fixture.h"
#include "tests/support/ports.h"

// POSIX leaves the declaration of environ to the program; posix_spawn gets it so that the server
// runs with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using outputtest::contents;
using outputtest::ScopedSettings;
using outputtest::Scratch;

// Found beside this source file through __FILE__. If the compiler was given a relative path, the
// script is looked for relative to the working directory.
const fs::path kServerScript = fs::path(__FILE__).parent_path() / "smtp_server.py";
constexpr const char* kPython = "/usr/bin/python3";
// The server's command line and the settings both take it from here, so a login succeeds unless a
// case changes one side. The failure cases also search the messages and the log for it.
constexpr const char* kPassword = "Cl4ve-secreta";

// Passes each argument as its own argv entry, so paths need no quoting. A failure throws with
// openssl's own error text; args must have at least the subcommand, which the message names.
void openssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  suite::ProgramRun r = suite::run_program(argv);
  if (!r.ok()) throw std::runtime_error("openssl " + args[0] + " failed: " + r.err);
}

// An authority and a server certificate for 127.0.0.1 signed by it, made for the test run.
struct Authority {
  fs::path ca, cert, key;
  // Runs openssl three times: a self-signed authority, then a key and request for the server, then
  // the request signed by the authority. Each file name starts with `name`, so two authorities can
  // share a folder.
  Authority(const fs::path& folder, const std::string& name) {
    const fs::path ca_key = folder / (name + "-ca.key");
    ca = folder / (name + "-ca.pem");
    cert = folder / (name + "-servidor.pem");
    key = folder / (name + "-servidor.key");
    const fs::path csr = folder / (name + ".csr"), ext = folder / (name + ".ext");
    // With -nodes the keys are written without a passphrase; otherwise openssl would ask for one
    // and the server could not load its key unattended.
    const std::vector<std::string> ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                      "-nodes"};
    std::vector<std::string> a{"req", "-x509"};
    a.insert(a.end(), ec.begin(), ec.end());
    // The client accepts this certificate as an issuer because it is marked as an authority that
    // may sign certificates.
    a.insert(a.end(), {"-keyout", ca_key.string(), "-out", ca.string(), "-days", "2", "-subj",
                       "/CN=" + name + " CA", "-addext", "basicConstraints=critical,CA:TRUE",
                       "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(a);
    std::vector<std::string> r{"req"};
    r.insert(r.end(), ec.begin(), ec.end());
    r.insert(r.end(), {"-keyout", key.string(), "-out", csr.string(), "-subj", "/CN=127.0.0.1"});
    openssl(r);
    // The client connects by IP address, so the certificate has to carry that address as an IP
    // entry; a DNS name alone would not match. The unnamed stream is closed by the end of the
    // statement, so the text is on disk before openssl reads it.
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                          "extendedKeyUsage=serverAuth\n";
    // A new authority has no serial number file yet, and -CAcreateserial makes one.
    openssl({"x509", "-req", "-in", csr.string(), "-CA", ca.string(), "-CAkey", ca_key.string(),
             "-CAcreateserial", "-out", cert.string(), "-days", "2", "-extfile", ext.string()});
  }
};

// The mail server, listening once the object is made, killed when it goes.
class MailServer {
 public:
  // Starts the script and returns once it has said that it listens, so a caller can connect at
  // once. A null `tls` gives the server no certificate, and an empty `user` gives it no login to
  // ask for.
  MailServer(const std::string& mode, const Authority* tls, const std::string& user,
             const fs::path& box)
      : port_(qxtest::free_port()) {
    std::vector<std::string> args{
        kPython,    kServerScript.string(), "--port", std::to_string(port_),
        "--folder", box.string(),           "--mode", mode};
    if (tls) args.insert(args.end(), {"--cert", tls->cert.string(), "--key", tls->key.string()});
    if (!user.empty()) args.insert(args.end(), {"--user", user, "--password", kPassword});
    // These pointers lead into the strings of `args`, which must not change or go away before
    // posix_spawn has been called. The null at the end is how the new program finds the end of its
    // arguments.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and the read end, which
    // belongs to the test, is closed in the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // What the server says of each session (a refused handshake, a warning) is kept beside the
    // mailbox, out of the test's output.
    const std::string log = (box.parent_path() / "servidor.log").string();
    // Opened for appending, so when a test starts several servers each adds to the same log
    // instead of erasing it.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int rc = posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The test must give up its own write end before it reads. While it held one, a server that
    // died early would never bring the end of the pipe, and the loop below would wait forever.
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      throw std::runtime_error("the mail server did not start");
    }
    // It says so once it listens.
    std::string said;
    // Read one byte at a time, so the loop stops right at the end of the "listo" line. If the
    // server ends without saying it, read returns 0 and the check after the loop throws.
    char c;
    while (said.find("listo\n") == std::string::npos && read(out[0], &c, 1) == 1) said += c;
    close(out[0]);
    if (said.find("listo\n") == std::string::npos)
      throw std::runtime_error("the mail server failed");
  }
  // Asks the server to end and polls 300 times at 10 ms, about 3 seconds, before killing it.
  // Either way waitpid collects the process, so no zombie is left for the rest of the run.
  ~MailServer() {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 300; ++i) {
      // With WNOHANG, waitpid gives 0 while the server still runs and its pid once it has ended.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  int port_;
  pid_t pid_ = -1;
};

// Each test has its own settings file, output folder and mailbox, while the certificates are
// shared by the suite. The usual order is serve, then pages, then send; messages, unpacked and
// pages_kept then show what arrived and what stayed.
class ReportMail : public ::testing::Test {
 public:  // the cases' steps reach into the fixture
  // Google Test runs this once before the first test of the suite, so the keys and certificates
  // are generated a single time.
  static void SetUpTestSuite() {
    certificates_ = new Scratch;
    ours_ = new Authority(certificates_->path(), "Prueba");
    // Its server certificate names the same address as ours; only the signing authority differs,
    // so a refusal can come only from that.
    theirs_ = new Authority(certificates_->path(), "Ajena");
  }
  static void TearDownTestSuite() {
    delete ours_;
    delete theirs_;
    delete certificates_;
  }

  // Leaves out the port, which serve fills in once a server has one, and the output folder, which
  // pages creates. The mailbox must exist before a server or messages uses it.
  ReportMail() : settings_(scratch_.path() / "qxev.ini") {
    fs::create_directories(box_);
    settings_.set("Salidas", "Carpeta", folder_.string());
    settings_.set("Correo", "Servidor", "127.0.0.1");
    settings_.set("Correo", "Usuario", "informes");
    settings_.set("Correo", "Clave", kPassword);
    settings_.set("Correo", "Remitente", "rrhh@empresa.example");
    settings_.set("Correo", "Destinatario", "gerencia@empresa.example");
    // A key ending in a company's code is that company's own recipient and goes before the general
    // Destinatario.
    settings_.set("Correo", "Destinatario.07", "personal07@empresa.example");
    settings_.set("Correo", "CertificadosCA", ours_->ca.string());
  }

  // Three page files and their page list, as the report leaves them.
  fs::path pages() {
    fs::create_directories(folder_);
    // The first line, starting with #, describes the report; each line after it names one page
    // file.
    std::string list = "#REPORT,AT(302,1635,8188,8490),PAPER(PAPER:LETTER)#DETAIL,AT(,,,292)\n";
    for (int i = 1; i <= 3; ++i) {
      std::string bytes;
      // Page 1 runs through the byte values 0 to 255 in order, page 2 through the even ones twice,
      // and page 3 through all 256 in another order: b = 86 gives 258, which is kept as 2. Zeros,
      // line ends and bytes over 127 are among them, so a transfer that treats a page as text
      // would alter it.
      for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b * i) & 0xFF);
      // A copy stays in page_ for comparing with the attachments and with the files left on disk.
      page_[i - 1] = bytes + "página " + std::to_string(i);
      const fs::path p = folder_ / ("Informe-ANA00" + std::to_string(i) + ".wmf");
      std::ofstream(p, std::ios::binary) << page_[i - 1];
      list += p.string() + "\n";
    }
    const fs::path wkt = folder_ / "Informe-ANA.wkt";
    std::ofstream(wkt) << list;
    return wkt;
  }
  // Returns what mail_report returns: an empty string when the mail went out, otherwise the
  // message for the user.
  std::string send(const fs::path& wkt, const std::string& company = "07") {
    return suite::mail_report(company, "", "", "", wkt.string(), "Qxev:RptHEV", true, "");
  }
  void serve(const std::string& mode, const Authority* tls, const std::string& user = "informes") {
    // A server already held is stopped before the new one is built. The port is stored after the
    // constructor returns, when the server is listening.
    server_.emplace(mode, tls, user, box_);
    settings_.set("Correo", "Puerto", std::to_string(server_->port()));
  }
  // The directory gives its entries in no set order, so a caller can rely on the number of
  // messages but not on which comes first.
  std::vector<fs::path> messages() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(box_))
      if (e.path().extension() == ".eml") out.push_back(e.path());
    return out;
  }
  // The parts of the one message the server kept.
  fs::path unpacked() {
    // Anything but a single message throws, so a mail sent twice fails here instead of being half
    // checked.
    auto m = messages();
    if (m.size() != 1) throw std::runtime_error(std::to_string(m.size()) + " messages kept");
    const fs::path into = scratch_.path() / "partes";
    fs::create_directories(into);
    suite::ProgramRun r = suite::run_program(
        {kPython, kServerScript.string(), "--unpack", m[0].string(), "--into", into.string()});
    if (!r.ok()) throw std::runtime_error("unpack failed: " + r.err);
    return into;
  }
  // Compares with page_, so pages must have run first. A page with one byte changed counts as not
  // kept, and so does a missing page list.
  bool pages_kept() const {
    for (int i = 1; i <= 3; ++i) {
      if (contents(folder_ / ("Informe-ANA00" + std::to_string(i) + ".wmf")) != page_[i - 1])
        return false;
    }
    return fs::exists(folder_ / "Informe-ANA.wkt");
  }

  static Scratch* certificates_;
  static Authority* ours_;
  static Authority* theirs_;
  // The order of these members matters. The folders and settings are built from scratch_'s path,
  // so it comes first. Members are destroyed in reverse, so the server is stopped before the
  // folder with its mailbox goes.
  Scratch scratch_;
  const fs::path folder_ = scratch_.path() / "salidas";
  const fs::path box_ = scratch_.path() / "buzon";
  ScopedSettings settings_;
  std::optional<MailServer> server_;
  std::string page_[3];
};

Scratch* ReportMail::certificates_ = nullptr;
Authority* ReportMail::ours_ = nullptr;
Authority* ReportMail::theirs_ = nullptr;

TEST_F(ReportMail, StartTlsWithLoginDeliversEveryPageByteForByte) {
  serve("starttls", ours_);
  const fs::path wkt = pages();
  ASSERT_EQ(send(wkt), "");
  const fs::path parts = unpacked();
  EXPECT_EQ(contents(parts / "adjuntos"),
            "Informe-ANA001.wmf\nInforme-ANA002.wmf\nInforme-ANA003.wmf");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(contents(parts / ("adjunto-Informe-ANA00" + std::to_string(i) + ".wmf")),
              page_[i - 1])
        << "page " << i;
  }
  const std::string headers = contents(parts / "headers");
  EXPECT_NE(headers.find("From: rrhh@empresa.example\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("To: personal07@empresa.example\n"), std::string::npos)
      << "the company's own recipient first: " << headers;
  EXPECT_NE(headers.find("Subject: Informe Qxev:RptHEV de la compañía 07\n"), std::string::npos)
      << headers;
  // The text gives the number of pages, which must agree with the three attachments.
  EXPECT_NE(contents(parts / "texto").find("Se adjuntan las 3 páginas"), std::string::npos);
  EXPECT_TRUE(pages_kept()) << "a mail sent moves nothing";
}

TEST_F(ReportMail, ImplicitTlsAndAnExplicitPlainConnectionDeliver) {
  {
    serve("tls", ours_);
    settings_.set("Correo", "Seguridad", "TLS");
    // Company 99 has no Destinatario.99 in the settings, while 07 has its own.
    ASSERT_EQ(send(pages(), "99"), "");
    EXPECT_NE(contents(unpacked() / "headers").find("To: gerencia@empresa.example\n"),
              std::string::npos)
        << "a company without its own recipient takes the general one";
  }
  // The first message must be gone before the second delivery, or the count at the end would be 2.
  fs::remove_all(box_);
  fs::create_directories(box_);
  // Plain text only where the settings ask for it by name, and then never with a password.
  serve("plain", nullptr, "");
  settings_.set("Correo", "Seguridad", "Ninguna");
  // The password stays in the settings, but with no user there is no login, and so the plain
  // connection is accepted.
  settings_.remove("Correo", "Usuario");
  ASSERT_EQ(send(pages()), "");
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ReportMail, FailuresSayWhyKeepThePasswordAndTheFilesAndSendNothing) {
  // `arrange` breaks one thing in settings that would otherwise work, and `reason` is a part of
  // the message that must result.
  struct Case {
    const char* what;
    std::function<void(ReportMail&)> arrange;
    std::string reason;
  } cases[] = {
      {"a refused login",
       [](ReportMail& t) {
         // The lambdas capture nothing: ours_ and theirs_ are static, and the rest is reached
         // through `t`.
         t.serve("starttls", ours_);
         // Only the settings change; the server still expects kPassword, so it is the server that
         // refuses the login.
         t.settings_.set("Correo", "Clave", "otra-clave");
       },
       "el servidor de correo rechazó el usuario o la clave"},
      {"a certificate of another authority", [](ReportMail& t) { t.serve("starttls", theirs_); },
       "el certificado del servidor de correo 127.0.0.1 no es de confianza"},
      {"the system's authorities only",
       [](ReportMail& t) {
         t.serve("tls", ours_);
         t.settings_.set("Correo", "Seguridad", "TLS");
         // Without a configured authority the system's own list is used, and that does not know
         // the one made for this run.
         t.settings_.remove("Correo", "CertificadosCA");
       },
       "no es de confianza"},
      {"a server without STARTTLS", [](ReportMail& t) { t.serve("plain", nullptr, ""); },
       "no ofrece conexión cifrada (STARTTLS)"},
      {"a password over plain text",
       [](ReportMail& t) {
         t.serve("plain", nullptr);
         t.settings_.set("Correo", "Seguridad", "Ninguna");
       },
       "la conexión sin cifrar no admite usuario y clave"},
      {"no server listening",
       [](ReportMail& t) {
         // The port is free and no server is started on it, so the connection is refused at once.
         t.settings_.set("Correo", "Puerto", std::to_string(qxtest::free_port()));
       },
       "no acepta la conexión"},
      {"a security word unknown",
       [](ReportMail& t) {
         t.serve("starttls", ours_);
         t.settings_.set("Correo", "Seguridad", "sí");
       },
       "la seguridad del correo \"sí\" no es STARTTLS, TLS ni Ninguna"},
      {"a port not a number", [](ReportMail& t) { t.settings_.set("Correo", "Puerto", "25a"); },
       "el puerto del correo \"25a\" no es un número entre 1 y 65535"},
      {"no server named", [](ReportMail& t) { t.settings_.remove("Correo", "Servidor"); },
       "no está indicado el servidor de correo (Servidor, en la sección [Correo]"},
      {"no sender",
       [](ReportMail& t) {
         t.serve("starttls", ours_);
         t.settings_.remove("Correo", "Remitente");
       },
       "no está indicado el remitente del correo"},
      {"a recipient that would add another",
       [](ReportMail& t) {
         t.serve("starttls", ours_);
         // The > would close the address in the SMTP command and let the rest pass as a second
         // recipient; the whole value is refused instead.
         t.settings_.set("Correo", "Destinatario.07", "a@b.example> RCPT TO:<x@y.example");
       },
       "no es válida"},
  };
  for (const Case& c : cases) {
    // The old server is stopped before its mailbox is removed, so it cannot write into the new
    // one.
    server_.reset();
    fs::remove_all(box_);
    fs::create_directories(box_);
    ReportMail& self = *this;
    // Puts back each setting listed here before the case changes its own. The port is not among
    // them: after the "25a" case it is still "25a" when the next one removes the server, so the
    // missing server must be reported ahead of the bad port.
    settings_.set("Correo", "Clave", kPassword);
    settings_.set("Correo", "Seguridad", "STARTTLS");
    settings_.set("Correo", "Servidor", "127.0.0.1");
    settings_.set("Correo", "Usuario", "informes");
    settings_.set("Correo", "Remitente", "rrhh@empresa.example");
    settings_.set("Correo", "Destinatario.07", "personal07@empresa.example");
    settings_.set("Correo", "CertificadosCA", ours_->ca.string());
    // Has to come after the settings are restored, or the restoring would undo what the case
    // arranged.
    c.arrange(self);
    const fs::path wkt = pages();
    // Only the sending is captured, so the log searched below holds what was written during that
    // call.
    testing::internal::CaptureStderr();
    const std::string e = send(wkt);
    const std::string log = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the text.
    EXPECT_EQ(e.rfind("No se pudo enviar por correo el informe Informe-ANA.wkt: ", 0), 0u)
        << c.what << ": " << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << c.what << ": " << e;
    EXPECT_NE(e.find("Las páginas siguen en la carpeta " + folder_.string()), std::string::npos)
        << c.what << ": " << e;
    EXPECT_EQ(e.find(kPassword), std::string::npos) << c.what;
    EXPECT_EQ(log.find(kPassword), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(log.find("otra-clave"), std::string::npos) << c.what << ": " << log;
    EXPECT_TRUE(messages().empty()) << c.what;
    EXPECT_TRUE(pages_kept()) << c.what;
  }
}

TEST_F(ReportMail, PageListsThatCannotBeSentWhole) {
  serve("starttls", ours_);
  struct Case {
    const char* what;
    // Builds the files of the case and returns the page list to send, which need not exist.
    std::function<fs::path(ReportMail&)> list;
    std::string reason;
  } cases[] = {
      {"a page gone",
       [](ReportMail& t) {
         fs::path wkt = t.pages();
         // Pages 1 and 3 are still there, but a report with a gap is not sent in part.
         fs::remove(t.folder_ / "Informe-ANA002.wmf");
         return wkt;
       },
       "no se encontró la página " + (folder_ / "Informe-ANA002.wmf").string()},
      {"a page outside the output folder",
       [](ReportMail& t) {
         fs::path wkt = t.pages();
         // Added as a fourth page after three good ones, so each line of the list has to be
         // checked, not just the first.
         std::ofstream(wkt, std::ios::app) << "/etc/passwd\n";
         return wkt;
       },
       "la página /etc/passwd no está en la carpeta de salidas"},
      {"a page reached through a link out of the folder",
       [](ReportMail& t) {
         fs::path wkt = t.pages();
         // The link's name lies inside the folder and its target outside, so comparing names is
         // not enough: the path must be resolved before it is compared.
         fs::create_symlink("/etc/hostname", t.folder_ / "enlace.wmf");
         std::ofstream(wkt, std::ios::app) << "enlace.wmf\n";
         return wkt;
       },
       "la página enlace.wmf no está en la carpeta de salidas"},
      {"a list of no pages",
       [](ReportMail& t) {
         fs::create_directories(t.folder_);
         fs::path wkt = t.folder_ / "vacio.wkt";
         // Neither the # line nor the blank one counts as a page.
         std::ofstream(wkt) << "#REPORT\n\n";
         return wkt;
       },
       "no nombra ninguna"},
      {"a list outside the output folder",
       [](ReportMail& t) { return t.scratch_.path() / "qxev.ini"; },
       "la lista de páginas no está en la carpeta de salidas"},
      {"a list missing", [](ReportMail& t) { return t.folder_ / "nada.wkt"; },
       "no se encontró la lista de páginas"},
  };
  for (const Case& c : cases) {
    // Removes the link and the lists of the case before. The cases that need the folder create it
    // again; for the last two it does not exist at all.
    fs::remove_all(folder_);
    const std::string e = send(c.list(*this));
    EXPECT_NE(e.find(c.reason), std::string::npos) << c.what << ": " << e;
    EXPECT_TRUE(messages().empty()) << c.what;
  }
}

TEST_F(ReportMail, APasswordFileIsReadOnlyWhenItIsTheOwnersAlone) {
  serve("starttls", ours_);
  // With no password in the settings themselves, it has to come from the file named in
  // ArchivoClave.
  settings_.remove("Correo", "Clave");
  const fs::path secret = scratch_.write("clave-correo", std::string(kPassword) + "\n", 0644);
  settings_.set("Correo", "ArchivoClave", secret.string());
  std::string e = send(pages());
  EXPECT_NE(e.find("lo pueden leer otros usuarios del servidor"), std::string::npos) << e;
  EXPECT_TRUE(messages().empty());
  ::chmod(secret.c_str(), 0600);
  // Only the file's mode has changed, from 0644 to 0600, and the same settings now deliver. The
  // line end after the password in the file is not taken as part of it, or the login would fail.
  EXPECT_EQ(send(pages()), "");
  EXPECT_EQ(messages().size(), 1u);
}

}  // namespace
