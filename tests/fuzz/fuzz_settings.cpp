// SPDX-License-Identifier: GPL-3.0-or-later
// A pelorix2.conf of any bytes: loading ends in a record or the invalid-integer message, and a
// loaded record, saved and loaded again, is the same record (as far as the store's rules keep
// it: each load drops one trailing backslash of a folder).
#include "core/error.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QStandardPaths>

using namespace pelorix;

namespace {

class Quiet : public Prompts {
public:
    bool confirm(const QString&, Buttons) override { return true; }
    void inform(const QString&) override { ++notices; }
    void error(const QString&) override { }
    int notices = 0;
};

QString folderAfterReload(QString folder)
{
    if (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The store of a folder of this run's own; the password sealed with a key file there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fuzz::scratchFolder()));
    qputenv("PELORIX_SECRET_STORE", "file");
    static QCoreApplication app(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelorix2"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = settingsStorePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    InstallRec rec;
    Quiet prompts;
    try {
        LoadSettings(rec, &prompts);
    } catch (const Error& e) {
        FUZZ_CHECK(e.text().endsWith(QLatin1String("' is not a valid integer value")));
        return 0;
    }
    FUZZ_CHECK(prompts.notices <= 1);
    try {
        SaveSettings(rec);
    } catch (const Error& e) {
        FUZZ_CHECK(e.text().endsWith(QLatin1String("holds a line break and cannot be stored")));
        return 0;
    }
    InstallRec again;
    Quiet second;
    LoadSettings(again, &second);
    FUZZ_CHECK(second.notices == 0);
    FUZZ_CHECK(again.installFolder == folderAfterReload(rec.installFolder));
    FUZZ_CHECK(again.loadFolder == folderAfterReload(rec.loadFolder));
    FUZZ_CHECK(again.saveFolder == folderAfterReload(rec.saveFolder));
    FUZZ_CHECK(again.ftpUser == rec.ftpUser);
    FUZZ_CHECK(again.ftpPasswordToken == rec.ftpPasswordToken);
    FUZZ_CHECK(again.ftpHost == rec.ftpHost);
    FUZZ_CHECK(again.ftpPort == rec.ftpPort);
    FUZZ_CHECK(again.trimLog == rec.trimLog);
    return 0;
}
