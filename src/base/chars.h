// The few byte classes the program's texts are read by, the same everywhere:
// only a to z have cases (no code page's letters do), only 0 to 9 are digits,
// and a Ctrl-Z ends a DOS text file.
#pragma once

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline char upcaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Code 26: where a DOS text file ends, whatever bytes follow it.
constexpr char endOfFileMark = 26;
