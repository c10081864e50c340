// The command line read into the run mode, the flags, the file names and FILE.
#include "driver/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_block.h"
#include "core/run_state.h"
#include "support/fixed_text.h"
#include "support/in_process.h"

namespace {

using zavtest::text;

// Feeds parameter lists to parseCommandLine and reads the outcome from the globals config and
// runState, which a test can inspect until its next parse.
class Switches : public zavtest::InProcessTest {
protected:
    Switches() : InProcessTest({.driveCAtWork = true}) {}

    // Parses the parameters and returns what was written to the console.
    std::string parse(const std::vector<std::string>& args) {
        // The start comes before the capture, so the returned text holds just what the parsing
        // itself writes.
        startProgram(args);
        testing::internal::CaptureStdout();
        parseCommandLine();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Switches, FlagTogglesFollowTheFirstCharacterOfTheArgument) {
    struct Flagged {
        char letter;
        Flag* flag;
    };
    // The expected flag value after a switch with this argument, given that the flag was on or off
    // before it.
    struct Case {
        std::string argument;
        bool fromOn;
        bool fromOff;
    };
    // Nothing or a leading + switches on and a leading - switches off, whatever follows. Any other
    // character, here x, turns the flag over.
    std::vector<Case> cases = {{"", true, true}, {"+", true, true}, {"-", false, false},
                               {"+-", true, true}, {"x", false, true}, {"-+", false, false}};
    // G and N are two letters for the same flag.
    for (Flagged f : std::vector<Flagged>{{'G', &config.guessExtension}, {'N', &config.guessExtension},
                                          {'Q', &config.createMacro}, {'P', &config.pauseOnError},
                                          {'W', &config.writeErrorCopy}, {'B', &config.batchMode}}) {
        for (const Case& c : cases) {
            std::string sw = std::string("/") + f.letter;
            // The first switch brings the flag into a known state, the second is the one under
            // test, and /H ends the parsing, so that the missing FILE raises no error.
            parse({sw + "+", sw + c.argument, "/H"});
            EXPECT_EQ(bool(*f.flag), c.fromOn) << sw << c.argument;
            // Adding 32 turns an ASCII capital into its small letter, G (71) into g (103), so this
            // line also covers small letters and the dash as switch sign.
            parse({"-" + std::string(1, char(f.letter + 32)) + "-", sw + c.argument, "/H"});
            EXPECT_EQ(bool(*f.flag), c.fromOff) << sw << c.argument;
        }
    }
}

TEST_F(Switches, BatchModeSwitchesMacroCreationOn) {
    struct Case {
        std::vector<std::string> args;
        bool batch;
        bool createMacro;
    };
    // Macro creation is set at the moment batch mode goes on, so a /Q- read later still wins.
    // Switching batch mode off leaves macro creation alone. The flag is on by default, so /Bx
    // turns it off in the fourth row, but on again in the last one, where /B- came first.
    for (const Case& c : std::vector<Case>{{{"/Q-", "/B", "/H"}, true, true},
                                           {{"/B", "/Q-", "/H"}, true, false},
                                           {{"/Q-", "/B-", "/H"}, false, false},
                                           {{"/Q-", "/Bx", "/H"}, false, false},
                                           {{"/B-", "/Q-", "/Bx", "/H"}, true, true}}) {
        parse(c.args);
        EXPECT_EQ(bool(config.batchMode), c.batch) << c.args[1];
        EXPECT_EQ(bool(config.createMacro), c.createMacro) << c.args[1];
    }
}

TEST_F(Switches, InsertionCharacterFromACharacterOrACode) {
    struct Case {
        std::string argument;
        int code;
    };
    // An argument made of digits is a code reduced to one byte: 300 - 256 = 44, and 256 gives 0.
    // If the first character is no digit, it is taken itself and the rest is dropped. A digit
    // followed by something else, as in 7x, gives 255. The three long numbers also give 255, which
    // is their remainder by 256 as well.
    for (const Case& c : std::vector<Case>{{"65", 65}, {"300", 44}, {"0", 0}, {"256", 0},
                                           {"7x", 255}, {"*", '*'}, {"*9", '*'}, {"-5", '-'},
                                           {"2147483647", 255}, {"2147483903", 255},
                                           {"99999999999999999999", 255}}) {
        parse({"/I" + c.argument, "/H"});
        EXPECT_EQ(config.insertChar, c.code) << c.argument;
        // None of these arguments counts as a switch error, not even 7x or the number with twenty
        // digits.
        EXPECT_EQ(runState.exitCode, 0) << c.argument;
    }
    parse({"/I2147483646", "/H"});
    EXPECT_EQ(config.insertChar, 254);
}

TEST_F(Switches, ModeAndFileNamesOfConfigureReadAndList) {
    struct Case {
        std::vector<std::string> args;
        RunMode mode;
        std::string configFile;
        std::string exeFile;
        std::string out = "";
    };
    // Of /R, /C and /S the last decides; /R and then /C go together.
    const std::string ignored = "ZAV Warning:  /";
    // A bare name after /R gets .DAT and one after /C gets .EXE, while x.cfg and .\CFG\MY stay as
    // they are. A later /R without a name keeps the earlier one. When a mode is dropped its file
    // name stays: /Cnew and then /R compiles, yet new.EXE is still stored. A warning is written at
    // every such change, so the row with four switches gives three of them, in the order of the
    // changes.
    for (const Case& c : std::vector<Case>{
             {{"/Rmy", "X.PAS"}, RunMode::CompileWithConfig, "my.DAT", "ZAV.EXE"},
             {{"/R.\\CFG\\MY", "X.PAS"}, RunMode::CompileWithConfig, ".\\CFG\\MY", "ZAV.EXE"},
             {{"/rx.cfg", "/R", "X.PAS"}, RunMode::CompileWithConfig, "x.cfg", "ZAV.EXE"},
             {{"/Cnew"}, RunMode::Configure, "ZAV.DAT", "new.EXE"},
             {{"/Rcfg", "/Cnew"}, RunMode::Configure, "cfg.DAT", "new.EXE"},
             {{"/Cnew", "/R", "X.PAS"}, RunMode::CompileWithConfig, "ZAV.DAT", "new.EXE",
              ignored + "C is ignored: /R comes after it\n"},
             {{"/Cnew", "/S"}, RunMode::ShowDefaults, "ZAV.DAT", "new.EXE", ignored + "C is ignored: /S comes after it\n"},
             {{"/S", "/C"}, RunMode::Configure, "ZAV.DAT", "ZAV.EXE", ignored + "S is ignored: /C comes after it\n"},
             {{"-r", "-s", "/C", "/R", "X.PAS"}, RunMode::CompileWithConfig, "ZAV.DAT", "ZAV.EXE",
              ignored + "R is ignored: /S comes after it\n" + ignored + "S is ignored: /C comes after it\n" + ignored +
                  "C is ignored: /R comes after it\n"},
             {{"/S+"}, RunMode::ShowDefaults, "ZAV.DAT", "ZAV.EXE"},
             {{"X.PAS"}, RunMode::Compile, "ZAV.DAT", "ZAV.EXE"}}) {
        std::string out = parse(c.args);
        EXPECT_EQ(runState.runMode, c.mode) << c.args[0];
        EXPECT_EQ(text(runState.configFileName), c.configFile) << c.args[0];
        EXPECT_EQ(text(runState.exeFileName), c.exeFile) << c.args[0];
        EXPECT_EQ(out, c.out) << c.args[0];
    }
}

TEST_F(Switches, ConfigureLooksAtNothingAfterTheSwitches) {
    // A mark set before the parse: it has to survive, which shows that FOO.PAS was not taken as
    // FILE.
    runState.sourceFile.assign("UNTOUCHED");
    parse({"/C", "FOO.PAS", "/X"});
    EXPECT_EQ(runState.runMode, RunMode::Configure);
    EXPECT_EQ(text(runState.sourceFile), "UNTOUCHED");
    // Parameters count from 1, and the index stands at the first one that was not read as a
    // switch, here FOO.PAS. The unknown /X behind it therefore raises no error.
    EXPECT_EQ(runState.paramIndex, 2);
    EXPECT_EQ(runState.exitCode, 0);
}

TEST_F(Switches, ListingWithoutFileLeavesTheSourceFileEmpty) {
    // Unlike configuring, listing does write the source file: the old text must be gone, and a
    // missing FILE is no error.
    runState.sourceFile.assign("LEFTOVER");
    EXPECT_EQ(parse({"/S"}), "");
    EXPECT_EQ(runState.runMode, RunMode::ShowDefaults);
    EXPECT_EQ(text(runState.sourceFile), "");
    EXPECT_EQ(runState.exitCode, 0);
}

TEST_F(Switches, SwitchesAfterFileAreOptions) {
    parse({"/W-", "FOO.PAS", "/W+", "/X", "/B-"});
    EXPECT_EQ(runState.runMode, RunMode::Compile);
    // The index stays on FILE itself, the second parameter, so what follows it can be found from
    // there.
    EXPECT_EQ(runState.paramIndex, 2);
    EXPECT_FALSE(config.writeErrorCopy);
    // Batch mode is on by default; had the /B- after FILE been read as a switch, it would be off
    // now.
    EXPECT_TRUE(config.batchMode);
    EXPECT_EQ(runState.exitCode, 0);
}

TEST_F(Switches, SpecialExtensionSwitchesTheLastOneWins) {
    // The digit alone decides, and the letters after it are dropped.
    parse({"/1abc", "X.PAS"});
    EXPECT_TRUE(runState.specialExtGiven);
    EXPECT_EQ(text(runState.lookupExt), "/1");
    parse({"/2", "/9", "/5", "X.PAS"});
    EXPECT_EQ(text(runState.lookupExt), "/5");
    // The special extension is kept apart from the file's own one, which is still taken from the
    // name.
    EXPECT_EQ(text(runState.sourceExt), "PAS");
    // Nothing of the earlier switch may remain in the next run.
    parse({"X.PAS"});
    EXPECT_FALSE(runState.specialExtGiven);
    EXPECT_EQ(text(runState.lookupExt), "");
}

TEST_F(Switches, ErrorAndMacroFileNamesWaitForTheLaterResolution) {
    parse({"/OERR.OUT", "/Mmy.mac", "X.PAS"});
    EXPECT_EQ(text(runState.outputOverride), "ERR.OUT");
    EXPECT_EQ(text(runState.macroOverride), "my.mac");
    // The parser leaves config as it was; resolveWorkFiles later puts the two overrides in place
    // and adds the TMP directory.
    EXPECT_EQ(text(config.errorFileName), "E:ERRORS.LST");
    EXPECT_EQ(text(config.macroFileName), "E:ERRORS.MAC");

    // The parameter keeps 127 characters; a name of more than 79 would name
    // another file, so it is a switch error.
    std::string out = parse({"/O" + std::string(300, 'o'), "X.PAS"});
    EXPECT_EQ(out, "ZAV Error:  Name longer than 79 characters: C:\\WORK\\" + std::string(125, 'O') + "\n");
    EXPECT_EQ(runState.runMode, RunMode::Help);
    EXPECT_EQ(runState.paramIndex, 2);
}

TEST_F(Switches, ErrorsTurnTheRunIntoHelp) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        // The index expected afterwards: one past the switch at fault, or one past the last
        // parameter if FILE is missing.
        int nextIndex;
    };
    // In the first row /Z is parameter 2, so parsing stops at 3 and FOO.PAS is not looked at. The
    // fourth row shows that listing, which needs no FILE, still insists on a name after /M.
    for (const Case& c : std::vector<Case>{
             {{"/B", "/Z", "FOO.PAS"}, "Unrecognized command switch \"Z\"", 3},
             {{"/I", "FOO.PAS"}, "Insertion character missing on /I switch", 2},
             {{"/Rx", "/O", "FOO.PAS"}, "File name missing on /O or /M switch", 3},
             {{"/S", "/M"}, "File name missing on /O or /M switch", 3},
             {{"/Rx"}, "File name missing", 2}}) {
        std::string out = parse(c.args);
        EXPECT_EQ(out, "ZAV Error:  " + c.message + "\n") << c.args[1];
        EXPECT_EQ(runState.runMode, RunMode::Help) << c.args[1];
        EXPECT_EQ(runState.exitCode, 129) << c.args[1];
        EXPECT_EQ(runState.paramIndex, c.nextIndex) << c.args[1];
    }
}

