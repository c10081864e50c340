// Test support: the expected pieces of the /S listing, byte for byte, the
// built-in defaults' in full.
#pragma once

#include <string>

#include "support/expected_messages.h"

namespace zavtest {

// The tests run the program in the C locale, whose ASCII has no line character.
inline std::string rule(int count) { return std::string(static_cast<size_t>(count), '-'); }

// The dashes match the columns: 9 under the word Extension, then the same three spaces, then 64
// for the command lines.
inline std::string listingHead() {
    return "ZAV Defaults:\n\nExtension   Command Line\n" + rule(9) + "   " + rule(64) + "\n";
}

// The table of the built-in defaults as /S shows it without a FILE.
inline std::string builtinTable() {
    // Extensions end at column 6 whatever their length, and commands begin at column 13, under
    // their heading. The blanks inside and at the end of a row are part of the comparison.
    return listingHead() +
           "   ASM      tasm $F >$O\n"
           "            Unique string: \"** $F\"   \n"
           "     U      Umbriel $F $O /s\n"
           "     C      bcc -ml -c -w-inl $F   >$O\n"
           "   CPP      bcc -ml -c -w-inl $F   >$O\n"
           "   CLN      clang  $F $O\n"
           "   ATG      cr $F /QNC >$O\n"
           "   DEF      m2/c $F >$O\n"
           "   JPI      m2/c $F >$O\n"
           "   MOD      m2/c $F >$O\n"
           "   PAS      tpc /q    $F   >$O\n";
}

// The $ letters stay as they are, because the listing shows the macros unexpanded.
inline const std::string builtinStartup =
    "Startup macro:  250 MacroBegin OneWindow EditFile \"$F\" Return HorizontalWindow EditFile \"$O\" Return "
    "BegLine GotoLine \"$R\" Return MakeCtrOfScreen PrevWindow BegLine GotoLine \"$S\" Return GotoColumn \"$C\" "
    "Return MakeCtrOfScreen\n\n";
inline const std::string builtinJump =
    "Jump to error macro:  @$K MacroBegin NextWindow BegLine GotoLine \"$R\" Return MakeCtrOfScreen PrevWindow "
    "BegLine GotoLine \"$S\" Return GotoColumn \"$C\" Return MakeCtrOfScreen\n\n";
// The common end of the next and previous macros. It must stay defined above them: they copy it
// while they are being initialized, which follows the order of definition.
inline const std::string stepTail =
    "CursorRight MarkWord Copy PrevWindow GotoLine Paste Return NextWindow RepeatFind CursorRight MarkWord Copy "
    "BegLine MakeCtrOfScreen PrevWindow GotoColumn Paste Return MakeCtrOfScreen";
// Differs from the previous-error macro, besides its key, in the first search: this one starts
// from EndLine with the option "I", that one from BegLine with "IB".
inline const std::string builtinNext =
    "Next error macro:  f4   MacroBegin NextWindow EndLine Find \"$U\" Return \"I\" Return BegLine Find \"$I\" "
    "Return \"I\" Return " + stepTail + "\n\n";
inline const std::string builtinPrev =
    "Prev error macro:  ^f4  MacroBegin NextWindow BegLine Find \"$U\" Return \"IB\" Return BegLine Find \"$I\" "
    "Return \"I\" Return " + stepTail + "\n\n";

// These names appear again in builtinQmac, and two of them as defaults of HelpValues, so a changed
// default has to be changed in each place.
inline std::string builtinFiles() {
    return "Error file: E:ERRORS.LST\nTemp  file: E:$ZAV$.TMP\nMacro file: E:ERRORS.MAC\n\n";
}

inline const std::string builtinQmac = "QMAC command line: QMAC E:ERRORS.MAC E:$ZAV$.TMP B N\n";

// The key prompt stands between the table and the file names, where the listing pauses; in
// captured output it is just an empty line.
inline std::string builtinListing() {
    return builtinTable() + keyPrompt + builtinFiles() + builtinStartup + builtinJump + builtinNext +
           builtinPrev + builtinQmac;
}

}  // namespace zavtest
