// Test support: a temporary directory tree, and reading host files back.
#pragma once

#include <string>

namespace zavtest {

// A fresh directory under the system's temporary directory, removed afterwards.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Creates the file (and its directories) with exactly these bytes.
    void write(const std::string& relative, const std::string& bytes, bool executable = false) const;
    void makeDirectory(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Removes the file, if it is there.
    void remove(const std::string& relative) const;
    std::string read(const std::string& relative) const;

private:
    std::string root_;
};

// Reads a whole host file; empty when it cannot be read.
std::string readFile(const std::string& hostPath);
bool fileExists(const std::string& hostPath);
// The path with every link resolved, as the program sees its directories; the
// path itself when it cannot be resolved.
std::string canonical(const std::string& path);

}  // namespace zavtest