TEST_F(Switches, HelpRequestsStopAtOnceWithoutMessage) {
    // An empty command line counts as a request for help. The /X behind the others would be
    // reported as unknown if parsing went on.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"?"}, {"?", "/X"}, {"/Q-", "/?", "/X"}, {"-h", "/X"}}) {
        EXPECT_EQ(parse(args), "");
        EXPECT_EQ(runState.runMode, RunMode::Help);
        EXPECT_EQ(runState.exitCode, 0);
    }
    parse({"/Q-", "/?", "/X"});
    // The /? is parameter 2, and the index has moved past it.
    EXPECT_EQ(runState.paramIndex, 3);
}

// FILE is expanded to a full DOS name and split into the parts of $F $D $P $N $E.
class SourceFile : public Switches {
protected:
    // FILE has to be the last of args, because it labels the failures. The parts are expected
    // without their separators: the drive has no colon, the directory no closing backslash and the
    // extension no dot. Without the last argument, no console output is allowed.
    void expectParts(const std::vector<std::string>& args, const std::string& file, const std::string& drive,
                     const std::string& dir, const std::string& name, const std::string& ext,
                     const std::string& messages = "") {
        std::string out = parse(args);
        std::string shown = args.back();
        EXPECT_EQ(out, messages) << shown;
        EXPECT_EQ(text(runState.sourceFile), file) << shown;
        EXPECT_EQ(text(runState.sourceDrive), drive) << shown;
        EXPECT_EQ(text(runState.sourceDir), dir) << shown;
        EXPECT_EQ(text(runState.sourceName), name) << shown;
        EXPECT_EQ(text(runState.sourceExt), ext) << shown;
    }
};

