#pragma once

// A one-line header that opens and closes a panel below it: a label and a
// small checkable button whose picture shows expand or shrink, with a hover
// look. The owner shows and hides the panel on SignalClicked.

#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;

namespace Orka6300 {

class CAdvancedSearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAdvancedSearchWidget(QWidget* parent = nullptr);

    // The style sheet of a state.
    static QString StyleSheet(bool inside, bool checked);

    QToolButton* Button() const { return m_pAdvancedSearchTbtn; }
    QLabel* Label() const { return m_pLabel; }

signals:
    // The button's new checked state.
    void SignalClicked(bool checked);

public slots:
    void OnUpdateStyle();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFrame* m_pAdvancedBottomFrame;
    QLabel* m_pLabel;
    QToolButton* m_pAdvancedSearchTbtn;
};

} // namespace Orka6300
