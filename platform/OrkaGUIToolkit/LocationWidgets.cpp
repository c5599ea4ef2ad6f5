/*
 * Search lines and pop-up lists over item views. The search line passes its text and a starting
 * index to FindNextMatch and makes the row found current. The container puts a filter proxy
 * between model and view when asked to, and turns pressed indexes back into the model's own before
 * it reports them. The location combo opens such a container in place of its list and remembers
 * the model, so container and model may be set in either order. The filtering combo lets its
 * completer offer entries and settles the typed text on Enter, on a choice or when the focus
 * leaves.
 */
#include "OrkaGUIToolkit/LocationWidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"

namespace OrkaGUIToolkit {

// CLocationViewWidget

CLocationViewWidget::CLocationViewWidget(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("m_pEdit"));
    m_pEdit->setPlaceholderText(tr("Search"));
    m_pEdit->setClearButtonEnabled(true);
    m_pNextBtn = new QToolButton(this);
    m_pNextBtn->setObjectName(QStringLiteral("m_pNextBtn"));
    m_pNextBtn->setText(tr("Next"));
    m_pNextBtn->setToolTip(tr("Find next"));
    layout->addWidget(m_pEdit, 1);
    layout->addWidget(m_pNextBtn);
    // Typing finds the first row from the top; Enter and the button the next.
    connect(m_pEdit, &QLineEdit::textEdited, this, [this] { Locate(QModelIndex()); });
    connect(m_pEdit, &QLineEdit::returnPressed, this, &CLocationViewWidget::LocateNext);
    connect(m_pNextBtn, &QToolButton::clicked, this, &CLocationViewWidget::LocateNext);
}

void CLocationViewWidget::SetView(QAbstractItemView* view) { m_pView = view; }

// Starts from the view's current row, so repeated calls step through the matches; without a view
// an invalid index is passed and Locate refuses it.
bool CLocationViewWidget::LocateNext() { return Locate(m_pView != nullptr ? m_pView->currentIndex() : QModelIndex()); }

// An invalid `from` searches from the top. A row found becomes the view's current one, which is
// where LocateNext goes on from.
bool CLocationViewWidget::Locate(const QModelIndex& from)
{
    const QString text = m_pEdit->text().trimmed();
    if (m_pView == nullptr || m_pView->model() == nullptr || text.isEmpty()) {
        // Nothing to look for is no failed search: the red is taken away although the result is
        // false.
        ShowFound(true);
        return false;
    }
    const QModelIndex found = FindNextMatch(m_pView->model(), from, text);
    ShowFound(found.isValid());
    if (!found.isValid())
        return false;
    m_pView->setCurrentIndex(found);
    m_pView->scrollTo(found); // a tree expands the parents
    return true;
}

void CLocationViewWidget::ShowFound(bool found)
{
    // A text that finds nothing shows red.
    m_pEdit->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit{color: rgb(220, 0, 0);}"));
    // The same state as a dynamic property, for code that holds the line edit and needs the
    // outcome of the last search.
    m_pEdit->setProperty("notFound", !found);
}

// CFilterViewContainer

CFilterViewContainer::CFilterViewContainer(QAbstractItemView* view, bool filter, QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), m_pView(view)
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    if (filter) {
        m_pFilterEdit = new QLineEdit(this);
        m_pFilterEdit->setObjectName(QStringLiteral("m_pFilterEdit"));
        m_pFilterEdit->setPlaceholderText(tr("Filter"));
        m_pFilterEdit->setClearButtonEnabled(true);
        layout->addWidget(m_pFilterEdit);
        // The proxy exists only together with the filter line; a null m_pProxy marks a container
        // that shows its model directly.
        m_pProxy = new CMutilColumnFilterProxyModel(this);
        // textChanged, unlike textEdited, also fires for texts set by code, so the rows follow
        // these too.
        connect(m_pFilterEdit, &QLineEdit::textChanged, this, &CFilterViewContainer::OnFilterChanged);
    }
    if (m_pView != nullptr) {
        // The view becomes a child of the container and is destroyed with it.
        m_pView->setParent(this);
        layout->addWidget(m_pView, 1);
        connect(m_pView, &QAbstractItemView::pressed, this,
                [this](const QModelIndex& index) { emit SignalPressed(MapToModel(index)); });
    }
}

void CFilterViewContainer::SetModel(QAbstractItemModel* model)
{
    // Keeps the caller's model, not the proxy, so that GetModel and the indexes in SignalPressed
    // speak of the same model.
    m_pModel = model;
    if (m_pView == nullptr)
        return;
    if (m_pProxy != nullptr) {
        m_pProxy->setSourceModel(model);
        m_pView->setModel(m_pProxy);
    } else {
        m_pView->setModel(model);
    }
}

QModelIndex CFilterViewContainer::MapToModel(const QModelIndex& viewIndex) const
{
    // An index that is not the proxy's passes unchanged. With a filter that leaves source row 5 as
    // the first one shown, the proxy's row 0 comes back as row 5.
    if (m_pProxy != nullptr && viewIndex.model() == m_pProxy)
        return m_pProxy->mapToSource(viewIndex);
    return viewIndex;
}

