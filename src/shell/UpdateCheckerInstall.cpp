// Installing a downloaded update: the signature first, then a safe unpack into a fresh private
// folder, the bundle at its top, the target, and the detached install script.
#include "UpdateChecker.h"

#include "Brand.h"
#include "ChildProcess.h"
#include "Dialogs.h"
#include "MadeFolder.h"
#include "SecureUnzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/mman.h>

namespace {

const QString damagedText = QStringLiteral("The downloaded file is damaged.");
const QString notSignedText = QStringLiteral("The downloaded app is not signed by the same developer, so it was not installed.");

// What the worker made of a downloaded archive.
struct Unpacked {
    enum class Verdict { damaged, notSigned, tooLarge, noRoom, unpacked };
    Verdict verdict = Verdict::damaged;
    QString folder; // the unpack folder, when unpacked
};

// The archive can be gigabytes: it is read through a read-only mapping of its file rather than
// a copy in memory. Nothing of it is unpacked before its signature holds, and what is unpacked
// is exactly what was checked: the same mapping. Any thread.
Unpacked verifyAndUnpack(const QString &zip, const QString &signature, const UpdateSignature &key,
                         const QString &temp, const SecureUnzip::Bounds &bounds, const std::atomic<bool> *stop)
{
    QFile archive(zip);
    if (!archive.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = archive.size();
    const uchar *mapped = size > 0 ? archive.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        return {};
    if (mapped) // read once front to back by the check, then again by the unpack
        ::madvise(const_cast<uchar *>(mapped), size_t(size), MADV_SEQUENTIAL);
    const QByteArrayView bytes(mapped, size);
    if (!key.verify(bytes, signature))
        return {Unpacked::Verdict::notSigned, {}};

    const QString folder = QDir(temp).filePath(QStringLiteral("HalvoraUpdate-")
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    SecureUnzip::Failure failure;
    if (!SecureUnzip::extract(bytes, folder, bounds, &failure, stop)) {
        // A refused unpack may have filled the disk up to its limit: give that room back.
        QDir(folder).removeRecursively();
        switch (failure.refusal) {
        case SecureUnzip::Refusal::tooLarge:
            return {Unpacked::Verdict::tooLarge, {}};
        case SecureUnzip::Refusal::noRoom:
            return {Unpacked::Verdict::noRoom, {}};
        default:
            return {};
        }
    }
    return {Unpacked::Verdict::unpacked, folder};
}

} // namespace

void UpdateChecker::install(const QString &zip, const QString &signature)
{
    install(zip, signature, {});
}

// The signature check and the unpack run on the worker, so that the window goes on meanwhile;
// the rest, on the main thread.
void UpdateChecker::install(const QString &zip, const QString &signature, std::function<void()> done)
{
    const UpdateSignature key = m_context.signature;
    const QString temp = m_context.places.temp;
    const SecureUnzip::Bounds bounds{m_context.limits.unpackedBytes, m_context.limits.keepFreeBytes};
    m_worker.start([this, zip, signature, key, temp, bounds, done = std::move(done)] {
        const Unpacked result = verifyAndUnpack(zip, signature, key, temp, bounds, &m_closing);
        // The checker waits for its worker before it goes, so it is still there to post to.
        QMetaObject::invokeMethod(
            this,
            [this, result, bounds, done] {
                const QString bundle = result.folder.isEmpty() ? QString() : findBundle(result.folder);
                bool handedOver = false;
                if (result.verdict == Unpacked::Verdict::notSigned)
                    showUpdateFailed(notSignedText);
                else if (result.verdict == Unpacked::Verdict::tooLarge)
                    showUpdateFailed(tooLargeText(bounds.maxBytes));
                else if (result.verdict == Unpacked::Verdict::noRoom)
                    showUpdateFailed(noRoomText());
                else if (bundle.isEmpty())
                    showUpdateFailed(damagedText);
                else
                    handedOver = placeUpdate(bundle);
                // The unpacked update (up to the unpack limit) is the install script's to copy;
                // one that does not go to it leaves nothing in the temporary folder.
                if (!handedOver && !result.folder.isEmpty())
                    QDir(result.folder).removeRecursively();
                emit installHandled();
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    });
}

bool UpdateChecker::placeUpdate(const QString &bundle)
{
    const QString target = installTarget();
    MadeFolder parent(QFileInfo(target).absolutePath());
    if (!parent.isWritable()) {
        parent.takeBack();
        m_context.dialogs->runAlert({QStringLiteral("Install the update by hand"),
                                     QStringLiteral("Vantelo can’t write to the Applications folder on this computer. "
                                                    "Download the new version from ")
                                         + Brand::websiteURL().host() + QStringLiteral(" and drag it into Applications."),
                                     {}});
        m_context.openUrl(Brand::websiteURL());
        return false;
    }

    // The script waits for the program's end and then swaps: it starts only once the quit is
    // agreed, so an operator who stays (a session that can't be saved) is not updated later.
    const AppPlaces &places = m_context.places;
    QString error;
    const bool quitting = m_context.quit([&] {
        return ChildProcess::startScript(ChildProcess::scriptText(QStringLiteral("InstallScript")),
                                         {places.updateLog(), QString::number(m_context.pid), target, bundle,
                                          places.runningCopy(), places.desktopEntry()},
                                         &error);
    });
    if (quitting)
        return true;
    parent.takeBack();
    if (!error.isEmpty())
        showUpdateFailed(error);
    return false;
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
