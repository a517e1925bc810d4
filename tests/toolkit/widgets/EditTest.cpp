// The edit fields on a scene without a window: construction, the width validator's units, every
// editing key with and without selection, copy, cut and paste through the real clipboard, the
// edit events (one per character, after the change), mouse selection and keeping the caret in view.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LxAnchors.h"
#include "LxClipboard.h"
#include "LxEditValidators.h"
#include "LxEventSignalDispatch.h"
#include "LxGdiplus.h"
#include "LxGraphicsEditText.h"
#include "LxGraphicsFrameItem.h"
#include "LxInputFocusPainter.h"
#include "LxPrinters.h"
#include "LxSimpleEdit.h"
#include "SceneFixture.h"
#include "UniqueResource.h"
#include "WidgetTestSupport.h"

namespace {

// What the edit events told: +c for an insertion, -c for a removal.
class EditLog : public LxRttiObject {
public:
    // Connected in SetUp to the edit's LxTextEditEvent, so it runs once per inserted or removed
    // character and adds two characters to entries each time; typing "a" adds "+a".
    void onEdit(LxRttiObject* target, LxEvent* event)
    {
        // The static_cast relies on the connection in SetUp, which routes only LxTextEditEvent to
        // this slot.
        const auto* edit = static_cast<LxTextEditEvent*>(event);
        entries += edit->kind == LxTextEditEvent::Inserted ? L'+' : L'-';
        entries += edit->character;
        // Sent after the change: the document already shows it.
        texts.push_back(static_cast<LxSimpleEdit*>(target)->text().c_str());
    }
    // A sign then the character for each event, in the order the events came; cutting "bc" from
    // its right end reads "-c-b".
    std::wstring entries;
    // One copy of the edit's text per event, in order, so a test can check what the document held
    // when each event was sent.
    std::vector<std::wstring> texts;
};

// Each test gets a fresh LxLineEdit placed in the scene at 10,10 and 200 wide, with focus and with
// its edit events feeding log; setState and the accessors read and write the caret and anchor
// through the edit's document.
class EditTest : public SceneTest {
protected:
    // The GDI+ check comes first, and an ASSERT in SetUp stops the test before any edit is built
    // without a graphics session.
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.started());
        edit = new LxLineEdit();
        scene->addItem(edit);
        edit->setGeometry(10, 10, 200, 23);
        // Connected before any input so that every edit event a test causes reaches log.
        edit->eventSignalDispatch()->connect(LxTextEditEvent::staticClassInfo(), &log, &EditLog::onEdit);
        // With focus on the edit, the character and key events sent to the view below are handled
        // by it.
        scene->setFocusItem(edit);
    }

    // Sends one LxCharEvent per wchar_t through the view, in order, so "\t", "\r" and "\b" arrive
    // as characters the same way printable ones do.
    void type(const std::wstring& text)
    {
        for (wchar_t c : text) {
            LxCharEvent event;
            event.character = c;
            view->sendEvent(&event);
        }
    }
    // Text, caret and anchor at once.
    void setState(const wchar_t* text, int caret, int anchor)
    {
        edit->setText(text);
        edit->document()->cursor().setPosition(caret);
        edit->document()->anchor().setPosition(anchor);
        log.entries.clear();
        log.texts.clear();
    }
    // Copied into std::wstring so it compares directly with wide literals in EXPECT_EQ.
    std::wstring text() const { return edit->text().c_str(); }
    int caret() const { return edit->document()->cursor().position(); }
    int anchor() const { return edit->document()->anchor().position(); }

    LxLineEdit* edit = nullptr;
    EditLog log;

private:
    LxGdiplusSession m_gdiplus;
};

}  // namespace

