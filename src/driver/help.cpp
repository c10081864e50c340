/*
 * Prints the usage screen and the version line to the console. The settings shown are read from
 * config at the time of the call, so a flag switch that stands before /H on the command line
 * already shows its new value. The flag rows share one layout, built by writeFlagLine from a
 * label, the setting and a description.
 */
#include "driver/help.h"

#include "core/config_block.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

// "Default: ON  (+):  " or "Default: OFF (-):  ", 19 characters, without a line break.
void showDefaultSetting(bool on) {
    writeOut("Default: O");
    // Both endings are five characters long and share the O already written: 10 + 5 + 4 makes 19
    // either way.
    writeOut(on ? "N  (+" : "FF (-");
    writeOut("):  ");
}

// The labels fill ten columns and the setting nineteen, so the descriptions line up.
void writeFlagLine(const char* label, bool on, const char* description) {
    writeOut(label);
    showDefaultSetting(on);
    writeOutLine(description);
}

// The code in decimal, right-aligned in three columns.
void writeCharCode(unsigned char code) {
    char digits[3] = {' ', ' ', ' '};
    int i = 2;
    // Digits are filled in from the right: 254 stores 4, 5 and 2, and 7 leaves two blanks before
    // it. The test comes after the first digit so that code 0 still prints a 0; the largest code,
    // 255, just fills the array.
    do {
        digits[i--] = static_cast<char>('0' + code % 10);
        code = static_cast<unsigned char>(code / 10);
    } while (code != 0 && i >= 0);
    // The array has no terminating zero, so its length must be passed.
    writeOut(digits, 3);
}

}  // namespace

constexpr char versionLine[] = "ZAV:  Zavelin  2.08  17-Nov-1989";

void showVersion() { writeOutLine(versionLine); }

void showHelp() {
    writeLineEnd();
    writeOutLine(versionLine);
    writeLineEnd();
    writeOutLine("ZAV /R[file] /C[file] /S /G /Q /B /W /P /Ichar /Ofile /Mfile /#  FILE  opts...");
    writeLineEnd();
    // The built-in names are shown here, not the ones a /R or /C has put into runState.
    writeOutLine("/R        Reads configuration info from specified file.  Default: ", defaultConfigFileName);
    writeOutLine("/C        Configures defaults into specified copy of ZAV.  Default: ", defaultExeFileName);
    writeOutLine("/S        Shows ZAV's current configurable defaults");
    writeFlagLine("/G+ /G-   ", config.guessExtension, "Guess or don't guess a missing file extension");
    writeFlagLine("/Q+ /Q-   ", config.createMacro, "Create or don't create a QEdit binary macro file");
    writeFlagLine("/B+ /B-   ", config.batchMode, "Batch mode:  create autoexec macro for QEdit");
    writeFlagLine("/W+ /W-   ", config.writeErrorCopy, "Write or don't write copy of error file");
    writeFlagLine("/P+ /P-   ", config.pauseOnError, "Pause or don't pause for keystroke after an error");
    writeOut("/Ichar    Default: CHR( ");
    writeCharCode(config.insertChar);
    writeOutLine(" ):  Char to be Inserted before row/col in output");
    writeOutLine("/Ofile    Default: ", config.errorFileName, ":  File to which Output will be redirected");
    writeOutLine("/Mfile    Default: ", config.macroFileName, ":  QEdit Macro file name to be generated");
    writeOutLine("/#        i.e. /1 thru /9, uses the specified special");
    writeOutLine("          extension definition instead of the file's extension");
    writeOutLine("FILE      is source file to compile.");
    writeOutLine("opts      are options to be passed to compiler commmand line");
    writeLineEnd();
    writeOutLine("/R, /C, and /S are mutually exclusive");
    writeOutLine("If none of them are present, internal defaults are used");
    const char* note = platform::usageNote();
    // An empty note ends the screen here, without a trailing blank line.
    if (*note == '\0') return;
    writeLineEnd();
    writeOutLine(note);
}
