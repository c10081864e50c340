/*
 * Checks how expandTemplate replaces $ variables in a command template, what it reports when the
 * result is too long, and where it says each value landed. The fixture puts config and runState,
 * which the expansion reads, into a known state before each test. A test then changes the fields
 * it cares about, expands a template in place and compares the text.
 */
#include "compile/expand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "support/fixed_text.h"
#include "support/in_process.h"

namespace {

class Expand : public zavtest::InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        startPlatform({"zav", "/W", "PROG.PAS", "-DX", "-O"});
        setBuiltinDefaults(config);
        // Zeroing leaves the error texts empty, and the test of the variables before the error
        // file is read depends on that.
        std::memset(&runState, 0, sizeof runState);
        runState.sourceFile.assign("C:\\WORK\\PROG.PAS");
        // Needs sourceFile set first: the parts behind $D, $P, $N and $E come from it.
        splitSourceFile();
        // Index 2 is PROG.PAS in the list above, so $1 is -DX, $2 is -O and $3 onwards is empty.
        runState.paramIndex = 2;
    }

    // Template and result share one text of N characters, so N limits both.
    template <int N>
    std::string expand(const std::string& source, platform::InsertedValues* inserted = nullptr) {
        Text<N> result;
        result.assign(source.data(), static_cast<int>(source.size()));
        (void)expandTemplate(result, inserted);
        return zavtest::text(result);
    }
};

