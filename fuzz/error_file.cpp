// The bytes after the first as the compiler's error file, processed as after a
// compile; the first byte picks the options (one of them puts the bytes after
// 64 KiB of chatter, at the border of the text files' first block), and the
// input's length the build of the line pass. Whatever the input, the error file
// must afterwards hold either exactly what the compiler wrote or the complete
// annotated copy of it, and no work file may be left behind.
#include <cstdlib>
#include <string>
#include <vector>

#include "compile/line_pass.h"
#include "compile/source_compile.h"
#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "support/outcome_check.h"
#include "support/quiet_console.h"
#include "support/scratch.h"
#include "targets.h"

namespace zavfuzz {

using zavtest::QuietConsole;
using zavtest::check;
using zavtest::scratch;
using zavtest::startPlatformOnScratch;

namespace {

enum Option : uint8_t {
    withCopy = 1,
    withBatch = 2,
    twelveJumps = 4,       // a jump template that is not "@$...": keys 1 to 12
    entryShapeShift = 3,   // two bits: which unique and lead-in strings
    withoutExtension = 32, // the source file has no extension
    acrossBlocks = 64,     // the second byte places the text across the first 64 KiB block
    columnsAfterColon = 128,   // ..L ON
};

// Compiler chatter that ends just before the end of the first block of a text
// file, its last line cut anywhere, so that the fuzzed text meets the border.
std::string chatterBefore(int border, int before) {
    const std::string line = "compiling unit 0000 of the program\n";
    std::string text;
    size_t length = static_cast<size_t>(border - before);
    while (text.size() < length) text += line;
    text.resize(length);
    return text;
}

void setEntry(ExtensionEntry& entry, int shape) {
    entry.extension.assign("PAS");
    entry.commandLine.assign("tpc $F >$O");
    entry.uniqueString.clear();
    entry.leadInString.clear();
    if (shape == 1) entry.uniqueString.assign("** $F");
    if (shape == 2) {
        entry.uniqueString.assign("PROG");
        entry.leadInString.assign("(");
    }
    if (shape == 3) entry.leadInString.assign("LINE $$");
}

// The lines of the error file as the reader sees them: ended by CR, LF or CR
// LF, the text ended by its last byte (a Ctrl-Z is an ordinary byte in the
// error file of this host).
std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
        lines.push_back(text.substr(i, j - i));
        if (j >= text.size()) break;
        j += (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ? 2 : 1;
        i = j;
    }
    return lines;
}

std::vector<std::string> writtenLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string::npos) {
            lines.push_back(text.substr(i) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return lines;
}

// A byte the input does not hold, so that the markers in the copy are known;
// 0 when every byte value occurs.
unsigned char absentByte(const std::string& text) {
    bool seen[256] = {};
    for (unsigned char c : text) seen[c] = true;
    if (!seen[0xFF]) return 0xFF;
    for (int c = 255; c > 0; --c)
        if (!seen[c]) return static_cast<unsigned char>(c);
    return 0;
}

// Each line of the copy is its line of the error file, with no marker or with
// two; a line whose second marker carries the column 1 it did not have gets
// blanks before that marker.
void checkCopy(const std::string& errors, const std::string& copy, unsigned char marker) {
    std::vector<std::string> in = textLines(errors);
    std::vector<std::string> out = writtenLines(copy);
    size_t first = 0;
    if (out.size() == in.size() + 1 && !out.empty() && out[0].empty()) first = 1;
    check(out.size() - first == in.size(), "the copy has one line for each line of the error file");
    if (out.size() - first != in.size()) return;
    int annotated = 0;
    for (size_t k = 0; k < in.size(); ++k) {
        const std::string& line = out[k + first];
        std::string plain;
        int markers = 0;
        for (char c : line) {
            if (static_cast<unsigned char>(c) == marker) {
                ++markers;
                continue;
            }
            plain += c;
        }
        check(markers == 0 || markers == 2, "a copied line carries no marker or two");
        if (markers == 2) ++annotated;
        if (plain == in[k]) continue;
        bool padded = markers == 2 && plain.size() > in[k].size() && plain.compare(0, in[k].size(), in[k]) == 0 &&
                      plain.back() == '1' &&
                      plain.find_first_not_of(' ', in[k].size()) == plain.size() - 1;
        check(padded, "a copied line is its line of the error file");
    }
    check(annotated > 0, "a copy that replaced the error file annotates an error line");
    if (first == 1) check(!in.empty(), "the head line stands before a first line");
}

}  // namespace

