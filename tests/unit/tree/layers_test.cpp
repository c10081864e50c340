// The rules of doc/layers.md, checked against every file of src/: an include
// points to its own folder or to one below it, a host folder's headers are
// its own, and nothing outside platform/ includes a header of the system or
// calls it. The order of the layers and the headers allowed are read from
// doc/layers.md itself, so that the rules and their check cannot part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = fs::path(ZAV_SOURCE_DIR) / "src";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

const std::string& layersDoc() {
    static const std::string text = readFile(fs::path(ZAV_SOURCE_DIR) / "doc" / "layers.md");
    return text;
}

// The picture at the head of doc/layers.md, its first indented block: each
// row names its folders, then, after three blanks or more, what they hold;
// rows of "|" only join them. The folders of each row, from the top.
std::vector<std::vector<std::string>> pictureRows() {
    std::vector<std::vector<std::string>> rows;
    bool inPicture = false;
    for (const std::string& line : linesOf(layersDoc())) {
        if (line.rfind("    ", 0) != 0) {
            if (inPicture) break;
            continue;
        }
        inPicture = true;
        if (line.find_first_not_of(" |") == std::string::npos) continue;
        size_t gap = line.find("   ", line.find_first_not_of(' '));
        rows.push_back(wordsOf(line.substr(0, gap)));
    }
    return rows;
}

// The rank of each folder: 0 for the bottom row.
std::map<std::string, int> layerRanks() {
    std::vector<std::vector<std::string>> rows = pictureRows();
    std::map<std::string, int> ranks;
    for (size_t i = 0; i < rows.size(); ++i)
        for (const std::string& folder : rows[i]) ranks[folder] = static_cast<int>(rows.size() - 1 - i);
    return ranks;
}

// The headers of others than the program that a file outside platform/ may
// include: every <...> of the paragraph of doc/layers.md that says so.
std::set<std::string> headersAllowedOutsidePlatform() {
    const std::string& doc = layersDoc();
    size_t start = doc.find("Outside `platform/` a file includes");
    size_t end = doc.find("\n\n", start);
    std::set<std::string> headers;
    if (start == std::string::npos) return headers;
    for (size_t at = doc.find('<', start); at < end; at = doc.find('<', at + 1)) {
        size_t close = doc.find('>', at);
        if (close < end) headers.insert(doc.substr(at + 1, close - at - 1));
    }
    return headers;
}

// The program's sources: every file below src/ but the linker script.
std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir))
        if (entry.is_regular_file() && entry.path().extension() != ".ld") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The parts of a path below src/: {"platform", "posix", "files.cpp"}.
std::vector<std::string> partsBelowSource(const fs::path& file) {
    std::vector<std::string> parts;
    for (const auto& part : fs::relative(file, sourceDir)) parts.push_back(part.string());
    return parts;
}

std::string shown(const fs::path& file, size_t line) {
    return fs::relative(file, fs::path(ZAV_SOURCE_DIR)).string() + ":" + std::to_string(line + 1) + ": ";
}

struct Include {
    size_t line;
    bool quoted;
    std::string name;
};

std::vector<Include> includesOf(const std::string& text) {
    std::vector<Include> includes;
    std::vector<std::string> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.rfind("#", 0) != 0) continue;
        line.erase(1, line.find_first_not_of(" \t", 1) - 1);
        if (line.rfind("#include", 0) != 0) continue;
        size_t open = line.find_first_of("\"<", 8);
        if (open == std::string::npos) continue;
        size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
        includes.push_back({i, line[open] == '"', line.substr(open + 1, close - open - 1)});
    }
    return includes;
}

// The text with comments, preprocessor lines and (unless keepStrings) string
// and character literals blanked, line ends kept.
std::string codeOf(const std::string& text, bool keepStrings = false) {
    std::string code = text;
    size_t i = 0;
    bool lineStart = true;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < code.size(); ++k)
            if (code[k] != '\n') code[k] = ' ';
    };
    while (i < code.size()) {
        char c = code[i];
        if (lineStart && (c == ' ' || c == '\t')) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            size_t end = i;
            // A directive goes on past a backslash at the end of its line.
            while (end < code.size() && (code[end] != '\n' || (end > 0 && code[end - 1] == '\\'))) ++end;
            blank(i, end);
            i = end;
            continue;
        }
        lineStart = c == '\n';
        if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            size_t end = code.find('\n', i);
            if (end == std::string::npos) end = code.size();
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            size_t end = code.find("*/", i + 2);
            end = end == std::string::npos ? code.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < code.size() && code[end] != c && code[end] != '\n') end += code[end] == '\\' ? 2 : 1;
            if (!keepStrings) blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return code;
}

