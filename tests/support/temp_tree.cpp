/*
 * Makes a uniquely named directory and resolves the relative paths of its file operations below
 * it, so that tests running side by side stay apart. The destructor removes the whole tree.
 */
#include "support/temp_tree.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zavtest {

TempTree::TempTree() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zavtest-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-ended copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    root_ = buffer.data();
}

TempTree::~TempTree() {
    std::error_code ignored;
    // A test may have taken rights away from the root, which would keep its entries from being
    // removed. Errors go into `ignored`, since a destructor must not throw.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

void TempTree::write(const std::string& relative, const std::string& bytes, bool executable) const {
    std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (executable) ::chmod(full.c_str(), 0755);
}

void TempTree::makeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
}

bool TempTree::exists(const std::string& relative) const { return fileExists(path(relative)); }

void TempTree::remove(const std::string& relative) const { ::unlink(path(relative).c_str()); }

std::string TempTree::read(const std::string& relative) const { return readFile(path(relative)); }

std::string readFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& hostPath) {
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still exists here.
    return ::lstat(hostPath.c_str(), &info) == 0;
}

std::string canonical(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

}  // namespace zavtest
