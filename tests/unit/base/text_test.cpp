// Upper-casing a text: a to z alone change, at every place of a text of any
// length, whatever bytes stand around them.
#include <gtest/gtest.h>

#include "base/text.h"

namespace {

// Every byte value at every place of texts of 0 to 40 characters and of the
// longest one, among bytes that change and bytes that do not.
TEST(Text, UpcaseChangesOnlyAToZAtEveryPlace) {
    const char filler[] = "aZ{`@z\x80\xe1:9";
    for (int length : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 40, 255}) {
        for (int place = 0; place < length; ++place) {
            for (int value = 0; value < 256; ++value) {
                LongText t;
                for (int i = 0; i < length; ++i) t.append(filler[(i + value) % 10]);
                t[place] = static_cast<char>(value);
                LongText want = t;
                for (int i = 0; i < length; ++i) want[i] = upcaseChar(want[i]);
                upcaseInPlace(t);
                ASSERT_EQ(t.size(), length);
                ASSERT_EQ(std::string(t.data(), t.size()), std::string(want.data(), want.size()))
                    << "length " << length << ", byte " << value << " at " << place;
            }
        }
    }
}

// A short text's upper-casing stays within it; the bytes after it are left.
TEST(Text, UpcaseLeavesTheBytesPastTheText) {
    Text<20> t;
    std::memset(t.chars, 'q', sizeof t.chars);
    t.length = 17;
    upcaseInPlace(t);
    EXPECT_EQ(std::string(t.chars, 20), std::string(17, 'Q') + "qqq");
}

}  // namespace
