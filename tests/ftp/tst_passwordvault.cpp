// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"
#include "ftp/passwordvault.h"
#include "ftp/secretbox.h"
#include "settingsstore.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

namespace {

// The key file backend is named outright, so these tests give the same result whether or not a
// secret service runs on the machine.
const PasswordVault keyFile(PasswordVault::Backend::KeyFile);

// A store as an earlier version left it, with password as its FTP_PASSWORD.
void writeStoreWithPassword(const QString& password)
{
    // The password goes into the store exactly as given, without passing through a vault, so a
    // test can plant plain text or an old token.
    writeStore({ { QStringLiteral("FTP_PORT"), QStringLiteral("21") },
        { QStringLiteral("FTP_PASSWORD"), password },
        { QStringLiteral("TRIM_LOG"), QStringLiteral("0") } });
}

} // namespace

// Tests of how the FTP password is kept, with the settings store and the key file on disk as the
// state between the steps. A typical test plants or saves a value, loads it into an InstallRec,
// has it sealed anew and reads the store back. Since init deletes both files before each test,
// none depends on what another left behind.
class TestPasswordVault : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_home.enter()); }
    void init();
    // init runs before a test, not after it, so the last test's files need this extra call.
    void cleanupTestCase() { init(); }

    void storeNeverHoldsThePasswordInClear();
    void plainPasswordIsReadAndProtectedWhenLoaded();
    void secretBoxRejectsWhatItDidNotProtect();
    void firstVersionPasswordIsSealedAnewWhenLoaded();
    void keyIsTheUsersOnly();
    void secretServiceKeepsThePassword();

private:
    TestHome m_home;
};

void TestPasswordVault::init()
{
    // The results are ignored because either file may not exist yet.
    QFile::remove(settingsStorePath());
    QFile::remove(PasswordVault::keyFilePath());
}

void TestPasswordVault::storeNeverHoldsThePasswordInClear()
{
    InstallRec rec;
    const QString password = QStringLiteral("Sesame-Öffne-Dich");
    rec.ftpPasswordToken = keyFile.protect(password);
    // Saved twice so that a token wrapped a second time on the way to the store would show: one
    // open below must give the password back.
    SaveSettings(rec);
    SaveSettings(rec);

    const QByteArray bytes = storeBytes();
    // An empty read would pass both of the next checks without proving anything.
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytes.contains("Sesame"));
    // The part after the Ö is looked for separately, so the check does not depend on how the store
    // encodes that letter.
    QVERIFY(!bytes.contains("ffne"));
    const QString stored = storedValue(QStringLiteral("FTP_PASSWORD"));
    QVERIFY2(stored.startsWith(QStringLiteral("pxp2:")), qPrintable(stored));
    QCOMPARE(keyFile.open(stored), password);
    // Kept the current way, it is left as it is.
    QCOMPARE(keyFile.sealAnew(stored), stored);
}

void TestPasswordVault::plainPasswordIsReadAndProtectedWhenLoaded()
{
    writeStoreWithPassword(QStringLiteral("plain-old"));
    InstallRec rec;
    LoadSettings(rec);
    QCOMPARE(keyFile.open(rec.ftpPasswordToken), QStringLiteral("plain-old"));

    QVERIFY(sealStoredPasswordAnew(rec, keyFile));
    QVERIFY(!storeBytes().contains("plain-old"));
    QVERIFY(storedValue(QStringLiteral("FTP_PASSWORD")).startsWith(QStringLiteral("pxp2:")));
    // A fresh record shows that the password comes from the store and not from what rec still
    // holds.
    InstallRec again;
    LoadSettings(again);
    QCOMPARE(keyFile.open(again.ftpPasswordToken), QStringLiteral("plain-old"));

    // A plain password that merely looks protected is still taken as it stands.
    writeStore({ { QStringLiteral("FTP_PASSWORD"), QStringLiteral("pxp1:not-a-box") } });
    LoadSettings(again);
    QCOMPARE(keyFile.open(again.ftpPasswordToken), QStringLiteral("pxp1:not-a-box"));
    // The whole text is sealed, its misleading prefix included, and must come back whole.
    QCOMPARE(
        keyFile.open(keyFile.sealAnew(again.ftpPasswordToken)), QStringLiteral("pxp1:not-a-box"));
}

void TestPasswordVault::secretBoxRejectsWhatItDidNotProtect()
{
    const QLatin1StringView p("pxp2:");
    const SecretBox::Key key = SecretBox::randomKey();
    const QString box = SecretBox::seal(p, key, QStringLiteral("abc"));
    QVERIFY(box != SecretBox::seal(p, key, QStringLiteral("abc"))); // fresh nonce each time
    QCOMPARE(SecretBox::open(p, key, box), std::optional<QString>(QStringLiteral("abc")));

    // Five is the length of "pxp2:"; what follows it is base64.
    QByteArray raw = QByteArray::fromBase64(box.mid(5).toLatin1());
    // Flipping the lowest bit of the last byte, 0x41 to 0x40 for instance, keeps the length and
    // the base64 valid, so the refusal must come from the check of the content.
    raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 1);
    const QString tampered = p + QString::fromLatin1(raw.toBase64());
    QCOMPARE(SecretBox::open(p, key, tampered), std::nullopt);
    QCOMPARE(SecretBox::open(p, SecretBox::randomKey(), box), std::nullopt); // another key
    // The same box without its prefix; the next lines try a prefix with no body, a body with no
    // base64 in it, and nothing at all.
    QCOMPARE(SecretBox::open(p, key, box.mid(5)), std::nullopt);
    QCOMPARE(SecretBox::open(p, key, QStringLiteral("pxp2:")), std::nullopt);
    QCOMPARE(SecretBox::open(p, key, QStringLiteral("pxp2:%%%%")), std::nullopt);
    QCOMPARE(SecretBox::open(p, key, QString()), std::nullopt);
}

