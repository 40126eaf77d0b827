// Which files count as videos: decided by the file-name extension alone, through the shared MIME
// database, so that the add-videos panel, drops, launch arguments and the demo folder agree.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace VideoFileTypes {

// True when one of the MIME types that the lower-cased extension may stand for is a video type.
// Every candidate counts: ".ts" is a translation file first and an MPEG transport stream second,
// ".ogg" mostly audio but also Ogg video. The file itself is neither opened nor checked.
bool isVideoName(const QString &fileName);

// The same test on the last path component of a URL.
bool isVideoUrl(const QUrl &url);

// The glob patterns of every video type, in lower and upper case, for the name filter of a file
// panel ("*.mp4", "*.MP4", ...), sorted and without duplicates.
QStringList globPatterns();

} // namespace VideoFileTypes
