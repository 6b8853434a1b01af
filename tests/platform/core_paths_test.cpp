#include <gtest/gtest.h>

#include "platform/core/AsciiCase.h"
#include "platform/core/Paths.h"

using namespace platform::core;

TEST(Paths, JoinAndSplit) {
    EXPECT_EQ(JoinPath("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(JoinPath("/a/b/", "/c"), "/a/b/c");
    EXPECT_EQ(FileNameOf("/a/b/c.docx"), "c.docx");
    EXPECT_EQ(FileNameOf("c.docx"), "c.docx");
    EXPECT_EQ(ParentOf("/a/b/c.docx"), "/a/b");
    EXPECT_EQ(ParentOf("/c"), "/");
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithoutTrailingSlash("/a//"), "/a");
}

TEST(AsciiCase, OnlyAsciiLettersChange) {
    EXPECT_EQ(ToUpperAscii("a\xc3\xa9z.docx"), "A\xc3\xa9Z.DOCX");
    EXPECT_TRUE(ContainsNoCase("/x/Report.DOCX.bak", ".docx"));
    EXPECT_FALSE(ContainsNoCase("/x/report.doc", ".docx"));
    EXPECT_TRUE(EndsWithNoCase("a.DocX", ".docx"));
    EXPECT_TRUE(EqualsNoCase("ABC", "abc"));
    EXPECT_FALSE(EqualsNoCase("ABC", "abd"));
}
