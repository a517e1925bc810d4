/*
 * Checks splitCommandLine against a table of command lines and their expected tokens, then on a
 * very long line, then checks findOption and isSwitch on tokens it produced.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace {

struct TokenCase {
    const wchar_t* commandLine;
    std::vector<std::wstring> tokens;
};

TEST(CommandLine, SplitsAsTable)
{
    // Spaces, tabs and newlines split tokens. A '=' splits only after a switch, and only at its
    // first '=' ("-a=b=c" gives "-a", "b=c"); at a token's start it is dropped ("==a==" gives
    // "a=="); elsewhere it is kept. A quote opens a token only at its start and closes at the next
    // quote ("\"q\"tail" gives "q", "tail"); unterminated or mid-token quotes stay literal.
    const TokenCase cases[] = {
        {L"", {}},
        {L"   \t\n= ", {}},
        {L"setup.exe", {L"setup.exe"}},
        {L"\"C:\\My Dir\\setup.exe\" -silence", {L"C:\\My Dir\\setup.exe", L"-silence"}},
        {L"setup.exe -silence=D:\\Games", {L"setup.exe", L"-silence", L"D:\\Games"}},
        {L"setup.exe -silence \"D:\\My Games\"", {L"setup.exe", L"-silence", L"D:\\My Games"}},
        {L"a\tb\nc=d", {L"a", L"b", L"c=d"}},  // "=" never cuts a value
        {L"u.exe -path=C:\\x=y", {L"u.exe", L"-path", L"C:\\x=y"}},
        {L"u.exe -path C:\\x=y", {L"u.exe", L"-path", L"C:\\x=y"}},
        {L"u.exe -path =C:\\x=y -delete", {L"u.exe", L"-path", L"C:\\x=y", L"-delete"}},
        {L"u.exe -path = C:\\x", {L"u.exe", L"-path", L"C:\\x"}},
        {L"u.exe -path=\"C:\\My=Dir\"", {L"u.exe", L"-path", L"C:\\My=Dir"}},
        {L"u.exe -a=b=c", {L"u.exe", L"-a", L"b=c"}},
        {L"C:\\a=b\\setup.exe -silence", {L"C:\\a=b\\setup.exe", L"-silence"}},
        {L"a \"x=y z\" b", {L"a", L"x=y z", L"b"}},
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"a \"unterminated b", {L"a", L"\"unterminated", L"b"}},
        {L"a \"q\"tail", {L"a", L"q", L"tail"}},
        {L"mid\"quote\" x", {L"mid\"quote\"", L"x"}},
        {L"==a==", {L"a=="}},
    };
    for (const TokenCase& c : cases) {
        // Every row runs inside one test, so the trace names the line whose split failed.
        SCOPED_TRACE(testing::Message() << "command line: " << testing::PrintToString(std::wstring(c.commandLine)));
        EXPECT_EQ(splitCommandLine(c.commandLine), c.tokens);
    }
    EXPECT_TRUE(splitCommandLine(nullptr).empty());
}

TEST(CommandLine, LongCommandLineSplitsWithoutLoss)
{
    // The 40000-character token must come back whole, with all three tokens intact.
    std::wstring line = L"setup.exe -silence ";
    line += std::wstring(40000, L'x');
    const auto tokens = splitCommandLine(line.c_str());
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2].size(), 40000u);
}

TEST(CommandLine, FindOptionIgnoresCaseAndSlashAndReportsPresence)
{
    const auto tokens = splitCommandLine(L"p.exe -Silence D:\\Games -silence -path");
    bool present = false;
    const std::wstring* value = findOption(tokens, L"-silence", &present);
    EXPECT_TRUE(present);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, L"D:\\Games") << "the first match counts";

    // "-path" is the last token, so there is no value to return, yet it is still reported present.
    EXPECT_EQ(findOption(tokens, L"-path", &present), nullptr);
    EXPECT_TRUE(present);
    EXPECT_EQ(findOption(tokens, L"-delete", &present), nullptr);
    EXPECT_FALSE(present);

    struct Case {
        const wchar_t* token;
        bool matches;
    };
    // A switch needs exactly one leading '-' or '/' and the whole name in any case. A longer name,
    // a second dash or a backslash does not match.
    const Case cases[] = {{L"-silence", true}, {L"-SILENCE", true}, {L"/silence", true}, {L"/SiLeNcE", true},
                          {L"silence", false},  {L"--silence", false}, {L"-silencedelete", false},
                          {L"\\silence", false}, {L"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isSwitch(c.token, L"-silence"), c.matches) << testing::PrintToString(std::wstring(c.token));
    // A '/' switch splits at its first '=' just as a '-' one does, keeping any later '=' in the
    // value.
    EXPECT_EQ(splitCommandLine(L"u.exe /PATH=C:\\x=y"), (std::vector<std::wstring>{L"u.exe", L"/PATH", L"C:\\x=y"}));
}

} // namespace