TEST_F(SourceFile, AMissingExtensionIsGuessedInTableOrder) {
    tree.write("WORK/FOO.ASM", "");
    tree.write("WORK/FOO.PAS", "");
    tree.write("WORK/BAR.PAS", "");
    tree.write("WORK/BAR.C", "");
    tree.write("WORK/mixed.mod", "");
    // Both FOO.ASM and FOO.PAS exist, and ASM stands in an earlier row. For bar, C in row 3
    // likewise comes before PAS in row 10.
    expectParts({"foo"}, "C:\\WORK\\FOO.ASM", "C", "\\WORK", "FOO", "ASM");
    expectParts({"bar"}, "C:\\WORK\\BAR.C", "C", "\\WORK", "BAR", "C");
    // The file is in small letters on the host, yet it is found and reported in capitals.
    expectParts({"MIXED"}, "C:\\WORK\\MIXED.MOD", "C", "\\WORK", "MIXED", "MOD");
    expectParts({"/S", "foo"}, "C:\\WORK\\FOO.ASM", "C", "\\WORK", "FOO", "ASM");
    expectParts({"/Rcfg", "..\\WORK\\foo"}, "C:\\WORK\\FOO.ASM", "C", "\\WORK", "FOO", "ASM");
}

// A compile of a name under which no extension is found is warned of, with
// the extensions tried: the built-in table's.
const std::string notGuessed = " cannot be found with the extensions ASM U C CPP CLN ATG DEF JPI MOD PAS\n";

