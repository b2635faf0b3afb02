#pragma once

#include "ui/Prompts.h"

namespace qinghe::bench {

// The password the bench gives the shop's admin account.
inline const QString kBenchPassword = QStringLiteral("bench");

// Prompts without windows: questions are answered OK, file choices cancelled, and every message is
// written to stderr, since a timed click that ends in a message did not do what the line says.
class BenchPrompts : public Prompts {
public:
    void inform(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    bool ask(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
};

} // namespace qinghe::bench
