#include "compile/number_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ScanState scan;

void setLine(const std::string& line, int startPos) {
    scan.scanLine.assign(line.data(), static_cast<int>(line.size()));
    scan.scanPos = static_cast<int16_t>(startPos);
}

// The two calls of the error-file processing: the row after the lead-in, then
// the column after the last row digit.
struct RowColumn {
    const char* line;      // as the error-file scan sees it, upper-cased
    const char* leadIn;
    bool rowFound;
    const char* row;
    bool columnFound;
    const char* column;
};

TEST(NumberField, RowAndColumnCalls) {
    const RowColumn cases[] = {
        {"PROG.PAS(12): SOME TEXT", "PROG.PAS", true, "12", false, ""},
        {"PROG.PAS(12,5): SOME TEXT", "PROG.PAS", true, "12", true, "5"},
        // The colon at the third place stops the column search before the 12.
        {"PROG.C(34) : ERROR 12: SOME TEXT", "PROG.C", true, "34", false, ""},
        {"PROG.X 12:5", "PROG.X", true, "12", false, ""},
        {"PROG.PAS(123456): X", "PROG.PAS", false, "", false, ""},
        {"PROG.PAS(1,2345): X", "PROG.PAS", true, "1", false, ""},
        {"PROG.PAS(007,09)", "PROG.PAS", true, "007", true, "09"},
        {"PROG.PAS", "PROG.PAS", false, "", false, ""},
        {"PROG.PAS: NO DIGITS HERE", "PROG.PAS", false, "", false, ""},
        {"LINE 3 IN PROG.PAS 44", "", true, "3", false, ""},
        {"PROG.PAS 99999 1", "PROG.PAS", true, "99999", true, "1"},
        // The row ignores colons: the colon stop belongs to the column call.
        {"PROG.PAS: LINE 8: COL 2", "PROG.PAS", true, "8", false, ""},
    };
    for (const RowColumn& c : cases) {
        std::string line = c.line;
        size_t at = line.find(c.leadIn);
        setLine(line, static_cast<int>(at + std::string(c.leadIn).size()));
        Text<5> row;
        row.assign("junk");
        bool rowFound = scanNumberField(scan, row, 5, 256, false);
        EXPECT_EQ(rowFound, c.rowFound) << c.line;
        EXPECT_EQ(std::string(row.data(), row.size()), c.row) << c.line;
        if (!rowFound) continue;
        // The row digits end right before scanPos.
        EXPECT_EQ(line.substr(scan.scanPos - 1 - row.size(), row.size()), c.row) << c.line;
        --scan.scanPos;
        Text<3> column;
        bool columnFound = scanNumberField(scan, column, 3, 11, true);
        EXPECT_EQ(columnFound, c.columnFound) << c.line;
        EXPECT_EQ(std::string(column.data(), column.size()), c.column) << c.line;
    }
}

// The column call of the error-file processing, with columns after a colon
// off (the built-in setting) and on (..L ON): only a colon that directly
// follows the row and is directly followed by a digit gives way.
TEST(NumberField, ColumnAfterAColonOnlyOnRequest) {
    struct Case {
        const char* line;   // upper-cased; the row follows the lead-in PROG.C
        const char* offColumn;
        ScanFailure offWhy;
        const char* onColumn;
        ScanFailure onWhy;
    };
    const Case cases[] = {
        {"PROG.C:4:40: ERROR: X", "", ScanFailure::ColonJoins, "40", ScanFailure::None},
        {"D:\\PROG.C:12:1: ERROR:", "", ScanFailure::ColonJoins, "1", ScanFailure::None},
        {"PROG.C:4:40", "", ScanFailure::ColonJoins, "40", ScanFailure::None},   // the column ends the line
        {"PROG.C:4:007: X", "", ScanFailure::ColonJoins, "007", ScanFailure::None},
        {"PROG.C:4:1234: X", "", ScanFailure::ColonJoins, "", ScanFailure::TooManyDigits},
        // Every other form scans as without the setting.
        {"PROG.C:4: ERROR: X", "", ScanFailure::Colon, "", ScanFailure::Colon},
        {"PROG.C:4:", "", ScanFailure::Colon, "", ScanFailure::Colon},
        {"PROG.C:4", "", ScanFailure::LineEnds, "", ScanFailure::LineEnds},
        {"PROG.C:4 :5: X", "", ScanFailure::Colon, "", ScanFailure::Colon},
        {"PROG.C:4::5: X", "", ScanFailure::Colon, "", ScanFailure::Colon},
        {"PROG.C(12): ERROR 3: X", "", ScanFailure::Colon, "", ScanFailure::Colon},
        {"PROG.C(12,5): X", "5", ScanFailure::None, "5", ScanFailure::None},
        {"ERROR PROG.C 12: X", "", ScanFailure::Colon, "", ScanFailure::Colon},
        {"PROG.C 12 COLUMN 3: X", "3", ScanFailure::None, "3", ScanFailure::None},
    };
    for (const Case& c : cases) {
        for (bool on : {false, true}) {
            std::string line = c.line;
            setLine(line, static_cast<int>(line.find("PROG.C") + 6));
            Text<5> row;
            ASSERT_TRUE(scanNumberField(scan, row, 5, 256, false)) << c.line;
            --scan.scanPos;
            Text<3> column;
            column.assign("99");
            ScanFailure why = ScanFailure::None;
            bool found = scanColumn(scan, column, on, &why);
            const char* expected = on ? c.onColumn : c.offColumn;
            EXPECT_EQ(found, *expected != '\0') << c.line << (on ? " on" : " off");
            EXPECT_EQ(std::string(column.data(), column.size()), expected) << c.line << (on ? " on" : " off");
            EXPECT_EQ(why, on ? c.onWhy : c.offWhy) << c.line << (on ? " on" : " off");
            // Found, the column digits end right before scanPos.
            if (found) EXPECT_EQ(line.substr(scan.scanPos - 1 - column.size(), column.size()), expected) << c.line;
        }
    }
}

