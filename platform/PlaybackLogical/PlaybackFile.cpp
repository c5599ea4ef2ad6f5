/*
 * Builds the shared part of a playback file by copying the given values into its members, without
 * checking any of them.
 */
#include "PlaybackLogical/PlaybackFile.h"

namespace PlaybackLogical {

CPlaybackFile::CPlaybackFile(unsigned int fileID, const std::string& fileName, int64_t begin, int64_t end, int loginID,
                             int channel, unsigned long long size)
    : m_fileID(fileID), m_fileName(fileName), m_begin(begin), m_end(end), m_loginID(loginID), m_channel(channel),
      m_size(size)
{}

} // namespace PlaybackLogical
