#pragma once
// The base of the main window and of the child windows, which are not cached. Handing one out as an
// interface pointer only borrows it.

#include "uiknowsobject.h"

#include <QMainWindow>

class TfIKnowsForm : public QMainWindow, public TIKnowsObject
{
    Q_OBJECT
public:
    explicit TfIKnowsForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QMainWindow(parent, flags)
    {
    }
};
