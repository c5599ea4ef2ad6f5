#pragma once

// CUserMgrModel: the user list of the account management page for the user
// logged in now: a running number, the name (with the user ID under role 33)
// and the role text of every user that user may see. The super user's and an
// administrator's lists start with the "All User" row, which the page hides.

#include <QStandardItemModel>

class CUserMgrModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum
    {
        UserIDRole = Qt::UserRole + 1,
    };

    explicit CUserMgrModel(QObject* parent = nullptr);
    ~CUserMgrModel() override;

    // Rebuilds every row from the user configuration; empty while nobody is
    // logged in.
    void UpdateUserList();

private:
    void AppendRow(const QString& number, const QString& name, const QVariant& id, const QString& role);
};
