#include "shell/DesktopPrograms.h"

#include "ui/Prompts.h"

#include <QProcess>
#include <QStandardPaths>

namespace qinghe {

namespace {

void startAndReport(const QStringList& programs, const QString& notInstalled, const QString& failed, Prompts& prompts,
                    QWidget* parent)
{
    switch (startFirstOf(programs)) {
    case StartResult::Started:
        return;
    case StartResult::NotInstalled:
        prompts.inform(parent, notInstalled);
        return;
    case StartResult::Failed:
        prompts.inform(parent, failed);
        return;
    }
}

} // namespace

QStringList calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),        QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QStringList textEditorPrograms()
{
    return {QStringLiteral("gnome-text-editor"),
            QStringLiteral("gedit"),
            QStringLiteral("kwrite"),
            QStringLiteral("kate"),
            QStringLiteral("mousepad"),
            QStringLiteral("pluma"),
            QStringLiteral("xed"),
            QStringLiteral("featherpad"),
            QStringLiteral("leafpad")};
}

StartResult startFirstOf(const QStringList& programs)
{
    bool found = false;
    for (const QString& program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue;
        found = true;
        if (QProcess::startDetached(path, {}))
            return StartResult::Started;
    }
    return found ? StartResult::Failed : StartResult::NotInstalled;
}

void startCalculator(Prompts& prompts, QWidget* parent)
{
    startAndReport(calculatorPrograms(),
                   QStringLiteral("没有找到计算器程序，请先安装一个计算器（如 gnome-calculator 或 kcalc）。"),
                   QStringLiteral("计算器程序无法启动！"), prompts, parent);
}

void startTextEditor(Prompts& prompts, QWidget* parent)
{
    startAndReport(textEditorPrograms(),
                   QStringLiteral("没有找到记事本程序，请先安装一个文本编辑器（如 gnome-text-editor 或 mousepad）。"),
                   QStringLiteral("记事本程序无法启动！"), prompts, parent);
}

} // namespace qinghe
