// The per-run record: what this run does, the source file and its parts, the
// texts behind the error variables, the work-file names given by switches and
// the exit code.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/platform.h"

enum class RunMode : unsigned char {
    Help = 0,
    Compile = 1,
    CompileWithConfig = 2,
    Configure = 3,
    ShowDefaults = 4,
    ShowVersion = 5,   // --version
};

struct RunState {
    RunMode runMode;
    FileName sourceFile;        // $F
    Text<1> sourceDrive;        // $D
    Text<67> sourceDir;         // $P
    Text<8> sourceName;         // $N
    Text<4> sourceExt;          // $E
    bool specialExtGiven;
    Text<4> lookupExt;
    int16_t matchedIndex;
    int32_t paramIndex;         // 32 bits: a host command line may hold more than 32,767 words
    CommandText commandBuffer;
    uint16_t exitCode;
    Text<2> errorNumberText;    // $K
    Text<5> errorRowText;       // $S
    Text<3> errorColText;       // $C
    Text<platform::lineNumberDigits> errorLineText;   // $R: wide enough for any line number
    // The error file's and the macro file's names as /O and /M give them (/O
    // for the Output that the command lines redirect into the error file,
    // $O). The names in force are config.errorFileName and macroFileName, into
    // which resolveWorkFiles puts these after the configuration file is read.
    FileName outputOverride;
    FileName macroOverride;
    FileName errorCopyFileName;
    LongText uniqueText;        // $U
    LongText leadInText;        // $L
    FileName configFileName;
    FileName exeFileName;
};

extern RunState runState;

inline constexpr char defaultConfigFileName[] = "ZAV.DAT";
inline constexpr char defaultExeFileName[] = "ZAV.EXE";

// Start-up: empties the per-run texts, sets the exit code and the default file
// names, then resolves the work-file names.
void initRunState();

// Applies the /O and /M names and the TMP directory to the work-file names and
// derives the name of the annotated copy of the error file.
void resolveWorkFiles();

// Splits sourceFile, a full DOS name, into the parts behind $D $P $N $E:
// sourceDrive, sourceDir (without the drive and the last backslash),
// sourceName and sourceExt (without its dot).
void splitSourceFile();

// True while no Error has been reported (or processErrorFile last reset the code).
inline bool noErrorSoFar() { return runState.exitCode < 128; }
