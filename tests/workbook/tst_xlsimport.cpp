// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xlsstream.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"
#include "workbook/logreader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace pelorix;

namespace {

QString dataPath(const QString& name)
{
    return qEnvironmentVariable("PELORIX_SOURCE_DIR") + QStringLiteral("/tests/workbook/data/")
        + name;
}

} // namespace

// The crafted workbooks run through the default helper, the failure and cancel tests put a shell
// script in its place through XlsHelper::program, and the stream tests feed the decoder directly
// with no process at all. Import errors are compared as text through errorOf, which gives "<no
// error>" when nothing was thrown.
class TestXlsImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void craftedWorkbooks_data();
    void craftedWorkbooks();
    void helperThatFails_data();
    void helperThatFails();
    void cancelEndsTheHelper();
    void missingHelper();
    void streamDecoder_data();
    void streamDecoder();
    void trimCutKeepsCharactersWhole();

private:
    // A stand-in for the helper: a shell script that misbehaves as told.
    QString fakeHelper(const QByteArray& body);
    // Shared by all the tests and data rows, and removed with the test object, so scripts pile up
    // here and need names of their own.
    QTemporaryDir m_dir;
};

// Writes the body as an executable script and returns its path, ready for XlsHelper::program. The
// name comes from the body's hash, so different scripts do not overwrite each other.
// setPermissions replaces the whole set, so reading is listed too: the shell must be able to read
// the script it runs.
QString TestXlsImport::fakeHelper(const QByteArray& body)
{
    const QString path = m_dir.filePath(QStringLiteral("helper-%1").arg(qHash(body)));
    writeBytes(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestXlsImport::craftedWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("memoryMiB");
    QTest::addColumn<bool>("fails");

    QTest::newRow("huge declared size, only held cells sent") << "huge.xls" << 1024 << false;
    // FreeXL needs the declared table at once: under a tight limit the helper gives up.
    QTest::newRow("huge declared size over the helper's limit") << "huge.xls" << 96 << true;
    QTest::newRow("looping sector chain") << "fatloop.xls" << 1024 << true;
    QTest::newRow("workbook that crashes FreeXL") << "crash.xls" << 1024 << true;
}

void TestXlsImport::craftedWorkbooks()
{
    QFETCH(QString, file);
    QFETCH(int, memoryMiB);
    QFETCH(bool, fails);

    XlsHelper helper;
    helper.memoryMiB = memoryMiB;
    const QString path = dataPath(file);
    Worksheet sheet;
    const QString text = errorOf([&] { readXlsLog(sheet, path, {}, {}, helper); });
    if (!fails) {
        QCOMPARE(text, QStringLiteral("<no error>"));
        // Only the first six headings are compared; the sheet may have more.
        QCOMPARE(headingList(sheet).mid(0, 6),
            (QStringList { "Time", "RPM", "Note", "AFR", "Date", QString::fromUtf8("Zündung") }));
        QCOMPARE(sheet.LastRow(), 3);
        // Column 4 is "AFR", counting from 1 as the sheet does.
        QCOMPARE(sheet.CellText(2, 4), QStringLiteral("3.14159"));
    } else {
        // One message naming the file, whatever FreeXL made of it, and nothing in the sheet.
        QVERIFY2(text.startsWith(QDir::toNativeSeparators(path) + u' '), qPrintable(text));
        QCOMPARE(sheet.LastRow(), 0);
    }
}

void TestXlsImport::helperThatFails_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    const QString damaged = QStringLiteral("the file is damaged or not a workbook");

    // What the reader crashed on, or streamed wrongly, is the file's.
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << damaged;
    // A frame is a type byte, a four-byte length with the low byte first, and the payload. Here S
    // has length 8 (octal 010) and a size of 1 by 1. The script then exits with status 0, so only
    // the absent E frame tells that the stream was cut short.
    QTest::newRow("no end frame") << QByteArray("printf 'S\\010\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0'")
                                  << damaged;
    // The length of 0 is well formed; the type Q alone is wrong.
    QTest::newRow("unknown frame") << QByteArray("printf 'Q\\0\\0\\0\\0'") << damaged;
    // The size is 1 by 1 and the cell's position is 5,0. The closing E frame is there, so the
    // position is the only thing to refuse.
    QTest::newRow("cell outside the size") << QByteArray(
        "printf "
        "'S\\010\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0C\\010\\0\\0\\0\\5\\0\\0\\0\\0\\0\\0"
        "\\0E\\0\\0\\0\\0'") << damaged;
    // A helper stopped, killed or failing said "damaged" as well.
    QTest::newRow("exit code") << QByteArray("exit 3")
                               << "the spreadsheet helper failed (exit status 3)";
    QTest::newRow("killed") << QByteArray("kill -KILL $$")
                            << "the spreadsheet helper was ended (signal 9) before it had read "
                               "the file";
    // The system sends SIGXCPU when a process uses up its processor time. The script sends it to
    // itself, so the row need not burn 60 s.
    QTest::newRow("out of processor time") << QByteArray(
        "kill -XCPU $$") << "reading it took more than the 60 s of processor time allowed";
    // A stopped process neither exits nor closes its output, so only the silence limit can end the
    // wait.
    QTest::newRow("stopped") << QByteArray("kill -STOP $$")
                             << "the spreadsheet helper gave no answer for 1 s and was ended";
    // exec puts sleep in the shell's own process, so ending the helper ends the sleep and leaves
    // no child behind.
    QTest::newRow("silent") << QByteArray("exec sleep 60")
                            << "the spreadsheet helper gave no answer for 1 s and was ended";
}

