/*
 * Turns a tester's gestures into Qt mouse and key events, so that a test reaches the page and the
 * dialog along the path real input takes. CPageDriver owns and shows its page and finds users by
 * the name in column 1; CDialogDriver borrows a dialog made elsewhere, which must outlive it. Both
 * look a widget up by object name when it is asked for, and record a failure if it is missing. In
 * the dialog a type is picked first, which fills the right tree, and the object helpers then read
 * and tick what that tree holds.
 */
#pragma once

// Drives the account page and the user dialog as a person would: rows picked
// by their names, fields typed key by key, buttons and check boxes clicked.

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Views.h"
#include "tests/support/ItemViewClicks.h"
#include "ui/UserManage/Model/UserMgrModel.h"
#include "ui/UserManage/Model/UserPmsModel.h"
#include "ui/UserManage/UserConfigDialog.h"
#include "ui/UserManage/UserManagement.h"

namespace usertest {

// Replaces what the field holds: the selection goes with the Backspace before the new keys come.
// An empty text therefore clears the field, since keyClicks then sends nothing.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

using testsupport::ClickBox;

// A row clicked beside its check box.
inline void ClickRow(QAbstractItemView* view, const QModelIndex& index)
{
    // The click below must land inside the viewport, so a row outside the visible part is scrolled
    // in before its rectangle is taken.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center() + QPoint(20, 0));
}

class CPageDriver
{
public:
    CPageDriver()
    {
        page.resize(900, 500);
        page.show();
    }

    // EXPECT and not ASSERT, because ASSERT macros need a function returning void. A missing
    // widget is recorded under its name and the null pointer is still returned.
    template <class T>
    T* Get(const char* name) const
    {
        T* widget = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QAbstractItemView* View() const { return Get<QAbstractItemView>("m_pUserTreeView"); }
    QPushButton* AddButton() const { return Get<QPushButton>("pAddBtn"); }
    QPushButton* ModifyButton() const { return Get<QPushButton>("pModifyBtn"); }
    QPushButton* RemoveButton() const { return Get<QPushButton>("pRemoveBtn"); }
    CUserMgrModel* Model() const { return page.Model(); }

    // The names of the rows the list shows.
    QStringList Shown() const
    {
        // The list must be a QTableView: isRowHidden(int) is not part of QAbstractItemView, and
        // View() checks no more than that base class.
        auto* table = static_cast<QTableView*>(View());
        QStringList names;
        for (int row = 0; row < Model()->rowCount(); ++row)
            if (!table->isRowHidden(row))
                names << Model()->index(row, 1).data().toString();
        return names;
    }
    // The first row of that name in model order, hidden rows included, or -1. With two users of
    // one name the second cannot be reached this way.
    int RowOf(const QString& name) const
    {
        for (int row = 0; row < Model()->rowCount(); ++row)
            if (Model()->index(row, 1).data().toString() == name)
                return row;
        return -1;
    }
    QRect RowRect(const QString& name) const { return View()->visualRect(Model()->index(RowOf(name), 1)); }
    void Click(const QString& name, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, modifiers, RowRect(name).center());
    }
    void DoubleClick(const QString& name)
    {
        // The plain click comes first, as with a real mouse: an item view takes a double click on
        // an index it has not seen pressed for a mere press.
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, RowRect(name).center());
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, RowRect(name).center());
    }
    QString CurrentName() const { return Model()->index(View()->currentIndex().row(), 1).data().toString(); }

    CUserManagement page;
};

class CDialogDriver
{
public:
    explicit CDialogDriver(CUserConfigDlg* dialog) : d(dialog) {}

    template <class T>
    T* Get(const char* name) const
    {
        T* widget = d->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* TypeBox() const { return Get<QComboBox>("pUserType"); }
    QLineEdit* Name() const { return Get<QLineEdit>("pUserName"); }
    QLineEdit* Password() const { return Get<QLineEdit>("pPassword"); }
    QLineEdit* Verify() const { return Get<QLineEdit>("pVerifyPassword"); }
    OrkaGUIToolkit::CTableView* Types() const { return Get<OrkaGUIToolkit::CTableView>("m_pLeftTreeView"); }
    OrkaGUIToolkit::CTreeView* Objects() const { return Get<OrkaGUIToolkit::CTreeView>("m_pRightTreeView"); }
    CUserPmsModel* Source() const { return d->SourceModel(); }
    CUserPmsDestModel* Dest() const { return d->DestModel(); }

    QStringList Roles() const
    {
        QStringList roles;
        for (int i = 0; i < TypeBox()->count(); ++i)
            roles << TypeBox()->itemText(i);
        return roles;
    }
    // A text the box does not hold gives index -1, which leaves the box with no choice.
    void ChooseRole(const QString& text) { TypeBox()->setCurrentIndex(TypeBox()->findText(text)); }
    // Skips disabled fields, so one call serves roles that may change only a part. The password
    // field's state decides for the verify field too.
    void Fill(const QString& name, const QString& password, const QString& verify)
    {
        if (Name()->isEnabled())
            Type(Name(), name);
        if (Password()->isEnabled()) {
            Type(Password(), password);
            Type(Verify(), verify);
        }
    }
    // The dialog's cancel button is the one labelled "Save", and its confirm button gives the
    // default permissions.
    void Save() { QTest::mouseClick(d->GetCancelBtn(), Qt::LeftButton); }
    void DefaultPermission() { QTest::mouseClick(d->GetConfirmBtn(), Qt::LeftButton); }
    void HeaderBox()
    {
        auto* header = qobject_cast<OrkaGUIToolkit::CCheckHeaderView*>(Types()->horizontalHeader());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->CheckBoxRect(0).center());
    }

    QModelIndex TypeRow(const QString& text) const
    {
        for (int row = 0; row < Source()->rowCount(); ++row)
            if (Source()->index(row, 0).data().toString() == text)
                return Source()->index(row, 0);
        return QModelIndex();
    }
    QStringList TypeTexts() const
    {
        QStringList texts;
        for (int row = 0; row < Source()->rowCount(); ++row)
            texts << Source()->index(row, 0).data().toString();
        return texts;
    }
    // A type that is not listed reads as Unchecked, because an invalid index gives an empty value
    // and so 0.
    Qt::CheckState TypeState(const QString& text) const
    {
        return static_cast<Qt::CheckState>(TypeRow(text).data(Qt::CheckStateRole).toInt());
    }
    // Shows the type's objects, as a click on its row does.
    void Pick(const QString& text) { ClickRow(Types(), TypeRow(text)); }
    void TickType(const QString& text) { ClickBox(Types(), TypeRow(text)); }

    // Top-level rows of the right tree, and rows below one.
    QStringList ObjectTexts(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList texts;
        for (int row = 0; row < Dest()->rowCount(parent); ++row)
            texts << Dest()->index(row, 0, parent).data().toString();
        return texts;
    }
    // Looks only at the direct children of the parent; a camera is found by passing its group.
    QModelIndex Object(const QString& text, const QModelIndex& parent = QModelIndex()) const
    {
        for (int row = 0; row < Dest()->rowCount(parent); ++row)
            if (Dest()->index(row, 0, parent).data().toString() == text)
                return Dest()->index(row, 0, parent);
        return QModelIndex();
    }
    void TickObject(const QModelIndex& index)
    {
        // A row in a collapsed branch has no rectangle to click. Only the direct parent is
        // expanded.
        if (index.parent().isValid())
            Objects()->expand(index.parent());
        ClickBox(Objects(), index);
    }

    CUserConfigDlg* d;
};

} // namespace usertest
