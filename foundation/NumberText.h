#pragma once

#include <cstdint>
#include <string>

// Numbers written as the C library writes them in the "C" locale, whatever the process locale:
// exchanged files must not take the user's decimal comma.

// As "%.*f" (six decimals for "%f").
void appendFixed(std::string& out, double value, int decimals = 6);
// As "%d"; a non-negative value is zero-padded to minDigits, as "%0*d".
void appendInt(std::string& out, int64_t value, int minDigits = 0);
