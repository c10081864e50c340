/*
 * Checks the state a run starts with and how the work-file names are completed from TMP. The
 * fixture sets TMP, starts the program, stores three names in config and resolves them; the
 * results replace the names in config, and the name of the error copy in runState follows from the
 * resolved error file name. Override names in runState take the place of the stored error and
 * macro names when they are resolved.
 */
#include "core/run_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/config_block.h"
#include "support/fixed_text.h"
#include "support/in_process.h"

namespace {

using zavtest::text;

class WorkFiles : public zavtest::InProcessTest {
protected:
    WorkFiles() : InProcessTest({.driveCAtWork = true}) {}

    // Starts with these stored work-file names and TMP, then resolves them.
    void resolveWith(const char* tmp, const char* tempName, const char* errorName, const char* macroName) {
        // A null tmp removes the variable, which is tested apart from a TMP that is set but empty.
        if (tmp) ::setenv("TMP", tmp, 1);
        else ::unsetenv("TMP");
        startProgram({});
        // The names are stored after the start, so that nothing the start puts into config can
        // replace them.
        config.tempFileName.assign(tempName);
        config.errorFileName.assign(errorName);
        config.macroFileName.assign(macroName);
        resolveWorkFiles();
    }
};

TEST_F(WorkFiles, StartUpEmptiesThePerRunTexts) {
    startProgram({});
    EXPECT_FALSE(runState.specialExtGiven);
    EXPECT_EQ(runState.exitCode, 0);
    EXPECT_EQ(text(runState.configFileName), "ZAV.DAT");
    EXPECT_EQ(text(runState.exeFileName), "ZAV.EXE");
    EXPECT_EQ(text(runState.outputOverride), "");
    EXPECT_EQ(text(runState.macroOverride), "");
    EXPECT_EQ(text(runState.lookupExt), "");
    // The built-in names carry a drive: TMP would change none of them.
    EXPECT_EQ(text(config.errorFileName), "E:ERRORS.LST");
    EXPECT_EQ(text(runState.errorCopyFileName), "E:ERRORS.$$$");
}

TEST_F(WorkFiles, TmpDirectoryGoesBeforeBareNamesOnly) {
    struct Case {
        const char* tmp;
        const char* temp;
        const char* error;
        const char* macro;
        std::string tempWant, errorWant, macroWant, copyWant;
    };
    // A backslash is put between directory and name unless TMP already ends in one or in a colon,
    // as D: does. The error copy takes the resolved error name with the extension replaced by $$$,
    // or added for C:ERR; its name part is cut to eight characters, so LONGERRNAME becomes
    // LONGERRN.
    for (const Case& c : std::vector<Case>{
             {"C:\\TEMP", "X.TMP", "ERRORS.LST", "E:ERRORS.MAC",
              "C:\\TEMP\\X.TMP", "C:\\TEMP\\ERRORS.LST", "E:ERRORS.MAC", "C:\\TEMP\\ERRORS.$$$"},
             {"C:\\TEMP\\", "X.TMP", "SUB\\ERR.LST", "M.MAC",
              "C:\\TEMP\\X.TMP", "SUB\\ERR.LST", "C:\\TEMP\\M.MAC", "SUB\\ERR.$$$"},
             {"D:", "X.TMP", "C:ERR", "M.MAC", "D:X.TMP", "C:ERR", "D:M.MAC", "C:ERR.$$$"},
             {"", "X.TMP", "ERRORS.LST", "M.MAC", "X.TMP", "ERRORS.LST", "M.MAC", "ERRORS.$$$"},
             {nullptr, "X.TMP", "C:\\LONGERRNAME.LST", "M.MAC",
              "X.TMP", "C:\\LONGERRNAME.LST", "M.MAC", "C:\\LONGERRN.$$$"},
         }) {
        std::string shown = c.tmp ? c.tmp : "(unset)";
        resolveWith(c.tmp, c.temp, c.error, c.macro);
        EXPECT_EQ(text(config.tempFileName), c.tempWant) << shown;
        EXPECT_EQ(text(config.errorFileName), c.errorWant) << shown;
        EXPECT_EQ(text(config.macroFileName), c.macroWant) << shown;
        EXPECT_EQ(text(runState.errorCopyFileName), c.copyWant) << shown;
    }
}

TEST_F(WorkFiles, ErrorAndMacroFileNamesGivenTakeTheTmpDirectoryAndASecondRunAddsItOnce) {
    resolveWith("C:\\T", "X.TMP", "ERRORS.LST", "M.MAC");
    runState.outputOverride.assign("ERR.OUT");
    runState.macroOverride.assign("OWN.MAC");
    // X.TMP already became C:\T\X.TMP in the first pass; since it now carries a drive, the second
    // pass leaves it as it is.
    resolveWorkFiles();
    EXPECT_EQ(text(config.errorFileName), "C:\\T\\ERR.OUT");
    EXPECT_EQ(text(config.macroFileName), "C:\\T\\OWN.MAC");
    EXPECT_EQ(text(config.tempFileName), "C:\\T\\X.TMP");
    EXPECT_EQ(text(runState.errorCopyFileName), "C:\\T\\ERR.$$$");
}

}  // namespace
