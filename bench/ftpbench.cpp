// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench upload FILE --port N [--host H] [--user U] [--folder F] [--passive] [--runs N]
//                          [--protocol ftp|ftps|sftp] [--ca PEM]
//   uploads FILE as the upload window does (password from PELORIX_FTP_PASSWORD) and prints the
//   time and rate of each run and the peak memory of the process. FTP with TLS checks the
//   server against the authorities of PEM when given; SFTP against ~/.ssh/known_hosts.

#include "benchsupport.h"
#include "ftp/ftpclient.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

using namespace pelorix;

int uploadMode(const QString& path, int argc, char** argv)
{
    FtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.user = QStringLiteral("pelorix");
    // There is no option for the password; an unset variable leaves it empty.
    account.password = qEnvironmentVariable("PELORIX_FTP_PASSWORD");
    QString folder;
    QString caFile;
    bool passive = false;
    int runs = 3;
    int port = 0;
    for (int i = 3; i < argc; ++i) {
        // An option that needs a value but comes last matches none of the branches that test this,
        // so it ends in the unknown option message and exit code 2.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--port") && hasValue) {
            port = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--protocol") && hasValue) {
            if (!ftpProtocolOf(QString::fromLocal8Bit(argv[++i]), account.protocol)) {
                // i has already moved on to the value, so the message names the protocol that was
                // typed, not the option.
                std::fprintf(stderr, "upload: unknown protocol %s\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--ca") && hasValue) {
            caFile = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--host") && hasValue) {
            account.host = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--user") && hasValue) {
            account.user = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--folder") && hasValue) {
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--runs") && hasValue) {
            // atoi gives 0 for text that is not a number, which becomes one run here.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--passive")) {
            passive = true;
        } else {
            std::fprintf(stderr, "upload: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // Worked out after the loop because it depends on the protocol, and --protocol may come after
    // --port. port is still 0 when none was given.
    account.port = FtpClient::portFor(port, account.protocol);
    FtpClient::initLibrary();
    FtpClient client;
    client.setPassive(passive);
    client.setCertificateAuthorities(caFile);
    const QFileInfo file(path);
    const double megabytes = double(file.size()) / (1024.0 * 1024.0);
    BenchPrompts prompts(true);
    bool ok = true;
    // The first failed upload ends the loop, so its time is not printed and later runs are not
    // tried.
    for (int run = 1; run <= runs && ok; ++run) {
        QElapsedTimer timer;
        timer.start();
        ok = reportErrors(prompts, [&] {
            // upload takes a cancel flag; this one stays false, so a run ends only by finishing or
            // failing.
            const std::atomic<bool> cancel { false };
            client.upload(account, folder, path, cancel);
        });
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (ok) {
            // Only plain FTP shows the --passive choice; the label for FTP with TLS is fixed.
            const char* mode = account.protocol == FtpProtocol::Sftp ? "sftp"
                : account.protocol == FtpProtocol::FtpTls            ? "ftps passive"
                : passive                                            ? "ftp passive"
                                                                     : "ftp active";
            // The rate is the file's size over the time of the whole upload call, without
            // decimals: 700 MiB in 2.5 s prints 280 MiB/s.
            std::printf("upload %s %s MiB, %s: %s s, %s MiB/s\n", mode, fixed(megabytes, 1).c_str(),
                file.fileName().toUtf8().constData(), fixed(seconds, 3).c_str(),
                fixed(megabytes / seconds, 0).c_str());
        }
    }
    // The peak covers the process since its start, so it is one figure for all runs together, and
    // it is printed after a failure too.
    std::printf("peak memory %s MiB\n", fixed(peakMegabytes(), 1).c_str());
    return ok ? 0 : 1;
}
