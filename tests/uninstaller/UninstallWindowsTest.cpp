// The uninstaller's two windows as a user meets them: the real Uninstall.exe on the virtual
// display, xdotool clicking at the places the skin fixes, screenshots written to build/ and checked
// by pixels.

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "LxGeometry.h"
#include "Paths.h"
#include "StubPrograms.h"
#include "UninstallFixture.h"
#include "UninstallWindowDriver.h"

namespace {

using namespace uninstall_test;

const LxColor kMessageBlue{66, 147, 210, 255};

using test::quoted;

size_t occurrences(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

int distance(const LxColor& a, const LxColor& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A window frame over the white backdrop: a shadow in the 8-pixel margin (present next to the
// content, gone at the window's edge), rounded content corners (the corner pixel is not skin), and
// the skin filling the content from edge to edge (the sky-blue band of both backgrounds starts
// right at the content's top edge). Wine shows a layered window's translucent pixels opaque, so
// there the shadow is a dark band rather than a soft one; both pass.
void expectFrame(const WindowShot& shot)
{
    const int w = shot.width(), h = shot.height();
    const LxColor outer = shot.pixel(0, h / 2), inner = shot.pixel(kShadow - 1, h / 2);
    EXPECT_LT(inner.r, 250) << "a shadow beside the content";
    EXPECT_GT(outer.r, inner.r + 40) << "the shadow fades outwards";
    EXPECT_LT(shot.pixel(w / 2, h - kShadow).r, 250) << "a shadow below the content";
    const LxColor edge = shot.pixel(kShadow + 8, kShadow);
    EXPECT_LT(distance(edge, kMessageBlue), 30) << "the sky band starts at the content's top edge";
    EXPECT_GT(distance(shot.pixel(kShadow, kShadow), edge), 90) << "rounded top-left corner";
    EXPECT_GT(distance(shot.pixel(w - kShadow - 1, kShadow), edge), 90) << "rounded top-right corner";
    EXPECT_GT(distance(shot.pixel(kShadow, h - kShadow - 1), shot.pixel(kShadow + 8, h - kShadow - 1)), 90)
        << "rounded bottom-left corner";
}

// Text drawn as glyphs: each 14-pixel cell of a line of Chinese characters starting at (x, y) has
// message-blue ink inside it, away from its borders, where an empty box glyph has none.
int glyphInk(const WindowShot& shot, int x, int y, int character)
{
    const RECT inside = {x + 14 * character + 4, y + 6, x + 14 * character + 10, y + 14};
    return shot.count(inside, kMessageBlue, 90);
}

bool hasGlyphs(const WindowShot& shot, int x, int y, int characters)
{
    for (int i = 0; i < characters; ++i)
        if (glyphInk(shot, x, y, i) <= 2)
            return false;
    return true;
}

void expectGlyphs(const WindowShot& shot, int x, int y, int characters)
{
    for (int i = 0; i < characters; ++i)
        EXPECT_GT(glyphInk(shot, x, y, i), 2) << "character " << i << " of the line at " << x << ", " << y;
}

// The prompt's faces: white text on the blue OK face (90 x 30).
int okText(const WindowShot& shot)
{
    return shot.count({kPromptOk.x - 14, kPromptOk.y - 8, kPromptOk.x + 14, kPromptOk.y + 8}, {255, 255, 255, 255}, 60);
}

int okFace(const WindowShot& shot)
{
    return shot.count({kPromptOk.x - 44, kPromptOk.y - 14, kPromptOk.x + 44, kPromptOk.y + 14}, kMessageBlue, 10);
}

int doneButton(const WindowShot& shot)
{
    return shot.count({kProgressOk.x - 40, kProgressOk.y - 12, kProgressOk.x + 10, kProgressOk.y + 12}, kMessageBlue,
                      30);
}

bool waitForProgressDone(HWND window, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!progressDone(window)) {
        if (GetTickCount64() >= end || !IsWindow(window))
            return false;
        Sleep(100);
    }
    return true;
}

// The copy runs from a GUID folder of the work folder.
std::vector<std::wstring> copies()
{
    return subfolders(workFolder());
}

// Each self-copy removes its own folder once it has ended: waits at most timeoutMs for that.
bool copiesGone(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!copies().empty()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(50);
    }
    return true;
}

void expectInstalled(const FixtureInstallation& install, const UserStateGuard& user)
{
    EXPECT_TRUE(test::fileExists(install / L"zorvi.dat"));
    EXPECT_TRUE(test::fileExists(install / L"Uninstall.exe"));
    EXPECT_TRUE(keyExists(kRegistryKey));
    EXPECT_TRUE(keyExists(kUninstallKey));
    EXPECT_TRUE(runValueExists());
    for (const std::wstring& shortcut : FixtureInstallation::shortcutFiles(user))
        EXPECT_TRUE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);
}

// From the progress window's appearance to its end: working, done, OK; the copy ends.
void finishThroughProgressWindow(HWND progress, const char* shotPrefix)
{
    // The bar starts empty; the first creep step or report shows it.
    {
        const auto working = shotWhen(progress, [](const WindowShot& shot) { return filledBarLength(shot) > 0; }, 10000);
        const WindowShot& shot = *working;
        shot.save((std::wstring(L"uninstall-progress-working") + (shotPrefix ? L"-retry" : L"") + L".png").c_str());
        expectFrame(shot);
        EXPECT_EQ(doneButton(shot), 0) << "no OK button while working";
        EXPECT_GT(filledBarLength(shot), 0) << "the bar shows";
    }
    ASSERT_TRUE(waitForProgressDone(progress, 60000));
    {
        // The OK button shows first; the bar is hidden with it.
        const auto done = shotWhen(progress, [](const WindowShot& shot) { return filledBarLength(shot) == 0; }, 10000);
        const WindowShot& shot = *done;
        shot.save((std::wstring(L"uninstall-progress-done") + (shotPrefix ? L"-retry" : L"") + L".png").c_str());
        expectFrame(shot);
        EXPECT_EQ(filledBarLength(shot), 0) << "the bar is hidden when done";
    }
    ASSERT_TRUE(clickAt(progress, kProgressOk));
    EXPECT_TRUE(waitUntilDestroyed(progress, 10000)) << "OK ends it";
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 10000)) << "the copy ends";
}

