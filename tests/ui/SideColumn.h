// A page's side column in a test: its splitter's handle dragged as the mouse
// does, the names its tree shows cut, and the page made again after a restart.

#pragma once

#include <memory>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSplitter>
#include <QStringList>
#include <QTest>

#include "OrkaGUIToolkit/Views.h"
#include "tests/support/AssemblyEnvironment.h"
#include "ui/MainWindow/ClientRestoreMgr.h"

namespace sidecolumn {

// Presses the handle beside the column, moves it by dx with the button held
// and lets go.
inline void DragHandle(QSplitter* splitter, int dx)
{
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}

// The names of the shown rows (every depth) that the tree draws cut, with
// what it draws of them: "<name> as <shown>".
inline QStringList CutNames(const OrkaGUIToolkit::CTreeView* tree, const QModelIndex& parent = QModelIndex())
{
    QStringList cut;
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString name = index.data().toString();
        const QString shown = tree->ShownText(index);
        if (shown != name)
            cut << name + QStringLiteral(" as ") + shown;
        if (tree->isExpanded(index))
            cut << CutNames(tree, index);
    }
    return cut;
}

// What the next start shows of the page: the restore file written as the
// main window's close writes it, the page and the file's keeper gone, the
// file read as a start reads it, and the page made and shown anew at that
// size. The file and the keeper go again once the page has read them.
template <class Page>
void Restart(std::unique_ptr<Page>& page, const QSize& size)
{
    const QString file = QString::fromStdString(assembly::ProgramDir()) + QStringLiteral("ClientRestore.xml");
    Orka6300::CClientRestoreMgr::Instance()->Save(file);
    page.reset();
    Orka6300::CClientRestoreMgr::DeleteInstance();
    Orka6300::CClientRestoreMgr::Instance()->Load(file);
    page = std::make_unique<Page>();
    page->resize(size);
    page->show();
    QApplication::processEvents();
    Orka6300::CClientRestoreMgr::DeleteInstance();
    QFile::remove(file);
}

} // namespace sidecolumn
