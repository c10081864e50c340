/*
 * Builds shell scripts out of text: most functions here return a line or two of script, and
 * writeProgram puts the joined lines behind a #!/bin/sh in the tree's bin directory. Nothing runs
 * until the program under test finds the script through programPath. Paths are written into the
 * script in full, so its notes land in the tree whatever directory it is started in.
 */
#include "support/fake_programs.h"

namespace zavtest {

namespace {

// Single quotes keep the shell from splitting or expanding the path; a path that itself holds a
// single quote would end them early.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

void writeProgram(const TempTree& tree, const std::string& name, const std::string& lines) {
    tree.write("bin/" + name, "#!/bin/sh\n" + lines, true);
}

std::string programPath(const TempTree& tree) { return tree.path("bin") + ":/usr/bin:/bin"; }

// printf repeats its format for each argument, and the quoted "$@" keeps an argument with blanks
// on one line. With no arguments the file holds a single empty line.
std::string notesArguments(const TempTree& tree, const std::string& file) {
    return "printf '%s\\n' \"$@\" > " + quoted(tree.path(file)) + "\n";
}

// The expansion cuts everything up to the last slash, so a script started as /tmp/t/bin/bcc notes
// bcc.
std::string notesNameAndArguments(const TempTree& tree, const std::string& file) {
    return "printf '%s\\n' \"${0##*/}\" \"$@\" > " + quoted(tree.path(file)) + "\n";
}

std::string notesThatItRan(const TempTree& tree, const std::string& file) {
    return "echo ran > " + quoted(tree.path(file)) + "\n";
}

std::string printsFile(const TempTree& tree, const std::string& file) { return "cat " + quoted(tree.path(file)) + "\n"; }

std::string prints(const std::string& line) { return "echo " + quoted(line) + "\n"; }

// Quiet when there is nothing to copy: a test that finds no copy says so.
std::string buildsMacroFile() { return "cp \"$2\" \"$1\"\n"; }

// The keeping copy fails silently when there is no source. The building copy comes last, so its
// status is the script's when no lines follow.
std::string keepsMacroSource(const TempTree& tree, const std::string& file) {
    return "cp \"$2\" " + quoted(tree.path(file)) + " 2>/dev/null\n" + buildsMacroFile();
}

}  // namespace zavtest