// The standalone edit shows the defaults: a 102 by 23 rect, 6-pixel margins, and five background
// layers in the order normal, hover, press, focus, disabled. The text item sits 2 pixels inside
// each side, 102 - 4 = 98 by 23 - 4 = 19, and follows a resize to 150 by 30 as 146 by 26. One
// validator is present from the start.
TEST_F(EditTest, ConstructionFollowsTheSkinAndLaysTheTextInside)
{
    LxSimpleEdit plain;
    EXPECT_EQ(plain.objectName(), LxString(L"SimpleEdit"));
    EXPECT_EQ(plain.rect(), (LxRectF{0, 0, 102, 23}));
    EXPECT_EQ(plain.focusPolicy(), 11u);
    EXPECT_EQ(plain.background()->margins(), (LxMargins{6, 6, 6, 6}));
    const wchar_t* const images[] = {L"lxgui:edit_normal.png", L"lxgui:edit_hover.png", L"lxgui:edit_pressdown.png",
                                     L"lxgui:edit_focus.png", L"lxgui:edit_disable.png"};
    for (int layer = 0; layer < 5; ++layer)
        EXPECT_TRUE(showsImage(plain.background()->layer(layer)->pixmap(), images[layer])) << layer;
    LxGraphicsEditText* text = plain.editText();
    EXPECT_EQ(text->objectName(), LxString(L"text"));
    EXPECT_EQ(text->parentItem(), &plain);
    EXPECT_TRUE(text->testFlag(LxGraphicsItem::ItemClipsToShape));
    EXPECT_EQ(text->geometry(), (LxRectF{2, 2, 98, 19}));
    plain.setSize(150, 30);
    EXPECT_EQ(text->geometry(), (LxRectF{2, 2, 146, 26}));
    EXPECT_EQ(plain.document()->validatorCount(), 1);
    EXPECT_TRUE(lx_cast<LxSimpleEditEventHandler>(plain.eventHandler()) != nullptr);
    EXPECT_STREQ(LxLineEdit::staticClassInfo()->className(), L"LxLineEdit");
    // Checked on the fixture's LxLineEdit, which must still be an LxSimpleEdit for the editing
    // code to apply.
    EXPECT_TRUE(edit->inherits(LxSimpleEdit::staticClassInfo()));
}

// Uses a limit of 120 units. The first case has 119 'a' characters, leaving 1 unit, so a 2-unit
// CJK character is refused and the total stays 119. In the fourth case, 118 plus 2 units for
// U+0100 gives exactly 120.
TEST_F(EditTest, WidthValidatorCountsOneBelow256AndTwoAbove)
{
    struct Case {
        const wchar_t* filled;  // inserted first
        wchar_t next;
        bool accepted;
        int total;  // after next
    };
    const std::wstring latin119(119, L'a');
    const std::wstring latin118(118, L'a');
    const Case cases[] = {
        {latin119.c_str(), L'\x4e2d', false, 119},  // one unit left: a CJK character does not fit
        {latin119.c_str(), L'b', true, 120},        // but a Latin one does
        {latin119.c_str(), L'\x00ff', true, 120},   // 255 still counts 1
        {latin118.c_str(), L'\x0100', true, 120},   // 256 counts 2
        {L"", L'\x4e2d', true, 2},
    };
    for (const Case& c : cases) {
        // A fresh document each time, so no case inherits another's total.
        LxTextDocument doc;
        auto* validator = new LxNumWidthDocValidater(&doc, 120);
        doc.addValidator(validator);
        // The filled text is expected to go in whole; it never exceeds the limit.
        EXPECT_EQ(doc.insertText(c.filled, -1), static_cast<int>(std::wcslen(c.filled)));
        EXPECT_EQ(doc.appendChar(c.next), c.accepted) << int(c.next);
        EXPECT_EQ(validator->total(), c.total) << int(c.next);
        // Read before removal, because afterwards position 0 holds the next character. It is 1 for
        // 'a', or 2 for the lone CJK character in the last case, where 2 - 2 leaves 0.
        const int removed = LxNumWidthDocValidater::widthOf(doc.charAt(0));
        doc.removeChar(0);
        EXPECT_EQ(validator->total(), c.total - removed);
        // Recounting the whole document gives the same number as the running total, so the
        // per-character additions and removals agree with a full count.
        validator->recount();
        EXPECT_EQ(validator->total(), c.total - removed);
    }
}

