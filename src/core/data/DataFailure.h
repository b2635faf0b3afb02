#pragma once

#include <QByteArray>
#include <QString>

namespace qinghe {

// Why a read or write of a data file failed, in the terms the shop can act on: a damaged file is
// restored from a backup, a full disk is cleared, a server out of reach waits for the network,
// anything else is retried. Busy: another counter held the same rows (a deadlock, or a transaction
// the server could not order among the others); the work is run again a few times before the user hears of it.
enum class DataFailure { None, Damaged, DiskFull, Io, KeysMissing, ConnectionLost, Busy, Other };

// The kind of an engine result code (primary or extended); `systemErrno` is the OS error behind an
// I/O failure, when the engine knows it.
DataFailure failureOfEngineCode(int code, int systemErrno = 0);

// The kind of a database server's SQLSTATE (five characters, "23505"); the connection itself being
// lost is the server engine's to tell (it knows before any state arrives).
DataFailure failureOfSqlState(const QByteArray& sqlState);

// The message the user sees for a failure: what happened and what to do.
QString failureMessage(DataFailure failure);

// What a count, sum or total shows in place of a figure that could not be read.
inline QString unreadFigureText() { return QStringLiteral("数据读取失败"); }

} // namespace qinghe
