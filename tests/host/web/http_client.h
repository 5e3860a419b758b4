/*
 * Turns a method, a path and an optional body into one blocking libcurl transfer and collects the
 * answer in an HttpResponse. The get and post helpers both go through send, which sets up a fresh
 * handle, runs it and frees it. While the transfer runs, libcurl calls the static callbacks, which
 * receive their target through a void pointer: one feeds a chunked body, the others fill the
 * response's body and headers. Transport failures with no answer throw, while an HTTP error status
 * is returned like any other.
 */
#pragma once
// A real HTTP client (libcurl) for the web server's tests: one request per call, cookies and
// headers exactly as the test gives them, nothing remembered between calls.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qxtest::web {

struct HttpResponse {
  long status = 0;
  std::string body;
  // A repeated header keeps one entry for each time it came, in order of arrival.
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

  // The first value of the header, or "" when it is not there.
  std::string header(const std::string& lower_name) const {
    for (const auto& [n, v] : headers)
      if (n == lower_name) return v;
    return "";
  }
  bool has(const std::string& lower_name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return h.first == lower_name; });
  }
  // Parsing does not throw: a body that is not JSON gives a discarded value, for which is_object()
  // is false.
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

using Headers = std::vector<std::string>;  // "Name: value"

class HttpClient {
 public:
  HttpClient() = default;
  explicit HttpClient(std::string base, std::string ca_file = {})
      : base_(std::move(base)), ca_file_(std::move(ca_file)) {
    // A static local runs the global initialisation once per process, even with clients built on
    // several threads. A failure is remembered too, so later constructions also throw.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) throw std::runtime_error("curl_global_init failed");
  }

  const std::string& base() const { return base_; }

  HttpResponse get(const std::string& path, const Headers& headers = {}) const {
    return send("GET", path, nullptr, headers);
  }
  // A POST of `body`, as JSON unless the headers name another Content-Type.
  HttpResponse post(const std::string& path, const std::string& body, Headers headers = {}) const {
    // The 13 characters compared are exactly the length of "content-type:", and lower makes the
    // match ignore case.
    bool typed = std::any_of(headers.begin(), headers.end(), [](const std::string& h) {
      return lower(h.substr(0, 13)) == "content-type:";
    });
    if (!typed) headers.push_back("Content-Type: application/json");
    return send("POST", path, &body, headers);
  }
  // A null body sends none, while an empty string still sends a body of length zero. With chunked
  // set, the body goes without a declared length.
  HttpResponse send(const std::string& method, const std::string& path, const std::string* body,
                    const Headers& headers, bool chunked = false) const {
    CURL* curl = curl_easy_init();
    if (!curl) throw std::runtime_error("curl_easy_init failed");
    HttpResponse r;
    std::string url = base_ + path;
    curl_slist* list = nullptr;
    // libcurl copies each string into the list, but the list itself must live until the transfer
    // ends.
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    if (chunked) list = curl_slist_append(list, "Transfer-Encoding: chunked");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The asterisk matches every host, so proxy settings in the environment cannot divert the
    // requests.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);  // against a hang only
    // HEAD needs NOBODY, or libcurl would wait for a body that never comes. CUSTOMREQUEST replaces
    // only the method word, so the body options below do not change it.
    if (method == "HEAD")
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (method != "GET")
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    Upload upload{body ? *body : std::string(), 0};
    if (body && chunked) {
      curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Upload::read);
      curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    } else if (body) {
      // libcurl does not copy these bytes, so the caller's string must outlive the transfer. The
      // explicit size lets a body contain zero bytes.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.headers);
    if (!ca_file_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_.c_str());
    CURLcode rc = curl_easy_perform(curl);
    // Status stays 0 when the transfer fails, so headers with status 0 mean an answer that was cut
    // short.
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    // A server that answers and closes before reading the whole body is still an answer.
    if (rc != CURLE_OK && r.status == 0 && r.headers.empty())
      throw std::runtime_error(std::string("HTTP request failed: ") + curl_easy_strerror(rc));
    return r;
  }

  static std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

 private:
  struct Upload {
    std::string data;
    size_t at;
    // Hands over the next piece; returning 0 ends the body. With 10 bytes of data and room for 4,
    // the calls return 4, 4, 2 and 0.
    static size_t read(char* buffer, size_t size, size_t n, void* self) {
      auto* u = static_cast<Upload*>(self);
      size_t take = std::min(size * n, u->data.size() - u->at);
      std::copy_n(u->data.data() + u->at, take, buffer);
      u->at += take;
      return take;
    }
  };
  // May run several times for one body, so it appends. Returning fewer bytes than it was given
  // would make libcurl abort the transfer.
  static size_t on_body(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }
  static size_t on_header(char* data, size_t size, size_t n, void* out) {
    std::string line(data, size * n);
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(out);
    if (line.rfind("HTTP/", 0) == 0) headers->clear();  // a new response (after 100 Continue)
    // Lines without a colon, such as the blank one that ends the headers, add no entry.
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      size_t b = value.find_first_not_of(" \t"), e = value.find_last_not_of(" \t\r\n");
      headers->emplace_back(lower(line.substr(0, colon)),
                            b == std::string::npos ? "" : value.substr(b, e - b + 1));
    }
    return size * n;
  }

  std::string base_, ca_file_;
};

}  // namespace qxtest::web
