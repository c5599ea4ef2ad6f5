#pragma once

// Zip files of the export and import, over libzip.

#include <cstdint>
#include <string>
#include <vector>

namespace DatabaseUpdate {

class CZipAndUnzip
{
public:
    // Writes a zip holding each listed file under its own file name (no
    // folders). level: compression level 1 to 9, -1 for the default.
    // password must be empty (encrypted archives are not made). The zip is
    // made at zipPath, which must not exist, mode 0600, through the file
    // layer (zut: its plan of faults reaches every write), and synced to the
    // disk before 1 is returned; a failure leaves nothing at zipPath (the
    // system's error number in GetLastWriteError when a write failed). A
    // caller replacing a zip writes under a name of its own, then renames.
    int CompressFromFilesToZip(const std::string& zipPath, const std::vector<std::string>& files, int level,
                               const std::string& password);

    // Bounds of an archive that is unpacked: far above the largest real
    // store, far below what fills a disk.
    static constexpr std::uint64_t kMaxEntries = 256;
    static constexpr std::uint64_t kMaxEntrySize = 256ull << 20;
    static constexpr std::uint64_t kMaxTotalSize = 512ull << 20;
    // Kept free on the target volume besides what an archive unpacks to.
    static constexpr std::uint64_t kFreeSpaceReserve = 64ull << 20;

    // Unpacks every entry into destDir (created when missing). An archive
    // with an entry that would land outside destDir (absolute path, ".."
    // part, drive letter, backslash), with a link entry, with more entries
    // or bytes than the bounds above, or that would not fit in the free
    // space of destDir's volume is refused whole, before anything is
    // written (the space refusal names destDir's nearest existing folder).
    // An entry that unpacks to more than it declares fails it where it
    // overruns. Each file appears under its name only once all of it has
    // arrived. password must be empty. 1 on success.
    int UnCompressFromZipToFiles(const std::string& zipPath, const std::string& destDir, const std::string& password);

    std::string GetLastErrorMsg() const { return m_error; }
    // The system's error number when the last failure was a write the
    // volume refused (0: the archive itself was refused).
    int GetLastWriteError() const { return m_writeError; }
    // The last failure was the refusal of an archive that would not fit the
    // free space of its destination's volume.
    bool LacksRoom() const { return m_lacksRoom; }

    // Why the last archive was refused whole before anything was written,
    // for the operator's words: the entry it names, and the size it declares
    // (or its count) against the bound.
    enum class Refusal
    {
        None,
        Missing,        // no file at the path
        NotAZip,        // no zip, or a damaged one
        TooManyEntries, // size: the entries, bound: kMaxEntries
        EntryOutside,   // an entry that would land outside the destination
        LinkEntry,      // a link (or device) entry
        EntryTooLarge,  // size: the entry's, bound: kMaxEntrySize
        TooLarge,       // size: the entries' so far, bound: kMaxTotalSize
    };
    Refusal GetRefusal() const { return m_refusal; }
    const std::string& RefusedEntry() const { return m_refusedEntry; }
    std::uint64_t RefusedSize() const { return m_refusedSize; }
    std::uint64_t RefusedBound() const { return m_refusedBound; }

private:
    int Fail(const std::string& error, int writeError = 0)
    {
        m_error = error;
        m_writeError = writeError;
        m_lacksRoom = false;
        m_refusal = Refusal::None;
        return 0;
    }
    int Refuse(Refusal refusal, const std::string& error, const std::string& entry = std::string(),
               std::uint64_t size = 0, std::uint64_t bound = 0)
    {
        Fail(error);
        m_refusal = refusal;
        m_refusedEntry = entry;
        m_refusedSize = size;
        m_refusedBound = bound;
        return 0;
    }
    std::string m_error;
    int m_writeError = 0;
    bool m_lacksRoom = false;
    Refusal m_refusal = Refusal::None;
    std::string m_refusedEntry;
    std::uint64_t m_refusedSize = 0;
    std::uint64_t m_refusedBound = 0;
};

} // namespace DatabaseUpdate
