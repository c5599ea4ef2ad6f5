/*
 * Prepares log tables and their filter bar through free functions that keep no state of their own:
 * each one works on the model, view or widgets passed in, so it can be called again whenever
 * titles, widths, filter input or the bar's visibility change.
 */
#include "ui/LocalLog/LogTableSetup.h"

#include <QHeaderView>

#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "ui/LocalLog/Widgets/FilterFrame.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"

void SetLogHeaders(QAbstractItemModel* model, const QStringList& titles)
{
    for (int column = 0; column < titles.size(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, titles.at(column), Qt::DisplayRole);
        model->setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
}

// Widths go by position: {60, 120} sizes sections 0 and 1 and leaves later ones as they are. The
// header ignores sections it does not have, so the view needs its columns first.
void SetLogColumnWidths(OrkaGUIToolkit::CFilterTreeView* view, const std::vector<int>& widths)
{
    if (view == nullptr)
        return;
    for (std::size_t column = 0; column < widths.size(); ++column)
        view->header()->resizeSection(int(column), widths[column]);
}

void ApplyLogFilter(CFilterFrame& bar, CLogDisplayCtrl& table, bool client, bool keyword)
{
    // The keyword wins: `client` is not looked at and no conditions are collected.
    if (keyword) {
        table.StartFilterByCustomStr(bar.GetKeyword());
        return;
    }
    QVector<QStringList> groups;
    QVector<bool> flags;
    if (client)
        bar.GetClientConditions(groups, flags);
    else
        bar.GetDeviceConditions(groups, flags);
    table.StartFilterByTextgroup(groups, flags);
}

void SetShowHideStyle(QWidget* strip, bool barShown)
{
    // setStyleSheet replaces the strip's whole earlier sheet, so other rules set on the strip
    // itself would be lost here.
    strip->setStyleSheet(barShown
                             ? QStringLiteral("QPushButton#pShowHideBtn{border-image: "
                                              "url(:/Orka6300/Icon/Images/Public/Icon/SepHide.png);border: none;}")
                             : QStringLiteral("QPushButton#pShowHideBtn{border-image: "
                                              "url(:/Orka6300/Icon/Images/Public/Icon/SepShow.png);border: none;}"));
}
