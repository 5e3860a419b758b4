// The settings file: any text reads without failing; setting a key gives that key its value
// and leaves every other key as it was; removing it leaves the key at its default.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/settings/ini.h"
#include "platform/text/text.h"
#include "tests/fuzz/check.h"

namespace {

namespace ini = platform::ini_text;

// A value no settings file can hold, so that an absent key shows.
constexpr std::string_view kAbsent = "\n(absent)\n";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Names compare as the settings manager documents: blanks around them do not count, and case
// does not either.
bool same_name(std::string_view a, std::string_view b) {
  return platform::text::upper(trim(a)) == platform::text::upper(trim(b));
}

std::string shown(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeRandomLengthString(12);
  const std::string key = in.ConsumeRandomLengthString(12);
  const std::string value = in.ConsumeRandomLengthString(12);
  const std::string other_section = in.ConsumeRandomLengthString(12);
  const std::string other_key = in.ConsumeRandomLengthString(12);
  const std::string content = in.ConsumeRemainingBytesAsString();

  const std::string other_before = ini::fetch(content, other_section, other_key, kAbsent);
  const bool other_is_same = same_name(section, other_section) && same_name(key, other_key);

  std::string after;
  try {
    after = ini::updated(content, section, key, value);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const std::string got = ini::fetch(after, section, key, kAbsent);
  FUZZ_CHECK(got == trim(value), "[%s] %s=%s reads back as %s in\n%s", shown(section).c_str(),
             shown(key).c_str(), shown(value).c_str(), shown(got).c_str(), shown(after).c_str());
  if (!other_is_same) {
    const std::string other_after = ini::fetch(after, other_section, other_key, kAbsent);
    FUZZ_CHECK(other_after == other_before,
               "[%s] %s=%s changed [%s] %s from %s to %s; before\n%s\nafter\n%s",
               shown(section).c_str(), shown(key).c_str(), shown(value).c_str(),
               shown(other_section).c_str(), shown(other_key).c_str(), shown(other_before).c_str(),
               shown(other_after).c_str(), shown(content).c_str(), shown(after).c_str());
  }
  // Setting a key to the value it has changes nothing in the file.
  const std::string again = ini::updated(after, section, key, value);
  FUZZ_CHECK(again == after, "[%s] %s=%s set twice: \n%s\nthen\n%s", shown(section).c_str(),
             shown(key).c_str(), shown(value).c_str(), shown(after).c_str(), shown(again).c_str());

  const auto removed = ini::removed(after, section, key);
  FUZZ_CHECK(removed.has_value(), "[%s] %s set but not there to remove in\n%s",
             shown(section).c_str(), shown(key).c_str(), shown(after).c_str());
  const std::string left = ini::fetch(*removed, section, key, kAbsent);
  FUZZ_CHECK(left == kAbsent, "[%s] %s removed but reads %s in\n%s", shown(section).c_str(),
             shown(key).c_str(), shown(left).c_str(), shown(*removed).c_str());
  if (!other_is_same) {
    const std::string other_left = ini::fetch(*removed, other_section, other_key, kAbsent);
    FUZZ_CHECK(other_left == other_before, "removing [%s] %s changed [%s] %s from %s to %s in\n%s",
               shown(section).c_str(), shown(key).c_str(), shown(other_section).c_str(),
               shown(other_key).c_str(), shown(other_before).c_str(), shown(other_left).c_str(),
               shown(*removed).c_str());
  }
  return 0;
}
