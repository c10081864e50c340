/*
 * Checks how a path is cut into directory, name and extension, and which names count as carrying a
 * path.
 */
#include "base/path_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixed_text.h"

namespace {

using zavtest::text;

TEST(PathSplit, DirectoryNameAndExtensionAreCutAtTheirLimits) {
    struct Case {
        std::string path, directory, name, extension;
    };
    for (const Case& c : std::vector<Case>{
             {"C:\\WORK\\PROG.PAS", "C:\\WORK\\", "PROG", ".PAS"},
             {"E:ERRORS.LST", "E:", "ERRORS", ".LST"},
             {"FOO", "", "FOO", ""},
             {"FOO.", "", "FOO", "."},
             {"C:\\MY.DIR\\FOO", "C:\\MY.DIR\\", "FOO", ""},
             {"C:\\FOO.PASX", "C:\\", "FOO", ".PAS"},
             {"C:\\LONGERRNAME.LST", "C:\\", "LONGERRN", ".LST"},
             {"A.B.C", "", "A", ".B.C"},
             {"C:\\DIR\\", "C:\\DIR\\", "", ""},
             {"", "", "", ""},
             {"C:\\" + std::string(70, 'D') + "\\X.Y", ("C:\\" + std::string(70, 'D')).substr(0, 67), "X", ".Y"},
         }) {
        FileName path;
        path.assign(c.path.data(), static_cast<int>(c.path.size()));
        PathParts parts;
        splitPath(path, parts);
        EXPECT_EQ(text(parts.directory), c.directory) << c.path;
        EXPECT_EQ(text(parts.name), c.name) << c.path;
        EXPECT_EQ(text(parts.extension), c.extension) << c.path;
    }
}

TEST(HasPathPart, BackslashOrColonAnywhere) {
    struct Case {
        const char* name;
        bool want;
    };
    // A forward slash does not count: a/b is a plain name here.
    for (const Case& c : std::vector<Case>{{"", false}, {"ZAV.DAT", false}, {"C:", true},
                                           {"SUB\\X", true}, {"X:Y", true}, {"a/b", false}}) {
        FileName name;
        name.assign(c.name);
        EXPECT_EQ(hasPathPart(name), c.want) << c.name;
    }
}

}  // namespace
