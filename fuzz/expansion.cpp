// A template and the values of its variables, each field a length byte and
// that many bytes, then program arguments separated by NUL bytes. The template
// is expanded as a macro line and as a command line, and the command line is
// turned into the text the shell is given, and into the text for cmd.exe.
#include <cstring>
#include <string>
#include <vector>

#include "compile/expand.h"
#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/posix/shell_quote.h"
#include "platform/win32/cmd_quote.h"
#include "support/outcome_check.h"
#include "support/scratch.h"
#include "targets.h"

namespace zavfuzz {

using zavtest::check;
using zavtest::startPlatformOnScratch;

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    std::string field() {
        if (pos >= size) return {};
        size_t length = data[pos++];
        if (length > size - pos) length = size - pos;
        std::string text(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
        return text;
    }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

template <int N>
void set(Text<N>& text, const std::string& value) {
    text.assign(value.data(), static_cast<int>(value.size()));
}

// Drives C and E exist; a name becomes a path under /fuzz, lower-cased, with
// "/" for "\"; a name of more than 200 characters does not fit.
bool fakeDriveExists(char letter) { return letter == 'C' || letter == 'c' || letter == 'E' || letter == 'e'; }

bool fakeHostPath(const char* dosName, int length, char* hostPath, int capacity) {
    if (length < 2 || dosName[1] != ':' || !fakeDriveExists(dosName[0]) || length > 200) return false;
    std::string path = "/fuzz/";
    path += static_cast<char>(dosName[0] | 0x20);
    for (int i = 2; i < length; ++i) {
        char c = dosName[i];
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        path += c;
    }
    if (static_cast<int>(path.size()) + 1 > capacity) return false;
    std::memcpy(hostPath, path.c_str(), path.size() + 1);
    return true;
}

void checkRecords(const CommandText& command, const platform::InsertedValues& inserted) {
    check(inserted.count >= 0 && inserted.count <= 128, "the record count fits its table");
    int end = 0;
    for (int i = 0; i < inserted.count; ++i) {
        const platform::InsertedValue& item = inserted.items[i];
        check(item.start + item.length <= command.size(), "a recorded value lies inside the command");
        check(item.start >= end, "recorded values come in order and do not overlap");
        end = item.start + item.length;
    }
}

}  // namespace

int expansion(const uint8_t* data, size_t size) {
    Reader in{data, size};
    std::string templateText = in.field();

    setBuiltinDefaults(config);
    set(runState.sourceFile, in.field());
    set(runState.sourceDrive, in.field());
    set(runState.sourceDir, in.field());
    set(runState.sourceName, in.field());
    set(runState.sourceExt, in.field());
    set(runState.errorNumberText, in.field());
    set(runState.errorRowText, in.field());
    set(runState.errorColText, in.field());
    set(runState.errorLineText, in.field());
    set(runState.uniqueText, in.field());
    set(runState.leadInText, in.field());
    set(config.errorFileName, in.field());
    set(config.macroFileName, in.field());
    set(config.tempFileName, in.field());
    config.insertChar = in.byte();
    runState.paramIndex = in.byte() % 12;

    // The rest: the program's arguments, for $1 to $9.
    std::vector<std::string> args = {"zav"};
    std::string current;
    for (; in.pos < size; ++in.pos) {
        char c = static_cast<char>(data[in.pos]);
        if (c != '\0') {
            current += c;
            continue;
        }
        if (args.size() < 24) args.push_back(current);
        current.clear();
    }
    if (args.size() < 24) args.push_back(current);
    startPlatformOnScratch(args);

    LongText line;
    set(line, templateText);
    bool lineCut = expandTemplate(line);

    CommandText command;
    set(command, templateText);
    platform::InsertedValues inserted;
    bool commandCut = expandTemplate(command, &inserted);
    // Each says it was cut exactly when it lost characters; the template of
    // the command line, itself cut to 127 characters first, may be the shorter.
    const bool lineLost = lineCut || line.size() > CommandText::capacity;
    check(!commandCut || lineLost, "a command line cut is cut as a macro line");
    if (templateText.size() <= static_cast<size_t>(CommandText::capacity))
        check(commandCut == lineLost, "a command line is cut exactly when it loses characters");
    checkRecords(command, inserted);
    check(command.size() <= line.size(), "the command line is the macro line cut shorter");
    check(std::memcmp(command.data(), line.data(), static_cast<size_t>(command.size())) == 0,
          "the command line is the macro line cut shorter");

    static char shellText[16 * 1024];
    platform::posix::DriveLookup drives{fakeDriveExists, fakeHostPath};
    int length = platform::posix::buildShellText(command.data(), command.size(), &inserted, drives, shellText,
                                                 static_cast<int>(sizeof shellText) - 1);
    check(length >= -1 && length < static_cast<int>(sizeof shellText), "the shell text fits its buffer");
    if (length > 0) check(std::memchr(shellText, '\0', static_cast<size_t>(length)) == nullptr, "the shell text holds no NUL");

    static char cmdText[platform::win32::cmdTextCapacity];
    platform::win32::CmdTextProblem problem;
    length = platform::win32::buildCmdText(command.data(), command.size(), &inserted, cmdText,
                                           platform::win32::cmdTextCapacity, problem);
    check(length >= 0 || problem.why != platform::win32::CmdRefusal::DoesNotFit,
          "every command line fits the room for cmd.exe's text");
    if (length > 0) check(std::memchr(cmdText, '\0', static_cast<size_t>(length)) == nullptr, "cmd.exe's text holds no NUL");
    return 0;
}

}  // namespace zavfuzz
