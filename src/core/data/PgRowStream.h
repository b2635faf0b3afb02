#pragma once

#include "data/RowStream.h"

#include <QByteArray>
#include <QString>

struct pg_result;

namespace qinghe {

class PgConnection;

// A list's keys read from a cursor of the server engine's stream session, a slice at a time.
// Closing the connection ends it (see PgConnection::close()).
class PgRowStream final : public RowStream {
public:
    PgRowStream(PgConnection& connection, QByteArray cursor, QString table, QString sql);
    ~PgRowStream() override { finish({}); }

    bool atEnd() const override { return connection_ == nullptr; }
    bool read(std::vector<qint64>& keys, std::size_t max, std::chrono::nanoseconds budget) override;
    RecordCursor readRecords(std::size_t max) override;

    // Closes the cursor (and the stream session's transaction after the last one); a stream ended
    // before its last row keeps `why` as its error.
    void finish(const QString& why, DataFailure kind = DataFailure::Other);

private:
    // The next rows of the cursor, at most `count`, for the caller to clear; null after the stream
    // has ended on a failure.
    pg_result* fetch(int count);

    PgConnection* connection_;
    QByteArray cursor_;
    QString sql_;
};

} // namespace qinghe
