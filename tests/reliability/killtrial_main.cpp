// Kill trials: a child streams real writes (settlements, restocks, ledger entries, intake saves)
// into a copy of a demo shop and is killed (SIGKILL) at a random moment; the reopened shop must hold
// every write the child reported committed, at most the one it was doing besides, and nothing half
// done: integrity_check ok, a job completed exactly when it has one income row and its parts
// deducted, and every part's stock what the writes made of it.
//
// The accounts kind adds accounts and schemes to the two record stores instead of the database.
// With --backup, `qinghe-admin backup` runs on the shop after the kill, the archive is restored into a
// fresh copy of the shop, and that copy is what must hold every committed write.
//
//   qinghe-killtrial [--trials N] [--seed S] [--work DIR] [--backup [--admin PATH]]
//                    [settle|restock|ledger|intake|accounts|rename ...]
//
// N trials of each kind (default 50). Seeded: a failing trial prints its seed and keeps its shop.
#include "RenameTrial.h"
#include "TrialCheck.h"
#include "TrialShop.h"
#include "TrialWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <random>

using namespace qinghe::killtrial;

namespace {

void print(const QString& text) { std::fprintf(stdout, "%s\n", text.toUtf8().constData()), std::fflush(stdout); }
void complain(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source.filePath());
        if (!(source.isDir() ? QDir().mkpath(target) : QFile::copy(source.filePath(), target)) ||
            !QFile::setPermissions(target, source.permissions()))
            return false;
    }
    return true;
}

// What the child printed: the writes it reported committed, and the one it had begun without
// reporting it (empty when none).
struct ChildReport {
    QStringList committed;
    QString begun;
    bool ready = false;
    bool done = false;
};

ChildReport readReport(const QByteArray& output)
{
    ChildReport report;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line == QLatin1String("ready"))
            report.ready = true;
        else if (line == QLatin1String("done"))
            report.done = true;
        else if (line.startsWith(QLatin1String("do ")))
            report.begun = line.mid(3);
        else if (line.startsWith(QLatin1String("ok ")) && line.mid(3) == report.begun)
            report.committed << line.mid(3), report.begun.clear();
    }
    return report;
}

struct TrialResult {
    bool passed = false;
    QString problem;
    ChildReport report;
    qint64 streamMs = 0; // from "ready" to "done", when it got there
};

// Runs the admin tool; empty text when it succeeded, else what it said.
QString runAdmin(const QString& admin, const QStringList& args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(admin, args);
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("qinghe-admin %1 failed: %2").arg(args.join(u' '), QString::fromUtf8(tool.readAll()));
    return {};
}

class Trials {
public:
    Trials(QString work, QString base, QString admin)
        : work_(std::move(work)), base_(std::move(base)), admin_(std::move(admin))
    {
    }