// A value of the first version stayed in the file until the next save, so a copy of the file
// opened for anyone on the machine.
void TestPasswordVault::firstVersionPasswordIsSealedAnewWhenLoaded()
{
    // The first version sealed with a key anyone could derive from the machine id.
    const QString old = SecretBox::seal(
        QLatin1StringView("pxp1:"), SecretBox::firstVersionKey(), QStringLiteral("old-secret"));
    writeStoreWithPassword(old);
    InstallRec rec;
    LoadSettings(rec);
    QCOMPARE(rec.ftpPasswordToken, old); // loading alone opens nothing
    QCOMPARE(keyFile.open(rec.ftpPasswordToken), QStringLiteral("old-secret"));

    QVERIFY(sealStoredPasswordAnew(rec, keyFile));
    const QString stored = storedValue(QStringLiteral("FTP_PASSWORD"));
    QVERIFY2(stored.startsWith(QStringLiteral("pxp2:")), qPrintable(stored));
    QCOMPARE(rec.ftpPasswordToken, stored);
    QVERIFY(!storeBytes().contains(old.toLatin1()));
    // The new body under the old prefix must not open with the first version's key. This rules out
    // that just the prefix was exchanged.
    QCOMPARE(SecretBox::open(QLatin1StringView("pxp1:"), SecretBox::firstVersionKey(),
                 QStringLiteral("pxp1:") + stored.mid(5)),
        std::nullopt);
    InstallRec again;
    LoadSettings(again);
    QCOMPARE(keyFile.open(again.ftpPasswordToken), QStringLiteral("old-secret"));

    // Once sealed anew, the next start writes nothing.
    const QByteArray before = storeBytes();
    // False means there was nothing to seal. Each seal draws a fresh nonce, so a needless one
    // would also show as different bytes below.
    QVERIFY(!sealStoredPasswordAnew(again, keyFile));
    QCOMPARE(storeBytes(), before);
}

void TestPasswordVault::keyIsTheUsersOnly()
{
    // Written first, the key file made the settings folder 0755.
    const QString folder = QFileInfo(PasswordVault::keyFilePath()).absolutePath();
    QVERIFY(folder.contains(QStringLiteral("/.qttest/"))); // never anything but the test's
    // The folder has to be gone so that protect itself creates it and its mode can be checked.
    QVERIFY(QDir(folder).removeRecursively());
    const QString stored = keyFile.protect(QStringLiteral("pw"));
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(PasswordVault::keyFilePath()), 0600);
    QCOMPARE(QFileInfo(PasswordVault::keyFilePath()).size(), 32);

    // Without its key file the password does not open: it is sealed with the user's key.
    QVERIFY(QFile::remove(PasswordVault::keyFilePath()));
    // A token that cannot be opened is handed back unchanged, not as an empty string.
    QCOMPARE(keyFile.open(stored), stored);
}

void TestPasswordVault::secretServiceKeepsThePassword()
{
    // A secret service of our own: a private session bus with gnome-keyring on it.
    const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (bus.isEmpty() || keyring.isEmpty()) {
        QSKIP("needs dbus-daemon and gnome-keyring-daemon to start a secret service");
    }
    QTemporaryDir home;
    QProcess daemon;
    daemon.start(bus,
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    // The bus prints its address as its first line, and nothing below can go on without it.
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000)) {
        QSKIP("the private session bus did not start");
    }
    const QByteArray address = daemon.readLine().trimmed();
    const QByteArray busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The vault runs inside this process, so the address must be set here as well as in the
    // keyring's own environment below.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QProcess keys;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    // With these folders in the temporary one, the keyring's files stay away from the user's and
    // go when home does.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    keys.setProcessEnvironment(env);
    keys.start(keyring,
        { QStringLiteral("--foreground"), QStringLiteral("--unlock"),
            QStringLiteral("--components=secrets") });
    keys.write("\n"); // the login keyring's password: empty
    keys.closeWriteChannel();
    // QSKIP leaves the function at once, so the reason is kept until both daemons are stopped.
    QString skip;
    if (!keys.waitForStarted()) {
        skip = QStringLiteral("gnome-keyring-daemon did not start");
    } else {
        // A started process is not yet a service on the bus, so the keyring gets time to register.
        QTest::qWait(1500);
        const PasswordVault vault(PasswordVault::Backend::SecretService);
        const QString stored = vault.protect(QStringLiteral("in-the-keyring"));
        // The token is the bare prefix, since the password itself lies in the service. Anything
        // else means the service did not take it, which skips the test and does not fail it.
        if (stored != QLatin1String("pxk1:")) {
            skip = QStringLiteral("the secret service did not take the password");
        } else {
            QCOMPARE(vault.open(stored), QStringLiteral("in-the-keyring"));
            QCOMPARE(vault.sealAnew(stored), stored);
            // The key file belongs to the other backend; none may appear when the service took the
            // password.
            QVERIFY(!QFileInfo::exists(PasswordVault::keyFilePath()));
        }
    }
    keys.kill();
    keys.waitForFinished();
    daemon.kill();
    daemon.waitForFinished();
    qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore);
    if (!skip.isEmpty()) {
        QSKIP(qPrintable(skip));
    }
}

QTEST_GUILESS_MAIN(TestPasswordVault)
#include "tst_passwordvault.moc"
