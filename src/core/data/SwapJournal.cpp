#include "data/SwapJournal.h"

#include "data/CrashPoint.h"
#include "data/DataLog.h"
#include "data/SafeFile.h"
#include "data/ShopFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qinghe {

namespace {

struct Rename {
    QString from;
    QString to;
};

struct Plan {
    QString kind;
    QString keep;
    QStringList discard;
    std::vector<Rename> renames;
    bool rollBack = false;
    bool finishing = false; // every rename is made; what is left is tidying up
};

const QByteArray kHeader = "qinghe-swap\t1";

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    qCWarning(dataLog).noquote() << "swap:" << text;
    return false;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A path the plan may name: relative, inside the installation, one line of text.
bool isSafeRelative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\t') || path.contains(u'\n') || path.contains(u'\r'))
        return false;
    for (const QString& part : path.split(u'/')) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// What a swap of each kind may touch: the three data files with their companions, the keys file for
// a rekey, the swap's own folders, and the kept copy of the last restore. A plan naming anything else
// (the shop folder, data/ as a whole, the backup folder) was not written by a swap and is never followed.
const QStringList kCompanions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

QStringList swappableTargets(const QString& kind)
{
    if (kind == QLatin1String("rekey"))
        return ShopFolder::relativeDataFiles() + QStringList{ShopFolder::keysName()};
    if (kind == QLatin1String("restore"))
        return ShopFolder::relativeDataFiles();
    return {};
}

QString baseName(const QString& path) { return path.section(u'/', -1); }

bool mayRename(const QStringList& targets, const Rename& r)
{
    // A replaced file (or its companion) leaves for the old folder under its own name.
    for (const QString& target : targets) {
        for (const QString& suffix : QStringList{QString()} + kCompanions) {
            if (r.from == target + suffix &&
                r.to == ShopFolder::swapOldFolderName() + u'/' + baseName(target) + suffix &&
                (suffix.isEmpty() || ShopFolder::relativeDataFiles().contains(target)))
                return true;
        }
        // A prepared file comes in from the new folder.
        if (r.to == target && r.from == ShopFolder::swapNewFolderName() + u'/' + baseName(target))
            return true;
    }
    return false;
}

// Why the plan must not be followed, or empty text when a swap of its kind may have written it.
QString untrustedPlanReason(const Plan& plan)
{
    const QStringList targets = swappableTargets(plan.kind);
    if (targets.isEmpty())
        return QStringLiteral("未知的替换种类“%1”").arg(plan.kind);
    const QString kept = ShopFolder::keptCopyName();
    if (!plan.keep.isEmpty() && !(plan.kind == QLatin1String("restore") && plan.keep == kept))
        return QStringLiteral("要保留到不该用的位置：%1").arg(plan.keep);
    for (const QString& folder : plan.discard) {
        if (!(plan.kind == QLatin1String("rekey") && folder == kept))
            return QStringLiteral("要删除不该删除的 %1").arg(folder);
    }
    for (const Rename& r : plan.renames) {
        if (!mayRename(targets, r))
            return QStringLiteral("要移动不该移动的 %1").arg(r.from);
    }
    return {};
}

// A plan is followed only when this user wrote it: a plain file of ours that nobody else may change.
QString untrustedPlanFileReason(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("无法读取");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("不是普通文件");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("不属于当前用户");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("其他用户可以修改它（权限 %1）").arg(QString::number(st.st_mode & 07777, 8));
    return {};
}

QByteArray planText(const Plan& plan)
{
    QByteArray text = kHeader + '\n';
    text += "kind\t" + plan.kind.toUtf8() + '\n';
    text += QByteArray("direction\t") + (plan.rollBack ? "back" : plan.finishing ? "finish" : "forward") + '\n';
    if (!plan.keep.isEmpty())
        text += "keep\t" + plan.keep.toUtf8() + '\n';
    for (const QString& folder : plan.discard)
        text += "discard\t" + folder.toUtf8() + '\n';
    for (const Rename& r : plan.renames)
        text += "rename\t" + r.from.toUtf8() + '\t' + r.to.toUtf8() + '\n';
    return text + "end\n";
}

bool parsePlan(const QByteArray& text, Plan* plan)
{
    const QList<QByteArray> lines = text.split('\n');
    // The plan is written whole through a rename, so a plan without its end line is not ours.
    if (lines.size() < 3 || lines.first() != kHeader || lines.at(lines.size() - 2) != "end" || !lines.last().isEmpty())
        return false;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        const QByteArray& what = fields.first();
        QStringList values;
        for (qsizetype f = 1; f < fields.size(); ++f)
            values << QString::fromUtf8(fields[f]);
        if (what == "kind" && values.size() == 1) {
            plan->kind = values[0];
            continue;
        }
        if (what == "direction" && values.size() == 1 &&
            (values[0] == QLatin1String("forward") || values[0] == QLatin1String("back") ||
             values[0] == QLatin1String("finish"))) {
            plan->rollBack = values[0] == QLatin1String("back");
            plan->finishing = values[0] == QLatin1String("finish");
            continue;
        }
        for (const QString& value : values) {
            if (!isSafeRelative(value))
                return false;
        }
        if (what == "keep" && values.size() == 1)
            plan->keep = values[0];
        else if (what == "discard" && values.size() == 1)
            plan->discard << values[0];
        else if (what == "rename" && values.size() == 2)
            plan->renames.push_back({values[0], values[1]});
        else
            return false;
    }
    return true;
}