TEST(UninstallWindows, ConfirmRunsOneSelfCopyWhoseProgressWindowEndsWithOk)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    deleteFolderContents(workFolder());
    test::StubRecord record(user.desktop() + L"\\..\\tools.txt", 1500);  // the copy's tools take their time
    WhiteBackdrop backdrop;
    LogWatch log;

    test::RunningProgram first(install / L"Uninstall.exe");
    const HWND prompt = waitForWindow(kPromptWidth, kPromptHeight, 30000);
    ASSERT_NE(prompt, nullptr) << "the prompt shows";
    {
        // "确定卸载" of the confirm text at (116, 60) of the body, 24 below the content's top.
        const int textX = kShadow + 116, textY = kShadow + 24 + 60;
        const auto confirm = shotWhen(prompt, [&](const WindowShot& shot) {
            return hasGlyphs(shot, textX, textY, 4) && okText(shot) > 15 && okFace(shot) > 1500;
        }, 10000);
        const WindowShot& shot = *confirm;
        shot.save(L"uninstall-prompt-confirm.png");
        expectFrame(shot);
        expectGlyphs(shot, textX, textY, 4);
        // White button texts on the blue OK and grey Cancel faces.
        EXPECT_GT(okText(shot), 15);
        EXPECT_GT(okFace(shot), 1500) << "the OK face, 90 x 30";
    }
    ASSERT_TRUE(clickAt(prompt, kPromptOk));
    EXPECT_TRUE(waitUntilHidden(prompt, 10000)) << "OK hides the prompt";

    const HWND progress = waitForWindow(kProgressWidth, kProgressHeight, 30000);
    ASSERT_NE(progress, nullptr) << "the copy's progress window shows";
    EXPECT_EQ(first.waitExit(10000), 0) << "the first process ends with its prompt";
    finishThroughProgressWindow(progress, nullptr);

    expectUninstalled(install, user);
    const std::wstring text = log.text();
    EXPECT_EQ(occurrences(text, L"] para is -delete -path " + quoted(install.folder()) + L"\r\n"), 1u)
        << testing::PrintToString(text);
    EXPECT_EQ(occurrences(text, L"] ZorviUninstallControl::uninstall, run model is 2.\r\n"), 1u);
    EXPECT_EQ(occurrences(text, L"] Clean finish, stop timer.\r\n"), 1u);
    EXPECT_TRUE(copiesGone(15000)) << "the self-copy's folder stays: " << testing::PrintToString(copies());
    deleteFolderContents(workFolder());
}

