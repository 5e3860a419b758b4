// Display pictures and what a user types into a control: any picture text either parses or is
// refused, any value shows in the picture's width, and what is shown or accepted reads back as
// itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "tests/fuzz/check.h"

namespace {

using platform::text::Picture;
namespace text = platform::text;

// Values as controls hold them: any double (NaN, infinities and subnormals included), day
// numbers and hundredths of a second, and amounts with a few decimals.
double value_from(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      uint64_t bits = in.ConsumeIntegral<uint64_t>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    case 1:
      return static_cast<double>(in.ConsumeIntegralInRange<int64_t>(-10'000'000, 10'000'000));
    default:
      return static_cast<double>(in.ConsumeIntegral<int64_t>()) /
             std::pow(10.0, in.ConsumeIntegralInRange(0, 12));
  }
}

bool overflow(const std::string& shown) {
  return !shown.empty() && shown.find_first_not_of('#') == std::string::npos;
}

void check_shown(const Picture& p, const std::string& picture_text, double value) {
  const std::string shown = text::format(p, value);
  switch (p.kind) {
    case Picture::Kind::kNumber:
    case Picture::Kind::kTime:
      FUZZ_CHECK(shown.size() == static_cast<size_t>(p.width), "%s of %.17g shows \"%s\"",
                 picture_text.c_str(), value, shown.c_str());
      break;
    case Picture::Kind::kDate:
      FUZZ_CHECK(shown.empty() || shown.size() == 10, "%s of %.17g shows \"%s\"",
                 picture_text.c_str(), value, shown.c_str());
      break;
    case Picture::Kind::kText:
      FUZZ_CHECK(text::length(shown) <= p.width, "%s of %.17g shows \"%s\"", picture_text.c_str(),
                 value, shown.c_str());
      return;  // a number under @s is shown only, never read back
  }
  if (overflow(shown) || shown.empty()) return;

  // What a control shows is what a user leaves in it on Tab: it must read back, as itself.
  const text::ParseResult back = text::parse_value(p, shown);
  FUZZ_CHECK(back.ok(), "%s of %.17g shows \"%s\", which reads as an error: %s",
             picture_text.c_str(), value, shown.c_str(), back.error.c_str());
  const std::string again = text::format(p, back.number);
  FUZZ_CHECK(again == shown, "%s of %.17g shows \"%s\", read back as %.17g, shown \"%s\"",
             picture_text.c_str(), value, shown.c_str(), back.number, again.c_str());
}

void check_typed(const Picture& p, const std::string& picture_text, const std::string& typed) {
  const text::ParseResult r = text::parse_value(p, typed);
  if (!r.ok()) {
    FUZZ_CHECK(r.number == 0 && r.text.empty(), "%s refuses \"%s\" but gives a value",
               picture_text.c_str(), typed.c_str());
    return;
  }
  if (p.kind == Picture::Kind::kText) {
    FUZZ_CHECK(text::length(r.text) <= p.width, "%s reads \"%s\" as \"%s\"", picture_text.c_str(),
               typed.c_str(), r.text.c_str());
    FUZZ_CHECK(text::format(p, r.text) == r.text, "%s reads \"%s\" as \"%s\", shown otherwise",
               picture_text.c_str(), typed.c_str(), r.text.c_str());
    return;
  }
  FUZZ_CHECK(std::isfinite(r.number), "%s reads \"%s\" as %.17g", picture_text.c_str(),
             typed.c_str(), r.number);
  if (p.kind == Picture::Kind::kNumber)
    FUZZ_CHECK(text::round_decimal(r.number, p.decimals) == r.number,
               "%s reads \"%s\" as %.17g, not rounded to its decimals", picture_text.c_str(),
               typed.c_str(), r.number);
  // An accepted value is shown in full, and what is shown reads back as the same value.
  const std::string shown = text::format(p, r.number);
  FUZZ_CHECK(!overflow(shown), "%s accepts \"%s\" as %.17g, which it cannot show",
             picture_text.c_str(), typed.c_str(), r.number);
  if (shown.empty()) {
    FUZZ_CHECK(r.number == 0, "%s reads \"%s\" as %.17g, shown empty", picture_text.c_str(),
               typed.c_str(), r.number);
    return;
  }
  const text::ParseResult back = text::parse_value(p, shown);
  FUZZ_CHECK(back.ok() && back.number == r.number,
             "%s reads \"%s\" as %.17g, shows \"%s\", which reads as %.17g %s",
             picture_text.c_str(), typed.c_str(), r.number, shown.c_str(), back.number,
             back.error.c_str());
}

void check_rounding(double value, int digits) {
  const double once = text::round_decimal(value, digits);
  if (!std::isfinite(value)) return;
  // Rounding moves a value by half a unit of its last decimal at most, or of the last digit a
  // decimal conversion of the double keeps (fifteen significant digits and more).
  const double bound = std::pow(10.0, -digits) / 2 * (1 + 1e-9) + std::fabs(value) * 1e-14;
  FUZZ_CHECK(std::fabs(once - value) <= bound, "%.17g to %d decimals gives %.17g", value, digits,
             once);
  const double twice = text::round_decimal(once, digits);
  FUZZ_CHECK(twice == once, "%.17g to %d decimals gives %.17g, then %.17g", value, digits, once,
             twice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string picture_text = in.ConsumeRandomLengthString(12);
  const double value = value_from(in);
  const int digits = in.ConsumeIntegralInRange(0, 400);
  const std::string typed = in.ConsumeRemainingBytesAsString();

  check_rounding(value, digits);

  Picture p;
  try {
    p = Picture::parse(picture_text);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  FUZZ_CHECK(p.width >= 1 && p.width <= 65535 && p.decimals >= 0 &&
                 (p.decimals == 0 || p.decimals < p.width),
             "%s parses as width %d, decimals %d", picture_text.c_str(), p.width, p.decimals);
  // A number picture too narrow for zero and its decimals (@n3.2) shows every value as "#":
  // nothing it accepts could be shown, so there is nothing to check on it.
  if (p.kind == Picture::Kind::kNumber && overflow(text::format(p, 0.0))) return 0;
  check_shown(p, picture_text, value);
  check_typed(p, picture_text, typed);
  return 0;
}