class Swapper {
public:
    Swapper(const QString& installDir, Plan plan) : dir_(installDir), plan_(std::move(plan)) {}

    QString path(const QString& relative) const { return dir_ + u'/' + relative; }

    bool writePlan(QString* error)
    {
        return writeFileAtomically(path(ShopFolder::swapPlanName()), planText(plan_),
                                   QFile::ReadOwner | QFile::WriteOwner, error);
    }

    struct Progress {
        int done = 0;       // renames made
        bool whole = false; // every file the plan names is where those renames leave it
    };

    // How far the swap got. The renames are made in order and each is synced before the next, so the
    // files the plan names must stand as after exactly k renames for some k. Should something else
    // have removed a file (a prepared one, say), no k fits them all: then the renames whose files
    // still fit can only be undone.
    Progress progress() const
    {
        QHash<QString, bool> there;    // as after k renames
        QHash<QString, bool> observed; // as on disk
        for (const Rename& r : plan_.renames) {
            for (const QString& p : {r.from, r.to}) {
                if (!there.contains(p)) {
                    there.insert(p, p == r.from); // a file is there before the swap if it first leaves
                    observed.insert(p, exists(path(p)));
                }
            }
        }
        QSet<QString> touched;
        const auto fits = [&](const auto& paths) {
            for (const QString& p : paths) {
                if (there.value(p) != observed.value(p))
                    return false;
            }
            return true;
        };
        Progress best;
        best.whole = fits(there.keys());
        for (size_t k = 1; k <= plan_.renames.size(); ++k) {
            const Rename& r = plan_.renames[k - 1];
            there[r.from] = false;
            there[r.to] = true;
            touched << r.from << r.to;
            if (fits(touched))
                best = {int(k), fits(there.keys())};
        }
        return best;
    }

    bool move(const QString& from, const QString& to, QString* error)
    {
        crashPointBeforeRename();
        if (::rename(QFile::encodeName(path(from)).constData(), QFile::encodeName(path(to)).constData()) != 0)
            return fail(error, QStringLiteral("无法把 %1 移到 %2：%3").arg(from, to, systemError()));
        const QString toFolder = QFileInfo(path(to)).absolutePath();
        const QString fromFolder = QFileInfo(path(from)).absolutePath();
        return syncFolder(toFolder, error) && (fromFolder == toFolder || syncFolder(fromFolder, error));
    }