TEST(UninstallWindows, KeyboardAloneConfirmsWithEnterAndEndsWithEnter)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    deleteFolderContents(workFolder());
    WhiteBackdrop backdrop;
    LogWatch log;

    // No mouse event from here on: OK has the focus of the prompt, and of the progress window
    // once it is done; Enter clicks them.
    test::RunningProgram first(install / L"Uninstall.exe");
    const HWND prompt = waitForWindow(kPromptWidth, kPromptHeight, 30000);
    ASSERT_NE(prompt, nullptr) << "the prompt shows";
    ASSERT_TRUE(shotWhen(prompt, [](const WindowShot& shot) { return okFace(shot) > 1500; }, 10000));
    ASSERT_TRUE(pressKeysOnly(prompt, L"Return"));
    EXPECT_TRUE(waitUntilHidden(prompt, 10000)) << "Enter confirms";

    const HWND progress = waitForWindow(kProgressWidth, kProgressHeight, 30000);
    ASSERT_NE(progress, nullptr) << "the copy's progress window shows";
    EXPECT_EQ(first.waitExit(10000), 0);
    // While it works, Escape and Enter do nothing.
    // (Once keys were pressed, the focused OK shows its focus face, the hover image: the end is
    // awaited in the log.)
    ASSERT_TRUE(pressKeysOnly(progress, L"Escape Return"));
    ASSERT_TRUE(test::waitUntil([&] { return log.text().find(L"] Clean finish, stop timer.") != std::wstring::npos; },
                                60000));
    EXPECT_TRUE(IsWindow(progress)) << "the keys pressed while it worked closed it";
    ASSERT_TRUE(shotWhen(progress, [](const WindowShot& shot) { return filledBarLength(shot) == 0; }, 10000));
    // Tab to the close button and back shows the ring on OK (build/uninstall-progress-done-focus.png).
    ASSERT_TRUE(pressKeysOnly(progress, L"Tab shift+Tab"));
    {
        const auto focused = shotWhen(progress, [](const WindowShot& shot) { return doneButton(shot) > 0; }, 10000);
        focused->save(L"uninstall-progress-done-focus.png");
    }
    ASSERT_TRUE(pressKeysOnly(progress, L"Return"));
    EXPECT_TRUE(waitUntilDestroyed(progress, 10000)) << "Enter on OK ends it";
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 10000)) << "the copy ends";
    expectUninstalled(install, user);
    EXPECT_TRUE(copiesGone(15000));
    deleteFolderContents(workFolder());
}

// The prompt of a program just started, after OK while the client runs: shown again in its retry
// form; null when it does not come back within the time.
HWND retryPrompt()
{
    const HWND prompt = waitForWindow(kPromptWidth, kPromptHeight, 30000);
    if (!prompt || !shotWhen(prompt, [](const WindowShot& shot) { return okFace(shot) > 1500; }, 10000) ||
        !clickAt(prompt, kPromptOk) || !waitUntilHidden(prompt, 10000))
        return nullptr;
    return waitForWindow(kPromptWidth, kPromptHeight, 10000);
}

