// Test support: the fake compilers and macro compilers that compile runs
// start, shell scripts in the bin directory of a tree (put first on PATH by
// programPath). A test says what its program does, line by line, with the
// lines below; how each is written in the shell is said here once.
#pragma once

#include <string>

#include "support/temp_tree.h"

namespace zavtest {

// bin/NAME in the tree: a shell script of these lines.
void writeProgram(const TempTree& tree, const std::string& name, const std::string& lines);

// PATH with the tree's bin directory first.
std::string programPath(const TempTree& tree);

// Lines of a fake compiler. Each file is named in the tree.
std::string notesArguments(const TempTree& tree, const std::string& file = "compiler-args");  // one a line
// The same, the program's own name first.
std::string notesNameAndArguments(const TempTree& tree, const std::string& file);
std::string notesThatItRan(const TempTree& tree, const std::string& file = "compiled");
std::string printsFile(const TempTree& tree, const std::string& file = "compiler-output");
// Prints the line as it stands (it holds no ').
std::string prints(const std::string& line);

// Lines of a fake macro compiler, run as "QMAC $M $T B N": it is handed the
// macro file's name ($1) and the macro source's ($2).
// Builds the macro file: a copy of its source.
std::string buildsMacroFile();
// Keeps a copy of the macro source in the tree's file, and builds the macro file.
std::string keepsMacroSource(const TempTree& tree, const std::string& file = "handed.txt");

}  // namespace zavtest
