// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedprompts.h"
#include "testfiles.h"
#include "workbook/autowidth.h"
#include "workbook/logimport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace pelorix;

namespace {

const QString removeQuestion = QStringLiteral("Do you wish to remove AutoWidth List?");
const QString updateQuestion = QStringLiteral("Do you wish to update AutoWidth List?");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

QList<int> widths(const Worksheet& sheet, int cols)
{
    QList<int> out;
    for (int c = 1; c <= cols; ++c) {
        out << sheet.ColumnWidth(c);
    }
    return out;
}

// A log of cols columns whose headings differ in length, so each column gets its own width,
// with numbers in every row (no LS1m question).
QByteArray wideLog(int cols)
{
    QByteArray out;
    for (int c = 1; c <= cols; ++c) {
        out += (c > 1 ? "," : "") + QByteArray(c + 3, char('a' + c % 26));
    }
    out += '\n';
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= cols; ++c) {
            out += (c > 1 ? "," : "") + QByteArray::number(r * c);
        }
        out += '\n';
    }
    return out;
}

} // namespace

class TestAutoWidth : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updateThenImport();
    void questions_data();
    void questions();
    void removeFailureReported();
    void failedWriteKeepsOldFile();
    void applyList_data();
    void applyList();
    void badLineEndsTheImport();
    void noListOnlyImportWidths();
};

void TestAutoWidth::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

void TestAutoWidth::updateThenImport()
{
    QTemporaryDir install;
    Worksheet arranged;
    const QList<int> set { 1000, 1100, -300, 32767, 256, 5000, 1, 2000, 3000, 4000, 900 };
    for (int c = 1; c <= 12; ++c) {
        arranged.setCellNumber(1, c, c);
        if (c <= set.size()) {
            arranged.setColumnWidth(c, std::int16_t(set[c - 1]));
        }
    }
    ScriptedPrompts prompts;
    prompts.answers = { false, true };
    UpdateAutoWidths(arranged, install.path(), prompts);
    QCOMPARE(prompts.questions, (QStringList { removeQuestion, updateQuestion }));
    QCOMPARE(prompts.buttonsAsked,
        (QList<Prompts::Buttons> { Prompts::Buttons::YesNo, Prompts::Buttons::YesNo }));
    // Twelve lines; column 12 was never set and is written with the grid's default width.
    const QString list = autoWidthPath(install.path());
    QCOMPARE(list, install.path() + QStringLiteral("/autowidth.dat"));
    QCOMPARE(readFile(list),
        QByteArray("1000\r\n1100\r\n-300\r\n32767\r\n256\r\n5000\r\n1\r\n2000\r\n3000\r\n"
                   "4000\r\n900\r\n2342\r\n"));

    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("wide.csv"));
    writeFile(log, wideLog(20));
    QTemporaryDir noList;
    InstallRec plain;
    plain.installFolder = noList.path();
    Worksheet own;
    ScriptedPrompts quiet;
    QVERIFY(ImportLog(own, log, plain, quiet));

    InstallRec settings;
    settings.installFolder = install.path();
    Worksheet sheet;
    QVERIFY(ImportLog(sheet, log, settings, quiet));
    QVERIFY(quiet.questions.isEmpty());
    QCOMPARE(widths(sheet, 12), set + QList<int> { 2342 });
    for (int c = 13; c <= 20; ++c) {
        QCOMPARE(sheet.ColumnWidth(c), own.ColumnWidth(c));
    }
    QCOMPARE(sheet.ColumnWidth(20), std::int16_t(360 * 23));
}

void TestAutoWidth::questions_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("listBefore");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("listAfter");
    QTest::addColumn<QByteArray>("contents");

    const QByteArray old = "1\r\n2\r\n3\r\n4\r\n";
    QTest::newRow("yes removes without the second question")
        << QList<bool> { true } << true << QStringList { removeQuestion } << false << QByteArray();
    QTest::newRow("yes without a list is no error")
        << QList<bool> { true } << false << QStringList { removeQuestion } << false << QByteArray();
    QTest::newRow("no, no keeps the list")
        << QList<bool> { false, false } << true << QStringList { removeQuestion, updateQuestion }
        << true << old;
    QTest::newRow("no, yes replaces the whole list")
        << QList<bool> { false, true } << true << QStringList { removeQuestion, updateQuestion }
        << true << QByteArray("1500\r\n2342\r\n");
}

void TestAutoWidth::questions()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, listBefore);
    QFETCH(QStringList, asked);
    QFETCH(bool, listAfter);
    QFETCH(QByteArray, contents);

    QTemporaryDir install;
    const QString list = autoWidthPath(install.path());
    if (listBefore) {
        writeFile(list, "1\r\n2\r\n3\r\n4\r\n");
    }
    Worksheet sheet;
    sheet.setCellNumber(1, 1, 1);
    sheet.setCellNumber(1, 2, 2);
    sheet.setColumnWidth(1, 1500);
    ScriptedPrompts prompts;
    prompts.answers = answers;
    UpdateAutoWidths(sheet, install.path(), prompts);
    QCOMPARE(prompts.questions, asked);
    QCOMPARE(QFile::exists(list), listAfter);
    if (listAfter) {
        QCOMPARE(readFile(list), contents);
    }
    QCOMPARE(QDir(install.path()).entryList(QDir::Files).size(), listAfter ? 1 : 0);
}

