// Every kept fuzz input, the seeds of fuzz/corpus and the inputs of
// fuzz/regressions that once found a fault, run through its fuzz target in the
// normal test build: none may crash or give a wrong outcome (the sanitizer
// build also catches what they do to memory).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "platform/platform.h"
#include "support/temp_tree.h"

namespace {

std::vector<std::string>& failures() {
    static std::vector<std::string> all;
    return all;
}

void recordFailure(const std::string& what) { failures().push_back(what); }

// The variables the targets set, put back afterwards.
class SavedEnvironment {
public:
    SavedEnvironment() {
        for (const char* name : {"ZAV_DRIVES", "TMP", "COMSPEC", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? value : "", value != nullptr});
        }
    }
    ~SavedEnvironment() {
        for (const Saved& s : saved_) {
            if (s.wasSet)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
        char zav[] = "zav";
        char* argv[] = {zav, nullptr};
        platform::initialize(1, argv);
    }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

std::vector<std::filesystem::path> keptInputs(const std::string& target) {
    std::vector<std::filesystem::path> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        std::filesystem::path dir = std::filesystem::path(ZAV_SOURCE_DIR) / "fuzz" / kind / target;
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    return inputs;
}

class FuzzReplay : public ::testing::TestWithParam<zavfuzz::Target> {};

TEST_P(FuzzReplay, KeptInputsRunCleanly) {
    const zavfuzz::Target& target = GetParam();
    std::vector<std::filesystem::path> inputs = keptInputs(target.name);
    ASSERT_FALSE(inputs.empty()) << "no seed corpus for " << target.name;
    SavedEnvironment saved;
    zavfuzz::setFailureHandler(recordFailure);
    for (const auto& input : inputs) {
        failures().clear();
        std::string bytes = zavtest::readFile(input.string());
        target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        for (const std::string& what : failures()) ADD_FAILURE() << input.string() << ": " << what;
    }
    zavfuzz::setFailureHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(zavfuzz::targets),
                         [](const ::testing::TestParamInfo<zavfuzz::Target>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char* p = info.param.name; *p; ++p) {
                                 if (*p == '_') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? static_cast<char>(std::toupper(*p)) : *p;
                                 upper = false;
                             }
                             return name;
                         });

}  // namespace