TEST_F(EditTest, TypingInsertsAndReplacesTheSelectionButNotTabOrEnter)
{
    type(L"abc");
    EXPECT_EQ(text(), L"abc");
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(log.entries, L"+a+b+c");
    // front() is the text seen by the first event; "a" rather than "" shows the event comes after
    // the insertion.
    EXPECT_EQ(log.texts.front(), L"a");  // after the change
    log.entries.clear();
    // Tab and carriage return change nothing and send no event.
    type(L"\t\r");
    EXPECT_EQ(text(), L"abc");
    EXPECT_EQ(log.entries, L"");

    struct Case {
        int caret, anchor;
        const wchar_t* typed;
        const wchar_t* text;
        int after;
    };
    // With "bc" selected, a typed X replaces both whichever end the caret is at, leaving "aX" with
    // the caret at 2. Backspace at 2 removes "b", giving "ac" and caret 1. With a selection,
    // backspace removes only the selection.
    const Case cases[] = {
        {3, 1, L"X", L"aX", 2},       // caret at the selection's right end
        {1, 3, L"X", L"aX", 2},       // and at its left end
        {0, 3, L"\x4e2d", L"\x4e2d", 1},
        {2, 2, L"\b", L"ac", 1},       // backspace before the caret
        {0, 0, L"\b", L"abc", 0},      // nothing before it
        {1, 3, L"\b", L"a", 1},        // removes the selection
    };
    for (const Case& c : cases) {
        setState(L"abc", c.caret, c.anchor);
        type(c.typed);
        EXPECT_EQ(text(), c.text) << c.caret << "," << c.anchor << " " << int(c.typed[0]);
        // Every case ends with caret and anchor equal, so no selection remains.
        EXPECT_EQ(caret(), c.after);
        EXPECT_EQ(anchor(), c.after);
    }
}

// Without Shift, Left and Right collapse a selection to its left or right end. With Shift, only
// the caret moves and the anchor stays. Ctrl+Left goes to the start of the word (7 to 4, 5 to 4, 4
// to 0). Ctrl+A puts the caret at 7 and the anchor at 0. Delete with 1..5 selected removes "bc d".
TEST_F(EditTest, KeysMoveTheCaretAndShiftExtendsTheSelection)
{
    const int shift = LxKeyEvent::Shift, ctrl = LxKeyEvent::Control;
    struct Case {
        int caret, anchor;
        int key, modifiers;
        const wchar_t* text;
        int caretAfter, anchorAfter;
    };
    // "abc def": words start at 0 and 4.
    const Case cases[] = {
        {3, 3, VK_LEFT, 0, L"abc def", 2, 2},
        {3, 5, VK_LEFT, 0, L"abc def", 3, 3},      // collapses to the selection's left end
        {5, 3, VK_LEFT, 0, L"abc def", 3, 3},
        {3, 5, VK_LEFT, shift, L"abc def", 2, 5},  // extends from the selection's start
        {3, 5, VK_RIGHT, 0, L"abc def", 5, 5},
        {5, 3, VK_RIGHT, shift, L"abc def", 6, 3},
        {7, 7, VK_LEFT, ctrl, L"abc def", 4, 4},
        {5, 5, VK_LEFT, ctrl, L"abc def", 4, 4},
        {4, 4, VK_LEFT, ctrl, L"abc def", 0, 0},
        {0, 0, VK_RIGHT, ctrl, L"abc def", 4, 4},
        {0, 0, VK_RIGHT, ctrl | shift, L"abc def", 4, 0},
        {3, 3, VK_HOME, 0, L"abc def", 0, 0},
        {3, 3, VK_HOME, shift, L"abc def", 0, 3},
        {3, 3, VK_END, 0, L"abc def", 7, 7},
        {3, 3, VK_END, shift, L"abc def", 7, 3},
        {3, 3, VK_HOME, ctrl, L"abc def", 3, 3},   // nothing with Ctrl
        {3, 3, VK_UP, 0, L"abc def", 3, 3},        // one line: up and down stay
        {3, 3, VK_DOWN, 0, L"abc def", 3, 3},
        {3, 3, VK_DELETE, 0, L"abcdef", 3, 3},
        {7, 7, VK_DELETE, 0, L"abc def", 7, 7},    // nothing at the end
        {1, 5, VK_DELETE, 0, L"aef", 1, 1},
        {3, 3, 'A', ctrl, L"abc def", 7, 0},
        {3, 3, 'A', 0, L"abc def", 3, 3},          // A without Ctrl is a character, not a key
        {3, 3, VK_TAB, 0, L"abc def", 3, 3},
        {3, 3, VK_RETURN, 0, L"abc def", 3, 3},
    };
    for (const Case& c : cases) {
        setState(L"abc def", c.caret, c.anchor);
        key(c.key, c.modifiers);
        // Declared after the key is sent but before the checks, so it labels every failing EXPECT
        // in this iteration.
        SCOPED_TRACE(testing::Message() << "from " << c.caret << "," << c.anchor << " key " << c.key << " mods "
                                        << c.modifiers);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(caret(), c.caretAfter);
        EXPECT_EQ(anchor(), c.anchorAfter);
    }
}