TEST_F(SourceFile, WithoutAGuessTheNameKeepsATrailingDot) {
    tree.write("WORK/FOO.ASM", "");
    // The warning names the file without the dot that sourceFile gets.
    expectParts({"baz"}, "C:\\WORK\\BAZ.", "C", "\\WORK", "BAZ", "", "ZAV Warning:  C:\\WORK\\BAZ" + notGuessed);
    expectParts({"/S", "baz"}, "C:\\WORK\\BAZ.", "C", "\\WORK", "BAZ", "");
    // FOO.ASM exists, but with guessing switched off it is neither looked for nor is a warning
    // written.
    expectParts({"/G-", "foo"}, "C:\\WORK\\FOO.", "C", "\\WORK", "FOO", "");
    // A special extension switch turns the guess off too, since the extension for the lookup is
    // already given.
    expectParts({"/3", "foo"}, "C:\\WORK\\FOO.", "C", "\\WORK", "FOO", "");
    EXPECT_EQ(text(runState.lookupExt), "/3");
    // A dot typed at the end means an empty extension and is kept, so nothing is guessed.
    expectParts({"foo."}, "C:\\WORK\\FOO.", "C", "\\WORK", "FOO", "");
    // Only the file's own extension could hold the dot: a directory's stops the guess.
    tree.write("MY.DIR/FOO.ASM", "");
    expectParts({"C:\\MY.DIR\\FOO"}, "C:\\MY.DIR\\FOO", "C", "\\MY.DIR", "FOO", "");
}

