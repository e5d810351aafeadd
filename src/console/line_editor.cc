#include "console/line_editor.h"

namespace talliros {
namespace {

constexpr int tabWidth = 8;

bool isWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128;
}

bool wordByteAt(const EditLine& line, std::size_t index) {
  return isWordByte(static_cast<unsigned char>(line.text[index]));
}

// Overwrites the byte under the cursor, or inserts before it in insert mode
// and at the end of the line; refused when the line would grow too long.
bool typeByte(EditLine& line, unsigned char byte) {
  if (line.insertMode || line.cursor == line.text.size()) {
    if (line.text.size() >= maxLineLength) return false;
    line.text.insert(line.cursor, 1, static_cast<char>(byte));
  } else {
    line.text[line.cursor] = static_cast<char>(byte);
  }
  ++line.cursor;
  return true;
}

// To the start of the next word, or to the end of the line.
void moveWordRight(EditLine& line) {
  const std::size_t size = line.text.size();
  while (line.cursor < size && wordByteAt(line, line.cursor)) ++line.cursor;
  while (line.cursor < size && !wordByteAt(line, line.cursor)) ++line.cursor;
}

// To the start of this word or the one before it.
void moveWordLeft(EditLine& line) {
  while (line.cursor > 0 && !wordByteAt(line, line.cursor - 1)) --line.cursor;
  while (line.cursor > 0 && wordByteAt(line, line.cursor - 1)) --line.cursor;
}

EditOutcome typeTab(EditLine& line) {
  do {
    if (!typeByte(line, ' ')) return EditOutcome::beep;
  } while ((line.tabOrigin + static_cast<int>(line.cursor)) % tabWidth != 0);
  return EditOutcome::editing;
}

}  // namespace

EditOutcome applyKey(EditLine& line, Key key) {
  switch (key.code) {
    case KeyCode::nothing: return EditOutcome::editing;
    case KeyCode::character:
      return typeByte(line, key.byte) ? EditOutcome::editing : EditOutcome::beep;
    case KeyCode::tab: return typeTab(line);
    case KeyCode::enter: return EditOutcome::accepted;
    case KeyCode::breakKey: return EditOutcome::breakKey;
    case KeyCode::noFunction: return EditOutcome::beep;
    case KeyCode::insert: line.insertMode = !line.insertMode; return EditOutcome::editing;
    case KeyCode::backspace:
      if (line.cursor > 0) line.text.erase(--line.cursor, 1);
      return EditOutcome::editing;
    case KeyCode::deleteKey:
      if (line.cursor < line.text.size()) line.text.erase(line.cursor, 1);
      return EditOutcome::editing;
    default: break;
  }
  // The rest move the cursor or clear text, and all end insert mode.
  line.insertMode = false;
  switch (key.code) {
    case KeyCode::left:
      if (line.cursor > 0) --line.cursor;
      break;
    case KeyCode::right:
      if (line.cursor < line.text.size()) {
        ++line.cursor;
      } else if (!typeByte(line, ' ')) {
        return EditOutcome::beep;
      }
      break;
    case KeyCode::home: line.cursor = 0; break;
    case KeyCode::end: line.cursor = line.text.size(); break;
    case KeyCode::wordLeft: moveWordLeft(line); break;
    case KeyCode::wordRight: moveWordRight(line); break;
    case KeyCode::deleteToEnd: line.text.erase(line.cursor); break;
    case KeyCode::escape:
      line.text.clear();
      line.cursor = 0;
      break;
    default: break;
  }
  return EditOutcome::editing;
}

}  // namespace talliros