// Uses the system clipboard, so each case first writes its own clipboard text. Copy without a
// selection copies the whole text. Cut of 5..1 removes "bc d" from the right end, giving the
// events -d, -space, -c, -b. Paste at 3 of two characters leaves the caret at 5. Pasting "XY" over
// "bc" sends the removals before the insertions and leaves the caret at 1 + 2 = 3.
TEST_F(EditTest, CopyCutAndPasteGoThroughTheClipboard)
{
    LxClipboard* clipboard = LxClipboard::instance();
    const int ctrl = LxKeyEvent::Control;
    struct Case {
        const wchar_t* clipboardBefore;
        int caret, anchor;
        int key;
        const wchar_t* text;
        int caretAfter, anchorAfter;
        const wchar_t* clipboardAfter;
        const wchar_t* events;
    };
    const Case cases[] = {
        {L"old", 1, 3, 'C', L"abc def", 1, 3, L"bc", L""},
        {L"old", 3, 3, 'C', L"abc def", 3, 3, L"abc def", L""},  // nothing selected: the whole text
        {L"old", 5, 1, 'X', L"aef", 1, 1, L"bc d", L"-d- -c-b"},  // from the right end down
        {L"old", 2, 2, 'X', L"", 0, 0, L"abc def", L"-f-e-d- -c-b-a"},
        {L"\x4e2d\x6587", 3, 3, 'V', L"abc\x4e2d\x6587 def", 5, 5, L"\x4e2d\x6587", L"+\x4e2d+\x6587"},
        {L"XY", 1, 3, 'V', L"aXY def", 3, 3, L"XY", L"-c-b+X+Y"},  // replaces the selection
        {L"", 1, 3, 'V', L"abc def", 1, 1, L"", L""},  // an empty clipboard inserts nothing
    };
    for (const Case& c : cases) {
        // ASSERT so that a failed write stops the test instead of comparing against stale
        // clipboard contents.
        ASSERT_TRUE(clipboard->setClipboardText(c.clipboardBefore));
        setState(L"abc def", c.caret, c.anchor);
        key(c.key, ctrl);
        SCOPED_TRACE(testing::Message() << "key " << char(c.key) << " from " << c.caret << "," << c.anchor);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(caret(), c.caretAfter);
        EXPECT_EQ(anchor(), c.anchorAfter);
        EXPECT_EQ(std::wstring(clipboard->clipboardText().c_str()), c.clipboardAfter);
        EXPECT_EQ(log.entries, c.events);
    }
}

TEST_F(EditTest, PasteStopsAtTheFirstCharacterTheValidatorRefuses)
{
    // Added next to the edit's default validator; every validator must accept a character for it
    // to go in.
    edit->document()->addValidator(new LxNumWidthDocValidater(edit->document(), 6));
    ASSERT_TRUE(LxClipboard::instance()->setClipboardText(L"ab\x4e2d\x6587xy"));
    // Paste stops at the first refusal, so "y", after the refused "x", is not inserted either, and
    // no event is logged for it.
    key('V', LxKeyEvent::Control);
    // a, b and one CJK character take 4 units; the next needs 2 more: 6 fit, so both go in; x does not.
    EXPECT_EQ(text(), L"ab\x4e2d\x6587");
    EXPECT_EQ(caret(), 4);
    EXPECT_EQ(log.entries, L"+a+b+\x4e2d+\x6587");
    // z would make 7 units, so it is refused. Backspace removes the last CJK character and brings
    // the total back to 4, so z then fits with 5.
    type(L"z");
    EXPECT_EQ(text(), L"ab\x4e2d\x6587");
    type(L"\b");
    type(L"z");
    EXPECT_EQ(text(), L"ab\x4e2dz");
}