TEST(UninstallWindows, RunningClientGetsTheRetryFormCancelLeavesEverythingRetryCompletes)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    deleteFolderContents(workFolder());
    WhiteBackdrop backdrop;
    LogWatch log;
    auto client = std::make_unique<test::RunningProgram>(install / L"Zorvi.exe");
    ASSERT_TRUE(client->waitForFile(install / L"Zorvi.exe.lock", 10000));

    // First run: the retry form, then Cancel.
    {
        test::RunningProgram first(install / L"Uninstall.exe");
        const HWND prompt = retryPrompt();
        ASSERT_NE(prompt, nullptr) << "the prompt comes back while the client runs";
        {
            // "检测到" of the retry text's first line at (53, 30) of the body.
            const int textX = kShadow + 53, textY = kShadow + 24 + 30;
            const auto retry = shotWhen(prompt, [&](const WindowShot& shot) {
                return hasGlyphs(shot, textX, textY, 3) && okFace(shot) > 1500;
            }, 10000);
            const WindowShot& shot = *retry;
            shot.save(L"uninstall-prompt-retry.png");
            expectFrame(shot);
            expectGlyphs(shot, textX, textY, 3);
        }
        EXPECT_EQ(log.text().find(L"] para is "), std::wstring::npos);
        ASSERT_TRUE(clickAt(prompt, kPromptCancel));
        EXPECT_EQ(first.waitExit(10000), 0) << "Cancel ends the uninstaller";
    }
    // A copy is made and started before the uninstaller ends: it would show by now.
    expectInstalled(install, user);
    EXPECT_TRUE(client->running());
    EXPECT_EQ(log.text().find(L"] para is "), std::wstring::npos) << "no copy was started";
    EXPECT_TRUE(copies().empty());

    // Second run: the retry form, the client ends, Retry goes on to the copy, whose tools take
    // their time so that the working state can be seen.
    test::StubRecord record(user.desktop() + L"\\..\\tools.txt", 1500);
    test::RunningProgram second(install / L"Uninstall.exe");
    const HWND prompt = retryPrompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(shotWhen(prompt, [](const WindowShot& shot) { return okFace(shot) > 1500; }, 10000));
    client.reset();  // the user closes Zorvi
    DeleteFileW((install / L"Zorvi.exe.lock").c_str());  // the client's own file, which its end leaves
    ASSERT_TRUE(clickAt(prompt, kPromptOk));  // Retry
    EXPECT_TRUE(waitUntilHidden(prompt, 10000));
    const HWND progress = waitForWindow(kProgressWidth, kProgressHeight, 30000);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(second.waitExit(10000), 0);
    finishThroughProgressWindow(progress, "retry");
    expectUninstalled(install, user);
    EXPECT_EQ(occurrences(log.text(), L"] para is "), 1u);
    EXPECT_TRUE(copiesGone(15000)) << testing::PrintToString(copies());
    deleteFolderContents(workFolder());
}

// The fields of the line of an accessible listing (see accessibleControls) whose name is name;
// empty when there is none.
std::vector<std::wstring> controlLine(const std::wstring& listing, const std::wstring& name)
{
    for (size_t start = 0; start < listing.size();) {
        size_t end = listing.find(L'\n', start);
        if (end == std::wstring::npos)
            end = listing.size();
        std::vector<std::wstring> fields;
        for (size_t at = start; at <= end;) {
            const size_t tab = std::min(listing.find(L'\t', at), end);
            fields.push_back(listing.substr(at, tab - at));
            at = tab + 1;
        }
        if (fields.size() > 1 && fields[1] == name)
            return fields;
        start = end + 1;
    }
    return {};
}

std::string utf8(const std::wstring& text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                          nullptr);
    std::string result(static_cast<size_t>(bytes), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], bytes, nullptr, nullptr);
    return result;
}

// The window's accessible walk is clean and holds each of the expected lines: name, role, and
// "default" for the default button.
struct ExpectedControl {
    const wchar_t* name;
    long role;
    bool isDefault;
};

void expectControls(HWND window, const char* what, std::initializer_list<ExpectedControl> expected)
{
    std::wstring listing;
    EXPECT_TRUE(accessibleControls(window, &listing)) << what << ":\n" << utf8(listing);
    for (const ExpectedControl& e : expected) {
        const std::vector<std::wstring> fields = controlLine(listing, e.name);
        ASSERT_GE(fields.size(), 5u) << what << ": no " << utf8(e.name) << " in\n" << utf8(listing);
        EXPECT_EQ(fields[0], std::to_wstring(e.role)) << what << ": " << utf8(e.name);
        EXPECT_EQ(fields[4] == L"default", e.isDefault) << what << ": " << utf8(e.name);
    }
}

const wchar_t kOk[] = L"\x786e\x5b9a", kCancel[] = L"\x53d6\x6d88", kRetry[] = L"\x91cd\x8bd5",
              kClose[] = L"\x5173\x95ed", kMinimise[] = L"\x6700\x5c0f\x5316";
const wchar_t kRetryShows[] = L"] ZorviPromptWindow, Zorvi runs from the install folder: the retry form shows.";

// The prompt of a program just started, confirmed with Enter while the client runs: its retry
// form (the text shown); null when it does not come within the time.
HWND retryFormByKeyboard(LogWatch& log, size_t shownBefore)
{
    const HWND prompt = waitForWindow(kPromptWidth, kPromptHeight, 30000);
    if (!prompt || !shotWhen(prompt, [](const WindowShot& shot) { return okFace(shot) > 1500; }, 10000) ||
        !pressKeysOnly(prompt, L"Return") ||
        !test::waitUntil([&] { return occurrences(log.text(), kRetryShows) > shownBefore; }, 30000))
        return nullptr;
    const HWND retry = waitForWindow(kPromptWidth, kPromptHeight, 10000);
    const int textX = kShadow + 53, textY = kShadow + 24 + 30;
    if (!retry || !shotWhen(retry, [&](const WindowShot& shot) { return hasGlyphs(shot, textX, textY, 3); }, 10000))
        return nullptr;
    return retry;
}

