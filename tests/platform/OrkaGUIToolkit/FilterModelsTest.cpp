// The filter proxies: hiding what matches, and matching any column.

#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Models/FilterModels.h"

using namespace OrkaGUIToolkit;

namespace {

QStringList Rows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows << index.data().toString();
        for (const QString& child : Rows(model, index))
            rows << "  " + child;
    }
    return rows;
}

TEST(SortFilterModel, ModeOneHidesTheMatchingKinds)
{
    QStandardItemModel source;
    for (const auto& row : {qMakePair(QString("NVR"), 8), qMakePair(QString("Sub"), 11), qMakePair(QString("SMS"), 17),
                            qMakePair(QString("IPC"), 8)}) {
        auto* item = new QStandardItem(row.first);
        item->setData(row.second, 433);
        source.appendRow(item);
    }
    CSortFilterModel proxy;
    proxy.setSourceModel(&source);
    proxy.setFilterRole(433);
    proxy.setFilterRegularExpression("^(11|17)$");
    EXPECT_EQ(Rows(proxy), (QStringList{"Sub", "SMS"}));
    proxy.SetFilterMode(1);
    EXPECT_EQ(Rows(proxy), (QStringList{"NVR", "IPC"}));
    proxy.setFilterRegularExpression("");
    EXPECT_EQ(Rows(proxy).size(), 4) << "an empty pattern hides nothing";
}

TEST(MutilColumnFilter, AnyColumnMatchesAndParentsStayForTheirChildren)
{
    QStandardItemModel source;
    auto* group = new QStandardItem("Lobby");
    group->appendRow({new QStandardItem("Door"), new QStandardItem("10.0.0.7")});
    group->appendRow({new QStandardItem("Desk"), new QStandardItem("10.0.0.8")});
    source.appendRow({group, new QStandardItem("")});
    source.appendRow({new QStandardItem("Yard"), new QStandardItem("10.0.1.1")});
    CMutilColumnFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(Rows(proxy).size(), 4);
    proxy.SetCoustomFilter(QRegExp("0.0.8", Qt::CaseInsensitive, QRegExp::FixedString));
    EXPECT_EQ(Rows(proxy), (QStringList{"Lobby", "  Desk"}));
    proxy.SetCoustomFilter(QRegExp("yard", Qt::CaseInsensitive, QRegExp::FixedString));
    EXPECT_EQ(Rows(proxy), (QStringList{"Yard"}));
}

} // namespace
