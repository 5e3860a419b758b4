// The server's configuration from the command line's --listen and the settings file.
#include "host/web/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/settings/ini.h"

namespace {

// Pins how a ServerConfig is filled from its two sources: a listen string parsed by set_listen,
// and the web and company sections of an ini file read by config_from_settings. The address table
// needs no file. The fixture's tests write keys into an INIClass bound to a folder of their own,
// then build a config from it. Bad input must surface as an exception, never as a default quietly
// put in its place.
TEST(WebConfigTest, ListenAddresses) {
  struct Case {
    const char* text;
    const char* address;
    int port;  // -1: refused
  };
  // The port is what follows the last colon, so the unbracketed ::1:9000 splits into ::1 and 9000,
  // and brackets are dropped from the stored address. Port 0 is accepted, while 65536 is one past
  // the largest 16-bit port.
  const Case cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080},
      {"0.0.0.0:0", "0.0.0.0", 0},
      {"[::1]:9000", "::1", 9000},
      {"::1:9000", "::1", 9000},
      {"127.0.0.1", nullptr, -1},
      {"127.0.0.1:", nullptr, -1},
      {"127.0.0.1:65536", nullptr, -1},
      {"127.0.0.1:80x", nullptr, -1},
      {"localhost:8080", nullptr, -1},
      {":8080", nullptr, -1},
      {"127.0.0.1:-1", nullptr, -1},
  };
  for (const auto& c : cases) {
    host::web::ServerConfig config;
    // Refused rows carry a null address, so the loop has to move on before the string comparison
    // below.
    if (c.port < 0) {
      EXPECT_THROW(host::web::set_listen(config, c.text), std::invalid_argument) << c.text;
      continue;
    }
    ASSERT_NO_THROW(host::web::set_listen(config, c.text)) << c.text;
    EXPECT_EQ(config.address, c.address) << c.text;
    EXPECT_EQ(config.port, c.port) << c.text;
  }
}

class WebSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Within one run the seed is the same for the fixture's tests, so the test's name is what
    // keeps their folders apart.
    dir = std::filesystem::temp_directory_path() /
          ("qxev-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    ini.init((dir / "qxev.ini").string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  platform::INIClass ini;
};

TEST_F(WebSettingsTest, WithoutSettingsTheDefaultsHold) {
  host::web::ServerConfig c = host::web::config_from_settings(ini);
  EXPECT_EQ(c.address, "127.0.0.1");
  EXPECT_EQ(c.port, 8080);
  EXPECT_FALSE(c.tls.enabled());
  EXPECT_FALSE(c.secure());
  EXPECT_EQ(c.timeouts.idle, std::chrono::minutes(30));
  EXPECT_EQ(c.timeouts.absolute, std::chrono::hours(12));
  EXPECT_EQ(c.limits.max_body, 64u * 1024);
  EXPECT_EQ(c.limits.max_connections, 8192u) << "a connection costs memory only";
  EXPECT_EQ(c.limits.max_sessions_per_user, 5u);
  EXPECT_EQ(c.limits.max_windows_per_session, 16u);
  EXPECT_EQ(c.limits.max_shown_text, 8u * 1024 * 1024);
  EXPECT_FALSE(c.from_proxy("127.0.0.1")) << "no header is believed unless asked for";
}