    // One trial: a fresh copy of the shop, the child started with `seed`, killed killAfterMs after
    // it is ready (never, for a negative value: then it runs to the end), the shop reopened and checked.
    TrialResult run(const QString& kind, quint64 seed, qint64 killAfterMs, const ShopState& start,
                    int exitBeforeStep = 0)
    {
        TrialResult result;
        const QString shop = work_ + QStringLiteral("/shop");
        QDir(shop).removeRecursively();
        if (!QDir().mkpath(shop) || !copyTree(base_, shop)) {
            result.problem = QStringLiteral("cannot copy the shop");
            return result;
        }
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--child"), kind, shop, QString::number(seed)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (exitBeforeStep > 0) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QINGHE_EXIT_BEFORE_STEP"), QString::number(exitBeforeStep));
            child.setProcessEnvironment(environment);
        }
        child.start();
        QByteArray output;
        QElapsedTimer clock;
        // Waits for the child to print `line` or for the time to pass (a negative time: no limit).
        const auto waitFor = [&](const QByteArray& line, qint64 ms) {
            clock.start();
            while (!output.contains('\n' + line + '\n') && !(output.startsWith(line + '\n'))) {
                const qint64 left = ms < 0 ? 30000 : ms - clock.elapsed();
                if (left <= 0 || child.state() == QProcess::NotRunning)
                    return false;
                child.waitForReadyRead(int(std::min<qint64>(left, 30000)));
                output += child.readAllStandardOutput();
                if (ms < 0 && clock.elapsed() > 120000)
                    return false;
            }
            return true;
        };
        if (!waitFor("ready", 60000)) {
            child.kill();
            child.waitForFinished();
            result.problem = QStringLiteral("the child did not start: ") + QString::fromUtf8(output);
            return result;
        }
        QElapsedTimer stream;
        stream.start();
        const bool finished = waitFor("done", killAfterMs);
        if (finished)
            result.streamMs = stream.elapsed();
        child.kill(); // SIGKILL
        child.waitForFinished();
        output += child.readAllStandardOutput();
        result.report = readReport(output);
        if (killAfterMs < 0 && !result.report.done) {
            result.problem = QStringLiteral("the stream did not finish (a write failed?)");
            return result;
        }

        QString error;
        QString looked = shop;
        if (!admin_.isEmpty()) {
            // The backup a shop makes after the crash, restored where nothing else could fill a gap.
            const QString archive = work_ + QStringLiteral("/after-kill.bfd");
            looked = work_ + QStringLiteral("/restored");
            QFile::remove(archive);
            QDir(looked).removeRecursively();
            if (!QDir().mkpath(looked) || !copyTree(base_, looked)) {
                result.problem = QStringLiteral("cannot copy the shop");
                return result;
            }
            result.problem = runAdmin(admin_, {QStringLiteral("backup"), shop, archive});
            if (result.problem.isEmpty())
                result.problem = runAdmin(admin_, {QStringLiteral("restore"), looked, archive});
            if (!result.problem.isEmpty())
                return result;
        }
        const std::optional<ShopState> now = readShopState(looked, kind, &error);
        if (!now) {
            result.problem = error;
            return result;
        }
        ShopState expected = start;
        for (const QString& write : result.report.committed) {
            if (!applyWrite(expected, write, &error)) {
                result.problem = error;
                return result;
            }
        }
        if (*now == expected) {
            result.passed = true;
            return result;
        }
        ShopState withBegun = expected;
        if (!result.report.begun.isEmpty() && applyWrite(withBegun, result.report.begun, &error) && *now == withBegun) {
            result.passed = true;
            return result;
        }
        result.problem = QStringLiteral("the shop holds neither the committed writes nor them and the one begun:") +
                         difference(expected, *now);
        return result;
    }

private:
    static QString difference(const ShopState& expected, const ShopState& now)
    {
        QString text;
        int shown = 0;
        for (const auto& [key, value] : expected) {
            const auto found = now.find(key);
            const QString actual = found == now.end() ? QStringLiteral("(missing)") : found->second;
            if (actual != value && ++shown <= 3)
                text += QStringLiteral(" %1: expected %2, found %3;").arg(key, value, actual);
        }
        for (const auto& [key, value] : now)
            if (!expected.count(key) && ++shown <= 3)
                text += QStringLiteral(" %1: unexpected %2;").arg(key, value);
        return text;
    }

    QString work_;
    QString base_;
    QString admin_; // with --backup: the admin tool that backs up and restores
};

