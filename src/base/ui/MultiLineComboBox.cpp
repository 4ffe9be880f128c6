/*
 * Wraps the entries to the drop-down width, which the delegate asks for at each size hint, and
 * fixes the list to that width before it opens.
 */
#include "MultiLineComboBox.h"

#include "VornListBox.h"

#include <QAbstractItemView>

TMultiLineComboBox::TMultiLineComboBox(QWidget* parent) : QComboBox(parent), FDropDownWidth(width())
{
    setItemDelegate(new TMultiLineItemDelegate([this] { return FDropDownWidth; }, this));
    view()->setTextElideMode(Qt::ElideNone);
}

void TMultiLineComboBox::showPopup()
{
    view()->setFixedWidth(FDropDownWidth);
    QComboBox::showPopup();
}
