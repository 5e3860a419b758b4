#pragma once
// Requests and responses as the routes see them, apart from the HTTP library that carries them.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::web {

struct Request {
  std::string method;                          // "GET", "POST", ...
  std::string path;                            // without the query
  std::map<std::string, std::string> headers;  // names in lower case
  std::map<std::string, std::string> cookies;
  std::string body;
  std::string client;  // the client's address
  std::string user;    // the session's user, once the request was found to have one

  const std::string* header(const std::string& lower_case_name) const;
  const std::string* cookie(const std::string& name) const;
};

// A body that is a file's bytes, read from the open file as they are sent and never held
// whole: `size` bytes from `offset`. The file is closed with the last copy of the response.
struct FileBody {
  FileBody(int fd, uint64_t offset, uint64_t size) : fd(fd), offset(offset), size(size) {}
  ~FileBody();
  FileBody(const FileBody&) = delete;
  FileBody& operator=(const FileBody&) = delete;
  // Hands the descriptor over to whoever sends it, who closes it.
  int release();

  int fd;
  uint64_t offset, size;
};

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  std::shared_ptr<FileBody> file;  // when set, the body is the file's and `body` is not sent
  std::vector<std::pair<std::string, std::string>> headers;
  bool cacheable = false;  // a static asset; everything else is never stored

  Response& header(std::string name, std::string value);
};

Response json_response(int status, const nlohmann::json& body);
// {"error": code, "message": message}: `code` for programs, `message` in Spanish for people.
Response error_response(int status, const std::string& code, const std::string& message);

// The headers every response carries: the content security policy, no sniffing, no framing,
// no referrer, and no caching unless cacheable.
void add_security_headers(Response& response);

// True when the request's body is declared as JSON.
bool is_json(const Request& request);

// The body as a JSON object; nothing when it is not one.
std::optional<nlohmann::json> json_body(const Request& request);

}  // namespace host::web
