#pragma once
// A combo box whose entries wrap over several lines in its dropped-down list.

#include <QComboBox>

class TMultiLineComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TMultiLineComboBox(QWidget* parent = nullptr);

    int GetDropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int value) { FDropDownWidth = value; }

    void showPopup() override;

private:
    int FDropDownWidth;
};
