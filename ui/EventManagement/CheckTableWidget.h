#pragma once

// The table of every linkage list on the event pages: one checkable column
// with a checkable header, unchecked at first.

#include "OrkaGUIToolkit/Widgets.h"

class CCheckTableWidget : public OrkaGUIToolkit::CTableWidget
{
    Q_OBJECT

public:
    explicit CCheckTableWidget(QWidget* parent = nullptr);

    // Unchecks column 0 of every row; the rows and the header's box stay.
    void UncheckAll();
};