void CFilterViewContainer::OnFilterChanged(const QString& text)
{
    // FixedString takes the text literally, so a dot or a star typed by the operator matches
    // itself. The proxy needs no null check: this slot is connected only where the proxy is made.
    m_pProxy->SetCoustomFilter(QRegExp(text.trimmed(), Qt::CaseInsensitive, QRegExp::FixedString));
    // The rows found may stand deep in a tree: show them.
    if (auto* tree = qobject_cast<QTreeView*>(m_pView)) {
        // An emptied filter closes the whole tree, including branches that were open before the
        // filtering began.
        if (text.trimmed().isEmpty())
            tree->collapseAll();
        else
            tree->expandAll();
    }
}

// CLocationComboBox

CLocationComboBox::CLocationComboBox(QWidget* parent, bool editable) : CComboBox(parent) { setEditable(editable); }

void CLocationComboBox::SetViewContainer(CFilterViewContainer* container)
{
    // The former container is hidden, not deleted, and remains whose child it was.
    if (m_pContainer != nullptr && m_pContainer != container)
        m_pContainer->hide();
    m_pContainer = container;
    if (container == nullptr)
        return;
    // The Popup flag makes the container a window of its own although it is a child of the combo.
    // One that is already the combo's child keeps the flags it was created with.
    if (container->parentWidget() != this)
        container->setParent(this, container->windowFlags() | Qt::Popup);
    container->hide();
    // Catches up on a model set before there was a container; SetLocationModel serves the other
    // order.
    if (m_pLocationModel != nullptr)
        container->SetModel(m_pLocationModel);
}

void CLocationComboBox::SetLocationModel(QAbstractItemModel* model)
{
    m_pLocationModel = model;
    if (m_pContainer != nullptr)
        m_pContainer->SetModel(model);
}

void CLocationComboBox::SetViewSize(int width, int height) { m_viewSize = QSize(width, height); }

void CLocationComboBox::showPopup()
{
    if (m_pContainer == nullptr) {
        CComboBox::showPopup();
        return;
    }
    // `this->` is needed, as the local name already hides the member function in its own
    // initialiser. A size of 0 is taken as given; only negative values mean the default.
    const int width = m_viewSize.width() >= 0 ? m_viewSize.width() : this->width();
    const int height = m_viewSize.height() >= 0 ? m_viewSize.height() : m_pContainer->sizeHint().height();
    // Starts one pixel below the combo: with the combo at y = 100 and 24 high, the pop-up begins
    // at 124.
    QRect popup(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), QSize(width, height));
    // Above the combo when there is no room below it.
    const QScreen* screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
    if (screen != nullptr && popup.bottom() > screen->availableGeometry().bottom())
        popup.moveBottom(mapToGlobal(QPoint(0, -1)).y());
    // The last word on the place: when neither side has room, the rectangle is pushed into the
    // screen's area and may cover the combo.
    m_pContainer->setGeometry(GetAvailableGeometry(popup, this));
    m_pContainer->show();
    m_pContainer->raise();
    m_pContainer->activateWindow();
    // The filter line comes first, so that typing narrows the rows at once; without one the view
    // takes the arrow keys.
    if (m_pContainer->GetFilterEdit() != nullptr)
        m_pContainer->GetFilterEdit()->setFocus();
    else if (m_pContainer->GetView() != nullptr)
        m_pContainer->GetView()->setFocus();
}

void CLocationComboBox::hidePopup()
{
    if (m_pContainer != nullptr)
        m_pContainer->hide();
    CComboBox::hidePopup();
}

// CFilterComboBox

CFilterComboBox::CFilterComboBox(QWidget* parent) : CComboBox(parent)
{
    // Must come first: a combo has neither completer nor line edit until it is editable.
    setEditable(true);
    // Enter would otherwise add the typed text as a new entry.
    setInsertPolicy(QComboBox::NoInsert);
    // The combo's own completer follows the model set later.
    QCompleter* completer = this->completer();
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    // Inline completion can only extend the start of a text; matches in the middle of an entry
    // need the pop-up list.
    completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            [this](const QString&) { TakeTypedText(); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, &CFilterComboBox::TakeTypedText);
}

void CFilterComboBox::focusOutEvent(QFocusEvent* event)
{
    // The completer's pop-up takes the focus while the operator chooses.
    if (completer() == nullptr || !completer()->popup()->isVisible())
        TakeTypedText();
    CComboBox::focusOutEvent(event);
}

// Whole texts are compared without regard to case. With "Lobby" current and "Yard" in the list,
// "yard" selects Yard, while "ya" is put back to "Lobby". Typing "LOBBY" restores the entry's own
// spelling, and with no current entry the text is emptied.
void CFilterComboBox::TakeTypedText()
{
    const int typed = findText(currentText(), Qt::MatchFixedString);
    if (typed >= 0 && typed != currentIndex())
        setCurrentIndex(typed);
    else
        setEditText(itemText(currentIndex()));
}

} // namespace OrkaGUIToolkit
