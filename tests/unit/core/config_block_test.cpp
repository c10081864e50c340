/*
 * Checks the built-in defaults and the extension lookup that runs over them. The first test fills
 * a local block and reads it both as raw bytes at fixed offsets and through its named fields, so a
 * shifted layout shows up as well as a wrong value. The lookup test works on the global config
 * instead, edits its rows and row count between calls, and puts the defaults back at its end
 * because that object outlives the test.
 */
#include "core/config_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fixed_text.h"

namespace {

using zavtest::text;

TEST(ConfigBlock, BuiltinDefaultsHoldEveryStoredByte) {
    ConfigBlock block;
    setBuiltinDefaults(block);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&block);
    // A length byte, 24, and then as many characters from byte 1 on; memcmp compares just these,
    // so no terminator is expected.
    EXPECT_EQ(bytes[0], 24);
    EXPECT_EQ(std::memcmp(bytes + 1, "**ZAV 2.08** PATCH AREA>", 24), 0);
    EXPECT_EQ(text(block.tempFileName), "E:$ZAV$.TMP");
    EXPECT_EQ(text(block.errorFileName), "E:ERRORS.LST");
    EXPECT_EQ(text(block.macroFileName), "E:ERRORS.MAC");
    for (int offset : {266, 2462, 2463, 2464, 2465}) EXPECT_EQ(bytes[offset], 1) << offset;
    for (int offset : {25, 267, 3491}) EXPECT_EQ(bytes[offset], 0) << offset;
    EXPECT_EQ(bytes[3490], 255);
    EXPECT_EQ(text(block.macroCompilerCommand), "QMAC $M $T B N");
    // Low byte first, 10 and 0 read as 10, the number of rows below; the first row follows at once
    // at 1422.
    EXPECT_EQ(bytes[1420], 10);
    EXPECT_EQ(bytes[1421], 0);

    const char* rows[10][3] = {
        {"ASM", "tasm $F >$O", "** $F"},
        {"U", "Umbriel $F $O /s", ""},
        {"C", "bcc -ml -c -w-inl $F   >$O", ""},
        {"CPP", "bcc -ml -c -w-inl $F   >$O", ""},
        {"CLN", "clang  $F $O", ""},
        {"ATG", "cr $F /QNC >$O", ""},
        {"DEF", "m2/c $F >$O", ""},
        {"JPI", "m2/c $F >$O", ""},
        {"MOD", "m2/c $F >$O", ""},
        {"PAS", "tpc /q    $F   >$O", ""},
    };
    for (int i = 0; i < 10; ++i) {
        const ExtensionEntry& e = block.extensions[i];
        // A row takes 104 bytes and opens with the length of its extension: row 3, CPP, starts at
        // 1422 + 312 = 1734 and holds 3 there.
        EXPECT_EQ(bytes[1422 + 104 * i], std::strlen(rows[i][0])) << i;
        EXPECT_EQ(text(e.extension), rows[i][0]);
        EXPECT_EQ(text(e.commandLine), rows[i][1]);
        EXPECT_EQ(text(e.uniqueString), rows[i][2]);
        EXPECT_EQ(text(e.leadInString), "");
    }

    EXPECT_EQ(text(block.startupMacro.firstLine),
              "250 MacroBegin OneWindow EditFile \"$F\" Return HorizontalWindow EditFile \"$O\" Return &");
    EXPECT_EQ(block.startupMacro.firstLine.size(), 85);
    EXPECT_EQ(block.startupMacro.secondLine.size(), 123);
    EXPECT_EQ(block.jumpMacro.firstLine.size(), 149);
    EXPECT_EQ(block.jumpMacro.secondLine.size(), 0);
    EXPECT_EQ(text(block.nextErrorMacro.firstLine),
              "f4   MacroBegin NextWindow EndLine Find \"$U\" Return \"I\" Return BegLine Find \"$I\" Return \"I\" Return &");
    EXPECT_EQ(block.nextErrorMacro.firstLine.size(), 100);
    EXPECT_EQ(block.nextErrorMacro.secondLine.size(), 181);
    EXPECT_EQ(text(block.prevErrorMacro.firstLine),
              "^f4  MacroBegin NextWindow BegLine Find \"$U\" Return \"IB\" Return BegLine Find \"$I\" Return \"I\" Return &");
    EXPECT_EQ(block.prevErrorMacro.firstLine.size(), 101);
    EXPECT_EQ(text(block.prevErrorMacro.secondLine), text(block.nextErrorMacro.secondLine));
}

TEST(LookupExtension, ComparesExactlyTheFirstFourCharactersAndTheHighestRowWins) {
    setBuiltinDefaults(config);
    // The result counts rows from 1, so PAS at index 9 gives 10, and 0 means no row.
    EXPECT_EQ(lookupExtension("PAS", 3), 10);
    EXPECT_EQ(lookupExtension("pas", 3), 0);
    EXPECT_EQ(lookupExtension("ASM", 3), 1);
    EXPECT_EQ(lookupExtension("", 0), 0);

    // ASSEMBLY is cut to ASSE before it is compared, which matches index 4, row 5.
    config.extensions[4].extension.assign("ASSE");
    EXPECT_EQ(lookupExtension("ASSEMBLY", 8), 5);
    config.extensions[6].extension.assign("ASM");
    EXPECT_EQ(lookupExtension("ASM", 3), 7);
    // With an empty row in the table the empty extension has something to match.
    config.extensions[2].extension.clear();
    EXPECT_EQ(lookupExtension("", 0), 3);

    config.extensionCount = 6;
    EXPECT_EQ(lookupExtension("PAS", 3), 0);  // a row past the count is not valid
    config.extensionCount = 0;
    EXPECT_EQ(lookupExtension("ASM", 3), 0);
    config.extensionCount = -1;
    EXPECT_EQ(lookupExtension("ASM", 3), 0);
    setBuiltinDefaults(config);
}

}  // namespace