// What only the operating system, or the C library on its behalf, does:
// files, the environment, processes, signals, the console, the clock, the
// heap.
const std::set<std::string> systemCalls = {
    "open", "openat", "creat", "close", "read", "write", "pread", "pwrite", "lseek", "dup", "dup2", "pipe",
    "fopen", "fdopen", "freopen", "fclose", "fread", "fwrite", "fgets", "fputs", "fgetc", "fputc", "fflush",
    "fseek", "ftell", "printf", "fprintf", "puts", "putchar", "getchar", "perror", "remove", "rename",
    "unlink", "stat", "lstat", "fstat", "chmod", "fchmod", "mkdir", "rmdir", "chdir", "getcwd", "opendir",
    "readdir", "closedir", "realpath", "getenv", "secure_getenv", "setenv", "unsetenv", "putenv", "system",
    "popen", "pclose", "exit", "_exit", "_Exit", "abort", "atexit", "fork", "vfork", "execl", "execlp",
    "execv", "execve", "execvp", "posix_spawn", "posix_spawnp", "wait", "waitpid", "kill", "raise", "signal",
    "sigaction", "isatty", "ioctl", "fcntl", "flock", "poll", "select", "time", "clock", "clock_gettime",
    "sleep", "usleep", "nanosleep", "setlocale", "malloc", "calloc", "realloc", "free",
    "CreateFileA", "CreateFileW", "ReadFile", "WriteFile", "CloseHandle", "DeleteFileA", "MoveFileExA",
    "GetEnvironmentVariableA", "GetStdHandle", "CreateProcessA", "ExitProcess", "int86", "intdos", "bdos",
};

struct Call {
    size_t line;
    std::string name;
};

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Calls of systemCalls in the code: a name followed by "(", neither a member
// (after "." or "->") nor one of the program's namespaces (after "x::"; the
// global "::" and "std::" count).
std::vector<Call> systemCallsIn(const std::string& code) {
    std::vector<Call> calls;
    size_t line = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\n') {
            ++line;
            continue;
        }
        if (!isIdentifierChar(code[i]) || (i > 0 && isIdentifierChar(code[i - 1]))) continue;
        size_t end = i;
        while (end < code.size() && isIdentifierChar(code[end])) ++end;
        std::string name = code.substr(i, end - i);
        size_t next = code.find_first_not_of(" \t\n", end);
        size_t before = i;
        while (before > 0 && (code[before - 1] == ' ' || code[before - 1] == '\t')) --before;
        bool member = before > 0 && (code[before - 1] == '.' || (before > 1 && code[before - 1] == '>' &&
                                                                  code[before - 2] == '-'));
        bool qualified = before > 1 && code[before - 1] == ':' && code[before - 2] == ':';
        if (qualified) {
            size_t q = before - 2;
            size_t qStart = q;
            while (qStart > 0 && isIdentifierChar(code[qStart - 1])) --qStart;
            std::string qualifier = code.substr(qStart, q - qStart);
            qualified = !qualifier.empty() && qualifier != "std";
        }
        if (systemCalls.count(name) && next != std::string::npos && code[next] == '(' && !member && !qualified)
            calls.push_back({line, name});
        i = end - 1;
    }
    return calls;
}

// The interrupts of inline assembly ("int $0x21"), the way to MS-DOS.
std::vector<Call> interruptsIn(const std::string& codeAndStrings) {
    std::vector<Call> calls;
    std::vector<std::string> lines = linesOf(codeAndStrings);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t at = lines[i].find("int"); at != std::string::npos; at = lines[i].find("int", at + 1)) {
            if (at > 0 && isIdentifierChar(lines[i][at - 1])) continue;
            size_t next = lines[i].find_first_not_of(" \t", at + 3);
            if (next == at + 3 || next == std::string::npos) continue;
            if (lines[i][next] == '$' || lines[i].compare(next, 2, "0x") == 0) calls.push_back({i, "an interrupt"});
        }
    }
    return calls;
}

