// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace pelorix {

/// Writes bytes to path, making its folder first; fails the running test when it cannot.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// The bytes of a file, or "<missing>" when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

/// The text of the Error that body throws, or "<no error>".
template <class Body> QString errorOf(Body&& body)
{
    try {
        body();
    } catch (const Error& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

} // namespace pelorix
