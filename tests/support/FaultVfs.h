#pragma once

// Runs a flow on a volume that refuses, without mounting one: the file layer
// (zut) and SQLite answer as the disk would under the faults planned with
// ZUT_PlanFault.
//
//   testsupport::CRefusingVolume full(folder.Path(), ZUT_FAULT_FULL, 4096);
//   ... the flow: every SQLite write that adds bytes below the folder, and
//   every zut write (ZUT_CopyFile, ZUT_WriteFileWhole), fails as on a full
//   disk; ZUT_FindFileProblem tells ZUT_FILE_VOLUME_FULL with 4096 bytes free.
//
// SQLite reaches the plan through a file layer (VFS) of its own over the
// system's, installed as the default: every connection opened after it (the
// program's stores, DatabaseUpdate's files, a test's own) asks the plan
// before it opens, writes, maps its shared memory or removes a file. It also
// tells a test when a connection finds a file locked by another, so the test
// acts at that moment (lets a writer it holds commit) without a sleep.

#include <functional>
#include <string>
#include <vector>

#include "zut/zut.h"

namespace testsupport {

// Installs the SQLite file layer that asks the plan (once a process; later
// calls do nothing). Connections opened before keep the system's.
void InstallFaultVfs();

// Installs the file layer and calls hook (within the refused connection's
// call, so it may use any other connection) each time a lock on a file is
// refused because another connection holds it; nullptr: no more calls.
void SetRefusedLockHook(std::function<void(const std::string& path)> hook);

// A planned fault for a scope: installs the SQLite file layer, plans the
// fault on path (and below it), and clears every planned fault at its end.
class CRefusingVolume
{
public:
    CRefusingVolume(const std::string& path, ZUT_Fault fault, unsigned long long value = 0);
    ~CRefusingVolume();
    CRefusingVolume(const CRefusingVolume&) = delete;
    CRefusingVolume& operator=(const CRefusingVolume&) = delete;
    // A further fault, cleared with the first.
    void Add(const std::string& path, ZUT_Fault fault, unsigned long long value = 0);
};

// A way a volume refuses a store's write, for a table of cases.
struct Refusal
{
    const char* label;
    ZUT_Fault fault;
    unsigned long long value;
    int systemErrno; // what the refused write answers with
};
// A full volume (0 bytes free), a read-only one, an I/O error at the first
// write and at the second.
const std::vector<Refusal>& StoreWriteRefusals();
// The ways a volume refuses a whole-file write: full (0 bytes free),
// read-only, a folder not writable, an I/O error at the last of the `writes`
// writes the flow makes.
std::vector<Refusal> WholeFileRefusals(unsigned long long writes);
// The errno a write refused by the fault fails with.
int RefusedWith(ZUT_Fault fault);

// The refusal planned on one store of a program folder (its file and its
// journal) for a scope: the writes of other files below the folder (the log
// thread's) neither meet it nor take the write an I/O error waits for.
class CRefusingStore : public CRefusingVolume
{
public:
    CRefusingStore(const std::string& folder, const std::string& store, const Refusal& refusal);
};

} // namespace testsupport
