#pragma once
// A key code is a base code (a virtual-key code, or 1 for the left mouse button) plus the bits of
// the modifier keys held with it.

namespace platform::ui {

inline constexpr int kShift = 0x100;
inline constexpr int kCtrl = 0x200;
inline constexpr int kAlt = 0x400;

inline constexpr int kMouseLeft = 0x01;
inline constexpr int kTabKey = 0x09;
inline constexpr int kEnterKey = 0x0D;
inline constexpr int kEscKey = 0x1B;
inline constexpr int kF1Key = 0x70;
inline constexpr int kF11Key = 0x7A;
inline constexpr int kF12Key = 0x7B;
inline constexpr int kQuoteKey = 0xDE;

inline constexpr int kAltF11 = kAlt + kF11Key;
inline constexpr int kAltF12 = kAlt + kF12Key;
// The history (ditto) key: Ctrl with the quote key.
inline constexpr int kDittoKey = kCtrl + kQuoteKey;

// The click keys of a list header.
inline constexpr int kPlainClick = kMouseLeft;
inline constexpr int kShiftClick = kShift + kMouseLeft;
inline constexpr int kCtrlClick = kCtrl + kMouseLeft;

constexpr int modifiers(int key) { return key & (kShift | kCtrl | kAlt); }
constexpr int base_key(int key) { return key & 0xFF; }

static_assert(kAltF11 == 1146 && kAltF12 == 1147 && kDittoKey == 734);
static_assert(kPlainClick == 1 && kShiftClick == 257 && kCtrlClick == 513);

}  // namespace platform::ui
