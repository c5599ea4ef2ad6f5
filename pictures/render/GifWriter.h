#pragma once

#include <QImage>
#include <QString>
#include <QVector>

namespace OrkaPictures {

// Writes the frames (all of one size) as a looping GIF animation with one
// palette; pixels less than half opaque become transparent.
bool WriteGif(const QVector<QImage>& frames, int delayMs, const QString& file);

} // namespace OrkaPictures
