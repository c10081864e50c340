// Test support: a fixed-size text of the program as a std::string, to compare.
#pragma once

#include <string>

namespace zavtest {

inline std::string text(const auto& fixed) { return std::string(fixed.data(), static_cast<size_t>(fixed.size())); }

}  // namespace zavtest
