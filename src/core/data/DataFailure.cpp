#include "data/DataFailure.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>

namespace qinghe {

DataFailure failureOfEngineCode(int code, int systemErrno)
{
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return DataFailure::None;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DataFailure::Damaged;
    case SQLITE_FULL:
        return DataFailure::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // A write cut short by a full disk or a size limit comes back as an I/O error.
        return systemErrno == ENOSPC || systemErrno == EDQUOT || systemErrno == EFBIG ? DataFailure::DiskFull
                                                                                      : DataFailure::Io;
    default:
        return DataFailure::Other;
    }
}

DataFailure failureOfSqlState(const QByteArray& sqlState)
{
    if (sqlState.isEmpty() || sqlState == "00000")
        return DataFailure::None;
    // 08: the connection; 57P01-57P03: the server shut down or is starting.
    if (sqlState.startsWith("08") || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03")
        return DataFailure::ConnectionLost;
    // 40001 a transaction that could not be serialized, 40P01 a deadlock: both are worth running again.
    if (sqlState == "40001" || sqlState == "40P01")
        return DataFailure::Busy;
    if (sqlState == "53100")
        return DataFailure::DiskFull;
    // XX001 a damaged table page, XX002 a damaged index.
    if (sqlState == "XX001" || sqlState == "XX002")
        return DataFailure::Damaged;
    // 58: the server's own file system (58030 an I/O error).
    if (sqlState.startsWith("58"))
        return DataFailure::Io;
    return DataFailure::Other;
}

QString failureMessage(DataFailure failure)
{
    switch (failure) {
    case DataFailure::None:
        break;
    case DataFailure::Damaged:
        return QStringLiteral("数据库文件已损坏，请从备份恢复！");
    case DataFailure::DiskFull:
        return QStringLiteral("磁盘空间不足，请清理磁盘后重试！");
    case DataFailure::Io:
        return QStringLiteral("读写数据库文件出错，请检查磁盘后重试！");
    case DataFailure::KeysMissing:
        return QStringLiteral("密钥文件 keys.ini 丢失或无法读取！请从安装时的备份找回 keys.ini，放回程序目录。");
    case DataFailure::ConnectionLost:
        return QStringLiteral("无法连接数据库服务器，请检查网络后重试！");
    case DataFailure::Busy:
        return QStringLiteral("其他电脑正在修改同一笔数据，请稍后重试！");
    case DataFailure::Other:
        return QStringLiteral("读取数据出错，请重试；仍不行时请从备份恢复！");
    }
    return {};
}

} // namespace qinghe
