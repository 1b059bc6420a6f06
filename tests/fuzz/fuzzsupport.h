// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// A broken oracle is a finding like a crash: abort, so libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace pelorix::fuzz {

/// A folder of this process's own for the files a target reads, made once.
inline QString scratchFolder()
{
    struct Folder {
        QString path
            = QDir::tempPath() + QStringLiteral("/pelorix-fuzz-") + QString::number(::getpid());
        Folder() { QDir().mkpath(path); }
        ~Folder() { QDir(path).removeRecursively(); }
    };
    static const Folder folder;
    return folder.path;
}

/// Writes the input to a file of that folder and answers its path.
inline QString writeInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    const QString path = scratchFolder() + u'/' + QLatin1StringView(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::abort();
    }
    return path;
}

} // namespace pelorix::fuzz
