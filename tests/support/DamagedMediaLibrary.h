#pragma once

// A damaged media library first on the search path of the processes started
// while it stands (a death test's child among them): their load of the media
// libraries fails there. The search path comes back as it was at its end.

#include <cstdlib>
#include <string>

#include <QFile>
#include <QString>

namespace TestSupport {

class CDamagedMediaLibrary
{
public:
    // `name`: the library's file name (say libavcodec.so.59), written in `folder`.
    CDamagedMediaLibrary(const QString& folder, const std::string& name)
    {
        QFile file(folder + "/" + QString::fromStdString(name));
        m_written = file.open(QIODevice::WriteOnly) && file.write("not a library") == 13;
        file.close();
        m_path = file.fileName().toStdString();
        const char* before = std::getenv("LD_LIBRARY_PATH");
        m_had = before != nullptr;
        if (m_had)
            m_kept = before;
        setenv("LD_LIBRARY_PATH", folder.toLocal8Bit().constData(), 1);
    }
    ~CDamagedMediaLibrary()
    {
        if (m_had)
            setenv("LD_LIBRARY_PATH", m_kept.c_str(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
    }
    CDamagedMediaLibrary(const CDamagedMediaLibrary&) = delete;
    CDamagedMediaLibrary& operator=(const CDamagedMediaLibrary&) = delete;

    bool Written() const { return m_written; }
    // The damaged file.
    const std::string& Path() const { return m_path; }

private:
    bool m_written = false;
    bool m_had = false;
    std::string m_kept;
    std::string m_path;
};

} // namespace TestSupport
