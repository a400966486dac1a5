#pragma once

// The editor's key numbers: the classic desktop virtual-key values, which the edit modes, the
// key-state table and the key data of key events use.
namespace platform {

enum KeyCode : int {
    kKeyBack = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyAlt = 0x12,
    kKeyPause = 0x13,
    kKeyCapital = 0x14,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    kKey0 = 0x30,        // '0'..'9' are 0x30..0x39
    kKeyA = 0x41,        // 'A'..'Z' are 0x41..0x5A
    kKeyNumpad0 = 0x60,  // ..0x69
    kKeyMultiply = 0x6A,
    kKeyAdd = 0x6B,
    kKeySeparator = 0x6C,
    kKeySubtract = 0x6D,
    kKeyDecimal = 0x6E,
    kKeyDivide = 0x6F,
    kKeyF1 = 0x70,  // ..F12 = 0x7B
    kKeyNumLock = 0x90,
    kKeyScroll = 0x91,
    kKeySemicolon = 0xBA,
    kKeyPlus = 0xBB,
    kKeyComma = 0xBC,
    kKeyMinus = 0xBD,
    kKeyPeriod = 0xBE,
    kKeySlash = 0xBF,
    kKeyBackquote = 0xC0,
    kKeyOpenBracket = 0xDB,
    kKeyBackslash = 0xDC,
    kKeyCloseBracket = 0xDD,
    kKeyQuote = 0xDE,
};

constexpr int keyForLetter(char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + kKeyA : c;
}
constexpr int keyForFunction(int n) {
    return kKeyF1 + n - 1;
}

}  // namespace platform
