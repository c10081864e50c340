// Every kept fuzz input of fuzz/corpus (the seeds, and the inputs that once
// found a fault, kept beside them) run through its fuzz target in the normal
// test build: none may crash or give a wrong outcome (the sanitizer build also
// catches what they do to memory).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "support/in_process.h"
#include "support/outcome_check.h"

namespace {

std::vector<std::string>& failures() {
    static std::vector<std::string> all;
    return all;
}

void recordFailure(const std::string& what) { failures().push_back(what); }

std::vector<std::filesystem::path> keptInputs(const std::string& target) {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path dir = std::filesystem::path(ZAV_SOURCE_DIR) / "fuzz" / "corpus" / target;
    if (!std::filesystem::is_directory(dir)) return inputs;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    return inputs;
}

// The variables the targets set and the platform they start are put back by the fixture.
class FuzzReplay : public zavtest::InProcessTest, public ::testing::WithParamInterface<zavfuzz::Target> {};

TEST_P(FuzzReplay, KeptInputsRunCleanly) {
    const zavfuzz::Target& target = GetParam();
    std::vector<std::filesystem::path> inputs = keptInputs(target.name);
    ASSERT_FALSE(inputs.empty()) << "no seed corpus for " << target.name;
    zavtest::setFailureHandler(recordFailure);
    for (const auto& input : inputs) {
        failures().clear();
        std::string bytes = zavtest::readFile(input.string());
        target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        for (const std::string& what : failures()) ADD_FAILURE() << input.string() << ": " << what;
    }
    zavtest::setFailureHandler(nullptr);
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
