// Every kept fuzz input of fuzz/corpus (the seeds, and the inputs that once
// found a fault, kept beside them) run through its fuzz target in the normal
// test build, each its own test named after its target and file
// (error_file_across_blocks for fuzz/corpus/error_file/across_blocks): none may
// crash or give a wrong outcome (the sanitizer build also catches what they do
// to memory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "support/in_process.h"
#include "support/outcome_check.h"

namespace {

// One kept input; a target without any gets one with no file, which fails.
struct KeptInput {
    const zavfuzz::Target* target;
    std::filesystem::path file;
};

void PrintTo(const KeptInput& input, std::ostream* out) {
    *out << (input.file.empty() ? std::string("no kept input for ") + input.target->name : input.file.string());
}

std::vector<KeptInput> keptInputs() {
    std::vector<KeptInput> inputs;
    for (const zavfuzz::Target& target : zavfuzz::targets) {
        std::filesystem::path dir = std::filesystem::path(ZAV_SOURCE_DIR) / "fuzz" / "corpus" / target.name;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(dir))
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) inputs.push_back({&target, {}});
        for (const auto& file : files) inputs.push_back({&target, file});
    }
    return inputs;
}

// The target and the file's name, every character but a letter or a digit
// as an underscore, as test names must be.
std::string testName(const testing::TestParamInfo<KeptInput>& info) {
    std::string name = std::string(info.param.target->name) + "_" +
                       (info.param.file.empty() ? "no_kept_input" : info.param.file.filename().string());
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::vector<std::string>& failures() {
    static std::vector<std::string> all;
    return all;
}

void recordFailure(const std::string& what) { failures().push_back(what); }

// The variables the targets set and the platform they start are put back by the fixture.
class FuzzReplay : public zavtest::InProcessTest, public testing::WithParamInterface<KeptInput> {};

TEST_P(FuzzReplay, RunsCleanly) {
    const KeptInput& input = GetParam();
    ASSERT_FALSE(input.file.empty()) << "no kept input in fuzz/corpus/" << input.target->name;
    std::string bytes = zavtest::readFile(input.file.string());
    failures().clear();
    zavtest::setFailureHandler(recordFailure);
    input.target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    zavtest::setFailureHandler(nullptr);
    for (const std::string& what : failures()) ADD_FAILURE() << input.file.string() << ": " << what;
}

INSTANTIATE_TEST_SUITE_P(KeptInputs, FuzzReplay, testing::ValuesIn(keptInputs()), testName);

}  // namespace
