// Counter trials: several counters (client processes) race on one server shop, on the same jobs and
// parts, and the shop is checked afterwards (scripts/counter-trials.sh runs the three steps).
//
//   qinghe-countertrial setup --server URL [--recreate] [--jobs N] [--parts N]
//   qinghe-countertrial client --server URL --client I --operations N [--seed S] [--jobs N] [--parts N]
//   qinghe-countertrial check --server URL LOG...
//
// The password comes from PGPASSWORD (or a password file libpq finds), never from the command line.
#include "CounterCheck.h"
#include "CounterClient.h"
#include "CounterShop.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace qinghe;
using namespace qinghe::countertrial;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qinghe-countertrial setup|client|check --server URL [options] [LOG...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    QString url;
    ShopSize size;
    int client = 0;
    int operations = 0;
    unsigned seed = 1;
    bool recreate = false;
    QStringList logs;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        const auto number = [&]() { return args.isEmpty() ? -1 : args.takeFirst().toInt(); };
        if (arg == u"--server" && !args.isEmpty())
            url = args.takeFirst();
        else if (arg == u"--recreate")
            recreate = true;
        else if (arg == u"--jobs")
            size.jobs = number();
        else if (arg == u"--parts")
            size.parts = number();
        else if (arg == u"--client")
            client = number();
        else if (arg == u"--operations")
            operations = number();
        else if (arg == u"--seed")
            seed = unsigned(number());
        else if (command == u"check" && !arg.startsWith(u'-'))
            logs << arg;
        else
            return usage();
    }
    QString error;
    const std::optional<ServerAddress> server = ServerAddress::parse(url, &error);
    if (!server) {
        std::fprintf(stderr, "--server: %s\n", error.toUtf8().constData());
        return 2;
    }
    if (size.jobs < 1 || size.parts < 2)
        return usage();
    if (command == u"setup")
        return setUpShop(*server, size, recreate) ? 0 : 1;
    if (command == u"client")
        return operations < 0 ? usage() : runClient(*server, size, client, operations, seed * 7919u + unsigned(client));
    if (command != u"check" || logs.isEmpty())
        return usage();
    const CheckResult result = checkShop(*server, logs);
    for (const QString& failure : result.failures)
        std::fprintf(stdout, "invariant failed: %s\n", failure.toUtf8().constData());
    std::fprintf(stdout, "clients=%lld operations=%lld stored=%lld refused=%lld busy=%lld gave-up=%lld failures=%lld\n",
                 qlonglong(logs.size()), result.operations, result.stored, result.refused, result.busy, result.gaveUp,
                 qlonglong(result.failures.size()));
    return result.failures.isEmpty() ? 0 : 1;
}
