/*
 * An event filter on the view runs the callback and consumes the key press, so the view does not
 * also act on it.
 */
#include "app/windows/RowKeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace {

class RowKeys : public QObject
{
public:
    RowKeys(QObject* parent, std::function<void()> open) : QObject(parent), m_open(std::move(open)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so that bit is ignored; Ctrl+Return still goes to
        // the view.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_open();
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> m_open;
};

} // namespace

void OpenRowOnKeys(QAbstractItemView* view, std::function<void()> open)
{
    // The view is the filter's parent and deletes it, so whatever `open` captures must stay valid
    // that long.
    view->installEventFilter(new RowKeys(view, std::move(open)));
}
