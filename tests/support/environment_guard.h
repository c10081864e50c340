// Test support: environment variables changed for one test and put back after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavtest {

class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard() { restore(); }

    // Keeps the variable's present value (or its absence) to put back; a
    // variable already kept keeps its first value.
    void save(const char* name) {
        for (const auto& [kept, value] : saved_)
            if (kept == name) return;
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    // Sets the variable, or unsets it for nullopt, its old value kept.
    void set(const char* name, const std::optional<std::string>& value) {
        save(name);
        apply(name, value);
    }

    // Puts every kept variable back as it was.
    void restore() {
        for (const auto& [name, value] : saved_) apply(name.c_str(), value);
        saved_.clear();
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zavtest
