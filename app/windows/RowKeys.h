#pragma once
// Enter, Return and Space on a list's row do what a double click on it does, so that every row can
// be opened from the keyboard.

#include <functional>

class QAbstractItemView;

void OpenRowOnKeys(QAbstractItemView* view, std::function<void()> open);