TEST(NumberField, RowEndsOnTheCharacterAfterTheDigits) {
    setLine("PROG.PAS(12): SOME TEXT", 8);
    Text<5> row;
    ASSERT_TRUE(scanNumberField(scan, row, 5, 256, false));
    EXPECT_EQ(scan.scanPos, 12);   // the closing parenthesis
}

TEST(NumberField, RunThatEndsTheLineIsTakenWhole) {
    setLine("AT 1234", 0);
    Text<5> row;
    ASSERT_TRUE(scanNumberField(scan, row, 5, 256, false));
    EXPECT_EQ(std::string(row.data(), row.size()), "1234");
    EXPECT_EQ(scan.scanPos, 8);   // the line's length plus 1
}

TEST(NumberField, LeadInAtTheEndOfTheLineFails) {
    setLine("ERROR IN PROG.PAS", 17);
    Text<5> row;
    EXPECT_FALSE(scanNumberField(scan, row, 5, 256, false));
    setLine("", 0);
    EXPECT_FALSE(scanNumberField(scan, row, 5, 256, false));
}

TEST(NumberField, FirstDigitMustLieWithinMaxSkip) {
    struct Case { int blanks; bool found; };
    // Starting on the last row digit: the column's first digit is at place blanks + 1.
    const Case cases[] = {{0, true}, {9, true}, {10, true}, {11, false}, {20, false}};
    for (const Case& c : cases) {
        std::string line = "9" + std::string(c.blanks, ' ') + "7";
        setLine(line, 1);
        Text<3> column;
        EXPECT_EQ(scanNumberField(scan, column, 3, 11, true), c.found) << c.blanks;
    }
}

TEST(NumberField, ColonOnlyStopsWhenAsked) {
    setLine("X: 5", 1);
    Text<3> digits;
    EXPECT_FALSE(scanNumberField(scan, digits, 3, 11, true));
    setLine("X: 5", 1);
    EXPECT_TRUE(scanNumberField(scan, digits, 3, 11, false));
    EXPECT_EQ(std::string(digits.data(), digits.size()), "5");
}

TEST(NumberField, OnlyDecimalDigitsCount) {
    setLine("X -A+F 0x", 1);
    Text<5> digits;
    ASSERT_TRUE(scanNumberField(scan, digits, 5, 256, false));
    EXPECT_EQ(std::string(digits.data(), digits.size()), "0");
}

TEST(NumberField, RunLongerThanTheFieldFailsAndLeavesItEmpty) {
    setLine("(1234)", 0);
    Text<3> digits;
    digits.assign("99");
    EXPECT_FALSE(scanNumberField(scan, digits, 3, 11, true));
    EXPECT_TRUE(digits.empty());
    // The field's own capacity is a limit too.
    setLine("(1234)", 0);
    Text<3> small;
    EXPECT_FALSE(scanNumberField(scan, small, 5, 11, true));
}

TEST(NumberField, LongLineRowSearchHasNoLimit) {
    std::string line = std::string(250, 'A') + "12";
    setLine(line, 0);
    Text<5> row;
    ASSERT_TRUE(scanNumberField(scan, row, 5, 256, false));
    EXPECT_EQ(std::string(row.data(), row.size()), "12");
}

}  // namespace
