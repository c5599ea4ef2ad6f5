#pragma once

// The watch on the logged-in account, from the start of the user interface to
// its end, whatever page is open: when the account is deleted elsewhere (the
// protocol, another client) the session ends at once. The windows of the
// previous user close (the live windows stop on the same notice) and the login
// dialog is asked until somebody logs in; its Cancel offers to close the
// program, as cancelling the login at start ends it.

#include <QObject>

class CSessionWatch : public QObject
{
    Q_OBJECT

public:
    explicit CSessionWatch(QObject* parent = nullptr);

private slots:
    void OnCurrentUserRemoved();

private:
    bool m_askingLogin = false; // a further deletion meanwhile opens no second login
};
