/*
 * Decides whether a file is a video by asking Qt's MIME database which types its lower-cased
 * extension may stand for. A name passes when any candidate is a video type or inherits from one.
 * The same test picks the types whose plain extension globs become file-panel filters.
 */
#include "VideoFileTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>

#include <algorithm>

namespace VideoFileTypes {

namespace {

bool isVideoType(const QMimeType &type)
{
    // A type counts when its own name or any ancestor's name starts with "video/", so a subtype
    // filed elsewhere still passes.
    if (type.name().startsWith(QLatin1String("video/")))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const QString &name) { return name.startsWith(QLatin1String("video/")); });
}

} // namespace

bool isVideoName(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    // A name without an extension, such as "clip" or "clip.", is never a video.
    if (extension.isEmpty())
        return false;
    // Only the extension decides: globs on whole names ("Makefile", "*.tar.gz") must not.
    const QList<QMimeType> candidates =
        QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    return std::any_of(candidates.begin(), candidates.end(), isVideoType);
}

bool isVideoUrl(const QUrl &url)
{
    return isVideoName(url.fileName());
}

QStringList globPatterns()
{
    QSet<QString> patterns;
    const QList<QMimeType> types = QMimeDatabase().allMimeTypes();
    for (const QMimeType &type : types) {
        if (!isVideoType(type))
            continue;
        for (const QString &glob : type.globPatterns()) {
            // Plain extension globs only; Linux file panels match them case-sensitively.
            if (!glob.startsWith(QLatin1String("*.")) || glob.mid(2).contains(QLatin1Char('*')))
                continue;
            // Both cases are added, so "*.mp4" also yields "*.MP4"; the set drops repeats shared
            // between types.
            patterns.insert(glob.toLower());
            patterns.insert(glob.toUpper());
        }
    }
    QStringList sorted(patterns.begin(), patterns.end());
    // The set's order is unspecified, so sorting gives the panel a stable list.
    sorted.sort();
    return sorted;
}

} // namespace VideoFileTypes
