#pragma once

// What the server pages share until they land: one centred line telling the
// operator the page is not there yet.

#include <QWidget>

class QLabel;

class CServerPagePlaceholder : public QWidget
{
    Q_OBJECT

public:
    QString GetText() const;

protected:
    CServerPagePlaceholder(const QString& text, QWidget* parent);

private:
    QLabel* m_pText;
};
