/*
 * Offers to move the running bundle into the Applications folder and carries the move out through
 * the program's quit. offerIfNeeded() shows a suppressible alert when shouldOffer() holds, records
 * the don't-ask choice and calls move() for the first button. move() makes ~/Applications when it
 * is missing, then hands the quit path a step that copies the bundle to the target's ".new" path
 * and starts the detached script with the process id, the target, the desktop entry and, when the
 * Trash could be prepared, the source and its Trash paths. When the program stays, the folder made
 * for the move is taken back and any failure is shown.
 */
#include "MoveToApplications.h"

#include "ChildProcess.h"
#include "Dialogs.h"
#include "MadeFolder.h"
#include "SettingsRead.h"
#include "SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString dontAskKey = QStringLiteral("dontAskMoveToApplications");
const QString cantMove = QStringLiteral("Can’t move automatically");

} // namespace

MoveToApplications::MoveToApplications(Context context) : m_context(std::move(context))
{
}

bool MoveToApplications::shouldOffer(const QString &bundle, const SettingsStore &settings)
{
    if (bundle.isEmpty())
        return false;
    // A plain substring test: a bundle under an "Applications" folder at any depth, in the home
    // folder too, counts as already moved.
    if (bundle.contains(QStringLiteral("/Applications/")))
        return false;
    // A missing setting reads as false, so the offer is made.
    return !Settings::readBool(settings, dontAskKey).value_or(false);
}

QString MoveToApplications::trashName(qint64 secondsSince1970)
{
    // For example 1000 gives "Vantelo 1000.AppDir"; two moves within the same second give the same
    // name, which prepareTrash() refuses.
    return QStringLiteral("Vantelo ") + QString::number(secondsSince1970) + QStringLiteral(".AppDir");
}

void MoveToApplications::offerIfNeeded()
{
    if (!shouldOffer(m_context.places.bundle, *m_context.settings))
        return;
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Move Vantelo to the Applications folder?");
    alert.informativeText = QStringLiteral("Vantelo is running from outside the Applications folder (for example "
                                           "from Downloads). In Applications it can update itself and always "
                                           "appears in the applications menu.");
    alert.buttons = {QStringLiteral("Move to Applications"), QStringLiteral("Not Now")};
    alert.suppressionTitle = QStringLiteral("Don’t ask again");
    bool dontAsk = false;
    const int pressed = m_context.dialogs->runSuppressibleAlert(alert, dontAsk);
    // The checkbox is saved whichever button was pressed; button 0 is "Move to Applications".
    if (dontAsk)
        m_context.settings->setValue(dontAskKey, true);
    if (pressed == 0)
        move(m_context.places.bundle);
}

void MoveToApplications::move(const QString &source)
{
    const AppPlaces &places = m_context.places;
    const QString target = places.target();
    // ~/Applications is ours to make; anything in its way that is not a writable folder is not.
    MadeFolder applications(places.applications());
    // Anything that is not a writable folder ends the move; takeBack() removes only the folders
    // this attempt made.
    if (!applications.isWritable()) {
        applications.takeBack();
        showFailure(QStringLiteral("Drag Vantelo into the Applications folder in the file manager."));
        return;
    }
    // Asked before anything is copied: an operator who stays (a session that can't be saved)
    // finds nothing half done and no script waiting for the program's end to swap.
    QString failure;
    // The step runs only once the session is saved or its loss agreed to; its result decides
    // whether the program quits.
    const bool quitting = m_context.quit([&] {
        // Clears a ".new" left by an earlier attempt; otherwise cp -a would copy the bundle inside
        // the existing folder instead of onto that path.
        ChildProcess::run(QStringLiteral("rm"),
                          {QStringLiteral("-rf"), QStringLiteral("--"), target + QStringLiteral(".new")});
        if (ChildProcess::run(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--"), source,
                                                     target + QStringLiteral(".new")}) != 0) {
            failure = QStringLiteral("Drag Vantelo into the Applications folder in the file manager.");
            return false;
        }
        QStringList arguments{QString::number(m_context.pid), target, places.desktopEntry()};
        // Without a prepared Trash the script gets three arguments and the source stays where it
        // is.
        if (const auto trash = prepareTrash(source))
            arguments << source << trash->first << trash->second;
        return ChildProcess::startScript(ChildProcess::scriptText(QStringLiteral("MoveScript")), arguments, &failure);
    });
    // The folder stays when quitting: the script swaps the copy into it after the program has
    // ended.
    if (quitting)
        return;
    // The program stays: either the quit was declined, with no failure text and no alert, or the
    // copy or the script failed.
    applications.takeBack();
    if (!failure.isEmpty())
        showFailure(failure);
}

std::optional<std::pair<QString, QString>> MoveToApplications::prepareTrash(const QString &source)
{
    const QFileInfo parent(QFileInfo(source).absolutePath());
    // A source whose folder can't be written to can't be moved away, so it is left in place.
    if (!parent.isWritable())
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = trashName(now.toSecsSinceEpoch());
    const QDir trash(m_context.places.trash());
    // The Trash's "files" and "info" subfolders, as the freedesktop Trash layout has them.
    if (!trash.mkpath(QStringLiteral("files")) || !trash.mkpath(QStringLiteral("info")))
        return std::nullopt;
    const QString trashed = trash.filePath(QStringLiteral("files/") + name);
    if (QFileInfo::exists(trashed))
        return std::nullopt;
    QFile record(trash.filePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
    // NewOnly fails when the record exists, so the name is claimed only by the attempt that
    // creates it.
    if (!record.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    // The path is percent-encoded with its slashes kept; the first 19 characters of the ISO text
    // are the date and time to the second, leaving out any offset.
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFileInfo(source).absoluteFilePath(), "/")
        + "\nDeletionDate=" + now.toString(Qt::ISODate).left(19).toLatin1() + "\n";
    // A short write removes the record so the name is not left claimed.
    if (record.write(text) != text.size()) {
        record.remove();
        return std::nullopt;
    }
    // The path the bundle is to take inside "files", and the record's own path.
    return std::pair{trashed, record.fileName()};
}

void MoveToApplications::showFailure(const QString &informativeText)
{
    m_context.dialogs->runAlert({cantMove, informativeText, {}});
}
