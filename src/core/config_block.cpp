#include "core/config_block.h"

#include <cstring>

// Initialised as a constant, so that no constructor runs at start-up. On
// MS-DOS the loader puts the stored block into this very object, which the
// start-up routine defines there (platform/dos/start.S): the compiler, which
// sees the whole program at the link, must not take its bytes for the zeros
// of a definition of its own.
#ifndef ZAV_MSDOS
constinit ConfigBlock config{};
#endif

namespace {

void setRow(ConfigBlock& block, int row, const char* extension, const char* commandLine,
            const char* uniqueString = "") {
    ExtensionEntry& entry = block.extensions[row - 1];
    entry.extension.assign(extension);
    entry.commandLine.assign(commandLine);
    entry.uniqueString.assign(uniqueString);
    entry.leadInString.clear();
}

// The second line shared by the next-error and previous-error macros.
constexpr char stepToErrorTail[] =
    "CursorRight MarkWord Copy PrevWindow GotoLine Paste Return NextWindow RepeatFind "
    "CursorRight MarkWord Copy BegLine MakeCtrOfScreen PrevWindow GotoColumn Paste Return "
    "MakeCtrOfScreen";

}  // namespace

void setBuiltinDefaults(ConfigBlock& block) {
    std::memset(static_cast<void*>(&block), 0, sizeof block);  // the meaningless bytes too
    block.marker.assign(patchAreaMarker);
    block.tempFileName.assign("E:$ZAV$.TMP");
    block.errorFileName.assign("E:ERRORS.LST");
    block.macroFileName.assign("E:ERRORS.MAC");
    block.createMacro = true;
    block.pauseOnError = true;
    block.batchMode = true;
    block.guessExtension = true;
    block.writeErrorCopy = true;
    block.macroCompilerCommand.assign("QMAC $M $T B N");
    block.insertChar = 255;

    block.extensionCount = 10;
    setRow(block, 1, "ASM", "tasm $F >$O", "** $F");
    setRow(block, 2, "U", "Umbriel $F $O /s");
    setRow(block, 3, "C", "bcc -ml -c -w-inl $F   >$O");
    setRow(block, 4, "CPP", "bcc -ml -c -w-inl $F   >$O");
    setRow(block, 5, "CLN", "clang  $F $O");
    setRow(block, 6, "ATG", "cr $F /QNC >$O");
    setRow(block, 7, "DEF", "m2/c $F >$O");
    setRow(block, 8, "JPI", "m2/c $F >$O");
    setRow(block, 9, "MOD", "m2/c $F >$O");
    setRow(block, 10, "PAS", "tpc /q    $F   >$O");

    block.startupMacro.firstLine.assign(
        "250 MacroBegin OneWindow EditFile \"$F\" Return HorizontalWindow EditFile \"$O\" Return &");
    block.startupMacro.secondLine.assign(
        "BegLine GotoLine \"$R\" Return MakeCtrOfScreen PrevWindow BegLine GotoLine \"$S\" Return "
        "GotoColumn \"$C\" Return MakeCtrOfScreen");
    block.jumpMacro.firstLine.assign(
        "@$K MacroBegin NextWindow BegLine GotoLine \"$R\" Return MakeCtrOfScreen PrevWindow "
        "BegLine GotoLine \"$S\" Return GotoColumn \"$C\" Return MakeCtrOfScreen");
    block.nextErrorMacro.firstLine.assign(
        "f4   MacroBegin NextWindow EndLine Find \"$U\" Return \"I\" Return BegLine Find \"$I\" "
        "Return \"I\" Return &");
    block.nextErrorMacro.secondLine.assign(stepToErrorTail);
    block.prevErrorMacro.firstLine.assign(
        "^f4  MacroBegin NextWindow BegLine Find \"$U\" Return \"IB\" Return BegLine Find \"$I\" "
        "Return \"I\" Return &");
    block.prevErrorMacro.secondLine.assign(stepToErrorTail);
}

int16_t lookupExtension(const char* text, int length) {
    if (length > 4) length = 4;
    int16_t result = 0;
    int count = config.extensionCount;
    for (int i = 1; i <= count && i <= maxExtensions; ++i)
        if (config.extensions[i - 1].extension.equals(text, length)) result = static_cast<int16_t>(i);
    return result;
}
