#pragma once
// The text area as the area's tests drive it: made, shown on screen at a size and, unless the pictures must
// show no caret, given the keyboard focus in an active window; and ended, with the character set put back.

#include "ByteMemo.h"
#include "CodePage.h"

#include <QApplication>
#include <QSize>
#include <QTest>
#include <memory>

enum class Focus { Given, None };

// A shown area, or null when the window system did not show it.
inline ByteMemo *showMemo(QSize size, Focus focus, const QFont *font = nullptr)
{
    auto memo = std::unique_ptr<ByteMemo>(font ? new ByteMemo(*font, nullptr) : new ByteMemo);
    memo->resize(size);
    memo->show();
    if (!QTest::qWaitForWindowExposed(memo.get()))
        return nullptr;
    if (focus == Focus::Given) {
        memo->setFocus();
        memo->activateWindow();
    } else {
        memo->clearFocus();
    }
    return memo.release();
}

// Deletes the area and selects Windows-1252 again; the windows left open, which should be none.
inline qsizetype endMemo(ByteMemo *&memo)
{
    delete memo;
    memo = nullptr;
    CodePage::select(CodePage::Set::Windows1252);
    return QApplication::topLevelWidgets().size();
}
