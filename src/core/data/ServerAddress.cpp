/*
 * Turns a libpq connection text into the fields of ServerAddress and the fields back into
 * connection parameters, with kSettings as the one mapping for both directions. In between,
 * isLocal() and effectiveSslMode() settle which TLS mode applies, and refusal() judges the result.
 * Neither parse() nor parameters() calls refusal(), so the caller has to ask it before connecting.
 */
#include "data/ServerAddress.h"

#include <libpq-fe.h>

#include <QRegularExpression>

namespace qinghe {

namespace {

// The libpq settings the shop reads from a connection string, and the field each one fills.
struct Setting {
    const char* keyword;
    QString ServerAddress::*field;
};
// A row added here is both accepted by parse() and sent by parameters(). Any other keyword given a
// value makes parse() fail.
constexpr Setting kSettings[] = {
    {"host", &ServerAddress::host},         {"port", &ServerAddress::port},
    {"dbname", &ServerAddress::database},   {"user", &ServerAddress::user},
    {"sslmode", &ServerAddress::sslMode},   {"sslrootcert", &ServerAddress::sslRootCert},
    {"password", &ServerAddress::password}, {"passfile", &ServerAddress::passFile},
};

QString* fieldFor(ServerAddress& address, const char* keyword)
{
    for (const Setting& setting : kSettings)
        if (qstrcmp(setting.keyword, keyword) == 0)
            return &(address.*setting.field);
    return nullptr;
}

// libpq's "allow" and "prefer" can end in an unencrypted connection, so they don't count.
bool isEncrypted(const QString& mode) { return mode == u"require" || mode == u"verify-ca" || mode == u"verify-full"; }

} // namespace

std::optional<ServerAddress> ServerAddress::parse(const QString& text, QString* error)
{
    char* why = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &why);
    if (!options) {
        // libpq's own words, which quote the faulty part of the text: the text may hold a password.
        if (error)
            *error = QStringLiteral("数据库服务器的连接参数有误。");
        PQfreemem(why);
        return std::nullopt;
    }
    std::optional<ServerAddress> result = ServerAddress();
    // libpq lists every option it knows, ending with a null keyword; those the text didn't set
    // have a null val and are skipped.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (QString* field = fieldFor(*result, o->keyword)) {
            *field = QString::fromUtf8(o->val);
        } else {
            if (error)
                *error = QStringLiteral("数据库服务器的连接参数 %1 不受支持。").arg(QString::fromUtf8(o->keyword));
            // Leaves by break rather than return, so that the options are still freed below.
            result.reset();
            break;
        }
    }
    PQconninfoFree(options);
    return result;
}

// The host alone decides: hostaddr, which could point elsewhere, is not in kSettings.
bool ServerAddress::isLocal() const
{
    if (host.isEmpty() || host.startsWith(u'/') || host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression loopback(QStringLiteral("^(127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}|::1|\\[::1\\])$"));
    return loopback.match(host).hasMatch();
}

QString ServerAddress::effectiveSslMode() const
{
    if (!sslMode.isEmpty())
        return sslMode;
    return isLocal() ? QString() : QStringLiteral("require");
}

// For host "db", no sslmode becomes "require" and passes, while "prefer" is refused. For
// "localhost" even "disable" passes.
QString ServerAddress::refusal() const
{
    if (!isLocal() && !isEncrypted(effectiveSslMode()))
        return QStringLiteral("连接其他计算机上的数据库服务器必须使用加密连接（sslmode=require）。");
    return {};
}

QString ServerAddress::describe() const
{
    QString text = user.isEmpty() ? QString() : user + u'@';
    text += host.isEmpty() ? QStringLiteral("localhost") : host;
    if (!port.isEmpty())
        text += u':' + port;
    return text + u'/' + database;
}

ServerAddress::Parameters ServerAddress::parameters(const QString& applicationName) const
{
    Parameters p;
    // An empty value is left out so that libpq's default applies. Each call appends to both lists
    // or neither, which keeps them paired; PQconnectdbParams also needs a null after the last
    // entry, which these lists don't hold.
    const auto add = [&p](const char* keyword, const QString& value) {
        if (value.isEmpty())
            return;
        p.keywords.emplace_back(keyword);
        p.values.push_back(value.toUtf8());
    };
    for (const Setting& setting : kSettings)
        add(setting.keyword, setting.field == &ServerAddress::sslMode ? effectiveSslMode() : this->*setting.field);
    add("application_name", applicationName);
    add("client_encoding", QStringLiteral("UTF8"));
    add("connect_timeout", QStringLiteral("10"));
    // A server gone from the network is noticed within about a minute, not at the next TCP timeout.
    add("keepalives_idle", QStringLiteral("30"));
    // 30 seconds of silence, then 3 probes 10 seconds apart: 30 + 3 × 10 = 60 seconds.
    add("keepalives_interval", QStringLiteral("10"));
    add("keepalives_count", QStringLiteral("3"));
    // The text forms the statements and the cursor rely on, whatever the server's defaults.
    add("options", QStringLiteral("-c DateStyle=ISO,YMD -c TimeZone=UTC -c standard_conforming_strings=on "
                                  "-c IntervalStyle=postgres"));
    return p;
}

} // namespace qinghe