TEST_F(Expand, TableOfVariables) {
    // Each text gets its own value so that a mix-up shows: $S gives the row text 12, while $R
    // gives the line text 2.
    runState.errorNumberText.assign("0");
    runState.errorRowText.assign("12");
    runState.errorColText.assign("5");
    runState.errorLineText.assign("2");
    runState.uniqueText.assign("PROG.PAS");
    runState.leadInText.assign("LEAD");
    struct Case { const char* source; std::string expected; };
    const Case cases[] = {
        {"QMAC $M $T B N", "QMAC E:ERRORS.MAC E:$ZAV$.TMP B N"},
        {"tpc /q    $F   >$O", "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST"},
        {"$D|$P|$N|$E", "C|\\WORK|PROG|PAS"},
        {"$f $n.$e", "C:\\WORK\\PROG.PAS PROG.PAS"},
        {"$K $S $C $R $U $L", "0 12 5 2 PROG.PAS LEAD"},
        {"$$", "$"},
        {"$$K", "$K"},
        {"$$$F", "$C:\\WORK\\PROG.PAS"},
        {"ab$", "ab"},
        {"$", ""},
        {"", ""},
        {"$x$0$ $:end", "end"},
        {"A$QB", "AB"},
        {"$a$b$g$h$j$q$v$w$x$y$z", ""},
        {"[$1][$2][$3][$9]", "[-DX][-O][][]"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand<255>(c.source), c.expected) << c.source;
}

TEST_F(Expand, ErrorVariablesAreEmptyBeforeTheErrorFileIsRead) {
    EXPECT_EQ(expand<127>("x$U$L$K$S$C$Ry"), "xy");
}

TEST_F(Expand, ParameterAfterTheLastIsEmpty) {
    runState.paramIndex = 4;   // FILE is the last parameter
    EXPECT_EQ(expand<255>("[$1]"), "[]");
}

// The expected strings carry an explicit length of 3, since a zero byte would otherwise end the
// literal early.
TEST_F(Expand, InsertCharIsExactlyOneByteWhateverItsValue) {
    config.insertChar = 255;
    EXPECT_EQ(expand<255>("<$I>"), std::string("<\xFF>", 3));
    config.insertChar = 0;
    EXPECT_EQ(expand<255>("<$i>"), std::string("<\0>", 3));
}

// The path holds $F and $$ itself; a second scan would insert the path again and shrink $$ to $.
// No split is needed here because $F reads sourceFile directly.
TEST_F(Expand, ValuesAreNeverScannedAgain) {
    runState.sourceFile.assign("C:\\A$F$$B.PAS");
    EXPECT_EQ(expand<255>("$F"), "C:\\A$F$$B.PAS");
}

// Of 282 characters 255 stay, so the first path keeps only its first 5. In the smaller text 120 +
// 7 makes 127.
TEST_F(Expand, ResultIsCutAt255ThenToTheCallersCapacity) {
    std::string longTemplate(250, 'x');
    longTemplate += "$F$F";   // 250 + 16 + 16 characters
    std::string full = std::string(250, 'x') + "C:\\WORK\\PROG.PAS" + "C:\\WORK\\PROG.PAS";
    EXPECT_EQ(expand<255>(longTemplate), full.substr(0, 255));
    EXPECT_EQ(expand<127>(std::string(120, 'y') + "$F"), std::string(120, 'y') + "C:\\WORK");
}

// The true result means characters of the expansion were lost. The path has 16 characters: 111 +
// 16 just fits in 127, 112 + 16 does not, and in the last case the single $ from $$ is the one too
// many.
TEST_F(Expand, SaysWhetherTheExpansionWasCut) {
    struct Case {
        std::string source;
        bool cut;
    } cases[] = {
        {std::string(111, 'y') + "$F", false},   // exactly 127
        {std::string(112, 'y') + "$F", true},
        {std::string(126, 'y') + "$x$", false},  // what vanishes does not count
        {std::string(111, 'y') + "$F$$", true},
    };
    for (const Case& c : cases) {
        CommandText text;
        text.assign(c.source.data(), static_cast<int>(c.source.size()));
        EXPECT_EQ(expandTemplate(text), c.cut) << c.source.size();
    }
    LongText wide;
    wide.assign(std::string(250, 'x').c_str());
    wide.append("$F");
    EXPECT_TRUE(expandTemplate(wide));
}

// A variable without a value is still recorded, with length 0, whereas $$ puts a $ in the text and
// records nothing. Starts count from 0 in the result: $F lands at 10, after the ten characters
// before it.
TEST_F(Expand, RecordsWhereEachValueLanded) {
    platform::InsertedValues inserted;
    std::string result = expand<127>("tpc /q    $F   >$O $1$$x$2 $3", &inserted);
    ASSERT_EQ(result, "tpc /q    C:\\WORK\\PROG.PAS   >E:ERRORS.LST -DX$x-O ");
    struct Expected { char variable; std::string value; };
    const std::vector<Expected> expected = {
        {'F', "C:\\WORK\\PROG.PAS"}, {'O', "E:ERRORS.LST"}, {'1', "-DX"}, {'2', "-O"}, {'3', ""}};
    ASSERT_EQ(inserted.count, static_cast<int>(expected.size()));
    size_t searchFrom = 0;
    for (int i = 0; i < inserted.count; ++i) {
        const platform::InsertedValue& item = inserted.items[i];
        EXPECT_EQ(item.variable, expected[i].variable) << i;
        EXPECT_EQ(result.substr(item.start, item.length), expected[i].value) << i;
        // Items must come in text order without overlapping.
        EXPECT_GE(item.start, searchFrom) << i;
        searchFrom = item.start + item.length;
    }
    EXPECT_EQ(inserted.items[4].start, result.size());   // the empty $3 at the very end
}

// The path starts at 120 and keeps the 7 characters that fit, so its recorded length shrinks too.
// $O falls wholly behind the cut and gets no item.
TEST_F(Expand, RecordedValuesFollowTheCut) {
    platform::InsertedValues inserted;
    std::string result = expand<127>(std::string(120, 'y') + "$F $O", &inserted);
    ASSERT_EQ(result.size(), 127u);
    ASSERT_EQ(inserted.count, 1);
    EXPECT_EQ(inserted.items[0].variable, 'F');
    EXPECT_EQ(inserted.items[0].start, 120);
    EXPECT_EQ(inserted.items[0].length, 7);
}

TEST_F(Expand, RecordsNothingForTemplateText) {
    platform::InsertedValues inserted;
    // A stale count proves that the expansion resets the record even when it inserts nothing.
    inserted.count = 99;
    expand<255>("echo $$HOME $x $", &inserted);
    EXPECT_EQ(inserted.count, 0);
}

}  // namespace