TEST(Layers, ThePictureNamesEveryFolderOnce) {
    std::multiset<std::string> folders;
    for (const auto& entry : fs::directory_iterator(sourceDir))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    std::multiset<std::string> pictured;
    for (const auto& row : pictureRows()) pictured.insert(row.begin(), row.end());
    EXPECT_EQ(pictured, folders) << "the picture at the head of doc/layers.md and the folders of src/";
    EXPECT_FALSE(headersAllowedOutsidePlatform().empty()) << "doc/layers.md names no headers allowed outside platform/";
}

// The headers that every host folder (one with a sources.cmake) holds: the
// host's own, which the include path that CMake sets for the chosen host
// finds by its bare name.
std::set<std::string> headersOfEveryHost() {
    std::set<std::string> common;
    bool first = true;
    for (const auto& host : fs::directory_iterator(sourceDir / "platform")) {
        if (!fs::exists(host.path() / "sources.cmake")) continue;
        std::set<std::string> headers;
        for (const auto& file : fs::directory_iterator(host.path()))
            if (file.path().extension() == ".h") headers.insert(file.path().filename().string());
        if (first) common = headers;
        std::set<std::string> both;
        for (const std::string& header : headers)
            if (common.count(header)) both.insert(header);
        common = both;
        first = false;
    }
    return common;
}

// An include names its folder from src/ and points to the file's own folder
// or to one below; a folder below a layer's (a host's) is included only from
// inside it. The one exception: a header of every host, by its bare name,
// from the files of platform/ itself (platform.h and host.h).
TEST(Layers, IncludesPointToTheirOwnFolderOrOneBelow) {
    std::map<std::string, int> ranks = layerRanks();
    const std::set<std::string> hostHeaders = headersOfEveryHost();
    std::vector<std::string> faults;
    for (const fs::path& file : sourceFiles()) {
        std::vector<std::string> parts = partsBelowSource(file);
        if (parts.size() < 2 || !ranks.count(parts[0])) continue;
        for (const Include& include : includesOf(readFile(file))) {
            if (!include.quoted) continue;
            std::vector<std::string> target;
            for (const auto& part : fs::path(include.name)) target.push_back(part.string());
            const std::string where = shown(file, include.line) + "\"" + include.name + "\" ";
            if (target.size() == 1 && parts.size() == 2 && parts[0] == "platform" && hostHeaders.count(target[0]))
                continue;
            if (target.size() < 2 || !ranks.count(target[0])) {
                faults.push_back(where + "names no folder of src/");
                continue;
            }
            if (target[0] != parts[0] && ranks[target[0]] >= ranks[parts[0]]) {
                faults.push_back(where + (ranks[target[0]] > ranks[parts[0]] ? "points up" : "points sideways") +
                                 ", from " + parts[0] + "/ to " + target[0] + "/");
                continue;
            }
            // "platform/posix/posix.h": only the files of platform/posix/ include it.
            if (target.size() > 2 && fs::is_directory(sourceDir / target[0] / target[1]) &&
                (parts[0] != target[0] || parts.size() < 3 || parts[1] != target[1]))
                faults.push_back(where + "belongs to " + target[0] + "/" + target[1] + "/ alone");
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

TEST(Layers, NothingOutsideThePlatformCallsTheSystem) {
    const std::set<std::string> allowed = headersAllowedOutsidePlatform();
    std::vector<std::string> faults;
    for (const fs::path& file : sourceFiles()) {
        if (partsBelowSource(file)[0] == "platform") continue;
        const std::string text = readFile(file);
        for (const Include& include : includesOf(text))
            if (!include.quoted && !allowed.count(include.name))
                faults.push_back(shown(file, include.line) + "<" + include.name + "> is not among the headers " +
                                 "doc/layers.md allows outside platform/");
        std::vector<Call> calls = systemCallsIn(codeOf(text));
        for (const Call& call : interruptsIn(codeOf(text, true))) calls.push_back(call);
        for (const Call& call : calls)
            faults.push_back(shown(file, call.line) + call.name + ": a call of the system outside platform/");
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
