// Messages that name long paths: a path gives up its middle, never the text
// after it that says what to do.
#include <gtest/gtest.h>

#include <string>

#include "base/shortened.h"

namespace {

std::string text(const LongText& t) { return std::string(t.data(), t.size()); }

TEST(Shortened, APathTooLongForItsRoomKeepsBothEnds) {
    LongText t;
    appendShortened(t, "C:\\SHORT", 8, 20);
    EXPECT_EQ(text(t), "C:\\SHORT");
    t.clear();
    std::string path = "C:\\" + std::string(100, 'A') + "\\FILE.PAS";
    // The path has 112 characters for a room of 23: the three dots leave 20, shared as the first
    // 10 and the last 10.
    appendShortened(t, path.data(), static_cast<int>(path.size()), 23);
    EXPECT_EQ(text(t), "C:\\AAAAAAA...A\\FILE.PAS");
}

TEST(Shortened, PathsShareWhatTheFixedPiecesLeaveAndTheEndStaysWhole) {
    std::string longPath = "/" + std::string(300, 'p') + "/x.dat";
    std::string shortPath = "/home/ann/y.dat";
    std::string advice = "; map one: ZAV_DRIVES=\"D=/home/ann/proj;C=/\"";
    MessagePiece pieces[] = {pathPiece(shortPath.c_str()), fixedPiece(" and "), pathPiece(longPath.c_str()),
                             fixedPiece(advice.c_str())};
    LongText t;
    t.assign("Error: ");
    // Of the 255 characters, "Error: " takes 7, " and " 5 and the advice 44, which leaves 199 for
    // the paths. The short one needs just 15 and stands whole; the long one gets the other 184 of
    // its 307, so unused room passes from one path to the other.
    appendPieces(t, pieces, 4);
    std::string out = text(t);
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(out.find("Error: " + shortPath + " and /ppp"), 0u) << out;
    std::string end = "p/x.dat" + advice;
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << out;
    EXPECT_NE(out.find("pp...pp"), std::string::npos) << out;
}

}  // namespace
