#pragma once

// The "Edit Tag" window of instant playback: the tags the label search
// found for the played camera, each with buttons to rename it (the toolkit's
// tag dialog), delete it (at once, without a question) or move playback to
// it (SignalSetPlaybackTime). Its list follows the label controller; once
// that is gone, the buttons do nothing. Shown without a modal loop by the
// playback display window, its parent.

#include <QModelIndex>
#include <QString>

#include <ctime>

#include "OrkaGUIToolkit/BaseDialog.h"

namespace Ui {
class CPlaybackEditTagClass;
}

namespace OrkaGUIToolkit {
class CTableView;
}

namespace OrkaPlayWindow {

class CSearchPlaybackLabelFileController;

class CPlaybackEditTag : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CPlaybackEditTag(CSearchPlaybackLabelFileController* labelController, QWidget* parent);
    ~CPlaybackEditTag() override;

    OrkaGUIToolkit::CTableView* GetView() const;

signals:
    void SignalSetPlaybackTime(time_t tmTime);

private slots:
    void OnClickAction(const QModelIndex& miIndex);
    void OnModifyName(const QString& strTagTime, const QString& strTagName);
    void OnSearchNameChanged(const QString& strName);

private:
    Ui::CPlaybackEditTagClass* m_pUi;
};

} // namespace OrkaPlayWindow
