// Installing a downloaded update: the signature first, then a safe unpack into a fresh private
// folder, the bundle at its top, the target, and the detached install script.
#include "UpdateChecker.h"

#include "Brand.h"
#include "ChildProcess.h"
#include "Dialogs.h"
#include "SecureUnzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const QString damaged = QStringLiteral("The downloaded file is damaged.");
const QString notSigned = QStringLiteral("The downloaded app is not signed by the same developer, so it was not installed.");

} // namespace

void UpdateChecker::install(const QString &zip, const QString &signature)
{
    QFile archive(zip);
    if (!archive.open(QIODevice::ReadOnly)) {
        showUpdateFailed(damaged);
        return;
    }
    // Nothing of the download is unpacked or run before its signature holds, and what is
    // unpacked is exactly what was checked.
    const QByteArray bytes = archive.readAll();
    if (!m_context.signature.verify(bytes, signature)) {
        showUpdateFailed(notSigned);
        return;
    }

    const QString folder = QDir(m_context.places.temp).filePath(
        QStringLiteral("HalvoraUpdate-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !SecureUnzip::extract(bytes, folder, m_context.limits.unpackedBytes)) {
        // A refused unpack may have filled the disk up to its limit: give that room back.
        QDir(folder).removeRecursively();
        showUpdateFailed(damaged);
        return;
    }
    const QString bundle = findBundle(folder);
    if (bundle.isEmpty()) {
        showUpdateFailed(damaged);
        return;
    }

    const QString target = installTarget();
    const QString parent = QFileInfo(target).absolutePath();
    QDir().mkpath(parent);
    const QFileInfo parentInfo(parent);
    if (!parentInfo.isDir() || !parentInfo.isWritable()) {
        m_context.dialogs->runAlert({QStringLiteral("Install the update by hand"),
                                     QStringLiteral("Vantelo can’t write to the Applications folder on this computer. "
                                                    "Download the new version from ")
                                         + Brand::websiteURL().host() + QStringLiteral(" and drag it into Applications."),
                                     {}});
        m_context.openUrl(Brand::websiteURL());
        return;
    }

    const AppPlaces &places = m_context.places;
    QString error;
    if (!ChildProcess::startScript(ChildProcess::scriptText(QStringLiteral("InstallScript")),
                                   {places.updateLog(), QString::number(m_context.pid), target, bundle,
                                    places.runningCopy(), places.desktopEntry()},
                                   &error)) {
        showUpdateFailed(error);
        return;
    }
    m_context.quit();
}

QString UpdateChecker::installTarget() const
{
    const AppPlaces &places = m_context.places;
    if (places.bundle.isEmpty())
        return places.target();
    const QFileInfo parent(QFileInfo(places.bundle).absolutePath());
    if (!parent.isDir() || !parent.isWritable())
        return places.target();
    if (parent.absoluteFilePath().endsWith(QStringLiteral("/Applications")))
        return places.bundle;
    return places.target();
}

// Only the top level counts: the first folder named "*.AppDir" whose AppRun can start it.
QString UpdateChecker::findBundle(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                             QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() != QStringLiteral("AppDir"))
            continue;
        const QFileInfo appRun(entry.filePath() + QStringLiteral("/AppRun"));
        if (entry.isDir() && !entry.isSymLink() && appRun.isFile() && appRun.isExecutable())
            return entry.absoluteFilePath();
        return {};
    }
    return {};
}
