// Every kept fuzz input, the seeds of fuzz/corpus and the inputs of
// fuzz/regressions that once found a fault, run through its fuzz target in the
// normal test build: none may crash or give a wrong outcome (the sanitizer
// build also catches what they do to memory).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "support/in_process.h"

namespace {

std::vector<std::string>& failures() {
    static std::vector<std::string> all;
    return all;
}

void recordFailure(const std::string& what) { failures().push_back(what); }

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

// The variables the targets set and the platform they start are put back by the fixture.
class FuzzReplay : public zavtest::InProcessTest, public ::testing::WithParamInterface<zavfuzz::Target> {};

TEST_P(FuzzReplay, KeptInputsRunCleanly) {
    const zavfuzz::Target& target = GetParam();
    std::vector<std::filesystem::path> inputs = keptInputs(target.name);
    ASSERT_FALSE(inputs.empty()) << "no seed corpus for " << target.name;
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
