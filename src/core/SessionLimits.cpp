/*
 * Builds the wording of each refusal for the session bounds, choosing between a file being read
 * and a session being written, and holds the checks on one text and on a file's size.
 * isFileRefusal compares a reader's error against the same file-subject functions that word the
 * refusals, so changing the text of one refusal changes both sides of that match together. Figures
 * are grouped in the English manner.
 */
#include "SessionLimits.h"

#include <QFileInfo>
#include <QLocale>

namespace SessionLimits {

namespace {

// "20,000": the figures are told in English, as every text of the program.
QString figure(qint64 number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

// Only the openings "it" and "the session" differ between the two subjects; tooManyBytes and
// tooManyValues need a different verb and build their own.
QString holder(Subject subject)
{
    return subject == Subject::file ? QStringLiteral("it") : QStringLiteral("the session");
}

} // namespace

QString tooManyBytes(Subject subject)
{
    // Integer division gives whole megabytes: 67,108,864 / 1,048,576 = 64, so the clause reads
    // "larger than 64 MB".
    return (subject == Subject::file ? QStringLiteral("it is") : QStringLiteral("the session’s file would be"))
        + QStringLiteral(" larger than %1 MB").arg(maxFileBytes / (1024 * 1024));
}

QString textTooLong(Subject subject)
{
    return holder(subject) + QStringLiteral(" holds a text longer than %1 KB").arg(maxTextBytes / 1024);
}

QString tooManyValues(Subject subject)
{
    return (subject == Subject::file ? QStringLiteral("it holds") : QStringLiteral("the session’s file would hold"))
        + QStringLiteral(" more than %1 JSON values").arg(figure(maxValues));
}

QString tooManyAssignments(Subject subject)
{
    return holder(subject) + QStringLiteral(" holds more than %1 videos").arg(figure(maxAssignments));
}

QString tooManyCues(Subject subject)
{
    return holder(subject) + QStringLiteral(" holds more than %1 light cues").arg(figure(maxCues));
}

QString cuesFull()
{
    return QStringLiteral("This session holds %1 light cues, the most it can keep").arg(figure(maxCues));
}

QString videosFull()
{
    return QStringLiteral("This session holds %1 videos, the most it can keep").arg(figure(maxAssignments));
}

QString textTooLongToKeep()
{
    return QStringLiteral("This text is longer than %1 KB, the most a session can keep").arg(maxTextBytes / 1024);
}

bool textFits(const QString &text)
{
    // Three UTF-8 bytes at most per UTF-16 unit: most texts are decided without encoding them.
    return text.size() * 3 <= maxTextBytes || text.toUtf8().size() <= maxTextBytes;
}

bool isFileTooLarge(const QString &path)
{
    const QFileInfo info(path);
    // A missing path or a folder is never too large; isFile follows a symbolic link to a regular
    // file.
    return info.isFile() && info.size() > maxFileBytes;
}

bool isFileRefusal(const QString &error)
{
    // The match is exact, so it holds only while the reader reports these very texts of
    // Subject::file.
    for (const QString &refusal : {tooManyBytes(Subject::file), textTooLong(Subject::file), tooManyValues(Subject::file),
                                   tooManyAssignments(Subject::file), tooManyCues(Subject::file)}) {
        if (error == refusal)
            return true;
    }
    return false;
}

} // namespace SessionLimits