TEST_F(WebSettingsTest, SettingsAreRead) {
  // Where the test above states a default, the value written here differs from it (5 minutes
  // against 30, 2 hours against 12), so a key that was ignored would show.
  ini.update("web", "listen", "0.0.0.0:9090");
  ini.update("web", "idle_timeout_minutes", "5");
  ini.update("web", "absolute_timeout_hours", "2");
  ini.update("web", "secure_cookies", "1");
  ini.update("web", "max_body_kib", "8");
  ini.update("web", "max_shown_text_kib", "512");
  ini.update("web", "login_failures_per_user", "3");
  ini.update("web", "max_windows_per_session", "4");
  ini.update("web", "max_sessions_per_user", "2");
  ini.update("web", "max_sessions", "40");
  ini.update("web", "request_timeout_seconds", "7");
  ini.update("web", "forwarded_for", "1");
  // Blanks around an entry are dropped and the address is rewritten in its short form: 0:0::0:1 is
  // stored as ::1, the text from_proxy is asked about below.
  ini.update("web", "proxies", " 10.0.0.5 , 0:0::0:1");
  ini.update("company", "code", "01");
  ini.update("company", "name", "Industrias del Sur S.A.");
  host::web::ServerConfig c = host::web::config_from_settings(ini);
  EXPECT_EQ(c.limits.max_windows_per_session, 4u);
  EXPECT_EQ(c.limits.max_sessions_per_user, 2u);
  EXPECT_EQ(c.limits.max_sessions, 40u);
  EXPECT_EQ(c.limits.request_timeout, 7u);
  EXPECT_EQ(c.proxies, (std::vector<std::string>{"10.0.0.5", "::1"})) << "as peers are written";
  EXPECT_TRUE(c.from_proxy("10.0.0.5"));
  EXPECT_TRUE(c.from_proxy("::1"));
  EXPECT_FALSE(c.from_proxy("127.0.0.1")) << "only the proxies named";
  EXPECT_EQ(c.address, "0.0.0.0");
  EXPECT_EQ(c.port, 9090);
  EXPECT_EQ(c.timeouts.idle, std::chrono::minutes(5));
  EXPECT_EQ(c.timeouts.absolute, std::chrono::hours(2));
  // True through secure_cookies alone, as no TLS file is set here; the TLS test gets the same
  // answer from the certificate and key.
  EXPECT_TRUE(c.secure());
  // The keys ending in _kib are stored in bytes: 8 becomes 8192.
  EXPECT_EQ(c.limits.max_body, 8u * 1024);
  EXPECT_EQ(c.limits.max_shown_text, 512u * 1024);
  EXPECT_EQ(c.throttle.user_failures, 3);
  EXPECT_EQ(c.company.code, "01");
  EXPECT_EQ(c.company.name, "Industrias del Sur S.A.");
}

TEST_F(WebSettingsTest, InvalidSettingsAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"idle_timeout_minutes", "0"}, {"idle_timeout_minutes", "diez"}, {"max_body_kib", "-1"},
      {"secure_cookies", "si"},      {"listen", "127.0.0.1"},          {"max_connections", "12x"},
      {"proxies", "10.0.0.5, proxy"}, {"max_windows_per_session", "0"}, {"max_sessions", "0"},
      {"max_shown_text_kib", "0"},
  };
  for (const auto& [key, value] : cases) {
    platform::INIClass fresh;
    // A bad value left in the file by an earlier row could throw in place of the current one and
    // hide that it was accepted. When there is no file, remove simply returns false.
    std::filesystem::remove(dir / "qxev.ini");
    fresh.init((dir / "qxev.ini").string());
    fresh.update("web", key, value);
    EXPECT_THROW(host::web::config_from_settings(fresh), std::invalid_argument)
        << key << "=" << value;
  }
}

TEST_F(WebSettingsTest, TlsNeedsBothFilesAndReadsThem) {
  ini.update("web", "tls_cert", (dir / "cert.pem").string());
  EXPECT_THROW(host::web::config_from_settings(ini), std::invalid_argument) << "no key";
  ini.update("web", "tls_key", (dir / "key.pem").string());
  // The two exception types are unrelated in the standard library, so neither expectation can pass
  // on the other's error.
  EXPECT_THROW(host::web::config_from_settings(ini), std::runtime_error) << "files missing";
  // Each temporary stream closes at the end of its statement, so the contents are written out
  // before the settings are read again.
  std::ofstream(dir / "cert.pem") << "CERT";
  std::ofstream(dir / "key.pem") << "KEY";
  host::web::ServerConfig c = host::web::config_from_settings(ini);
  EXPECT_TRUE(c.tls.enabled());
  EXPECT_TRUE(c.secure());
  EXPECT_EQ(c.tls.cert_pem, "CERT");
  EXPECT_EQ(c.tls.key_pem, "KEY");
}

}  // namespace
