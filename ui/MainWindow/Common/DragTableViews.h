#pragma once

// Tables whose rows are dragged onto other views: the device channel table
// (the row number as payload), the discovered-device table (no payload) and
// the storage server table that takes any drop from inside the program.

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include "OrkaGUIToolkit/Views.h"

class CDragableTableView : public OrkaGUIToolkit::CTableView
{
    Q_OBJECT

public:
    explicit CDragableTableView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_dragStartPos;
    QString m_mimeFormat;
};

class CTableViewDrag : public OrkaGUIToolkit::CTableView
{
    Q_OBJECT

public:
    explicit CTableViewDrag(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_dragStartPos;
    QModelIndex m_pressIndex;
};

class CTableViewWithStatus : public OrkaGUIToolkit::CTableView
{
    Q_OBJECT

public:
    explicit CTableViewWithStatus(QWidget* parent = nullptr);

    // Whether the cell shows a status the page explains on hover (role 572).
    virtual bool IsStatusIndex(const QModelIndex& index);

signals:
    void SignalModelIndexMouseOn(const QModelIndex& index);
    void SignalModelIndexMouseLeave();
    void SignalOnlineDeviceDrop();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
