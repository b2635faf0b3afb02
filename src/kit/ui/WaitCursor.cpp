/*
 * Constructors push a cursor on Qt's override stack and destructors pop it, so nested scopes must
 * end in reverse order.
 */
#include "ui/WaitCursor.h"

#include <QApplication>

namespace qinghe {

WaitCursor::WaitCursor() : set_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (set_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (set_)
        QApplication::restoreOverrideCursor();
}

// With no override cursor in place nothing is pushed, and set_ keeps the destructor from popping.
NormalCursor::NormalCursor() : set_(QApplication::overrideCursor() != nullptr)
{
    if (set_)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

NormalCursor::~NormalCursor()
{
    if (set_)
        QApplication::restoreOverrideCursor();
}

} // namespace qinghe
