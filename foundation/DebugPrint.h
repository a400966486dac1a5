#pragma once

// printf-style diagnostics to the debug channel (500-character buffer; longer texts are cut).
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
