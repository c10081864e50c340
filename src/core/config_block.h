// The configuration block: every configurable default of the program in the
// exact byte layout in which it is stored inside the executable. The struct's
// bytes are the stored image, so /C writes them as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text.h"

// A 16-bit signed integer kept little-endian whatever the host's byte order.
struct LittleInt16 {
    unsigned char low;
    unsigned char high;
    operator int16_t() const { return static_cast<int16_t>(low | (high << 8)); }
    LittleInt16& operator=(int v) {
        low = static_cast<unsigned char>(v & 0xFF);
        high = static_cast<unsigned char>((v >> 8) & 0xFF);
        return *this;
    }
};

// Flags are stored as 0 or 1; any non-zero byte reads as on.
struct Flag {
    unsigned char value;
    operator bool() const { return value != 0; }
    Flag& operator=(bool on) { value = on ? 1 : 0; return *this; }
};

// A macro template: a first line that continues on the second when it ends in "&".
struct MacroTemplate {
    Text<255> firstLine;
    Text<255> secondLine;
};

// The names of the four macros, as the defaults listing shows them and the
// messages about them say them.
inline constexpr char startupMacroName[] = "Startup macro";
inline constexpr char jumpMacroName[] = "Jump to error macro";
inline constexpr char nextErrorMacroName[] = "Next error macro";
inline constexpr char prevErrorMacroName[] = "Prev error macro";

struct ExtensionEntry {
    Text<4> extension;       // without its dot; "/1" to "/9" for the special rows
    Text<64> commandLine;
    Text<16> uniqueString;   // empty: the source file's name and extension
    Text<16> leadInString;   // empty: the unique text
};

constexpr int maxExtensions = 10;

struct ConfigBlock {
    Text<24> marker;
    unsigned char reserved1;
    FileName tempFileName;       // $T
    FileName errorFileName;      // $O: the error file
    FileName macroFileName;      // $M
    Flag createMacro;
    unsigned char reserved2;
    MacroTemplate startupMacro;
    MacroTemplate jumpMacro;
    Text<127> macroCompilerCommand;
    LittleInt16 extensionCount;
    ExtensionEntry extensions[maxExtensions];   // row k is extensions[k - 1]
    Flag pauseOnError;
    Flag batchMode;
    Flag guessExtension;
    Flag writeErrorCopy;
    MacroTemplate nextErrorMacro;
    MacroTemplate prevErrorMacro;
    unsigned char insertChar;
    // ..L: a colon right after the row, followed by a digit, gives the column.
    // A reserved byte once, 0 in every block stored before, so it reads as off.
    Flag columnAfterColon;
};

constexpr int configBlockSize = 3492;

static_assert(sizeof(ExtensionEntry) == 104);
static_assert(offsetof(ExtensionEntry, commandLine) == 5);
static_assert(offsetof(ExtensionEntry, uniqueString) == 70);
static_assert(offsetof(ExtensionEntry, leadInString) == 87);
static_assert(sizeof(MacroTemplate) == 512);
static_assert(offsetof(MacroTemplate, secondLine) == 256);
static_assert(sizeof(ConfigBlock) == configBlockSize);
static_assert(offsetof(ConfigBlock, marker) == 0);
static_assert(offsetof(ConfigBlock, reserved1) == 25);
static_assert(offsetof(ConfigBlock, tempFileName) == 26);
static_assert(offsetof(ConfigBlock, errorFileName) == 106);
static_assert(offsetof(ConfigBlock, macroFileName) == 186);
static_assert(offsetof(ConfigBlock, createMacro) == 266);
static_assert(offsetof(ConfigBlock, reserved2) == 267);
static_assert(offsetof(ConfigBlock, startupMacro) == 268);
static_assert(offsetof(ConfigBlock, jumpMacro) == 780);
static_assert(offsetof(ConfigBlock, macroCompilerCommand) == 1292);
static_assert(offsetof(ConfigBlock, extensionCount) == 1420);
static_assert(offsetof(ConfigBlock, extensions) == 1422);
static_assert(offsetof(ConfigBlock, pauseOnError) == 2462);
static_assert(offsetof(ConfigBlock, batchMode) == 2463);
static_assert(offsetof(ConfigBlock, guessExtension) == 2464);
static_assert(offsetof(ConfigBlock, writeErrorCopy) == 2465);
static_assert(offsetof(ConfigBlock, nextErrorMacro) == 2466);
static_assert(offsetof(ConfigBlock, prevErrorMacro) == 2978);
static_assert(offsetof(ConfigBlock, insertChar) == 3490);
static_assert(offsetof(ConfigBlock, columnAfterColon) == 3491);

// The configuration in force for this run.
extern ConfigBlock config;

// The marker that opens the block and the end marker that follows it in the executable.
inline constexpr char patchAreaMarker[] = "**ZAV 2.08** PATCH AREA>";
inline constexpr char patchAreaEndMarker[] = "<PATCH AREA END";

// Fills the block with the built-in defaults; every byte beyond a text's length is 0.
void setBuiltinDefaults(ConfigBlock& block);

// 1-based index of the highest valid row whose extension equals the first 4
// characters of the text (case counting), 0 when none does.
template <int N>
int16_t lookupExtension(const Text<N>& text);

int16_t lookupExtension(const char* text, int length);

template <int N>
int16_t lookupExtension(const Text<N>& text) { return lookupExtension(text.data(), text.size()); }
