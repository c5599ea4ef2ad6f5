#pragma once

// A label over a whole play window that shows one line of text (a stream
// failure), elided on the right to its width, with the full text as tool
// tip. The text is shown as plain text: camera names and error texts are
// never taken as markup. Showing it is the owner's decision.

#include <QLabel>

class CLiveViewEventTip : public QLabel
{
    Q_OBJECT

public:
    // host: the widget it covers, also the Qt parent.
    CLiveViewEventTip(int margin, QWidget* host);
    ~CLiveViewEventTip() override;

    void SetTipText(const QString& text);
    void ClearTipText();
    void UpdatePosition();
    bool HasText() const;

private:
    void Elide();

    QWidget* m_pHost = nullptr;
    int m_iMargin = 0;
    QString m_strTipText;
};