void TestAutoWidth::removeFailureReported()
{
    // A list that cannot be removed would still be applied to every import: say so.
    QTemporaryDir install;
    const QString list = autoWidthPath(install.path());
    QVERIFY(QDir().mkdir(list));
    writeFile(list + QStringLiteral("/keep"), "x");
    QFile probe(list);
    QVERIFY(!probe.remove());

    ScriptedPrompts prompts;
    prompts.answers = { true };
    const bool finished
        = reportErrors(prompts, [&] { UpdateAutoWidths(Worksheet {}, install.path(), prompts); });
    QVERIFY(!finished);
    QCOMPARE(prompts.errors,
        QStringList { QStringLiteral("Cannot delete file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(list), probe.errorString()) });
    QCOMPARE(prompts.questions, QStringList { removeQuestion });
}

void TestAutoWidth::failedWriteKeepsOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    QTemporaryDir install;
    const QString list = autoWidthPath(install.path());
    const QByteArray old = "111\r\n222\r\n";
    writeFile(list, old);
    Worksheet sheet;
    for (int c = 1; c <= 12; ++c) {
        sheet.setCellNumber(1, c, c);
    }

    // A file size limit makes the write fail for any user, root included.
    ScriptedPrompts prompts;
    prompts.answers = { false, true };
    bool finished = true;
    {
        const FileSizeLimit limit(8);
        QVERIFY(limit.active());
        finished = reportErrors(prompts, [&] { UpdateAutoWidths(sheet, install.path(), prompts); });
    }

    QVERIFY(!finished);
    QCOMPARE(prompts.errors,
        QStringList { QStringLiteral("Cannot write file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(list),
                              QString::fromLocal8Bit(std::strerror(EFBIG))) });
    QCOMPARE(readFile(list), old);
    QCOMPARE(QDir(install.path()).entryList(QDir::Files), QStringList { "autowidth.dat" });
#endif
}

void TestAutoWidth::applyList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("error");

    QTest::newRow("lines from column 1")
        << QByteArray("500\r\n-600\r\n700\r\n") << QList<int> { 500, -600, 700, 1000 } << QString();
    QTest::newRow("an empty line ends the list")
        << QByteArray("500\r\n\r\n700\r\n") << QList<int> { 500, 1000, 1000, 1000 } << QString();
    QTest::newRow("LF line ends, no end on the last")
        << QByteArray("500\n600") << QList<int> { 500, 600, 1000, 1000 } << QString();
    QTest::newRow("0 is a width like any other")
        << QByteArray("0\r\n500\r\n") << QList<int> { 0, 500, 1000, 1000 } << QString();
    QTest::newRow("empty file") << QByteArray() << QList<int> { 1000, 1000, 1000, 1000 }
                                << QString();
    QTest::newRow("beyond 16 bits: clamped")
        << QByteArray("40000\r\n-40000\r\n") << QList<int> { 32767, -32768, 1000, 1000 }
        << QString();
    QTest::newRow("not a number") << QByteArray("500\r\nabc\r\n700\r\n")
                                  << QList<int> { 500, 1000, 1000, 1000 }
                                  << QStringLiteral("'abc' is not a valid integer value");
    QTest::newRow("a fraction") << QByteArray("12.5\r\n") << QList<int> { 1000, 1000, 1000, 1000 }
                                << QStringLiteral("'12.5' is not a valid integer value");
    QTest::newRow("beyond 32 bits")
        << QByteArray("1\r\n99999999999\r\n") << QList<int> { 1, 1000, 1000, 1000 }
        << QStringLiteral("'99999999999' is not a valid integer value");
}

void TestAutoWidth::applyList()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<int>, widths);
    QFETCH(QString, error);

    QTemporaryDir install;
    writeFile(autoWidthPath(install.path()), list);
    Worksheet sheet;
    for (int c = 1; c <= 4; ++c) {
        sheet.setColumnWidth(c, 1000);
    }
    ScriptedPrompts prompts;
    const bool finished = reportErrors(prompts, [&] { ApplyAutoWidths(sheet, install.path()); });
    QCOMPARE(finished, error.isEmpty());
    QCOMPARE(prompts.errors, error.isEmpty() ? QStringList {} : QStringList { error });
    QCOMPARE(::widths(sheet, 4), widths);
}

void TestAutoWidth::badLineEndsTheImport()
{
    QTemporaryDir install;
    writeFile(autoWidthPath(install.path()), "3000\r\nabc\r\n");
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("log.csv"));
    writeFile(log, wideLog(3));
    InstallRec settings;
    settings.installFolder = install.path();
    Worksheet sheet;
    ScriptedPrompts prompts;
    bool answer = false;
    const bool finished
        = reportErrors(prompts, [&] { answer = ImportLog(sheet, log, settings, prompts); });
    // No answer, so the sheet is not retitled; the cells are there all the same.
    QVERIFY(!finished);
    QVERIFY(!answer);
    QCOMPARE(prompts.errors, QStringList { "'abc' is not a valid integer value" });
    QCOMPARE(sheet.LastRow(), 5);
    QCOMPARE(sheet.CellNumber(5, 3), 15.0);
    QCOMPARE(widths(sheet, 3), (QList<int> { 3000, 5400, 2160 }));
}

void TestAutoWidth::noListOnlyImportWidths()
{
    QTemporaryDir install;
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("log.csv"));
    writeFile(log, "Abc,Abcdefg,Throttle\n1,2,3\n4,5,6\n7,8,9\n1,2,3\n4,5,6\n");
    InstallRec settings;
    settings.installFolder = install.path();
    Worksheet sheet;
    ScriptedPrompts prompts;
    QVERIFY(ImportLog(sheet, log, settings, prompts));
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(widths(sheet, 3), (QList<int> { 2400, 2520, 2880 }));
}

QTEST_GUILESS_MAIN(TestAutoWidth)
#include "tst_autowidth.moc"
