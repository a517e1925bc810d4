/*
 * Tests LxTextDocument's text storage, format runs, length limit, validators and cursors with
 * gtest. ScriptedValidator appends each question it is asked to a shared log and answers with a
 * fixed verdict, so a test can compare the log with the exact sequence of checks it expects.
 * runsOf takes a snapshot of the run table for equality checks, and makeThreeRuns builds the
 * three-run fixture that several tests start from. Most tests are driven by tables of rows. Each
 * row builds a fresh document, and SCOPED_TRACE names the row when it fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LxTextDocument.h"

namespace {

// A validator that records what it is asked and answers with a fixed verdict.
class ScriptedValidator : public LxDocumentValidater {
public:
    // Enables itself, so it is consulted from the moment it is added; a table row that wants it
    // idle calls setEnabled(false) afterwards. The kinds and phases masks come straight from the
    // caller, so one class covers every combination the tests use.
    ScriptedValidator(LxTextDocument* document, int kinds, int phases, bool verdict,
                      std::vector<std::wstring>* log)
        : LxDocumentValidater(document), m_verdict(verdict), m_log(log)
    {
        setKinds(kinds);
        setPhases(phases);
        setEnabled(true);
    }
    void recount() override { m_log->push_back(L"recount"); }
    bool checkInsert(wchar_t c, int position) override
    {
        // Logs the sign, the character and the position in decimal, so inserting 'X' at 3 logs
        // "+X3"; the expected logs below are written in this form.
        m_log->push_back(L"+" + std::wstring(1, c) + std::to_wstring(position));
        return m_verdict;
    }
    bool checkRemove(wchar_t c, int position) override
    {
        // Same form with a minus sign: removing 'd' at 3 logs "-d3".
        m_log->push_back(L"-" + std::wstring(1, c) + std::to_wstring(position));
        return m_verdict;
    }

private:
    bool m_verdict;
    // Not owned: the vector lives in the test body and collects entries from every validator that
    // shares it, in call order.
    std::vector<std::wstring>* m_log;
};

// Run table as two parallel vectors, where index i holds run i's start and its format index;
// equality compares both, so a run that keeps its start but changes format still fails.
struct Runs {
    std::vector<int> starts;
    std::vector<int> formats;
    bool operator==(const Runs& o) const { return starts == o.starts && formats == o.formats; }
};

Runs runsOf(const LxTextDocument& doc)
{
    Runs runs;
    // Reads the runs in index order, e.g. starts {0, 2, 4} and formats {0, 1, 2} for the three-run
    // fixture.
    for (int i = 0; i < doc.runCount(); ++i) {
        runs.starts.push_back(doc.runStart(i));
        runs.formats.push_back(doc.runFormat(i));
    }
    return runs;
}

std::wstring textOf(const LxTextDocument& doc)
{
    // Copies through c_str into a std::wstring so EXPECT_EQ can compare it against wide literals.
    return doc.text().c_str();
}

// "abcdef" in three runs: format 0 [0, 2), format 1 [2, 4), format 2 [4, 6).
void makeThreeRuns(LxTextDocument& doc)
{
    // Position -1 appends; on a new document all six characters land in run 0 with format 0.
    doc.insertText(L"abcdef", -1);
    // addCharFormat returns the next format index, 1 here and 2 on the next line, because a new
    // document holds only format 0; ranges are half-open, so [2, 4) covers c and d.
    doc.setCharFormat(2, 4, doc.addCharFormat(new LxCharFormat()));
    doc.setCharFormat(4, 6, doc.addCharFormat(new LxCharFormat()));
}

}  // namespace

TEST(TextDocument, NewDocumentHasOneFormatOneRunAndCursorsAtZero)
{
    LxTextDocument doc;
    // Each class is identified by a four-character tag built with lxTypeTag.
    EXPECT_EQ(doc.classInfo()->typeId(), lxTypeTag("TDNT"));
    EXPECT_EQ(doc.cursor().classInfo()->typeId(), lxTypeTag("LTCR"));
    ASSERT_NE(doc.charFormat(0), nullptr);
    EXPECT_EQ(doc.charFormat(0)->classInfo()->typeId(), lxTypeTag("CFMT"));
    EXPECT_EQ(doc.charFormat(0)->font(), LxFont::defaultFont());
    ASSERT_NE(doc.textFormat(0), nullptr);
    EXPECT_EQ(doc.textFormat(0)->classInfo()->typeId(), lxTypeTag("TFAT"));
    EXPECT_FALSE(doc.textFormat(0)->reflow());
    // Only index 0 exists in either table, so the next index answers nullptr.
    EXPECT_EQ(doc.charFormat(1), nullptr);
    EXPECT_EQ(doc.textFormat(1), nullptr);
    EXPECT_EQ(runsOf(doc), (Runs{{0}, {0}}));
    EXPECT_EQ(doc.cursor().position(), 0);
    EXPECT_EQ(doc.anchor().position(), 0);
    EXPECT_EQ(doc.validatorCount(), 0);
    EXPECT_EQ(doc.maximumLength(), 65536);

    // A bare validator has no kinds and starts disabled, and its checks accept everything;
    // ScriptedValidator overrides exactly these checks.
    LxDocumentValidater base(&doc);
    EXPECT_EQ(base.classInfo()->typeId(), lxTypeTag("DVER"));
    EXPECT_EQ(base.kinds(), 0);
    EXPECT_EQ(base.phases(), LxDocumentValidater::Before);
    EXPECT_FALSE(base.isEnabled());
    EXPECT_TRUE(base.checkInsert(L'x', 0));
    EXPECT_TRUE(base.checkRemove(L'x', 0));
}

TEST(TextDocument, InsertionStopsAtTheMaximumLength)
{
    // The document holds at most 65536 code units: the last one fits, the next is refused, and a
    // removal makes room again.
    const struct {
        int before;
        bool accepted;
        int after;
    } rows[] = {{65534, true, 65535}, {65535, true, 65536}, {65536, false, 65536}};
    // Each row fills the document with before characters, then inserts one 'y' at 0: from 65535
    // the insert reaches exactly 65536 and succeeds, from 65536 it is refused and charAt(0) stays
    // 'x'.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before);
        LxTextDocument doc;
        // insertText returns how many characters went in, here all of them, since each fill stays
        // within the limit.
        EXPECT_EQ(doc.insertText(LxString(std::wstring(static_cast<std::size_t>(row.before), L'x').c_str()), -1),
                  row.before);
        EXPECT_EQ(doc.insertChar(L'y', 0), row.accepted);
        EXPECT_EQ(doc.length(), row.after);
        EXPECT_EQ(doc.charAt(0), row.accepted ? L'y' : L'x');
    }
    LxTextDocument doc;
    const LxString full(std::wstring(70000, L'z').c_str());
    // A 70000-character insert is cut short rather than refused: the first 65536 go in and the
    // return value reports that count.
    EXPECT_EQ(doc.insertText(full, -1), 65536);
    EXPECT_FALSE(doc.appendChar(L'z'));
    // Removing any one character, here index 100, frees one slot, which the appended '!' fills at
    // the last index, 65535.
    EXPECT_TRUE(doc.removeChar(100));
    EXPECT_TRUE(doc.appendChar(L'!'));
    EXPECT_EQ(doc.length(), 65536);
    EXPECT_EQ(doc.charAt(65535), L'!');
}

TEST(TextDocument, InsertionAndRemovalKeepRunsInStep)
{
    // Each row starts from "abcdef" in runs at 0, 2, 4 (formats 0, 1, 2).
    const struct {
        const char* name;
        bool insert;
        int position;
        const wchar_t* text;
        Runs runs;
    } rows[] = {
        {"insert inside the first run", true, 1, L"aXbcdef", {{0, 3, 5}, {0, 1, 2}}},
        {"insert where a run starts joins that run", true, 2, L"abXcdef", {{0, 2, 5}, {0, 1, 2}}},
        {"insert at the start joins the first run", true, 0, L"Xabcdef", {{0, 3, 5}, {0, 1, 2}}},
        {"append joins the last run", true, 6, L"abcdefX", {{0, 2, 4}, {0, 1, 2}}},
        {"remove inside a run", false, 3, L"abcef", {{0, 2, 3}, {0, 1, 2}}},
        {"remove a run's first character", false, 2, L"abdef", {{0, 2, 3}, {0, 1, 2}}},
        {"remove the last character", false, 5, L"abcde", {{0, 2, 4}, {0, 1, 2}}},
    };
    // Worked examples: inserting at 1 moves the later starts 2 and 4 up to 3 and 5; inserting at
    // 2, where run 1 starts, leaves start 2 in place, so X takes format 1; removing c at 2 leaves
    // run 1 holding only d and pulls the last start from 4 to 3.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LxTextDocument doc;
        makeThreeRuns(doc);
        // ASSERT stops the row if the fixture itself is wrong, so the edit is never judged against
        // a bad starting state.
        ASSERT_EQ(runsOf(doc), (Runs{{0, 2, 4}, {0, 1, 2}}));
        EXPECT_TRUE(row.insert ? doc.insertChar(L'X', row.position) : doc.removeChar(row.position));
        EXPECT_EQ(textOf(doc), row.text);
        EXPECT_EQ(runsOf(doc), row.runs);
    }

    // Emptying the middle run drops it; the characters after it keep their own format.
    LxTextDocument doc;
    makeThreeRuns(doc);
    // Removing d and then c empties run 1, and the table drops to two entries; e and f, now at 2
    // and 3, keep format 2.
    EXPECT_TRUE(doc.removeChar(3));
    EXPECT_TRUE(doc.removeChar(2));
    EXPECT_EQ(textOf(doc), L"abef");
    EXPECT_EQ(runsOf(doc), (Runs{{0, 2}, {0, 2}}));
    // Emptying the last run drops it; emptying everything keeps one run at 0.
    EXPECT_TRUE(doc.removeChar(3));
    EXPECT_TRUE(doc.removeChar(2));
    EXPECT_EQ(runsOf(doc), (Runs{{0}, {0}}));
    // With every character gone the table still holds run 0 at start 0 with format 0, so the
    // document always has at least one run; the 'q' appended at -1 then lands in it.
    EXPECT_TRUE(doc.removeChar(1));
    EXPECT_TRUE(doc.removeChar(0));
    EXPECT_EQ(runsOf(doc), (Runs{{0}, {0}}));
    EXPECT_TRUE(doc.insertChar(L'q', -1));
    EXPECT_EQ(textOf(doc), L"q");

    // Positions outside the text are refused.
    EXPECT_FALSE(doc.insertChar(L'x', 5));
    EXPECT_FALSE(doc.insertChar(L'x', -2));
    EXPECT_FALSE(doc.removeChar(1));
    EXPECT_FALSE(doc.removeChar(-1));
    EXPECT_FALSE(doc.setCharFormat(0, 1, 7));
    EXPECT_FALSE(doc.setCharFormat(0, 2, 0));
    EXPECT_EQ(textOf(doc), L"q");
}

TEST(TextDocument, ValidatorsVetoInTheBeforePhaseAndReportInTheAfterPhase)
{
    using V = LxDocumentValidater;
    const struct {
        const char* name;
        int kinds;
        int phases;
        bool enabled;
        bool insert;       // else remove
        bool result;       // of insertChar / removeChar
        bool changed;      // the text changed
    } rows[] = {
        {"before-phase refuses an insertion", V::Insertion, V::Before, true, true, false, false},
        {"before-phase refuses a removal", V::Removal, V::Before, true, false, false, false},
        {"after-phase refusal keeps the insertion", V::Insertion, V::After, true, true, false, true},
        {"after-phase refusal keeps the removal", V::Removal, V::After, true, false, false, true},
        {"a removal validator ignores insertions", V::Removal, V::Before, true, true, true, true},
        {"an insertion validator ignores removals", V::Insertion, V::Before, true, false, true, true},
        {"a disabled validator is not asked", V::Insertion | V::Removal, V::Before | V::After, false, true, true,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LxTextDocument doc;
        makeThreeRuns(doc);
        doc.cursor().setPosition(5);
        doc.anchor().setPosition(1);
        std::vector<std::wstring> log;
        auto* validator = new ScriptedValidator(&doc, row.kinds, row.phases, false, &log);
        validator->setEnabled(row.enabled);
        doc.addValidator(validator);
        const Runs runsBefore = runsOf(doc);

        EXPECT_EQ(row.insert ? doc.insertChar(L'X', 3) : doc.removeChar(3), row.result);
        // Every validator here refuses whatever it is asked, so a row's result is false exactly
        // when the validator was asked; the expected log is therefore derived from enabled and
        // result rather than listed per row.
        const bool asked = row.enabled && !row.result;
        // For a removal at 3 the logged character is d, index 3 of abcdef.
        EXPECT_EQ(log, asked ? std::vector<std::wstring>{row.insert ? L"+X3" : L"-d3"} : std::vector<std::wstring>{});
        // An after-phase refusal still makes the call return false but keeps the edit, so those
        // rows have result false and changed true.
        if (row.changed) {
            EXPECT_EQ(textOf(doc), row.insert ? L"abcXdef" : L"abcef");
        } else {
            EXPECT_EQ(textOf(doc), L"abcdef");
            EXPECT_EQ(runsOf(doc), runsBefore);
        }
        // The cursor at 5 and the anchor at 1 stay where they are, whether or not the edit at 3
        // took place.
        EXPECT_EQ(doc.cursor().position(), 5);
        EXPECT_EQ(doc.anchor().position(), 1);
    }

    // Validators are asked in order; the first refusal ends the asking; insertText counts the
    // characters accepted before it.
    LxTextDocument doc;
    std::vector<std::wstring> log;
    doc.addValidator(new ScriptedValidator(&doc, V::Insertion, V::Before, true, &log));
    doc.addValidator(new ScriptedValidator(&doc, V::Insertion, V::Before, false, &log));
    doc.addValidator(new ScriptedValidator(&doc, V::Insertion, V::Before, true, &log));
    EXPECT_EQ(doc.insertText(L"ab", -1), 0);
    // Only the first two validators are asked about 'a' at 0; the second one's refusal ends
    // insertText with 0 inserted, so the third validator is never asked and 'b' is never offered.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"+a0", L"+a0"}));
}

TEST(TextDocument, InsertTextStopsAtTheFirstRefusal)
{
    // Refuses the third insertion it is asked about.
    class ThirdRefused : public LxDocumentValidater {
    public:
        explicit ThirdRefused(LxTextDocument* doc) : LxDocumentValidater(doc)
        {
            setKinds(Insertion);
            setEnabled(true);
        }
        // Counts every question, so the third call returns false whatever the character, and all
        // other calls return true.
        bool checkInsert(wchar_t, int) override { return ++m_asked != 3; }
        int m_asked = 0;
    };
    LxTextDocument doc;
    // The brackets go in before the validator is added, so they do not count toward the three
    // questions.
    doc.insertText(L"[]", -1);
    doc.addValidator(new ThirdRefused(&doc));
    // Characters go in one at a time at advancing positions: w at 1 and x at 2 are accepted, y at
    // 3 is the third question and is refused, so 2 is returned and z is never tried.
    EXPECT_EQ(doc.insertText(L"wxyz", 1), 2);
    EXPECT_EQ(textOf(doc), L"[wx]");
}

TEST(TextDocument, ClearEmptiesEvenWhenRemovalsAreRefused)
{
    LxTextDocument doc;
    makeThreeRuns(doc);
    doc.cursor().setPosition(4);
    doc.anchor().setPosition(2);
    std::vector<std::wstring> log;
    doc.addValidator(new ScriptedValidator(&doc, LxDocumentValidater::Removal, LxDocumentValidater::Before, false,
                                           &log));
    doc.clear();
    // Every character was offered for removal from the end, then the text was emptied anyway and
    // the validator told to count again.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"-f5", L"-e4", L"-d3", L"-c2", L"-b1", L"-a0", L"recount"}));
    // Besides emptying the text, clear leaves a single run at 0 and both cursors at 0, the same
    // state as a new document.
    EXPECT_EQ(doc.length(), 0);
    EXPECT_EQ(textOf(doc), L"");
    EXPECT_EQ(runsOf(doc), (Runs{{0}, {0}}));
    EXPECT_EQ(doc.cursor().position(), 0);
    EXPECT_EQ(doc.anchor().position(), 0);
}

TEST(TextDocument, RemovalPullsCursorsBackIntoTheText)
{
    LxTextDocument doc;
    doc.insertText(L"abc", -1);
    doc.cursor().moveToEnd();
    doc.anchor().setPosition(2);
    // The cursor sat at 3, past the new length of 2, so it is pulled back to 2; the anchor at 2 is
    // still inside [0, 2] and does not move.
    EXPECT_TRUE(doc.removeChar(2));
    EXPECT_EQ(doc.cursor().position(), 2);
    EXPECT_EQ(doc.anchor().position(), 2);
}

TEST(TextCursor, MovesAreClampedToTheText)
{
    LxTextDocument doc;
    doc.insertText(L"hello", -1);
    // One cursor is reused across rows; each row first places it at from, inside [0, 5], before
    // the move under test.
    LxTextCursor& c = doc.cursor();
    const struct {
        const char* name;
        int from;
        void (*move)(LxTextCursor&);
        int to;
    } rows[] = {
        {"set past the end", 0, [](LxTextCursor& k) { k.setPosition(9); }, 5},
        {"set before the start", 3, [](LxTextCursor& k) { k.setPosition(-4); }, 0},
        {"left", 3, [](LxTextCursor& k) { k.moveLeft(2); }, 1},
        {"left past the start", 3, [](LxTextCursor& k) { k.moveLeft(7); }, 0},
        {"right past the end", 3, [](LxTextCursor& k) { k.moveRight(7); }, 5},
        {"to end", 1, [](LxTextCursor& k) { k.moveToEnd(); }, 5},
        {"to start", 4, [](LxTextCursor& k) { k.moveToStart(); }, 0},
    };
    // Every result lies in [0, 5]: setPosition(9) and moveRight(7) from 3 stop at 5,
    // setPosition(-4) and moveLeft(7) stop at 0, while moveLeft(2) from 3 lands on 1 without
    // clamping.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        c.setPosition(row.from);
        row.move(c);
        EXPECT_EQ(c.position(), row.to);
    }
}

TEST(TextCursor, WordAndLineMoves)
{
    const struct {
        const wchar_t* text;
        int from;
        const char* move;
        int n;
        int to;
    } rows[] = {
        // The seven characters abc, blank, def.
        {L"abc def", 5, "wordLeft", 1, 4},
        {L"abc def", 4, "wordLeft", 1, 0},
        {L"abc def", 0, "wordRight", 1, 4},
        {L"abc def", 4, "wordRight", 1, 7},
        {L"abc def", 7, "wordLeft", 2, 0},
        {L"abc def", 0, "wordRight", 2, 7},
        {L"abc def", 0, "wordLeft", 1, 0},
        {L"a\tb\nc  d", 8, "wordLeft", 1, 7},
        {L"a\tb\nc  d", 4, "wordLeft", 1, 2},
        {L"a\tb\nc  d", 2, "wordRight", 1, 4},
        {L"a\tb\nc  d", 4, "wordRight", 1, 7},
        // Lines.
        {L"abc\ndefgh\nij", 6, "lineStart", 1, 4},
        {L"abc\ndefgh\nij", 6, "lineEnd", 1, 9},
        {L"abc\ndefgh\nij", 4, "lineStart", 1, 4},
        {L"abc\ndefgh\nij", 11, "lineEnd", 1, 12},
        {L"abc\ndefgh\nij", 6, "lineUp", 1, 2},
        {L"abc\ndefgh\nij", 8, "lineUp", 1, 3},
        {L"abc\ndefgh\nij", 1, "lineUp", 1, 1},
        {L"abc\ndefgh\nij", 2, "lineDown", 1, 6},
        {L"abc\ndefgh\nij", 8, "lineDown", 1, 12},
        {L"abc\ndefgh\nij", 11, "lineDown", 1, 11},
        {L"a\n\nbc", 5, "lineUp", 1, 2},
        {L"a\n\nbc", 1, "lineDown", 1, 2},
        {L"no line feeds", 6, "lineUp", 1, 6},
        {L"no line feeds", 6, "lineDown", 1, 6},
    };
    // Traced: in abc def, wordRight from 0 lands at 4, the start of def, and wordLeft from 4
    // returns to 0; in a\tb\nc  d the tab and the line feed separate words like blanks, so
    // wordRight from 4 passes c and both blanks to 7. In abc\ndefgh\nij the middle line spans
    // 4..9, so lineUp from 8 (column 4) stops at 3, the end of the shorter first line, and
    // lineDown from 8 stops at 12, the end of ij.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.move << " from " << row.from);
        LxTextDocument doc;
        doc.insertText(row.text, -1);
        LxTextCursor& c = doc.cursor();
        c.setPosition(row.from);
        // Any name other than the four checked here falls through to lineDown; n is used only by
        // the word moves.
        const std::string move = row.move;
        if (move == "wordLeft")
            c.wordLeft(row.n);
        else if (move == "wordRight")
            c.wordRight(row.n);
        else if (move == "lineStart")
            c.lineStart();
        else if (move == "lineEnd")
            c.lineEnd();
        else if (move == "lineUp")
            c.lineUp();
        else
            c.lineDown();
        // In a\n\nbc, lineUp from 5 lands on 2, the empty middle line, and lineDown from 1 lands
        // there too; a text without line feeds leaves the cursor where it was.
        EXPECT_EQ(c.position(), row.to);
    }
}
