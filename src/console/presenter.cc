#include "console/presenter.h"

#include <algorithm>

namespace talliros {

void Presenter::take(const ScreenModel& model) {
  sent_.resize(model.width(), model.height(), model.windowBottom());
  if (screen_ != nullptr) screen_->take(model.windowBottom());
}

ScreenSize Presenter::size() const {
  return screen_ != nullptr ? screen_->size() : ScreenSize{80, 25};
}

bool Presenter::present(ScreenModel& model) {
  const ScreenModel::Events events = model.takeEvents();
  if (screen_ == nullptr) return true;
  Screen& screen = *screen_;
  if (forgotten_ || sent_.width() != model.width() || sent_.height() != model.height() ||
      sent_.windowBottom() != model.windowBottom()) {
    forgotten_ = false;
    sent_.resize(model.width(), model.height(), model.windowBottom());
    screen.setScrollWindow(model.windowBottom());
    screen.clear();  // the cursor at 1,1, as in what was sent
    // Shown only while the editor waits, also when the terminal was given
    // back to someone else in between (a stop) and shows it now.
    screen.showCursor(model.cursorShown());
    sent_.setCursorShown(model.cursorShown());
  } else {
    if (events.cleared) {
      screen.clear();
      sent_.clear();
    }
    // The window's rows move as the model's did; what scrolled in is sent
    // with the cells.
    const int scrolls = std::min(events.scrolls, model.windowBottom());
    for (int i = 0; i < scrolls; ++i) {
      screen.scrollUp();
      sent_.scrollWindow();
    }
    // Where a screen leaves its cursor after a scroll is its own affair:
    // the cursor is placed again below.
    if (scrolls > 0) sent_.moveCursor(0, 0);
  }
  sendCells(model);
  // The cursor where the model has it; a row just filled keeps it on its
  // last column.
  const int row = model.cursorRow();
  const int column = std::min(model.cursorColumn(), model.width());
  if (row != sent_.cursorRow() || column != sent_.cursorColumn()) {
    screen.place(row, column);
    sent_.moveCursor(row, column);
  }
  if (model.cursorShown() != sent_.cursorShown()) {
    screen.showCursor(model.cursorShown());
    sent_.setCursorShown(model.cursorShown());
  }
  for (int i = 0; i < events.bells; ++i) screen.ringBell();
  const ScreenModel::Place end = model.endOfOutput();
  screen.markEndOfOutput(end.row, end.column);
  if (screen.flush()) return true;
  forget();
  return false;
}

bool Presenter::showHeld() {
  if (screen_ == nullptr || screen_->showHeld()) return true;
  forget();
  return false;
}

void Presenter::sendCells(const ScreenModel& model) {
  int nextRow = 0;  // where the screen's cursor stands after the last put, when known
  int nextColumn = 0;
  for (int row = 1; row <= model.height(); ++row) {
    const std::string& wanted = model.row(row);
    const std::string& standing = sent_.row(row);
    for (int column = 1; column <= model.width(); ++column) {
      const char glyph = wanted[static_cast<std::size_t>(column - 1)];
      if (glyph == standing[static_cast<std::size_t>(column - 1)] &&
          model.written(row, column) == sent_.written(row, column)) {
        continue;
      }
      if (row != nextRow || column != nextColumn) {
        screen_->place(row, column);
        sent_.moveCursor(row, column);
      }
      screen_->put(static_cast<unsigned char>(glyph));
      sent_.write(static_cast<unsigned char>(glyph));
      nextRow = row;
      nextColumn = column + 1;
    }
  }
}

void Presenter::giveBack() {
  if (screen_ != nullptr) screen_->giveBack();
}

}  // namespace talliros