int runTrials(const QStringList& kinds, int trials, quint64 seed, const QString& workOption, const QString& admin)
{
    QTemporaryDir temporary(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/qinghe-killtrial-XXXXXX"));
    const QString work = workOption.isEmpty() ? temporary.path() : workOption;
    if (!workOption.isEmpty())
        QDir(work).removeRecursively();
    const QString base = work + QStringLiteral("/base");
    QString error;
    if (!QDir().mkpath(base) || !makeTrialShop(base, &error) || !prepareRenameShop(base, &error)) {
        complain(QStringLiteral("kill-trials: cannot make the shop: ") + error);
        return 2;
    }
    print(QStringLiteral("kill-trials: seed %1, %2 trials of each kind%3, in %4")
              .arg(seed)
              .arg(trials)
              .arg(admin.isEmpty() ? QString() : QStringLiteral(", each checked through a backup and a restore"))
              .arg(work));

    Trials runner(work, base, admin);
    int failures = 0;
    QElapsedTimer total;
    total.start();
    for (const QString& kind : kinds) {
        const std::optional<ShopState> start = readShopState(base, kind, &error);
        if (!start) {
            complain(QStringLiteral("kill-trials: the new shop fails its own check: ") + error);
            return 2;
        }
        // A run to the end times the stream; the kills fall anywhere in it and a little beyond.
        const TrialResult whole = runner.run(kind, seed, -1, *start);
        if (!whole.passed) {
            complain(QStringLiteral("FAIL %1 uncut run, seed %2: %3").arg(kind).arg(seed).arg(whole.problem));
            return 1;
        }
        const qint64 span = whole.streamMs + whole.streamMs / 4 + 1;
        int cut = 0, none = 0, all = 0, failed = 0;
        for (int t = 0; t < trials; ++t) {
            const quint64 trialSeed = seed + quint64(t) + 1;
            std::mt19937_64 random(trialSeed ^ 0x9e3779b97f4a7c15ULL);
            // Every other rename trial ends the child just before one of its steps instead of killing it.
            const int exitBeforeStep =
                kind == kRenameKind && t % 2 == 1 ? 1 + int(random() % quint64(kStreamLength * kStepsPerRename)) : 0;
            const TrialResult result =
                runner.run(kind, trialSeed, qint64(random() % quint64(span)), *start, exitBeforeStep);
            if (!result.passed) {
                ++failed;
                const QString kept = work + QStringLiteral("/failed-%1-%2").arg(kind).arg(trialSeed);
                QDir().rename(work + QStringLiteral("/shop"), kept);
                complain(QStringLiteral("FAIL %1 trial %2, seed %3 (shop kept in %4): %5")
                             .arg(kind)
                             .arg(t + 1)
                             .arg(trialSeed)
                             .arg(kept, result.problem));
                continue;
            }
            const qsizetype committed = result.report.committed.size();
            (committed == 0 ? none : committed == kStreamLength ? all : cut) += 1;
        }
        failures += failed;
        print(QStringLiteral("%1: %2 trials (a %3-write stream of %4 ms), %5 killed mid-stream, %6 before the first "
                             "commit, %7 after the last, %8 failed")
                  .arg(kind)
                  .arg(trials)
                  .arg(kStreamLength)
                  .arg(whole.streamMs)
                  .arg(cut)
                  .arg(none)
                  .arg(all)
                  .arg(failed));
    }
    print(QStringLiteral("kill-trials: %1 passed, %2 failed in %3 s")
              .arg(qsizetype(kinds.size()) * trials - failures)
              .arg(failures)
              .arg(total.elapsed() / 1000));
    if (failures > 0) {
        temporary.setAutoRemove(false); // the failed shops stay for a look
        complain(QStringLiteral("kill-trials: the failed shops are in ") + work);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--child"))
        return runWorker(args[1], args[2], args[3].toULongLong());

    int trials = 50;
    quint64 seed = quint64(QDateTime::currentMSecsSinceEpoch());
    QString work;
    QStringList kinds;
    bool backup = false;
    QString admin = QStringLiteral(QINGHE_ADMIN_TOOL);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--trials") && i + 1 < args.size())
            trials = args[++i].toInt();
        else if (a == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toULongLong();
        else if (a == QLatin1String("--work") && i + 1 < args.size())
            work = QDir(args[++i]).absolutePath();
        else if (a == QLatin1String("--backup"))
            backup = true;
        else if (a == QLatin1String("--admin") && i + 1 < args.size())
            admin = QFileInfo(args[++i]).absoluteFilePath();
        else if (kKinds.contains(a))
            kinds << a;
        else {
            complain(QStringLiteral("unknown argument: ") + a);
            return 2;
        }
    }
    return runTrials(kinds.isEmpty() ? kKinds : kinds, trials, seed, work, backup ? admin : QString());
}