    bool forward(int done, QString* error)
    {
        for (size_t i = size_t(done); i < plan_.renames.size(); ++i) {
            if (!move(plan_.renames[i].from, plan_.renames[i].to, error))
                return false;
        }
        // From here the replaced files leave the old folder, so the swap can only go on to its end.
        plan_.finishing = true;
        if (!writePlan(error)) {
            plan_.finishing = false;
            return false;
        }
        return finish(error);
    }

    // Puts every moved file back, newest rename first, and drops the prepared files.
    bool back(QString* error)
    {
        if (!plan_.rollBack) {
            plan_.rollBack = true;
            // Should the plan not be rewritten (a full disk), the undo goes on; a crash during it then
            // finishes the swap instead, which is just as whole.
            QString ignored;
            writePlan(&ignored);
        }
        for (int i = progress().done; i > 0; --i) {
            const Rename& r = plan_.renames[size_t(i - 1)];
            if (!exists(path(r.to)))
                return fail(error, QStringLiteral("找不到要放回的文件：%1").arg(r.to));
            if (!move(r.to, r.from, error))
                return false;
        }
        QDir(path(ShopFolder::swapNewFolderName())).removeRecursively();
        QDir(path(ShopFolder::swapOldFolderName())).removeRecursively();
        return removePlan(error);
    }

    bool finish(QString* error)
    {
        for (const QString& folder : plan_.discard)
            QDir(path(folder)).removeRecursively();
        const QString old = ShopFolder::swapOldFolderName();
        if (!plan_.keep.isEmpty() && exists(path(old))) {
            // The previous kept copy makes way for this one.
            QDir(path(plan_.keep)).removeRecursively();
            if (!move(old, plan_.keep, error))
                return false;
        } else {
            QDir(path(old)).removeRecursively();
        }
        QDir(path(ShopFolder::swapNewFolderName())).removeRecursively();
        return removePlan(error);
    }

private:
    bool removePlan(QString* error)
    {
        if (!syncFolder(dir_, error))
            return false;
        if (::unlink(QFile::encodeName(path(ShopFolder::swapPlanName())).constData()) != 0 && errno != ENOENT)
            return fail(error, QStringLiteral("无法删除 %1：%2").arg(ShopFolder::swapPlanName(), systemError()));
        return syncFolder(dir_, error);
    }

    QString dir_;
    Plan plan_;
};

QString absolute(const QString& installDir) { return QDir(installDir).absolutePath(); }

bool makePrivateFolder(const QString& folder, QString* error)
{
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 ||
        ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return fail(error, QStringLiteral("无法创建文件夹 %1：%2").arg(folder, systemError()));
    return true;
}

} // namespace

bool SwapJournal::begin(const QString& installDir, QString* error)
{
    const ShopFolder shop(absolute(installDir));
    if (exists(shop.swapPlan()))
        return fail(error, QStringLiteral("上一次的数据替换还没有完成"));
    QDir(shop.swapNewFolder()).removeRecursively();
    QDir(shop.swapOldFolder()).removeRecursively();
    return makePrivateFolder(shop.swapNewFolder(), error);
}

void SwapJournal::abandon(const QString& installDir)
{
    const ShopFolder shop(absolute(installDir));
    if (!exists(shop.swapPlan()))
        QDir(shop.swapNewFolder()).removeRecursively();
}

