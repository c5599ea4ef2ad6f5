#pragma once

// What the log search page and the saved-log viewer do alike with their
// tables and filter bar: header texts and widths, a filter of the bar's
// keyword or conditions, and the show/hide strip's picture.

#include <vector>

#include <QString>
#include <QStringList>

class CFilterFrame;
class CLogDisplayCtrl;
class QAbstractItemModel;
class QWidget;

namespace OrkaGUIToolkit {
class CFilterTreeView;
class CTreeViewModel;
} // namespace OrkaGUIToolkit

// Texts left-aligned and vertically centred.
void SetLogHeaders(QAbstractItemModel* model, const QStringList& titles);
void SetLogColumnWidths(OrkaGUIToolkit::CFilterTreeView* view, const std::vector<int>& widths);
// The bar's keyword (keyword true) or its client or device conditions onto the table.
void ApplyLogFilter(CFilterFrame& bar, CLogDisplayCtrl& table, bool client, bool keyword);
// The strip's button shows "hide" while the bar shows, else "show".
void SetShowHideStyle(QWidget* strip, bool barShown);