TEST_F(EditTest, MouseSelectsFromThePressToTheMoveAndAClickAtTheCaretKeepsIt)
{
    edit->setText(L"abcdefghij");
    LxGraphicsEditText* item = edit->editText();
    // Characters' right ends from the layout engine: press before "c", drag past "h".
    LxPointF top, bottom;
    LxTextCursor probe(edit->document());
    // Converts a caret position to scene x by taking the layout engine's caret top in the text
    // item and adding the item's and the edit's offsets.
    auto caretX = [&](int position) {
        probe.setPosition(position);
        item->layoutEngine()->caretGeometry(*edit->document(), item->boundingRect(), probe, top, bottom);
        return static_cast<int>(top.x + item->x() + edit->x());
    };
    // 20 lies within the edit's vertical span of 10 to 33.
    const int y = 20;
    // One pixel right of a caret boundary lands just inside the next character, which still
    // resolves to that boundary.
    mouse<LxMouseDownEvent>(caretX(2) + 1, y);
    EXPECT_EQ(caret(), 2);
    EXPECT_EQ(anchor(), 2);
    mouse<LxMouseMoveEvent>(caretX(7) + 1, y, 0);
    EXPECT_EQ(caret(), 7);
    EXPECT_EQ(anchor(), 2);
    mouse<LxMouseUpEvent>(caretX(7) + 1, y);
    mouse<LxMouseMoveEvent>(caretX(9) + 1, y, 0);
    EXPECT_EQ(caret(), 7) << "moves after the release select nothing";
    // A press at the caret's own place keeps the selection.
    mouse<LxMouseDownEvent>(caretX(7) + 1, y);
    mouse<LxMouseUpEvent>(caretX(7) + 1, y);
    EXPECT_EQ(caret(), 7);
    EXPECT_EQ(anchor(), 2);
    // A double click leaves the caret at 10 and the anchor at 0, covering all of "abcdefghij".
    mouse<LxMouseDbClickEvent>(caretX(3), y);
    EXPECT_EQ(caret(), 10);
    EXPECT_EQ(anchor(), 0);
}

TEST_F(EditTest, TheCaretStaysInsideWhenTheTextIsLongerThanTheField)
{
    // At 60 wide, the 25-character text overflows, so the text item must shift its text left,
    // shown by a negative textShift.
    edit->setGeometry(10, 10, 60, 23);
    LxGraphicsEditText* item = edit->editText();
    type(L"the quick brown fox jumps");
    // Reads the caret through caretLine within the layout box, in the edit's own coordinates, so
    // the result can be compared with the item's x and width.
    auto caretInEdit = [&] {
        LxPointF top, bottom;
        item->layoutEngine()->caretLine(*edit->document(), item->layoutBox(), top, bottom);
        return top.x + item->x();
    };
    EXPECT_LT(item->textShift(), 0.0);
    EXPECT_GT(caretInEdit(), item->x());
    EXPECT_LT(caretInEdit(), item->x() + item->width());
    EXPECT_NEAR(caretInEdit(), item->x() + item->width() - 1, 1.0) << "one pixel inside the right edge";
    // Home brings the shift back to 0, and End makes it negative again.
    key(VK_HOME);
    EXPECT_EQ(item->textShift(), 0.0);
    key(VK_END);
    const double atEnd = item->textShift();
    EXPECT_LT(atEnd, 0.0);
    // 25 is the length of the typed text, so the loop walks the caret from the end to position 0,
    // checking after each step that it stays within the item, with half a pixel of slack on the
    // left.
    for (int i = 0; i < 25; ++i) {
        key(VK_LEFT);
        ASSERT_GE(caretInEdit(), item->x() - 0.5) << i;
        ASSERT_LE(caretInEdit(), item->x() + item->width()) << i;
    }
}

TEST_F(EditTest, FocusAttachesTheCaretAndAKeyShowsItAtOnce)
{
    LxInputFocusPainter* painter = LxInputFocusPainter::instance();
    // Focus is cleared first so that the attachment checked below comes from this focus change,
    // not from SetUp.
    scene->setFocusItem(nullptr);
    EXPECT_NE(painter->attached(), edit->editText());
    scene->setFocusItem(edit);
    // The painter attaches to the text item, not to the edit that holds the focus.
    EXPECT_EQ(painter->attached(), edit->editText());
    EXPECT_TRUE(painter->isBlinking());
    EXPECT_TRUE(painter->isCaretShown());
    key(VK_RIGHT);
    EXPECT_TRUE(painter->isCaretShown());
    scene->setFocusItem(nullptr);
    EXPECT_EQ(painter->attached(), nullptr);
    EXPECT_FALSE(painter->isBlinking());
}

// ---- a clipboard held open by another program

namespace {

// Names of environment variables that carry the event names to the child process; the parent
// appends its process ID to each value so that separate runs do not share events.
const wchar_t kHeldEvent[] = L"ZORVI_TEST_CLIPBOARD_HELD";
const wchar_t kReleaseEvent[] = L"ZORVI_TEST_CLIPBOARD_RELEASE";

// Returns an empty string when the variable is unset, because GetEnvironmentVariableW then returns
// 0.
std::wstring eventName(const wchar_t* variable)
{
    wchar_t name[128] = {};
    return GetEnvironmentVariableW(variable, name, 128) ? name : L"";
}

}  // namespace