bool SwapJournal::run(const QString& installDir, const Swap& swap, QString* error)
{
    const QString dir = absolute(installDir);
    const ShopFolder shop(dir);
    Plan plan;
    plan.kind = swap.kind;
    plan.keep = swap.keep;
    plan.discard = swap.discardAtEnd;
    for (const QString& folder : swap.discardAtEnd + QStringList{swap.keep}) {
        if (!folder.isEmpty() && !isSafeRelative(folder)) {
            abandon(dir);
            return fail(error, QStringLiteral("替换计划中的路径无效：%1").arg(folder));
        }
    }
    QStringList names;
    for (const QString& target : swap.targets) {
        const QString name = QFileInfo(target).fileName();
        const QString prepared = ShopFolder::swapNewFolderName() + u'/' + name;
        if (names.contains(name) || !isSafeRelative(target) || !exists(dir + u'/' + prepared)) {
            abandon(dir);
            return fail(error, QStringLiteral("没有准备好要换入的文件：%1").arg(prepared));
        }
        names << name;
        if (exists(dir + u'/' + target))
            plan.renames.push_back({target, ShopFolder::swapOldFolderName() + u'/' + name});
        for (const QString& suffix : swap.companions) {
            if (exists(dir + u'/' + target + suffix))
                plan.renames.push_back({target + suffix, ShopFolder::swapOldFolderName() + u'/' + name + suffix});
        }
        plan.renames.push_back({prepared, target});
    }
    // Recovery follows only what a swap of this kind may do: a plan it would refuse is never written.
    if (const QString reason = untrustedPlanReason(plan); !reason.isEmpty()) {
        abandon(dir);
        return fail(error, QStringLiteral("替换计划不合规则：") + reason);
    }
    QDir(shop.swapOldFolder()).removeRecursively();
    if (!makePrivateFolder(shop.swapOldFolder(), error) || !syncFolder(dir, error)) {
        QDir(shop.swapOldFolder()).removeRecursively();
        abandon(dir);
        return false;
    }

    Swapper swapper(dir, plan);
    QString reason;
    if (!swapper.writePlan(&reason)) {
        QDir(shop.swapOldFolder()).removeRecursively();
        abandon(dir);
        return fail(error, QStringLiteral("无法写入替换计划：") + reason);
    }
    if (swapper.forward(0, &reason))
        return true;
    QString undo;
    if (!swapper.back(&undo))
        return fail(error, QStringLiteral("%1；撤销也未完成（下次打开时再试）：%2").arg(reason, undo));
    return fail(error, reason);
}

SwapJournal::Recovery SwapJournal::recover(const QString& installDir, QString* error)
{
    const QString dir = absolute(installDir);
    const ShopFolder shop(dir);
    QFile planFile(shop.swapPlan());
    if (!planFile.exists()) {
        // Prepared files of a swap that was cut off before its plan: the data was never touched.
        QDir(shop.swapNewFolder()).removeRecursively();
        QDir(shop.swapOldFolder()).removeRecursively();
        return Recovery::NothingPending;
    }
    // Another user who could write here may have planted a plan: follow none that this user did not
    // write or that names what no swap touches, and delete nothing on its word.
    QString distrust = untrustedPlanFileReason(planFile.fileName());
    Plan plan;
    if (distrust.isEmpty() && (!planFile.open(QIODevice::ReadOnly) || !parsePlan(planFile.read(1 << 20), &plan)))
        distrust = QStringLiteral("无法读取或格式不对");
    planFile.close();
    if (distrust.isEmpty())
        distrust = untrustedPlanReason(plan);
    if (!distrust.isEmpty()) {
        fail(error, QStringLiteral("替换计划 %1 不可信（%2），没有照它做任何改动。请确认数据无误后删除这个文件")
                        .arg(QDir::toNativeSeparators(planFile.fileName()), distrust));
        return Recovery::Failed;
    }
    const bool rollBack = plan.rollBack;
    const bool finishing = plan.finishing;
    Swapper swapper(dir, std::move(plan));
    if (finishing)
        return swapper.finish(error) ? Recovery::Finished : Recovery::Failed;
    QString reason;
    const Swapper::Progress progress = swapper.progress();
    if (!rollBack && progress.whole && swapper.forward(progress.done, &reason))
        return Recovery::Finished;
    return swapper.back(error) ? Recovery::RolledBack : Recovery::Failed;
}

} // namespace qinghe
