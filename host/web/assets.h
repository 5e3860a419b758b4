#pragma once
// The page's files (host/web/assets), compiled into the program so that what is served is
// what was built and tested.
#include <string>
#include <string_view>
#include <vector>

namespace host::web {

struct Asset {
  const char* path;  // relative to the assets folder, "app.js"
  const unsigned char* data;
  size_t size;
};

// Every asset; generated at build time by embed_assets.cmake.
const std::vector<Asset>& embedded_assets();

const Asset* find_asset(std::string_view path);

// The media type a file's name gives; "application/octet-stream" for an unknown one.
std::string content_type(std::string_view path);

}  // namespace host::web
