// The line edit in a real window on the virtual display, driven by SendInput from this process:
// the caret shows within one paint after a key and then blinks with 600 ms per phase, the
// selection is drawn over the text, and a click elsewhere takes the caret away. Screenshots of
// each state are written below build/ ("edit-*.png").
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "LxApplication.h"
#include "LxGraphicsEditText.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "LxInputFocusPainter.h"
#include "LxSimpleEdit.h"
#include "LxTimer.h"
#include "LxWindow.h"
#include "LxWindowAdapter.h"
#include "MessagePump.h"
#include "RealWindow.h"

namespace {

constexpr int kLeft = 140, kTop = 120, kWidth = 260, kHeight = 70;
constexpr int kEditX = 20, kEditY = 20;
const LxColor kTextColor{66, 147, 210, 255};

void pressKey(WORD key, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(INPUT));
}

void tapKey(WORD key)
{
    pressKey(key, true);
    pressKey(key, false);
}

class EditWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* back = new LxGraphicsRectItem(nullptr, scene);
        back->setGeometry(0, 0, kWidth, kHeight);
        back->setColor({255, 255, 255, 255});
        edit = new LxLineEdit(back);
        edit->setGeometry(kEditX, kEditY, 200, 23);
        edit->document()->charFormat(0)->setFont(LxFont(L"Microsoft YaHei", 12, 0, kTextColor));
        edit->editText()->setTextOffsetY(1);
        edit->setText(L"Zorvi");
        view->show(SW_SHOWNORMAL, LxRect::fromSize(kLeft, kTop, kWidth, kHeight));
        window = static_cast<LxWindow*>(view->window());
        ASSERT_NE(window->hwnd(), nullptr);
        SetForegroundWindow(window->hwnd());
        ASSERT_TRUE(pumpUntil([&] { return window->adapter()->presentCount() > 0; }, 5000));
        ASSERT_TRUE(awaitPainted(window, true));
    }

    // The caret's column in window coordinates, from the layout engine.
    int caretColumn() const
    {
        LxGraphicsEditText* text = edit->editText();
        LxPointF top, bottom;
        text->layoutEngine()->caretLine(*edit->document(), text->layoutBox(), top, bottom);
        return kEditX + static_cast<int>(text->x()) + lxRound(top.x);
    }
    // Whether black caret pixels show in the caret's column (the text itself is blue).
    bool caretShown() const
    {
        const int x = caretColumn();
        const ScreenShot shot(kLeft + x - 1, kTop + kEditY + 2, 3, 19);
        for (int dy = 0; dy < shot.height(); ++dy)
            for (int dx = 0; dx < shot.width(); ++dx) {
                const LxColor c = shot.at(dx, dy);
                if (c.r < 60 && c.g < 60 && c.b < 60)
                    return true;
            }
        return false;
    }
    void clickEdit(int x) { click(kLeft + kEditX + x, kTop + kEditY + 12); }
    void save(const wchar_t* name) const { ScreenShot(kLeft, kTop, kWidth, kHeight).save(name); }

    LxGdiplusSession gdiplus;
    LxApplication app;
    ClientAreaScene parts;
    LxGraphicsScene* scene = parts.scene;
    LxGraphicsView* view = parts.view;
    LxWindow* window = nullptr;
    LxLineEdit* edit = nullptr;
};

}  // namespace

