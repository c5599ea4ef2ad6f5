#pragma once

// The right-hand side of the snapshot and clip explorers: a paged list of
// thumbnails of the files the local index holds for the chosen group or
// camera and span, with the operations on the selected files (save as on
// the copy thread, remove index rows, e-mail, and for pictures print).

#include <QFrame>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class CExplorerUi;
}
namespace OrkaGUIToolkit {
class CPicDataModel;
class CPicLabelList;
} // namespace OrkaGUIToolkit
namespace orka6300 {
class ILocalFile;
}

class CBaseDisplayCtrl : public QFrame
{
    Q_OBJECT

public:
    // The values of a label's data item.
    enum DataRole
    {
        FilePathRole = 33,
        FileNameRole = 34,
        FileIDRole = 35,
        CameraIDRole = 36,
        OccurTimeRole = 37,
    };

    CBaseDisplayCtrl(const Ui::CExplorerUi& ui, QWidget* parent);
    ~CBaseDisplayCtrl() override;

    virtual int InitDisplay() = 0;
    virtual bool SaveSelectedFiles() = 0;
    virtual bool RemovePicture() = 0;
    virtual bool EmailSelectedFiles() = 0;
    virtual void SearchByTime() = 0;

    // The save-as flow: destinations, space, the overwrite question, then
    // the copy behind the wait dialog; false when it stopped before copying.
    bool SaveFilesAs(const QStringList& sources, bool isPicture, bool overwrite);
    bool ChooseDestinations(const QStringList& sources, QStringList& destinations, bool isPicture);
    static std::uint64_t GetTotalSize(const QStringList& paths);
    // 0 enough, 2 not enough, 3 the query for the folder's file system failed.
    static int CheckDiskSpace(const QString& folder, std::uint64_t size);
    static bool FindExistingFiles(const QStringList& paths, QStringList& existing);
    static QString JoinFileNames(const QStringList& paths);

    OrkaGUIToolkit::CPicLabelList* GetPicList() const { return m_pPicList; }
    OrkaGUIToolkit::CPicDataModel* GetPicModel() const { return m_pPicModel.get(); }
    QList<unsigned> GetPicIDs() const { return m_listPicIDs; }
    int GetFileCount() const { return m_nFileCount; }

signals:
    void StopSaveChase();

public slots:
    void OnSetPageInfo(unsigned int pageCount, unsigned int currentPage);
    void OnLabelClicked();
    void OnSearch();
    void OnSaveAsFinished(bool result, const QStringList& failed);

protected:
    // The texts and codes that tell the two kinds apart.
    struct Kind
    {
        bool isPicture;
        QString noSelection;
        QString noGroup;
        QString noRight;
        QString tooLarge;
        QString mailSubject;
        QString mailBody;
        int backupRight;
        int saveLog;
        const char* removeError;
    };
    virtual const Kind& GetKind() const = 0;

    static orka6300::ILocalFile* LocalFiles();
    void ShowNotice(const QString& text);
    // A save's or delete's answer: an event too, as the next notice soon replaces the corner's.
    void ShowSaveNotice(const QString& text);
    // Every label removed, the page bar hidden.
    void ClearList();
    // The selected label ids; their items are in m_pSelectedModel.
    QList<unsigned> SelectedIDs();
    QVariant SelectedValue(unsigned id, int role) const;

    // The title written, the list emptied, the span today from its start to its end.
    void ResetDisplay(const QString& title);
    // The span and the tree's choice; false (with the notice) when refused.
    bool SearchTarget(std::int64_t& begin, std::int64_t& end, bool& isGroup, int& id);
    // A search: the span and the tree's choice, then `query` on the index
    // (group or camera ID) fills the records and returns their count; the
    // list is emptied for them. False when the search was refused.
    typedef std::function<int(orka6300::ILocalFile* files, bool isGroup, int id, std::int64_t begin, std::int64_t end)>
        IndexQuery;
    bool RunSearch(const IndexQuery& query);
    // Labels for the paths with their tips; -1 when there are none.
    int AddLabels(const QStringList& paths, const QStringList& tips);

    bool SaveSelected();
    bool RemoveSelected();
    bool EmailSelected();

    OrkaGUIToolkit::CPicLabelList* m_pPicList = nullptr;
    std::unique_ptr<OrkaGUIToolkit::CPicDataModel> m_pPicModel;
    std::unique_ptr<OrkaGUIToolkit::CPicDataModel> m_pSelectedModel;
    QList<unsigned> m_listPicIDs;
    int m_nFileCount = 0;
    // The sources of the save as under way, for its operation log.
    int m_nCopying = 0;
    std::unique_ptr<Ui::CExplorerUi> m_ui;
};