// Run only as the other program of the test below: opens the clipboard, says so, and keeps it
// open until it is told to let go (or 20 seconds pass).
TEST(ClipboardHolder, DISABLED_HoldsTheClipboardOpen)
{
    const std::wstring heldName = eventName(kHeldEvent), releaseName = eventName(kReleaseEvent);
    // An empty name means the test was run directly rather than by the parent, and it stops here.
    ASSERT_FALSE(heldName.empty());
    // EVENT_MODIFY_STATE is enough for SetEvent, and SYNCHRONIZE is enough for waiting.
    UniqueHandle held(OpenEventW(EVENT_MODIFY_STATE, FALSE, heldName.c_str()));
    UniqueHandle release(OpenEventW(SYNCHRONIZE, FALSE, releaseName.c_str()));
    ASSERT_TRUE(held && release);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Signalled only after OpenClipboard succeeds, so the parent knows the clipboard is held
    // before it acts.
    SetEvent(held.get());
    // The timeout ends the holder even if the parent never signals.
    WaitForSingleObject(release.get(), 20000);
    CloseClipboard();
}

TEST_F(EditTest, AClipboardHeldOpenByAnotherProgramChangesNothingAndDoesNotBlock)
{
    LxClipboard* clipboard = LxClipboard::instance();
    ASSERT_TRUE(clipboard->setClipboardText(L"before"));
    setState(L"abc def", 1, 3);

    const std::wstring suffix = std::to_wstring(GetCurrentProcessId());
    const std::wstring heldName = std::wstring(kHeldEvent) + suffix, releaseName = std::wstring(kReleaseEvent) + suffix;
    // Manual-reset events, created unsignalled, so each stays set once signalled for whoever
    // waits.
    UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, heldName.c_str()));
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str()));
    ASSERT_TRUE(held && release);
    SetEnvironmentVariableW(kHeldEvent, heldName.c_str());
    SetEnvironmentVariableW(kReleaseEvent, releaseName.c_str());
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // Runs this same test executable with a filter that selects only the disabled holder test. The
    // environment set above is inherited, because CreateProcessW gets nullptr for the environment.
    std::wstring commandLine = L"\"" + std::wstring(program)
                               + L"\" --gtest_also_run_disabled_tests --gtest_filter=ClipboardHolder.DISABLED_HoldsTheClipboardOpen";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command line, so it gets the mutable buffer of
    // commandLine.
    ASSERT_TRUE(CreateProcessW(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    // Wrapped so that both handles are closed even when a later ASSERT returns early.
    UniqueHandle process(info.hProcess), thread(info.hThread);
    ASSERT_EQ(WaitForSingleObject(held.get(), 20000), WAIT_OBJECT_0) << "the other program did not open the clipboard";

    // Each of the three shortcuts has to return promptly even though the clipboard is held, and
    // all three together must take under 2000 ms.
    const DWORD start = GetTickCount();
    key('C', LxKeyEvent::Control);
    key('X', LxKeyEvent::Control);  // the copy fails, so nothing is cut
    key('V', LxKeyEvent::Control);  // nothing to paste
    const DWORD elapsed = GetTickCount() - start;
    std::printf("copy, cut and paste against a held clipboard took %lu ms\n", static_cast<unsigned long>(elapsed));
    EXPECT_LT(elapsed, 2000u) << "the edit waited for the clipboard";
    EXPECT_EQ(text(), L"abc def");
    EXPECT_EQ(log.entries, L"");
    // Read while the child still holds the clipboard, so it comes back empty.
    EXPECT_EQ(clipboard->clipboardText(), LxString()) << "an open clipboard cannot be read either";

    // The child is released before the exit checks; otherwise it would keep the clipboard until
    // its 20-second timeout.
    SetEvent(release.get());
    EXPECT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0);
    // Starts at 1, so a failed GetExitCodeProcess also fails the check.
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u);
    // Read after the child has closed the clipboard; "before" shows that neither the copy nor the
    // cut wrote anything.
    EXPECT_EQ(clipboard->clipboardText(), LxString(L"before")) << "the clipboard was changed";
}