void TestXlsImport::helperThatFails()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);

    XlsHelper helper;
    helper.program = fakeHelper(script);
    // Keeps the "stopped" and "silent" rows short. The "1 s" in their expected reasons follows
    // from this value.
    helper.silenceSeconds = 1;
    const QString path = dataPath(QStringLiteral("sample.xls"));
    Worksheet sheet;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(errorOf([&] { readXlsLog(sheet, path, {}, {}, helper); }),
        QDir::toNativeSeparators(path) + " could not be read: " + reason);
    QCOMPARE(sheet.LastRow(), 0);
    // Well below the 60 s of the sleeping script, so passing shows that the helper was ended, not
    // waited out.
    QVERIFY(clock.elapsed() < 30000);
}

void TestXlsImport::cancelEndsTheHelper()
{
    XlsHelper helper;
    // $0 is the script's path, so the process id lands in a file beside it. exec keeps that id, so
    // it is also the id of the sleep.
    helper.program = fakeHelper("echo $$ > \"$0.pid\"; exec sleep 60");
    std::atomic<bool> cancel = false;
    std::thread stopper([&] {
        // Leaves the script time to start and write its process id before the import is cancelled.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    Worksheet sheet;
    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(ImportCancelled,
        readXlsLog(sheet, dataPath(QStringLiteral("sample.xls")), {}, { &cancel, {} }, helper));
    // The thread writes to cancel by reference, so it must end before cancel goes out of scope;
    // destroying a thread that was not joined would end the whole program.
    stopper.join();
    QVERIFY(clock.elapsed() < 30000);
    // The helper is gone, not left sleeping.
    const QByteArray pid = readBytes(helper.program + QStringLiteral(".pid")).trimmed();
    // With an empty id the path below would be /proc/ itself, which exists, and the failure would
    // wrongly point to a helper still running.
    QVERIFY(!pid.isEmpty());
    // Linux keeps the /proc entry of an ended process until its parent has waited for it, so this
    // also checks that the helper was reaped.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
}

void TestXlsImport::missingHelper()
{
    XlsHelper helper;
    helper.program = m_dir.filePath(QStringLiteral("no-such-helper"));
    Worksheet sheet;
    QCOMPARE(
        errorOf([&] { readXlsLog(sheet, dataPath(QStringLiteral("sample.xls")), {}, {}, helper); }),
        QStringLiteral("XLS Engine Not Installed"));
    // The program's own helper is the one beside it.
    QVERIFY(QFileInfo(xlsHelperProgram()).isExecutable());
}

void TestXlsImport::streamDecoder_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("decoded"); // "error" when the stream is refused

    const QByteArray size = XlsStreamWriter::size(2, 2);
    const QByteArray end = XlsStreamWriter::end();
    const QByteArray a = XlsStreamWriter::cell(0, 1, "RPM");
    QTest::newRow("sheet") << size + a + XlsStreamWriter::cell(1, 0, QByteArray("früh")) + end
                           << QString::fromUtf8("size 2x2;0,1 RPM;1,0 früh;end");
    // No end frame follows, yet "end" is expected: a failure finishes the stream by itself.
    QTest::newRow("failure") << size + XlsStreamWriter::failure(QStringLiteral("is damaged"))
                             << "size 2x2;failure is damaged;end";
    QTest::newRow("cell before size") << a + size + end << "error";
    QTest::newRow("two sizes") << size + size + end << "error";
    // 0x80000000 is 2147483648, one more than a signed 32-bit int can hold.
    QTest::newRow("more rows than a sheet has")
        << XlsStreamWriter::size(0x80000000u, 1) + end << "error";
    QTest::newRow("more columns than a workbook has")
        << XlsStreamWriter::size(1, 65537) + end << "error";
    QTest::newRow("bytes after the end") << size + end + a << "error";
    // The length bytes read as 0x7fffffff, about 2 GiB, and no payload follows. The decoder must
    // refuse on these five bytes alone instead of waiting for the rest. The explicit 5 is the type
    // byte plus the length.
    QTest::newRow("length past the cap") << QByteArray("C\xff\xff\xff\x7f", 5) << "error";
    // A payload of 3 bytes cannot hold the 8 bytes of a row and a column. The explicit 8 is needed
    // because the literal contains zero bytes, where QByteArray would otherwise stop.
    QTest::newRow("cell without position") << size + QByteArray("C\3\0\0\0abc", 8) + end << "error";
}

void TestXlsImport::streamDecoder()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, decoded);

    // Fed whole and one byte at a time: frames split anywhere decode the same.
    for (const int piece : { int(stream.size()), 1 }) {
        QStringList seen;
        // The callbacks for size, cell and failure append to one list, so the joined text checks
        // their order as well as their values.
        XlsStreamDecoder decoder({
            [&](std::uint32_t r, std::uint32_t c) {
                seen << QStringLiteral("size %1x%2").arg(r).arg(c);
            },
            [&](std::uint32_t r, std::uint32_t c, const QString& t) {
                seen << QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(t);
            },
            [&](const QString& reason) { seen << QStringLiteral("failure ") + reason; },
        });
        try {
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                // The last piece is cut to what is left, so feed never gets a length that runs
                // past the stream.
                decoder.feed(stream.constData() + at,
                    std::size_t(std::min<qsizetype>(piece, stream.size() - at)));
            }
            if (decoder.finished()) {
                seen << QStringLiteral("end");
            }
            QCOMPARE(seen.join(u';'), decoded);
        } catch (const XlsStreamError&) {
            // What was decoded before the error is ignored. A row that expects decoded text fails
            // here, and a row that expects "error" but decodes fails at the comparison above.
            QCOMPARE(QStringLiteral("error"), decoded);
        }
    }
}

void TestXlsImport::trimCutKeepsCharactersWhole()
{
    // A character outside the BMP is two UTF-16 units; the cut keeps it whole, as the text
    // path does.
    const QString emoji
        = QString::fromUtf8("1.\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    // Three characters stay after the dot. The input has 2 + 4 * 2 = 10 UTF-16 units and the
    // result 2 + 3 * 2 = 8; counting units instead would cut the second emoji in half.
    QCOMPARE(
        trimCut(emoji), QString::fromUtf8("1.\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"));
    QCOMPARE(trimCut(QStringLiteral("12.34567")), QStringLiteral("12.345"));
    QCOMPARE(trimCut(QStringLiteral("7")), QStringLiteral("7"));

    // The same text through the text path and through a workbook's stream gives one cell.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.csv"));
    writeBytes(log, "A\n" + emoji.toUtf8() + "x\n");
    Worksheet text;
    readLog(text, log, { true });
    // Line "A" becomes the heading, so the text is cell 1,1. The added x lies past the third
    // character after the dot and is cut with the fourth emoji.
    QCOMPARE(text.CellText(1, 1), trimCut(emoji + u'x'));
}

QTEST_GUILESS_MAIN(TestXlsImport)
#include "tst_xlsimport.moc"