TEST_F(EditWindowTest, TheCaretShowsWithinOnePaintAfterAKeyAndBlinksEvery600Ms)
{
    clickEdit(190);  // right of the text: the caret goes to its end
    ASSERT_TRUE(pumpUntil([&] { return edit->hasFocus(); }, 3000));
    ASSERT_TRUE(awaitPainted(window, true));
    save(L"edit-focused.png");

    // Watch the caret for about 3.6 seconds and time its phases: at every present, the time it
    // came and, once the screen shows it, whether the caret is shown.
    std::vector<std::pair<DWORD, bool>> samples;
    const DWORD start = GetTickCount();
    for (DWORD elapsed = 0; elapsed < 3600; elapsed = GetTickCount() - start) {
        const int presents = window->adapter()->presentCount();
        if (!pumpUntil([&] { return window->adapter()->presentCount() > presents; }, 3600 - elapsed))
            break;  // no present until the end: the caret did not blink
        const DWORD presented = GetTickCount() - start;
        ASSERT_TRUE(awaitPainted(window, true));
        samples.push_back({presented, caretShown()});
    }
    std::vector<DWORD> phases;  // whole phases between two changes
    DWORD lastChange = 0;
    bool first = true;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].second == samples[i - 1].second)
            continue;
        if (!first)
            phases.push_back(samples[i].first - lastChange);
        first = false;
        lastChange = samples[i].first;
    }
    std::printf("caret phases (ms):");
    for (DWORD phase : phases)
        std::printf(" %lu", static_cast<unsigned long>(phase));
    std::printf("\n");
    ASSERT_GE(phases.size(), 3u) << "the caret does not blink";
    std::vector<DWORD> sorted = phases;
    std::sort(sorted.begin(), sorted.end());
    const DWORD median = sorted[sorted.size() / 2];
    EXPECT_GE(median, 480u);
    EXPECT_LE(median, 800u);

    // Wait for a hidden phase, then press a key: the next present shows the caret.
    ASSERT_TRUE(pumpUntil([&] { return !caretShown(); }, 2000));
    const int presents = window->adapter()->presentCount();
    const int length = edit->document()->length();
    pressKey('X', true);
    ASSERT_TRUE(pumpUntil([&] { return edit->document()->length() == length + 1; }, 2000));
    pressKey('X', false);
    ASSERT_TRUE(pumpUntil([&] { return window->adapter()->presentCount() > presents; }, 2000));
    EXPECT_TRUE(caretShown()) << "the caret did not show with the paint after the key";
    save(L"edit-typed.png");
    EXPECT_EQ(edit->text(), LxString(L"Zorvix"));
}

TEST_F(EditWindowTest, ShiftHomeDrawsTheSelectionAndLeavingTheEditHidesTheCaret)
{
    clickEdit(190);
    ASSERT_TRUE(pumpUntil([&] { return edit->hasFocus(); }, 3000));
    pressKey(VK_SHIFT, true);
    tapKey(VK_HOME);
    pressKey(VK_SHIFT, false);
    ASSERT_TRUE(pumpUntil([&] { return edit->document()->anchor().position() == 5 && edit->document()->cursor().position() == 0; }, 2000));
    ASSERT_TRUE(awaitPainted(window, true));
    const ScreenShot selected(kLeft, kTop, kWidth, kHeight);
    selected.save(L"edit-selection.png");
    // The selection tints the field's white behind the text blue.
    const LxColor tinted = selected.at(kEditX + 6, kEditY + 5);
    EXPECT_LT(tinted.r, 230);
    EXPECT_GT(tinted.b, tinted.r);
    const LxColor outside = selected.at(kEditX + 150, kEditY + 5);
    EXPECT_GT(outside.r, 230);

    // A click outside the field ends its focus: no caret, no blinking.
    click(kLeft + 5, kTop + 60);
    ASSERT_TRUE(pumpUntil([&] { return !edit->hasFocus(); }, 2000));
    ASSERT_TRUE(awaitPainted(window, true));
    EXPECT_FALSE(LxInputFocusPainter::instance()->isBlinking());
    // A witness on the caret's own clock, at half its phase: had the caret gone on blinking, it
    // would have shown at one of these ticks.
    struct Ticks : LxRttiObject {
        void tick() { ++count; }
        int count = 0;
    } ticks;
    LxTimer witness;
    witness.timeout.connect(&ticks, &Ticks::tick);
    witness.start(LxInputFocusPainter::kBlinkInterval / 2);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            ASSERT_TRUE(pumpUntil([&] { return ticks.count >= i; }, 3000)) << "the witness did not tick";
        }
        EXPECT_FALSE(caretShown());
    }
    save(L"edit-unfocused.png");
}