// Dark ring pixels in the column just left of the prompt's OK (Retry) face.
int ringLeftOfOk(const WindowShot& shot)
{
    const int left = kPromptOk.x - 45;
    return shot.count({left - 3, kPromptOk.y - 12, left - 2, kPromptOk.y + 12}, {32, 32, 32, 255}, 24);
}

TEST(UninstallWindows, RetryFormByKeyboardAloneAndWhatAScreenReaderReadsInEachWindow)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    deleteFolderContents(workFolder());
    WhiteBackdrop backdrop;
    LogWatch log;
    auto client = std::make_unique<test::RunningProgram>(install / L"Zorvi.exe");
    ASSERT_TRUE(client->waitForFile(install / L"Zorvi.exe.lock", 10000));

    // No mouse event from here on. First run: the confirmation read from outside, Enter; the
    // retry form, Enter on Retry while Zorvi still runs brings it back; Escape cancels.
    {
        test::RunningProgram first(install / L"Uninstall.exe");
        const HWND prompt = waitForWindow(kPromptWidth, kPromptHeight, 30000);
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(shotWhen(prompt, [](const WindowShot& shot) { return okFace(shot) > 1500; }, 10000));
        expectControls(prompt, "confirmation",
                       {{kOk, ROLE_SYSTEM_PUSHBUTTON, true}, {kCancel, ROLE_SYSTEM_PUSHBUTTON, false},
                        {kClose, ROLE_SYSTEM_PUSHBUTTON, false}, {kMinimise, ROLE_SYSTEM_PUSHBUTTON, false},
                        {L"\x786e\x5b9a\x5378\x8f7dZorvi\x5417\xff1f", ROLE_SYSTEM_STATICTEXT, false}});
        const HWND retry = retryFormByKeyboard(log, 0);
        ASSERT_NE(retry, nullptr) << "Enter brought no retry form";
        expectControls(retry, "retry form",
                       {{kRetry, ROLE_SYSTEM_PUSHBUTTON, true}, {kCancel, ROLE_SYSTEM_PUSHBUTTON, false},
                        {kClose, ROLE_SYSTEM_PUSHBUTTON, false}});
        ASSERT_TRUE(pressKeysOnly(retry, L"Return"));
        ASSERT_TRUE(test::waitUntil([&] { return occurrences(log.text(), kRetryShows) == 2; }, 30000))
            << "Enter on Retry while Zorvi runs did not bring the form back";
        ASSERT_NE(waitForWindow(kPromptWidth, kPromptHeight, 10000), nullptr);
        ASSERT_TRUE(pressKeysOnly(retry, L"Escape"));
        EXPECT_EQ(first.waitExit(10000), 0) << "Escape ends the uninstaller";
    }
    // As Cancel with the mouse: nothing changed, no copy started.
    expectInstalled(install, user);
    EXPECT_TRUE(client->running());
    EXPECT_EQ(log.text().find(L"] para is "), std::wstring::npos) << "no copy was started";
    EXPECT_NE(log.text().find(L"meaning=cancelled"), std::wstring::npos);
    EXPECT_TRUE(copies().empty());

    // Second run: the user closes Zorvi while the retry form shows, Tab and Shift+Tab come back to
    // Retry (build/uninstall-prompt-retry-focus.png), Space clicks it; the progress window read
    // while it works and when done, Enter ends it.
    test::StubRecord record(user.desktop() + L"\\..\\tools.txt", 4000);
    test::RunningProgram second(install / L"Uninstall.exe");
    const HWND retry = retryFormByKeyboard(log, 2);
    ASSERT_NE(retry, nullptr);
    client.reset();
    DeleteFileW((install / L"Zorvi.exe.lock").c_str());
    ASSERT_TRUE(pressKeysOnly(retry, L"Tab shift+Tab"));
    {
        const auto focused = shotWhen(retry, [](const WindowShot& shot) { return ringLeftOfOk(shot) > 16; }, 10000);
        focused->save(L"uninstall-prompt-retry-focus.png");
        EXPECT_GT(ringLeftOfOk(*focused), 16) << "no focus ring round Retry";
    }
    ASSERT_TRUE(pressKeysOnly(retry, L"space"));
    EXPECT_TRUE(waitUntilHidden(retry, 10000)) << "Space on Retry";
    const HWND progress = waitForWindow(kProgressWidth, kProgressHeight, 30000);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(second.waitExit(10000), 0);
    ASSERT_TRUE(shotWhen(progress, [](const WindowShot& shot) { return filledBarLength(shot) > 0; }, 10000));
    expectControls(progress, "progress window at work", {{L"\x5378\x8f7d\x8fdb\x5ea6", ROLE_SYSTEM_PROGRESSBAR, false}});
    ASSERT_TRUE(waitForProgressDone(progress, 60000));
    expectControls(progress, "progress window done",
                   {{kOk, ROLE_SYSTEM_PUSHBUTTON, true}, {kClose, ROLE_SYSTEM_PUSHBUTTON, false}});
    ASSERT_TRUE(pressKeysOnly(progress, L"Return"));
    EXPECT_TRUE(waitUntilDestroyed(progress, 10000));
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 10000));
    expectUninstalled(install, user);
    EXPECT_TRUE(copiesGone(15000)) << testing::PrintToString(copies());
    deleteFolderContents(workFolder());
}

