#pragma once

// Finding and choosing rows of a model in small widgets:
// CLocationViewWidget finds rows of the view it is bound to by a typed text;
// CFilterViewContainer is a pop-up holding a view (optionally with a filter
// line); CLocationComboBox shows such a container as its drop-down;
// CFilterComboBox narrows its entries to those holding the typed text.

#include <QFrame>
#include <QPointer>

#include "OrkaGUIToolkit/BasicWidgets.h"

class QAbstractItemModel;
class QAbstractItemView;
class QToolButton;

namespace OrkaGUIToolkit {

class CMutilColumnFilterProxyModel;

class CLocationViewWidget : public QFrame
{
    Q_OBJECT

public:
    explicit CLocationViewWidget(QWidget* parent = nullptr);

    void SetView(QAbstractItemView* view);
    QAbstractItemView* GetView() const { return m_pView; }
    QLineEdit* GetLineEdit() const { return m_pEdit; }
    // Makes the next row after the view's current one whose text holds the
    // typed text current (wrapping round); false when none does.
    bool LocateNext();

private:
    bool Locate(const QModelIndex& from);
    void ShowFound(bool found);

    QPointer<QAbstractItemView> m_pView;
    QLineEdit* m_pEdit = nullptr;
    QToolButton* m_pNextBtn = nullptr;
};

class CFilterViewContainer : public QFrame
{
    Q_OBJECT

public:
    // Takes the view over. filter: a line above the view keeps only the rows
    // holding its text (and the parents of such rows).
    CFilterViewContainer(QAbstractItemView* view, bool filter, QWidget* parent = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    void SetModel(QAbstractItemModel* model);
    QAbstractItemModel* GetModel() const { return m_pModel; }
    QAbstractItemView* GetView() const { return m_pView; }
    QLineEdit* GetFilterEdit() const { return m_pFilterEdit; }
    // The model's index of a view's index.
    QModelIndex MapToModel(const QModelIndex& viewIndex) const;

signals:
    // A row was pressed; the index is the model's.
    void SignalPressed(const QModelIndex& index);

private:
    void OnFilterChanged(const QString& text);

    QAbstractItemView* m_pView = nullptr;
    QPointer<QAbstractItemModel> m_pModel;
    CMutilColumnFilterProxyModel* m_pProxy = nullptr;
    QLineEdit* m_pFilterEdit = nullptr;
};

// A combo box whose drop-down is a container given by its owner, showing the
// location model. The combo's own items are the owner's (usually the one
// chosen entry).
class CLocationComboBox : public CComboBox
{
    Q_OBJECT

public:
    explicit CLocationComboBox(QWidget* parent = nullptr, bool editable = false);

    // The container becomes the drop-down (a child of the combo).
    void SetViewContainer(CFilterViewContainer* container);
    CFilterViewContainer* GetViewContainer() const { return m_pContainer; }
    virtual void SetLocationModel(QAbstractItemModel* model);
    QAbstractItemModel* LocationModel() const { return m_pLocationModel; }
    // The drop-down's size; -1 for the combo's width or the container's own height.
    void SetViewSize(int width, int height);
    QSize GetViewSize() const { return m_viewSize; }

    void showPopup() override;
    void hidePopup() override;

private:
    QPointer<CFilterViewContainer> m_pContainer;
    QPointer<QAbstractItemModel> m_pLocationModel;
    QSize m_viewSize{-1, -1};
};

// An editable combo box: typing offers the entries that hold the text
// (case-insensitive); leaving it takes the entry typed or goes back to the
// current one, so the text always names an entry.
class CFilterComboBox : public CComboBox
{
    Q_OBJECT

public:
    explicit CFilterComboBox(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TakeTypedText();
};

} // namespace OrkaGUIToolkit
