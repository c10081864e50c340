// Test support: the usage screen, byte for byte, with the settings it shows.
#pragma once

#include <string>

namespace zavtest {

// The settings the usage screen shows, the built-in ones by default.
struct HelpValues {
    bool guess = true;
    bool createMacro = true;
    bool batch = true;
    bool writeCopy = true;
    bool pause = true;
    // Shown in a field three characters wide, so it must have at most three digits.
    int insertChar = 255;
    std::string errorFile = "E:ERRORS.LST";
    std::string macroFile = "E:ERRORS.MAC";
};

// Both texts have the same length, so the descriptions after them stay lined up whichever way a
// setting stands.
inline std::string defaultSetting(bool on) { return on ? "Default: ON  (+):  " : "Default: OFF (-):  "; }

// The POSIX host's own last lines: how to name a file whose path starts at the root.
inline std::string usageNote() {
    return "\nFILE beginning with / reads as a switch: name it relative (src/x.c) or by drive (C:\\SRC\\X.C)\n";
}

// Builds the screen from fixed text with the eight values put in. A test that changes a setting
// passes a HelpValues with that field changed, and the rest of the screen must still match to the
// byte.
inline std::string helpScreen(const HelpValues& v = {}) {
    std::string code = std::to_string(v.insertChar);
    // Pads on the left to three characters: 7 becomes two blanks and a 7, while 255 stays as it
    // is. The subtraction is unsigned, so a longer code would wrap to a huge count and make the
    // string constructor throw.
    code = std::string(3 - code.size(), ' ') + code;
    return "\n"
           "ZAV:  Zavelin  2.08  17-Nov-1989\n"
           "\n"
           "ZAV /R[file] /C[file] /S /G /Q /B /W /P /Ichar /Ofile /Mfile /#  FILE  opts...\n"
           "\n"
           "/R        Reads configuration info from specified file.  Default: ZAV.DAT\n"
           "/C        Configures defaults into specified copy of ZAV.  Default: ZAV.EXE\n"
           "/S        Shows ZAV's current configurable defaults\n"
           "/G+ /G-   " + defaultSetting(v.guess) + "Guess or don't guess a missing file extension\n"
           "/Q+ /Q-   " + defaultSetting(v.createMacro) + "Create or don't create a QEdit binary macro file\n"
           "/B+ /B-   " + defaultSetting(v.batch) + "Batch mode:  create autoexec macro for QEdit\n"
           "/W+ /W-   " + defaultSetting(v.writeCopy) + "Write or don't write copy of error file\n"
           "/P+ /P-   " + defaultSetting(v.pause) + "Pause or don't pause for keystroke after an error\n"
           "/Ichar    Default: CHR( " + code + " ):  Char to be Inserted before row/col in output\n"
           "/Ofile    Default: " + v.errorFile + ":  File to which Output will be redirected\n"
           "/Mfile    Default: " + v.macroFile + ":  QEdit Macro file name to be generated\n"
           "/#        i.e. /1 thru /9, uses the specified special\n"
           "          extension definition instead of the file's extension\n"
           "FILE      is source file to compile.\n"
           "opts      are options to be passed to compiler commmand line\n"
           "\n"
           "/R, /C, and /S are mutually exclusive\n"
           "If none of them are present, internal defaults are used\n" +
           usageNote();
}

}  // namespace zavtest
