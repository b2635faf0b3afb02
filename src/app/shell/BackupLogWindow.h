#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace qinghe {

class Program;

// The backup log, read-only, one line per backup with the newest first as the log keeps them.
class BackupLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupLogWindow(const QString& text, QWidget* parent = nullptr);
    QString text() const;

    // The log's bytes (GB18030, CR LF) as the window shows them.
    static QString logText(const QByteArray& bytes);

private:
    QPlainTextEdit* view_;
};

// The menu's "查看备份日志": the shop's log in the window above; no log or an unreadable one is said
// instead. The file is only read.
void showBackupLog(Program& program, QWidget* parent);

} // namespace qinghe