int errorFile(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    size_t skip = 1;
    std::string errors;
    if ((options & acrossBlocks) && size >= 2) {
        errors = chatterBefore(1 << 16, 1 + data[1]);
        skip = 2;
    }
    errors.append(reinterpret_cast<const char*>(data + skip), size - skip);

    startPlatformOnScratch();
    // The macro compiler's run is not what is fuzzed here: the interpreter
    // named builds a macro file at once, whatever command it is handed.
    static const std::string builder = [] {
        scratch().write("builds-macros", "#!/bin/sh\necho built > '" + scratch().path("e/ERRORS.MAC") + "'\n", true);
        return scratch().path("builds-macros");
    }();
    setenv("COMSPEC", builder.c_str(), 1);
    scratch().write("e/ERRORS.LST", errors);
    scratch().write("e/ERRORS.MAC", "");   // as a compile run leaves it before its command runs
    scratch().remove("e/ERRORS.$$$");
    scratch().remove("e/$ZAV$.TMP");
    QuietConsole quiet;

    setBuiltinDefaults(config);
    config.pauseOnError = false;
    config.writeErrorCopy = (options & withCopy) != 0;
    config.batchMode = (options & withBatch) != 0;
    config.columnAfterColon = (options & columnsAfterColon) != 0;
    if (options & twelveJumps) config.jumpMacro.firstLine.assign("f$K MacroBegin GotoLine \"$S\" Return GotoColumn \"$C\"");
    const unsigned char marker = absentByte(errors);
    config.insertChar = marker != 0 ? marker : 0xFF;
    setEntry(config.extensions[0], (options >> entryShapeShift) & 3);
    config.extensionCount = 1;

    initRunState();
    runState.runMode = RunMode::Compile;
    runState.paramIndex = 1;
    bool bare = (options & withoutExtension) != 0;
    runState.sourceFile.assign(bare ? "C:\\WORK\\PROG." : "C:\\WORK\\PROG.PAS");
    splitSourceFile();

    // The line pass in each of its builds, one for each length of input
    // modulo 3 (the plain pass where the program lacks the one named).
    const auto steps = static_cast<linepass::Steps>(size % 3);
    linepass::chooseSteps(linepass::stepsAvailable(steps) ? steps : linepass::Steps::plain);
    finishCompile(1, CommandRun{});
    linepass::chooseSteps(linepass::widestSteps());
    platform::clearIoFailure();
    unsetenv("COMSPEC");

    check(scratch().exists("e/ERRORS.LST"), "the error file is never lost");
    check(!scratch().exists("e/ERRORS.$$$"), "the copy is never left behind");
    check(!scratch().exists("e/$ZAV$.TMP"), "the macro source is never left behind");
    check(runState.exitCode == 0 || runState.exitCode == 1, "the exit code is 0 or 1");
    const std::string after = scratch().read("e/ERRORS.LST");
    if (runState.exitCode == 0) {
        check(after == errors, "without error lines the error file stays as it was");
        check(scratch().read("e/ERRORS.MAC").empty(), "without error lines the macro file stays empty");
    } else if (!config.writeErrorCopy) {
        check(after == errors, "without the copy the error file stays as it was");
    } else if (marker != 0) {
        checkCopy(errors, after, marker);
    }
    return 0;
}

}  // namespace zavfuzz