TEST_F(SourceFile, PartsAreCutToTheirFields) {
    // Cutting touches the parts alone, to eight characters for the name and three for the
    // extension; sourceFile keeps the full PASX.
    expectParts({"foo.pasx"}, "C:\\WORK\\FOO.PASX", "C", "\\WORK", "FOO", "PAS");
    expectParts({"longername.c"}, "C:\\WORK\\LONGERNAME.C", "C", "\\WORK", "LONGERNA", "C");
    // In the root the directory part is empty rather than a single backslash.
    expectParts({"C:\\FOO.PAS"}, "C:\\FOO.PAS", "C", "", "FOO", "PAS");
    expectParts({"\\FOO.PAS"}, "C:\\FOO.PAS", "C", "", "FOO", "PAS");
    expectParts({"sub/deep/x.c"}, "C:\\WORK\\SUB\\DEEP\\X.C", "C", "\\WORK\\SUB\\DEEP", "X", "C");
    // A path after c: without a leading backslash starts at the current directory, \WORK, and a\..
    // cancels out although no directory a was created.
    expectParts({"c:.\\a\\..\\b.pas"}, "C:\\WORK\\B.PAS", "C", "\\WORK", "B", "PAS");
}

TEST_F(SourceFile, AnOverlongParameterIsAnErrorAndNothingBreaks) {
    // 300 characters: the parameter keeps 127, the full name 79, and the dot
    // that would follow the 79th character is lost; the name that does not fit
    // is an Error, the parts are still taken from what is left.
    std::string name(300, 'a');
    std::string full = ("C:\\WORK\\" + std::string(300, 'A')).substr(0, 79);
    EXPECT_EQ(parse({name}), "ZAV Error:  Name longer than 79 characters: C:\\WORK\\" + std::string(127, 'A') + "\n");
    EXPECT_EQ(runState.exitCode, 129);
    // An overlong FILE sets the exit code but leaves the run mode, whereas an overlong name after
    // /O turns the run into help.
    EXPECT_EQ(runState.runMode, RunMode::Compile);
    EXPECT_EQ(text(runState.sourceFile), full);
    EXPECT_EQ(text(runState.sourceName), "AAAAAAAA");
    EXPECT_EQ(text(runState.sourceExt), "");
}

TEST_F(SourceFile, AGuessThatWouldNotFitIsNotMade) {
    // C:\WORK\ and 70 letters and the dot fill all 79 characters: no extension
    // can follow, so a file whose name is cut short there must not be taken.
    std::string stem(70, 'N');
    // The file a cut guess would hit: adding ASM after 79 characters and cutting again gives back
    // this very name.
    tree.write("WORK/" + stem + ".", "");
    tree.write("WORK/" + stem + ".ASM", "");
    expectParts({stem}, "C:\\WORK\\" + stem + ".", "C", "\\WORK", "NNNNNNNN", "",
                "ZAV Warning:  C:\\WORK\\" + stem + notGuessed);
    // One character shorter, the extension C still fits.
    std::string shorter(69, 'N');
    tree.write("WORK/" + shorter + ".C", "");
    // 8 + 69 + 1 + 1 = 79 characters, while ASM would need 81.
    expectParts({shorter}, "C:\\WORK\\" + shorter + ".C", "C", "\\WORK", "NNNNNNNN", "C");
}

TEST_F(SourceFile, ADriveThatDoesNotExistIsAnErrorOnlyForACompile) {
    EXPECT_EQ(parse({"q:foo.pas"}), "ZAV Error:  Q:\\FOO.PAS cannot be found: there is no drive Q:\n");
    EXPECT_EQ(runState.exitCode, 129);
    EXPECT_EQ(runState.runMode, RunMode::Compile);
    EXPECT_EQ(text(runState.sourceFile), "Q:\\FOO.PAS");
    EXPECT_EQ(text(runState.sourceDrive), "Q");

    // A digit before the colon is treated as a drive too. The name has no extension, but the drive
    // error is the one message written, with no warning about extensions tried.
    EXPECT_EQ(parse({"/Rcfg", "1:\\x"}), "ZAV Error:  1:\\X cannot be found: there is no drive 1:\n");
    EXPECT_EQ(runState.runMode, RunMode::CompileWithConfig);

    // The listing only shows the name.
    expectParts({"/S", "q:foo"}, "Q:\\FOO.", "Q", "", "FOO", "");
    // Listing accepts the missing drive without a message, and the exit code of the failed compile
    // before it is gone.
    EXPECT_EQ(runState.exitCode, 0);
}

}  // namespace
