/*
 * Checks how the text of a configuration value becomes an on/off flag, an insert character or a
 * series of fields. The readers change a variable passed to them, so the tests preset it to a
 * value that reveals whether it was written. readField also consumes the text it reads from, and
 * successive calls on the same text therefore yield successive fields.
 */
#include "config/config_values.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixed_text.h"

namespace {

LongText longText(const std::string& s) {
    LongText t;
    t.assign(s.data(), static_cast<int>(s.size()));
    return t;
}

using zavtest::text;

// Only the first three characters decide, in either case: OFFLINE turns the flag off, but a
// leading blank or a mere OF leaves it on.
TEST(ConfigValues, OnOffRuleTurnsOffOnlyForOff) {
    struct Case { const char* value; bool on; } cases[] = {
        {"ON", true}, {"On", true}, {"NO", true}, {"0", true}, {"OF", true}, {"", true},
        {"OFF", false}, {"off", false}, {"oFf", false}, {"OFFLINE", false}, {" OFF", true}, {"OFA", true},
    };
    for (const Case& c : cases) {
        Flag flag;
        // Starts from the opposite value, so a reader that left the flag alone would fail.
        flag = !c.on;
        readOnOff(flag, longText(c.value));
        EXPECT_EQ(static_cast<bool>(flag), c.on) << '"' << c.value << '"';
    }
}

// A value that begins with a digit must be a number throughout the part that counts, or the old
// character stays; any other value gives its first character. 321 becomes 65 modulo 256. With 79
// zeros the x is the 80th character and is ignored, with 78 it is the 79th and spoils the number.
TEST(ConfigValues, InsertCharacterFromNumberOrFirstCharacter) {
    struct Case { std::string value; int expected; } cases[] = {
        {"65", 'A'},
        {"321", 'A'},                        // modulo 256
        {"7", 7},
        {"0", 0},
        {"000065", 'A'},
        {"2147483647", 0xFF},
        {"2147483648", '?'},                 // above the largest number: unchanged
        {"99999999999999999999", '?'},
        {"65 ", '?'},                        // anything after the digits: unchanged
        {"6x", '?'},
        {"#", '#'},
        {"#65", '#'},
        {"", '?'},                           // no first character: unchanged
        {std::string(79, '0') + "x", 0},     // only the first 79 characters count
        {std::string(78, '0') + "x", '?'},
    };
    for (const Case& c : cases) {
        // The question mark stands for "unchanged" in the table.
        unsigned char insertChar = '?';
        readInsertChar(insertChar, longText(c.value));
        EXPECT_EQ(insertChar, c.expected) << '"' << c.value << '"';
    }
}

struct Fields {
    std::string first, second, third, rest;
};

// Reads three fields in order from one shrinking text; whatever the third call leaves ends up in
// rest. The file name matters only for the warning about an unmatched quote.
Fields splitFields(const std::string& value, int max1 = 64, int max2 = 16, int max3 = 16) {
    FileName name;
    name.assign("C:\\CFG.DAT");
    LongText rest = longText(value), field;
    Fields f;
    readField(rest, max1, name, field);
    f.first = text(field);
    readField(rest, max2, name, field);
    f.second = text(field);
    readField(rest, max3, name, field);
    f.third = text(field);
    f.rest = text(rest);
    return f;
}

TEST(ConfigValues, FieldsQuotedAndUnquoted) {
    Fields f = splitFields("tpc /q $F >$O");
    EXPECT_EQ(f.first, "tpc /q $F >$O");
    EXPECT_EQ(f.second, "");
    EXPECT_EQ(f.third, "");

    f = splitFields("\"tasm $F >$O\" \"** $F\"");
    EXPECT_EQ(f.first, "tasm $F >$O");
    EXPECT_EQ(f.second, "** $F");
    EXPECT_EQ(f.third, "");

    // Commas and blanks between fields are skipped, but those inside the quotes belong to the
    // field, as in the third one.
    f = splitFields("'m2/c $F >$O', 'File: $F', ', Line '");
    EXPECT_EQ(f.first, "m2/c $F >$O");
    EXPECT_EQ(f.second, "File: $F");
    EXPECT_EQ(f.third, ", Line ");

    // The other quote, blanks and commas stand inside a quoted field; an
    // unquoted field takes everything, quotes included.
    f = splitFields("'say \"hi\", there' a 'b' c");
    EXPECT_EQ(f.first, "say \"hi\", there");
    EXPECT_EQ(f.second, "a 'b' c");

    // Tabs are not separators.
    f = splitFields("'a'\t'b'");
    // The tab is not skipped, so it starts an unquoted field, which then takes the quotes as plain
    // characters.
    EXPECT_EQ(f.first, "a");
    EXPECT_EQ(f.second, "\t'b'");

    // Only blanks and commas after a field: empty fields, nothing left.
    f = splitFields("'a' , ,  ,");
    EXPECT_EQ(f.first, "a");
    EXPECT_EQ(f.second, "");
    EXPECT_EQ(f.third, "");
    EXPECT_EQ(f.rest, "");

    // An empty quoted field.
    f = splitFields("'' 'b'");
    EXPECT_EQ(f.first, "");
    EXPECT_EQ(f.second, "b");
}

// Characters beyond a field's limit are dropped: of 70, 64 stay and the other 6 must not turn up
// as the second field. In a quoted field the excess up to the closing quote goes the same way.
TEST(ConfigValues, FieldCutDoesNotStartTheNextField) {
    std::string seventy(70, 'x');
    Fields f = splitFields(seventy);
    EXPECT_EQ(f.first, std::string(64, 'x'));
    EXPECT_EQ(f.second, "");
    f = splitFields("'" + seventy + "' 'u'");
    EXPECT_EQ(f.first, std::string(64, 'x'));
    EXPECT_EQ(f.second, "u");
    f = splitFields("'c' '" + std::string(20, 'u') + "'");
    EXPECT_EQ(f.second, std::string(16, 'u'));
}

// Three fields are read but one warning is expected, because the open quote uses up the text and
// the later calls find nothing. The message names the quote character that was left open.
TEST(ConfigValues, UnmatchedQuoteTakesTheRestAndWarns) {
    testing::internal::CaptureStdout();
    Fields f = splitFields("'tasm $F >$O");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.first, "tasm $F >$O");
    EXPECT_EQ(f.second, "");
    EXPECT_EQ(out, "ZAV Warning:  Unmatched ' in input line of C:\\CFG.DAT\n");

    testing::internal::CaptureStdout();
    f = splitFields("'c' \"u");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.second, "u");
    EXPECT_EQ(out, "ZAV Warning:  Unmatched \" in input line of C:\\CFG.DAT\n");
}

}  // namespace
