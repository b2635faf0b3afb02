/*
 * Writes the printed document of one job to a PDF from the command line. The arguments are checked
 * before anything is opened; then the database is opened in the way its kind of shop needs, the
 * template is prepared from the job and the shop's settings, and the PDF is written. The exit code
 * is 0 on success, 1 for a refusal explained on stderr and 2 for wrong usage.
 */
#include "documents/DocumentCommand.h"

#include "data/InstallationKeys.h"
#include "data/ShopDatabase.h"
#include "data/ShopFolder.h"
#include "data/ShopSession.h"
#include "data/SoftSettings.h"
#include "data/TextForms.h"
#include "documents/JobDocuments.h"
#include "documents/TemplateRenderer.h"

#include <QDir>
#include <QTextStream>

namespace qinghe {

namespace {

// Returns the exit code, so a caller can report and leave in one statement.
int refuse(const QString& message)
{
    QTextStream(stderr) << message << "\n";
    return 1;
}

} // namespace

int runDocumentCommand(const QStringList& arguments)
{
    // Drops the program name, so the five entries are the word "document" and its four operands.
    const QStringList args = arguments.mid(1);
    if (args.size() != 5 || args[0] != QLatin1String("document")) {
        QTextStream(stderr) << "用法: qinghe-admin document DIR qj|yh|pg JOB_NUMBER OUT.pdf\n";
        return 2;
    }
    const QString& dir = args[1];
    const std::optional<DocumentKind> kind = documentKindOf(args[2]);
    if (!kind)
        return refuse(QStringLiteral("不认识的单据: %1（qj 取机凭证，yh 维修单，pg 派工单）").arg(args[2]));
    const std::optional<qint64> job = parseWholeNumber(args[3]);
    // parseWholeNumber allows a leading minus, so negative numbers are refused separately.
    if (!job || *job < 0)
        return refuse(QStringLiteral("业务编号必须是数字: %1").arg(args[3]));

    // A server shop's database is the one its server.ini names; any other shop's is its file.
    ShopSession session(QDir(dir).absolutePath());
    // A reference into `session`, which must therefore live as long as `db` is used.
    ShopDatabase& db = session.database();
    if (session.isServerShop()) {
        if (!session.openDatabase())
            return refuse(session.openFailureMessage(QStringLiteral("无法打开服务器上的数据库: ") + db.errorText()));
    } else {
        const QString database = session.folder().databaseFile();
        QString keysError;
        // The keys come first because opening the file takes the database key from them.
        const std::optional<InstallationKeys> keys = InstallationKeys::load(dir, &keysError);
        if (!keys)
            return refuse(keysError);
        if (!db.open(database, keys->database))
            return refuse(
                QStringLiteral("无法打开数据库 %1: %2").arg(QDir::toNativeSeparators(database), db.errorText()));
    }
    const SoftSettings settings(dir);
    const ShopInfo shop{settings.shopName(), settings.phone(), settings.address()};
    QString error;
    const std::optional<ReportTemplate> document =
        prepareJobDocument(dir, db, *kind, *job, shop, QDateTime::currentDateTime(), &error);
    // Closed before the result is looked at, so success and refusal both pass here; writing the
    // PDF needs only the prepared template.
    db.close();
    if (!document)
        return refuse(error);
    if (!writeTemplatePdf(*document, args[4], &error))
        return refuse(QStringLiteral("无法写出 %1: %2").arg(QDir::toNativeSeparators(args[4]), error));
    QTextStream(stdout) << QStringLiteral("已写出%1: %2\n").arg(documentSpec(*kind).title, args[4]);
    return 0;
}

} // namespace qinghe
