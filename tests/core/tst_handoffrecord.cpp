// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/handoffrecord.h"

#include <QTest>
#include <QtEndian>

using namespace pelorix;

namespace {

// Four bytes, lowest first, whatever the host's byte order: 1 becomes 01 00 00 00. The explicit
// length keeps the zero bytes, at which a plain C string would end.
QByteArray field(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A record put together by hand: count, size, then data. The size is passed in and not taken from
// data, so that a test can make the two disagree.
QByteArray record(quint32 count, quint32 size, const QByteArray& data)
{
    return field(count) + field(size) + data;
}

} // namespace

// Pins the record's bytes and its reading rules. Hand-built records from record() are held against
// the encoder, the decoder and handOffRecordLength(), which gives a reader the whole length from
// the header. Well-formed, oddly formed and malformed input follow in turn, and the last test sits
// exactly on the size limit.
class TestHandOffRecord : public QObject {
    Q_OBJECT

private slots:
    void wireLayout_data();
    void wireLayout();
    void decodesBySpokenRule_data();
    void decodesBySpokenRule();
    void lineBreakInsideParameter();
    void malformedIsRejected_data();
    void malformedIsRejected();
    void largestRecordIsAccepted();
};

void TestHandOffRecord::wireLayout_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QByteArray>("expected");

    // The size counts the closing zero byte: 15 characters and the zero make 16. The explicit
    // length keeps that zero in the QByteArray.
    QTest::newRow("one path") << QStringList { "/logs/run 1.csv" }
                              << record(1, 16, QByteArray("/logs/run 1.csv\0", 16));
    QTest::newRow("play request") << QStringList { "-PLAY" }
                                  << record(1, 6, QByteArray("-PLAY\0", 6));
    QTest::newRow("two names") << QStringList { "a.csv", "b.log" }
                               << record(2, 15, QByteArray("a.csv\r\nb.log\r\n\0", 15));
    // No parameter and one empty parameter have the same text, a single zero byte; the count of 0
    // or 1 alone tells them apart.
    QTest::newRow("none") << QStringList {} << record(0, 1, QByteArray(1, '\0'));
    QTest::newRow("one empty parameter") << QStringList { "" } << record(1, 1, QByteArray(1, '\0'));
    QTest::newRow("empty among others")
        << QStringList { "a", "", "b" } << record(3, 9, QByteArray("a\r\n\r\nb\r\n\0", 9));
    // The size counts bytes, not characters: Ö takes two, so six characters and the zero make 8.
    QTest::newRow("non-ASCII as UTF-8") << QStringList { QString::fromUtf8("Öl.csv") }
                                        << record(1, 8, QByteArray("\xC3\x96l.csv\0", 8));
}

void TestHandOffRecord::wireLayout()
{
    QFETCH(QStringList, parameters);
    QFETCH(QByteArray, expected);

    const QByteArray encoded = encodeHandOffRecord(parameters);
    QCOMPARE(encoded, expected);
    // The length covers the 8 header bytes as well as the text.
    QCOMPARE(handOffRecordLength(encoded), std::optional<qsizetype>(encoded.size()));
    QCOMPARE(decodeHandOffRecord(encoded), std::optional<QStringList>(parameters));
}

void TestHandOffRecord::decodesBySpokenRule_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("parameters");

    QTest::newRow("count 1 keeps a CR LF in its text")
        << record(1, 5, QByteArray("a\r\nb\0", 5)) << QStringList { "a\r\nb" };
    QTest::newRow("count 1 takes a final CR LF as part of the text")
        << record(1, 4, QByteArray("a\r\n\0", 4)) << QStringList { "a\r\n" };
    QTest::newRow("last line without CR LF")
        << record(2, 5, QByteArray("a\r\nb\0", 5)) << QStringList { "a", "b" };
    // Any count other than 1 means "split at CR LF"; the 5 here does not ask for five parameters.
    QTest::newRow("count does not have to match the lines")
        << record(5, 2, QByteArray("x\0", 2)) << QStringList { "x" };
    QTest::newRow("text ends at its first zero byte")
        << record(1, 6, QByteArray("ab\0cd\0", 6)) << QStringList { "ab" };
    QTest::newRow("a lone LF does not split")
        << record(2, 6, QByteArray("a\nb\r\n\0", 6)) << QStringList { "a\nb" };
}

void TestHandOffRecord::decodesBySpokenRule()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, parameters);
    QCOMPARE(decodeHandOffRecord(input), std::optional<QStringList>(parameters));
}

void TestHandOffRecord::lineBreakInsideParameter()
{
    // A single parameter travels whole; among several, a CR LF inside one splits it, because
    // the record cannot tell it from the separator.
    const QStringList single { "odd\r\nname.csv" };
    QCOMPARE(decodeHandOffRecord(encodeHandOffRecord(single)), std::optional<QStringList>(single));
    const QStringList several { "odd\r\nname.csv", "b.csv" };
    // The count sent is 2, yet three parameters come out.
    QCOMPARE(decodeHandOffRecord(encodeHandOffRecord(several)),
        std::optional<QStringList>(QStringList { "odd", "name.csv", "b.csv" }));
}

void TestHandOffRecord::malformedIsRejected_data()
{
    QTest::addColumn<QByteArray>("input");
    // Whether a reader can already refuse it from the header, before waiting for the text.
    QTest::addColumn<bool>("headerRefused");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("shorter than the header") << field(1) + QByteArray(3, '\0') << true;
    QTest::newRow("size 0") << record(0, 0, {}) << true;
    // The header is sound, so a reader would go on waiting for 3 more bytes; the whole record is
    // what fails.
    QTest::newRow("size larger than the text") << record(1, 9, QByteArray("a.csv\0", 6)) << false;
    QTest::newRow("size smaller than the text") << record(1, 3, QByteArray("a.csv\0", 6)) << false;
    QTest::newRow("no closing zero byte") << record(1, 5, QByteArray("a.csv")) << false;
    // Data long enough to make the record, with its 8 header bytes, one byte larger than the
    // limit. The closing zero is set so that nothing but the size is wrong.
    const qsizetype over = maxHandOffRecordSize + 1 - 8;
    QByteArray big(over, 'x');
    big.back() = '\0';
    QTest::newRow("one byte over 1 MiB") << record(1, static_cast<quint32>(over), big) << true;
    // Adding the 8 header bytes in 32 bits would wrap this size round to 7, which must not pass as
    // a small record.
    QTest::newRow("size field near 4 GiB") << record(1, 0xFFFFFFFFu, QByteArray("a\0", 2)) << true;
}

void TestHandOffRecord::malformedIsRejected()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, headerRefused);
    QVERIFY(!decodeHandOffRecord(input));
    QCOMPARE(!handOffRecordLength(input), headerRefused);
}

void TestHandOffRecord::largestRecordIsAccepted()
{
    // Room is left for the 8 header bytes and the closing zero; an ASCII letter takes one byte in
    // UTF-8, so the record fills the limit exactly.
    const QString name(maxHandOffRecordSize - 8 - 1, QLatin1Char('n'));
    const QByteArray encoded = encodeHandOffRecord({ name });
    QCOMPARE(encoded.size(), maxHandOffRecordSize);
    const auto decoded = decodeHandOffRecord(encoded);
    QVERIFY(decoded);
    QCOMPARE(decoded->size(), 1);
    QCOMPARE(decoded->front().size(), name.size());
}

QTEST_APPLESS_MAIN(TestHandOffRecord)
#include "tst_handoffrecord.moc"
