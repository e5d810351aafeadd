/*
 * Drives the line editor without a terminal: each test builds an EditLine, passes keys to
 * applyKey() and checks the changed line and the returned outcome. The line carries all the state
 * from one key to the next: text, cursor, insert mode and the column where tabs start counting.
 * The outcome tells whether editing goes on, the line is accepted, a break was typed or a beep is
 * due.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talliros {
namespace {

// The cast keeps the byte in 0 to 255 where char is signed.
Key ch(char c) { return {KeyCode::character, static_cast<unsigned char>(c)}; }
Key key(KeyCode code) { return {code}; }

// The cursor is an index into the text, from 0 up to and including its length, where it stands
// after the last character. The tab origin keeps its default; the tab test sets it itself.
EditLine lineWith(std::string text, std::size_t cursor, bool insertMode = false) {
  EditLine line;
  line.text = std::move(text);
  line.cursor = cursor;
  line.insertMode = insertMode;
  return line;
}

// Applies the keys in turn and gives the outcome of the last one.
EditOutcome apply(EditLine& line, const std::vector<Key>& keys) {
  // An empty key list gives editing. The outcome of an earlier key is lost, so a beep halfway
  // through a list would not be seen.
  EditOutcome outcome = EditOutcome::editing;
  for (const Key& k : keys) outcome = applyKey(line, k);
  return outcome;
}

// The start line and the keys come first; the text, cursor and insert mode after them are what the
// line must hold once all the keys are applied.
struct EditCase {
  const char* what;
  EditLine start;
  std::vector<Key> keys;
  std::string text;
  std::size_t cursor;
  bool insertMode;
};

TEST(LineEditorTest, EditsTheLine) {
  // For the word moves, "radio file.b90" has words starting at 0, 6 and 11 and a length of 14.
  // Ctrl+Left goes from 14 to 11, and from inside "file" at 8 to its start at 6. Ctrl+Right in the
  // last word has no further word to reach and stops at 14.
  const EditCase cases[] = {
      {"types at the end", lineWith("", 0), {ch('a'), ch('b')}, "ab", 2, false},
      {"overwrites by default", lineWith("abc", 0), {ch('X')}, "Xbc", 1, false},
      {"Ins inserts",
       lineWith("abc", 1),
       {key(KeyCode::insert), ch('X'), ch('Y')},
       "aXYbc",
       3,
       true},
      {"Ins again overwrites",
       lineWith("abc", 0, true),
       {key(KeyCode::insert), ch('X')},
       "Xbc",
       1,
       false},
      {"Backspace", lineWith("abc", 2), {key(KeyCode::backspace)}, "ac", 1, false},
      {"Backspace at the start", lineWith("abc", 0), {key(KeyCode::backspace)}, "abc", 0, false},
      {"Del", lineWith("abc", 1), {key(KeyCode::deleteKey)}, "ac", 1, false},
      {"Del at the end", lineWith("abc", 3), {key(KeyCode::deleteKey)}, "abc", 3, false},
      {"Left", lineWith("abc", 2), {key(KeyCode::left)}, "abc", 1, false},
      {"Left at the start", lineWith("abc", 0), {key(KeyCode::left)}, "abc", 0, false},
      {"Right", lineWith("abc", 1), {key(KeyCode::right)}, "abc", 2, false},
      {"Right at the end types a blank", lineWith("ab", 2), {key(KeyCode::right)}, "ab ", 3, false},
      {"Home", lineWith("abc", 2), {key(KeyCode::home)}, "abc", 0, false},
      {"End", lineWith("abc", 1), {key(KeyCode::end)}, "abc", 3, false},
      {"Ctrl+End deletes to the end",
       lineWith("abcdef", 2),
       {key(KeyCode::deleteToEnd)},
       "ab",
       2,
       false},
      {"Esc deletes the line", lineWith("abcdef", 3), {key(KeyCode::escape)}, "", 0, false},
      {"byte 10 does nothing", lineWith("abc", 1), {key(KeyCode::nothing)}, "abc", 1, false},
      // Word moves: letters and digits make words; "." and blanks part them.
      {"Ctrl+Left",
       lineWith("radio file.b90", 14),
       {key(KeyCode::wordLeft)},
       "radio file.b90",
       11,
       false},
      {"Ctrl+Left inside a word",
       lineWith("radio file.b90", 8),
       {key(KeyCode::wordLeft)},
       "radio file.b90",
       6,
       false},
      {"Ctrl+Left twice",
       lineWith("radio file.b90", 11),
       {key(KeyCode::wordLeft), key(KeyCode::wordLeft)},
       "radio file.b90",
       0,
       false},
      {"Ctrl+Left at the start", lineWith("  ab", 1), {key(KeyCode::wordLeft)}, "  ab", 0, false},
      {"Ctrl+Right",
       lineWith("radio file.b90", 0),
       {key(KeyCode::wordRight)},
       "radio file.b90",
       6,
       false},
      {"Ctrl+Right from a blank",
       lineWith("radio file.b90", 5),
       {key(KeyCode::wordRight)},
       "radio file.b90",
       6,
       false},
      {"Ctrl+Right in the last word",
       lineWith("radio file.b90", 12),
       {key(KeyCode::wordRight)},
       "radio file.b90",
       14,
       false},
  };
  for (const EditCase& c : cases) {
    // The cases are const and applyKey() changes its line, so each one works on a copy.
    EditLine line = c.start;
    EXPECT_EQ(apply(line, c.keys), EditOutcome::editing) << c.what;
    EXPECT_EQ(line.text, c.text) << c.what;
    EXPECT_EQ(line.cursor, c.cursor) << c.what;
    EXPECT_EQ(line.insertMode, c.insertMode) << c.what;
  }
}

TEST(LineEditorTest, MovesAndClearsEndInsertModeWhileDeletionsKeepIt) {
  struct ModeCase {
    KeyCode code;
    bool insertModeAfter;
  };
  const ModeCase cases[] = {
      {KeyCode::left, false},        {KeyCode::right, false},    {KeyCode::home, false},
      {KeyCode::end, false},         {KeyCode::wordLeft, false}, {KeyCode::wordRight, false},
      {KeyCode::deleteToEnd, false}, {KeyCode::escape, false},   {KeyCode::backspace, true},
      {KeyCode::deleteKey, true},
  };
  for (const ModeCase& c : cases) {
    // The cursor stands on the blank in the middle, so every move has somewhere to go and every
    // deletion has something to delete.
    EditLine line = lineWith("ab cd", 2, true);
    applyKey(line, key(c.code));
    EXPECT_EQ(line.insertMode, c.insertModeAfter) << static_cast<int>(c.code);
  }
  // Also Left at the start, which moves nothing.
  EditLine line = lineWith("ab", 0, true);
  applyKey(line, key(KeyCode::left));
  EXPECT_FALSE(line.insertMode);
}

TEST(LineEditorTest, TabTypesBlanksToTheNextStopCountingTheColumnsBeforeTheLine) {
  struct TabCase {
    int tabOrigin;
    std::string text;
    std::size_t cursor;
    std::string after;
  };
  // Stops come every 8 columns, counted from the origin plus the cursor. Column 3 takes 5 blanks
  // to reach 8, column 63 takes 1 to reach 64, and a column already on a stop takes a full 8.
  const TabCase cases[] = {
      {0, "", 0, std::string(8, ' ')},
      {0, "abc", 3, "abc     "},
      {0, std::string(8, 'a'), 8, std::string(8, 'a') + std::string(8, ' ')},  // on a stop
      {63, "", 0, " "},                          // after a 61-column prompt and "? "
      {6, "ab", 2, "ab" + std::string(8, ' ')},  // column 6 + 2 is a stop: a whole tab
  };
  for (const TabCase& c : cases) {
    EditLine line = lineWith(c.text, c.cursor);
    line.tabOrigin = c.tabOrigin;
    EXPECT_EQ(applyKey(line, key(KeyCode::tab)), EditOutcome::editing);
    EXPECT_EQ(line.text, c.after) << "origin " << c.tabOrigin << ", [" << c.text << "]";
    // Every case starts with the cursor at the end of its text, so after the blanks it must be at
    // the end again.
    EXPECT_EQ(line.cursor, c.after.size());
  }
}

TEST(LineEditorTest, RefusesToGrowPast255BytesWithABeep) {
  const std::string full(maxLineLength, 'a');
  struct LimitCase {
    const char* what;
    EditLine start;
    Key key;
    std::string text;
  };
  // A beep does not always mean an unchanged line: the tab adds the 5 blanks that take 250 bytes
  // to 255 and beeps because the stop lies further on. The other three leave the full line as it
  // was.
  const LimitCase cases[] = {
      {"typing at the end", lineWith(full, full.size()), ch('x'), full},
      {"inserting", lineWith(full, 10, true), ch('x'), full},
      {"Right at the end", lineWith(full, full.size()), key(KeyCode::right), full},
      {"Tab partway", lineWith(std::string(250, 'a'), 250), key(KeyCode::tab),
       std::string(250, 'a') + std::string(5, ' ')},
  };
  for (const LimitCase& c : cases) {
    EditLine line = c.start;
    EXPECT_EQ(applyKey(line, c.key), EditOutcome::beep) << c.what;
    EXPECT_EQ(line.text, c.text) << c.what;
  }
  // Overwriting does not grow the line.
  EditLine line = lineWith(full, 0);
  // Insert mode is off and the cursor is on the first byte, so 'x' replaces it and the length
  // stays 255.
  EXPECT_EQ(applyKey(line, ch('x')), EditOutcome::editing);
  EXPECT_EQ(line.text, "x" + full.substr(1));
  // Up to the limit itself is allowed.
  line = lineWith(full.substr(1), full.size() - 1);
  // The line starts with 254 bytes, so one more reaches 255 without a beep.
  EXPECT_EQ(applyKey(line, ch('x')), EditOutcome::editing);
  EXPECT_EQ(line.text.size(), maxLineLength);
}

TEST(LineEditorTest, EnterBreakAndKeysWithoutAFunction) {
  // One line goes through all three keys, so the checks at the end show that none of them changes
  // the text or the cursor. Enter in particular leaves the text in place for the caller to take.
  EditLine line = lineWith("abc", 1);
  EXPECT_EQ(applyKey(line, key(KeyCode::enter)), EditOutcome::accepted);
  EXPECT_EQ(applyKey(line, key(KeyCode::breakKey)), EditOutcome::breakKey);
  EXPECT_EQ(applyKey(line, key(KeyCode::noFunction)), EditOutcome::beep);
  EXPECT_EQ(line.text, "abc");
  EXPECT_EQ(line.cursor, 1u);
}

}  // namespace
}  // namespace talliros