TEST(UninstallWindows, ProgressWindowHoldsItsSizeRefusesToCloseMidwayAndItsBarNeverGoesBack)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    test::StubRecord record(user.desktop() + L"\\..\\tools.txt", 5000);  // ten seconds of working
    WhiteBackdrop backdrop;
    LogWatch log;

    test::RunningProgram copy(uninstallExe(), L"-delete -path " + quoted(install.folder()));
    const HWND progress = waitForWindow(kProgressWidth, kProgressHeight, 30000);
    ASSERT_NE(progress, nullptr);

    // Every shot while working adds a bar length; the window must stay through all of them.
    std::vector<int> lengths;
    bool hidden = false;
    const auto sample = [&] {
        const WindowShot shot(progress);
        hidden = hidden || !IsWindowVisible(progress);
        if (doneButton(shot) == 0)
            lengths.push_back(filledBarLength(shot));
    };
    sample();
    // The close button is disabled, Alt+F4 and the system's close command are refused.
    ASSERT_TRUE(clickAt(progress, kProgressClose));
    sample();
    ASSERT_TRUE(pressKeys(progress, L"alt+F4"));
    sample();
    // Sent rather than posted: handled when the call returns.
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(progress, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
    sample();
    EXPECT_TRUE(IsWindowVisible(progress)) << "the system's close command closed it midway";
    EXPECT_TRUE(copy.running());
    // A resize by the system is undone at once. (A resize of the X window from outside, with
    // xdotool, reaches Wine's window but Wine does not carry the size put back to the X window:
    // not tried here.)
    const RECT before = windowRect(progress);
    SetWindowPos(progress, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after = windowRect(progress);
    for (const ULONGLONG end = GetTickCount64() + 10000;
         (after.right - after.left != kProgressWidth || after.bottom - after.top != kProgressHeight) &&
         GetTickCount64() < end;
         after = windowRect(progress))
        Sleep(20);
    EXPECT_EQ(after.right - after.left, kProgressWidth);
    EXPECT_EQ(after.bottom - after.top, kProgressHeight);
    EXPECT_EQ(after.left, before.left);
    // The bar creeps: shots until it has grown well past its first length, the click and the keys
    // (handled long before that) having closed nothing meanwhile.
    for (const ULONGLONG end = GetTickCount64() + 30000;
         (lengths.size() < 8 || lengths.back() <= lengths.front() + 10) && GetTickCount64() < end && IsWindow(progress);
         Sleep(20))
        sample();
    EXPECT_FALSE(hidden) << "nothing closes it midway";
    ASSERT_TRUE(IsWindowVisible(progress));
    ASSERT_GE(lengths.size(), 8u);
    for (size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GE(lengths[i], lengths[i - 1]) << "sample " << i << " of " << testing::PrintToString(lengths);
    EXPECT_GT(lengths.back(), lengths.front() + 10) << "the bar creeps: " << testing::PrintToString(lengths);

    ASSERT_TRUE(waitForProgressDone(progress, 60000));
    // Done: the close button works again.
    ASSERT_TRUE(clickAt(progress, kProgressClose));
    EXPECT_TRUE(waitUntilDestroyed(progress, 10000));
    EXPECT_EQ(copy.waitExit(10000), 0);
    expectUninstalled(install, user);
}

} // namespace
