// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace pelorix {

class Prompts;

/// The protocols the upload speaks: plain FTP, FTP with explicit TLS on the control and the
/// data connections, and SFTP.
enum class FtpProtocol { Ftp, FtpTls, Sftp };

/// The FTP_PROTOCOL text of a protocol: "FTP", "FTPS" or "SFTP".
QString ftpProtocolText(FtpProtocol protocol);
/// The protocol a FTP_PROTOCOL text names, without regard to case; an empty text (a store
/// written before the setting existed) is FTP. False for a text that names none.
bool ftpProtocolOf(const QString& text, FtpProtocol& protocol);
/// The standard port of a protocol: 21 for FTP and FTPS, 22 for SFTP.
int defaultFtpPort(FtpProtocol protocol);

/// The program's settings, in the store's reading order.
struct InstallRec {
    QString installFolder; // INSTALLPATH: theme file, autowidth.dat, Options.ini, help/
    QString loadFolder; // LOADPATH
    QString saveFolder; // SAVEPATH
    QString ftpUser; // FTP_USER
    // FTP_PASSWORD as the store keeps it, protected at rest: only the windows that show or send
    // the password open it (PasswordKeeper), so loading the settings opens nothing.
    QString ftpPasswordToken;
    QString ftpHost; // FTP_HOST
    std::int32_t ftpPort = 0; // FTP_PORT
    std::int32_t trimLog = 0; // TRIM_LOG: 1 cuts imported fields to three places after the point
    QString ftpProtocol; // FTP_PROTOCOL: see ftpProtocolOf; kept as stored until Setup changes it
    bool ftpTemporaryName = true; // FTP_TEMP_UPLOAD: upload as NAME.part, renamed when complete
};

/// The one settings record of the running program.
extern InstallRec installrec;

/// Where the settings live: the native registry key on Windows, elsewhere the INI file
/// pelorix2.conf in the user's config folder.
QString settingsStorePath();

/// Fills rec from the store. A missing store leaves rec as it is. Lines of the store that cannot
/// be read are left out and named once through prompts (when given). A FTP_PORT or TRIM_LOG
/// that is not a whole number throws Error after the values before it have been read; the
/// later ones stay unread and no trailing backslash is removed.
void LoadSettings(InstallRec& rec, Prompts* prompts = nullptr);
/// Writes the whole record anew, the store readable by its owner only; the password's token goes
/// in as it stands (PasswordKeeper makes it). Throws Error with the system's text when the store
/// cannot be written.
void SaveSettings(const InstallRec& rec);

/// Makes the folder of the store owner-only (creating it when missing), as every save does: the
/// password's key file lives there too, and is often its first file. Throws Error when the folder
/// cannot be made or is another user's.
void makeSettingsFolderPrivate();

/// The folder of the shipped data (pelorix.thm, help/, samples/): PELORIX_DATA_DIR when set,
/// else share/pelorix2 beside the program's bin folder.
QString programDataFolder();
/// When rec has no install folder (first run), makes it the user's data folder and seeds that
/// folder with the shipped pelorix.thm and help/ where they are missing.
void ensureInstallFolder(InstallRec& rec);

} // namespace pelorix
