#pragma once

// The operator's saves as rows of one table, each run on a volume that
// refuses it in every way a volume does (SavesOnRefusingVolumeTest.cpp).
// A row says how to make the save, what the operator was told, what the
// stores and files hold and what its page shows when opened again; the table
// checks that a save told as done was stored whole and is still shown by its
// page after a start, one not stored was told with its cause, and that
// nothing held before was lost.

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace saveflows {

struct SaveFlow
{
    std::string name;
    // The files the save writes (absolute paths; a store's journal is
    // included by StoreFiles): the refusal is planned on each. An I/O error
    // is planned at the first write and at the last one the save makes there.
    std::function<std::vector<std::string>()> files;
    // Puts in place the state the save starts from; every run starts from it.
    std::function<void()> arrange;
    // The operator's steps (clicks, keys); returns all the operator was told
    // of them (boxes and notices, see Told).
    std::function<QString()> save;
    // What the stores and files hold, read afresh as the next start reads them.
    std::function<std::string()> kept;
    // What the operator sees of it now (lists, fields); empty when the page
    // is gone with the save.
    std::function<std::string()> shown;
    // What the save's own page shows of it when opened afresh (its fields,
    // lists, boxes; for a file the program writes, what its next reader
    // takes from it): read after the save on a sound volume and again once
    // the program's logic started anew from the stores, as a start does. A
    // value kept only in memory is gone then.
    std::function<std::string()> reopened;
    // Set for a save the program keeps when the volume refuses it and writes
    // once it takes writes again (an alarm's notation): writes what it kept.
    // Such a save refused is told with its cause, and then holds what it
    // holds on a sound volume.
    std::function<void()> storeKept;
    // Ends what the arrange left running that must not outlive the client's
    // controller (a panel kept across the steps); before each restart.
    std::function<void()> cleanup;
};

// Each area's rows.
std::vector<SaveFlow> ServerFlows();
std::vector<SaveFlow> CameraFlows();
std::vector<SaveFlow> SystemFlows();
std::vector<SaveFlow> FileFlows();
std::vector<SaveFlow> LocalFlows();

// A store of the program folder: its file and its journal.
std::vector<std::string> StoreFiles(const std::string& store);

// The demo storage server "NVR A", the only one, logged in, armed or not.
void DemoStorageServer(bool armed);

// Ticks (or clears) the named device's row on a tab of "Device Setalarm"
// (0 encoding devices, 3 storage servers) and presses OK.
void TickDevice(int tab, const QString& name, bool arm);

// Answers the boxes a save asks with `answers` (1 confirms, 0 cancels) and
// collects what it is told: each box's text, the notices and events shown,
// and the notice shown at the end.
class CTold
{
public:
    explicit CTold(const QList<int>& answers = {});
    ~CTold();
    CTold(const CTold&) = delete;
    CTold& operator=(const CTold&) = delete;
    // The boxes' texts, then the notice, one a line.
    QString Text() const;
    // The boxes' texts alone: what stays until the operator closes it.
    QString Boxes() const;

private:
    struct Script;
    Script* m_script;
};

// Runs `act` on the next modal dialog of type T once it is shown (in the
// click's nested loop); whatever stays open afterwards is closed.
template <class T>
void OnNextDialog(const std::function<void(T&)>& act)
{
    QTimer::singleShot(0, [act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
}

} // namespace saveflows
