// The uninstaller windows in this process, driven through the bridge as the controller and its
// tasks drive them: posts from another thread, the values and states they lead to.

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "LxApplication.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "MessagePump.h"
#include "ZorviMainWindow.h"
#include "ZorviPromptWindow.h"
#include "ZorviUninstallUI.h"

namespace {

class CountingControl final : public IUninstallControl {
public:
    void startCheck() override { ++checks; }
    int checks = 0;
};

// Calls fn on a thread of its own, as the tasks do, and waits for it.
template <typename Fn>
void fromTaskThread(Fn fn)
{
    std::thread(fn).join();
}

class UninstallWindowLogicTest : public ::testing::Test {
protected:
    LxApplication app;
    ZorviUninstallUI ui;
};

TEST_F(UninstallWindowLogicTest, ProgressFollowsReportsNeverGoesBackAndEndsInTheDoneState)
{
    ui.showMainUI();
    ZorviMainWindow* window = ui.mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(ui.mainWindowHandle(), nullptr);
    LxProgressBar* bar = window->progressBar();
    EXPECT_FALSE(window->closeButton()->isEnabled());
    EXPECT_FALSE(window->okButton()->isVisible());

    // The creep alone moves the bar.
    ASSERT_TRUE(pumpUntil([&] { return bar->value() >= 0.02; }, 5000));
    fromTaskThread([&] { ui.setProgress(L"file", 100, 200); });
    ASSERT_TRUE(pumpUntil([&] { return bar->value() >= 0.5; }, 3000)) << "the report moves the bar";
    const double reported = bar->value();
    EXPECT_LT(reported, 0.52);
    // A task's posts are handled in order: once the witness's post that follows the report has
    // come, the report has been handled.
    PostWitness witness;
    fromTaskThread([&] {
        ui.setProgress(L"file", 20, 200);
        witness.post();
    });
    ASSERT_TRUE(witness.awaitPosts());
    EXPECT_GE(bar->value(), reported) << "an earlier fraction does not move the bar back";
    fromTaskThread([&] { ui.setProgress(L"file", 300, 200); });
    ASSERT_TRUE(pumpUntil([&] { return bar->value() >= 1.0; }, 3000));
    EXPECT_EQ(bar->value(), 1.0) << "past the end is the end";

    // Midway, the system's close command is refused (checked once the witness's post that follows
    // it has come).
    PostMessageW(ui.mainWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    witness.post();
    ASSERT_TRUE(witness.awaitPosts());
    EXPECT_NE(window->nativeWindowHandle(), nullptr);
    EXPECT_FALSE(window->isDone());

    fromTaskThread([&] { ui.showCleanFinish(); });
    ASSERT_TRUE(pumpUntil([&] { return window->isDone(); }, 3000));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(window->okButton()->isVisible());
    EXPECT_TRUE(window->okButton()->isEnabled());
    EXPECT_TRUE(window->closeButton()->isEnabled());
    EXPECT_FALSE(window->okButton()->background()->stateBits() & LxGraphicsFrameItem::StateDisabled);
    // Once done, it closes like any window.
    PostMessageW(ui.mainWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(pumpUntil([&] { return window->nativeWindowHandle() == nullptr; }, 3000));
}

TEST_F(UninstallWindowLogicTest, PromptTurnsIntoItsRetryFormAndClosesWhenTheCheckPasses)
{
    CountingControl control;
    ui.setControl(&control);
    ui.showPromptUI();
    ZorviPromptWindow* prompt = ui.promptWindow();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->mode(), ZorviPromptWindow::Confirm);
    const LxRect shown = prompt->windowRect();
    EXPECT_EQ(shown.width(), 356);
    EXPECT_EQ(shown.height(), 216);

    // OK hides the prompt and starts a check.
    prompt->showWindow(SW_HIDE);
    fromTaskThread([&] { ui.showClientRunning(); });
    PostWitness witness;
    ASSERT_TRUE(pumpUntil([&] { return prompt->mode() == ZorviPromptWindow::Retry; }, 3000));
    // The post that turned the prompt has been handled; anything it posted in turn is handled
    // before the witness's post.
    witness.post();
    ASSERT_TRUE(witness.awaitPosts());
    EXPECT_TRUE(IsWindowVisible(ui.promptWindowHandle())) << "shown again";
    EXPECT_EQ(prompt->okButton()->textItem()->text(), LxString(L"\x91cd\x8bd5"));
    RECT r = {};
    GetWindowRect(ui.promptWindowHandle(), &r);
    EXPECT_EQ(r.right - r.left, 356);
    EXPECT_EQ(r.bottom - r.top, 216) << "the taller retry size is taken back";
    EXPECT_EQ(r.left, shown.left) << "where the user saw it";
    EXPECT_EQ(r.top, shown.top);

    // Any other resize is undone as well.
    SetWindowPos(ui.promptWindowHandle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    witness.post();
    ASSERT_TRUE(witness.awaitPosts());
    GetWindowRect(ui.promptWindowHandle(), &r);
    EXPECT_EQ(r.right - r.left, 356);
    EXPECT_EQ(r.bottom - r.top, 216);

    fromTaskThread([&] { ui.closePrompt(); });
    ASSERT_TRUE(pumpUntil([&] { return prompt->nativeWindowHandle() == nullptr; }, 3000));
}

} // namespace
